#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/FakeAcquisitionApp.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/collector/WorkerHandOver.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"

using namespace sensortest;

namespace {

TEST(WorkerHandOver, RunsAtOnceWithoutAWorkerElseAtItsNextFrame) {
  CWorkerHandOver h;
  std::vector<int> ran;
  h.Apply([&] { ran.push_back(1); });
  EXPECT_EQ(ran, (std::vector<int>{1}));

  h.Attach();
  h.Apply([&] { ran.push_back(2); });
  h.Apply([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1}));  // the GUI thread did not wait
  EXPECT_EQ(h.GetPendingCount(), 2);
  EXPECT_EQ(h.RunPending(), 2);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(h.RunPending(), 0);

  // What is left when the worker ends runs then, also what a change hands
  // over meanwhile, in order.
  h.Apply([&] {
    ran.push_back(4);
    h.Apply([&] { ran.push_back(5); });
  });
  h.Detach();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(h.IsAttached());
  h.Apply([&] { ran.push_back(6); });
  EXPECT_EQ(ran.back(), 6);
}

// A handler whose kind is only a number; the worker's calls touch its own
// counter.
class CountingHandler : public CHandler {
 public:
  explicit CountingHandler(int kind) : CHandler(kind) { ++s_alive; }
  ~CountingHandler() override { --s_alive; }
  void OnAnalog(BYTE, std::int64_t, unsigned raw, BOOL) override { m_nSum += raw; }
  static std::atomic<int> s_alive;

 private:
  unsigned long long m_nSum = 0;
};
std::atomic<int> CountingHandler::s_alive{0};

CHandler* MakeCounting(int kind) { return new CountingHandler(kind); }

class HandOverThreadTest : public SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    RegisterSerialClasses();
    m_previous = SetHandlerFactory(MakeCounting);
    theCollectManager.Reset();
    theCollectManager.Initialize();
  }
  void TearDown() override {
    theCollectManager.Reset();
    theCollectManager.SetHandlerMode(HANDLER_MODE_NONE);
    SetHandlerFactory(m_previous);
    for (TChannelSlot& s : theCollectManager.GetCollector().GetState().slots) s.nType = 0;
    SensorTableTest::TearDown();
  }
  HandlerFactory m_previous = nullptr;
  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

// One thread reads the slots and the handler link as the worker does for
// every sample, while the GUI thread removes sensors, resets the experiment
// and replaces the handler; nothing it reads is deleted under it
// (AddressSanitizer) and nothing races (ThreadSanitizer).
TEST_F(HandOverThreadTest, WorkerNeverSeesADeletedSensorOrHandler) {
  CCollectKavo& kavo = theCollectManager.GetCollector();
  TCollectorState& state = kavo.GetState();
  for (int ch = 0; ch < 4; ++ch) state.slots[ch].nType = 1;

  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  kavo.GetHandOver().Attach();
  std::thread worker([&] {
    double sum = 0;
    while (!stop.load()) {
      kavo.GetHandOver().RunPending();  // the top of a frame
      for (int word = 0; word < 64; ++word) {
        const BYTE ch = static_cast<BYTE>(word & 3);
        CSensor* sensor = state.slots[ch].pSensor;
        CHandler* handler = kavo.GetHandler();
        if (sensor != nullptr) sum += sensor->Convert(2048 + word) + sensor->GetType();
        if (handler != nullptr) handler->OnAnalog(ch, word, 2048, TRUE);
      }
      frames.fetch_add(1);
    }
    kavo.GetHandOver().Detach();
    EXPECT_GE(sum, 0.0);
  });

  int kinds[2] = {HANDLER_MODE_NORMALSPEED, HANDLER_MODE_HIGHSPEED};
  for (int round = 0; round < 1000; ++round) {
    for (int i = 0; i < 4; ++i) ASSERT_GE(theCollectManager.AddSensor(1), 0);
    theCollectManager.SetHandlerMode(kinds[round % 2]);
    if (round % 3 == 0) {
      theCollectManager.RemoveSensorAt(1);
      theCollectManager.RemoveAllSensors();
    } else if (round % 3 == 1) {
      theCollectManager.RemoveSensor(theCollectManager.GetSensorAt(3));
      theCollectManager.Reset();
    } else {
      theCollectManager.RemoveAllSensors();
    }
    // Now and then let the worker catch up, never waiting for it otherwise.
    if (round % 50 == 0) {
      const long seen = frames.load();
      while (frames.load() < seen + 2) std::this_thread::yield();
    }
  }
  stop = true;
  worker.join();
  EXPECT_EQ(kavo.GetHandOver().GetPendingCount(), 0);
  EXPECT_FALSE(kavo.GetHandOver().IsAttached());
  // Only the current handler is left.
  EXPECT_EQ(CountingHandler::s_alive.load(), theCollectManager.GetHandler() != nullptr ? 1 : 0);
  EXPECT_EQ(theCollectManager.GetSensorCount(), 0);
}

TEST_F(HandOverThreadTest, ReplacingTheHandlerUnlinksItFirst) {
  CCollectKavo& kavo = theCollectManager.GetCollector();
  theCollectManager.SetHandlerMode(HANDLER_MODE_NORMALSPEED);
  CHandler* first = kavo.GetHandler();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetKind(), HANDLER_MODE_NORMALSPEED);
  // The same kind again leaves it alone.
  EXPECT_EQ(theCollectManager.SetHandlerMode(HANDLER_MODE_NORMALSPEED), HANDLER_MODE_NORMALSPEED);
  EXPECT_EQ(kavo.GetHandler(), first);

  kavo.GetHandOver().Attach();
  const int alive = CountingHandler::s_alive;
  EXPECT_EQ(theCollectManager.SetHandlerMode(HANDLER_MODE_HIGHSPEED), HANDLER_MODE_NORMALSPEED);
  // Unlinked at once; the old one deleted and the new one set up and
  // linked only at the worker's next frame.
  EXPECT_EQ(kavo.GetHandler(), nullptr);
  EXPECT_EQ(theCollectManager.GetHandler()->GetKind(), HANDLER_MODE_HIGHSPEED);
  EXPECT_EQ(CountingHandler::s_alive.load(), alive + 1);
  EXPECT_EQ(kavo.GetHandOver().RunPending(), 2);
  EXPECT_EQ(CountingHandler::s_alive.load(), alive);
  EXPECT_EQ(kavo.GetHandler(), theCollectManager.GetHandler());
  kavo.GetHandOver().Detach();
  EXPECT_EQ(theCollectManager.SetHandlerMode(HANDLER_MODE_NONE), HANDLER_MODE_HIGHSPEED);
  EXPECT_EQ(kavo.GetHandler(), nullptr);
}

}  // namespace
