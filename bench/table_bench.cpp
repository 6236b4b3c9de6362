// The table window following an acquisition: one 100 ms refresh tick of a
// table of 4 columns to which 1000 rows were added, the rows in view
// written and the window painted, as a share of the tick (tick_share_pct,
// goal under 3 %). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "acquisition/CollectManager.h"
#include "app/ZubApp.h"
#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "pages/gui/LabGrid.h"

namespace {

constexpr int kTickRows = 1000;
constexpr int kLastRows = 40000;
constexpr double kDt = 0.001;

struct TBench {
  wxFrame* frame = nullptr;
  CLabGrid* grid = nullptr;
};

void Pump(TBench& b) {
  b.grid->GetSheet()->Update();
  wxTheApp->Yield(true);
}

TBench& TheBench() {
  static bench::CBenchTimeSettings settings(3, 400.0);
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    bench::StartWx("table_bench");
    CDataGroup* group = bench::LiveGroup();
    group->RemoveAll(FALSE);
    const bench::TRecordingColumns columns = bench::AddRecordingColumns(group, {"F", "v", "p"});
    TBench b;
    b.frame = new wxFrame(nullptr, wxID_ANY, "table_bench");
    b.frame->SetClientSize(800, 600);
    b.frame->Show();
    b.grid = new CLabGrid(0);
    b.grid->Create(wxRect(0, 0, 800, 600), b.frame, 1000);
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = SAMPLING_FIXED_RATE;
    theCollectManager.SetCollectParam(&param);
    theCollectManager.SetCollectingForTest(TRUE);
    theApp.SetRunState(RUN_RECORDING);
    b.grid->OnStartSampling();
    bench::Record(columns, kLastRows, kDt);
    wxMilliSleep(100);
    Pump(b);
    return b;
  }();
  return bench;
}

void BM_TableTick(benchmark::State& state) {
  TBench& b = TheBench();
  long rows = 0;
  bench::CTickClock tick, append;
  const unsigned long writesBefore = b.grid->GetCellWrites();
  for (auto _ : state) {
    rows += kTickRows;
    tick.Start();
    append.Start();
    b.grid->OnAppendData(rows, FALSE);
    append.Stop();
    Pump(b);
    tick.Stop();
    if (rows >= kLastRows) {
      state.PauseTiming();
      // A new recording: the sheet shrinks back, so every tick grows it.
      b.grid->GetSheet()->Model().SetMaxRows(kTableMinRows);
      b.grid->OnStartSampling();
      Pump(b);
      rows = 0;
      state.ResumeTiming();
    }
  }
  tick.Report(state);
  state.counters["append_ms"] = benchmark::Counter(append.TotalMs(), benchmark::Counter::kAvgIterations);
  state.counters["cells_per_tick"] = benchmark::Counter(
      static_cast<double>(b.grid->GetCellWrites() - writesBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TableTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
