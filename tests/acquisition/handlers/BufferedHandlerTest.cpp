// High-speed buffered collection, the photogate-trigger rows, the special
// view's level counter and byte stream, and the controller's handling of
// done notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/CollectorStandIn.h"
#include "../FakeAcquisitionApp.h"
#include "HandlerTestSupport.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectNotify.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"

using namespace handlertest;

namespace {

class BufferedTest : public HandlerTest {};

// N = span x rate + 1 samples; the first primary sample arms the count,
// each later one is a row at count x step; one done notice. The step is one
// channel's sampling interval: the collector's period between two sample
// words times the words of one scan (1, 2 or 4 by its scan code), so a row
// comes every 1 / rate seconds and the last one at the span.
TEST_F(BufferedTest, HighSpeedSampleCountsAndTimes) {
  struct Case {
    double rate, span;
    int channels;
    BYTE scan;    // the collector's scan code
    int period;   // microseconds between two sample words
    int planned;
    double last;  // the last row's time
  };
  const Case cases[] = {
      {25000, 1.0, 1, collector::SCAN_ONE, 40, 25001, 1.0},
      {25000, -1.0, 1, collector::SCAN_ONE, 40, 25001, 1.0},  // no limit: one second
      {12500, 0.1, 2, collector::SCAN_TWO, 40, 1251, 0.1},    // a word every 40 us, a row every 80 us
      {5000, 0.2, 3, collector::SCAN_FOUR, 50, 1001, 0.2},    // three channels scan all four
      {5000, 0.2, 4, collector::SCAN_FOUR, 50, 1001, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels at " << c.rate);
    for (int ch = 0; ch < 4; ++ch) theCollectManager.GetCollector().SetSlotSensor(ch, nullptr);
    CSensor* a = PlugAfresh(0, 4);
    std::vector<CSensor*> others;
    for (int ch = 1; ch < c.channels; ++ch) {
      others.push_back(Plug(ch, 4));
      Column(others.back())->SetCount(0);
    }
    m_param.pPrimarySensor = a;
    m_param.dRate = c.rate;
    m_param.dTimeSpan = c.span;
    State().nScanMode = c.scan;
    State().nPeriod = c.period;
    Make(HANDLER_MODE_HIGHSPEED);
    Start();
    EXPECT_EQ(State().nPhase.load(), 4);
    EXPECT_EQ(State().nBufferSamples, c.planned);
    for (int i = 0; i < c.planned + 10; ++i) {
      m_handler->OnAnalog(0, 0, 2000 + (i & 7), FALSE);
      for (int ch = 1; ch < c.channels; ++ch) m_handler->OnAnalog(static_cast<BYTE>(ch), 0, 1000, FALSE);
    }
    EXPECT_EQ(m_handler->GetRowCount(), c.planned);
    ASSERT_EQ(m_time.GetCount(), c.planned);
    EXPECT_EQ(m_time.GetValues()[0], 0.0);
    EXPECT_NEAR(m_time.GetValues()[1], 1.0 / c.rate, 1e-12);
    EXPECT_NEAR(m_time.GetValues()[c.planned - 1], c.last, 1e-9);
    EXPECT_EQ(Column(a)->GetCount(), c.planned);
    for (CSensor* b : others) EXPECT_EQ(Column(b)->GetCount(), c.planned);
    EXPECT_EQ(Take(CN_COLLECT_DONE).size(), 1u);
    m_handler->Stop();
    EXPECT_EQ(State().nPhase.load(), 2);
  }
}

// Photogate trigger with a primary gate and time difference: each primary
// reading is a row with the difference since the second gate's reading.
TEST_F(BufferedTest, GDMTriggerRowsWithTimeDifference) {
  CSensor* first = Plug(0, SENSOR_PHOTOGATE);
  CSensor* second = Plug(1, SENSOR_PHOTOGATE);
  CDataItem t12;
  m_param.pPrimarySensor = first;
  m_param.nMode = 3;
  m_param.nGDMSubMode = 0;
  m_param.nGDMTimingMode = GDM_TIMING_GATE;
  Make(HANDLER_MODE_GDMTRIGGER);
  TStartContext context;
  context.bTimeDiff = TRUE;
  context.pTimeDiffItem = &t12;
  context.pSecondGate = second;
  Start(context);
  const std::int64_t w = (std::int64_t{1} << 32) - 300000;
  m_handler->OnDigital(1, w, 1);
  m_handler->OnDigital(1, w + 10000, 0);    // second gate: 10 ms, time only
  m_handler->OnDigital(0, w + 400000, 1);
  m_handler->OnDigital(0, w + 420000, 0);   // primary: 20 ms, a row
  const auto rows = Take(CN_RECORD_ROW);
  ASSERT_EQ(rows.size(), 1u);
  const TManualRecordData& r = rows[0].row;
  EXPECT_EQ(r.nKind, TManualRecordData::KIND_TRIGGERED);
  ASSERT_EQ(r.nCount, 3);
  EXPECT_EQ(r.pItems[0], Column(first));
  EXPECT_DOUBLE_EQ(r.dValues[0], first->Convert(20000));
  EXPECT_EQ(r.pItems[2], &t12);
  EXPECT_NEAR(r.dValues[2], 0.41, 1e-9);
  EXPECT_EQ(r.dElapsed, 0.0);
}

// Projectile: a contact before any photogate reading is ignored; after it,
// one row per contact with the flight time since the gate's last event.
TEST_F(BufferedTest, ProjectileFlightTime) {
  CSensor* gate = Plug(0, SENSOR_PHOTOGATE);
  CSensor* plate = Plug(1, SENSOR_CONTACT_PLATE);
  m_param.pPrimarySensor = gate;
  m_param.nMode = 3;
  m_param.nGDMSubMode = 3;
  m_param.nGDMTimingMode = GDM_TIMING_GATE;
  Make(HANDLER_MODE_GDMTRIGGER);
  Start();
  m_handler->OnAnalog(1, 500000, 1, FALSE);  // before the gate: ignored
  m_handler->OnDigital(0, 1000000, 1);
  m_handler->OnDigital(0, 1005000, 0);
  m_handler->OnAnalog(1, 1305000, 1, FALSE);
  const auto rows = Take(CN_RECORD_ROW);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].row.nCount, 2);
  EXPECT_EQ(rows[0].row.pItems[1], Column(plate));
  EXPECT_NEAR(rows[0].row.dValues[1], 0.3, 1e-12);
}

// Rows the GUI writes at its record row end at the columns' capacity with
// one done notice; nothing beyond is posted.
TEST_F(BufferedTest, TriggeredRowsEndAtTheRowLimit) {
  Plug(0, SENSOR_PHOTOGATE);
  m_param.pPrimarySensor = nullptr;
  m_param.nMode = 3;
  m_param.nGDMTimingMode = GDM_TIMING_COUNTING;
  Make(HANDLER_MODE_GDMTRIGGER);
  Start();
  for (int i = 0; i < kMaxRecordRows + 50; ++i) {
    m_handler->OnDigital(0, 2 * i, 1);
    if (i % 1000 == 0) GetCollectNotifyBridge().DispatchPending();
  }
  EXPECT_EQ(Take(CN_RECORD_ROW).size(), static_cast<std::size_t>(kMaxRecordRows));
  const auto done = Take(CN_COLLECT_DONE);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].lParam, STOP_ROW_LIMIT);
}

// Ten values of at least 0.01 raise the level counter and record nothing;
// the eleventh is the first row; low values lower the counter and are still
// recorded until it reaches 0, which ends the recording.
TEST_F(BufferedTest, SpecialViewLevelCounter) {
  CSensor* s = Plug(0, SENSOR_SPIROMETER);
  Column(s)->SetCount(0);
  unsigned high = 4095, low = 2048;
  ASSERT_GE(s->Convert(high), 0.01);
  ASSERT_LT(s->Convert(low), 0.01);
  Make(HANDLER_MODE_SPECIALVIEW);
  Start();
  std::int64_t t = (std::int64_t{1} << 32) - 100000;
  auto feed = [&](unsigned raw, int n) {
    for (int i = 0; i < n; ++i) m_handler->OnAnalog(0, t += 10000, raw, FALSE);
  };
  feed(high, 10);
  EXPECT_EQ(m_handler->GetRowCount(), 0);
  feed(high, 5);   // rows 1 to 5
  feed(low, 3);    // counter 7, still recorded
  feed(high, 2);   // counter back to 9: raised, not recorded
  EXPECT_EQ(m_handler->GetRowCount(), 8);
  EXPECT_EQ(Take(CN_COLLECT_DONE).size(), 0u);
  feed(low, 9);    // eight more rows, the ninth ends it
  EXPECT_EQ(m_handler->GetRowCount(), 16);
  EXPECT_EQ(Take(CN_COLLECT_DONE).size(), 1u);
  EXPECT_EQ(m_time.GetCount(), 16);
  EXPECT_EQ(m_time.GetValues()[0], 0.0);
}

// A special sensor's bytes reach the window with a waiting notice that
// carries the count; other sensors' packets are ignored.
TEST_F(BufferedTest, SpecialByteStream) {
  Plug(0, SENSOR_LIGHT_DISTRIBUTION);
  Plug(1, 4);
  Make(HANDLER_MODE_SPECIALVIEW);
  const BYTE bytes[5] = {1, 2, 3, 250, 0};
  m_handler->OnExtComm(0, 0, 5, bytes);
  m_handler->OnExtComm(1, 0, 5, bytes);
  const auto spec = Take(CN_SPEC_DATA);
  ASSERT_EQ(spec.size(), 1u);
  EXPECT_EQ(spec[0].sub, 5);
  EXPECT_EQ(spec[0].bytes, std::vector<BYTE>(bytes, bytes + 5));
}

// The controller stops on a done notice of the current recording only: a
// repeated or stale one (an earlier recording's serial) stops nothing.
TEST_F(BufferedTest, StaleDoneNoticesAreIgnored) {
  FakeAcquisitionApp app;
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  CCollectManager& m = theCollectManager;
  RegisterSerialClasses();
  theDataManager.CreateLiveGroup();
  m.Initialize();
  CCollectorStandIn::SetOpen(m.GetCollector(), TRUE);
  State().slots[0].nType = 4;
  ASSERT_GE(m.AddSensor(4), 0);
  ASSERT_TRUE(m.StartCollect());
  const WORD first = static_cast<WORD>(m.GetRecordSerial());
  EXPECT_FALSE(m.OnCollectDone(static_cast<WORD>(first - 1), 0));
  EXPECT_TRUE(m.IsRunning());
  EXPECT_TRUE(m.OnCollectDone(first, 0));
  EXPECT_FALSE(m.IsRunning());
  EXPECT_FALSE(m.OnCollectDone(first, 0));  // twice
  ASSERT_TRUE(m.StartCollect());
  EXPECT_FALSE(m.OnCollectDone(first, 0));  // after a new start
  EXPECT_TRUE(m.IsRunning());
  EXPECT_TRUE(m.GetCollectParam().bRunning.load());
  m.StopCollect(0);
  EXPECT_FALSE(m.GetCollectParam().bRunning.load());
  m.Reset();
  CCollectorStandIn::SetOpen(m.GetCollector(), FALSE);
  theDataManager.RemoveAll();
}

// The same as the GUI receives it: a done notice of the previous recording
// that arrives after a restart leaves the new recording running; the new
// recording's own notice ends it.
TEST_F(BufferedTest, AStaleDoneNoticeAfterARestartLeavesTheNewRecordingRunning) {
  FakeAcquisitionApp app;
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  CCollectManager& m = theCollectManager;
  RegisterSerialClasses();
  theDataManager.CreateLiveGroup();
  m.Initialize();
  CCollectorStandIn::SetOpen(m.GetCollector(), TRUE);
  State().slots[0].nType = 4;
  ASSERT_GE(m.AddSensor(4), 0);
  ASSERT_TRUE(m.StartCollect());
  const WORD first = static_cast<WORD>(m.GetRecordSerial());
  m.StopCollect(0);
  ASSERT_TRUE(m.StartCollect());
  const WORD second = static_cast<WORD>(m.GetRecordSerial());
  ASSERT_NE(first, second);
  DispatchCollectNotify(MakeCollectNotifyWParam(CN_COLLECT_DONE, first), 0);
  EXPECT_TRUE(m.IsRunning());
  DispatchCollectNotify(MakeCollectNotifyWParam(CN_COLLECT_DONE, second), 0);
  EXPECT_FALSE(m.IsRunning());
  m.Reset();
  CCollectorStandIn::SetOpen(m.GetCollector(), FALSE);
  theDataManager.RemoveAll();
}

}  // namespace
