// The table window following an acquisition: one 100 ms refresh tick of a
// table of 4 columns to which 1000 rows were added, the rows in view
// written and the window painted, as a share of the tick (tick_share_pct,
// goal under 3 %). Needs a display: run under xvfb-run.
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

#include "acquisition/CollectManager.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "pages/gui/LabGrid.h"

namespace {

constexpr int kTickRows = 1000;
constexpr int kLastRows = 40000;
constexpr double kDt = 0.001;
constexpr double kTickMs = 100.0;

class CBenchTimeSettings : public ITimeSettings {
 public:
  int GetTimeDecimals() const override { return 3; }
  double GetTimeSpan() const override { return 400.0; }
};

struct TBench {
  wxFrame* frame = nullptr;
  CLabGrid* grid = nullptr;
};

void Pump(TBench& b) {
  b.grid->GetSheet()->Update();
  wxTheApp->Yield(true);
}

TBench& TheBench() {
  static CBenchTimeSettings settings;
  static CTimeSettingsScope scope(&settings);
  static TBench bench = [] {
    static int argc = 1;
    static char arg0[] = "table_bench";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
      std::fprintf(stderr, "table_bench needs a display: run it under xvfb-run\n");
      std::exit(2);
    }
    RegisterSerialClasses();
    ResetStyleSlots();
    if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
    CDataGroup* group = theDataManager.GetLiveGroup();
    group->RemoveAll(FALSE);
    auto add = [group](int type, const char* symbol) {
      CDataItem* item = new CDataItem(group, type);
      group->AddItem(std::unique_ptr<CDataItem>(item));
      item->SetSymbol(symbol, TRUE);
      return item;
    };
    CDataItem* time = add(DT_TIME, "t");
    std::vector<CDataItem*> sensors;
    for (const char* s : {"F", "v", "p"}) sensors.push_back(add(DT_SENSOR, s));
    TBench b;
    b.frame = new wxFrame(nullptr, wxID_ANY, "table_bench");
    b.frame->SetClientSize(800, 600);
    b.frame->Show();
    b.grid = new CLabGrid(0);
    b.grid->Create(wxRect(0, 0, 800, 600), b.frame, 1000);
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = 0;
    theCollectManager.SetCollectParam(&param);
    theCollectManager.SetCollectingForTest(TRUE);
    theApp.m_nRunState = 1;
    b.grid->OnStartSampling();
    theDataLock.Lock();
    for (int r = 0; r < kLastRows; ++r) {
      const double t = r * kDt;
      time->AppendValue(t);
      for (std::size_t i = 0; i < sensors.size(); ++i)
        sensors[i]->AppendValue(std::sin(t * (0.3 + 0.2 * i)) * (1 + 0.1 * i));
    }
    theDataLock.Unlock();
    wxMilliSleep(100);
    Pump(b);
    return b;
  }();
  return bench;
}

void BM_TableTick(benchmark::State& state) {
  TBench& b = TheBench();
  long rows = 0;
  double total = 0, append = 0;
  const unsigned long writesBefore = b.grid->GetCellWrites();
  for (auto _ : state) {
    rows += kTickRows;
    const auto start = std::chrono::steady_clock::now();
    b.grid->OnAppendData(rows, FALSE);
    append += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Pump(b);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
  state.counters["tick_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  state.counters["tick_share_pct"] =
      benchmark::Counter(total / kTickMs * 100.0, benchmark::Counter::kAvgIterations);
  state.counters["append_ms"] = benchmark::Counter(append, benchmark::Counter::kAvgIterations);
  state.counters["cells_per_tick"] = benchmark::Counter(
      static_cast<double>(b.grid->GetCellWrites() - writesBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TableTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
