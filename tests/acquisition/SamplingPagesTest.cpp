// The sampling-page models: what each bar accepts, the texts, the trigger
// threshold, the photogate entries and radios, and applying only on the
// page that is showing.
#include <gtest/gtest.h>

#include "acquisition/ControllerFixture.h"
#include "acquisition/SamplingPages.h"
#include "base/StringIds.h"
#include "base/StringTable.h"

using namespace sensortest;

namespace {

class SamplingPagesTest : public ControllerFixture {};

// The cases sit on both sides of each change of unit: below 1 s the text is in milliseconds, 100 s
// still reads as seconds while 120 s reads as 2 minutes, and 5400 s stays at 90 minutes where 7200
// s becomes 2 hours.
TEST(SamplingTextsTest, TimeTextAtEachUnitsEdge) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (Case c : {Case{0.1, "100毫秒"}, Case{0.5, "500毫秒"}, Case{1, "1秒"}, Case{100, "100秒"},
                 Case{120, "2分钟"}, Case{5400, "90分钟"}, Case{7200, "2小时"}})
    EXPECT_EQ(FormatTimeText(c.seconds), c.text) << c.seconds;
  // The second half of the text is the reciprocal of the rate: 1/3125 = 0.00032 and 1/0.008 = 125,
  // printed without an exponent or trailing zeros.
  EXPECT_EQ(FormatRateText(10), "10点/秒，即0.1秒/点");
  EXPECT_EQ(FormatRateText(3125), "3125点/秒，即0.00032秒/点");
  EXPECT_EQ(FormatRateText(0.008), "0.008点/秒，即125秒/点");
  EXPECT_EQ(DoubleToString(1.0 / 3), "0.333333");
  EXPECT_EQ(FloatToString(12500.0f), "12500");
}

// The last two arguments are the limits, and the result is held within them: a step right at 35 of
// 35 stays there, and position 5 with limits 17 to 27 comes out as 17.
TEST(SamplingTextsTest, ScrollSteps) {
  EXPECT_EQ(GetScrollTarget(SCROLL_LINE_RIGHT, 20, 0, 35), 21);
  EXPECT_EQ(GetScrollTarget(SCROLL_LINE_RIGHT, 35, 0, 35), 35);
  EXPECT_EQ(GetScrollTarget(SCROLL_PAGE_LEFT, 0, 0, 35), 0);
  EXPECT_EQ(GetScrollTarget(SCROLL_LINE_LEFT, 5, 0, 35), 4);
  EXPECT_EQ(GetScrollTarget(SCROLL_THUMB, 5, 17, 27), 17);
}

TEST_F(SamplingPagesTest, TimerBarsAtTheBandsEndsAndAtThePointLimit) {
  // No sensors: the whole table.
  {
    CTimerPageModel page(M(), TTimerModeSetting{});
    EXPECT_EQ(page.GetBandMin(), 0.001f);
    EXPECT_EQ(page.GetBandMax(), 12500.0f);
    EXPECT_TRUE(page.IsRateBarEnabled());
    // The point at time zero counts too: 20 s at 10 points per second gives 20 * 10 + 1 = 201.
    EXPECT_EQ(page.GetPointsText(), "201");
    EXPECT_EQ(page.GetAverageText(), "每采20点求平均值");
    EXPECT_EQ(page.GetTimeText(), "20秒");
  }
  // The low-rate type 11 recommends 1 to 100 points per second.
  SetDetected({11, 0, 0, 0});
  Add(11);
  TTimerModeSetting setting;
  setting.nRateRow = 24;  // 100/s
  setting.nTimeRow = 12;  // 15 s
  CTimerPageModel page(M(), setting);
  EXPECT_TRUE(page.MoveRate(24));
  // A refused move returns FALSE and leaves the row as it was; the advice then names the limit of
  // the band, not the rate that was asked for.
  EXPECT_FALSE(page.MoveRate(25));  // 200 above the band
  EXPECT_EQ(page.GetAdvice(), "当前选择的传感器所支持的最大频率为: 100.");
  EXPECT_EQ(page.GetSetting().nRateRow, 24);
  EXPECT_TRUE(page.MoveRate(15));   // 1/s, the band's floor
  EXPECT_FALSE(page.MoveRate(14));  // 0.8
  EXPECT_EQ(page.GetAdvice(), "当前选择的传感器所支持的最小频率为: 1.");
  EXPECT_EQ(page.GetSetting().nRateRow, 15);

  // 100 points per second: 600 s would give 60001 points.
  ASSERT_TRUE(page.MoveRate(24));
  EXPECT_FALSE(page.MoveTime(33));
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_TIME_TOO_MANY_POINTS));
  EXPECT_EQ(page.GetSetting().nTimeRow, 12);
}

TEST_F(SamplingPagesTest, TimerPointLimit) {
  TTimerModeSetting setting;
  setting.nRateRow = 24;  // 100/s
  setting.nTimeRow = 12;
  CTimerPageModel page(M(), setting);
  EXPECT_TRUE(page.MoveTime(24));   // 100 s: 10001 points
  EXPECT_TRUE(page.MoveTime(27));   // 240 s: 24001
  EXPECT_FALSE(page.MoveTime(33));  // 600 s: 60001
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_TIME_TOO_MANY_POINTS));
  EXPECT_EQ(page.GetSetting().nTimeRow, 27);
  // The point limit is checked from either bar, each with its own advice: 200 * 240 + 1 = 48001
  // points is refused here although 200/s alone fits the band without sensors.
  EXPECT_FALSE(page.MoveRate(25));  // 200/s for 240 s
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_RATE_TOO_MANY_POINTS));
  page.SetTimeLimited(FALSE);
  EXPECT_EQ(page.GetTimeText(), "");
  page.SetAverage(FALSE);
  EXPECT_EQ(page.GetAverageText(), "");
  page.SetSampleAtZero(FALSE);
  // The count still follows the time row after the time limit is switched off: 240 s at 100/s is
  // 24000, one less than before because the point at zero is gone.
  EXPECT_EQ(page.GetPointsText(), "24000");
}

TEST_F(SamplingPagesTest, TriggerPageWithoutSensorsAndInKindTwo) {
  TTriggerModeSetting setting;
  setting.nKind = 1;
  {
    CTriggerPageModel page(M(), setting);
    EXPECT_FALSE(page.HasSensors());
    // The setting asked for kind 1, but with no sensor to trigger on the model falls back to kind
    // 0.
    EXPECT_EQ(page.GetSetting().nKind, 0);
    std::string message;
    // The page counts as showing, so it has to refuse and say why; a page that is not showing
    // would let the sheet close.
    EXPECT_FALSE(page.Apply(TRUE, &message));
    EXPECT_EQ(message, LoadStr(IDS_CHOOSE_TRIGGER));
  }
  SetDetected({4, 0, 0, 0});
  Add(4);
  setting.nRateRow = 27;  // 1000/s
  setting.nTimeRow = 12;
  setting.dThreshold = -0.5;
  CTriggerPageModel page(M(), setting);
  ASSERT_EQ(page.GetSensorEntries().size(), 1u);
  EXPECT_EQ(page.GetSensorEntries()[0], "力(CH1)");
  EXPECT_EQ(page.GetSelection(), 0);
  EXPECT_EQ(page.GetDecimals(), 2);
  EXPECT_EQ(page.GetUnit(), "N");
  EXPECT_EQ(page.GetConditionEntries(), (std::vector<std::string>{"增加到", "减少到"}));
  EXPECT_FALSE(page.MoveTime(30));  // 420 s at 1000/s
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_TIME_TOO_MANY_POINTS));
  // The refused move left the 15 s row in place: 15 * 1000 + 1 = 15001.
  EXPECT_EQ(page.GetPointsText(), "15001");

  // Kind 2: the threshold turns positive, any span goes, the count is unknown.
  page.SetKind(CTriggerPageModel::kKindChange);
  EXPECT_EQ(page.GetThreshold(), 0.5);
  EXPECT_FALSE(page.IsConditionEnabled());
  EXPECT_EQ(page.GetConditionEntries(), (std::vector<std::string>{"每变化"}));
  // Row 44 is two hours, which at 1000/s would be 7200001 points; kind 2 takes it because its
  // point limit does not apply, while kind 0 has just refused 420 s.
  EXPECT_TRUE(page.MoveTime(44));
  EXPECT_EQ(page.GetPointsText(), LoadStr(IDS_POINTS_UNKNOWN));
  EXPECT_FALSE(page.MoveRate(28));  // the bar ends at 1000/s
  EXPECT_EQ(page.GetTimeText(), "2小时");

  // The threshold's sign in kind 2.
  page.SetThreshold(0.01);
  EXPECT_TRUE(page.StepThreshold(-1));
  EXPECT_EQ(page.GetThreshold(), 0.0);
  // Stepping and typing treat a negative value differently in kind 2: a step below zero is refused
  // and the value stays 0, while a typed -3 is turned into 3, each with its own advice.
  EXPECT_FALSE(page.StepThreshold(-1));
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_THRESHOLD_NEGATIVE));
  EXPECT_EQ(page.GetThreshold(), 0.0);
  page.SetThreshold(-3.0);
  EXPECT_EQ(page.GetThreshold(), 3.0);
  EXPECT_EQ(page.GetAdvice(), LoadStr(IDS_THRESHOLD_TYPED_NEGATIVE));
  // Other kinds step below zero.
  page.SetKind(0);
  page.SetThreshold(0.0);
  // One step is the last displayed decimal: with two decimals it is 0.01, so one step down from 0
  // gives -0.01.
  EXPECT_TRUE(page.StepThreshold(-1));
  EXPECT_DOUBLE_EQ(page.GetThreshold(), -0.01);
}

TEST_F(SamplingPagesTest, PhotogateEntriesWithOneAndTwoGates) {
  SetDetected({2, 2, 0, 0});
  Add(2);
  {
    CGDMPageModel page(M(), TGDMModeSetting{});
    ASSERT_EQ(page.GetEntries().size(), 1u);
    EXPECT_EQ(page.GetEntries()[0].strText, "光电门(CH1)");
    EXPECT_EQ(page.GetSelection(), 0);  // -1 is not offered: the first entry
    page.SaveControls();
    EXPECT_EQ(page.GetSetting().nSensor, 0);
  }
  Add(2);
  TGDMModeSetting setting;  // sensor -1
  CGDMPageModel page(M(), setting);
  // Two gates add a third entry with the data -1, which is what the default setting holds, so that
  // entry is selected.
  ASSERT_EQ(page.GetEntries().size(), 3u);
  EXPECT_EQ(page.GetEntries()[1].strText, "光电门(CH2)");
  EXPECT_EQ(page.GetEntries()[1].nData, 1);
  EXPECT_EQ(page.GetEntries()[2].strText, LoadStr(IDS_GATES_ON_THEIR_OWN));
  EXPECT_EQ(page.GetEntries()[2].nData, -1);
  EXPECT_EQ(page.GetSelection(), 2);
  page.Select(1);
  page.SaveControls();
  EXPECT_EQ(page.GetSetting().nSensor, 1);

  // Radios: the projectile mode stands alone.
  for (int m = 0; m < 4; ++m) EXPECT_EQ(page.IsSubModeEnabled(m), m != 3) << m;
  page.SetSubMode(3);
  for (int m = 0; m < 4; ++m) EXPECT_EQ(page.IsSubModeEnabled(m), m == 3) << m;
  page.MoveRate(35);
  EXPECT_EQ(page.GetSetting().nRateRow, 35);
}

// A force sensor is detected but no photogate, so the entry list is empty and modes 1 and 2 are
// off, while mode 0 stays available.
TEST_F(SamplingPagesTest, PhotogateRadiosWithoutTimers) {
  SetDetected({4, 0, 0, 0});
  Add(4);
  CGDMPageModel page(M(), TGDMModeSetting{});
  EXPECT_TRUE(page.GetEntries().empty());
  EXPECT_TRUE(page.IsSubModeEnabled(0));
  EXPECT_FALSE(page.IsSubModeEnabled(1));
  EXPECT_FALSE(page.IsSubModeEnabled(2));
  EXPECT_FALSE(page.IsGDMRateBarEnabled());
}

TEST_F(SamplingPagesTest, ApplyOnlyOnTheShowingPage) {
  SetDetected({4, 0, 0, 0});
  Add(4);
  ASSERT_EQ(M().GetMode(), 0);
  TTriggerModeSetting trigger;
  trigger.nRateRow = 18;
  CTriggerPageModel triggerPage(M(), trigger);
  CTimerPageModel timerPage(M(), M().m_timerSetting);
  // The move changes the page's own setting; the measurement's setting keeps its old row until the
  // page is applied while showing.
  ASSERT_TRUE(timerPage.MoveRate(23));
  CRecPageModel recPage(M(), TManualColumns{});
  std::string message;
  // Not showing: nothing changes, and the sheet may close.
  EXPECT_TRUE(triggerPage.Apply(FALSE, &message));
  EXPECT_TRUE(recPage.Apply(FALSE, &message));
  EXPECT_EQ(M().GetMode(), 0);
  // The fixture's own row must differ from 18, or this check and the one after applying would
  // prove nothing.
  EXPECT_NE(M().m_triggerSetting.nRateRow, 18);
  EXPECT_TRUE(timerPage.Apply(FALSE, &message));
  EXPECT_NE(M().m_timerSetting.nRateRow, 23);
  // Showing: the mode and its record.
  EXPECT_TRUE(triggerPage.Apply(TRUE, &message)) << message;
  EXPECT_EQ(M().GetMode(), 1);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 18);
  EXPECT_TRUE(timerPage.Apply(TRUE, &message)) << message;
  EXPECT_EQ(M().GetMode(), 0);
  EXPECT_EQ(M().m_timerSetting.nRateRow, 23);
  EXPECT_TRUE(recPage.Apply(TRUE, &message)) << message;
  EXPECT_EQ(M().GetMode(), 2);
}

}  // namespace
