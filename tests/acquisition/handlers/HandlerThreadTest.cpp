// One thread feeds samples to the linked handler as the collector's worker
// does for every frame, while the GUI thread starts, stops, changes the
// parameters, switches the handler and removes sensors: everything the
// worker uses is changed through the hand-over, so ThreadSanitizer finds no
// race and AddressSanitizer no use after free.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "support/CollectorStandIn.h"
#include "../FakeAcquisitionApp.h"
#include "../SensorTableSupport.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"

namespace {

// Runs two threads against the shared theCollectManager, one feeding samples and the other making
// 300 rounds of changes. SetUp gives two channels the sensor type that the test adds and marks the
// collector open. Each round tops the sensors up to two, starts, switches the handler and stops;
// the frame counter makes some rounds wait for samples first.
class HandlerThreadTest : public sensortest::SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    RegisterSerialClasses();
    theDataManager.CreateLiveGroup();
    theCollectManager.Reset();
    theCollectManager.Initialize();
    for (int ch = 0; ch < 4; ++ch) State().slots[ch].nType = ch < 2 ? 4 : 0;
    State().bOverflow = 0;
    CCollectorStandIn::SetOpen(theCollectManager.GetCollector(), TRUE);
  }
  void TearDown() override {
    theCollectManager.Reset();
    CCollectorStandIn::SetOpen(theCollectManager.GetCollector(), FALSE);
    for (TChannelSlot& s : State().slots) s.nType = 0;
    theDataManager.RemoveAll();
    SensorTableTest::TearDown();
  }
  static TCollectorState& State() { return theCollectManager.GetCollector().GetState(); }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  // Keeps the address of m_messages, so it must stay declared after it: members are destroyed in
  // reverse order.
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(HandlerThreadTest, WorkerFeedsWhileTheGuiStartsStopsSwitchesAndRemoves) {
  CCollectManager& m = theCollectManager;
  std::vector<std::unique_ptr<CDataItem>> columns;
  for (int i = 0; i < 8; ++i) columns.push_back(std::make_unique<CDataItem>());
  CCollectKavo& kavo = m.GetCollector();
  kavo.GetHandOver().Attach();
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::thread worker([&] {
    // 2 s before 2^32 µs: at 1000 µs a word, the time passes it after 2000 words, in the 18th
    // frame.
    std::int64_t t = (std::int64_t{1} << 32) - 2000000;
    while (!stop.load()) {
      kavo.GetHandOver().RunPending();  // the top of a frame
      for (int word = 0; word < 112; ++word) {
        const BYTE ch = static_cast<BYTE>(word & 1);
        if (CHandler* h = kavo.GetHandler()) {
          h->OnAnalog(ch, t, 2048 + word, TRUE);
          if (word == 50) h->OnDigital(ch, t, word & 2);
          (void)h->GetRowCount();
        }
        t += 1000;
      }
      frames.fetch_add(1);
    }
    kavo.GetHandOver().Detach();
  });

  const int kinds[] = {HANDLER_MODE_NORMALSPEED, HANDLER_MODE_HIGHSPEED, HANDLER_MODE_BASEWY,
                       HANDLER_MODE_GDMTRIGGER, HANDLER_MODE_SPECIALVIEW, HANDLER_MODE_GDMCONTROL,
                       HANDLER_MODE_GDMMANUAL};
  // The cycles of 8, 7, 5 and 3 repeat together only after 840 rounds, so no two rounds here make
  // the same combination.
  for (int round = 0; round < 300; ++round) {
    while (m.GetSensorCount() < 2) {
      const int at = m.AddSensor(4);
      ASSERT_GE(at, 0);
      m.GetSensorAt(at)->SetDataItem(columns[static_cast<std::size_t>(round + at) % columns.size()].get());
    }
    TTimerModeSetting setting;
    setting.nRateRow = 18 + round % 8;
    setting.bAverage = round & 1;
    m.ApplyTimerMode(&setting, nullptr, FALSE, FALSE);
    m.StartCollect();
    if (round % 4 == 1) m.RequestRecord();
    if (round % 5 == 0) {
      // The first new count may be a frame that was already under way; the second is a whole frame
      // begun after StartCollect.
      const long seen = frames.load();
      while (frames.load() < seen + 2) std::this_thread::yield();
    }
    m.SetHandlerMode(kinds[round % 7]);
    if (round % 3 == 0) m.RemoveSensorAt(0);
    m.StopCollect(0);
    // In rounds divisible by 6 the removal above has already taken one of the two sensors, so the
    // last index is 0, not 1.
    if (round % 2 == 0) m.RemoveSensorAt(m.GetSensorCount() - 1);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(kavo.GetHandOver().GetPendingCount(), 0);
  EXPECT_FALSE(m.IsRunning());
  EXPECT_FALSE(m.GetCollectParam().bRunning.load());
  // The sensors point into columns, a local that is gone before TearDown runs, so they are removed
  // here.
  m.RemoveAllSensors();
}

}  // namespace
