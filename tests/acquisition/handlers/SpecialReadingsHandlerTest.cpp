// The readings the real-time handlers derive rather than convert, and the
// recordings whose rows the GUI writes at its record row: the heart rate
// from beats, the CO2 and humidity packets, the photogate-blocked rows of
// CHandlerGDMManual, the record-every-change trigger, and the 40000-row
// limit of rows posted to the GUI.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HandlerTestSupport.h"
#include "data/SensorCodes.h"

using namespace handlertest;

namespace {

constexpr std::int64_t kTickWrap = std::int64_t{1} << 32;
constexpr std::int64_t kSample = 5000;  // µs between heart-rate samples

class SpecialReadingsTest : public HandlerTest {
 protected:
  // A heart-rate sensor in its beat-rate range on CH1, with the handler.
  CSensor* HeartRate() {
    CSensor* s = Plug(0, SENSOR_HEART_RATE);
    m_param.pPrimarySensor = s;
    m_param.nMode = 0;
    m_param.dRate = 1;
    m_param.bAverage = 1;  // sizes the beat rings
    m_param.dTimeSpan = -1.0;
    Make(HANDLER_MODE_NORMALSPEED);
    return s;
  }
  // Feeds `beats` beats of `period` µs: 16 samples high, 16 low, then the
  // baseline; returns the time after the last sample.
  std::int64_t Beats(std::int64_t t, int beats, std::int64_t period, bool withLow = true) {
    const int samples = static_cast<int>(period / kSample);
    for (int b = 0; b < beats; ++b)
      for (int i = 0; i < samples; ++i, t += kSample) {
        unsigned raw = 2048;
        if (i < 16) raw = 2348;
        else if (i < 32 && withLow) raw = 1748;
        m_handler->OnAnalog(0, t, raw, TRUE);
      }
    return t;
  }
};

// A full beat (high, low, back to the baseline) is needed; the rate is 60
// over the mean of the last ten intervals, truncated; rates outside 35 to
// 150 per minute are ignored and the reading keeps its last value. The
// first return to the baseline only stores the beat time.
TEST_F(SpecialReadingsTest, HeartRateFromFullBeatsWithinTheLimits) {
  struct Case {
    std::int64_t period;  // µs per beat (a multiple of 8 samples)
    int rate;             // the reading after 15 beats
  };
  const Case cases[] = {
      {1000000, 60}, {480000, 125}, {800000, 75}, {400000, 150},
      {2000000, 0},  // 30 per minute: ignored
      {360000, 0},   // 166 per minute: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    ResetChannels();
    CSensor* s = HeartRate();
    std::int64_t t = Beats(kTickWrap - 3000000, 1, c.period);
    EXPECT_EQ(GetChannelRaw(0), 0);
    t = Beats(t, 14, c.period);
    EXPECT_EQ(GetChannelRaw(0), c.rate);
    EXPECT_EQ(g_channelStates[0].dValue.load(), c.rate);
    EXPECT_EQ(Column(s)->ReadCurrentValue(), c.rate);
  }
  // After 60 per minute, excursions that never go low are no beats, and
  // beats out of the limits leave the reading where it was. (The first
  // excursion can still close the last 1 s beat.)
  ResetChannels();
  HeartRate();
  std::int64_t t = Beats(0, 15, 1000000);
  ASSERT_EQ(GetChannelRaw(0), 60);
  t = Beats(t, 1, 500000, false);
  const int held = GetChannelRaw(0);
  EXPECT_GE(held, 59);
  t = Beats(t, 9, 500000, false);
  EXPECT_EQ(GetChannelRaw(0), held);
  Beats(t, 5, 2000000);
  EXPECT_EQ(GetChannelRaw(0), held);
}

// From the pulse wave to the beat rate: until a full beat has been timed
// there is no rate, and the last pulse-wave value (24 % read as 24 per
// minute, below what the beat detection accepts) is not one; ten beats of
// 1 s read 60. Intervals timed before the sensor went back to the pulse
// wave are no part of the next rate: beats of 0.5 s then read 120.
TEST_F(SpecialReadingsTest, AfterARangeChangeTheBeatRateStartsWithoutAReading) {
  CSensor* s = Plug(0, SENSOR_HEART_RATE, 1);  // the pulse wave
  m_param.pPrimarySensor = s;
  m_param.nMode = 0;
  m_param.dRate = 200;
  m_param.bAverage = 1;
  m_param.dTimeSpan = -1.0;
  Make(HANDLER_MODE_NORMALSPEED);
  std::int64_t t = kTickWrap;
  for (int i = 0; i < 20; ++i, t += kSample) m_handler->OnAnalog(0, t, 1000, TRUE);
  const double pulse = s->Convert(1000);
  ASSERT_NEAR(pulse, 24.4, 0.1);
  ASSERT_EQ(g_channelStates[0].dValue.load(), pulse);

  s->SetRange(0);  // the beat rate, as the sensor page sets it
  m_handler->SetParam(&m_param);
  t = Beats(t, 1, 1000000);
  EXPECT_EQ(g_channelStates[0].dValue.load(), 0.0);
  EXPECT_EQ(GetChannelRaw(0), 0);
  EXPECT_EQ(Column(s)->ReadCurrentValue(), 0.0);
  t = Beats(t, 10, 1000000);
  EXPECT_EQ(GetChannelRaw(0), 60);

  s->SetRange(1);
  m_handler->SetParam(&m_param);
  for (int i = 0; i < 20; ++i, t += kSample) m_handler->OnAnalog(0, t, 1000, TRUE);
  EXPECT_EQ(g_channelStates[0].dValue.load(), pulse);
  s->SetRange(0);
  m_handler->SetParam(&m_param);
  t = Beats(t, 1, 500000);
  EXPECT_EQ(GetChannelRaw(0), 0);
  Beats(t, 1, 500000);
  EXPECT_EQ(GetChannelRaw(0), 120);
}

// The CO2 packet: d = (word 16 + word 18) x 0.62 truncated to 16 bits; the
// zero is learnt from the first d between 300 and 2000 (zero = d - 450);
// d outside 100..50000 is dropped; the raw is at least zero + 300.
TEST_F(SpecialReadingsTest, CarbonDioxidePacketsLearnTheZeroAndKeepTheFloor) {
  CSensor* s = Plug(2, SENSOR_DIGITAL_CO2);
  Make(HANDLER_MODE_NORMALSPEED);
  struct Case {
    unsigned sum;      // word 16 + word 18
    int raw;           // the channel's raw afterwards
    double zero;       // the sensor's zero offset afterwards
  };
  const Case cases[] = {
      {323, 0, 0.0},            // d 200: no zero yet, dropped
      {3226, 0, 0.0},           // d 2000: dropped
      {1613, 1000, 550.0},      // d 1000: zero 550, raw 1000
      {1130, 850, 550.0},       // d 700: raised to 550 + 300
      {146, 850, 550.0},        // d 90: dropped
      {80647, 850, 550.0},      // d 50001: dropped
      {110000, 2664, 550.0},    // d 68200 wraps to 2664
      {3226, 2000, 550.0},      // d 2000 once the zero is known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    BYTE packet[20] = {};
    const unsigned a = c.sum / 2, b = c.sum - a;
    packet[16] = static_cast<BYTE>(a), packet[17] = static_cast<BYTE>(a >> 8);
    packet[18] = static_cast<BYTE>(b), packet[19] = static_cast<BYTE>(b >> 8);
    m_handler->OnExtComm(2, kTickWrap + 1000, 20, packet);
    EXPECT_EQ(GetChannelRaw(2), c.raw);
    EXPECT_EQ(s->GetZeroOffset(), c.zero);
  }
  // A packet too short for the words reads them as 0: dropped.
  const BYTE shortPacket[17] = {};
  m_handler->OnExtComm(2, kTickWrap + 2000, 17, shortPacket);
  EXPECT_EQ(GetChannelRaw(2), 2000);
}

// Humidity: the first word as the raw; Geiger packets and other types are
// not readings.
TEST_F(SpecialReadingsTest, HumidityReportsTheFirstWordAndOthersNothing) {
  CSensor* h = Plug(1, SENSOR_HUMIDITY);
  Plug(3, SENSOR_GEIGER);
  Plug(0, 4);
  Make(HANDLER_MODE_NORMALSPEED);
  struct Case {
    BYTE channel;
    std::vector<BYTE> bytes;
    int raw1, raw3, raw0;
  };
  const Case cases[] = {
      {1, {0x34, 0x12, 0xFF}, 0x1234, 0, 0},
      {1, {0x99}, 0, 0, 0},  // one byte: no word
      {3, {0x10, 0x00}, 0, 0, 0},
      {0, {0x10, 0x00}, 0, 0, 0},
      {1, {0x20, 0x03}, 0x320, 0, 0},
  };
  for (const Case& c : cases) {
    m_handler->OnExtComm(c.channel, 1000, static_cast<int>(c.bytes.size()), c.bytes.data());
    EXPECT_EQ(GetChannelRaw(1), c.raw1);
    EXPECT_EQ(GetChannelRaw(3), c.raw3);
    EXPECT_EQ(GetChannelRaw(0), c.raw0);
  }
  EXPECT_DOUBLE_EQ(Column(h)->ReadCurrentValue(), h->Convert(0x320));
}

// Photogate sub-mode 2: a row for each primary sample while the gate is
// blocked, aligned with the other analog channel (the gate is not waited
// for), and the rows are appended (no limit of their own, no notice).
TEST_F(SpecialReadingsTest, GDMManualRecordsWhileTheGateIsBlocked) {
  CSensor* force = Plug(0, 4);
  Plug(1, SENSOR_PHOTOGATE);
  CSensor* ph = Plug(2, 6);
  m_param.pPrimarySensor = force;
  m_param.nMode = 3;
  m_param.nGDMSubMode = 2;
  m_param.bAverage = 0;
  Make(HANDLER_MODE_GDMMANUAL);
  // Not running: blocking requests nothing.
  m_handler->OnDigital(1, 0, 1);
  EXPECT_FALSE(m_param.bRecordRequest.load());
  Start();
  struct Block {
    int from, to;  // samples blocked: from <= j < to
  };
  const Block blocks[] = {{20, 30}, {50, 55}, {70, 71}};
  const std::int64_t t0 = kTickWrap - 300000;
  for (int j = 0; j < 100; ++j) {
    const std::int64_t t = t0 + j * 10000;
    for (const Block& b : blocks) {
      if (j == b.from) m_handler->OnDigital(1, t - 1, 1);
      if (j == b.to) m_handler->OnDigital(1, t - 1, 0);
    }
    m_handler->OnAnalog(0, t, 1000 + j, FALSE);
    m_handler->OnAnalog(2, t + 2000, 3000 - j, FALSE);
  }
  std::vector<int> expected;
  for (const Block& b : blocks)
    for (int j = b.from; j < b.to; ++j) expected.push_back(j);
  ASSERT_EQ(m_handler->GetRowCount(), static_cast<int>(expected.size()));
  ASSERT_EQ(m_time.GetCount(), static_cast<int>(expected.size()));
  ASSERT_EQ(Column(force)->GetCount(), static_cast<int>(expected.size()));
  ASSERT_EQ(Column(ph)->GetCount(), static_cast<int>(expected.size()));
  for (std::size_t r = 0; r < expected.size(); ++r) {
    const int j = expected[r];
    EXPECT_NEAR(m_time.GetValues()[r], (j - expected[0]) * 0.01, 1e-9) << r;
    EXPECT_DOUBLE_EQ(Column(force)->GetValues()[r], force->Convert(1000 + j)) << r;
    EXPECT_DOUBLE_EQ(Column(ph)->GetValues()[r], ph->Convert(3000 - j)) << r;
  }
  // The gate's column keeps pace with the others (its latest value).
  EXPECT_EQ(Column(m_sensors[1].get())->GetCount(), static_cast<int>(expected.size()));
  EXPECT_TRUE(Take(CN_RECORD_ROW).empty());
  EXPECT_TRUE(Take(CN_COLLECT_DONE).empty());
}

// Trigger kind 2: the first sample is a row and the reference; later, at
// each gate pass (20 points per second), a row when the value moved by the
// threshold or more from the reference, which then follows.
TEST_F(SpecialReadingsTest, TriggerKindTwoRecordsEveryChangeAtTheGate) {
  struct Case {
    std::int64_t spacing;          // µs between samples
    std::vector<unsigned> raws;
    std::vector<int> rows;         // the samples that became rows
  };
  const std::vector<Case> cases = {
      {50000, {2000, 2050, 2100, 2150, 2260, 2200, 2150, 2100, 2160, 1900}, {0, 2, 4, 6, 9}},
      // A spike between two gate passes is not seen; the change at a pass is.
      {10000, {2000, 2000, 2400, 2400, 2000, 2000, 2000, 2000, 2000, 2000, 2300}, {0, 10}},
      // No change: the first row only.
      {50000, {2000, 2000, 2000, 2099}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    CSensor* s = PlugAfresh(0, 4);
    m_param.pPrimarySensor = s;
    m_param.nMode = 1;
    m_param.nTriggerKind = 2;
    m_param.dThreshold = s->Convert(2100) - s->Convert(2000);
    m_param.dRate = 20;
    m_param.nDecimation = 20;
    m_param.bAverage = 0;
    m_param.dTimeSpan = -1.0;
    Make(HANDLER_MODE_NORMALSPEED);
    Start();
    for (std::size_t j = 0; j < c.raws.size(); ++j)
      m_handler->OnAnalog(0, kTickWrap - 100000 + static_cast<std::int64_t>(j) * c.spacing, c.raws[j], TRUE);
    ASSERT_EQ(m_time.GetCount(), static_cast<int>(c.rows.size()));
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_NEAR(m_time.GetValues()[r], c.rows[r] * c.spacing * 1e-6, 1e-9) << r;
      EXPECT_DOUBLE_EQ(Column(s)->GetValues()[r], s->Convert(c.raws[c.rows[r]])) << r;
    }
    EXPECT_TRUE(Take(CN_COLLECT_DONE).empty());
  }
}

// Rows the GUI writes at its record row (manual rows of mode 2, the
// photogate trigger's rows) end the recording at 40000 with one done
// notice; nothing is posted past it.
TEST_F(SpecialReadingsTest, RowsForTheRecordRowEndAtTheLimitWithOneNotice) {
  struct Case {
    int kind;
    int mode;
  };
  for (const Case c : {Case{HANDLER_MODE_NORMALSPEED, 2}, Case{HANDLER_MODE_GDMTRIGGER, 3}}) {
    SCOPED_TRACE(c.kind);
    m_notices.clear();
    ResetChannels();
    CSensor* s = Plug(0, c.kind == HANDLER_MODE_GDMTRIGGER ? SENSOR_PHOTOGATE : 4);
    m_param.pPrimarySensor = c.kind == HANDLER_MODE_GDMTRIGGER ? nullptr : s;
    m_param.nMode = c.mode;
    m_param.nGDMSubMode = 0;
    m_param.nGDMTimingMode = GDM_TIMING_GATE;
    m_param.dRate = 100;
    m_param.bAverage = 0;
    Make(c.kind);
    TStartContext context;
    context.nSerial = 77;
    Start(context);
    int rows = 0, done = 0;
    for (int j = 0; j < kMaxRecordRows + 50; ++j) {
      const std::int64_t t = kTickWrap - 1000000 + static_cast<std::int64_t>(j) * 10000;
      if (c.kind == HANDLER_MODE_GDMTRIGGER) {
        m_handler->OnDigital(0, t, 1);
        m_handler->OnDigital(0, t + 100, 0);
      } else {
        m_param.bRecordRequest = 1;
        m_handler->OnAnalog(0, t, 2000, FALSE);
      }
      if (j % 500 == 0 || j == kMaxRecordRows + 49) {
        // The GUI takes the rows as they come (the pool is finite).
        GetCollectNotifyBridge().DispatchPending();
        for (const Notice& n : m_notices) {
          rows += n.code == CN_RECORD_ROW;
          if (n.code == CN_COLLECT_DONE) {
            ++done;
            EXPECT_EQ(n.sub, 77);
            EXPECT_EQ(n.lParam, STOP_ROW_LIMIT);
          }
        }
        m_notices.clear();
      }
    }
    EXPECT_EQ(rows, kMaxRecordRows);
    EXPECT_EQ(m_handler->GetRowCount(), kMaxRecordRows);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(m_param.bRunning.load());
  }
}

}  // namespace
