// The data dialogs and their controls: the symbol grid with its ranges, the
// font list, styled label and icon list, generate data, the number panel
// and the hand entry.
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "ScreenCase.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/gui/DataEntryDialogs.h"
#include "data/gui/FormulaDialogs.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/GuiText.h"

namespace {

const CScreenCaseRegistrar g_symbolGrid("symbol-grid", wxSize(540, 300), [](wxFrame* frame) -> wxWindow* {
  auto* panel = new wxPanel(frame);
  auto* combo = new wxChoice(panel, wxID_ANY, wxPoint(8, 8), wxSize(200, -1));
  auto* grid = new CSymbolGrid(-1, -1, panel, !IsInterfaceEnglish());
  grid->Create(8, 44, panel, 2000);
  grid->FillRangeCombo(*combo);
  // Positions in the list FillRangeCombo has just filled, so the combo must be filled first: entry
  // 0 for the English interface, entry 4 otherwise.
  combo->SetSelection(IsInterfaceEnglish() ? 0 : 4);
  // Setting a wxChoice selection from code sends no event, so the grid is given the range here, by
  // the text of the chosen entry.
  grid->SelectRange(FromWx(combo->GetStringSelection()));
  return panel;
});

const CScreenCaseRegistrar g_dataWidgets("data-widgets", wxSize(420, 150), [](wxFrame* frame) -> wxWindow* {
  auto* panel = new wxPanel(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* fonts = new CFontCombo(panel, wxID_ANY, wxDefaultPosition, wxSize(380, -1));
  fonts->FillFonts();
  sizer->Add(fonts, 0, wxALL, 8);
  auto* label = new CStyledLabel(panel, wxID_ANY, WxStr(IDS_CREATE_CAPTION), wxDefaultPosition,
                                 wxSize(380, 28));
  label->SetTextFont("SimSun", 20, RGB(0, 0, 200), 0x01 | 0x04 | 0x20);
  label->SetBackColor(RGB(255, 255, 220));
  sizer->Add(label, 0, wxLEFT | wxRIGHT, 8);
  auto* icons = new CIconCombo(panel, wxID_ANY, wxDefaultPosition, wxSize(160, -1));
  icons->Append(WxStr(IDS_CREATE_RULE_SEQUENCE));
  icons->Append(WxStr(IDS_CREATE_RULE_CONSTANT));
  // Icons are set by item position, so both items are appended before this.
  icons->SetItemIcon(0, 354);
  icons->SetItemIcon(1, 353);
  icons->SetSelection(0);
  sizer->Add(icons, 0, wxALL, 8);
  panel->SetSizer(sizer);
  return panel;
});

// Empties the shared data manager and builds a new live group, so a case does not depend on the
// data of the one before. Its first column is returned with 2 decimals. Call this before fetching
// the live group, as the cases below do; a group or column pointer taken earlier belongs to the
// old data.
CDataItem* LiveNumberColumn() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* x = live->GetItem(0);
  x->SetDecimals(2);
  return x;
}

const CScreenCaseRegistrar g_createData(
    "create-data", wxDefaultSize,
    [](wxFrame* frame) -> wxWindow* { return new CDlgCreateData(LiveNumberColumn(), frame); },
    [](wxWindow* w) {
      // The cast is unchecked, so the type must match what the first function of this case
      // creates.
      auto* dlg = static_cast<CDlgCreateData*>(w);
      dlg->GetRule()->SetSelection(0);
      // Selecting in code does not run the rule handler, so it is called by hand, before the
      // fields of the rule are filled.
      dlg->OnRuleChanged();
      dlg->GetEdit(0)->ChangeValue("0");
      dlg->GetEdit(1)->ChangeValue("10");
      dlg->GetEdit(2)->ChangeValue("0.5");
    });

const CScreenCaseRegistrar g_createDataConstant(
    "create-data-constant", wxDefaultSize,
    [](wxFrame* frame) -> wxWindow* { return new CDlgCreateData(LiveNumberColumn(), frame); },
    [](wxWindow* w) {
      auto* dlg = static_cast<CDlgCreateData*>(w);
      dlg->GetRule()->SetSelection(1);
      dlg->OnRuleChanged();
      // This rule is given two fields, where the case above fills three.
      dlg->GetEdit(0)->ChangeValue("9.8");
      dlg->GetEdit(1)->ChangeValue("20");
    });

const CScreenCaseRegistrar g_numberPanel("number-panel", wxSize(420, 130), [](wxFrame* frame) -> wxWindow* {
  auto* panel = new CDlgDINumber(frame);
  panel->SetDecimalsValue(-1);
  return panel;
});

const CScreenCaseRegistrar g_inputItem("input-item", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CDataItem* x = LiveNumberColumn();
  CDataGroup* live = theDataManager.GetLiveGroup();
  x->SetPromptInput(TRUE);
  x->SetUnit("cm");
  x->GetDataType()->SetTextAt(x, 0, "12.5");
  auto* note = new CDataItem(live, DT_TEXT);
  // The unique_ptr hands the column over to the group. The plain pointer is kept only to go on
  // setting it up and must not be deleted here.
  live->AddItem(std::unique_ptr<CDataItem>(note));
  note->SetSymbol(IsInterfaceEnglish() ? "Note" : "备注", FALSE);
  note->SetPromptInput(TRUE);
  auto* dlg = new CDlgInputItem(0, frame);
  // The prompt flags, the unit and the first value are set on the columns before the dialog is
  // built and prepared.
  dlg->Prepare();
  return dlg;
});

}  // namespace

namespace {

const CScreenCaseRegistrar g_formulaPanel("formula-panel", wxSize(460, 290), [](wxFrame* frame) -> wxWindow* {
  CDataItem* x = LiveNumberColumn();
  (void)x;
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto* f = new CDataItem(live, DT_EXPR);
  live->AddItem(std::unique_ptr<CDataItem>(f));
  std::string error;
  // The formula names its source column by symbol in quotes, so it is put together from the
  // column's current symbol: a symbol A would give power("A",2).
  f->GetDataType()->SetExpression(f, "power(\"" + x->GetSymbol() + "\",2)", &error);
  return new CDlgDICalc(frame, f);
});

const CScreenCaseRegistrar g_formulaExamples("formula-examples", wxDefaultSize,
                                             [](wxFrame* frame) -> wxWindow* { return CreateFormulaExamples(frame); });

const CScreenCaseRegistrar g_insertSymbol("insert-symbol", wxDefaultSize,
                                          [](wxFrame* frame) -> wxWindow* { return new CDlgInsertSymbol(frame); });

}  // namespace
