// The acquisition road end to end in stepped time: the simulated collector on
// the simulated bus, the Kavo610 driver, the device file, the connection's
// worker, a recording handler and the notice dispatcher on a pump thread
// standing in for the GUI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "support/Controller.h"
#include "acquisition/FakeAcquisitionApp.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/collector/CollectKavo.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "acquisition/Sensor.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "drivers/common/CollectorDrivers.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/kernel/SimUsbBus.h"
#include "platform/win/DeviceFile.h"
#include "sim/collector/SimCollector.h"
#include "sim/collector/SimulateMode.h"

namespace {

CCollectKavo& K() { return theCollectManager.GetCollector(); }

struct Sample {
  BYTE channel;
  std::int64_t time;
  unsigned raw;
};

// What the handlers' base lets the worker hand over, recorded.
class RecordingHandler : public CHandler {
 public:
  explicit RecordingHandler(int kind) : CHandler(kind) { s_current = this; }
  ~RecordingHandler() override {
    if (s_current == this) s_current = nullptr;
  }
  BOOL Start() override {
    if (m_pState) m_pState->nPhase = 3;
    std::lock_guard<std::mutex> l(lock);
    running = true;
    return TRUE;
  }
  BOOL Stop() override {
    if (m_pState) m_pState->nPhase = 2;
    std::lock_guard<std::mutex> l(lock);
    running = false;
    return TRUE;
  }
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL) override {
    std::lock_guard<std::mutex> l(lock);
    if (running || (buffered && m_pState->nPhase == 4)) samples.push_back({channel, time, raw});
  }
  void OnError(int code) override {
    std::lock_guard<std::mutex> l(lock);
    errors.push_back(code);
  }
  std::vector<Sample> Samples() {
    std::lock_guard<std::mutex> l(lock);
    return samples;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> l(lock);
    return samples.size();
  }
  std::vector<int> Errors() {
    std::lock_guard<std::mutex> l(lock);
    return errors;
  }

  std::mutex lock;
  bool running = false;
  bool buffered = false;
  std::vector<Sample> samples;
  std::vector<int> errors;
  static inline RecordingHandler* s_current = nullptr;
};

CHandler* MakeRecording(int kind) {
  return kind == HANDLER_MODE_NONE ? nullptr : new RecordingHandler(kind);
}

// The dispatcher, with the notices recorded and a hook before each.
class TestReceiver : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    int code = 0;
    WORD sub = 0;
    DecodeCollectNotify(wParam, &code, &sub);
    {
      std::lock_guard<std::mutex> l(lock);
      notices.push_back({code, sub, code == CN_PARAM_APPLIED
                                        ? static_cast<long>(*reinterpret_cast<DWORD*>(lParam))
                                        : static_cast<long>(lParam)});
    }
    if (hook) hook(code, sub);
    return DispatchCollectNotify(wParam, lParam);
  }
  struct Notice {
    int code;
    int sub;
    long value;
  };
  std::vector<Notice> Take() {
    std::lock_guard<std::mutex> l(lock);
    std::vector<Notice> out;
    out.swap(notices);
    return out;
  }
  std::vector<Notice> Peek() {
    std::lock_guard<std::mutex> l(lock);
    return notices;
  }
  std::function<void(int, int)> hook;
  std::mutex lock;
  std::vector<Notice> notices;
};

class CollectKavoTest : public sensortest::SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    ClockUseStepped(1'000'000);
    RegisterSerialClasses();
    RegisterCollectorDrivers();
    m_previousFactory = SetHandlerFactory(Factory());
    theDataManager.CreateLiveGroup();
    // The handler of an earlier test (of the same kind) is not kept: the
    // next one comes from this test's factory.
    M().SetHandlerMode(HANDLER_MODE_NONE);
    M().Reset();
    M().m_bAutoIdentify = TRUE;
    M().Initialize();
    m_pump = std::make_unique<CNotifyPumpThread>(GetCollectNotifyBridge(), &m_receiver);
  }
  void TearDown() override {
    Gui([] {
      if (K().IsOpen()) K().Close();
      M().Reset();
    });
    K().JoinStoppedWorkers(TRUE);
    EXPECT_EQ(K().GetWorkerCount(), 0);
    m_pump.reset();
    if (m_rig.pdo) m_rig.Unplug();
    m_rig = {};
    theDataManager.RemoveAll();
    SetHandlerFactory(m_previousFactory);
    ClockUseWall();
    SensorTableTest::TearDown();
  }

  // The handlers the controller makes: a recording one here.
  virtual HandlerFactory Factory() { return &MakeRecording; }
  void Gui(const std::function<void()>& fn) { m_pump->RunOnThread(fn); }

  // Waits in real time (the stepped clock runs on) until `pred` holds; it is
  // evaluated on the GUI thread, which owns the controller.
  bool WaitFor(const std::function<bool()>& pred, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto holds = [&] {
      bool r = false;
      Gui([&] { r = pred(); });
      return r;
    };
    while (std::chrono::steady_clock::now() < end) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return holds();
  }
  // Waits until the clock has moved `ms` on.
  void RunFor(ULONGLONG ms) {
    const ULONGLONG end = ClockNowUs() + ms * 1000;
    ASSERT_TRUE(WaitFor([&] { return ClockNowUs() >= end; }));
  }

  void PlugCollector(std::vector<BYTE> types) {
    m_rig = CSimCollectorRig::Plug();
    for (int ch = 0; ch < 4; ++ch) m_rig.collector->PlugSensor(ch, types[ch]);
  }
  // Opens the collector and waits until the sensors are identified and the
  // worker streams.
  void OpenAndIdentify(int sensors) {
    BOOL opened = FALSE;
    Gui([&] { opened = K().FindAndOpen(); });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(WaitFor([&] {
      return M().GetSensorCount() == sensors && K().GetWorkerState() == CCollectKavo::WS_COLLECTING &&
             K().GetPendingMask() == 0;
    })) << "sensors " << M().GetSensorCount() << " state " << K().GetWorkerState();
  }
  static RecordingHandler* H() { return RecordingHandler::s_current; }
  // Times stay on one grid, apart from the gaps of dropped frames.
  void CheckGrid() {
    const std::vector<Sample> s = H()->Samples();
    const std::int64_t step = 4LL * K().GetState().nPeriod;
    for (std::size_t i = 1; i < s.size(); ++i) {
      ASSERT_GT(s[i].time, s[i - 1].time) << i;
      ASSERT_EQ((s[i].time - s[0].time) % step, 0) << i;
    }
  }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_messageScope{&m_messages};
  TestReceiver m_receiver;
  std::unique_ptr<CNotifyPumpThread> m_pump;
  CSimCollectorRig m_rig;
  HandlerFactory m_previousFactory = nullptr;
};

// ---------------------------------------------------------------- discovery

TEST_F(CollectKavoTest, DiscoveryListsCollectorsAndProbesTheSecondModelOnlyWhenNoneIsPresent) {
  std::vector<std::string> paths;
  EXPECT_FALSE(EnumCollectorPaths(&paths, nullptr));
  EXPECT_TRUE(paths.empty());
  PlugCollector({0, 0, 0, 0});
  CSimCollectorRig second = CSimCollectorRig::Plug("sim-collector-2");
  EXPECT_TRUE(EnumCollectorPaths(&paths, nullptr));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0], paths[1]);
  std::vector<std::string> byClass;
  EXPECT_TRUE(EnumCollectorPaths(&byClass, &GUID_DEVINTERFACE_COLLECTOR));
  EXPECT_EQ(byClass, paths);
  second.Unplug();
}

TEST_F(CollectKavoTest, SecondModelIsFoundByItsFixedPathOpensAndMovesNothing) {
  auto device = std::make_shared<CSimUsbDevice>("nubo-1", 0x1234, 0x5678,
                                                CSimUsbDevice::Configuration({0x04}));
  auto pdo = SimUsbPlug(device, "Nubo330");
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumCollectorPaths(&paths, nullptr));
  ASSERT_EQ(paths, std::vector<std::string>{kNubo330Path});
  BOOL opened = FALSE;
  Gui([&] { opened = K().Open(paths[0].c_str()); });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(K().IsOpen());
  // The start command gets no reply: the worker ends, the device stays open.
  ASSERT_TRUE(WaitFor([] { return !K().IsWorkerRunning(); }));
  EXPECT_EQ(K().GetState().bStartupDone, 0);
  // Held open, the exclusive probe fails.
  paths.clear();
  EXPECT_FALSE(EnumCollectorPaths(&paths, nullptr));
  Gui([] { K().Close(); });
  EXPECT_FALSE(K().IsOpen());
  SimUsbUnplug(pdo);
}

TEST_F(CollectKavoTest, FailedOpenReportsTheDeviceClosed) {
  BOOL opened = TRUE;
  Gui([&] { opened = K().Open("\\\\?\\no-such-collector"); });
  EXPECT_FALSE(opened);
  EXPECT_FALSE(K().IsOpen());
  // The linked handler hears the four channels go, then the device closes.
  std::vector<int> codes;
  for (auto& n : m_receiver.Take()) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<int>{CN_SENSOR_REMOVED, CN_SENSOR_REMOVED, CN_SENSOR_REMOVED,
                                     CN_SENSOR_REMOVED, CN_DEVICE_CLOSED}));
}

// ---------------------------------------------------------------- configuration

TEST_F(CollectKavoTest, OneSensorAtTheDefaultRateIsConfiguredWithTheExactCommands) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  // Start-up and the first pass with no sensor; the sensor's notice makes
  // the controller match it (a change while streaming: the pass runs twice
  // with the accumulated mask), each pass with the channel's range, then the
  // stream.
  const std::vector<int> expected = {0, 5, 6, 7, 4, 13, 1, 5, 6,  7,
                                     4, 13, 14, 1, 5, 6, 7, 4, 13, 14, 1};
  EXPECT_EQ(m_rig.collector->Commands(), expected);
  EXPECT_TRUE(m_rig.collector->Violations().empty());
  // 10 points per second: four-channel scan with the table's divider, 14
  // packets, all analog.
  EXPECT_EQ(m_rig.collector->ScanMode(), collector::SCAN_FOUR);
  EXPECT_EQ(m_rig.collector->AnalogPackets(), 14);
  EXPECT_EQ(m_rig.collector->DataPackets(), 14);
  EXPECT_EQ(m_rig.collector->Divider(), K().GetState().nDivider);
  EXPECT_EQ(K().GetState().nPeriod, (K().GetState().nDivider + 1) * 10);
  std::vector<int> codes;
  for (auto& n : m_receiver.Take()) codes.push_back(n.code);
  // Opened, applied (all), plugged, the automatic setup, applied once.
  EXPECT_EQ(codes, (std::vector<int>{CN_DEVICE_OPENED, CN_PARAM_APPLIED, CN_SENSOR_PLUGGED,
                                     CN_SETUP_CHANGED, CN_PARAM_APPLIED}));
}

// ---------------------------------------------------------------- streaming

// Readings 97 apart (mod 4096), so a lost or repeated sample shows. Played
// as a cycle: in stepped time the stream can run for minutes of collector
// time before the recording starts (the worker's waits move the clock while
// the test thread waits in real time), and 65536 steps of 97 come back to 0.
std::vector<int> Script() {
  std::vector<int> v;
  for (int i = 0; i < 65536; ++i) v.push_back(i * 97 % 4096);
  return v;
}

struct RecordCase {
  const char* name;
  DWORD clockStart;  // the collector's clock when plugged
};

class CollectKavoRecordTest : public CollectKavoTest,
                              public ::testing::WithParamInterface<RecordCase> {};

TEST_P(CollectKavoRecordTest, TwoSecondsGiveEverySampleWithItsTimeAndValue) {
  PlugCollector({1, 0, 0, 0});
  m_rig.collector->SetClockUs(GetParam().clockStart);
  m_rig.collector->SetSignal(0, CSimSignal::MakeCycle(Script()));
  OpenAndIdentify(1);
  BOOL started = FALSE;
  Gui([&] { started = M().StartCollect(); });
  ASSERT_TRUE(started);
  RunFor(2000);
  // The clock can run ahead of the worker (a slow build): let the worker
  // hand on the frames of those two seconds before stopping.
  const std::size_t expected =
      static_cast<std::size_t>(2'000'000 / (4 * K().GetState().nPeriod)) - 2;
  WaitFor([&] { return H()->Samples().size() >= expected; });
  Gui([] { M().StopCollect(0); });
  const std::vector<Sample> all = H()->Samples();
  // Every sample of CH1 at the configured rate, none missing, over the two
  // seconds (the stop reaches the worker a little later).
  const double rate = M().GetCollectParam().dRate;
  ASSERT_GT(rate, 0.0);
  ASSERT_GE(all.size(), expected);
  const std::vector<Sample> s(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(expected));
  const std::int64_t step = 4LL * K().GetState().nPeriod;
  // The collector samples CH1 every four words; the handler decimates.
  EXPECT_EQ(step, 4LL * (K().GetState().nDivider + 1) * 10);
  EXPECT_EQ(K().GetState().nScanMode, collector::SCAN_FOUR);
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].channel, 0);
    if (i > 0) {
      EXPECT_EQ(s[i].time - s[i - 1].time, step) << i;
      // The script's readings in order, one per sample of the channel.
      EXPECT_EQ((s[i].raw + 4096 - s[i - 1].raw) % 4096, 97u) << i;
    }
  }
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Clocks, CollectKavoRecordTest,
                         ::testing::Values(RecordCase{"Early", 1000},
                                           RecordCase{"BeforeWrap", 0xFFFFFFFFu - 2'000'000u}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real fixed-frequency handler with the application services: the rows
// land in the live group's columns, the handler ends the recording at its
// span.
class CollectKavoRowsTest : public CollectKavoTest,
                            public ::testing::WithParamInterface<RecordCase> {
 protected:
  HandlerFactory Factory() override { return nullptr; }
  void SetUp() override {
    CollectKavoTest::SetUp();
    SetAcquisitionApp(&theApp);
  }
  void TearDown() override {
    CollectKavoTest::TearDown();
    SetAcquisitionApp(&m_app);
  }
};

TEST_P(CollectKavoRowsTest, TwoSecondsAtTheRateGiveEveryRowWithItsTimeAndValue) {
  PlugCollector({1, 0, 0, 0});
  m_rig.collector->SetClockUs(GetParam().clockStart);
  m_rig.collector->SetSignal(0, CSimSignal::MakeCycle(Script()));
  OpenAndIdentify(1);
  ASSERT_EQ(M().GetHandlerKind(), HANDLER_MODE_NORMALSPEED);
  // 20 points per second for 2 s, readings as they come (no smoothing).
  Gui([] {
    TCollectParam param = M().GetCollectParam();
    param.dRate = 20.0;
    param.dTimeSpan = 2.0;
    param.bAverage = 0;
    param.bSampleAtZero = 1;
    M().SetCollectParam(&param);
  });
  ASSERT_TRUE(WaitFor([] {
    return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0;
  }));
  BOOL started = FALSE;
  Gui([&] { started = M().StartCollect(); });
  ASSERT_TRUE(started);
  // The handler's done notice stops the recording.
  ASSERT_TRUE(WaitFor([] { return !M().IsRunning(); }));
  const std::int64_t sample = 4LL * K().GetState().nPeriod;  // CH1 every four words
  ASSERT_EQ(K().GetState().nScanMode, collector::SCAN_FOUR);
  ASSERT_EQ(50000 % sample, 0) << sample;
  const int perRow = static_cast<int>(50000 / sample);
  std::vector<double> times, values;
  CSensor* sensor = nullptr;
  Gui([&] {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    sensor = M().GetSensorAt(0);
    CDataItem* t = theDataManager.GetLiveGroup()->GetTimeItem();
    CDataItem* v = sensor != nullptr ? sensor->GetDataItem() : nullptr;
    if (t == nullptr || v == nullptr) return;
    times = t->GetValues();
    values = v->GetValues();
  });
  ASSERT_NE(sensor, nullptr);
  // Exactly span times rate plus the row at time zero.
  ASSERT_EQ(times.size(), 41u);
  ASSERT_EQ(values.size(), 41u);
  for (std::size_t k = 0; k < times.size(); ++k)
    EXPECT_EQ(times[k], static_cast<double>(k * 50000) * 1e-6) << k;
  // Row k holds the reading perRow * k samples after the first row's: the
  // first row's reading is one of the script's values, and that one start
  // must explain every row.
  EXPECT_NE(values[1], values[0]);
  int explained = 0;
  for (unsigned raw0 = 0; raw0 < 4096; ++raw0) {
    if (sensor->Convert(raw0) != values[0]) continue;
    bool all = true;
    for (std::size_t k = 0; k < values.size() && all; ++k)
      all = sensor->Convert((raw0 + 97u * perRow * k) % 4096) == values[k];
    explained += all;
  }
  EXPECT_GE(explained, 1);
  EXPECT_LE(explained, 4);  // the conversion keeps readings apart
  EXPECT_EQ(M().GetCollectParam().bRunning.load(), 0);
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Clocks, CollectKavoRowsTest,
                         ::testing::Values(RecordCase{"Early", 1000},
                                           RecordCase{"BeforeWrap", 0xFFFFFFFFu - 2'000'000u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectKavoTest, SensorsPluggedAndRemovedWhileStreamingAreReportedInSuccessiveFrames) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  m_receiver.Take();
  const int framesBefore = m_rig.collector->FramesSent();
  m_rig.collector->PlugSensor(1, 19);
  m_rig.collector->PlugSensor(2, 1);
  ASSERT_TRUE(WaitFor([&] { return M().GetSensorCount() == 3; }));
  m_rig.collector->UnplugSensor(0);
  ASSERT_TRUE(WaitFor([&] { return M().GetSensorCount() == 2; }));
  std::vector<std::pair<int, int>> changes;
  for (auto& n : m_receiver.Take())
    if (n.code == CN_SENSOR_PLUGGED || n.code == CN_SENSOR_REMOVED)
      changes.push_back({n.code * 10 + n.sub, static_cast<int>(n.value)});
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{
                         {CN_SENSOR_PLUGGED * 10 + 1, 19},
                         {CN_SENSOR_PLUGGED * 10 + 2, 1},
                         {CN_SENSOR_REMOVED * 10 + 0, 1}}));
  EXPECT_GT(m_rig.collector->FramesSent(), framesBefore + 2);
}

TEST_F(CollectKavoTest, InjectedFaultsFallBackAndStreamingResumes) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  Gui([] { M().StartCollect(); });
  struct Case {
    CSimCollector::Fault fault;
    bool error;  // reported to the handler as 10003
  };
  // The overflow last: its words are stamped from the announced count, so
  // the times after it are not on the same grid.
  for (const Case c : {Case{CSimCollector::FaultShortRead, true},
                       Case{CSimCollector::FaultBadMagic, true},
                       Case{CSimCollector::FaultOverflow, false}}) {
    if (c.fault == CSimCollector::FaultOverflow) CheckGrid();
    const std::size_t errorsBefore = H()->Errors().size();
    m_rig.collector->InjectFault(c.fault);
    RunFor(300);
    const std::size_t before = H()->Count();
    ASSERT_TRUE(WaitFor([&] {
      return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && H()->Count() > before + 3;
    })) << c.fault;
    if (c.error) {
      auto errors = H()->Errors();
      ASSERT_GT(errors.size(), errorsBefore) << c.fault;
      EXPECT_EQ(errors.back(), CCollectKavo::ERR_STREAM);
    }
  }
}

TEST_F(CollectKavoTest, CommandFaultsRestartTheConfigurationUntilItIsApplied) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  for (CSimCollector::Fault fault : {CSimCollector::FaultBadReply, CSimCollector::FaultNoReply}) {
    m_receiver.Take();
    m_rig.collector->InjectFault(fault);
    TCollectConfig config;
    M().FillSensorConfig(&config);
    config.dwMask = TCollectConfig::MASK_RANGES;
    Gui([&] { K().SetConfig(&config); });
    ASSERT_TRUE(WaitFor([&] {
      for (auto& n : m_receiver.Peek())
        if (n.code == CN_PARAM_APPLIED) return K().GetWorkerState() == CCollectKavo::WS_COLLECTING;
      return false;
    })) << fault;
    // The failed pass restarted with everything pending.
    for (auto& n : m_receiver.Take())
      if (n.code == CN_PARAM_APPLIED) {
        EXPECT_EQ(n.value, 255) << fault;
      }
  }
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

TEST_F(CollectKavoTest, BufferedCollectionHandsOverEveryWordWithoutTime) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  {
    std::lock_guard<std::mutex> l(H()->lock);
    H()->buffered = true;  // records what arrives in the buffered phase
  }
  Gui([] { K().StartBufferCollect(1000); });
  // At least the 4 x 1000 words asked for, in frames of 448.
  ASSERT_TRUE(WaitFor([] { return H()->Count() >= 4000u; })) << H()->Count();
  for (const Sample& s : H()->Samples()) EXPECT_EQ(s.time, 0);
  Gui([] { K().StopBufferCollect(); });
  ASSERT_TRUE(WaitFor([] { return K().GetWorkerState() == CCollectKavo::WS_COLLECTING; }));
}

// The real high-speed handler: a one-second buffered recording, ended by
// the handler, stopped by the controller. After the buffered frames the
// collector is silent until the stop; the stop asks for the rate only, so
// what the collector receives after the start is exactly the two buffer
// commands and the short stop pass, and no read error reaches anyone.
class CollectKavoHighSpeedTest : public CollectKavoTest {
 protected:
  HandlerFactory Factory() override { return nullptr; }
  void SetUp() override {
    CollectKavoTest::SetUp();
    SetAcquisitionApp(&theApp);
  }
  void TearDown() override {
    CollectKavoTest::TearDown();
    SetAcquisitionApp(&m_app);
  }
  // 20000 points per second on one channel (above the real-time ceiling)
  // for one second.
  void SetUpBufferedRecording() {
    PlugCollector({1, 0, 0, 0});
    OpenAndIdentify(1);
    Gui([] {
      TCollectParam param = M().GetCollectParam();
      param.nMode = 0;
      param.dRate = 20000.0;
      param.dTimeSpan = 1.0;
      M().SetCollectParam(&param);
    });
    ASSERT_TRUE(WaitFor([] {
      return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0;
    }));
    ASSERT_EQ(M().GetHandlerKind(), HANDLER_MODE_HIGHSPEED);
  }
  std::size_t LiveRows() {
    std::size_t rows = 0;
    Gui([&] {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      if (CDataItem* t = theDataManager.GetLiveGroup()->GetTimeItem()) rows = t->GetValues().size();
    });
    return rows;
  }
  // One recording; the commands the collector received from its start until
  // the worker streams in real time again with nothing pending.
  void RecordOnce(int round) {
    SCOPED_TRACE(round);
    const std::size_t before = m_rig.collector->Commands().size();
    const std::size_t rowsBefore = LiveRows();
    m_receiver.Take();
    BOOL started = FALSE;
    Gui([&] { started = M().StartCollect(); });
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitFor([] { return !M().IsRunning(); }, 60));
    ASSERT_TRUE(WaitFor([&] {
      bool applied = false;
      for (auto& n : m_receiver.Peek()) applied = applied || n.code == CN_PARAM_APPLIED;
      return applied && K().GetWorkerState() == CCollectKavo::WS_COLLECTING &&
             K().GetPendingMask() == 0;
    }, 60));
    const std::vector<int> all = m_rig.collector->Commands();
    const std::vector<int> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    using namespace collector;
    EXPECT_EQ(after, (std::vector<int>{CMD_BUFFER_LENGTH, CMD_BUFFER_START, CMD_ANALOG_CHANNELS,
                                       CMD_SAMPLE_RATE, CMD_START_AD, CMD_REALTIME}));
    std::vector<long> applied;
    for (auto& n : m_receiver.Take())
      if (n.code == CN_PARAM_APPLIED) applied.push_back(n.value);
    EXPECT_EQ(applied, std::vector<long>{TCollectConfig::MASK_RATE});
    EXPECT_EQ(LiveRows() - rowsBefore, 20001u);  // span x rate + 1
    EXPECT_TRUE(m_rig.collector->Violations().empty());
  }
};

// The GUI thread hands the done notice on after `ms` of real time: in
// stepped time the worker meanwhile runs through many seconds of
// collector time (every read's time-out passes at once).
TEST_F(CollectKavoHighSpeedTest, RepeatedBufferedRecordingsEndWithTheStopPassInSteppedTime) {
  for (int ms : {0, 20}) {
    SCOPED_TRACE(ms);
    m_receiver.hook = [ms](int code, int) {
      if (code == CN_COLLECT_DONE) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    if (ms == 0) SetUpBufferedRecording();
    for (int round = 0; round < 8; ++round) {
      RecordOnce(round);
      if (HasFatalFailure()) break;
    }
    m_receiver.hook = nullptr;
    if (HasFatalFailure()) return;
  }
}

// In wall-clock time with the GUI late to stop: for longer than the
// worker's reads wait, twice over, the collector is silent.
TEST_F(CollectKavoHighSpeedTest, BufferedRecordingsEndWithTheStopPassWhenTheStopIsLate) {
  ClockUseWall();
  m_receiver.hook = [](int code, int) {
    if (code == CN_COLLECT_DONE) std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  };
  SetUpBufferedRecording();
  for (int round = 0; round < 2; ++round) {
    RecordOnce(round);
    if (HasFatalFailure()) break;
  }
  m_receiver.hook = nullptr;
}

// The high-speed road end to end with one to four voltage sensors: the
// collector scans the channels in use (one, two, or all four for three and
// four), and each recording holds span x rate + 1 rows, the first at 0 and
// the last at the span, 1 / rate apart, in the time column and in every
// sensor's column.
struct HighSpeedCase {
  const char* name;
  int channels;
  double rate, span;
  BYTE scan;
  std::size_t rows;
};

class CollectKavoHighSpeedChannelsTest : public CollectKavoHighSpeedTest,
                                         public ::testing::WithParamInterface<HighSpeedCase> {};

TEST_P(CollectKavoHighSpeedChannelsTest, RowsAreTimedByOneChannelsSamplingInterval) {
  const HighSpeedCase& c = GetParam();
  std::vector<BYTE> types(4, 0);
  for (int ch = 0; ch < c.channels; ++ch) types[static_cast<std::size_t>(ch)] = 1;
  PlugCollector(types);
  OpenAndIdentify(c.channels);
  Gui([&] {
    TCollectParam param = M().GetCollectParam();
    param.nMode = SAMPLING_FIXED_RATE;
    param.dRate = c.rate;
    param.dTimeSpan = c.span;
    M().SetCollectParam(&param);
  });
  ASSERT_TRUE(WaitFor([] {
    return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0;
  }));
  ASSERT_EQ(M().GetHandlerKind(), HANDLER_MODE_HIGHSPEED);
  BOOL started = FALSE;
  Gui([&] { started = M().StartCollect(); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitFor([] { return !M().IsRunning(); }, 60));
  EXPECT_EQ(m_rig.collector->ScanMode(), c.scan);

  std::vector<double> times;
  std::vector<std::size_t> counts;
  Gui([&] {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    CDataGroup* live = theDataManager.GetLiveGroup();
    if (CDataItem* t = live->GetTimeItem()) times = t->GetValues();
    for (CSensor* s : M().GetSensors())
      counts.push_back(s->GetDataItem() != nullptr ? s->GetDataItem()->GetValues().size() : 0);
  });
  ASSERT_EQ(times.size(), c.rows);
  EXPECT_EQ(times.front(), 0.0);
  EXPECT_NEAR(times[1] - times[0], 1.0 / c.rate, 1e-12);
  EXPECT_NEAR(times.back(), c.span, 1e-9);
  EXPECT_EQ(counts, std::vector<std::size_t>(static_cast<std::size_t>(c.channels), c.rows));
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Channels, CollectKavoHighSpeedChannelsTest,
    ::testing::Values(HighSpeedCase{"One", 1, 25000, 0.5, collector::SCAN_ONE, 12501},
                      HighSpeedCase{"Two", 2, 12500, 0.1, collector::SCAN_TWO, 1251},
                      HighSpeedCase{"Three", 3, 5000, 0.2, collector::SCAN_FOUR, 1001},
                      HighSpeedCase{"Four", 4, 5000, 0.2, collector::SCAN_FOUR, 1001}),
    [](const ::testing::TestParamInfo<HighSpeedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- closing

TEST_F(CollectKavoTest, UnpluggedDuringRecordingEndsTheWorkerAndKeepsTheRows) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  CCollectorRescan rescan;
  rescan.Listen();
  Gui([] { M().StartCollect(); });
  RunFor(500);
  m_app.Take();
  m_rig.collector->InjectFault(CSimCollector::FaultUnplug);
  ASSERT_TRUE(WaitFor([&] { return rescan.IsPending(); }));
  // The worker ended: nothing waits on the clock any more.
  ASSERT_TRUE(WaitFor([] { return !K().IsWorkerRunning(); }));
  ClockAdvanceUs(kRescanDelayMs * 1000);
  const std::size_t rows = H()->Count();
  EXPECT_GT(rows, 0u);
  BOOL ran = FALSE;
  Gui([&] { ran = rescan.Poll(); });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(K().IsOpen());
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(K().GetWorkerCount(), 0);
  const std::vector<std::string> calls = m_app.Take();
  // Closing reports the channels gone first, which stops the recording:
  // stopped as the lost collector (1), not as a sensor change (2).
  EXPECT_EQ(calls, std::vector<std::string>{"stopped 1"});
  bool closed = false;
  for (auto& n : m_receiver.Take()) closed = closed || n.code == CN_DEVICE_CLOSED;
  EXPECT_TRUE(closed);
  EXPECT_EQ(H(), nullptr);  // the handler went with the device (its rows with it here)
  m_rig.pdo.reset();
  rescan.StopListening();
}

// Device changes restart the wait: three within 500 ms give one rescan, due
// 500 ms after the last.
TEST_F(CollectKavoTest, DeviceChangesWithinTheDelayGiveOneRescan) {
  CCollectorRescan rescan;
  int rescans = 0;
  DWORD retry = 0;
  auto poll = [&] {
    BOOL ran = FALSE;
    Gui([&] { ran = rescan.Poll(&retry); });
    rescans += ran ? 1 : 0;
  };
  ClockUseStepped(1'000'000);
  for (int i = 0; i < 3; ++i) {
    rescan.OnDeviceChange();
    ClockAdvanceUs(200'000);
    poll();
  }
  EXPECT_EQ(rescans, 0);
  EXPECT_EQ(retry, 300u);  // 500 ms after the third change
  ClockAdvanceUs(299'000);
  poll();
  EXPECT_EQ(rescans, 0);
  EXPECT_EQ(retry, 1u);
  ClockAdvanceUs(1'000);
  poll();
  poll();
  EXPECT_EQ(rescans, 1);
  EXPECT_EQ(retry, 0u);
  EXPECT_FALSE(rescan.IsPending());
}

// A second collector plugged leaves the open one; the open one unplugged
// while another is present: that one opens.
TEST_F(CollectKavoTest, RescanKeepsTheOpenCollectorAndMovesToAnotherWhenItGoes) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  const std::string first = K().GetPath();
  CCollectorRescan rescan;
  rescan.Listen();
  auto rescanned = [&] {
    EXPECT_TRUE(WaitFor([&] { return rescan.IsPending(); }));
    ClockAdvanceUs(kRescanDelayMs * 1000);
    BOOL ran = FALSE;
    Gui([&] { ran = rescan.Poll(); });
    return ran;
  };
  CSimCollectorRig second = CSimCollectorRig::Plug("sim-collector-2");
  second.collector->PlugSensor(0, 1);
  ASSERT_TRUE(rescanned());
  EXPECT_TRUE(K().IsOpen());
  EXPECT_EQ(K().GetPath(), first);
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumCollectorPaths(&paths, nullptr));
  ASSERT_EQ(paths.size(), 2u);
  const std::string other = paths[0] == first ? paths[1] : paths[0];

  m_rig.Unplug();
  ASSERT_TRUE(rescanned());
  EXPECT_TRUE(K().IsOpen());
  EXPECT_EQ(K().GetPath(), other);
  // The first plugged again, now listed after or before: the open one stays.
  m_rig = CSimCollectorRig::Plug("sim-collector-1");
  ASSERT_TRUE(rescanned());
  EXPECT_EQ(K().GetPath(), other);
  rescan.StopListening();
  Gui([] { K().Close(); });
  second.Unplug();
}

// The real handlers, over the stand-in application.
class CollectKavoReopenTest : public CollectKavoTest {
 protected:
  HandlerFactory Factory() override { return nullptr; }
  // The rows handed to the application so far (GUI thread).
  int RecordsOnGui() const {
    return static_cast<int>(std::count(m_app.calls.begin(), m_app.calls.end(), "record"));
  }
  int Records() {
    int n = 0;
    Gui([&] { n = RecordsOnGui(); });
    return n;
  }
  // `n` passes through the gate on CH1, each blocking it for 20 ms, the
  // first 50 ms from now on the collector's clock, 200 ms apart.
  void PassGate(int n) {
    const DWORD base = m_rig.collector->ClockUs() + 50000;
    for (int i = 0; i < n; ++i) {
      m_rig.collector->AddTimerEvent(0, base + static_cast<DWORD>(i) * 200000, 1);
      m_rig.collector->AddTimerEvent(0, base + static_cast<DWORD>(i) * 200000 + 20000, 0);
    }
  }
  void ReopenAndWait(int sensors) {
    Gui([] { K().Close(); });
    EXPECT_EQ(M().GetHandlerKind(), HANDLER_MODE_NONE);
    OpenAndIdentify(sensors);
  }
};

// The handler follows the sampling mode after every open, not only the
// first: closed and found again, the photogate (mode 3), the Geiger
// counter (mode 4) and the motion sensor (mode 0, a timer-driven sensor)
// keep their kinds.
struct ReopenCase {
  const char* name;
  BYTE type;
  int mode, kind;
};

class CollectKavoReopenKindTest : public CollectKavoReopenTest,
                                  public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(CollectKavoReopenKindTest, TheHandlerFollowsTheModeWhenTheCollectorIsOpenedAgain) {
  const ReopenCase& c = GetParam();
  PlugCollector({c.type, 0, 0, 0});
  OpenAndIdentify(1);
  EXPECT_EQ(M().GetMode(), c.mode);
  EXPECT_EQ(M().GetHandlerKind(), c.kind);
  ReopenAndWait(1);
  EXPECT_EQ(M().GetMode(), c.mode);
  EXPECT_EQ(M().GetHandlerKind(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, CollectKavoReopenKindTest,
    ::testing::Values(
        ReopenCase{"Photogate", SENSOR_PHOTOGATE, SAMPLING_PHOTOGATE, HANDLER_MODE_GDMTRIGGER},
        ReopenCase{"Geiger", SENSOR_GEIGER, SAMPLING_SPECIAL, HANDLER_MODE_SPECIALVIEW},
        ReopenCase{"Motion", SENSOR_MOTION, SAMPLING_FIXED_RATE, HANDLER_MODE_BASEWY}),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// Gate passes become rows before and after the collector is closed and
// found again.
TEST_F(CollectKavoReopenTest, GatePassesAddRowsAfterTheCollectorIsOpenedAgain) {
  PlugCollector({SENSOR_PHOTOGATE, 0, 0, 0});
  OpenAndIdentify(1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) ReopenAndWait(1);
    EXPECT_EQ(M().GetHandlerKind(), HANDLER_MODE_GDMTRIGGER);
    Gui([&] { m_app.Take(); });
    BOOL started = FALSE;
    Gui([&] { started = M().StartCollect(); });
    ASSERT_TRUE(started);
    PassGate(4);
    EXPECT_TRUE(WaitFor([&] { return RecordsOnGui() >= 4; })) << Records();
    RunFor(300);
    EXPECT_EQ(Records(), 4);
    Gui([] { M().StopCollect(0); });
  }
}

TEST_F(CollectKavoTest, CloseAndReopenLeaveOneWorker) {
  PlugCollector({1, 0, 0, 0});
  for (int round = 0; round < 3; ++round) {
    OpenAndIdentify(1);
    EXPECT_EQ(K().GetWorkerCount(), 1);
    Gui([] { K().Close(); });
    EXPECT_EQ(K().GetWorkerCount(), 0);
    EXPECT_FALSE(K().IsOpen());
  }
  // Reopening an open collector closes it first.
  OpenAndIdentify(1);
  const std::string path = K().GetPath();
  Gui([&] { EXPECT_TRUE(K().Open(path.c_str())); });
  EXPECT_EQ(K().GetWorkerCount(), 1);
  // The stop command went out each time.
  int stops = 0;
  for (int c : m_rig.collector->Commands()) stops += c == collector::CMD_STOP_CAPTURE;
  EXPECT_EQ(stops, 4);
}

TEST_F(CollectKavoTest, CloseFromInsideTheWorkersNoticeHandsTheJoinOn) {
  PlugCollector({1, 0, 0, 0});
  OpenAndIdentify(1);
  std::atomic<int> workersInside{-1};
  m_receiver.hook = [&](int code, int) {
    if (code != CN_SENSOR_PLUGGED) return;
    // As a rescan timer firing in a message box's loop would.
    K().OnCollectorRemoved();
    K().Close();
    workersInside = K().GetWorkerCount();
  };
  m_rig.collector->PlugSensor(1, 19);
  ASSERT_TRUE(WaitFor([&] { return workersInside >= 0; }));
  m_receiver.hook = nullptr;
  EXPECT_EQ(workersInside, 1);  // stopped, not yet joined
  EXPECT_FALSE(K().IsOpen());
  ASSERT_TRUE(WaitFor([] {
    K().JoinStoppedWorkers();
    return K().GetWorkerCount() == 0;
  }));
  // And the connection opens again as new.
  OpenAndIdentify(2);
}


// ---------------------------------------------------------------- keeping up

// What the worker hands the handler, in the order it hands it: readings and
// timer events, each with its time and the collector's clock at that
// moment.
struct TDelivered {
  bool event;
  BYTE channel;
  std::int64_t time;
  int state;
  DWORD clock;  // the collector's clock when handed over
  int phase;    // the transfer phase then
};

class TimelineHandler : public RecordingHandler {
 public:
  using RecordingHandler::RecordingHandler;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override {
    RecordingHandler::OnAnalog(channel, time, raw, mayAverage);
    Add(TDelivered{false, channel, time, 0, 0, 0});
  }
  void OnDigital(BYTE channel, std::int64_t time, int state) override {
    Add(TDelivered{true, channel, time, state, 0, 0});
  }
  static std::vector<TDelivered> Take() {
    std::lock_guard<std::mutex> l(s_lock);
    std::vector<TDelivered> out;
    out.swap(s_seen);
    return out;
  }
  static inline std::shared_ptr<CSimCollector> s_collector;

 private:
  void Add(TDelivered d) {
    d.clock = s_collector ? s_collector->ClockUs() : 0;
    d.phase = m_pState ? m_pState->nPhase.load() : 0;
    std::lock_guard<std::mutex> l(s_lock);
    s_seen.push_back(d);
  }
  static inline std::mutex s_lock;
  static inline std::vector<TDelivered> s_seen;
};

CHandler* MakeTimeline(int kind) {
  return kind == HANDLER_MODE_NONE ? nullptr : new TimelineHandler(kind);
}

struct TKeepUpCase {
  const char* name;
  const char* sensors;  // as VANTREL_SIMULATE gives them
  int count;            // sensors identified
  double rate;          // points per second to record at (0: as set up)
  bool exactOrder;      // the lesson needs readings and events in the order they happened
};

void PrintTo(const TKeepUpCase& c, std::ostream* out) { *out << c.name << " (" << c.sensors << ")"; }

class CollectKavoKeepUpTest : public CollectKavoTest, public ::testing::WithParamInterface<TKeepUpCase> {
 protected:
  HandlerFactory Factory() override { return &MakeTimeline; }
  void TearDown() override {
    CollectKavoTest::TearDown();
    TimelineHandler::s_collector.reset();
  }
};

// The worker reads one frame every 100 ms while the program idles and every
// 25 ms while it records. Whatever the sensors' events and the rate, a
// reading or event reaches the handler within three of those reads and a
// frame period (20 ms) of the moment it happened on the collector's clock,
// after a minute of idling as in the first seconds: the read that brings
// it from a collector that sends all it has at each read, and two more
// for a pair of events that happened between two reads, each opening a
// frame of its own.
// Where a lesson reads an analog sensor at a photogate's edges or while
// it is blocked, what the handler gets while recording is in the order it
// happened: each event after the readings before it, before the readings
// after it; and no reading is lost or repeated.
TEST_P(CollectKavoKeepUpTest, ReadingsAndEventsKeepUpWithTheCollectorsClock) {
  const TKeepUpCase& c = GetParam();
  TSimulateSpec spec;
  ASSERT_TRUE(ParseSimulateSpec(c.sensors, &spec));
  PlugCollector({spec.types[0], spec.types[1], spec.types[2], spec.types[3]});
  TimelineHandler::s_collector = m_rig.collector;
  const auto sources = MakeSimSources(spec);
  for (int ch = 0; ch < 4; ++ch)
    if (sources[ch]) m_rig.collector->SetSource(ch, sources[ch]);
  OpenAndIdentify(c.count);
  if (c.rate > 0) {
    Gui([&] {
      TCollectParam param = M().GetCollectParam();
      param.dRate = c.rate;
      M().SetCollectParam(&param);
    });
    ASSERT_TRUE(WaitFor([&] {
      return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0 &&
             std::abs(K().GetConfig().dRate - c.rate) < 1e-6;
    }));
  }
  TimelineHandler::Take();
  const DWORD idleFrom = m_rig.collector->ClockUs();
  for (int i = 0; i < 12; ++i) RunFor(5000);
  BOOL started = FALSE;
  Gui([&] { started = M().StartCollect(); });
  ASSERT_TRUE(started);
  RunFor(5000);
  Gui([] { M().StopCollect(0); });
  const std::vector<TDelivered> seen = TimelineHandler::Take();

  // The first read of the recording (the worker's clock runs on while the
  // controller starts it).
  DWORD recordFrom = 0;
  for (const TDelivered& d : seen)
    if (d.phase == 3) {
      recordFrom = d.clock;
      break;
    }
  auto since = [&recordFrom](DWORD t) { return static_cast<std::int32_t>(t - recordFrom); };
  // How far behind the collector's clock each item arrived, the worst of
  // each phase.
  constexpr DWORD kFramePeriod = 20000;
  DWORD worstIdle = 0, worstRecording = 0;
  std::size_t idle = 0, recording = 0;
  for (const TDelivered& d : seen) {
    const DWORD lag = d.clock - static_cast<DWORD>(d.time);
    if (d.phase == 2) {
      ++idle;
      worstIdle = std::max(worstIdle, lag);
    } else if (d.phase == 3 && since(d.clock) >= 100000) {
      // Once the reads go at the recording's pace (the first one may come
      // 100 ms after the last idle one, and the collector goes by that
      // interval for two more).
      ++recording;
      worstRecording = std::max(worstRecording, lag);
    }
  }
  ASSERT_GT(idle, 200u);
  ASSERT_GT(recording, 50u);
  EXPECT_LE(worstIdle, 3 * 100000 + kFramePeriod) << "ms behind while idle: " << worstIdle / 1000;
  EXPECT_LE(worstRecording, 3 * 25000 + kFramePeriod) << "ms behind while recording: " << worstRecording / 1000;
  // The idle minute was streamed to its end.
  std::int64_t lastIdle = 0;
  for (const TDelivered& d : seen)
    if (d.phase == 2) lastIdle = std::max(lastIdle, d.time);
  EXPECT_GE(static_cast<std::int32_t>(static_cast<DWORD>(lastIdle) - idleFrom), 59'000'000);

  // What the recording handed over.
  std::vector<TDelivered> rec;
  for (const TDelivered& d : seen)
    if (d.phase == 3) rec.push_back(d);
  ASSERT_FALSE(rec.empty());
  if (c.exactOrder) {
    for (std::size_t i = 1; i < rec.size(); ++i) {
      const TDelivered& a = rec[i - 1];
      const TDelivered& b = rec[i];
      // An event at a reading's moment comes before it.
      const bool inOrder = a.time < b.time || (a.time == b.time && (a.event || !b.event));
      ASSERT_TRUE(inOrder) << i << ": " << (a.event ? "event" : "reading") << " at " << a.time << " then "
                           << (b.event ? "event" : "reading") << " at " << b.time;
    }
  }
  // Each channel's readings on one grid from the fourth read on, none
  // missing or repeated; its events alternate, one of each state.
  std::map<int, std::vector<std::int64_t>> readings;
  std::map<int, std::vector<const TDelivered*>> events;
  for (const TDelivered& d : rec) {
    if (d.event) {
      events[d.channel].push_back(&d);
    } else if (since(static_cast<DWORD>(d.time)) >= 100000) {
      readings[d.channel].push_back(d.time);
    }
  }
  for (const auto& [channel, times] : readings) {
    SCOPED_TRACE(channel);
    ASSERT_GE(times.size(), 3u);
    const std::int64_t step = 4LL * K().GetState().nPeriod;
    for (std::size_t i = 1; i < times.size(); ++i) ASSERT_EQ(times[i] - times[i - 1], step) << i;
  }
  for (const auto& [channel, list] : events) {
    SCOPED_TRACE(channel);
    ASSERT_GE(list.size(), 2u);
    for (std::size_t i = 1; i < list.size(); ++i) {
      ASSERT_GT(list[i]->time, list[i - 1]->time) << i;
      ASSERT_NE(list[i]->state != 0, list[i - 1]->state != 0) << i;
    }
  }
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, CollectKavoKeepUpTest,
    ::testing::Values(
        // Pings 20 times a second and their echoes: 40 events a second.
        TKeepUpCase{"Motion", "3", 1, 0, false},
        TKeepUpCase{"MotionAndVoltage", "3,1", 2, 0, false},
        // More words than an idle read's frame holds.
        TKeepUpCase{"MotionAndVoltageFast", "3,1", 2, 1000, false},
        // Twenty edges in 0.15 s every 2 s.
        TKeepUpCase{"FenceAndVoltage", "2:fence,1", 2, 0, false},
        TKeepUpCase{"PendulumAndVoltage", "2:pendulum,1", 2, 0, true},
        TKeepUpCase{"CartThroughTwoGatesAndVoltage", "2,2,1", 3, 0, true}),
    [](const ::testing::TestParamInfo<TKeepUpCase>& info) { return std::string(info.param.name); });

}  // namespace
