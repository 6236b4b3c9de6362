/*
 * Carries one simulated recording from plugging in to unplugging, using two threads. The calling
 * thread sequences the steps and polls with WaitFor, while opening, setting up, starting, stopping
 * and closing the collector are handed to the pump thread through RunOnThread. Ready must hold
 * before the parameters are set and again before the start. The rows then reach the output through
 * the live group, which PrintRows and PrintSummary read under theDataLock.
 */
#include "app/main/SimulateRun.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "drivers/common/CollectorDrivers.h"
#include "sim/collector/SimulateMode.h"

namespace {

// Polls about every 5 ms. The last call after the deadline gives a condition met during the final
// sleep its chance, and means that even 0 seconds checks once.
bool WaitFor(const std::function<bool()>& pred, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

// The sensors are matched and the worker streams with nothing pending.
bool Ready(CCollectKavo& kavo) {
  // Each comparison adds 0 or 1: two channels with a nonzero type and two with 0 give 2, so two
  // sensors must exist. Without the test for more than 0, no detection at all (0 == 0) would pass
  // as a match.
  int plugged = 0;
  for (int ch = 0; ch < 4; ++ch) plugged += kavo.GetDetectedType(ch) != 0;
  return theCollectManager.GetSensorCount() == plugged && plugged > 0 &&
         kavo.GetWorkerState() == CCollectKavo::WS_COLLECTING && kavo.GetPendingMask() == 0;
}

// The live group's time column and the sensors' columns, row by row, read
// under the data lock. Returns the rows printed.
int PrintRows(CCollectKavo& kavo, std::FILE* out) {
  std::lock_guard<CCriticalSection> lock(theDataLock);
  CDataGroup* live = theDataManager.GetGroupCount() > 0 ? theDataManager.GetLiveGroup() : nullptr;
  CDataItem* time = live != nullptr ? live->GetTimeItem() : nullptr;
  std::vector<CDataItem*> columns;
  std::fprintf(out, "%10s", "t/s");
  // Heading and column list are filled in the same pass, so they stay in step when a channel
  // without a sensor or data item is skipped.
  for (int ch = 0; ch < 4; ++ch) {
    CSensor* s = kavo.GetSlotSensor(ch);
    if (s == nullptr || s->GetDataItem() == nullptr) continue;
    columns.push_back(s->GetDataItem());
    std::fprintf(out, " %12s", (s->GetSymbol() + "(" + s->GetUnit() + ")").c_str());
  }
  std::fprintf(out, "\n");
  const int rows = time != nullptr ? time->GetCount() : 0;
  for (int r = 0; r < rows; ++r) {
    // Microseconds: a high-speed row is a few of them from the last.
    std::fprintf(out, "%10.6f", time->GetValue(r));
    // A column shorter than the time column shows 0.0000 in its missing cells, so a printed zero
    // need not be a measured one.
    for (CDataItem* c : columns) std::fprintf(out, " %12.4f", r < c->GetCount() ? c->GetValue(r) : 0.0);
    std::fprintf(out, "\n");
  }
  return rows;
}

// The rows' count, the first and last time and the step between the first
// two, in one line.
void PrintSummary(int rows, std::FILE* out) {
  std::lock_guard<CCriticalSection> lock(theDataLock);
  CDataGroup* live = theDataManager.GetGroupCount() > 0 ? theDataManager.GetLiveGroup() : nullptr;
  CDataItem* time = live != nullptr ? live->GetTimeItem() : nullptr;
  std::fprintf(out, "%d rows recorded", rows);
  // PrintRows has released the lock by now, so the count is compared again before `rows - 1` is
  // used as an index. Times 0, 0.1 and 0.2 give "3 rows recorded, t 0 to 0.2 s, step 0.1 s".
  if (time != nullptr && rows > 0 && time->GetCount() >= rows) {
    std::fprintf(out, ", t %g to %g s", time->GetValue(0), time->GetValue(rows - 1));
    if (rows > 1) std::fprintf(out, ", step %g s", time->GetValue(1) - time->GetValue(0));
  }
  std::fprintf(out, "\n");
}

}  // namespace

int RunSimulation(const std::string& value, double seconds, std::FILE* out, std::FILE* err,
                  double rate) {
  // The application services build the sensors' columns in the live group,
  // where the handler appends the rows.
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
  SetAcquisitionApp(&theApp);
  // Declared outside the block so that it outlives the pump thread that holds its address.
  CCollectNotifyDispatcher dispatcher;
  int code = 0;
  {
    CNotifyPumpThread gui(GetCollectNotifyBridge(), &dispatcher);
    RegisterCollectorDrivers();
    TSimulateSpec spec;
    std::string error;
    std::unique_ptr<CSimCollectorRig> rig;
    if (ParseSimulateSpec(value, &spec, &error)) rig = StartSimulatedCollector(spec);
    if (!rig) {
      std::fprintf(err, "VANTREL_SIMULATE: %s\n", error.c_str());
      code = 2;
    } else {
      CCollectKavo& kavo = theCollectManager.GetCollector();
      BOOL opened = FALSE;
      // `opened` is captured by reference and read on the next line, which relies on RunOnThread
      // returning only after the call has run.
      gui.RunOnThread([&] { opened = kavo.FindAndOpen(); });
      std::fprintf(out, "simulated collector: %s\n", opened ? kavo.GetPath().c_str() : "not opened");
      auto ready = [&] {
        bool r = false;
        gui.RunOnThread([&] { r = Ready(kavo); });
        return r;
      };
      // A collector that was not opened skips the ten-second wait.
      bool up = opened && WaitFor(ready, 10);
      if (up) {
        // The recording's span: the handler ends it after `seconds` with
        // its done notice, span times rate plus one rows.
        gui.RunOnThread([&] {
          TCollectParam param = theCollectManager.GetCollectParam();
          // A rate of 0, or one the table lacks, gives a negative row and leaves the automatic
          // choice. Otherwise rate, window and decimation are taken together from one row.
          const int row = rate > 0.0 ? FindRateRow(rate) : -1;
          if (row >= 0) {
            const TSampleRate& r = GetRateRow(row);
            param.dRate = r.dRate;
            param.nWindow = r.nWindow;
            param.nDecimation = r.nDecimation;
          }
          // For example, 3 seconds at 10 points per second end after 31 rows.
          param.dTimeSpan = seconds;
          theCollectManager.SetCollectParam(&param);
        });
        up = WaitFor(ready, 10);
      }
      if (!up) {
        std::fprintf(err, "the simulated collector did not come up\n");
        code = 1;
      } else {
        std::fprintf(out, "sensors identified: %d; rate %g points per second\n",
                     theCollectManager.GetSensorCount(),
                     theCollectManager.GetCollectParam().dRate);
        BOOL started = FALSE;
        gui.RunOnThread([&] { started = theCollectManager.StartCollect(); });
        auto stopped = [&] {
          bool r = false;
          gui.RunOnThread([&] { r = !theCollectManager.IsRunning(); });
          return r;
        };
        if (!started) std::fprintf(err, "the recording did not start (the log says why)\n");
        // The cast drops the fraction: 3.7 seconds wait at most 13. A recording stopped here at
        // the limit still has its rows printed and counts as a success if there are any.
        if (started && !WaitFor(stopped, static_cast<int>(seconds) + 10))
          gui.RunOnThread([&] { theCollectManager.StopCollect(0); });
        const int rows = PrintRows(kavo, out);
        PrintSummary(rows, out);
        code = started && rows > 0 ? 0 : 1;
      }
      // Closing comes first, then the join, then the unplugging, all while the pump thread still
      // exists.
      gui.RunOnThread([&] {
        if (kavo.IsOpen()) kavo.Close();
      });
      kavo.JoinStoppedWorkers(TRUE);
      rig->Unplug();
    }
  }
  // Cleared only after the block has ended and the pump thread object is gone.
  SetAcquisitionApp(nullptr);
  return code;
}
