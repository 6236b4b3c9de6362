// The chart window following an acquisition: one 100 ms refresh tick of a
// chart with 4 curves growing from 39000 to 40000 rows, 100 rows a tick,
// (a) without an axis move (the added points drawn alone) and (b) with the
// X axis scrolled on every tick (a full redraw). Each as a share of the
// tick: tick_share_pct (goal under 5 %) and scroll_tick_share_pct (goal
// under 20 %). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "bench/TickClock.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "pages/gui/LabChart.h"

namespace {

constexpr int kFirstRows = 39000;
constexpr int kLastRows = 40000;
constexpr int kTickRows = 100;
constexpr double kDt = 0.01;

class CBenchTimeSettings : public ITimeSettings {
 public:
  int GetTimeDecimals() const override { return 2; }
  double GetTimeSpan() const override { return 400.0; }
};

struct TBench {
  wxFrame* frame = nullptr;
  CLabChart* chart = nullptr;
  CChartPanel* control = nullptr;
};

void Pump(CChartPanel* panel) {
  panel->Update();
  while (panel->Model().NeedsFullRedraw()) {
    wxTheApp->Yield(true);
    panel->Update();
  }
  wxTheApp->Yield(true);
}

TBench& TheBench() {
  static CBenchTimeSettings settings;
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    static int argc = 1;
    static char arg0[] = "chart_window_bench";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
      std::fprintf(stderr, "chart_window_bench needs a display: run it under xvfb-run\n");
      std::exit(2);
    }
    RegisterSerialClasses();
    ResetStyleSlots();
    if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
    CDataGroup* group = theDataManager.GetLiveGroup();
    auto add = [group](int type, const char* symbol) {
      CDataItem* item = new CDataItem(group, type);
      group->AddItem(std::unique_ptr<CDataItem>(item));
      item->SetSymbol(symbol, TRUE);
      return item;
    };
    CDataItem* time = add(DT_TIME, "t");
    std::vector<CDataItem*> sensors;
    for (const char* s : {"F", "v", "p", "T"}) sensors.push_back(add(DT_SENSOR, s));
    time->SetValueRange(0, kLastRows * kDt);
    for (CDataItem* s : sensors) s->SetValueRange(-2, 2);
    TBench b;
    b.frame = new wxFrame(nullptr, wxID_ANY, "chart_window_bench");
    b.frame->SetClientSize(800, 600);
    b.frame->Show();
    b.chart = new CLabChart(0);
    b.chart->Create(wxRect(0, 0, 800, 600), b.frame, 1000);
    b.chart->RemoveAllItems();
    b.chart->SetXItem(time);
    for (CDataItem* s : sensors) b.chart->ShowYItem(s, TRUE);
    b.chart->SetXRange(0, kLastRows * kDt);
    b.control = b.chart->GetChart().GetControl();
    theApp.m_nRunState = 1;
    b.chart->OnStartSampling();
    theDataLock.Lock();
    for (int r = 0; r < kLastRows; ++r) {
      const double t = r * kDt;
      time->AppendValue(t);
      for (std::size_t i = 0; i < sensors.size(); ++i)
        sensors[i]->AppendValue(std::sin(t * (0.3 + 0.2 * i)) * (1 + 0.1 * i));
    }
    theDataLock.Unlock();
    b.chart->OnAppendData(kFirstRows, FALSE);
    wxMilliSleep(100);
    Pump(b.control);
    return b;
  }();
  return bench;
}

CChartData& Data(TBench& b) { return b.chart->GetChart().GetSeriesGroup(1)->Data(); }

void Rewind(TBench& b, double xmin, double xmax) {
  Data(b).SetPointCount(1, kFirstRows);
  b.chart->SetXRange(xmin, xmax);
  Pump(b.control);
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
    Pump(b.control);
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
    Pump(b.control);
    state.ResumeTiming();
    clock.Start();
    b.chart->OnAppendData(rows, FALSE);
    Pump(b.control);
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
