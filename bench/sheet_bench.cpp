// The spreadsheet control in a window (run under xvfb-run or on a desktop):
// filling 4 columns of 40000 rows and drawing the visible cells, and one
// live tick that changes the last 100 rows of the 4 columns (in view at the
// end of the sheet) and draws what is visible. Counters: fill_ms, the fill
// with its drawing; tick_ms and tick_share_pct, the tick as a share of the
// 100 ms refresh timer.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/TickClock.h"
#include "bench/WindowBench.h"
#include "platform/sheet/SheetGrid.h"
#include "vantrel_source_dir.h"

namespace {

constexpr LONG kRows = 40000;
constexpr LONG kCols = 4;
constexpr LONG kTickRows = 100;

struct Sheet {
  wxFrame* frame = nullptr;
  CSheetGrid* grid = nullptr;
  // Two sets of cell texts, so that every write changes its cell.
  std::vector<std::string> texts[2];
};

// Draws what is due now.
void Pump(CSheetGrid* grid) {
  grid->Update();
  wxTheApp->Yield(true);
}

Sheet& TheSheet() {
  static Sheet sheet = [] {
    bench::StartWx("sheet_bench");
    Sheet s;
    s.frame = new wxFrame(nullptr, wxID_ANY, "sheet_bench");
    s.grid = new CSheetGrid(s.frame);
    s.frame->SetClientSize(800, 600);
    s.frame->Show();
    CSheetModel& m = s.grid->Model();
    m.LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/table.kcfg");
    m.SetColHeaderRows(2);
    m.SetRowMerge(SS_HEADER, TRUE);
    m.SetRowHeight(SS_ALL, 24);
    m.SetRowHeight(SS_HEADER2, 60);
    m.SetMaxCols(kCols);
    m.SetMaxRows(kRows);
    for (LONG c = 1; c <= kCols; ++c) {
      m.SetText(c, SS_HEADER, "当前");
      m.SetText(c, SS_HEADER2, "F" + std::to_string(c) + "(N) \n拉力\n(CH" + std::to_string(c) + ")");
    }
    for (int set = 0; set < 2; ++set) {
      s.texts[set].reserve(static_cast<size_t>(kRows * kCols));
      for (LONG r = 0; r < kRows; ++r)
        for (LONG c = 0; c < kCols; ++c) {
          char text[32];
          std::snprintf(text, sizeof text, "%.3f", r * 0.01 + c + set * 0.5);
          s.texts[set].push_back(text);
        }
    }
    wxMilliSleep(100);
    Pump(s.grid);
    return s;
  }();
  return sheet;
}

void BM_SheetFill(benchmark::State& state) {
  Sheet& s = TheSheet();
  CSheetModel& m = s.grid->Model();
  m.SetTopLeft(1, 1);
  Pump(s.grid);
  double totalMs = 0;
  int set = 0;
  for (auto _ : state) {
    set ^= 1;
    const std::vector<std::string>& texts = s.texts[set];
    const auto start = std::chrono::steady_clock::now();
    size_t i = 0;
    for (LONG r = 1; r <= kRows; ++r)
      for (LONG c = 1; c <= kCols; ++c) m.SetText(c, r, texts[i++]);
    Pump(s.grid);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["fill_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
  state.counters["cells"] = kRows * kCols;
}
BENCHMARK(BM_SheetFill)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SheetLiveTick(benchmark::State& state) {
  Sheet& s = TheSheet();
  CSheetModel& m = s.grid->Model();
  s.grid->ScrollCellIntoView(1, kRows, SS_SHOW_BOTTOM | SS_SHOW_LEFT);
  Pump(s.grid);
  Pump(s.grid);
  bench::CTickClock clock;
  int set = 0;
  for (auto _ : state) {
    set ^= 1;
    const std::vector<std::string>& texts = s.texts[set];
    clock.Start();
    for (LONG r = kRows - kTickRows + 1; r <= kRows; ++r)
      for (LONG c = 1; c <= kCols; ++c)
        m.SetText(c, r, texts[static_cast<size_t>((r - 1) * kCols + (c - 1))]);
    Pump(s.grid);
    clock.Stop();
  }
  clock.Report(state);
  TSheetBlock v;
  if (s.grid->GetVisibleCells(v)) state.counters["visible_rows"] = v.row2 - v.row1 + 1;
}
BENCHMARK(BM_SheetLiveTick)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
