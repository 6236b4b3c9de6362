// The experiment page following an acquisition: (a) one 100 ms refresh tick
// of a page of 2 charts, 2 tables and 2 meters over 4 columns growing from
// 39000 to 40000 rows, 100 rows a tick, the charts' X range fixed over all
// rows so no tick scrolls: CLabPage::OnAppendData plus one step of each
// meter's own timer, painted, as a share of the tick (tick_share_pct, goal
// under 3 %); (b) CLabPage::RecalcLayout of a page of 6 windows of each
// kind over the same 40000 rows, until every window has painted once
// (relayout_ms, goal under 50 ms). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include <chrono>

#include "acquisition/CollectManager.h"
#include "app/ZubApp.h"
#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPage.h"
#include "app/gui/DocumentClasses.h"
#include "platform/sheet/SheetGrid.h"

namespace {

constexpr int kFirstRows = 39000;
constexpr int kLastRows = 40000;
constexpr int kTickRows = 100;
constexpr double kDt = 0.01;

struct TBench {
  wxFrame* frame = nullptr;
  CLabPage* page = nullptr;
  bench::TRecordingColumns columns;
};

// Paints what each window has due, then lets the toolkit show it.
void Pump(CLabPage* page) {
  for (CLabWnd* w : page->GetWindows(PAGE_KIND_CHART)) {
    CChartPanel* panel = static_cast<CLabChart*>(w)->GetChart().GetControl();
    panel->Update();
    while (panel->Model().NeedsFullRedraw()) {
      wxTheApp->Yield(true);
      panel->Update();
    }
  }
  for (CLabWnd* w : page->GetWindows(PAGE_KIND_GRID)) static_cast<CLabGrid*>(w)->GetSheet()->Update();
  for (CLabWnd* w : page->GetWindows(PAGE_KIND_METER)) w->Update();
  wxTheApp->Yield(true);
}

CLabPage* MakePage(wxFrame* frame, const bench::TRecordingColumns& c, int meters, int grids, int charts) {
  auto* page = new CLabPage;
  page->CreatePage(frame, wxRect(wxPoint(0, 0), frame->GetClientSize()), 0);
  for (int i = 0; i < charts; ++i) {
    CLabChart* chart = page->AddChart(1);
    chart->RemoveAllItems();
    chart->SetXItem(c.time);
    for (CDataItem* s : c.sensors) chart->ShowYItem(s, TRUE);
    chart->SetAutoMode(CLabChart::AUTO_NONE);
    chart->SetXRange(0, kLastRows * kDt);
  }
  for (int i = 0; i < grids; ++i) {
    CLabGrid* grid = page->AddGrid(0);
    for (CDataItem* s : c.sensors) grid->ShowItem(s, TRUE);
  }
  for (int i = 0; i < meters; ++i)
    page->AddMeter(1)->SetDataItem(c.sensors[static_cast<std::size_t>(i) % c.sensors.size()]);
  return page;
}

TBench& TheBench() {
  static bench::CBenchTimeSettings settings(2, 400.0);
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    bench::StartWx("page_bench");
    RegisterWindowClasses();
    CDataGroup* group = bench::LiveGroup();
    TBench b;
    b.columns = bench::AddRecordingColumns(group, {"F", "v", "p", "T"});
    b.columns.time->SetValueRange(0, kLastRows * kDt);
    for (CDataItem* s : b.columns.sensors) s->SetValueRange(-2, 2);
    b.frame = new wxFrame(nullptr, wxID_ANY, "page_bench");
    b.frame->SetClientSize(1200, 800);
    b.frame->Show();
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = 0;
    theCollectManager.SetCollectParam(&param);
    theCollectManager.SetCollectingForTest(TRUE);
    theApp.SetRunState(1);
    b.page = MakePage(b.frame, b.columns, 2, 2, 2);
    b.page->OnStartSampling();
    bench::Record(b.columns, kLastRows, kDt);
    b.page->OnAppendData(kFirstRows, FALSE);
    wxMilliSleep(100);
    Pump(b.page);
    return b;
  }();
  return bench;
}

// Back to 39000 rows shown: the charts' points cut, the tables restarted.
void Rewind(TBench& b) {
  for (CLabWnd* w : b.page->GetWindows(PAGE_KIND_CHART)) {
    auto* chart = static_cast<CLabChart*>(w);
    chart->GetChart().GetSeriesGroup(1)->Data().SetPointCount(1, kFirstRows);
    chart->SetXRange(0, kLastRows * kDt);
  }
  for (CLabWnd* w : b.page->GetWindows(PAGE_KIND_GRID)) w->OnStartSampling();
  b.page->OnAppendData(kFirstRows, FALSE);
  Pump(b.page);
}

void BM_PageTick(benchmark::State& state) {
  TBench& b = TheBench();
  Rewind(b);
  long rows = kFirstRows;
  bench::CTickClock clock, append, meters;
  for (auto _ : state) {
    rows += kTickRows;
    clock.Start();
    append.Start();
    b.page->OnAppendData(rows, FALSE);
    append.Stop();
    // One step of each meter's own 100 ms timer.
    meters.Start();
    for (CLabWnd* w : b.page->GetWindows(PAGE_KIND_METER)) w->OnAppendData(rows, FALSE);
    meters.Stop();
    Pump(b.page);
    clock.Stop();
    if (rows >= kLastRows) {
      state.PauseTiming();
      Rewind(b);
      rows = kFirstRows;
      state.ResumeTiming();
    }
  }
  clock.Report(state, "tick_share_pct");
  state.counters["append_ms"] = benchmark::Counter(append.TotalMs(), benchmark::Counter::kAvgIterations);
  state.counters["meters_ms"] = benchmark::Counter(meters.TotalMs(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageTick)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PageRelayout(benchmark::State& state) {
  TBench& b = TheBench();
  b.page->Hide();
  static CLabPage* full = [&b] {
    CLabPage* page = MakePage(b.frame, b.columns, 6, 6, 6);
    for (const auto kind : {PAGE_KIND_GRID, PAGE_KIND_CHART})
      for (CLabWnd* w : page->GetWindows(kind)) w->OnAppendData(kLastRows, FALSE);
    Pump(page);
    return page;
  }();
  full->Show();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    full->RecalcLayout();
    Pump(full);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["relayout_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  full->Hide();
  b.page->Show();
}
BENCHMARK(BM_PageRelayout)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
