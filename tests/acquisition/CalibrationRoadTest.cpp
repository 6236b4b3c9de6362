// Zeroing and calibration end to end in stepped time: the simulated
// collector streams constant raw readings, the application services bind
// the sensors' columns, and the channel dialog's mask and the one-point
// dialog's rule act on the live sensors; the live values and the recorded
// rows then show the shifted readings. (That a saved and reopened sensor
// starts without zeroing and calibration is the sensor record's own test.)
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "support/Controller.h"
#include "acquisition/Calibration.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/FakeAcquisitionApp.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/collector/CollectKavo.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimCollector.h"

namespace {

CCollectKavo& K() { return theCollectManager.GetCollector(); }

class Receiver : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    return DispatchCollectNotify(wParam, lParam);
  }
};

class CalibrationRoadTest : public sensortest::SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    ClockUseStepped(1'000'000);
    RegisterSerialClasses();
    RegisterCollectorDrivers();
    m_previousFactory = SetHandlerFactory(nullptr);
    theDataManager.CreateLiveGroup();
    M().SetHandlerMode(HANDLER_MODE_NONE);
    M().Reset();
    M().m_bAutoIdentify = TRUE;
    M().Initialize();
    SetAcquisitionApp(&theApp);
    m_pump = std::make_unique<CNotifyPumpThread>(GetCollectNotifyBridge(), &m_receiver);
  }
  void TearDown() override {
    Gui([] {
      if (K().IsOpen()) K().Close();
      M().Reset();
    });
    K().JoinStoppedWorkers(TRUE);
    m_pump.reset();
    if (m_rig.pdo) m_rig.Unplug();
    m_rig = {};
    SetAcquisitionApp(&m_app);
    theDataManager.RemoveAll();
    SetHandlerFactory(m_previousFactory);
    ClockUseWall();
    SensorTableTest::TearDown();
  }

  void Gui(const std::function<void()>& fn) { m_pump->RunOnThread(fn); }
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
  // The live value settles on `expected`.
  bool LiveIs(CSensor* s, double expected) {
    return WaitFor([&] { return std::fabs(GetLiveValue(*s) - expected) < 1e-9; });
  }
  // Records 1 s at 20 points per second and returns the rows of this
  // recording of each sensor.
  std::map<CSensor*, std::vector<double>> Record() {
    Gui([] {
      TCollectParam param = M().GetCollectParam();
      param.dRate = 20.0;
      param.dTimeSpan = 1.0;
      param.bAverage = 0;
      M().SetCollectParam(&param);
    });
    EXPECT_TRUE(WaitFor([] {
      return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0;
    }));
    BOOL started = FALSE;
    Gui([&] { started = M().StartCollect(); });
    EXPECT_TRUE(started);
    EXPECT_TRUE(WaitFor([] { return !M().IsRunning(); }));
    std::map<CSensor*, std::vector<double>> rows;
    Gui([&] {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      for (CSensor* s : M().GetSensors()) {
        if (s->GetDataItem() == nullptr) continue;
        const std::vector<double> values = s->GetDataItem()->GetValues();
        const std::size_t before = std::min(values.size(), m_rowsBefore[s]);
        m_rowsBefore[s] = values.size();
        rows[s].assign(values.begin() + static_cast<std::ptrdiff_t>(before), values.end());
      }
    });
    return rows;
  }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_messageScope{&m_messages};
  Receiver m_receiver;
  std::unique_ptr<CNotifyPumpThread> m_pump;
  CSimCollectorRig m_rig;
  HandlerFactory m_previousFactory = nullptr;
  std::map<CSensor*, std::size_t> m_rowsBefore;
};

TEST_F(CalibrationRoadTest, ZeroingAndOnePointShiftTheLiveValueAndTheRows) {
  m_rig = CSimCollectorRig::Plug();
  m_rig.collector->PlugSensor(0, 1);
  m_rig.collector->PlugSensor(1, 18);  // conductivity
  m_rig.collector->SetSignal(0, CSimSignal::MakeConstant(2048));
  m_rig.collector->SetSignal(1, CSimSignal::MakeConstant(3000));
  BOOL opened = FALSE;
  Gui([&] { opened = K().FindAndOpen(); });
  ASSERT_TRUE(opened);
  ASSERT_TRUE(WaitFor([] {
    return M().GetSensorCount() == 2 && K().GetWorkerState() == CCollectKavo::WS_COLLECTING &&
           K().GetPendingMask() == 0;
  }));
  CSensor* volts = nullptr;
  CSensor* cell = nullptr;
  Gui([&] {
    volts = M().GetSensorAt(0);
    cell = M().GetSensorAt(1);
  });
  ASSERT_EQ(volts->GetChannel(), 0);
  ASSERT_EQ(cell->GetChannel(), 1);
  ASSERT_NE(volts->GetDataItem(), nullptr);
  ASSERT_TRUE(LiveIs(volts, volts->Convert(2048)));

  // Zeroed through the channel dialog's mask; the electrode constant 2.5
  // is set before, as the sensor dialog would.
  int mask = 0;
  Gui([&] {
    cell->SetScale(2.5);
    for (const TZeroChannelEntry& e : ListZeroChannels(M().GetSensors(), M().GetGDMTimingMode()))
      mask |= e.nMask;
    ZeroChannelsOfMask(M(), mask);
  });
  EXPECT_EQ(mask, 0b11);
  ASSERT_TRUE(LiveIs(volts, 0.0));
  ASSERT_TRUE(LiveIs(cell, 0.0));

  // The raw readings move: the readings shift by the conversion's step.
  const double voltsStep = volts->Convert(2548) - volts->Convert(2048);
  const double cellStep = cell->Convert(3400) - cell->Convert(3000);
  ASSERT_GT(voltsStep, 0.0);
  m_rig.collector->SetSignal(0, CSimSignal::MakeConstant(2548));
  m_rig.collector->SetSignal(1, CSimSignal::MakeConstant(3400));
  ASSERT_TRUE(LiveIs(volts, voltsStep));
  ASSERT_TRUE(LiveIs(cell, cellStep));
  std::map<CSensor*, std::vector<double>> rows = Record();
  ASSERT_EQ(rows[volts].size(), 21u);
  for (double v : rows[volts]) EXPECT_NEAR(v, voltsStep, 1e-9);
  ASSERT_EQ(rows[cell].size(), 21u);
  for (double v : rows[cell]) EXPECT_NEAR(v, cellStep, 1e-9);

  // One point through the dialog's OK: the live value becomes the standard.
  UINT refused = 1;
  Gui([&] { refused = COnePointCalibration(cell).Calibrate("5", GetLiveValue(*cell)); });
  ASSERT_EQ(refused, 0u);
  ASSERT_TRUE(LiveIs(cell, 5.0));
  m_rig.collector->SetSignal(1, CSimSignal::MakeConstant(3000));
  ASSERT_TRUE(LiveIs(cell, 5.0 - cellStep));
  rows = Record();
  ASSERT_EQ(rows[cell].size(), 21u);
  for (double v : rows[cell]) EXPECT_NEAR(v, 5.0 - cellStep, 1e-9);
  for (double v : rows[volts]) EXPECT_NEAR(v, voltsStep, 1e-9);

  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

}  // namespace
