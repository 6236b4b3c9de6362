// Replay of a recording on an experiment page: (a) one step of the replay's
// 10 ms timer on a page of 2 charts, 2 tables and 2 meters over a group of 4
// columns of 40000 rows recorded at 100 points per second, replayed at the
// top speed (100 rows a step), the charts' X range over the whole group
// (auto mode 0): CReplayDlg::OnTimer through the document to the page's
// windows, painted, as a share of the timer period (step_share_pct, goal
// under 30 %, so each period leaves room for the pause and stop clicks);
// (b) a step after which the charts scroll (auto mode 1 over 10 s), as
// scroll_step_ms, without a goal. The replay runs in stepped time. Needs a
// display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include <chrono>

#include "app/ZubApp.h"
#include "bench/WindowBench.h"
#include "pages/ReplayDlg.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabPage.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Clock.h"
#include "platform/sheet/SheetGrid.h"
#include "support/AppStandIns.h"

namespace {

constexpr int kRows = 40000;
constexpr double kDt = 0.01;                 // 100 points per second
constexpr int kTopSpeedPosition = 36;        // speed 100: 100 rows a 10 ms step
constexpr double kPeriodMs = CReplayDlg::kTimerPeriodMs;
constexpr double kScrollSpan = 10.0;         // seconds shown while scrolling

// The document as the replay reaches it: the page's windows get the calls.
class CBenchDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
  void SetReplayGroup(CDataGroup* group) override {
    if (page != nullptr) page->OnReplayGroup(group);
  }
  void ShowReplayRange(CDataGroup* group, long oldLast, long newLast) override {
    if (page != nullptr) page->OnReplayStep(group, oldLast, newLast);
  }
  CLabPage* page = nullptr;
};

struct TBench {
  wxFrame* frame = nullptr;
  CLabPage* page = nullptr;
  bench::TRecordingColumns columns;
  CBenchDocument doc;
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

TBench& TheBench() {
  static bench::CBenchTimeSettings settings(2, 400.0);
  static CTimeSettingsScope scope(&settings);
  static TBench bench;
  static bool made = [] {
    bench::StartWx("replay_bench");
    RegisterWindowClasses();
    CDataGroup* group = bench::LiveGroup();
    TBench& b = bench;
    // The group's first column is the replay's clock: the group holds just
    // the recording's four columns.
    while (group->GetItemCount() > 0) group->RemoveItemAt(0, FALSE);
    b.columns = bench::AddRecordingColumns(group, {"F", "v", "p"});
    b.columns.time->SetValueRange(0, kRows * kDt);
    for (CDataItem* s : b.columns.sensors) s->SetValueRange(-2, 2);
    bench::Record(b.columns, kRows, kDt);
    b.frame = new wxFrame(nullptr, wxID_ANY, "replay_bench");
    b.frame->SetClientSize(1200, 800);
    b.frame->Show();
    b.page = new CLabPage;
    b.page->CreatePage(b.frame, wxRect(wxPoint(0, 0), b.frame->GetClientSize()), 0);
    for (int i = 0; i < 2; ++i) {
      CLabChart* chart = b.page->AddChart(1);
      chart->RemoveAllItems();
      chart->SetXItem(b.columns.time);
      for (CDataItem* s : b.columns.sensors) chart->ShowYItem(s, TRUE);
    }
    for (int i = 0; i < 2; ++i) {
      CLabGrid* grid = b.page->AddGrid(0);
      for (CDataItem* s : b.columns.sensors) grid->ShowItem(s, TRUE);
    }
    for (int i = 0; i < 2; ++i) b.page->AddMeter(1)->SetDataItem(b.columns.sensors[static_cast<std::size_t>(i)]);
    b.doc.page = b.page;
    theApp.SetActiveDocument(&b.doc);
    ClockUseStepped(1'000'000, false);
    theReplayDlg.OnInitDialog();
    theReplayDlg.SetSelection(0);
    theReplayDlg.SetSliderPos(kTopSpeedPosition);
    wxMilliSleep(100);
    Pump(b.page);
    return true;
  }();
  (void)made;
  return bench;
}

// The replay stopped and started again from the group's first row, the
// charts in `autoMode` over `span` seconds from 0.
void Restart(TBench& b, int autoMode, double span) {
  theReplayDlg.Stop();
  Pump(b.page);
  theReplayDlg.OnStartButton();
  for (CLabWnd* w : b.page->GetWindows(PAGE_KIND_CHART)) {
    auto* chart = static_cast<CLabChart*>(w);
    chart->SetAutoMode(autoMode);
    chart->SetXRange(0, span);
  }
  Pump(b.page);
}

// One step of the replay's timer: the period passes, the step runs.
void Step() {
  ClockAdvanceUs(static_cast<ULONGLONG>(kPeriodMs * 1000));
  theReplayDlg.OnTimer();
}

void BM_ReplayStep(benchmark::State& state) {
  TBench& b = TheBench();
  Restart(b, CLabChart::AUTO_NONE, kRows * kDt);
  double total = 0;
  long rows = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Step();
    Pump(b.page);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rows += 1;
    if (theReplayDlg.GetState() != CReplayDlg::STATE_PLAYING) {
      state.PauseTiming();
      Restart(b, CLabChart::AUTO_NONE, kRows * kDt);
      state.ResumeTiming();
    }
  }
  state.counters["step_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  state.counters["step_share_pct"] = benchmark::Counter(total / kPeriodMs * 100.0, benchmark::Counter::kAvgIterations);
  state.counters["rows_per_step"] =
      benchmark::Counter(static_cast<double>(theReplayDlg.GetShownRows()) / std::max<long>(1, rows));
  theReplayDlg.Stop();
}
BENCHMARK(BM_ReplayStep)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(390);

void BM_ReplayScrollStep(benchmark::State& state) {
  TBench& b = TheBench();
  Restart(b, CLabChart::AUTO_SCROLL, kScrollSpan);
  auto* first = static_cast<CLabChart*>(b.page->GetWindows(PAGE_KIND_CHART).front());
  double total = 0;
  int scrolls = 0;
  for (auto _ : state) {
    // Steps that do not scroll are passed outside the timing.
    state.PauseTiming();
    double before = first->GetXMin();
    for (int guard = 0; guard < 2000; ++guard) {
      if (theReplayDlg.GetState() != CReplayDlg::STATE_PLAYING) Restart(b, CLabChart::AUTO_SCROLL, kScrollSpan);
      before = first->GetXMin();
      // The next step scrolls when its last time passes the right edge.
      const int next = theReplayDlg.GetShownRows() + 100;
      if (next < kRows && b.columns.time->GetValue(next) > first->GetXMin() + kScrollSpan) break;
      Step();
      Pump(b.page);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    Step();
    Pump(b.page);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (first->GetXMin() != before) {
      total += ms;
      ++scrolls;
    }
  }
  state.counters["scroll_step_ms"] = benchmark::Counter(scrolls > 0 ? total / scrolls : 0.0);
  state.counters["scrolls"] = benchmark::Counter(scrolls);
  theReplayDlg.Stop();
}
BENCHMARK(BM_ReplayScrollStep)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
