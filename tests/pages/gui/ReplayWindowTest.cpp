// The replay window driven by its buttons in stepped time over a history
// group shown by a chart, a table and a meter: a stand-in document passes
// the replay's calls to the windows, as the document passes them to its
// pages, and records them.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "support/AppStandIns.h"
#include "support/FrameTest.h"
#include "acquisition/CollectManager.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/Syslog.h"
#include "app/TempDir.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/StyleSlots.h"
#include "pages/LabWndRules.h"
#include "pages/ReplayDlg.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/ReplayWindow.h"
#include "platform/afx/Clock.h"
#include "platform/win/Profile.h"

namespace {

// Lets the three windows have an owner without a real page. Only RemoveWindow has an effect,
// destroying the window it is given; the title is always empty.
class CStandInPage : public ILabPage {
 public:
  void SelectWindow(CLabWnd*) override {}
  void RemoveWindow(CLabWnd* pWnd) override { pWnd->Destroy(); }
  void RecalcLayout() override {}
  void SendFrameCommand(UINT) override {}
  std::string GetDocumentTitle() override { return std::string(); }
  void HighlightGridRow(int) override {}
};

// The document as the replay sees it: every call recorded and handed to
// the page's windows.
class CReplayPageDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
  void SetReplayGroup(CDataGroup* group) override {
    // Recorded before it is forwarded, as "group 历史1" when a replay starts and "group null" when
    // it stops, so tests can compare plain strings.
    calls.push_back(group == nullptr ? "group null" : "group " + group->GetName());
    for (CLabWnd* w : windows) w->OnReplayGroup(group);
  }
  void ShowReplayRange(CDataGroup* group, long oldLast, long newLast) override {
    // Both numbers are row indices, and an old last of -1 means no row was shown yet: "range -1 2"
    // covers rows 0, 1 and 2, and "range 2 3" adds row 3 alone.
    calls.push_back("range " + std::to_string(oldLast) + " " + std::to_string(newLast));
    for (CLabWnd* w : windows) w->OnReplayStep(group, oldLast, newLast);
  }
  std::string Last() const { return calls.empty() ? "" : calls.back(); }
  std::vector<std::string> calls;
  // Not owned: the frame deletes these windows as its children. The list must be emptied before
  // the frame goes, or a later replay call would run through dangling pointers.
  std::vector<CLabWnd*> windows;
};

class CQuietMessages : public IMessageService {
 public:
  // Answers at once, so a message can never hold a test in a modal box.
  int Show(const std::string&, UINT) override { return IDOK; }
};

constexpr int kRows = 21;  // 0, 0.1, … 2 s

class ReplayWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the members null, yet gtest still calls TearDown, which therefore checks
    // for wx first.
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    ResetStyleSlots();
    SetMessageService(&m_messages);
    theApp.SetActiveDocument(&m_doc);
    theApp.SetRunState(0);
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    CDataGroup* live = theDataManager.GetLiveGroup();
    std::vector<double> times, forces;
    for (int i = 0; i < kRows; ++i) {
      // The divisor is a double because i / 10 would give whole seconds. Row 3 gets time 0.3 and
      // force 7.5, the value the meter is later expected to show.
      times.push_back(i / 10.0);
      forces.push_back(i * 2.5);
    }
    live->GetItem(0)->AssignValues(times);
    live->GetItem(1)->AssignValues(forces);
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
    // The live group keeps index 0 and the new history group follows it, the same order the replay
    // window's list is checked for.
    m_history = theDataManager.GetGroup(1);
    CDataItem* t = m_history->GetItem(0);
    CDataItem* f = m_history->GetItem(1);

    m_frame = wxtest::ShowFrame("main", wxSize(900, 700));
    m_chart = new CLabChart(0);
    m_chart->SetOwnerPage(&m_page);
    ASSERT_TRUE(m_chart->Create(wxRect(0, 0, 500, 400), m_frame, 1000));
    // Clears the chart first so that force is its one Y item, the series ChartPoints counts.
    m_chart->RemoveAllItems();
    m_chart->SetXItem(t);
    m_chart->ShowYItem(f, TRUE);
    m_grid = new CLabGrid(0);
    m_grid->SetOwnerPage(&m_page);
    ASSERT_TRUE(m_grid->Create(wxRect(500, 0, 400, 400), m_frame, 1001));
    m_grid->ShowItem(f, TRUE);
    m_meter = new CLabMeter(0);
    m_meter->SetOwnerPage(&m_page);
    ASSERT_TRUE(m_meter->Create(wxRect(0, 400, 400, 300), m_frame, 1002));
    m_meter->SetStyle(CLabMeter::STYLE_TEXT);
    m_meter->SetDataItem(f);
    m_doc.windows = {m_chart, m_grid, m_meter};
    wxtest::RunLoop(30);
    // From here the clock stands still unless a test advances it, so the replay time is exactly
    // the sum of the steps and the due rows can be worked out by hand.
    ClockUseStepped(1'000'000, false);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    // Goes first, while the document, its windows and the data still exist: stopping a running
    // replay calls the document, which passes the call on to the windows.
    DestroyReplayWindow();
    m_doc.windows.clear();
    wxtest::DestroyFrame(m_frame);
    ClockUseWall();
    theCollectManager.SetCollectingForTest(FALSE);
    theCollectManager.m_param.nMode = 0;
    theApp.SetRunState(0);
    // The document and the message service are members of the fixture, so the globals must let go
    // of them before it is destroyed.
    theApp.SetActiveDocument(nullptr);
    theDataManager.RemoveAll();
    SetMessageService(nullptr);
  }

  static void Click(CReplayWindow* w, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    // The event goes straight to the replay window, not through the button, so the handler runs
    // even when the button is disabled. The start test relies on this.
    w->GetEventHandler()->ProcessEvent(click);
  }
  static void Slide(CReplayWindow* w, int position) {
    // SetValue sends no event in wx, so the slider event that a user's drag would cause is sent by
    // hand.
    w->GetSlider()->SetValue(position);
    wxCommandEvent slid(wxEVT_SLIDER, CReplayDlg::IDC_SPEED);
    w->GetEventHandler()->ProcessEvent(slid);
  }
  // The clock moves `ms`, then the window's timer fires once.
  static void Tick(CReplayWindow* w, int ms) {
    // The clock must move before the notification, since the step works out the due rows from the
    // time it finds. Widening before the multiplication keeps large values of ms from overflowing
    // an int.
    ClockAdvanceUs(static_cast<ULONGLONG>(ms) * 1000);
    w->GetTimer().Notify();
  }
  // Converted to UTF-8 so that the Chinese labels compare with the literals in this source.
  static std::string Label(wxWindow* w) { return std::string(w->GetLabel().utf8_str()); }
  // Counts what the chart itself holds, not the group's rows: 0 right after a start, kRows again
  // once the replay has ended.
  LONG ChartPoints() { return m_chart->GetChart().GetSeriesGroup(1)->Data().GetPointCount(1); }

  CQuietMessages m_messages;
  CReplayPageDocument m_doc;
  CStandInPage m_page;
  wxFrame* m_frame = nullptr;
  CDataGroup* m_history = nullptr;
  CLabChart* m_chart = nullptr;
  CLabGrid* m_grid = nullptr;
  CLabMeter* m_meter = nullptr;
};

// The stages share one running clock, so each expected row depends on the ticks before it;
// changing one tick shifts all that follow.
TEST_F(ReplayWindowTest, PlayPauseResumeAndTheEndOfTheData) {
  CReplayWindow* w = ShowReplayWindow(m_frame);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(theReplayDlg.GetWindow(), w);
  EXPECT_EQ(w->GetParent(), m_frame);
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(ShowReplayWindow(m_frame), w);  // made once
  ASSERT_EQ(w->GetGroupList()->GetCount(), 2u);
  EXPECT_EQ(w->GetGroupList()->GetSelection(), 0);
  EXPECT_EQ(Label(w->GetStartButton()), "开始");
  EXPECT_FALSE(w->GetStopButton()->IsEnabled());
  EXPECT_EQ(w->GetSlider()->GetValue(), 18);
  EXPECT_EQ(Label(w->GetSpeedLabel()), "1倍");

  // The history group, read from the list when start is pressed.
  w->GetGroupList()->SetSelection(1);
  Click(w, CReplayDlg::IDC_START);
  EXPECT_EQ(theApp.GetRunState(), 2);
  EXPECT_EQ(Label(w->GetStartButton()), "暂停");
  EXPECT_TRUE(w->GetStopButton()->IsEnabled());
  EXPECT_FALSE(w->GetGroupList()->IsEnabled());
  EXPECT_TRUE(w->GetTimer().IsRunning());
  EXPECT_EQ(m_doc.Last(), "group 历史1");
  EXPECT_TRUE(m_chart->IsReplaying());
  EXPECT_TRUE(m_grid->IsReplayingGroup());
  EXPECT_TRUE(m_meter->IsReplaying());
  // Starting only empties the windows; the first rows arrive with the first tick.
  EXPECT_EQ(ChartPoints(), 0);

  Tick(w, 250);  // rows 0 to 2 are due
  EXPECT_EQ(m_doc.Last(), "range -1 2");
  // Row 2, at 0.2 s, is the last one due at 0.25 s, and its force is 2 * 2.5 = 5.
  EXPECT_EQ(m_meter->GetValueText(), "5");
  EXPECT_EQ(ChartPoints(), 2);

  Click(w, CReplayDlg::IDC_START);  // pause
  EXPECT_EQ(Label(w->GetStartButton()), "继续");
  EXPECT_FALSE(w->GetTimer().IsRunning());
  // A paused replay still holds the program's run state; only a stop gives it back.
  EXPECT_EQ(theApp.GetRunState(), 2);
  // Longer than the whole 2 s of data: if the pause counted, the next tick would end the replay
  // instead of showing row 3.
  ClockAdvanceUs(5'000'000);
  Click(w, CReplayDlg::IDC_START);  // resume: the pause does not count
  EXPECT_EQ(Label(w->GetStartButton()), "暂停");
  Tick(w, 100);  // 0.35 s: row 3
  EXPECT_EQ(m_doc.Last(), "range 2 3");
  EXPECT_EQ(m_meter->GetValueText(), "7.5");

  Slide(w, 36);
  EXPECT_EQ(Label(w->GetSpeedLabel()), "100倍");
  Tick(w, 100);  // 10 s later every row is due: the replay ends
  // The tick that reaches the last row also stops the replay, with no click on stop.
  EXPECT_EQ(m_doc.Last(), "group null");
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_FALSE(w->GetTimer().IsRunning());
  EXPECT_EQ(Label(w->GetStartButton()), "开始");
  EXPECT_FALSE(w->GetStopButton()->IsEnabled());
  EXPECT_TRUE(w->GetGroupList()->IsEnabled());
  // The windows show all of the group again.
  EXPECT_EQ(ChartPoints(), kRows);
  EXPECT_FALSE(m_grid->IsReplayingGroup());
  EXPECT_EQ(m_meter->GetValueText(), " ");

  Click(w, CReplayDlg::IDC_SPEED_ONE);
  EXPECT_EQ(w->GetSlider()->GetValue(), 18);
  EXPECT_EQ(Label(w->GetSpeedLabel()), "1倍");
}

// The program's log gets the replay's start and its stop, not a line for
// each of the steps (the timer steps every 10 ms) of the windows.
TEST_F(ReplayWindowTest, TheLogHoldsTheStartAndTheStopNotTheSteps) {
  TempDir dir;
  SetProfilePath(dir / "vantrel.ini");
  // The settings are written before Open so that the log starts with them, in the temporary
  // folder.
  WriteProfileString("Log", "FileName", dir / "zub.log");
  WriteProfileInt("Log", "FileCount", 2);
  WriteProfileInt("Log", "Flush", 0);
  theSyslog.Open();
  CReplayWindow* w = ShowReplayWindow(m_frame);
  w->GetGroupList()->SetSelection(1);
  Click(w, CReplayDlg::IDC_START);
  // The data needs about 200 ticks of 10 ms. The limit of 400 makes a replay that never ends fail
  // the next check instead of hanging the test.
  for (int i = 0; i < 400 && theReplayDlg.GetState() == CReplayDlg::STATE_PLAYING; ++i) Tick(w, 10);
  EXPECT_EQ(theReplayDlg.GetState(), CReplayDlg::STATE_STOPPED);  // the end of the data
  EXPECT_EQ(ChartPoints(), kRows);
  theSyslog.Close();
  SetProfilePath("");
  // The messages after their time stamps ("2026-1-2 3:4:5 :").
  const std::string log = ReadFileBytes(dir / "zub.log");
  const std::regex stamp("\\d{4}-\\d+-\\d+ \\d+:\\d+:\\d+ :");
  std::vector<std::string> messages;
  // Index -1 yields the text between the stamps instead of the stamps. The piece before the first
  // stamp is empty and is dropped.
  for (std::sregex_token_iterator it(log.begin(), log.end(), stamp, -1), end; it != end; ++it)
    if (it->length() > 0) messages.push_back(*it);
  // The whole list is compared, so a single extra line from any step fails the test.
  EXPECT_EQ(messages, (std::vector<std::string>{"Replay started: group \"历史1\", 21 rows, speed 1",
                                                 "Replay stopped after 21 of 21 rows"}))
      << log;
}

TEST_F(ReplayWindowTest, StopButtonAndTheCloseBoxStopAShowAgainRefillsTheList) {
  CReplayWindow* w = ShowReplayWindow(m_frame);
  // Nothing was selected, so this plays entry 0, the live group.
  Click(w, CReplayDlg::IDC_START);
  Tick(w, 50);
  Click(w, CReplayDlg::IDC_STOP);
  EXPECT_EQ(m_doc.Last(), "group null");
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_FALSE(w->GetTimer().IsRunning());

  Click(w, CReplayDlg::IDC_START);
  EXPECT_EQ(theApp.GetRunState(), 2);
  w->Close();
  EXPECT_FALSE(w->IsShown());
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_EQ(m_doc.Last(), "group null");
  EXPECT_EQ(theReplayDlg.GetWindow(), w);  // hidden, not destroyed

  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  EXPECT_EQ(ShowReplayWindow(m_frame), w);
  EXPECT_TRUE(w->IsShown());
  // The live group and two history groups: the one added while the window was hidden is listed
  // without making a new window.
  EXPECT_EQ(w->GetGroupList()->GetCount(), 3u);
}

TEST_F(ReplayWindowTest, DestroyingTheWindowStopsAPausedReplayFirst) {
  CReplayWindow* w = ShowReplayWindow(m_frame);
  Click(w, CReplayDlg::IDC_START);
  // The second click on the same button pauses.
  Click(w, CReplayDlg::IDC_START);
  ASSERT_EQ(theReplayDlg.GetState(), CReplayDlg::STATE_PAUSED);
  DestroyReplayWindow();
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_TRUE(theApp.IsIdle());
  EXPECT_EQ(m_doc.Last(), "group null");
  EXPECT_EQ(theReplayDlg.GetWindow(), nullptr);
  // Lets wx finish any deletion it put off, so that the next call meets a window that is really
  // gone.
  wxtest::RunLoop(20);
  DestroyReplayWindow();  // none: nothing

  // The main window's end takes the replay window with it, stopping it.
  w = ShowReplayWindow(m_frame);
  Click(w, CReplayDlg::IDC_START);
  ASSERT_EQ(theApp.GetRunState(), 2);
  // The chart, table and meter die with the frame, so the document must forget them before the
  // stop that the frame's end causes.
  m_doc.windows.clear();
  wxtest::DestroyFrame(m_frame);
  EXPECT_EQ(theReplayDlg.GetWindow(), nullptr);
  EXPECT_EQ(theApp.GetRunState(), 0);
}

TEST_F(ReplayWindowTest, StartIsDisabledWhileRecordingOrInModeFour) {
  CReplayWindow* w = ShowReplayWindow(m_frame);
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  // Sends the update events now; otherwise they would wait for idle time in an event loop this
  // test does not run.
  w->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(w->GetStartButton()->IsEnabled());
  Click(w, CReplayDlg::IDC_START);  // asked again when it runs
  EXPECT_EQ(theReplayDlg.GetState(), CReplayDlg::STATE_STOPPED);
  EXPECT_EQ(theApp.GetRunState(), 1);
  EXPECT_TRUE(m_doc.calls.empty());
  theCollectManager.SetCollectingForTest(FALSE);
  theApp.SetRunState(0);

  // The mode alone disables the button, with nothing being recorded, and setting it back enables
  // the button again.
  theCollectManager.m_param.nMode = 4;
  w->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(w->GetStartButton()->IsEnabled());
  theCollectManager.m_param.nMode = 0;
  w->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(w->GetStartButton()->IsEnabled());
}

}  // namespace
