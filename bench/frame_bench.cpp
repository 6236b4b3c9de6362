// The whole main window following an acquisition: one 100 ms refresh tick
// of the real main frame, from its timer 107 through the document to the
// page (a chart with 4 curves and a table of the same 4 columns), then the
// update pass of the menus, the toolbars and the status bar as the toolkit
// runs it, and the paint; the live group grows from 39000 to 40000 rows,
// 100 rows a tick. As a share of the tick: (a) the chart without an axis
// move (auto mode 0, its X range over all rows): frame_tick_share_pct, goal
// under 3 %; (b) the chart scrolling on every tick (auto scroll):
// frame_scroll_tick_share_pct, goal under 10 %. Needs a display: run under
// xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/handlers/Handler.h"
#include "app/ZubApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "app/gui/ZubWxApp.h"
#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabPage.h"
#include "app/gui/DocumentClasses.h"
#include "platform/sheet/SheetGrid.h"
#include "widgets/gui/GuiText.h"

namespace {

constexpr int kFirstRows = 39000;
constexpr int kLastRows = 40000;
constexpr int kTickRows = 100;
constexpr double kDt = 0.01;

// The recording's row count, as the document's refresh reads it from the
// running handler.
class CBenchHandler : public CHandler {
 public:
  CBenchHandler() : CHandler(0) {}
  int GetRowCount() override { return rows; }
  int rows = 0;
};

struct TBench {
  CMainFrame* frame = nullptr;
  CLabChart* chart = nullptr;
  CLabGrid* grid = nullptr;
  CBenchHandler* handler = nullptr;
};

// The program's own start of the window side, without its main window.
void StartWindowSide() {
  std::string why;
  if (!StartGuiText(false, &why)) {
    std::fprintf(stderr, "frame_bench: %s\n", why.c_str());
    std::exit(2);
  }
  static int argc = 1;
  static char program[] = "frame_bench";
  static char* argv[] = {program, nullptr};
  auto* app = new CZubWxApp;
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "frame_bench needs a display: run it under xvfb-run\n");
    std::exit(2);
  }
  app->StartWindowSide(false);
}

// What the toolkit does after a tick: the update pass of the menus (as
// when one opens: each item's enable rule along the command route), of the
// toolbars and the status bar, then the paint of what is due.
// The parts of the measured ticks (milliseconds in all).
struct TParts {
  bench::CTickClock refresh, menus, bars, paint;
  void Report(benchmark::State& state) const {
    state.counters["refresh_ms"] = benchmark::Counter(refresh.TotalMs(), benchmark::Counter::kAvgIterations);
    state.counters["menus_ms"] = benchmark::Counter(menus.TotalMs(), benchmark::Counter::kAvgIterations);
    state.counters["bars_ms"] = benchmark::Counter(bars.TotalMs(), benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paint.TotalMs(), benchmark::Counter::kAvgIterations);
  }
};

void UpdateAndPaint(TBench& b, TParts* parts = nullptr) {
  TParts unused;
  TParts& p = parts != nullptr ? *parts : unused;
  // What the frame's UpdateWindowUI(wxUPDATE_UI_RECURSE) does, in its two
  // parts: the menus, then every child window (the toolbars, the status
  // bar, the page).
  p.menus.Start();
  b.frame->DoMenuUpdates();
  p.menus.Stop();
  p.bars.Start();
  for (wxWindow* child : b.frame->GetChildren()) child->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  p.bars.Stop();
  p.paint.Start();
  CChartPanel* panel = b.chart->GetChart().GetControl();
  panel->Update();
  while (panel->Model().NeedsFullRedraw()) {
    wxTheApp->Yield(true);
    panel->Update();
  }
  b.grid->GetSheet()->Update();
  wxTheApp->Yield(true);
  p.paint.Stop();
}

// Timer 107 as the toolkit delivers it to the frame.
void RefreshTick(TBench& b) {
  wxTimerEvent tick(b.frame->GetShell().GetTimer(ID_TIMER_REFRESH));
  b.frame->GetEventHandler()->ProcessEvent(tick);
}

TBench& TheBench() {
  static bench::CBenchTimeSettings settings(2, 400.0);
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    StartWindowSide();
    RegisterWindowClasses();
    bench::LiveGroup();
    TBench b;
    b.frame = new CMainFrame;
    if (!b.frame->Create()) {
      std::fprintf(stderr, "frame_bench: the main window could not be made\n");
      std::exit(1);
    }
    b.frame->SetClientSize(1200, 800);
    b.frame->Show();
    theApp.OnFileNew();

    // The page's chart and table follow the four sensor columns.
    const bench::TRecordingColumns columns =
        bench::AddRecordingColumns(theDataManager.GetLiveGroup(), {"F", "v", "p", "T"});
    columns.time->SetValueRange(0, kLastRows * kDt);
    for (CDataItem* s : columns.sensors) s->SetValueRange(-2, 2);
    CLabPage& page = b.frame->GetActiveView()->GetPage();
    b.chart = page.GetActiveChart(TRUE);
    b.grid = page.GetActiveGrid(TRUE);
    if (b.chart == nullptr || b.grid == nullptr) {
      std::fprintf(stderr, "frame_bench: the new experiment's page has no chart or no table\n");
      std::exit(1);
    }
    b.chart->RemoveAllItems();
    b.chart->SetXItem(columns.time);
    for (CDataItem* s : columns.sensors) b.chart->ShowYItem(s, TRUE);
    for (CDataItem* item : b.grid->GetItems()) b.grid->ShowItem(item, FALSE);
    for (CDataItem* s : columns.sensors) b.grid->ShowItem(s, TRUE);

    // A recording in fixed-frequency mode, its rows already in the group.
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = 0;
    theCollectManager.SetCollectParam(&param);
    theCollectManager.SetCollectingForTest(TRUE);
    theApp.SetRunState(RUN_RECORDING);
    b.handler = new CBenchHandler;
    theCollectManager.m_pHandler = b.handler;  // the controller owns it
    page.OnStartSampling();
    bench::Record(columns, kLastRows, kDt);
    b.handler->rows = kFirstRows;
    RefreshTick(b);
    wxMilliSleep(100);
    UpdateAndPaint(b);
    return b;
  }();
  return bench;
}

// Back to 39000 rows shown: the chart's points cut, the table restarted.
void Rewind(TBench& b, double xmin, double xmax) {
  b.chart->GetChart().GetSeriesGroup(1)->Data().SetPointCount(1, kFirstRows);
  b.chart->SetXRange(xmin, xmax);
  b.grid->OnStartSampling();
  b.handler->rows = kFirstRows;
  RefreshTick(b);
  UpdateAndPaint(b);
}

void BM_FrameTick(benchmark::State& state) {
  TBench& b = TheBench();
  b.chart->SetAutoMode(CLabChart::AUTO_NONE);
  Rewind(b, 0, kLastRows * kDt);
  bench::CTickClock clock;
  TParts parts;
  CChartPanel* panel = b.chart->GetChart().GetControl();
  unsigned long fullDraws = 0;
  for (auto _ : state) {
    b.handler->rows += kTickRows;
    const unsigned long before = panel->GetFullDrawCount();
    clock.Start();
    parts.refresh.Start();
    RefreshTick(b);
    parts.refresh.Stop();
    UpdateAndPaint(b, &parts);
    clock.Stop();
    fullDraws += panel->GetFullDrawCount() - before;
    if (b.handler->rows >= kLastRows) {
      state.PauseTiming();
      Rewind(b, 0, kLastRows * kDt);
      state.ResumeTiming();
    }
  }
  clock.Report(state, "frame_tick_share_pct");
  parts.Report(state);
  // Ticks that redrew the whole chart (none is due without an axis move).
  state.counters["full_redraws"] = static_cast<double>(fullDraws);
}
BENCHMARK(BM_FrameTick)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FrameScrollTick(benchmark::State& state) {
  TBench& b = TheBench();
  b.chart->SetAutoMode(CLabChart::AUTO_SCROLL);
  Rewind(b, 0, 10);
  bench::CTickClock clock;
  TParts parts;
  for (auto _ : state) {
    b.handler->rows += kTickRows;
    // The view lies before the new rows, so every tick scrolls.
    state.PauseTiming();
    b.chart->SetXRange(0, 10);
    UpdateAndPaint(b);
    state.ResumeTiming();
    clock.Start();
    parts.refresh.Start();
    RefreshTick(b);
    parts.refresh.Stop();
    UpdateAndPaint(b, &parts);
    clock.Stop();
    if (b.handler->rows >= kLastRows) {
      state.PauseTiming();
      Rewind(b, 0, 10);
      state.ResumeTiming();
    }
  }
  clock.Report(state, "frame_scroll_tick_share_pct");
  parts.Report(state);
}
BENCHMARK(BM_FrameScrollTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
