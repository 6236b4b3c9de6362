// Samples per second through the whole acquisition road in stepped time: the
// simulated collector with four sensors, the simulated bus, the Kavo610
// driver, the device file, the connection's worker and a handler on the
// handlers' base, with the notices dispatched on a pump thread; and the same
// road recording with the real fixed-frequency handler into the live
// group's columns (built by the application services) with two formula
// columns following every row. The counter x_top_rate is the throughput
// over the highest sampling rate the program offers, 100000 points per
// second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <chrono>
#include <thread>

#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "base/Syslog.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "acquisition/Sensor.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimCollector.h"

namespace {

std::atomic<long long> g_samples{0};

class CountingHandler : public CHandler {
 public:
  explicit CountingHandler(int kind) : CHandler(kind) {}
  void OnAnalog(BYTE, std::int64_t, unsigned raw, BOOL) override {
    g_samples.fetch_add(1, std::memory_order_relaxed);
    m_nSum += raw;
  }
  unsigned long long m_nSum = 0;
};

CHandler* MakeCounting(int kind) {
  return kind == HANDLER_MODE_NONE ? nullptr : new CountingHandler(kind);
}

bool WaitFor(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return pred();
}

void BM_RoadRealTime(benchmark::State& state) {
  ClockUseStepped(1'000'000);
  RegisterSerialClasses();
  if (theSensorInfoTable.GetSize() == 0) theSensorInfoTable.Load();
  RegisterCollectorDrivers();
  HandlerFactory previous = SetHandlerFactory(&MakeCounting);
  theCollectManager.SetHandlerMode(HANDLER_MODE_NONE);
  theCollectManager.Reset();
  theCollectManager.Initialize();
  CCollectNotifyDispatcher dispatcher;
  {
    CNotifyPumpThread gui(GetCollectNotifyBridge(), &dispatcher);
    CSimCollectorRig rig = CSimCollectorRig::Plug();
    const BYTE types[4] = {1, 1, 1, 1};
    for (int ch = 0; ch < 4; ++ch) {
      rig.collector->PlugSensor(ch, types[ch]);
      rig.collector->SetSignal(ch, CSimSignal::MakeSine(2048, 1000, 5.0));
    }
    CCollectKavo& kavo = theCollectManager.GetCollector();
    theCollectManager.m_bAutoIdentify = TRUE;
    gui.RunOnThread([&] { kavo.FindAndOpen(); });
    if (!WaitFor([&] {
          return theCollectManager.GetSensorCount() == 4 &&
                 kavo.GetWorkerState() == CCollectKavo::WS_COLLECTING && kavo.GetPendingMask() == 0;
        }))
      state.SkipWithError("the collector with four sensors never got ready");
    // The fastest real-time scan: every frame full.
    TCollectConfig config;
    theCollectManager.FillSensorConfig(&config);
    config.dRate = 1000.0;
    config.dwMask = TCollectConfig::MASK_RATE;
    gui.RunOnThread([&] { kavo.SetConfig(&config); });
    if (!WaitFor([&] {
          return kavo.GetWorkerState() == CCollectKavo::WS_COLLECTING && kavo.GetPendingMask() == 0;
        }))
      state.SkipWithError("the collector did not take the rate");
    kavo.GetState().nPhase = PHASE_REALTIME_RECORDING;  // recording pace: a frame every 25 ms
    long long total = 0;
    for (auto _ : state) {
      const long long before = g_samples.load();
      const ULONGLONG end = ClockNowUs() + 1'000'000;  // one collector second
      while (ClockNowUs() < end) std::this_thread::sleep_for(std::chrono::microseconds(50));
      total += g_samples.load() - before;
    }
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["x_top_rate"] =
        benchmark::Counter(static_cast<double>(total) / 100000.0, benchmark::Counter::kIsRate);
    gui.RunOnThread([&] { kavo.Close(); });
    kavo.JoinStoppedWorkers(TRUE);
    rig.Unplug();
  }
  theCollectManager.Reset();
  theCollectManager.SetHandlerMode(HANDLER_MODE_NONE);
  SetHandlerFactory(previous);
  ClockUseWall();
}
BENCHMARK(BM_RoadRealTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Four channels at 1000 points per second each, a row per scan: samples
// are the rows appended times four.
void BM_RoadRecordingWithFormulas(benchmark::State& state) {
  ClockUseStepped(1'000'000);
  RegisterSerialClasses();
  if (theSensorInfoTable.GetSize() == 0) theSensorInfoTable.Load();
  RegisterCollectorDrivers();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  SetAcquisitionApp(&theApp);
  // The built-in handlers from here on.
  theCollectManager.SetHandlerMode(HANDLER_MODE_NONE);
  theCollectManager.Reset();
  theCollectManager.Initialize();
  CCollectNotifyDispatcher dispatcher;
  {
    CNotifyPumpThread gui(GetCollectNotifyBridge(), &dispatcher);
    CSimCollectorRig rig = CSimCollectorRig::Plug();
    for (int ch = 0; ch < 4; ++ch) {
      rig.collector->PlugSensor(ch, 1);
      rig.collector->SetSignal(ch, CSimSignal::MakeSine(2048, 1000, 5.0));
    }
    CCollectKavo& kavo = theCollectManager.GetCollector();
    theCollectManager.m_bAutoIdentify = TRUE;
    gui.RunOnThread([&] { kavo.FindAndOpen(); });
    auto ready = [&] {
      bool r = false;
      gui.RunOnThread([&] {
        r = kavo.GetWorkerState() == CCollectKavo::WS_COLLECTING && kavo.GetPendingMask() == 0;
      });
      return r;
    };
    if (!WaitFor([&] { return theCollectManager.GetSensorCount() == 4 && ready(); }))
      state.SkipWithError("the collector with four sensors never got ready");
    CDataItem* time = nullptr;
    std::string failure;  // set on the pump thread, reported here
    gui.RunOnThread([&] {
      TCollectParam param = theCollectManager.GetCollectParam();
      param.dRate = 1000.0;
      param.dTimeSpan = -1.0;
      param.bAverage = 0;
      theCollectManager.SetCollectParam(&param);
      // Two formula columns over the sensors' columns.
      CDataGroup* live = theDataManager.GetLiveGroup();
      std::string sym[4];
      for (int i = 0; i < 4; ++i)
        sym[i] = "\"" + theCollectManager.GetSensorAt(i)->GetDataItem()->GetSymbol() + "\"";
      for (const std::string& text : {sym[0] + "*" + sym[1] + "+" + sym[2], sym[3] + "-" + sym[0]}) {
        auto item = std::make_unique<CDataItem>(live, DT_EXPR);
        CDataItem* f = item.get();
        live->AddItem(std::move(item));
        std::string error;
        if (!CDataTypeExpr::GetInstance()->SetExpression(f, text, &error)) failure = error;
      }
      time = live->GetTimeItem();
    });
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    if (time == nullptr) state.SkipWithError("the live group has no time column");
    if (!WaitFor(ready)) state.SkipWithError("the collector did not take the parameters");
    auto rows = [&] {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      return time != nullptr ? time->GetCount() : 0;
    };
    long long total = 0;
    for (auto _ : state) {
      // Each iteration is a recording of its own (a recording holds at most
      // 40000 rows): emptied columns, then one collector second.
      state.PauseTiming();
      gui.RunOnThread([&] {
        if (theCollectManager.IsRunning()) theCollectManager.StopCollect(0);
        std::lock_guard<CCriticalSection> lock(theDataLock);
        for (CDataItem* item : theDataManager.GetLiveGroup()->GetItems()) item->SetCount(0);
        theCollectManager.StartCollect();
      });
      state.ResumeTiming();
      const long long before = rows();
      const ULONGLONG end = ClockNowUs() + 1'000'000;
      while (ClockNowUs() < end) std::this_thread::sleep_for(std::chrono::microseconds(50));
      total += 4 * (rows() - before);
    }
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["x_top_rate"] =
        benchmark::Counter(static_cast<double>(total) / 100000.0, benchmark::Counter::kIsRate);
    gui.RunOnThread([&] { theCollectManager.StopCollect(0); });
    gui.RunOnThread([&] { kavo.Close(); });
    kavo.JoinStoppedWorkers(TRUE);
    rig.Unplug();
  }
  SetAcquisitionApp(nullptr);
  theCollectManager.Reset();
  theCollectManager.SetHandlerMode(HANDLER_MODE_NONE);
  theDataManager.RemoveAll();
  ClockUseWall();
}
BENCHMARK(BM_RoadRecordingWithFormulas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
