// The chart control in a window (run under xvfb-run or on a desktop):
// a full redraw of 4 curves of 40000 points, and the 100 ms refresh tick
// that adds 100 points to each of them through "draw the last n points".
// Both report the time per tick in ms and the share of the 100 ms tick in
// per cent (the same number, since the tick is 100 ms). Goals: a full
// redraw within half a frame at 60 Hz (8 ms), the tick under 3 %.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "platform/chart/ChartPanel.h"
#include "vantrel_source_dir.h"

namespace {

constexpr LONG kPoints = 40000;
constexpr LONG kCurves = 4;
constexpr LONG kTickPoints = 100;
constexpr LONG kMaxPoints = kPoints + 50 * kTickPoints;  // then back to 40000
constexpr double kDt = 0.01;                              // 100 samples per second

struct Chart {
  wxFrame* frame = nullptr;
  CChartPanel* panel = nullptr;
};

double Sample(LONG curve, LONG row) {
  const double t = row * kDt;
  return std::sin(t * (0.3 + 0.2 * curve)) * (1 + 0.1 * curve) + 0.05 * std::sin(row * 1.7);
}

using bench::PumpChart;

// The window and its data, made once for the whole program.
Chart& TheChart() {
  static Chart chart = [] {
    bench::StartWx("chart_bench");
    Chart c;
    c.frame = new wxFrame(nullptr, wxID_ANY, "chart_bench");
    c.panel = new CChartPanel(c.frame);
    c.frame->SetClientSize(800, 600);
    c.frame->Show();
    CChartModel& m = c.panel->Model();
    // The shipped settings, as the chart window loads them (automatic
    // margins, measured at every layout).
    const std::string settings = std::string(VANTREL_SOURCE_DIR) + "/resource/settings/chart.kcfg";
    if (!c.panel->LoadSettings(settings)) {
      std::fprintf(stderr, "chart_bench cannot read %s\n", settings.c_str());
      std::exit(2);
    }
    m.Plot().AxisX().SetTitle("t (s)");
    m.Plot().AxisY().SetTitle("x (m)");
    m.Plot().AxisX().SetRange(0, kMaxPoints * kDt);
    m.Plot().AxisY().SetRange(-2, 2);
    CChartData& d = m.SeriesGroup(1)->Data();
    d.SetSeriesCount(kCurves);
    d.SetCapacity(1, kPoints + 2000);
    const COLORREF colours[kCurves] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0),
                                       RGB(160, 0, 160)};
    for (LONG s = 1; s <= kCurves; ++s) {
      d.Series(s)->Line().SetColor(colours[s - 1]);
      d.Series(s)->Line().SetWidth(2);
    }
    for (LONG r = 0; r < kPoints; ++r) {
      d.SetXValue(1, r + 1, r * kDt);
      for (LONG s = 1; s <= kCurves; ++s) d.SetYValue(s, r + 1, Sample(s, r));
    }
    d.SetPointCount(1, kPoints);
    wxMilliSleep(100);
    PumpChart(c.panel);
    return c;
  }();
  return chart;
}

void BM_ChartFullRedraw(benchmark::State& state) {
  Chart& c = TheChart();
  CChartData& d = c.panel->Model().SeriesGroup(1)->Data();
  d.SetPointCount(1, kPoints);
  PumpChart(c.panel);
  bench::CTickClock clock;
  for (auto _ : state) {
    clock.Start();
    c.panel->Model().Invalidate();
    c.panel->Refresh(false);
    PumpChart(c.panel);
    clock.Stop();
  }
  clock.Report(state);
  state.counters["points"] = kPoints * kCurves;
}
BENCHMARK(BM_ChartFullRedraw)->UseRealTime()->Unit(benchmark::kMillisecond);

// One refresh tick as the chart window runs it: the group's drawing
// suspended, the capacity grown 2000 ahead when needed, the new values
// written behind the count, the last n points drawn, drawing resumed, the
// count set; then the window shows the changed part.
void BM_ChartAppendTick(benchmark::State& state) {
  Chart& c = TheChart();
  CChartData& d = c.panel->Model().SeriesGroup(1)->Data();
  d.SetPointCount(1, kPoints);
  c.panel->Model().Invalidate();
  PumpChart(c.panel);
  const unsigned long fullBefore = c.panel->GetFullDrawCount();
  unsigned long resets = 0;
  bench::CTickClock clock;
  for (auto _ : state) {
    clock.Start();
    const LONG start = d.GetPointCount(1);
    const LONG end = start + kTickPoints;
    d.SetDrawingSuspended(TRUE);
    if (d.GetCapacity(1) < end) d.SetCapacity(1, end + 2000);
    d.SetPointCount(1, start);
    for (LONG r = start; r < end; ++r) d.SetXValue(1, r + 1, r * kDt);
    for (LONG s = 1; s <= kCurves; ++s)
      for (LONG r = start; r < end; ++r) d.SetYValue(s, r + 1, Sample(s, r));
    d.DrawLastPoints(1, end - start);
    d.SetDrawingSuspended(FALSE);
    d.SetPointCount(1, end);
    PumpChart(c.panel);
    clock.Stop();
    if (end >= kMaxPoints) {
      // Back to 40000 points, outside the measurement.
      state.PauseTiming();
      d.SetPointCount(1, kPoints);
      PumpChart(c.panel);
      ++resets;
      state.ResumeTiming();
    }
  }
  clock.Report(state);
  state.counters["points"] = kPoints * kCurves;
  state.counters["full_redraws"] =
      static_cast<double>(c.panel->GetFullDrawCount() - fullBefore - resets);
}
BENCHMARK(BM_ChartAppendTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
