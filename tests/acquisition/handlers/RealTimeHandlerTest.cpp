// The real-time handlers from scripted sample lists: rows for a span at a
// rate whatever the collector clock's start, triggers with averaging, the
// photogate timing modes, manual records, and the done notice.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HandlerTestSupport.h"
#include "acquisition/handlers/HandlerNormalSpeed.h"
#include "data/SensorCodes.h"

using namespace handlertest;

namespace {

constexpr std::int64_t kWrap = std::int64_t{1} << 32;

class RealTimeTest : public HandlerTest {};

// Rows of a fixed-frequency recording: exactly span x rate + 1 with the
// time-zero sample (span x rate without it), one done notice, the last row
// at the span, wherever the collector's clock starts (2 s before its 32-bit
// wrap included: the times arrive unwrapped).
TEST_F(RealTimeTest, FixedFrequencyRowsForASpanAtARate) {
  struct Case {
    double rate, span;
    std::int64_t period;  // µs between samples of the primary channel
    int decimation;
    std::int64_t start;
    int sampleAtZero;
    int rows;
  };
  const Case cases[] = {
      {10, 5, 5000, 20, 0, 1, 51},
      {10, 5, 5000, 20, kWrap - 2000000, 1, 51},
      {10, 5, 5000, 20, 123457, 1, 51},
      {10, 5, 5000, 20, kWrap - 2000000, 0, 50},
      {3, 10, 20000, 17, 987654321, 1, 31},
      {1000, 2, 1000, 1, kWrap - 2000000, 1, 2001},
      {12500, 0.5, 80, 1, kWrap - 250000, 1, 6251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/s " << c.span << " s from " << c.start);
    CSensor* s = PlugAfresh(0, 4);
    m_param.pPrimarySensor = s;
    m_param.nMode = 0;
    m_param.dRate = c.rate;
    m_param.nDecimation = c.decimation;
    m_param.dTimeSpan = c.span;
    m_param.bSampleAtZero = c.sampleAtZero;
    m_param.bAverage = 0;
    Make(HANDLER_MODE_NORMALSPEED);
    Start();
    const std::int64_t samples = static_cast<std::int64_t>((c.span + 1.0) * 1e6) / c.period;
    for (std::int64_t i = 0; i < samples; ++i) m_handler->OnAnalog(0, c.start + i * c.period, 2048, TRUE);
    EXPECT_EQ(m_handler->GetRowCount(), c.rows);
    ASSERT_EQ(m_time.GetCount(), c.rows);
    EXPECT_EQ(Column(s)->GetCount(), c.rows);
    EXPECT_NEAR(m_time.GetValues()[c.rows - 1], c.span, 1e-9);
    EXPECT_NEAR(m_time.GetValues()[0], c.sampleAtZero ? 0.0 : 1.0 / c.rate, 1e-9);
    const auto done = Take(CN_COLLECT_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, STOP_USER);  // the span ran out: no word to say
    EXPECT_FALSE(m_param.bRunning.load());
  }
}

// A recording that fills the rows a column holds ends there, and its done
// notice says why, so that the window can tell the teacher.
TEST_F(RealTimeTest, NormalSpeedEndsAtTheRowLimitSayingSo) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    CSensor* s = PlugAfresh(0, 4);
    m_param.pPrimarySensor = s;
    m_param.nMode = mode;
    m_param.dRate = 1000;
    m_param.nDecimation = 1;
    m_param.dTimeSpan = -1.0;
    m_param.bSampleAtZero = 1;
    m_param.bAverage = 0;
    Make(HANDLER_MODE_NORMALSPEED);
    Start();
    for (int i = 0; i < kMaxRecordRows + 50; ++i) {
      if (mode == 2) m_param.bRecordRequest = 1;
      m_handler->OnAnalog(0, static_cast<std::int64_t>(i) * 1000, 2048, TRUE);
      if (i % 1000 == 0) GetCollectNotifyBridge().DispatchPending();
    }
    EXPECT_EQ(m_handler->GetRowCount(), kMaxRecordRows);
    const auto done = Take(CN_COLLECT_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, STOP_ROW_LIMIT);
    EXPECT_FALSE(m_param.bRunning.load());
    m_notices.clear();
  }
}

// Triggers on an averaged ramp (20 points per second, window 10): raw
// 2000 + 10 j averages to 1955 + 10 j from sample 9 on, so the threshold at
// the value of 2500 is met at sample 55.
TEST_F(RealTimeTest, TriggersFallOnTheRightAveragedSample) {
  struct Case {
    int kind;
    int rows;           // rows recorded over 80 samples
    double firstTime;   // elapsed time of the first row
    int doneNotices;
  };
  const Case cases[] = {
      {0, 80 - 55, 0.0, 0},  // start: from sample 55 on
      {1, 55, 0.05, 1},      // stop: samples 1 to 55, the last one included
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CSensor* s = PlugAfresh(0, 6);  // smoothable
    m_param.pPrimarySensor = s;
    m_param.nMode = 1;
    m_param.nTriggerKind = c.kind;
    m_param.nTriggerCondition = 0;
    m_param.dThreshold = s->Convert(2500);
    m_param.dRate = 20;
    m_param.nDecimation = 1;
    m_param.nWindow = 10;
    m_param.bAverage = 1;
    m_param.dTimeSpan = -1.0;
    Make(HANDLER_MODE_NORMALSPEED);
    Start();
    std::int64_t rowSample = -1;
    for (int j = 0; j < 80; ++j) {
      m_handler->OnAnalog(0, kWrap - 1000000 + j * 50000, 2000 + 10 * j, TRUE);
      if (rowSample < 0 && m_time.GetCount() > 0) rowSample = j;
    }
    EXPECT_EQ(m_handler->GetRowCount(), c.rows);
    ASSERT_GT(m_time.GetCount(), 0);
    EXPECT_NEAR(m_time.GetValues()[0], c.firstTime, 1e-9);
    if (c.kind == 0) {
      EXPECT_EQ(rowSample, 55);
      EXPECT_DOUBLE_EQ(Column(s)->GetValues()[0], s->Convert(2505));
    } else {
      EXPECT_DOUBLE_EQ(Column(s)->GetValues()[m_time.GetCount() - 1], s->Convert(2505));
    }
    EXPECT_EQ(Take(CN_COLLECT_DONE).size(), static_cast<std::size_t>(c.doneNotices));
  }
  // Above 100 points per second nothing is averaged.
  ResetChannels();
  m_param.dRate = 200;
  Make(HANDLER_MODE_NORMALSPEED);
  m_handler->OnAnalog(0, 0, 1000, TRUE);
  m_handler->OnAnalog(0, 5000, 3000, TRUE);
  EXPECT_EQ(GetChannelRaw(0), 3000);
}

// Each photogate timing mode from scripted blocking events; times near the
// 32-bit wrap compare as plain numbers.
TEST_F(RealTimeTest, PhotogateTimingModes) {
  struct Event {
    std::int64_t t;
    int state;
  };
  struct Case {
    int mode;
    std::vector<Event> events;
    std::vector<int> raws;  // the readings reported, in order
  };
  const std::int64_t w = kWrap - 10000;
  const std::vector<Case> cases = {
      {GDM_TIMING_GATE, {{1000000, 1}, {1025000, 0}}, {25000}},
      {GDM_TIMING_GATE, {{w, 1}, {w + 25000, 0}}, {25000}},
      {GDM_TIMING_GATE, {{1000000, 0}, {1000000, 1}, {1000000, 0}}, {}},
      {GDM_TIMING_MOTION, {{1000000, 1}, {1100000, 0}, {1200000, 1}}, {200000}},
      {GDM_TIMING_PENDULUM, {{w, 1}, {w + 500000, 1}, {w + 1000000, 1}, {w + 1500000, 1},
                             {w + 2000000, 1}}, {1000000, 1000000}},
      {GDM_TIMING_GRATING, {{1000000, 1}, {1020000, 0}}, {20000}},
      {GDM_TIMING_COUNTING, {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}, {1000000, 2000000, 3000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    m_notices.clear();
    ResetChannels();
    CSensor* gate = Plug(1, SENSOR_PHOTOGATE);
    m_param.pPrimarySensor = nullptr;  // every gate on its own: one row per reading
    m_param.nMode = 3;
    m_param.nGDMSubMode = 0;
    m_param.nGDMTimingMode = c.mode;
    Make(HANDLER_MODE_GDMTRIGGER);
    Start();
    for (const Event& e : c.events) m_handler->OnDigital(1, e.t, e.state);
    const auto rows = Take(CN_RECORD_ROW);
    ASSERT_EQ(rows.size(), c.raws.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].row.nKind, TManualRecordData::KIND_SINGLE);
      EXPECT_EQ(rows[i].row.pItems[0], Column(gate));
      EXPECT_DOUBLE_EQ(rows[i].row.dValues[0], gate->Convert(static_cast<unsigned>(c.raws[i])));
    }
    if (!c.raws.empty()) {
      EXPECT_EQ(GetChannelRaw(1), c.raws.back());
    }
  }
  // Gate mode: 25000 µs converts to 0.025 s; counting: three events count 3.
  EXPECT_NEAR(Plug(2, SENSOR_PHOTOGATE)->Convert(25000), 0.025, 1e-12);
  EXPECT_NEAR(g_channelStates[1].dValue.load(), 3.0, 1e-12);
}

// Echo timing: a send at 0 and its echo 5848 µs later is the raw 2000.
TEST_F(RealTimeTest, EchoTiming) {
  Plug(0, SENSOR_MOTION);
  Make(HANDLER_MODE_BASEWY);
  m_handler->OnDigital(0, kWrap - 1000, 1);
  m_handler->OnDigital(0, kWrap - 1000 + 5848, 0);
  EXPECT_EQ(GetChannelRaw(0), 2000);
  m_handler->OnDigital(0, kWrap + 100000, 0);  // too late after its send
  EXPECT_EQ(GetChannelRaw(0), 2000);
}

// Manual mode: each record request becomes one row for the GUI, timed from
// the first primary sample.
TEST_F(RealTimeTest, ManualRecords) {
  CSensor* a = Plug(0, 4);
  CSensor* b = Plug(2, 6);
  m_param.pPrimarySensor = a;
  m_param.nMode = 2;
  m_param.dRate = 100;
  m_param.nDecimation = 2;
  m_param.bAverage = 0;
  Make(HANDLER_MODE_NORMALSPEED);
  Start();
  for (int j = 0; j < 100; ++j) {
    if (j == 30 || j == 70) m_param.bRecordRequest = 1;
    m_handler->OnAnalog(2, 5000000 + j * 10000, 1000, TRUE);
    m_handler->OnAnalog(0, 5000000 + j * 10000, 1500 + j, TRUE);
  }
  const auto rows = Take(CN_RECORD_ROW);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(m_handler->GetRowCount(), 2);
  EXPECT_NEAR(rows[0].row.dElapsed, 0.30, 1e-9);
  EXPECT_NEAR(rows[1].row.dElapsed, 0.70, 1e-9);
  EXPECT_EQ(rows[0].row.nKind, TManualRecordData::KIND_MANUAL);
  ASSERT_EQ(rows[0].row.nCount, 2);
  EXPECT_EQ(rows[0].row.pItems[0], Column(a));
  EXPECT_DOUBLE_EQ(rows[0].row.dValues[0], a->Convert(1530));
  EXPECT_EQ(rows[0].row.pItems[1], Column(b));
  EXPECT_FALSE(m_param.bRecordRequest.load());
}

// Rows aligned on a timer-driven sensor: every 50 ms primary sample takes
// the first 5 ms analog sample at or after it.
TEST_F(RealTimeTest, BaseWYAlignsRowsOnTheTimerSensor) {
  CSensor* echo = Plug(0, SENSOR_MOTION);
  CSensor* force = Plug(1, 4);
  m_param.pPrimarySensor = echo;
  m_param.nMode = 0;
  m_param.dRate = 20;
  m_param.dTimeSpan = -1.0;
  m_param.bSampleAtZero = 1;
  m_param.bAverage = 0;
  Make(HANDLER_MODE_BASEWY);
  Start();
  for (int j = 0; j < 100; ++j) {
    const std::int64_t t = kWrap - 200000 + j * 5000 + 1000;
    if (j % 10 == 0) m_handler->OnAnalog(0, t - 2000, 100 + j, FALSE);
    m_handler->OnAnalog(1, t, 1000 + j, FALSE);
  }
  ASSERT_EQ(m_handler->GetRowCount(), 10);
  for (int r = 0; r < 10; ++r) {
    EXPECT_NEAR(m_time.GetValues()[r], r * 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(Column(force)->GetValues()[r], force->Convert(1000 + 10 * r));
  }
}

// The photogate's first reading starts recording another sensor, its
// second ends it with one done notice.
TEST_F(RealTimeTest, GDMControlRecordsBetweenTwoGateReadings) {
  CSensor* gate = Plug(0, SENSOR_PHOTOGATE);
  Plug(1, 4);
  m_param.pPrimarySensor = gate;
  m_param.nMode = 3;
  m_param.nGDMSubMode = 1;
  m_param.dRate = 100;
  m_param.bAverage = 0;
  Make(HANDLER_MODE_GDMCONTROL);
  TStartContext context;
  context.pRecorded = m_sensors[1].get();
  Start(context);
  for (int j = 0; j < 300; ++j) {
    const std::int64_t t = j * 10000;
    if (j == 50) m_handler->OnDigital(0, t, 1), m_handler->OnDigital(0, t + 10, 0);
    if (j == 150) m_handler->OnDigital(0, t, 1), m_handler->OnDigital(0, t + 10, 0);
    m_handler->OnAnalog(1, t + 20, 2000, FALSE);
  }
  // Samples 50 to 150: the row of the sample after the second reading
  // is the last one.
  EXPECT_EQ(m_handler->GetRowCount(), 101);
  EXPECT_EQ(Take(CN_COLLECT_DONE).size(), 1u);
}

}  // namespace
