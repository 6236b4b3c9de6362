#include "app/main/SimulateRun.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/Handler.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimulateMode.h"

namespace {

// The program's own stand-in for the application services: the run state
// and one column of values per sensor channel, time-stamped.
class CSimulateApp : public IAcquisitionApp {
 public:
  CDataGroup* GetLiveGroup() override { return nullptr; }
  BOOL OnCollectStarted() override {
    std::lock_guard<std::mutex> l(m_lock);
    m_rows.clear();
    m_bRunning = true;
    return TRUE;
  }
  void OnCollectStopped(int reason) override {
    std::lock_guard<std::mutex> l(m_lock);
    m_bRunning = false;
  }
  BOOL OnSensorAdded(int) override { return TRUE; }
  BOOL OnSensorRemoved(int) override { return TRUE; }
  void OnModeChanged(int, int) override {}
  void OnRecordData(WPARAM, TManualRecordData*) override {}
  void OnSetupChanged() override {}
  CDataItem* CreateColumn(const TColumnDesc&) override { return nullptr; }
  void RemoveColumn(CDataItem*) override {}
  BOOL HasMainWindow() override { return FALSE; }
  BOOL IsOffline() override { return FALSE; }

  // One value of a channel at a collector time (worker thread).
  void Record(BYTE channel, std::int64_t time, double value) {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_bRunning) return;
    m_rows[time][channel] = value;
  }
  std::map<std::int64_t, std::map<int, double>> Rows() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_rows;
  }

 private:
  std::mutex m_lock;
  bool m_bRunning = false;
  std::map<std::int64_t, std::map<int, double>> m_rows;
};

CSimulateApp* g_app = nullptr;

// Until the real-time handlers exist: converts each reading of a matched
// sensor and hands it to the stand-in application.
class CSimulateHandler : public CHandler {
 public:
  explicit CSimulateHandler(int kind) : CHandler(kind) {}
  BOOL Start() override {
    if (m_pState) m_pState->nPhase = 3;
    return TRUE;
  }
  BOOL Stop() override {
    if (m_pState) m_pState->nPhase = 2;
    return TRUE;
  }
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL) override {
    if (m_pState == nullptr || channel > 3) return;
    const CSensor* s = m_pState->slots[channel].pSensor.load();
    if (s != nullptr && g_app != nullptr) g_app->Record(channel, time, s->Convert(raw));
  }
};

HandlerFactory g_builtIn = nullptr;
CHandler* MakeHandler(int kind) {
  if (kind == HANDLER_MODE_NONE) return nullptr;
  if (g_builtIn != nullptr)
    if (CHandler* h = g_builtIn(kind)) return h;
  return new CSimulateHandler(kind);
}

bool WaitFor(const std::function<bool()>& pred, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

}  // namespace

int RunSimulation(const std::string& value, double seconds) {
  CSimulateApp app;
  g_app = &app;
  SetAcquisitionApp(&app);
  g_builtIn = SetHandlerFactory(&MakeHandler);
  CCollectNotifyDispatcher dispatcher;
  int code = 0;
  {
    CNotifyPumpThread gui(GetCollectNotifyBridge(), &dispatcher);
    RegisterCollectorDrivers();
    std::unique_ptr<CSimCollectorRig> rig = StartSimulatedCollector(value);
    if (!rig) {
      std::printf("VANTREL_SIMULATE: \"%s\" is not a list of sensor type codes\n", value.c_str());
      code = 2;
    } else {
      CCollectKavo& kavo = theCollectManager.GetCollector();
      BOOL opened = FALSE;
      gui.RunOnThread([&] { opened = kavo.FindAndOpen(); });
      std::printf("simulated collector: %s\n", opened ? kavo.GetPath().c_str() : "not opened");
      const bool ready = opened && WaitFor([&] {
        int plugged = 0;
        for (int ch = 0; ch < 4; ++ch) plugged += kavo.GetDetectedType(ch) != 0;
        return theCollectManager.GetSensorCount() == plugged && plugged > 0 &&
               kavo.GetWorkerState() == CCollectKavo::WS_COLLECTING && kavo.GetPendingMask() == 0;
      }, 10);
      if (!ready) {
        std::printf("the simulated collector did not come up\n");
        code = 1;
      } else {
        std::printf("sensors identified: %d; rate %g points per second\n",
                    theCollectManager.GetSensorCount(), theCollectManager.GetCollectParam().dRate);
        BOOL started = FALSE;
        gui.RunOnThread([&] { started = theCollectManager.StartCollect(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        gui.RunOnThread([&] { theCollectManager.StopCollect(0); });
        // time and one column per sensor
        std::printf("%10s", "t/s");
        for (int ch = 0; ch < 4; ++ch)
          if (CSensor* s = kavo.GetSlotSensor(ch))
            std::printf(" %12s", (s->GetSymbol() + "(" + s->GetUnit() + ")").c_str());
        std::printf("\n");
        const auto rows = app.Rows();
        const std::int64_t origin = rows.empty() ? 0 : rows.begin()->first;
        // The channels are sampled one after another; a row per CH1 sample
        // with the latest value of each other channel.
        // Every collector sample is kept; a row every 0.1 s is printed.
        std::map<int, double> last;
        int printed = 0;
        std::int64_t next = origin;
        for (const auto& [time, values] : rows) {
          for (const auto& [ch, v] : values) last[ch] = v;
          if (values.begin()->first != rows.begin()->second.begin()->first || time < next) continue;
          next = time + 100000;
          std::printf("%10.4f", static_cast<double>(time - origin) * 1e-6);
          for (int ch = 0; ch < 4; ++ch)
            if (kavo.GetSlotSensor(ch)) std::printf(" %12.4f", last.count(ch) ? last[ch] : 0.0);
          std::printf("\n");
          ++printed;
        }
        std::printf("%d rows printed of %d recorded\n", printed, static_cast<int>(rows.size()));
        code = started && printed > 0 ? 0 : 1;
      }
      gui.RunOnThread([&] {
        if (kavo.IsOpen()) kavo.Close();
      });
      kavo.JoinStoppedWorkers(TRUE);
      rig->Unplug();
    }
  }
  SetHandlerFactory(g_builtIn);
  SetAcquisitionApp(nullptr);
  g_app = nullptr;
  return code;
}
