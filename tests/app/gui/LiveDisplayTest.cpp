// The live display in the real main window on the simulated collector
// (a voltage sensor on CH1, a current sensor on CH2), as a teacher meets
// it: the charts of the "EMF and internal resistance of a cell" template
// through starts, stops and restarts on the wall clock and in stepped time,
// with the collector's worker starting the handler at once or late; a
// sensor identified while a page is out of view; the keyboard focus after
// moving between pages.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "app/NewExperimentRules.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "app/gui/FrameBars.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Clock.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace {

enum class TClock { Wall, Stepped };

class LiveWindowTest : public wxtest::MainFrameTest {
 protected:
  LiveWindowTest() : MainFrameTest(TSensorTable::Shipped) {}
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    // A stepped clock moves on by itself again, so that the collector's
    // workers can end.
    if (m_bPlugged) ClockSetAutoAdvance(true);
    MainFrameTest::TearDown();
    ClockUseWall();
  }

  // The main window as the program's start makes it, a new experiment in
  // it, and the collector plugged in and identified.
  void StartProgram(TClock clock) {
    if (clock == TClock::Stepped) ClockUseStepped(1'000'000);
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
    Plug(1, 5);
    // The rescan after the arrival waits on the clock, which in stepped
    // time moves only while something waits on it.
    if (clock == TClock::Stepped) ClockAdvanceUs(kRescanDelayMs * 1000ULL);
    ASSERT_TRUE(CollectorReady(2));
  }
  void OpenTemplate(const char* name) {
    Doc().OpenTemplate(TemplateRootPath(VANTREL_SHIPPED_DIR, FALSE) + "/物理/" + name + ".kavo");
    wxtest::RunLoop(100);
    ASSERT_EQ(Doc().GetTitle(), name);
  }
  CLabPage& Page(int index) { return Doc().GetView(index)->GetPage(); }

  // The menu's update pass over the popup that holds `id`, then the click
  // on its item when the pass enabled it. FALSE when it stayed disabled.
  // The page list is filled as it opens.
  BOOL Menu(UINT id) {
    wxMenuEvent openPages(wxEVT_MENU_OPEN, 0, m_frame->GetShell().GetBars().GetPageMenu());
    m_frame->GetEventHandler()->ProcessEvent(openPages);
    return MainFrameTest::Menu(id);
  }
};

// ---- the charts' X range through starts and stops

enum class TStep {
  Start,      // "开始" from the menu
  StartLate,  // "开始" while the worker waits on a stopped clock: the
              // refresh ticks run before it has started the handler
  Stop,       // "停止" when the recording still runs, then its end
  Span,       // the recording left to end at its span
  Wait,       // 1.5 s
};

struct TSequence {
  const char* name;
  TClock clock;
  std::vector<TStep> steps;
};

void PrintTo(const TSequence& s, std::ostream* os) { *os << s.name; }

class ChartXRangeTest : public LiveWindowTest, public testing::WithParamInterface<TSequence> {
 protected:
  struct TRange {
    double min, max;
  };
  std::vector<CLabChart*> Charts() {
    std::vector<CLabChart*> charts;
    for (int v = 0; v < Doc().GetViewCount(); ++v)
      for (CLabWnd* w : Page(v).GetWindows(PAGE_KIND_CHART)) charts.push_back(static_cast<CLabChart*>(w));
    return charts;
  }
  std::vector<TRange> Ranges() {
    std::vector<TRange> ranges;
    for (CLabChart* chart : Charts()) ranges.push_back({chart->GetXMin(), chart->GetXMax()});
    return ranges;
  }
  void Run(TStep step) {
    switch (step) {
      case TStep::Start:
        ASSERT_TRUE(Menu(ID_ACQ_START));
        break;
      case TStep::StartLate:
        ClockSetAutoAdvance(false);
        wxtest::RunLoop(50);
        ASSERT_TRUE(Menu(ID_ACQ_START));
        wxtest::RunLoop(350);
        ClockSetAutoAdvance(true);
        break;
      case TStep::Stop:
        Menu(ID_ACQ_STOP);
        WaitForTheEnd(5000);
        break;
      case TStep::Span:
        WaitForTheEnd(20000);
        break;
      case TStep::Wait:
        wxtest::RunLoop(1500);
        break;
    }
  }
  void WaitForTheEnd(int ms) {
    ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, ms));
    ASSERT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsRefreshTimerRunning(); }, 3000));
  }
};

// The views of the template's three charts (a U-I chart, and on the second
// page a voltage and a current chart over time) take in every recorded
// point, so the auto-scroll moves none of them: each chart keeps the X
// range the template gave it through every step, and once a recording has
// ended it shows every recorded row.
TEST_P(ChartXRangeTest, EveryChartKeepsItsXRangeAndShowsEveryRow) {
  const TSequence& sequence = GetParam();
  StartProgram(sequence.clock);
  OpenTemplate("测电源的电动势和内阻");
  ASSERT_EQ(Doc().GetViewCount(), 2);
  ASSERT_EQ(Charts().size(), 3u);
  const std::vector<TRange> opened = Ranges();
  for (const TRange& r : opened) ASSERT_LT(r.min, r.max);
  EXPECT_EQ(opened[1].min, 0);
  EXPECT_EQ(opened[1].max, 30);  // the recording's span

  int stepIndex = 0;
  for (TStep step : sequence.steps) {
    SCOPED_TRACE("step " + std::to_string(stepIndex++));
    ASSERT_NO_FATAL_FAILURE(Run(step));
    const std::vector<TRange> now = Ranges();
    for (std::size_t c = 0; c < now.size(); ++c) {
      EXPECT_EQ(now[c].min, opened[c].min) << "chart " << c;
      EXPECT_EQ(now[c].max, opened[c].max) << "chart " << c;
    }
    if (step != TStep::Stop && step != TStep::Span) continue;
    for (CLabChart* chart : Charts()) {
      CDataItem* x = chart->GetXItem();
      ASSERT_NE(x, nullptr);
      const int rows = x->GetCount();
      if (rows == 0) continue;  // stopped before its first row
      CChartData& data = chart->GetChart().GetSeriesGroup(1)->Data();
      ASSERT_EQ(data.GetPointCount(1), rows);
      for (int r = 0; r < rows; ++r) ASSERT_EQ(data.GetXValue(1, r + 1), x->GetValue(r)) << "row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ChartXRangeTest,
    testing::Values(
        TSequence{"StartsAndStopsOnTheWallClock", TClock::Wall,
                  {TStep::Start, TStep::Wait, TStep::Stop, TStep::Wait, TStep::Start, TStep::Wait, TStep::Stop,
                   TStep::Start, TStep::Stop, TStep::Start, TStep::Wait, TStep::Stop}},
        TSequence{"ARestartWhoseHandlerStartsLate", TClock::Stepped,
                  {TStep::Start, TStep::Stop, TStep::StartLate, TStep::Stop}},
        TSequence{"RunsToTheSpanAndLateRestarts", TClock::Stepped,
                  {TStep::Start, TStep::Span, TStep::StartLate, TStep::Span, TStep::StartLate, TStep::Stop}}),
    [](const testing::TestParamInfo<TSequence>& info) { return std::string(info.param.name); });

// ---- pages out of view

class PagesTest : public LiveWindowTest {};

// A sensor identified while the second page is current: the first page,
// out of view, shows its column and its formula column (the absorbance of
// a transmittance sensor) in its table and its empty meter but gets no new
// meter and no chart; the current page gets both.
TEST_F(PagesTest, APageOutOfViewGetsNoNewMeterOrChartFromANewSensor) {
  StartProgram(TClock::Wall);
  ASSERT_EQ(Doc().GetViewCount(), 1);
  CLabPage& hidden = Page(0);
  CLabGrid* grid = hidden.AddGrid(0);
  ASSERT_NE(grid, nullptr);
  CLabMeter* empty = hidden.AddMeter(1);
  ASSERT_NE(empty, nullptr);
  empty->SetDataItem(nullptr);
  const int meters = hidden.GetCount(PAGE_KIND_METER), charts = hidden.GetCount(PAGE_KIND_CHART);
  CZubView* second = Doc().CreatePageView();
  ASSERT_NE(second, nullptr);
  Doc().ActivatePage(second);
  wxtest::RunLoop(30);
  ASSERT_FALSE(Doc().GetView(0)->IsShown());
  ASSERT_EQ(second->GetPage().GetCount(PAGE_KIND_METER), 0);

  m_rig.collector->PlugSensor(2, SENSOR_TRANSMITTANCE);
  ASSERT_TRUE(CollectorReady(3));
  wxtest::RunLoop(100);
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* sensor = nullptr;
  CDataItem* absorbance = nullptr;
  for (CDataItem* item : live->GetItems()) {
    if (item->GetType() == DT_SENSOR && item->GetSensorType() == SENSOR_TRANSMITTANCE) sensor = item;
    if (item->GetType() == DT_EXPR && item->GetOrigin() == 3) absorbance = item;
  }
  ASSERT_NE(sensor, nullptr);
  ASSERT_NE(absorbance, nullptr);

  const std::vector<CDataItem*>& shown = grid->GetItems();
  EXPECT_NE(std::find(shown.begin(), shown.end(), sensor), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), absorbance), shown.end());
  EXPECT_EQ(empty->GetDataItem(), sensor);
  EXPECT_EQ(hidden.GetCount(PAGE_KIND_METER), meters);
  EXPECT_EQ(hidden.GetCount(PAGE_KIND_CHART), charts);

  CLabPage& current = second->GetPage();
  ASSERT_EQ(current.GetCount(PAGE_KIND_METER), 2);
  EXPECT_EQ(static_cast<CLabMeter*>(current.GetWindows(PAGE_KIND_METER)[0])->GetDataItem(), sensor);
  EXPECT_EQ(static_cast<CLabMeter*>(current.GetWindows(PAGE_KIND_METER)[1])->GetDataItem(), absorbance);
  ASSERT_EQ(current.GetCount(PAGE_KIND_CHART), 1);
  EXPECT_TRUE(static_cast<CLabChart*>(current.GetWindows(PAGE_KIND_CHART)[0])->HasYItem(sensor));
}

// The page made current takes the keyboard focus from the page that goes
// out of view, by the next and previous page commands and the page list.
TEST_F(PagesTest, APageMadeCurrentTakesTheKeyboardFocus) {
  StartProgram(TClock::Wall);
  OpenTemplate("测电源的电动势和内阻");
  ASSERT_EQ(Doc().GetViewCount(), 2);
  CLabGrid* table = static_cast<CLabGrid*>(Page(0).GetWindows(PAGE_KIND_GRID).at(0));
  m_frame->Raise();
  table->SetFocus();
  wxtest::RunLoop(50);
  auto focusIn = [](CZubView* view) {
    wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && (focus == view || view->IsDescendant(focus));
  };
  ASSERT_TRUE(focusIn(Doc().GetView(0)));
  const struct {
    UINT command;
    int page;
  } moves[] = {{ID_NEXT_PAGE, 1}, {ID_PREV_PAGE, 0}, {ID_GOTO_PAGE_FIRST + 1, 1}, {ID_GOTO_PAGE_FIRST, 0}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.command);
    ASSERT_TRUE(Menu(move.command));
    ASSERT_EQ(Doc().GetCurPageIndex(), move.page);
    EXPECT_TRUE(focusIn(Doc().GetView(move.page)));
    // Back into the page, as a click into its window does.
    if (move.page == 0) table->SetFocus();
    wxtest::RunLoop(30);
  }

  // A dialog over the main window keeps the keyboard when a page is made
  // current behind it.
  wxDialog* over = new wxDialog(m_frame, wxID_ANY, "over");
  wxButton* button = new wxButton(over, wxID_OK, "OK");
  over->Show();
  button->SetFocus();
  wxtest::RunLoop(50);
  ASSERT_EQ(wxWindow::FindFocus(), button);
  Doc().ActivatePage(1);
  wxtest::RunLoop(30);
  EXPECT_EQ(Doc().GetCurPageIndex(), 1);
  EXPECT_EQ(wxWindow::FindFocus(), button);
  over->Destroy();
  wxtest::RunLoop(30);
}

}  // namespace
