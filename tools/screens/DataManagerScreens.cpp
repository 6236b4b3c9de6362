// The data manager dialog with its tree, the group properties, and the
// column property sheet with its general page (number, formula and time
// columns) and display page.
#include <wx/notebook.h>

#include "ScreenCase.h"
#include "app/FrameLink.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/ZubApp.h"
#include "widgets/gui/GuiText.h"
#include "platform/afx/Format.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/DataManagerDlg.h"
#include "data/gui/DataManagerTree.h"
#include "tests/support/AppStandIns.h"

namespace {

// An unlocked document while a window is made, so that it opens editable.
class CScreensDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
  BOOL IsUnlocked() override { return TRUE; }
};

// Runs make() with a document and a main frame set in the application, then sets both back to
// null. The window must therefore be constructed inside make(); one built beforehand would not
// find the unlocked document.
template <typename Make>
wxWindow* Editable(Make make) {
  // Both objects are static, so a pointer to them taken while the window is made stays valid after
  // this returns.
  static CScreensDocument document;
  static standin::CMainFrame frameLink;
  theApp.SetActiveDocument(&document);
  theApp.SetMainFrame(&frameLink);
  wxWindow* window = make();
  theApp.SetMainFrame(nullptr);
  theApp.SetActiveDocument(nullptr);
  return window;
}

// Rebuilds the shared data from nothing and returns the live group. The cases pick columns by
// position: 0 is t, 1 is x, 2 is the formula v and 3 is the text note, so a column put in between
// would shift them.
CDataGroup* Experiment() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  const bool en = IsInterfaceEnglish();
  live->GetItem(0)->SetSymbol("t", FALSE);
  live->GetItem(0)->SetUnit("s");
  live->GetItem(1)->SetSymbol("x", FALSE);
  live->GetItem(1)->SetUnit("cm");
  auto* v = new CDataItem(live, DT_EXPR);
  live->AddItem(std::unique_ptr<CDataItem>(v));
  v->SetSymbol("v", FALSE);
  v->SetUnit("cm/s");
  v->SetDescription(en ? "Speed" : "速度");
  std::string error;
  // The formula refers to the columns by the symbols x and t given above; renaming one means
  // changing this text too.
  v->GetDataType()->SetExpression(v, "derivate(\"x\",\"t\")", &error);
  auto* note = new CDataItem(live, DT_TEXT);
  live->AddItem(std::unique_ptr<CDataItem>(note));
  note->SetSymbol(en ? "Note" : "备注", FALSE);
  // Five rows with x growing as the square of the row: row 2 holds t = 1 and x = 6, row 4 holds t
  // = 2 and x = 24.
  for (int i = 0; i < 5; ++i) {
    live->GetItem(0)->GetDataType()->SetValueAt(live->GetItem(0), i, i * 0.5);
    live->GetItem(1)->GetDataType()->SetValueAt(live->GetItem(1), i, i * i * 1.5);
  }
  theDataManager.AddHistoryGroup(0);
  return live;
}

const CScreenCaseRegistrar g_dataManager("data-manager", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  Experiment();
  return Editable([frame] { return new CDataManagerDlg(frame); });
});

const CScreenCaseRegistrar g_dataTreeChecks("data-tree-checks", wxSize(260, 240), [](wxFrame* frame) -> wxWindow* {
  CDataGroup* live = Experiment();
  auto* tree = new CDataManagerTreeCtrl(frame, 1020, wxDefaultPosition, wxSize(260, 240), TREE_CHECK_COLUMNS);
  // Ticks x and the formula column v by their positions in the live group.
  tree->CheckItem(live->GetItem(1));
  tree->CheckItem(live->GetItem(2));
  return tree;
});

const CScreenCaseRegistrar g_groupProperties("group-properties", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  Experiment();
  // Group 1 is the history group that Experiment adds after the live one, so Experiment must run
  // first.
  CDataGroup* history = theDataManager.GetGroup(1);
  // A constant creation time, the same in every run.
  history->m_tCreated = 1772694489;
  return Editable([frame, history] { return new CDataGroupAttributeDlg(history, frame); });
});

// Opens the property sheet on one of Experiment's columns, by position. With newColumn the title
// and the flag are those of a new column, but the item is still the existing one.
wxWindow* Sheet(wxFrame* frame, int column, bool newColumn = false) {
  CDataGroup* live = Experiment();
  CDataItem* item = live->GetItem(column);
  // Capturing by reference works because Editable calls the function before it returns, while
  // these locals still exist.
  return Editable([&] {
    const wxString title =
        newColumn ? WxStr(IDS_NEW_COLUMN)
                  : ToWx(FormatString(LoadStr(IDS_COLUMN_SHEET_TITLE).c_str(), item->GetSymbol().c_str()));
    return new CColumnPropertySheet(frame, title, item, newColumn ? TRUE : FALSE);
  });
}

const CScreenCaseRegistrar g_sheetNumber("column-sheet-number", wxDefaultSize,
                                         [](wxFrame* frame) { return Sheet(frame, 1); });
const CScreenCaseRegistrar g_sheetFormula("column-sheet-formula", wxDefaultSize,
                                          [](wxFrame* frame) { return Sheet(frame, 2); });
const CScreenCaseRegistrar g_sheetText("column-sheet-text", wxDefaultSize,
                                       [](wxFrame* frame) { return Sheet(frame, 3); });
const CScreenCaseRegistrar g_sheetTime("column-sheet-time", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CDataGroup* live = Experiment();
  // Experiment makes no column of type DT_TIME, so one is added behind its four. It gets no symbol
  // here, and the title shows whatever symbol it already has.
  auto* t = new CDataItem(live, DT_TIME);
  live->AddItem(std::unique_ptr<CDataItem>(t));
  return Editable([frame, t] {
    return new CColumnPropertySheet(
        frame, ToWx(FormatString(LoadStr(IDS_COLUMN_SHEET_TITLE).c_str(), t->GetSymbol().c_str())), t, FALSE);
  });
});
const CScreenCaseRegistrar g_sheetNew("column-sheet-new", wxDefaultSize,
                                      [](wxFrame* frame) { return Sheet(frame, 1, true); });
const CScreenCaseRegistrar g_sheetDisplay(
    "column-sheet-display", wxDefaultSize, [](wxFrame* frame) { return Sheet(frame, 1); },
    [](wxWindow* w) { static_cast<CColumnPropertySheet*>(w)->GetNotebook()->SetSelection(1); });

}  // namespace
