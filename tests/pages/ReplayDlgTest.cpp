// Replay without its window: the speed table and labels, and the steps over
// groups of known times under a scripted (stepped) clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "support/AppStandIns.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/ReplayDlg.h"
#include "platform/afx/Clock.h"
#include "vantrel_source_dir.h"

namespace {

// What the replay tells the document, one text per call.
class CReplayDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
  void SetReplayGroup(CDataGroup* group) override {
    calls.push_back(group == nullptr ? "group null" : "group " + group->GetName());
  }
  void ShowReplayRange(CDataGroup*, long oldLast, long newLast) override {
    calls.push_back("range " + std::to_string(oldLast) + " " + std::to_string(newLast));
  }
  std::vector<std::string> calls;
};

struct TSpeedCase {
  int position;
  double speed;
  const char* zh;
  const char* en;
};

TEST(ReplaySpeed, TableAndLabels) {
  const TSpeedCase cases[] = {
      {-1, 0.01, "0.01倍", "0.01x"}, {0, 0.01, "0.01倍", "0.01x"}, {4, 0.05, "0.05倍", "0.05x"},
      {8, 0.09, "0.09倍", "0.09x"},  {9, 0.1, "0.1倍", "0.1x"},    {13, 0.5, "0.5倍", "0.5x"},
      {17, 0.9, "0.9倍", "0.9x"},    {18, 1, "1倍", "1x"},         {26, 9, "9倍", "9x"},
      {27, 10, "10倍", "10x"},       {35, 90, "90倍", "90x"},      {36, 100, "100倍", "100x"},
      {37, 100, "100倍", "100x"},
  };
  for (const TSpeedCase& c : cases) {
    EXPECT_DOUBLE_EQ(CReplayDlg::SpeedAt(c.position), c.speed) << c.position;
    EXPECT_EQ(CReplayDlg::SpeedLabel(CReplayDlg::SpeedAt(c.position)), c.zh) << c.position;
  }
  ASSERT_GT(LoadEnglishStrings(VANTREL_SOURCE_DIR "/resources/strings/en_replay.txt"), 0);
  for (const TSpeedCase& c : cases)
    EXPECT_EQ(CReplayDlg::SpeedLabel(CReplayDlg::SpeedAt(c.position)), c.en) << c.position;
  ResetStringTable();
  // Every entry is above the one before it.
  for (int p = 1; p < CReplayDlg::kSpeedCount; ++p)
    EXPECT_GT(CReplayDlg::SpeedAt(p), CReplayDlg::SpeedAt(p - 1)) << p;
}

class ReplayTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSerialClasses();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    theApp.SetActiveDocument(&m_doc);
    theApp.SetRunState(0);
    theCollectManager.SetCollectingForTest(FALSE);
    theCollectManager.m_param.nMode = 0;
    ClockUseStepped(1'000'000, false);
    m_replay.OnInitDialog();
  }
  void TearDown() override {
    m_replay.Stop();
    ClockUseWall();
    theCollectManager.SetCollectingForTest(FALSE);
    theCollectManager.m_param.nMode = 0;
    theApp.SetRunState(0);
    theApp.SetActiveDocument(nullptr);
    theDataManager.RemoveAll();
  }

  static CDataGroup* Live() { return theDataManager.GetLiveGroup(); }
  // The live group with one first column of these values (and the default
  // second column), listed afresh.
  void UseTimes(const std::vector<double>& times) {
    CDataItem* first = Live()->GetItem(0);
    first->AssignValues(times);
    m_replay.FillGroupList();
  }
  // Times 0, 0.1, … 10 s.
  void UseTenSeconds() {
    std::vector<double> times;
    for (int i = 0; i <= 100; ++i) times.push_back(i / 10.0);
    UseTimes(times);
  }
  // `steps` timer steps, the clock moved `ms` before each.
  void Step(int ms, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      ClockAdvanceUs(static_cast<ULONGLONG>(ms) * 1000);
      m_replay.OnTimer();
    }
  }
  std::string LastCall() const { return m_doc.calls.empty() ? "" : m_doc.calls.back(); }

  CReplayDocument m_doc;
  CReplayDlg m_replay;
};

TEST_F(ReplayTest, StartPauseResumeStopStates) {
  UseTenSeconds();
  EXPECT_EQ(m_replay.GetGroupNames(), std::vector<std::string>{LoadStr(IDS_LIVE_GROUP)});
  EXPECT_EQ(m_replay.GetSelection(), 0);
  EXPECT_EQ(m_replay.GetStartText(), "开始");
  EXPECT_TRUE(m_replay.IsStartEnabled());
  EXPECT_FALSE(m_replay.IsStopEnabled());
  EXPECT_TRUE(m_replay.IsGroupListEnabled());

  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);
  EXPECT_EQ(theApp.GetRunState(), 2);
  EXPECT_FALSE(theApp.IsIdle());
  EXPECT_EQ(m_replay.GetTotalRows(), 101);
  EXPECT_EQ(m_replay.GetLastTick(), 1000u);
  EXPECT_TRUE(m_replay.IsTimerRunning());
  EXPECT_EQ(m_doc.calls, std::vector<std::string>{"group " + LoadStr(IDS_LIVE_GROUP)});
  EXPECT_EQ(m_replay.GetStartText(), "暂停");
  EXPECT_TRUE(m_replay.IsStopEnabled());
  EXPECT_FALSE(m_replay.IsGroupListEnabled());

  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PAUSED);
  EXPECT_EQ(theApp.GetRunState(), 2);  // kept while paused
  EXPECT_FALSE(m_replay.IsTimerRunning());
  EXPECT_EQ(m_replay.GetStartText(), "继续");
  EXPECT_TRUE(m_replay.IsStopEnabled());
  EXPECT_FALSE(m_replay.IsGroupListEnabled());

  m_replay.Stop();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_FALSE(m_replay.IsTimerRunning());
  EXPECT_EQ(m_replay.GetShownRows(), 0);
  EXPECT_EQ(LastCall(), "group null");
  EXPECT_EQ(m_replay.GetStartText(), "开始");
  EXPECT_FALSE(m_replay.IsStopEnabled());
  EXPECT_TRUE(m_replay.IsGroupListEnabled());
}

struct TPaceCase {
  int position;  // slider
  int ms;        // clock step before each timer step
  int steps;
  int shown;     // rows due afterwards
};

// Times 0, 0.1, … 10 s: each row about when its time has passed, at the
// slider's speed.
TEST_F(ReplayTest, RowsFollowTheScaledClock) {
  const TPaceCase cases[] = {
      {18, 10, 25, 3},     // speed 1: 0.25 s
      {18, 10, 105, 11},   // 1.05 s
      {9, 10, 250, 3},     // speed 0.1: 25 s of clock for 0.25 s
      {0, 10, 2500, 3},    // speed 0.01: 25 s for 0.25 s
      {0, 10, 10500, 11},  // 105 s for 1.05 s
      {36, 25, 1, 26},     // speed 100: 2.5 s after 25 ms
      {27, 100, 3, 31},    // speed 10: 3 s after 300 ms
  };
  for (const TPaceCase& c : cases) {
    UseTenSeconds();
    m_doc.calls.clear();
    m_replay.SetSliderPos(c.position);
    m_replay.OnStartButton();
    Step(c.ms, c.steps);
    EXPECT_EQ(m_replay.GetShownRows(), c.shown) << c.position << " " << c.steps;
    EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);
    // Every step is sent, also one without new rows (equal indices).
    EXPECT_EQ(static_cast<int>(m_doc.calls.size()), 1 + c.steps) << c.position;
    m_replay.Stop();
  }
}

TEST_F(ReplayTest, StepsSendTheRangeOfNewRows) {
  UseTenSeconds();
  m_replay.OnStartButton();
  Step(5);  // 0.005 s: row 0
  EXPECT_EQ(LastCall(), "range -1 0");
  Step(5);  // nothing new: equal indices
  EXPECT_EQ(LastCall(), "range 0 0");
  Step(300);  // 0.31 s: rows 1 to 3
  EXPECT_EQ(LastCall(), "range 0 3");
}

TEST_F(ReplayTest, PausedTimeDoesNotCount) {
  UseTenSeconds();
  m_replay.OnStartButton();
  Step(10, 10);
  const double before = m_replay.GetReplayTime();
  EXPECT_NEAR(before, 0.1, 1e-9);
  m_replay.OnStartButton();  // pause
  ClockAdvanceUs(5'000'000);
  m_replay.OnTimer();  // a step still queued changes nothing
  EXPECT_DOUBLE_EQ(m_replay.GetReplayTime(), before);
  m_replay.OnStartButton();  // resume
  EXPECT_EQ(m_replay.GetLastTick(), CReplayDlg::TickCount());
  Step(10);
  EXPECT_NEAR(m_replay.GetReplayTime(), 0.11, 1e-9);
  EXPECT_EQ(m_replay.GetShownRows(), 2);
}

TEST_F(ReplayTest, TickCountWrapGivesTheSmallDifference) {
  // 5 ms before the 32-bit tick count wraps.
  ClockUseStepped((0x100000000ULL - 5) * 1000, false);
  EXPECT_EQ(CReplayDlg::TickCount(), 0xFFFFFFFBu);
  UseTenSeconds();
  m_replay.OnStartButton();
  Step(20);
  EXPECT_EQ(CReplayDlg::TickCount(), 15u);
  EXPECT_NEAR(m_replay.GetReplayTime(), 0.02, 1e-12);
  EXPECT_EQ(m_replay.GetShownRows(), 1);
}

TEST_F(ReplayTest, SpeedChangeWhilePlayingCountsFromTheNextStep) {
  UseTenSeconds();
  m_replay.OnStartButton();
  Step(10, 10);
  EXPECT_NEAR(m_replay.GetReplayTime(), 0.1, 1e-9);
  m_replay.SetSliderPos(27);  // 10
  EXPECT_EQ(m_replay.GetSpeedText(), "10倍");
  Step(10);
  EXPECT_NEAR(m_replay.GetReplayTime(), 0.2, 1e-9);
  m_replay.OnSpeedOne();
  EXPECT_EQ(m_replay.GetSliderPos(), 18);
  Step(10);
  EXPECT_NEAR(m_replay.GetReplayTime(), 0.21, 1e-9);
}

TEST_F(ReplayTest, EndOfTheDataStopsWithoutAStep) {
  UseTimes({0, 0.1, 0.2});
  m_replay.OnStartButton();
  Step(50);
  EXPECT_EQ(LastCall(), "range -1 0");
  Step(200);  // rows 1 and 2 come due: the replay ends instead
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_FALSE(m_replay.IsTimerRunning());
  const std::vector<std::string> expected = {"group " + LoadStr(IDS_LIVE_GROUP), "range -1 0",
                                             "group null"};
  EXPECT_EQ(m_doc.calls, expected);
  Step(10);  // a step still queued
  EXPECT_EQ(m_doc.calls, expected);
  EXPECT_EQ(m_replay.GetStartText(), "开始");
}

TEST_F(ReplayTest, GroupWithoutColumnsRunsUntilStopped) {
  Live()->RemoveAll(FALSE);
  m_replay.FillGroupList();
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetTotalRows(), 0);
  Step(1000, 20);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);
  EXPECT_EQ(m_doc.calls.size(), 1u);  // no steps sent
  m_replay.Stop();
  EXPECT_EQ(LastCall(), "group null");
}

struct TMissingCase {
  const char* name;
  std::vector<double> times;
  int ms;          // one step
  int shown;       // rows due after it; the length: the replay ended
};

// A missing time comes due with the row before it (row 0: at once), so it
// never holds back the rows after it nor the end of the replay.
TEST_F(ReplayTest, MissingTimesComeDueWithTheRowBefore) {
  const double kMissing = MISSING_VALUE;
  const TMissingCase cases[] = {
      {"inside", {0, kMissing, 0.5, 1.0}, 10, 2},
      {"first", {kMissing, 0.5, 1.0}, 10, 1},
      {"two", {0, kMissing, kMissing, 0.5}, 10, 3},
      {"before a later row", {0, 0.1, kMissing, 0.5}, 200, 3},
      {"last", {0, 0.1, kMissing}, 200, 3},
  };
  for (const TMissingCase& c : cases) {
    UseTimes(c.times);
    m_doc.calls.clear();
    m_replay.OnStartButton();
    Step(c.ms);
    if (c.shown == static_cast<int>(c.times.size())) {
      EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED) << c.name;
      EXPECT_EQ(LastCall(), "group null") << c.name;
    } else {
      EXPECT_EQ(m_replay.GetShownRows(), c.shown) << c.name;
      EXPECT_EQ(LastCall(), "range -1 " + std::to_string(c.shown - 1)) << c.name;
    }
    Step(2000);  // past every time: the replay has ended
    EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED) << c.name;
    m_replay.Stop();
  }
}

TEST_F(ReplayTest, TextFirstColumnWithoutNumbersEndsAtOnce) {
  CDataItem* first = Live()->GetItem(0);
  first->SetType(DT_TEXT, TRUE);
  for (int i = 0; i < 3; ++i) first->GetDataType()->SetTextAt(first, i, "abc");
  m_replay.FillGroupList();
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetTotalRows(), 3);
  Step(10);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 0);
}

TEST_F(ReplayTest, StartTakesTheListedGroupOnlyWhileItExists) {
  UseTimes({0, 1, 2});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  m_replay.FillGroupList();
  ASSERT_EQ(m_replay.GetGroupNames().size(), 3u);
  const std::string second = m_replay.GetGroupNames()[2];
  m_replay.SetSelection(1);
  theDataManager.DeleteGroupAt(1);
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_TRUE(m_doc.calls.empty());
  // The list was refilled with the groups that are left.
  const std::vector<std::string> left = {LoadStr(IDS_LIVE_GROUP), second};
  EXPECT_EQ(m_replay.GetGroupNames(), left);
  // The selection now names a group that exists.
  m_replay.SetSelection(1);
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);
  EXPECT_EQ(m_replay.GetGroup(), theDataManager.GetGroup(1));
}

TEST_F(ReplayTest, RemovingTheGroupOrItsFirstColumnStopsTheReplay) {
  UseTimes({0, 1, 2});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  m_replay.FillGroupList();
  m_replay.SetSelection(1);
  m_replay.OnStartButton();
  ASSERT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);
  theDataManager.DeleteGroupAt(1);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_EQ(LastCall(), "group null");
  EXPECT_EQ(m_replay.GetGroup(), nullptr);

  // The first column alone, while paused.
  m_replay.FillGroupList();
  m_replay.OnStartButton();
  m_replay.OnStartButton();
  ASSERT_EQ(m_replay.GetState(), CReplayDlg::STATE_PAUSED);
  Live()->RemoveItemAt(0, TRUE);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(LastCall(), "group null");

  // Removing another column keeps it playing.
  UseTimes({0, 1, 2});
  m_replay.OnStartButton();
  Live()->AddItem(std::make_unique<CDataItem>(Live(), DT_NUMBER));
  Live()->RemoveItemAt(Live()->GetItemCount() - 1, TRUE);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_PLAYING);

  // The data emptied without notices: the next step stops, reading nothing
  // of what is gone.
  theDataManager.RemoveAll();
  m_doc.calls.clear();
  Step(10);
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(m_doc.calls, std::vector<std::string>{"group null"});
}

TEST_F(ReplayTest, StartIsRefusedWhileRecordingOrInModeFour) {
  UseTenSeconds();
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  EXPECT_FALSE(m_replay.IsStartEnabled());
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 1);  // the recording's
  m_replay.Stop();                     // the stop button is disabled; nothing either
  EXPECT_EQ(theApp.GetRunState(), 1);
  EXPECT_TRUE(m_doc.calls.empty());
  theCollectManager.SetCollectingForTest(FALSE);
  theApp.SetRunState(0);

  theCollectManager.m_param.nMode = 4;
  EXPECT_FALSE(m_replay.IsStartEnabled());
  m_replay.OnStartButton();
  EXPECT_EQ(m_replay.GetState(), CReplayDlg::STATE_STOPPED);
  theCollectManager.m_param.nMode = 0;
  EXPECT_TRUE(m_replay.IsStartEnabled());
}

}  // namespace
