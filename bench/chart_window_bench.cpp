// The chart window following an acquisition: one 100 ms refresh tick of a
// chart with 4 curves growing from 39000 to 40000 rows, 100 rows a tick,
// (a) without an axis move (the added points drawn alone) and (b) with the
// X axis scrolled on every tick (a full redraw). Each as a share of the
// tick: tick_share_pct (goal under 5 %) and scroll_tick_share_pct (goal
// under 20 %). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "app/ZubApp.h"
#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "pages/gui/LabChart.h"

namespace {

constexpr int kFirstRows = 39000;
constexpr int kLastRows = 40000;
constexpr int kTickRows = 100;
constexpr double kDt = 0.01;

struct TBench {
  wxFrame* frame = nullptr;
  CLabChart* chart = nullptr;
  CChartPanel* control = nullptr;
};

using bench::PumpChart;

TBench& TheBench() {
  static bench::CBenchTimeSettings settings(2, 400.0);
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    bench::StartWx("chart_window_bench");
    const bench::TRecordingColumns columns =
        bench::AddRecordingColumns(bench::LiveGroup(), {"F", "v", "p", "T"});
    columns.time->SetValueRange(0, kLastRows * kDt);
    for (CDataItem* s : columns.sensors) s->SetValueRange(-2, 2);
    TBench b;
    b.frame = new wxFrame(nullptr, wxID_ANY, "chart_window_bench");
    b.frame->SetClientSize(800, 600);
    b.frame->Show();
    b.chart = new CLabChart(0);
    b.chart->Create(wxRect(0, 0, 800, 600), b.frame, 1000);
    b.chart->RemoveAllItems();
    b.chart->SetXItem(columns.time);
    for (CDataItem* s : columns.sensors) b.chart->ShowYItem(s, TRUE);
    b.chart->SetXRange(0, kLastRows * kDt);
    b.control = b.chart->GetChart().GetControl();
    theApp.SetRunState(RUN_RECORDING);
    b.chart->OnStartSampling();
    bench::Record(columns, kLastRows, kDt);
    b.chart->OnAppendData(kFirstRows, FALSE);
    wxMilliSleep(100);
    PumpChart(b.control);
    return b;
  }();
  return bench;
}

CChartData& Data(TBench& b) { return b.chart->GetChart().GetSeriesGroup(1)->Data(); }

void Rewind(TBench& b, double xmin, double xmax) {
  Data(b).SetPointCount(1, kFirstRows);
  b.chart->SetXRange(xmin, xmax);
  PumpChart(b.control);
}

void BM_ChartWindowTick(benchmark::State& state) {
  TBench& b = TheBench();
  b.chart->SetAutoMode(CLabChart::AUTO_NONE);
  Rewind(b, 0, kLastRows * kDt);
  const unsigned long fullBefore = b.control->GetFullDrawCount();
  unsigned long rewinds = 0;
  bench::CTickClock clock;
  for (auto _ : state) {
    const long rows = Data(b).GetPointCount(1) + kTickRows;
    clock.Start();
    b.chart->OnAppendData(rows, FALSE);
    PumpChart(b.control);
    clock.Stop();
    if (rows >= kLastRows) {
      state.PauseTiming();
      const unsigned long before = b.control->GetFullDrawCount();
      Rewind(b, 0, kLastRows * kDt);
      rewinds += b.control->GetFullDrawCount() - before;
      state.ResumeTiming();
    }
  }
  clock.Report(state, "tick_share_pct");
  state.counters["full_redraws"] =
      static_cast<double>(b.control->GetFullDrawCount() - fullBefore - rewinds);
}
BENCHMARK(BM_ChartWindowTick)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ChartWindowScrollTick(benchmark::State& state) {
  TBench& b = TheBench();
  b.chart->SetAutoMode(CLabChart::AUTO_SCROLL);
  Rewind(b, 0, 10);
  bench::CTickClock clock;
  for (auto _ : state) {
    const long rows = Data(b).GetPointCount(1) + kTickRows;
    // The view lies before the new rows, so every tick scrolls.
    state.PauseTiming();
    b.chart->SetXRange(0, 10);
    PumpChart(b.control);
    state.ResumeTiming();
    clock.Start();
    b.chart->OnAppendData(rows, FALSE);
    PumpChart(b.control);
    clock.Stop();
    if (rows >= kLastRows) {
      state.PauseTiming();
      Rewind(b, 0, 10);
      state.ResumeTiming();
    }
  }
  clock.Report(state, "scroll_tick_share_pct");
}
BENCHMARK(BM_ChartWindowScrollTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
