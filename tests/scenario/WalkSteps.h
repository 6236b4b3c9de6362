// What the walks do in the program's dialogs, as a user does it (a row of a
// list clicked, a scroll bar's arrow clicked, a sampling page brought to
// the front), and what they read off its windows: the dialog steps of
// walk::CProgram::ExpectDialog that more than one walk takes.
#pragma once
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "acquisition/gui/SamplingSheet.h"
#include "platform/afx/WinTypes.h"
#include "scenario/Walkthrough.h"

class CColumnPropertySheet;
class CDataItem;
class CDlgNew;
class wxCheckBox;
class wxListCtrl;
class wxScrollBar;

namespace walk {

// The top-level window of type TWindow the program shows (the last one
// listed when it shows more); null when it shows none.
template <typename TWindow>
TWindow* ShownWindow() {
  TWindow* shown = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* found = dynamic_cast<TWindow*>(window); found != nullptr && found->IsShown()) shown = found;
  return shown;
}

// The sampling sheet: its page of type TPage brought to the front, `act`
// run on every look until it returns true (at most 200 looks), then OK;
// Cancel when the sheet has no such page.
template <typename TPage>
TDialogStep SamplingPage(const std::string& what, std::function<bool(TPage*, int look)> act) {
  return {what, [](wxDialog* d) { return dynamic_cast<CSamplingSheet*>(d) != nullptr; },
          [act](wxDialog* d, int look) {
            wxBookCtrlBase* book = static_cast<CSamplingSheet*>(d)->GetBookCtrl();
            TPage* page = nullptr;
            for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
              if (auto* found = dynamic_cast<TPage*>(book->GetPage(i))) {
                page = found;
                if (book->GetSelection() != static_cast<int>(i)) book->SetSelection(i);
              }
            }
            if (page == nullptr) {
              PressButton(d, wxID_CANCEL);
              return true;
            }
            if (act && !act(page, look) && look < 200) return false;
            PressButton(d, wxID_OK);
            return true;
          }};
}

// One click on the arrow of a sampling page's `bar` toward row `wanted`
// while the page's setting holds another `row`; FALSE (nothing clicked)
// once it holds `wanted`.
bool ArrowTowards(wxScrollBar* bar, int row, int wanted);

// The box ticked as a click ticks it: its value, then its event.
void Tick(wxCheckBox* box);

// Row `row` of `list` selected and focused as a click selects it, and the
// list's selection event sent, unless `taken`, asked once the row is
// selected, says the dialog has it already.
void SelectListRow(wxListCtrl* list, int row, const std::function<bool()>& taken = {});

// The template `name` of the new-experiment dialog looked up under each lab
// type's tab in turn and the first row of that name clicked (its selection
// event sent only when the dialog has not taken the row already, unless
// `tellAlways`). The template the dialog then holds; empty when no tab
// lists it.
std::string PickTemplate(CDlgNew* dlg, const std::string& name, bool tellAlways);

// The curve fit dialog: the row of `model` clicked in its list, then its
// OK.
TDialogStep FitCurveWith(int model);

// The data manager: "new column"; in the column's sheet `fills` run, one a
// look while the sheet is open, and the sheet's OK with the last; once the
// sheet has closed, the manager's OK. *stage counts what was done (1 once
// "new column" was pressed, 2 and on after each fill): 1 + fills.size()
// when every fill ran. A sheet that never came, or refused its OK, is
// cancelled after 1000 looks, and the manager closed.
TDialogStep NewColumnInTheDataManager(std::vector<std::function<void(CColumnPropertySheet*)>> fills, int* stage);

// The rows the current page's table shows in the column of `item`: the
// last filled cell's row among the first `lastRow` rows; -1 when the
// table has no such column.
long TableRowsOf(CDataItem* item, LONG lastRow = std::numeric_limits<LONG>::max());

}  // namespace walk
