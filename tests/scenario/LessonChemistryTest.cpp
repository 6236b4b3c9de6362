// The chemistry lesson's runs walked again in the real program, as the
// teacher met them, on the simulated collector with a pH sensor on CH1 and
// a temperature sensor on CH2: the titration template from the first
// start, its page saved and opened again and again (the split between the
// table and the meters), a manual run after a fixed-rate one answered "No"
// to clearing, the volume typed at each manual record through "保存采集数据"
// and the next run, and 3-s trigger runs and a replay with the charts'
// time axis. The suite LessonChemistryWmTest walks it in Chinese, the
// suite LessonChemistryInEnglishWmTest in English (the language chosen
// from the menu and the program started again); each runs in a process of
// its own, under a window manager on a screen of 1366 x 768 as the
// lesson's.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/gui/SamplingSheet.h"
#include "app/DocCommandRules.h"
#include "app/ZubApp.h"
#include "app/gui/DlgNew.h"
#include "app/gui/FrameBars.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/DataEntryDialogs.h"
#include "pages/PageLayout.h"
#include "pages/ReplayDlg.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabSplitterWnd.h"
#include "pages/gui/ReplayWindow.h"
#include "scenario/WalkSteps.h"
#include "scenario/Walkthrough.h"
#include "widgets/gui/GuiText.h"
#include "WxTestSupport.h"

namespace fs = std::filesystem;
using walk::Program;
using walk::RunFor;
using walk::WaitUntil;

// Named, not anonymous: the checked builds compile this file in one unit
// with the walk's, whose helpers have the same names.
namespace chemistry_lesson {

using walk::TableRowsOf;

constexpr int kPH = 6;
constexpr int kTemperature = 19;

std::string Lang() { return IsInterfaceEnglish() ? "en" : "zh"; }
std::string TemplateName() { return IsInterfaceEnglish() ? "Acid-base titration" : "酸碱中和滴定"; }

wxAuiToolBar* ExperimentBar() { return Program().Frame()->GetShell().GetBars().GetExperimentBar(); }
CDataGroup* Live() { return theDataManager.GetLiveGroup(); }
CDataItem* Time() { return Live()->GetTimeItem(); }
int LiveRows() { return Time() != nullptr ? Time()->GetCount() : 0; }
CLabPage& Page() { return Program().View()->GetPage(); }

CDataItem* SensorColumn(int type) {
  for (CDataItem* item : Live()->GetItems())
    if (item->GetType() == DT_SENSOR && item->GetSensorType() == type) return item;
  return nullptr;
}

std::vector<double> Values(CDataItem* item) {
  std::vector<double> values;
  for (int r = 0; r < item->GetCount(); ++r) values.push_back(item->GetValue(r));
  return values;
}

bool CollectorReady(int sensors) {
  CCollectKavo& collector = theCollectManager.GetCollector();
  return collector.IsOpen() && theCollectManager.GetSensorCount() == sensors &&
         collector.GetWorkerState() == CCollectKavo::WS_COLLECTING && collector.GetPendingMask() == 0;
}

// The splitter that stacks the table above the meters, and its rows'
// heights.
CLabSplitterWnd* Stack() {
  for (CLabSplitterWnd* s : Page().GetSplitters())
    if (s->Record().nFlags == SPLIT_STACK && s->GetRowCount() == 2) return s;
  return nullptr;
}
std::pair<int, int> SplitRows() {
  CLabSplitterWnd* s = Stack();
  if (s == nullptr) return {-1, -1};
  return {s->GetRowInfo(0).nCurSize, s->GetRowInfo(1).nCurSize};
}

// The page's charts over the live time column.
std::vector<CLabChart*> TimeCharts() {
  std::vector<CLabChart*> charts;
  for (CLabWnd* w : Page().GetWindows(PAGE_KIND_CHART)) {
    auto* chart = static_cast<CLabChart*>(w);
    if (chart->GetXItem() != nullptr && chart->GetXItem() == Time()) charts.push_back(chart);
  }
  return charts;
}

// The hand-entry dialog of a manual record: `typed` in its first line, OK.
walk::TDialogStep TypeAtTheRecord(const std::string& typed, bool* asked) {
  return {"hand entry " + typed, [](wxDialog* d) { return dynamic_cast<CDlgInputItem*>(d) != nullptr; },
          [typed, asked](wxDialog* d, int) {
            *asked = true;
            static_cast<CDlgInputItem*>(d)->GetEdit(0)->SetValue(wxString::FromUTF8(typed));
            walk::PressButton(d, wxID_OK);
            return true;
          }};
}

class LessonChemistryWmTest : public walk::WalkTest {
 protected:
  static void SetUpTestSuite() {
    walk::UseSensors("6,19");
    WalkTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    WalkTest::TearDownTestSuite();
    if (wxtest::IsWxStarted()) walk::UseSensors("1,5");
  }

  void FirstStartWithTheTitration();
  void TheSplitThroughSavesAndOpenings();
  void NoToClearingKeepsTheRowsBefore();
  void TypedVolumesGoWithTheirRun();
  void TheTimeAxisThroughTriggerRunsAndAReplay();

  // The file the lesson saves.
  static fs::path File() {
    return Program().Dir() / "files" / (IsInterfaceEnglish() ? "titration.kavo" : "滴定.kavo");
  }
  // Toolbar "开始"; back once the collector's worker runs the recording.
  static void Start() {
    ASSERT_TRUE(Program().ClickTool(ExperimentBar(), ID_ACQ_START));
    ASSERT_TRUE(WaitUntil([] {
      return theCollectManager.IsRunning() && theCollectManager.GetCollectParam().bRunning != 0;
    }, 5000));
  }
  static void Stop() {
    if (theCollectManager.IsRunning()) ASSERT_TRUE(Program().ClickTool(ExperimentBar(), ID_ACQ_STOP));
    ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 20000));
    RunFor(400);
  }
  // Toolbar "记录" in a manual run, the volume typed when the record asks
  // for it. Whether it asked.
  static bool Record(const std::string& typed = {}) {
    bool asked = false;
    if (!typed.empty()) Program().ExpectDialog(TypeAtTheRecord(typed, &asked));
    const int before = theApp.GetCurRecord();
    EXPECT_TRUE(Program().ClickTool(ExperimentBar(), ID_ACQ_RECORD));
    EXPECT_TRUE(WaitUntil([&] { return theApp.GetCurRecord() > before; }, 5000));
    RunFor(100);
    return asked;
  }
};

class LessonChemistryInEnglishWmTest : public LessonChemistryWmTest {};

// ---- the steps

// The first start: the new-experiment dialog, the titration template
// picked from its tab, OK; then the collector's sensors identified from
// the menu, the temperature sensor beside the template's pH sensor.
void LessonChemistryWmTest::FirstStartWithTheTitration() {
  walk::CProgram& p = Program();
  std::string chosen;
  // The template's name in the language the program started in.
  p.ExpectDialog({"new experiment", [](wxDialog* d) { return dynamic_cast<CDlgNew*>(d) != nullptr; },
                  [&chosen](wxDialog* d, int look) {
                    chosen = walk::PickTemplate(static_cast<CDlgNew*>(d), TemplateName(), true);
                    if (chosen.empty() && look < 100) return false;
                    walk::PressButton(d, chosen.empty() ? wxID_CANCEL : wxID_OK);
                    return true;
                  }});
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(chosen, TemplateName());
  ASSERT_EQ(p.Doc().GetTitle(), TemplateName());
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.GetCollector().IsOpen(); }, 30000));
  ASSERT_TRUE(p.Menu(ID_AUTO_IDENTIFY));
  ASSERT_TRUE(WaitUntil([] { return CollectorReady(2); }, 30000));
  RunFor(300);
  ASSERT_NE(SensorColumn(kPH), nullptr);
  ASSERT_NE(SensorColumn(kTemperature), nullptr);
  ASSERT_NE(Stack(), nullptr);
  p.User().TakeShown();
  p.Picture("chem-01-titration-" + Lang());
}

// The page as the identified sensors laid it out: the meters under the
// table in the meter area's height, the table takes the rest. The main
// window maximized, as on the lesson's 1366 x 768 screen, and the
// experiment saved. Then opened again from the recent files, with File >
// Open, and by starting the program again with the file, the window coming
// back maximized, each time saved once more: every time the split is where
// it was saved. (Started again, the page was laid out in the window's
// normal size before it was maximized, and the meters kept the height that
// size had left them.)
void LessonChemistryWmTest::TheSplitThroughSavesAndOpenings() {
  walk::CProgram& p = Program();
  ASSERT_NE(Stack(), nullptr);
  // The identified temperature sensor brought its meter: the page laid
  // out anew, two meters in the meter area's height of 100 pixels.
  EXPECT_EQ(Page().GetCount(PAGE_KIND_METER), 2);
  EXPECT_EQ(SplitRows().second, 100);
  p.Frame()->Maximize();
  ASSERT_TRUE(WaitUntil([&] { return p.Frame()->IsMaximized(); }, 5000));
  RunFor(500);
  // The table took the window's new height, the meters kept theirs.
  EXPECT_EQ(SplitRows().second, 100);
  const std::pair<int, int> saved = SplitRows();
  const fs::path file = File();
  p.saveAnswer = file.string();
  ASSERT_TRUE(p.Menu(ID_FILE_SAVE_AS));
  ASSERT_TRUE(fs::exists(file));

  enum { kRecent, kOpen, kStart };
  const struct {
    const char* how;
    int way;
  } opens[] = {{"recent files", kRecent}, {"recent files", kRecent}, {"File > Open", kOpen},
               {"a start with the file", kStart}, {"recent files", kRecent}, {"File > Open", kOpen},
               {"a start with the file", kStart}, {"a start with the file", kStart}};
  int round = 0;
  for (const auto& open : opens) {
    SCOPED_TRACE(std::string(open.how) + ", opening " + std::to_string(++round));
    if (open.way == kStart) {
      ASSERT_TRUE(p.CloseMainWindow());
      p.End();
      ASSERT_TRUE(p.Start({file.string()}));
      ASSERT_TRUE(WaitUntil([&] { return p.Frame()->IsMaximized(); }, 5000));
      ASSERT_TRUE(WaitUntil([] { return CollectorReady(2); }, 30000));
    } else {
      ASSERT_TRUE(p.Menu(ID_NEW_EMPTY));
      RunFor(200);
      p.openAnswer = file.string();
      ASSERT_TRUE(p.Menu(open.way == kRecent ? int(ID_FILE_MRU_FIRST) : int(ID_FILE_OPEN)));
      p.openAnswer.clear();
    }
    RunFor(500);
    ASSERT_EQ(p.Doc().GetPathName(), file.string());
    EXPECT_EQ(SplitRows(), saved);
    // Saved again, as the lesson saved at every step.
    p.Doc().SetModifiedFlag(TRUE);
    ASSERT_TRUE(p.Menu(ID_FILE_SAVE));
  }
  p.User().TakeShown();
  p.Picture("chem-02-split-reopened-" + Lang());
}

// A fixed-rate run of six rows (5 points per second for 1 s), then the
// manual mode: "开始", "No" to clearing the collected data, two records.
// Rows 1 to 6 are the fixed-rate run's as they were, rows 7 and 8 the
// records (they were written over rows 1 and 2). The picture shows no
// time column and no chart against time: the manual mode takes them away
// from the page, the time values stay in the group.
void LessonChemistryWmTest::NoToClearingKeepsTheRowsBefore() {
  walk::CProgram& p = Program();
  ASSERT_TRUE(WaitUntil([] { return CollectorReady(2); }, 30000));
  const int rateRow = FindRateRow(5.0), timeRow = FindTimeRow(1.0);
  p.ExpectDialog(walk::SamplingPage<CDlgTimerPage>("timer page", [=](CDlgTimerPage* page, int) {
    const TTimerModeSetting& s = page->GetModel().GetSetting();
    if (walk::ArrowTowards(page->GetRateBar(), s.nRateRow, rateRow)) return false;
    return !walk::ArrowTowards(page->GetTimeBar(), s.nTimeRow, timeRow);
  }));
  ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
  RunFor(100);
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_FIXED_RATE);
  ASSERT_EQ(theCollectManager.GetCollectParam().dRate, 5.0);
  ASSERT_EQ(theCollectManager.GetCollectParam().dTimeSpan, 1.0);
  Start();
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 20000));
  RunFor(400);
  ASSERT_EQ(LiveRows(), 6);
  CDataItem* ph = SensorColumn(kPH);
  const std::vector<double> times = Values(Time()), values = Values(ph);

  p.ExpectDialog(walk::SamplingPage<CDlgRecPage>("manual page", nullptr));
  ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
  RunFor(100);
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_MANUAL);
  p.User().TakeShown();
  p.User().Answer(IDNO);
  Start();
  EXPECT_EQ(p.User().TakeShown(), std::vector<std::string>{LoadStr(IDS_CLEAR_COLLECTED_QUESTION)});
  Record();
  Record();
  Stop();
  ASSERT_EQ(LiveRows(), 8);
  ASSERT_EQ(ph->GetCount(), 8);
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(Time()->GetValue(r), times[r]) << "row " << r + 1;
    EXPECT_EQ(ph->GetValue(r), values[r]) << "row " << r + 1;
  }
  EXPECT_LT(Time()->GetValue(6), Time()->GetValue(7));
  EXPECT_EQ(TableRowsOf(ph), 8);
  p.Picture("chem-03-manual-after-fixed-rate-" + Lang());
}

// A volume column made in the data manager, marked to be asked for at
// each manual record; a manual run of four records with their volumes
// typed, kept with "保存采集数据"; the next run of three asks for every
// volume and holds only its own three rows (it paired its pH values with
// the kept run's volumes and left the fourth volume standing).
void LessonChemistryWmTest::TypedVolumesGoWithTheirRun() {
  walk::CProgram& p = Program();
  CDataGroup* live = Live();
  const int columns = live->GetItemCount();
  int stage = 0;
  p.ExpectDialog(walk::NewColumnInTheDataManager(
      {[](CColumnPropertySheet* sheet) {
        CDataItemPage* page = sheet->GetGeneralPage();
        page->GetSymbolEdit()->SetValue("V");
        page->GetUnitEdit()->SetValue("mL");
        walk::Tick(page->GetPromptBox());
      }},
      &stage));
  ASSERT_TRUE(p.Menu(ID_CONFIGURE_DATA));
  RunFor(200);
  ASSERT_EQ(stage, 2);
  ASSERT_EQ(live->GetItemCount(), columns + 1);
  CDataItem* v = live->FindItemBySymbol("V");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->IsPromptInput());
  CDataItem* ph = SensorColumn(kPH);

  // The run before is cleared ("Yes"); four records with their volumes.
  p.User().Answer(IDYES);
  Start();
  for (const char* typed : {"0", "5", "10", "15"}) EXPECT_TRUE(Record(typed)) << typed;
  Stop();
  ASSERT_EQ(Values(v), (std::vector<double>{0, 5, 10, 15}));
  ASSERT_EQ(ph->GetCount(), 4);
  p.User().TakeShown();

  const int groups = theDataManager.GetGroupCount();
  ASSERT_TRUE(p.Menu(ID_SAVE_COLLECTED));
  ASSERT_EQ(theDataManager.GetGroupCount(), groups + 1);
  CDataGroup* kept = theDataManager.GetGroup(groups);
  CDataItem* keptV = kept->GetItem(live->GetItemIndex(v));
  EXPECT_EQ(Values(keptV), (std::vector<double>{0, 5, 10, 15}));
  EXPECT_EQ(kept->GetItem(live->GetItemIndex(ph))->GetCount(), 4);
  EXPECT_EQ(v->GetCount(), 0);

  // The next run: nothing to clear, nothing asked; each record asks for
  // its volume.
  Start();
  EXPECT_TRUE(p.User().TakeShown().empty());
  for (const char* typed : {"1", "2", "3"}) EXPECT_TRUE(Record(typed)) << typed;
  Stop();
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ph->GetCount(), 3);
  EXPECT_EQ(LiveRows(), 3);
  EXPECT_EQ(TableRowsOf(v), 3);
  EXPECT_EQ(Values(keptV), (std::vector<double>{0, 5, 10, 15}));
  p.Picture("chem-04-typed-volumes-" + Lang());
}

// The trigger mode for 3 s (the sampling sheet's trigger page). A run;
// the teacher drags the charts along to look at its end; four quick runs,
// each shown from 0 s, never from -1.5 s (the axis was centred on 0 s and
// stayed so); a replay of the last run at ten times its pace, after which
// the charts' views are where they were, and the next run from 0 s again.
void LessonChemistryWmTest::TheTimeAxisThroughTriggerRunsAndAReplay() {
  walk::CProgram& p = Program();
  const int timeRow = FindTimeRow(3.0);
  p.ExpectDialog(walk::SamplingPage<CDlgTriggerPage>("trigger page", [=](CDlgTriggerPage* page, int) {
    const TTriggerModeSetting& s = page->GetModel().GetSetting();
    auto* bar = static_cast<wxScrollBar*>(page->FindWindow(CDlgTriggerPage::IDC_TIME_BAR));
    return !walk::ArrowTowards(bar, s.nTimeRow, timeRow);
  }));
  ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
  RunFor(100);
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_TRIGGER);
  ASSERT_EQ(theCollectManager.GetCollectParam().dTimeSpan, 3.0);
  const std::vector<CLabChart*> charts = TimeCharts();
  ASSERT_EQ(charts.size(), 2u);  // pH and temperature over time
  const double width = charts[0]->GetXMax() - charts[0]->GetXMin();
  ASSERT_GT(width, 0.0);
  auto fromTheStart = [&](const std::string& when) {
    for (CLabChart* chart : TimeCharts()) {
      EXPECT_EQ(chart->GetXMin(), 0.0) << when;
      EXPECT_EQ(chart->GetXMax() - chart->GetXMin(), width) << when;
    }
  };
  // The plot dragged to the left by half its width.
  auto lookAlong = [] {
    for (CLabChart* chart : TimeCharts()) {
      const TChartRect plot = chart->GetChart().GetPlotRect();
      const LONG y = (plot.top + plot.bottom) / 2, from = (plot.left + plot.right) / 2;
      const LONG to = from - (plot.right - plot.left) / 2 + 1;
      chart->OnControlMouseDown(from, y);
      for (int step = 1; step <= 4; ++step) chart->OnControlMouseMove(from - (from - to) * step / 4, y);
      chart->OnControlMouseUp(to, y);
    }
    RunFor(50);
  };
  auto run = [&](const std::string& what) {
    Start();
    ASSERT_TRUE(WaitUntil([] {
      for (CLabChart* chart : TimeCharts())
        if (chart->GetChart().GetSeriesGroup(1)->Data().GetPointCount(1) < 2) return false;
      return true;
    }, 10000)) << what;
    fromTheStart(what);
    ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 20000)) << what;
    RunFor(300);
    EXPECT_GE(LiveRows(), 3) << what;
    // A run as long as the view ends in it, shown whole (dragged along
    // before, the view had lost a bit of its width, and the last row
    // scrolled the axis on to 1.5 .. 4.5 s).
    for (CLabChart* chart : TimeCharts()) {
      EXPECT_EQ(chart->GetXMin(), 0.0) << what << ", at its end";
      EXPECT_GE(chart->GetXMax(), Time()->GetValue(Time()->GetCount() - 1)) << what << ", at its end";
    }
  };
  run("the first trigger run");
  for (int i = 0; i < 4; ++i) {
    lookAlong();
    run("trigger run " + std::to_string(i + 2));
  }
  p.Picture("chem-05-trigger-runs-" + Lang());

  lookAlong();
  std::vector<std::pair<double, double>> views;
  for (CLabChart* chart : TimeCharts()) views.emplace_back(chart->GetXMin(), chart->GetXMax());
  ASSERT_TRUE(p.Menu(ID_REPLAY));
  RunFor(200);
  CReplayWindow* replay = walk::ShownWindow<CReplayWindow>();
  ASSERT_NE(replay, nullptr);
  // The first group listed, the live one; ten times its pace.
  ASSERT_EQ(replay->GetGroupList()->GetSelection(), 0);
  wxSlider* slider = replay->GetSlider();
  slider->SetValue(27);
  wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
  moved.SetEventObject(slider);
  moved.SetInt(27);
  slider->GetEventHandler()->ProcessEvent(moved);
  walk::PressButton(replay, CReplayDlg::IDC_START);
  ASSERT_TRUE(WaitUntil([&] { return replay->GetStopButton()->IsEnabled(); }, 5000));
  ASSERT_TRUE(WaitUntil([&] { return !replay->GetStopButton()->IsEnabled(); }, 20000));
  RunFor(200);
  for (std::size_t c = 0; c < views.size(); ++c) {
    EXPECT_EQ(TimeCharts()[c]->GetXMin(), views[c].first) << "chart " << c << " after the replay";
    EXPECT_EQ(TimeCharts()[c]->GetXMax(), views[c].second) << "chart " << c << " after the replay";
  }
  replay->Close();
  RunFor(100);
  run("the run after the replay");
  EXPECT_TRUE(p.User().TakeShown().empty());
  p.Picture("chem-05-after-the-replay-" + Lang());
}

// ---- in Chinese

TEST_F(LessonChemistryWmTest, Step01_FirstStartWithTheTitrationTemplate) { FirstStartWithTheTitration(); }
TEST_F(LessonChemistryWmTest, Step02_TheSplitThroughSavesAndOpenings) { TheSplitThroughSavesAndOpenings(); }
TEST_F(LessonChemistryWmTest, Step03_NoToClearingKeepsTheRowsBefore) { NoToClearingKeepsTheRowsBefore(); }
TEST_F(LessonChemistryWmTest, Step04_TypedVolumesGoWithTheirRun) { TypedVolumesGoWithTheirRun(); }
TEST_F(LessonChemistryWmTest, Step05_TheTimeAxisThroughTriggerRunsAndAReplay) {
  TheTimeAxisThroughTriggerRunsAndAReplay();
}

// ---- in English

// The language chosen from the menu at a first start without a template,
// the program closed and started again in English.
TEST_F(LessonChemistryInEnglishWmTest, Step00_EnglishChosenAndTheProgramStartedAgain) {
  walk::CProgram& p = Program();
  p.ExpectDialog({"new experiment", [](wxDialog* d) { return dynamic_cast<CDlgNew*>(d) != nullptr; },
                  [](wxDialog* d, int) {
                    walk::PressButton(d, wxID_CANCEL);
                    return true;
                  }});
  ASSERT_TRUE(p.Start());
  ASSERT_FALSE(IsInterfaceEnglish());
  ASSERT_TRUE(p.Menu(ID_LANGUAGE_ENGLISH));
  p.User().TakeShown();
  p.Doc().SetModifiedFlag(FALSE);
  ASSERT_TRUE(p.CloseMainWindow());
  p.End();
}
TEST_F(LessonChemistryInEnglishWmTest, Step01_FirstStartWithTheTitrationTemplate) {
  FirstStartWithTheTitration();
  EXPECT_TRUE(IsInterfaceEnglish());
}
TEST_F(LessonChemistryInEnglishWmTest, Step02_TheSplitThroughSavesAndOpenings) { TheSplitThroughSavesAndOpenings(); }
TEST_F(LessonChemistryInEnglishWmTest, Step03_NoToClearingKeepsTheRowsBefore) { NoToClearingKeepsTheRowsBefore(); }
TEST_F(LessonChemistryInEnglishWmTest, Step04_TypedVolumesGoWithTheirRun) { TypedVolumesGoWithTheirRun(); }
TEST_F(LessonChemistryInEnglishWmTest, Step05_TheTimeAxisThroughTriggerRunsAndAReplay) {
  TheTimeAxisThroughTriggerRunsAndAReplay();
}

}  // namespace chemistry_lesson
