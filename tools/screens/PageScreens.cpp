// The experiment page in a frame standing in for its page view: one kind in
// a grid (four charts), tables beside charts, all three kinds (and with a
// meter, the table or the chart selected); the special
// page with the Geiger counter; the page-name and add-page dialogs.
#include <cmath>
#include <memory>

#include "ScreenCase.h"
#include "ScreenPage.h"
#include "app/GlobalObjects.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabPageAddDlg.h"
#include "pages/gui/PageProperty.h"
#include "pages/gui/SpecialPage.h"
#include "pages/gui/SpecialWnd.h"
#include "app/gui/DocumentClasses.h"

namespace {

// Makes pictures of the experiment page, one special page and two page dialogs. Recording() fills
// a new group with a time column and three sensor columns, FillScreenPage() spreads them over
// tables, charts and meters, and MakePage() puts such a page into the frame. The registrars are
// built before main(), so they only store functions; windows and data are made later, when a case
// runs and the toolkit is up. Selecting a window is left to the prepare step, after the first
// paint.
class CScreenTimeSettings : public ITimeSettings {
 public:
  // Two decimals show the recording's step of 1/50 s exactly: row 1 is 0.02, row 37 is 0.74.
  int GetTimeDecimals() const override { return 2; }
  double GetTimeSpan() const override { return 10.0; }
};

}  // namespace

TScreenColumns Recording() {
  // Static, so the scope made by the first call stays in force after this function returns. The
  // settings come first because the scope is given their address: statics are destroyed in reverse
  // order, so the scope goes before them.
  static CScreenTimeSettings settings;
  static CTimeSettingsScope scope(&settings);
  RegisterWindowClasses();
  ResetStyleSlots();
  CDataGroup* group = NewScreenGroup();
  group->SetName("实验1");
  auto add = [group](int type, const char* symbol, const char* unit) {
    CDataItem* item = new CDataItem(group, type);
    // The group takes ownership here; the raw pointer handed back stays usable because screen
    // groups live until the program ends.
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    if (*unit) item->SetUnit(unit);
    return item;
  };
  // Braced initialisers are evaluated left to right, so the columns enter the group in the order
  // t, F, v, p.
  TScreenColumns c{add(DT_TIME, "t", "s"), {add(DT_SENSOR, "F", "N"), add(DT_SENSOR, "v", "m/s"),
                                             add(DT_SENSOR, "p", "kPa")}};
  // The end is included: 501 rows from 0.00 to 10.00 s, each adding one value to all four columns
  // so that they stay equally long.
  for (int r = 0; r <= 500; ++r) {
    const double t = r / 50.0;
    c.time->AppendValue(t);
    c.sensors[0]->AppendValue(2.5 * std::sin(t * 1.3));
    c.sensors[1]->AppendValue(1.8 * std::cos(t * 0.9));
    c.sensors[2]->AppendValue(101.3 + 0.2 * t);
  }
  c.time->SetValueRange(0, 10);
  for (CDataItem* s : c.sensors) {
    s->SetDecimals(2);
  }
  // The fixed ranges leave room around the curves: F swings within 2.5 either way, v within 1.8,
  // and p climbs from 101.3 to 103.3.
  c.sensors[0]->SetValueRange(-3, 3);
  c.sensors[1]->SetValueRange(-2, 2);
  c.sensors[2]->SetValueRange(101, 104);
  return c;
}

// Needs a page that is already created, since windows are added to it at once. Each call makes a
// recording of its own, so two pages never share columns.
void FillScreenPage(CLabPage* page, int meters, int grids, int charts) {
  const TScreenColumns c = Recording();
  for (int i = 0; i < grids; ++i) {
    CLabGrid* grid = page->AddGrid(0);
    // Hides whatever columns the new table lists by itself, leaving just the time and one sensor
    // after the two calls below.
    for (CDataItem* item : grid->GetItems()) grid->ShowItem(item, FALSE);
    grid->ShowItem(c.time, TRUE);
    grid->ShowItem(c.sensors[i % 3], TRUE);
  }
  for (int i = 0; i < charts; ++i) {
    CLabChart* chart = page->AddChart(1);
    chart->RemoveAllItems();
    chart->SetXItem(c.time);
    // The index wraps after three sensors: four charts show F, v, p and F again.
    chart->ShowYItem(c.sensors[i % 3], TRUE);
  }
  for (int i = 0; i < meters; ++i) page->AddMeter(1)->SetDataItem(c.sensors[i % 3]);
}

namespace {

// A page over the frame's client area with `meters`, `grids` and `charts`
// windows over the recording.
wxWindow* MakePage(wxFrame* frame, int meters, int grids, int charts) {
  // Not deleted here: once created in the frame, the page is destroyed with it as a child window.
  auto* page = new CLabPage;
  page->CreatePage(frame, wxRect(wxPoint(0, 0), frame->GetClientSize()), 0);
  FillScreenPage(page, meters, grids, charts);
  // Gives back the frame rather than the page, so a prepare function such as SelectFirst() has to
  // look for the page among the frame's children.
  return frame;
}

// The numbers passed to MakePage() are meters, tables and charts, in that order.
const CScreenCaseRegistrar g_charts("page-chart-grid", wxSize(900, 640),
                                    [](wxFrame* f) { return MakePage(f, 0, 0, 4); });
const CScreenCaseRegistrar g_tablesCharts("page-tables-charts", wxSize(1000, 640),
                                          [](wxFrame* f) { return MakePage(f, 0, 2, 2); });
const CScreenCaseRegistrar g_allKinds("page-all-kinds", wxSize(1100, 720),
                                      [](wxFrame* f) { return MakePage(f, 2, 1, 1); });

// The same page with one window selected, as a click selects it: its thin
// black border drawn by the window itself.
void SelectFirst(wxWindow* frame, int kind) {
  for (wxWindow* child : frame->GetChildren()) {
    auto* page = dynamic_cast<CLabPage*>(child);
    // The test for an empty list must come before front(), which is undefined on an empty one.
    if (page == nullptr || page->GetWindows(kind).empty()) continue;
    page->GetWindows(kind).front()->SetSelected(TRUE);
  }
}
// The three selection cases use the same page as page-all-kinds, so their pictures differ from it
// only by the selected window.
const CScreenCaseRegistrar g_selectedMeter("page-selected-meter", wxSize(1100, 720),
                                           [](wxFrame* f) { return MakePage(f, 2, 1, 1); },
                                           [](wxWindow* w) { SelectFirst(w, PAGE_KIND_METER); });
const CScreenCaseRegistrar g_selectedTable("page-selected-table", wxSize(1100, 720),
                                           [](wxFrame* f) { return MakePage(f, 2, 1, 1); },
                                           [](wxWindow* w) { SelectFirst(w, PAGE_KIND_GRID); });
const CScreenCaseRegistrar g_selectedChart("page-selected-chart", wxSize(1100, 720),
                                           [](wxFrame* f) { return MakePage(f, 2, 1, 1); },
                                           [](wxWindow* w) { SelectFirst(w, PAGE_KIND_CHART); });

const CScreenCaseRegistrar g_geigerPage("special-page-geiger", wxSize(760, 480), [](wxFrame* frame) -> wxWindow* {
  // This case does not go through Recording() and may be the only one run, with --case, so it
  // registers the window classes itself.
  RegisterWindowClasses();
  auto* page = new CPageSpec;
  page->SetSensorType(SENSOR_GEIGER);
  page->Create(frame, wxRect(wxPoint(0, 0), frame->GetClientSize()), 0, 1);
  return frame;
});

// With wxDefaultSize the frame keeps the toolkit's own size; the picture is of the dialog, at the
// size it gives itself.
const CScreenCaseRegistrar g_pageName("page-name", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  auto* dlg = new CPageProperty(frame);
  dlg->m_strName = LoadStr(IDS_PAGE_NAME);
  dlg->TransferDataToWindow();
  return dlg;
});

const CScreenCaseRegistrar g_pageAdd("page-add", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  auto* dlg = new CLabPageAddDlg(frame);
  // The fields are filled before TransferDataToWindow(), which carries them into the controls.
  dlg->m_fields.strName = LoadStr(IDS_NEW_PAGE_NAME);
  dlg->m_fields.bCopyAllowed = TRUE;
  dlg->m_fields.nContent = 2;
  dlg->m_fields.nGrids = 2;
  dlg->TransferDataToWindow();
  return dlg;
});

}  // namespace
