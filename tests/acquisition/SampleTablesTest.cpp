/*
 * Tests the tables of sampling rates and times and the rules built on them: sample counts, checks
 * of the mode settings, admission of sensors, derived rates and limits, and the choice of the
 * leading sensor. The rule tests fill a local controller's sensor list directly, then either call
 * its checks or pass the list to free functions. Their expected bands, rates and names rest on the
 * sensor type table. A check can return TRUE and still leave a warning in the message, so result
 * and text are compared separately. The last tests cover the decimals and span that the controller
 * gives a time column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SensorTableSupport.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "data/TimeSettings.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

using namespace sensortest;

namespace {

TEST(SampleTables, RowsAreConsistent) {
  const int decimals[kSampleRateRows] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                         1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  for (int i = 0; i < kSampleRateRows; ++i) {
    const TSampleRate& r = SampleRateTable[i];
    EXPECT_EQ(r.nRow, i);
    EXPECT_EQ(r.nReserved, 16);
    // The window is the decimation capped at 50: a decimation of 20 gives 20, one of 5000 gives
    // 50.
    EXPECT_EQ(r.nWindow, std::min(50, r.nDecimation)) << i;
    EXPECT_EQ(r.nScanFlag, i <= 27 ? 4 : 0) << i;
    // Ties three columns together: changing a base rate or a rate means changing the decimation
    // too.
    EXPECT_DOUBLE_EQ(r.nBaseRate / r.dRate, r.nDecimation) << i;
    EXPECT_EQ(GetRateTimeDecimals(r.dRate), decimals[i]) << i;
  }
  // Strictly rising, so no time appears twice and a lookup can match one row only.
  for (int i = 1; i < kSampleTimeRows; ++i) EXPECT_LT(SampleTimeTable[i - 1], SampleTimeTable[i]);
  EXPECT_EQ(SampleTimeTable[13], 20.0);
  EXPECT_EQ(SampleTimeTable[44], 7200.0);
  // Valid rows are 0 to 35 for rates and 0 to 44 for times; the first index outside must throw and
  // not read past the table.
  EXPECT_THROW(GetRateRow(-1), CInvalidArgException);
  EXPECT_THROW(GetRateRow(36), CInvalidArgException);
  EXPECT_THROW(GetTimeOfRow(45), CInvalidArgException);
}

// The row is the match within a small tolerance, or -1 if there is none; the nearest row is found
// for any value.
struct LookupCase {
  double value;
  int row, nearest;
};

TEST(SampleTables, RowLookups) {
  // 10.00005 still matches row 20 while 10.0002 does not, and the tolerance also lets a float
  // 0.001 find row 0. Values beyond either end go to the end rows: 200000 to row 35, and 0 or -5
  // to row 0.
  const LookupCase rates[] = {
      {10, 20, 20},          {10.00005, 20, 20}, {10.0002, -1, 20},  {0.001f, 0, 0},
      {12500, 32, 32},       {7, -1, 19},        {3, -1, 16},  // a tie takes the lower row
      {200000, -1, 35},      {0, -1, 0},         {-5, -1, 0},
  };
  for (const LookupCase& c : rates) {
    EXPECT_EQ(FindRateRow(c.value), c.row) << c.value;
    EXPECT_EQ(FindNearestRateRow(c.value), c.nearest) << c.value;
  }
  // The tolerance for times is wider than for rates: 20.0009 still matches row 13, and 20.002 does
  // not.
  const LookupCase times[] = {
      {20, 13, 13}, {0.1, 0, 0}, {20.0009, 13, 13}, {20.002, -1, 13}, {7200, 44, 44}, {11, -1, 11},
  };
  for (const LookupCase& c : times) {
    EXPECT_EQ(FindTimeRow(c.value), c.row) << c.value;
    EXPECT_EQ(FindNearestTimeRow(c.value), c.nearest) << c.value;
  }
}

TEST(SampleTables, SampleCount) {
  struct Case {
    int rateRow, timeRow;
    BOOL atZero;
    int count;
  };
  // The count is rate times time, plus one if a point is taken at zero: 100 x 100 + 1 = 10001. The
  // product for row 0 is 0.0001, yet the count is 1 with or without the point at zero. The largest
  // case, 100000 x 7200 + 1, must still fit an int.
  const Case cases[] = {
      {20, 13, FALSE, 200}, {20, 13, TRUE, 201},  // 10 points per second for 20 s
      {0, 0, FALSE, 1},     {0, 0, TRUE, 1},      // 0.001 points per second for 0.1 s
      {35, 44, TRUE, 720000001},
      {24, 24, TRUE, 10001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSampleCount(c.rateRow, c.timeRow, c.atZero), c.count) << c.rateRow << "/" << c.timeRow;
  EXPECT_THROW(GetSampleCount(-1, 0, TRUE), CInvalidArgException);
}

// Rules over a sensor list: the sensors belong to a local controller.
class SamplingRules : public SensorTableTest {
 protected:
  // Puts the sensor in the list without asking CheckAddSensor, so tests can build sets that
  // admission would refuse. A range of 0 leaves the one the sensor has after SetType.
  CSensor* Add(int type, int range = 0) {
    auto* s = new CSensor;
    s->SetType(type);
    if (range) s->SetRange(range);
    m_manager.m_sensors.emplace_back(s);
    return s;
  }
  CSensorList List() const { return m_manager.GetSensors(); }
  CCollectManager m_manager;
};

TEST_F(SamplingRules, PointLimitAtItsBoundary) {
  for (int i = 0; i < 4; ++i) Add(5);  // four analog sensors
  Add(2);                              // a photogate does not count
  struct Case {
    int timeRow;
    BOOL atZero;
    BOOL allowed;
    const char* what;
  };
  const Case cases[] = {
      {24, TRUE, FALSE, "(100 x 100 + 1) x 4 = 40004"},
      {24, FALSE, TRUE, "100 x 100 x 4 = 40000"},
      {23, TRUE, TRUE, "(100 x 90 + 1) x 4 = 36004"},
  };
  for (const Case& c : cases) {
    TTimerModeSetting timer;
    timer.nRateRow = 24;  // 100 points per second
    timer.nTimeRow = c.timeRow;
    timer.bSampleAtZero = c.atZero;
    timer.bTimeLimited = FALSE;  // the time row counts anyway
    // The old text must be gone even when the setting is allowed, which shows that the check
    // empties the message itself.
    std::string message = "old";
    EXPECT_EQ(m_manager.CheckTimerSetting(&timer, &message), c.allowed) << c.what;
    EXPECT_EQ(message, c.allowed ? "" : LoadStr(153)) << c.what;

    TTriggerModeSetting trigger;
    trigger.nRateRow = 24;
    trigger.nTimeRow = c.timeRow;
    // At time row 24 the trigger setting is refused even in the case where the timer passes with
    // exactly 40000, so its count must include the extra point. At row 23 both stay below the
    // limit.
    const BOOL triggerAllowed = c.timeRow == 23;  // the trigger row always counts
    EXPECT_EQ(m_manager.CheckTriggerSetting(&trigger, &message), triggerAllowed) << c.what;
    EXPECT_EQ(message, triggerAllowed ? "" : LoadStr(162)) << c.what;
  }
  EXPECT_EQ(LoadStr(153), "为了性能考虑，建议采样总数目控制在4万个以内。\n");
}

TEST_F(SamplingRules, RateBandWarnings) {
  Add(5);
  Add(11);  // band 1 to 100
  TTimerModeSetting timer;
  timer.nRateRow = 25;  // 200 points per second
  std::string message;
  // A rate outside a sensor's band is only advised against: the check still returns TRUE, and the
  // text is the only sign.
  EXPECT_TRUE(m_manager.CheckTimerSetting(&timer, &message));
  EXPECT_EQ(message, "低频建议的采样频率范围是：1~100点/秒，建议不要超出此范围！");
  timer.nRateRow = 24;  // 100: inside
  EXPECT_TRUE(m_manager.CheckTimerSetting(&timer, &message));
  EXPECT_EQ(message, "");

  // The float band is widened by 0.0005 against the table's rates.
  EXPECT_FALSE(FindRateBandWarning(List(), 100.0004, 158, &message));
  EXPECT_TRUE(FindRateBandWarning(List(), 100.0006, 158, &message));
  EXPECT_FALSE(FindRateBandWarning(List(), 0.9996, 158, &message));
  EXPECT_TRUE(FindRateBandWarning(List(), 0.9994, 158, &message));

  // The trigger check applies the same band but words its warning with a string of its own.
  TTriggerModeSetting trigger;
  trigger.nRateRow = 25;
  EXPECT_TRUE(m_manager.CheckTriggerSetting(&trigger, &message));
  EXPECT_EQ(message, FormatString(LoadStr(163).c_str(), "低频", "1", "100"));
}

TEST_F(SamplingRules, PhotogateSetting) {
  Add(2);
  TGDMModeSetting gdm;
  std::string message;
  gdm.nSensor = -1;  // every gate on its own
  EXPECT_TRUE(m_manager.CheckGDMSetting(&gdm, &message));
  EXPECT_EQ(message, "");
  // With time differences on, a particular gate has to be chosen: -1 is refused, and sensor 0
  // below is accepted.
  m_manager.m_bTimeDiff = TRUE;
  EXPECT_FALSE(m_manager.CheckGDMSetting(&gdm, &message));
  EXPECT_EQ(message, LoadStr(165));
  gdm.nSensor = 0;
  gdm.nRateRow = 30;  // 5000: above the photogate's 1000
  // The rate is too high for the gate, but as with the timer setting this only warns.
  EXPECT_TRUE(m_manager.CheckGDMSetting(&gdm, &message));
  EXPECT_EQ(message, FormatString(LoadStr(161).c_str(), "光电门", "1", "1000"));
}

TEST_F(SamplingRules, AdmissionOfSensors) {
  std::string message;
  // An exclusive type alone is fine.
  EXPECT_TRUE(CheckAddSensor(List(), 10, &message));
  for (int i = 0; i < 5; ++i) Add(5);
  EXPECT_TRUE(CheckAddSensor(List(), 5, &message));  // the sixth
  Add(5);
  EXPECT_FALSE(CheckAddSensor(List(), 5, &message));  // the seventh
  EXPECT_EQ(message, "最多只能选择四个传感器！");
  m_manager.m_sensors.clear();

  Add(11);  // band 1 to 100
  struct Case {
    int type;
    BOOL allowed;
    std::string message;
  };
  // With type 11 listed, type 12 fails because 1 to 100 and 200 to 1000 do not overlap, and type
  // 10 because it is exclusive. The last three codes are not in the type table and get a text that
  // gives the code.
  const Case cases[] = {
      {5, TRUE, ""},
      {12, FALSE, "不能添加传感器，因为[低频]传感器和[高频]传感器不能同时工作"},
      {10, FALSE, "不能添加传感器，因为[低频]传感器和[光强分布]传感器不能同时工作"},
      {82, FALSE, "不能添加[错误传感器]传感器，类型代码82不在传感器类型表中。"},
      {0, FALSE, "不能添加[错误传感器]传感器，类型代码0不在传感器类型表中。"},
      {-3, FALSE, "不能添加[错误传感器]传感器，类型代码-3不在传感器类型表中。"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a text left by the previous refusal cannot be taken for this
    // one's.
    message.clear();
    EXPECT_EQ(CheckAddSensor(List(), c.type, &message), c.allowed) << c.type;
    EXPECT_EQ(message, c.message) << c.type;
  }

  // Nothing joins an exclusive sensor.
  m_manager.m_sensors.clear();
  Add(16);
  EXPECT_FALSE(CheckAddSensor(List(), 5, &message));
  // The listed sensor is named first and the new one second, as in the refusals above.
  EXPECT_EQ(message, "不能添加传感器，因为[盖革计数器]传感器和[T5]传感器不能同时工作");

  // A photogate in grating timing admits only the timer.
  m_manager.m_sensors.clear();
  Add(2, 3);
  EXPECT_FALSE(CheckAddSensor(List(), 5, &message));
  EXPECT_EQ(message, LoadStr(630));
  EXPECT_TRUE(CheckAddSensor(List(), 40, &message));
}

TEST_F(SamplingRules, CoexistenceAndExclusiveTypes) {
  struct Case {
    int newType, listedType;
    BOOL together;
  };
  // Bands must overlap, and the order of the two types does not matter: 11 and 12 fail both ways.
  // An exclusive type fails on either side, even against another exclusive one, and so does a type
  // that is not in the table.
  const Case cases[] = {
      {5, 11, TRUE},   {11, 12, FALSE}, {12, 11, FALSE}, {13, 12, TRUE},  // bands 1-12500, 200-1000
      {10, 5, FALSE},  {5, 10, FALSE},  {10, 16, FALSE}, {2, 3, TRUE},
      {82, 5, FALSE},  {5, 0, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanCoexist(c.newType, c.listedType), c.together) << c.newType << "+" << c.listedType;
  for (int t : {10, 16, 56}) EXPECT_TRUE(IsExclusiveType(t)) << t;
  // Codes outside the table count as not exclusive, so CanCoexist has to refuse them on other
  // grounds.
  for (int t : {0, 5, 82, -1, 1000}) EXPECT_FALSE(IsExclusiveType(t)) << t;
}

TEST_F(SamplingRules, RateAndTimeOfASensorSet) {
  float rate = 0;
  double seconds = 0;
  // An empty list is no failure: it yields 50 points per second for 30 s.
  EXPECT_TRUE(DeriveRateAndTime(List(), &rate, &seconds));
  EXPECT_EQ(rate, 50.0f);
  EXPECT_EQ(seconds, 30.0);

  CSensor* heart = Add(25, 1);  // 200 points per second on its waveform range
  DeriveRateAndTime(List(), &rate, &seconds);
  EXPECT_EQ(rate, 200.0f);
  EXPECT_EQ(seconds, 60.0);
  // The same sensor drops from 200 to 1 point per second, so the rate follows the current range
  // and not just the type.
  heart->SetRange(0);
  DeriveRateAndTime(List(), &rate, &seconds);
  EXPECT_EQ(rate, 1.0f);

  m_manager.m_sensors.clear();
  Add(12);  // 200
  Add(11);  // 10, 60 s: the smallest rate with its own span
  Add(13);  // 5000
  // Of 200, 10 and 5000 the smallest wins, and the 60 s come from that same sensor, whatever its
  // place in the list.
  DeriveRateAndTime(List(), &rate, &seconds);
  EXPECT_EQ(rate, 10.0f);
  EXPECT_EQ(seconds, 60.0);

  m_manager.m_sensors.clear();
  for (int i = 0; i < 3; ++i) Add(13);
  DeriveRateAndTime(List(), &rate, &seconds);
  // The rates add up over the sensors: 15000 in total passes the 10000 limit, so the rate falls
  // back to 1000 and the span to 1 s.
  EXPECT_EQ(rate, 1000.0f);  // 3 x 5000 is above 10000
  EXPECT_EQ(seconds, 1.0);
}

TEST_F(SamplingRules, RateLimitsOfASensorSet) {
  float lo = 0, hi = 0;
  // An empty list gives the widest limits, 0.001 to 12500.
  EXPECT_TRUE(GetRateLimits(List(), &lo, &hi));
  EXPECT_EQ(lo, 0.001f);
  EXPECT_EQ(hi, 12500.0f);

  Add(10);  // exclusive: the band collapses to the default rate
  GetRateLimits(List(), &lo, &hi);
  EXPECT_EQ(lo, 50.0f);
  EXPECT_EQ(hi, 50.0f);

  struct Case {
    std::vector<int> types;
    float lo, hi;
  };
  // Mixed types share the overlap of their bands. Each limit times the number of sensors is then
  // held against 10000 by itself: for three of type 13 the upper one becomes 1000 while the lower
  // one stays 1. The comparison is strict: 4 x 2500 = 10000 leaves the lower limit at 2500, and 5
  // x 2500 = 12500 brings it to 1000.
  const Case cases[] = {
      {{11}, 1.0f, 100.0f},
      {{11, 13}, 1.0f, 100.0f},
      {{13, 13, 13}, 1.0f, 1000.0f},                // 3 x 12500 above 10000
      {{15, 15, 15, 15}, 2500.0f, 1000.0f},         // 4 x 2500 is not above it
      {{15, 15, 15, 15, 15}, 1000.0f, 1000.0f},     // 5 x 2500 is
  };
  for (const Case& c : cases) {
    m_manager.m_sensors.clear();
    for (int t : c.types) Add(t);
    GetRateLimits(List(), &lo, &hi);
    EXPECT_EQ(lo, c.lo) << c.types.size();
    EXPECT_EQ(hi, c.hi) << c.types.size();
  }
}

TEST_F(SamplingRules, LeadingSensor) {
  CSensor* result = nullptr;
  int position = 7;
  std::string message;
  // The last flag asks for a message; without it an empty list fails silently.
  EXPECT_FALSE(PickPrimarySensor(List(), &result, &message, FALSE, FALSE));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(PickPrimarySensor(List(), &result, &message, FALSE, TRUE));
  EXPECT_EQ(message, "当前没有选择任何通道");
  message.clear();
  EXPECT_FALSE(PickTriggerSensor(List(), &position, &message, FALSE));
  EXPECT_EQ(message, "当前没有选择任何通道");

  // Classes in order 5, 4 (timers), 2, 1, 3; the last sensor of a class.
  struct Case {
    std::vector<int> types;  // 5 analog, 2 photogate (4), 3 echo (2), 21 packets (3), 57 class 5, 10 class 6
    int withTimers, withoutTimers;
  };
  // In the first set the photogate at 1 leads, as class 4 comes before 2 and 1; without timers the
  // echo sensor at 3 does. In {5, 21, 5} the later analog sensor wins. Leaving out timers drops
  // class 5 as well as class 4, so {2, 57, 2} then has no leader. Class 6 is in no search order,
  // so type 10 cannot lead.
  const Case cases[] = {
      {{5, 2, 5, 3}, 1, 3},
      {{5, 21, 5}, 2, 2},
      {{21, 21}, 1, 1},
      {{2, 57, 2}, 1, -1},
      {{2}, 0, -1},
      {{10}, -1, -1},
  };
  for (const Case& c : cases) {
    m_manager.m_sensors.clear();
    for (int t : c.types) Add(t);
    EXPECT_EQ(PickPrimarySensor(List(), &result, nullptr, FALSE, TRUE), c.withTimers >= 0);
    // On failure the pointer must be reset to null and the position to -1, so nothing from the
    // previous case survives.
    EXPECT_EQ(result, c.withTimers >= 0 ? List()[c.withTimers] : nullptr);
    EXPECT_EQ(PickPrimarySensor(List(), &result, nullptr, TRUE, TRUE), c.withoutTimers >= 0);
    EXPECT_EQ(result, c.withoutTimers >= 0 ? List()[c.withoutTimers] : nullptr);
    EXPECT_EQ(PickTriggerSensor(List(), &position, nullptr, FALSE), c.withTimers >= 0);
    EXPECT_EQ(position, c.withTimers);
    EXPECT_EQ(PickTriggerSensor(List(), &position, nullptr, TRUE), c.withoutTimers >= 0);
    EXPECT_EQ(position, c.withoutTimers);
  }
  // Relies on the last case above, which left a single type 10 sensor in the list.
  EXPECT_EQ(m_manager.CountSensorsOfClass(6), 1);
  CSensor* out[6] = {};
  EXPECT_EQ(m_manager.CountSensorsOfClass(1, out), 0);
  EXPECT_EQ(m_manager.GetSensorAt(0), List()[0]);
  EXPECT_EQ(m_manager.GetSensorAt(1), nullptr);
}

TEST(TimeColumnSettings, DecimalsAndSpanFollowTheMode) {
  CCollectManager m;
  struct Case {
    int mode, timerRow, triggerRow, decimals;
  };
  // In modes 0 and 1 the decimals are the number of times the rate must be divided by ten to reach
  // 1 or less: three for 200, one for 10, none for 0.5. Modes 3 and 4 have fixed values.
  const Case decimals[] = {
      {0, 25, 0, 3},  // 200 points per second: 20, 2, 0.2
      {0, 20, 0, 1},  // 10: 10 x 0.1 is exactly 1
      {0, 13, 0, 0},  // 0.5
      {1, 0, 26, 3},  // the trigger setting's row in mode 1
      {2, 0, 0, 2},   // manual mode: row 24
      {3, 0, 0, 7},
      {4, 0, 0, 2},
  };
  for (const Case& c : decimals) {
    m.m_param.nMode = c.mode;
    m.m_timerSetting.nRateRow = c.timerRow;
    m.m_triggerSetting.nRateRow = c.triggerRow;
    EXPECT_EQ(m.GetTimeDecimals(), c.decimals) << c.mode << "/" << c.timerRow;
  }

  CCollectManager d;  // the default setting: 10 points per second for 20 s
  EXPECT_EQ(d.GetTimeDecimals(), 1);
  EXPECT_EQ(d.GetTimeSpan(), 20.0);
  d.m_timerSetting.bTimeLimited = FALSE;
  // Without a time limit the selected time row is ignored and the span is 30 s, in the trigger
  // mode below as well.
  EXPECT_EQ(d.GetTimeSpan(), 30.0);
  d.m_param.nMode = 1;
  d.m_triggerSetting.nTimeRow = 33;
  EXPECT_EQ(d.GetTimeSpan(), 600.0);
  d.m_triggerSetting.bTimeLimited = FALSE;
  EXPECT_EQ(d.GetTimeSpan(), 30.0);
  d.m_param.nMode = 2;
  EXPECT_EQ(d.GetTimeSpan(), 30.0);
  d.m_param.nMode = 4;
  EXPECT_EQ(d.GetTimeSpan(), 10.0);
}

// The program's controller is the time column's provider: a time column
// takes its current decimals and span.
TEST(TimeColumnSettings, TheControllerProvidesTheTimeColumn) {
  // The global controller has to be the registered provider, or changing its mode below would not
  // reach the column.
  ASSERT_EQ(GetTimeSettings(), &theCollectManager);
  // The controller is shared by the whole test program, so its mode is saved here and put back at
  // the end.
  const int mode = theCollectManager.m_param.nMode;
  theCollectManager.m_param.nMode = 3;  // photogate: 7 decimals, 30 s
  CDataItem time;
  time.SetType(DT_TIME);
  EXPECT_EQ(time.GetDecimals(), 7);
  EXPECT_EQ(time.GetMax(), 30.0);
  theCollectManager.m_param.nMode = mode;
}

}  // namespace
