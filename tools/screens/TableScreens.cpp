// The table window in a plain frame standing in for its page (a finished
// recording of a time column and three sensors, with a text column and a
// highlighted row), and its print preview with one page and with two.
#include <cmath>
#include <memory>
#include <vector>

#include "ScreenCase.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabGridDlg.h"
#include "pages/gui/SpreadPreview.h"

namespace {

class CScreenTimeSettings : public ITimeSettings {
 public:
  int GetTimeDecimals() const override { return 2; }
  double GetTimeSpan() const override { return 10.0; }
};

// A table over a new group ("实验1") of a time column, three sensor columns
// and a note column, `rows` rows recorded at 50 per second.
CLabGrid* MakeTable(wxWindow* parent, wxSize size, int rows) {
  static CScreenTimeSettings settings;
  static CTimeSettingsScope scope(&settings);
  RegisterSerialClasses();
  ResetStyleSlots();
  CDataGroup* group = NewScreenGroup();
  group->SetName("实验1");
  auto add = [group](int type, const char* symbol, const char* unit, const char* description) {
    CDataItem* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    if (*unit) item->SetUnit(unit);
    if (*description) item->SetDescription(description);
    return item;
  };
  CDataItem* time = add(DT_TIME, "t", "s", "时间");
  CDataItem* f = add(DT_SENSOR, "F", "N", "力");
  CDataItem* v = add(DT_SENSOR, "v", "m/s", "速度");
  CDataItem* p = add(DT_SENSOR, "p", "kPa", "");
  CDataItem* note = add(DT_TEXT, "备注", "", "");
  for (int r = 0; r < rows; ++r) {
    const double t = r / 50.0;
    time->AppendValue(t);
    f->AppendValue(2.5 * std::sin(t * 1.3));
    v->AppendValue(1.8 * std::cos(t * 0.9));
    p->AppendValue(101.3 + 0.2 * t);
  }
  for (CDataItem* item : {f, v}) item->SetDecimals(3);
  p->SetDecimals(2);
  note->GetDataType()->SetTextAt(note, 2, "起点");
  CLabGrid* grid = new CLabGrid(0);
  grid->Create(wxRect(0, 0, size.x, size.y), parent, 1000);
  std::vector<CDataItem*> shown = grid->GetItems();
  for (CDataItem* item : shown) grid->ShowItem(item, FALSE);
  for (CDataItem* item : {time, f, v, p, note}) grid->ShowItem(item, TRUE);
  return grid;
}

const CScreenCaseRegistrar g_table("table-window", wxSize(720, 480), [](wxFrame* frame) -> wxWindow* {
  CLabGrid* grid = MakeTable(frame, frame->GetClientSize(), 300);
  grid->HighlightRow(4);
  return grid;
});

wxWindow* MakePreview(wxFrame* frame, bool twoPages) {
  // The table stays hidden behind the preview, as the page does.
  CLabGrid* grid = MakeTable(frame, wxSize(600, 400), 200);
  grid->Hide();
  grid->FillAllCells();
  CSpreadPreviewView* view = new CSpreadPreviewView;
  view->Create(frame, grid, [](CSpreadPreviewView*) {});
  view->SetSize(frame->GetClientSize());
  if (twoPages) view->ExecuteCommand(ID_PREVIEW_NUMPAGE);
  return view;
}

const CScreenCaseRegistrar g_preview("table-preview", wxSize(720, 560),
                                     [](wxFrame* frame) { return MakePreview(frame, false); });
const CScreenCaseRegistrar g_previewTwo("table-preview-two", wxSize(900, 560),
                                        [](wxFrame* frame) { return MakePreview(frame, true); });

// The options dialog over the data manager's live group and one history
// group; the table shows all but the live group's second column.
const CScreenCaseRegistrar g_options("table-options", wxSize(400, 300), [](wxFrame* frame) -> wxWindow* {
  RegisterSerialClasses();
  ResetStyleSlots();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->GetItem(0)->SetSymbol("t", FALSE);
  live->GetItem(0)->SetUnit("s");
  live->GetItem(1)->SetSymbol("x", FALSE);
  live->GetItem(1)->SetUnit("cm");
  for (int i = 0; i < 5; ++i) {
    live->GetItem(0)->GetDataType()->SetValueAt(live->GetItem(0), i, i * 0.5);
    live->GetItem(1)->GetDataType()->SetValueAt(live->GetItem(1), i, i * i * 1.5);
  }
  theDataManager.AddHistoryGroup(0);
  CLabGrid* grid = new CLabGrid(0);
  grid->Create(wxRect(0, 0, 400, 300), frame, 1000);
  grid->ShowItem(live->GetItem(1), FALSE);
  return new CLabGridDlg(grid, frame);
});

}  // namespace
