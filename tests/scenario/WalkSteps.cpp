/*
 * Plays the user's part in the program's dialogs by setting a control's state and sending the
 * event a real click would raise. The two dialog steps run from CProgram's look timer, which calls
 * an action with a look count from 0 until it returns true, so each action does a little per look
 * and lets the program handle events in between. The direct helpers have their event processed
 * before they return, while PressButton only queues its click.
 */
#include "scenario/WalkSteps.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <utility>

#include "app/gui/DlgNew.h"
#include "app/gui/ZubView.h"
#include "data/DataItem.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/DataManagerDlg.h"
#include "pages/gui/CurveFitDlg.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabPage.h"
#include "platform/sheet/SheetGrid.h"
#include "widgets/gui/FileListCtrl.h"

namespace walk {

// Sends one click per call, so the caller must pass the setting's current row each time: from row
// 3 to 5, two clicks down, then false.
bool ArrowTowards(wxScrollBar* bar, int row, int wanted) {
  if (row == wanted) return false;
  wxScrollEvent click(row < wanted ? wxEVT_SCROLL_LINEDOWN : wxEVT_SCROLL_LINEUP, bar->GetId(), bar->GetThumbPosition(),
                      wxHORIZONTAL);
  click.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(click);
  return true;
}

void Tick(wxCheckBox* box) {
  // SetValue raises no event, so the dialog's handler learns of the tick only from the one sent
  // below.
  box->SetValue(true);
  wxCommandEvent ticked(wxEVT_CHECKBOX, box->GetId());
  ticked.SetEventObject(box);
  ticked.SetInt(1);
  box->GetEventHandler()->ProcessEvent(ticked);
}

void SelectListRow(wxListCtrl* list, int row, const std::function<bool()>& taken) {
  list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  // An empty `taken` is tested first, since calling an empty std::function throws.
  if (taken && taken()) return;
  wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list->GetId());
  selected.SetEventObject(list);
  selected.m_itemIndex = row;
  list->GetEventHandler()->ProcessEvent(selected);
}

std::string PickTemplate(CDlgNew* dlg, const std::string& name, bool tellAlways) {
  for (size_t tab = 0; tab < dlg->GetTabs()->GetPageCount(); ++tab) {
    dlg->GetTabs()->SetSelection(tab);
    // Fetched after the tab is selected, so the search sees the rows listed under that tab.
    CFileListCtrl* list = dlg->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      if (list->GetItemText(i).utf8_string() != name) continue;
      if (tellAlways) {
        SelectListRow(list, i);
      } else {
        SelectListRow(list, i, [dlg, &name] { return dlg->GetTemplateName() == name; });
      }
      return dlg->GetTemplateName();
    }
  }
  return {};
}

TDialogStep FitCurveWith(int model) {
  return {"curve fit", [](wxDialog* d) { return dynamic_cast<CCurveFitDlg*>(d) != nullptr; },
          [model](wxDialog* d, int look) {
            if (look == 0) {
              auto* list = dynamic_cast<wxListCtrl*>(d->FindWindow(CCurveFitDlg::IDC_MODELS));
              SelectListRow(list, model, [d, model] { return static_cast<CCurveFitDlg*>(d)->GetModel() == model; });
              return false;
            }
            PressButton(d, CCurveFitDlg::IDC_OK_LIST);
            return true;
          }};
}

// With two fills *stage runs 0, 1, 2, 3. It is written on later looks, so the int must outlive the
// step.
TDialogStep NewColumnInTheDataManager(std::vector<std::function<void(CColumnPropertySheet*)>> fills, int* stage) {
  return {"data manager", [](wxDialog* d) { return dynamic_cast<CDataManagerDlg*>(d) != nullptr; },
          [fills = std::move(fills), stage](wxDialog* d, int look) {
            CColumnPropertySheet* sheet = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
              if (auto* open = dynamic_cast<CColumnPropertySheet*>(window); open != nullptr && open->IsModal())
                sheet = open;
            const int last = static_cast<int>(fills.size());
            if (*stage == 0) {
              PressButton(d, CDataManagerDlg::IDC_NEW_COLUMN);
              *stage = 1;
              return false;
            }
            if (*stage <= last && sheet != nullptr) {
              fills[*stage - 1](sheet);
              if (*stage == last) PressButton(sheet, wxID_OK);
              ++*stage;
              return false;
            }
            // The sheet's OK was only queued, so the manager's OK waits until no modal sheet is
            // found.
            if (*stage == last + 1 && sheet == nullptr) {
              PressButton(d, wxID_OK);
              return true;
            }
            if (look > 1000) {
              if (sheet != nullptr) PressButton(sheet, wxID_CANCEL);
              PressButton(d, wxID_OK);
              return true;
            }
            return false;
          }};
}

long TableRowsOf(CDataItem* item, LONG lastRow) {
  CLabGrid* grid = Program().View()->GetPage().GetActiveGrid(TRUE);
  if (grid == nullptr) return -1;
  const std::vector<CDataItem*>& items = grid->GetItems();
  const auto at = std::find(items.begin(), items.end(), item);
  if (at == items.end()) return -1;
  // Columns count from 1 while items count from 0: the first item is in column 1.
  const LONG column = static_cast<LONG>(at - items.begin()) + 1;
  grid->FillAllCells();
  CSheetModel& model = grid->GetSheet()->Model();
  long rows = 0;
  const LONG last = std::min<LONG>(model.GetMaxRows(), lastRow);
  // Empty cells don't end the scan: text in rows 2, 3 and 5 gives 5, and a column without text
  // gives 0.
  for (LONG row = 1; row <= last; ++row)
    if (!model.GetText(column, row).empty()) rows = row;
  return rows;
}

}  // namespace walk
