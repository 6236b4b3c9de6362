// The data manager's tree over a group of many columns (2,000 to 16,000):
// building it (its first refresh adds every node) and refreshing it once
// up to date (adding what is missing and removing what is stale, which
// finds nothing), per column in time_per_column: flat when the refresh is
// linear in the columns. Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "bench/WindowBench.h"
#include "data/gui/DataManagerTree.h"

namespace {

wxFrame* TheFrame() {
  static wxFrame* frame = [] {
    bench::StartWx("tree_bench");
    auto* f = new wxFrame(nullptr, wxID_ANY, "tree_bench");
    f->SetClientSize(400, 600);
    f->Show();
    return f;
  }();
  return frame;
}

// The live group with `columns` number columns.
void FillGroup(int columns) {
  CDataGroup* group = bench::LiveGroup();
  if (group->GetItemCount() == columns) return;
  group->RemoveAll(FALSE);
  for (int i = 0; i < columns; ++i) {
    auto item = std::make_unique<CDataItem>(group, DT_NUMBER);
    item->SetSymbol("c" + std::to_string(i), FALSE);
    group->AddItem(std::move(item));
  }
}

void BM_TreeBuild(benchmark::State& state) {
  wxFrame* frame = TheFrame();
  const int columns = static_cast<int>(state.range(0));
  FillGroup(columns);
  for (auto _ : state) {
    auto* tree = new CDataManagerTreeCtrl(frame, 1020, wxDefaultPosition, wxSize(380, 580));
    state.PauseTiming();
    tree->Destroy();
    wxTheApp->Yield(true);
    state.ResumeTiming();
  }
  state.counters["time_per_column"] = benchmark::Counter(
      static_cast<double>(columns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeBuild)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TreeRefresh(benchmark::State& state) {
  wxFrame* frame = TheFrame();
  const int columns = static_cast<int>(state.range(0));
  FillGroup(columns);
  auto* tree = new CDataManagerTreeCtrl(frame, 1020, wxDefaultPosition, wxSize(380, 580));
  for (auto _ : state) tree->Refresh(TREE_REFRESH_ADD | TREE_REFRESH_REMOVE);
  tree->Destroy();
  wxTheApp->Yield(true);
  state.counters["time_per_column"] = benchmark::Counter(
      static_cast<double>(columns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeRefresh)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
