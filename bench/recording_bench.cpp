// The real main window recording four sensors at 1000 points per second
// for 40 s (the 40000-row limit) from the simulated collector, in wall-clock
// time, with the first page holding a chart, a table and a meter that
// follow live. Reported:
//   gui_busy_pct   the GUI thread's processor time as a share of the wall
//                  time of the recording (goal under 10 %)
//   max_tick_rows  the most rows one refresh tick had to draw (at most the
//                  rows of 0.2 s, 200: the page never falls behind)
//   rows_lost      rows the live group, the chart or the table lack at the
//                  end against the 40000 recorded (exactly 0)
//   rss_growth_mb  the process's resident memory growth over the recording
//                  (goal under 20 MB)
//   rss_mb         the process's resident memory at the end
//   hwm_mb         the process's peak resident memory by then (VmHWM)
// Needs a display: run under xvfb-run (about 45 s).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/ViewRules.h"
#include "app/ZubApp.h"
#include "app/gui/FrameNotices.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "bench/WindowBench.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/PageLayout.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "app/gui/DocumentClasses.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimulateMode.h"
#include "vantrel_source_dir.h"
#include "widgets/gui/GuiText.h"

namespace {

constexpr double kRate = 1000.0;
constexpr double kSpan = 40.0;
constexpr int kRows = 40000;

double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double RssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's peak resident size (VmHWM of /proc/self/status), in MB.
double HwmMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // kB
  return -1;
}

// Set-up and the last ticks: pending events and the idle pass, in turn.
void Loop(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(1);
  }
}

template <class Pred>
bool LoopUntil(Pred done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(1);
  }
  return true;
}

int LiveRows() {
  CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
  return time != nullptr ? time->GetCount() : 0;
}

void BM_RecordingInTheMainWindow(benchmark::State& state) {
  bench::StartWx("recording_bench");
  SetGuiLocale();
  RegisterSerialClasses();
  RegisterWindowClasses();
  char dir[] = "/tmp/vantrel-recording-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  SetProfilePath(std::string(dir) + "/vantrel.ini");
  CScriptedMessages messages;
  SetMessageService(&messages);
  theSensorInfoTable.LoadFrom(VANTREL_SOURCE_DIR);
  SetAcquisitionApp(&theApp);
  theCollectManager.Initialize();
  RegisterCollectorDrivers();
  auto rig = StartSimulatedCollector("1,1,1,1");

  auto* frame = new CMainFrame;
  frame->Create();
  frame->SetClientSize(1000, 700);
  frame->Show();
  theApp.OnFileNew();
  // The first page: its chart and table, and a meter added.
  frame->RouteCommand(ID_ADD_METER);
  Loop(200);
  CCollectKavo& collector = theCollectManager.GetCollector();
  collector.FindAndOpen();
  LoopUntil([&] { return theCollectManager.GetSensorCount() == 4 && collector.GetPendingMask() == 0; }, 30000);
  TCollectParam param = theCollectManager.GetCollectParam();
  param.dRate = kRate;
  param.dTimeSpan = kSpan;
  theCollectManager.SetCollectParam(&param);
  Loop(500);

  int maxTickRows = 0;
  int lastTickRows = 0;
  // The recording's loop ends at the first refresh tick after the recording
  // stopped by itself: the program's own tick, not a timer of the benchmark,
  // whose wake-ups and idle passes the program does not have.
  wxGUIEventLoop* recording = nullptr;
  frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
    event.Skip();
    const int rows = LiveRows();
    maxTickRows = std::max(maxTickRows, rows - lastTickRows);
    lastTickRows = rows;
    if (recording != nullptr && !theCollectManager.IsRunning()) recording->Exit(0);
  }, ID_TIMER_REFRESH);

  for (auto _ : state) {
    const double rssBefore = RssMb();
    const double cpuBefore = ThreadCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    lastTickRows = 0;
    // The program's own event loop runs the recording, ended once it has
    // stopped by itself at its span.
    wxGUIEventLoop loop;
    recording = &loop;
    frame->RouteCommand(ID_ACQ_START);
    loop.Run();
    recording = nullptr;
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    Loop(500);  // the last ticks
    CLabPage& page = frame->GetActiveView()->GetPage();
    long chartPoints = 0;
    long tableRows = 0;
    if (CLabChart* chart = page.GetActiveChart(TRUE))
      chartPoints = chart->GetChart().GetSeriesGroup(1)->Data().GetPointCount(1);
    if (CLabGrid* grid = page.GetActiveGrid(TRUE)) tableRows = grid->GetSheet()->Model().GetMaxRows();
    const int live = LiveRows();
    const long shown = std::min<long>(chartPoints, std::min<long>(tableRows, live));
    state.counters["gui_busy_pct"] = cpuMs / wallMs * 100.0;
    state.counters["max_tick_rows"] = maxTickRows;
    state.counters["rows_lost"] = static_cast<double>(std::max<long>(0, kRows - shown));
    const double rss = RssMb();
    state.counters["rss_growth_mb"] = rss - rssBefore;
    state.counters["rss_mb"] = rss;
    state.counters["hwm_mb"] = HwmMb();
    state.counters["live_rows"] = live;
    state.counters["chart_points"] = static_cast<double>(chartPoints);
    state.counters["table_rows"] = static_cast<double>(tableRows);
  }

  if (collector.IsOpen()) collector.Close();
  collector.StopWorkers();
  frame->GetDocument()->SetModifiedFlag(FALSE);
  frame->Destroy();
  Loop(100);
  rig->Unplug();
  theCollectManager.Reset();
  theDataManager.RemoveAll();
  SetAcquisitionApp(nullptr);
  SetMessageService(nullptr);
  SetProfilePath("");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RecordingInTheMainWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
