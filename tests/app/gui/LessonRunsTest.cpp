// Runs of a chemistry lesson in the real main window on the simulated
// collector (a pH sensor on CH1, a temperature sensor on CH2) with the
// "酸碱中和滴定" template: a manual run after a fixed-rate one answered
// "No" to clearing, hand-typed columns through a kept run and the next,
// the charts' time axis through runs, triggers and a replay, and the split
// between the table and the meters through saving and reopening.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/gui/SamplingSheet.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "app/NewExperimentRules.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "app/gui/DocumentClasses.h"
#include "app/gui/FrameBars.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/gui/DataEntryDialogs.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabPage.h"
#include "pages/gui/LabSplitterWnd.h"
#include "pages/gui/ReplayWindow.h"
#include "pages/LabWndRules.h"
#include "pages/ReplayDlg.h"
#include "platform/afx/Clock.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace {

constexpr int kPH = 6;
constexpr int kTemperature = 19;

// The modal dialogs the user expects, in order, and what the user does in
// each: a timer, which also ticks inside a modal run. The action runs on
// each tick until it returns true (it ends the dialog through a button).
// A dialog nobody expected is cancelled and noted.
class CModalSteps : public wxTimer {
 public:
  using TAct = std::function<bool(wxDialog*)>;
  void Expect(TAct act) { m_steps.push_back(std::move(act)); }
  bool Done() const { return m_steps.empty(); }
  std::vector<std::string> unexpected;

  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(w);
      if (dialog == nullptr || !dialog->IsModal() || dialog == m_pEnded) continue;
      if (m_steps.empty()) {
        unexpected.push_back(dialog->GetTitle().utf8_string());
        dialog->EndModal(wxID_CANCEL);
        return;
      }
      if (m_steps.front()(dialog)) {
        m_steps.pop_front();
        m_pEnded = dialog;
      }
      return;
    }
    m_pEnded = nullptr;
  }

 private:
  std::deque<TAct> m_steps;
  wxDialog* m_pEnded = nullptr;
};

void Press(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button != nullptr ? button : dialog);
  (button != nullptr ? button : dialog)->GetEventHandler()->ProcessEvent(click);
}

class LessonWindowTest : public wxtest::MainFrameTest {
 protected:
  LessonWindowTest() : MainFrameTest(TSensorTable::Shipped) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_modal = std::make_unique<CModalSteps>();
    m_modal->Start(15);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    m_modal->Stop();
    MainFrameTest::TearDown();
    for (const std::string& title : m_modal->unexpected) ADD_FAILURE() << "unexpected dialog: " << title;
    m_modal.reset();
  }

  // The main window as the program's start makes it, the collector with
  // its two sensors plugged in, and the titration template opened with
  // both sensors identified.
  void StartLesson() {
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
    Plug(kPH, kTemperature);
    ASSERT_TRUE(CollectorReady());
    Doc().OpenTemplate(TemplateRootPath(VANTREL_SHIPPED_DIR, FALSE) + "/化学/酸碱中和滴定.kavo");
    wxtest::RunLoop(100);
    ASSERT_EQ(Doc().GetTitle(), "酸碱中和滴定");
    ASSERT_TRUE(Menu(ID_AUTO_IDENTIFY));
    ASSERT_TRUE(CollectorReady());
    wxtest::RunLoop(100);
    m_messages.Clear();
  }
  CLabPage& Page() { return m_frame->GetActiveView()->GetPage(); }
  CDataGroup* Live() { return theDataManager.GetLiveGroup(); }
  CDataItem* Time() { return Live()->GetTimeItem(); }
  CDataItem* SensorColumn(int type) {
    for (CDataItem* item : Live()->GetItems())
      if (item->GetType() == DT_SENSOR && item->GetSensorType() == type) return item;
    return nullptr;
  }
  static std::vector<double> Values(CDataItem* item) {
    std::vector<double> values;
    for (int r = 0; r < item->GetCount(); ++r) values.push_back(item->GetValue(r));
    return values;
  }

  // The sampling sheet opened from the menu, the page of type `Page` shown,
  // `set` run on it, OK.
  template <typename TPage>
  void Sampling(std::function<void(TPage*)> set) {
    bool applied = false;
    m_modal->Expect([&applied, set](wxDialog* d) {
      auto* sheet = dynamic_cast<CSamplingSheet*>(d);
      if (sheet == nullptr) return false;
      wxBookCtrlBase* book = sheet->GetBookCtrl();
      for (size_t i = 0; i < book->GetPageCount(); ++i) {
        auto* page = dynamic_cast<TPage*>(book->GetPage(i));
        if (page == nullptr) continue;
        book->SetSelection(i);
        if (set) set(page);
        applied = true;
      }
      Press(d, applied ? wxID_OK : wxID_CANCEL);
      return true;
    });
    ASSERT_TRUE(Menu(ID_ACQ_SAMPLING));
    wxtest::RunLoop(50);
    ASSERT_TRUE(applied);
  }

  // "开始"; back once the collector's worker runs the recording (a user's
  // next click comes later than that).
  void Start() {
    ASSERT_TRUE(Menu(ID_ACQ_START));
    ASSERT_TRUE(wxtest::WaitFor([] {
      return theCollectManager.IsRunning() && theCollectManager.GetCollectParam().bRunning != 0;
    }, 5000));
  }
  void Stop() {
    if (theCollectManager.IsRunning()) ASSERT_TRUE(Menu(ID_ACQ_STOP));
    WaitForTheEnd();
  }
  void WaitForTheEnd(int ms = 20000) {
    ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, ms));
    ASSERT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsRefreshTimerRunning(); }, 3000));
  }
  // "记录" while a manual recording runs; the hand-entry dialog, when it
  // comes, gets `typed` in its first line and OK. Whether it came.
  bool Record(const std::string& typed = {}) {
    bool asked = false;
    const int before = theApp.GetCurRecord();
    if (!typed.empty()) {
      m_modal->Expect([&asked, typed](wxDialog* d) {
        auto* input = dynamic_cast<CDlgInputItem*>(d);
        if (input == nullptr) return false;
        asked = true;
        input->GetEdit(0)->SetValue(wxString::FromUTF8(typed));
        Press(d, wxID_OK);
        return true;
      });
    }
    EXPECT_TRUE(Menu(ID_ACQ_RECORD));
    // The row is taken at the next sample and handed to the window side,
    // which stores it and moves to the next record row.
    EXPECT_TRUE(wxtest::WaitFor([&] { return theApp.GetCurRecord() > before; }, 5000));
    wxtest::RunLoop(100);
    return asked;
  }

  // Made once the toolkit runs.
  std::unique_ptr<CModalSteps> m_modal;
};

// ---- manual runs

class ManualRunsTest : public LessonWindowTest {
 protected:
  // A fixed-rate run of 5 points per second for 1 s: six rows.
  void SixRowRun() {
    Sampling<CDlgTimerPage>([](CDlgTimerPage* page) {
      page->GetModel().MoveRate(FindRateRow(5.0));
      page->GetModel().SetTimeLimited(TRUE);
      page->GetModel().MoveTime(FindTimeRow(1.0));
    });
    ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_FIXED_RATE);
    Start();
    WaitForTheEnd();
    ASSERT_EQ(Time()->GetCount(), 6);
  }
  void ToManual() {
    Sampling<CDlgRecPage>(nullptr);
    ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_MANUAL);
  }
  // A number column the user added and marked "记录模式时提示输入".
  CDataItem* VolumeColumn() {
    TColumnDesc desc;
    desc.nType = DT_NUMBER;
    desc.strSymbol = "V";
    desc.strDescription = "体积";
    desc.strUnit = "mL";
    desc.nDecimals = 2;
    CDataItem* v = theApp.CreateColumn(desc);
    v->SetPromptInput(TRUE);
    return v;
  }
};

// A fixed-rate run of six rows, then a manual run answered "No" to
// clearing the collected data: the six rows stay as they were, and the
// two records go after them, in rows 7 and 8.
TEST_F(ManualRunsTest, NoToClearingKeepsTheOldRowsAndTheNewRecordsGoAfterThem) {
  StartLesson();
  SixRowRun();
  CDataItem* ph = SensorColumn(kPH);
  ASSERT_NE(ph, nullptr);
  const std::vector<double> oldTimes = Values(Time()), oldPH = Values(ph);

  ToManual();
  m_messages.Clear();
  m_messages.Answer(IDNO);
  Start();
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_CLEAR_COLLECTED_QUESTION));
  Record();
  Record();
  Stop();

  ASSERT_EQ(Time()->GetCount(), 8);
  ASSERT_EQ(ph->GetCount(), 8);
  const std::vector<double> times = Values(Time()), values = Values(ph);
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(times[r], oldTimes[r]) << "row " << r + 1;
    EXPECT_EQ(values[r], oldPH[r]) << "row " << r + 1;
  }
  // The records' times: since the manual run started, in order.
  EXPECT_GE(times[6], 0.0);
  EXPECT_GT(times[7], times[6]);
  for (int r = 6; r < 8; ++r) EXPECT_FALSE(IsMissingValue(values[r])) << "row " << r + 1;

  // "Yes" clears them: the next records start at row 1.
  m_messages.Answer(IDYES);
  Start();
  Record();
  Stop();
  EXPECT_EQ(Time()->GetCount(), 1);
  EXPECT_EQ(ph->GetCount(), 1);
}

// A manual run with the volume typed at each record, kept as history with
// "保存采集数据": the history group holds the typed volumes beside their pH
// values, the live volume column is empty, and the next run asks for each
// volume again and holds only its own rows. Answered "Yes" to clearing, a
// run clears the volumes with the pH values; answered "No", both stay and
// the records go after them.
TEST_F(ManualRunsTest, TypedValuesGoWithTheirRunAndTheNextRunStartsWithoutThem) {
  StartLesson();
  ToManual();
  CDataItem* v = VolumeColumn();
  CDataItem* ph = SensorColumn(kPH);
  ASSERT_NE(ph, nullptr);
  Start();
  for (const char* typed : {"0.00", "5.00", "10.00"}) EXPECT_TRUE(Record(typed)) << typed;
  Stop();
  ASSERT_EQ(Values(v), (std::vector<double>{0.0, 5.0, 10.0}));
  ASSERT_EQ(ph->GetCount(), 3);

  const int groups = theDataManager.GetGroupCount();
  ASSERT_TRUE(Menu(ID_SAVE_COLLECTED));
  ASSERT_EQ(theDataManager.GetGroupCount(), groups + 1);
  CDataGroup* kept = theDataManager.GetGroup(groups);
  const int vIndex = Live()->GetItemIndex(v);
  ASSERT_GE(vIndex, 0);
  EXPECT_EQ(Values(kept->GetItem(vIndex)), (std::vector<double>{0.0, 5.0, 10.0}));
  EXPECT_EQ(kept->GetItem(Live()->GetItemIndex(ph))->GetCount(), 3);
  EXPECT_EQ(v->GetCount(), 0);
  EXPECT_EQ(ph->GetCount(), 0);

  // The next run: nothing to clear, so no question; every record asks
  // for its volume.
  m_messages.Clear();
  Start();
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_TRUE(Record("1.50"));
  EXPECT_TRUE(Record("2.50"));
  Stop();
  EXPECT_EQ(Values(v), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(ph->GetCount(), 2);
  EXPECT_EQ(Time()->GetCount(), 2);

  // "No": the run goes on after rows 1 and 2, volumes and all.
  m_messages.Answer(IDNO);
  Start();
  EXPECT_TRUE(Record("3.50"));
  Stop();
  EXPECT_EQ(Values(v), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(ph->GetCount(), 3);

  // "Yes": the volumes go with the pH values; the record asks again.
  m_messages.Answer(IDYES);
  Start();
  EXPECT_TRUE(Record("7.00"));
  Stop();
  EXPECT_EQ(Values(v), (std::vector<double>{7.0}));
  EXPECT_EQ(ph->GetCount(), 1);

  // "清除采集数据" clears them too.
  ASSERT_TRUE(Menu(ID_CLEAR_COLLECTED));
  EXPECT_EQ(v->GetCount(), 0);
  EXPECT_EQ(ph->GetCount(), 0);
}

// ---- the charts' time axis

class TimeAxisTest : public LessonWindowTest {
 protected:
  struct TAxis {
    double min, max;
  };
  // The page's charts over the live time column: the template's pH chart
  // and the temperature chart the identified sensor brought.
  std::vector<CLabChart*> TimeCharts() {
    std::vector<CLabChart*> charts;
    for (CLabWnd* w : Page().GetWindows(PAGE_KIND_CHART)) {
      auto* chart = static_cast<CLabChart*>(w);
      if (chart->GetXItem() == Time()) charts.push_back(chart);
    }
    return charts;
  }
  // The teacher looks further along each chart: the plot dragged to the
  // left by half its width (the chart's drag mode pans its view).
  void LookAhead() {
    for (CLabChart* chart : TimeCharts()) {
      const TChartRect plot = chart->GetChart().GetPlotRect();
      const LONG y = (plot.top + plot.bottom) / 2, from = (plot.left + plot.right) / 2;
      const LONG to = from - (plot.right - plot.left) / 2 + 1;
      chart->OnControlMouseDown(from, y);
      for (int step = 1; step <= 4; ++step) chart->OnControlMouseMove(from - (from - to) * step / 4, y);
      chart->OnControlMouseUp(to, y);
      EXPECT_GT(chart->GetXMin(), 0.0);
    }
    wxtest::RunLoop(30);
  }
  // Every time chart's X axis starts at the recording's start (0 s) and
  // keeps the width the view had.
  void ExpectAxesFromTheStart(double width, const std::string& when) {
    for (CLabChart* chart : TimeCharts()) {
      EXPECT_EQ(chart->GetXMin(), 0.0) << when;
      EXPECT_EQ(chart->GetXMax(), width) << when;
    }
  }
  // A recording: started, looked at once its rows show, then stopped, or
  // left to end at its span.
  void Run(double width, const std::string& what, bool toTheSpan = false) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(wxtest::WaitFor([&] {
      for (CLabChart* chart : TimeCharts())
        if (chart->GetChart().GetSeriesGroup(1)->Data().GetPointCount(1) < 2) return false;
      return true;
    }, 10000)) << what;
    ExpectAxesFromTheStart(width, what + ", while recording");
    if (!toTheSpan) {
      ASSERT_NO_FATAL_FAILURE(Stop());
      ExpectAxesFromTheStart(width, what + ", stopped");
      return;
    }
    // A run as long as the view ends in it and is shown whole (the view
    // dragged along before had lost a bit of its width to the rounding,
    // and the last row, at the span, scrolled the axis on by half).
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd());
    for (CLabChart* chart : TimeCharts()) {
      EXPECT_EQ(chart->GetXMin(), 0.0) << what << ", ended";
      EXPECT_GE(chart->GetXMax(), Time()->GetValue(Time()->GetCount() - 1)) << what << ", ended";
    }
  }
};

// The views moved along before each recording (dragged, as a teacher looks
// at the end of a long run): every recording, in every auto
// mode, in the fixed-rate and the trigger mode, shows its time axis from
// its start with the view's width, not half of it before 0 s. A replay of
// the recording moves the views along with it and puts them back when it
// ends.
TEST_F(TimeAxisTest, ARecordingsTimeAxisStartsAtItsStartAfterRunsTriggersAndReplays) {
  StartLesson();
  ASSERT_EQ(TimeCharts().size(), 2u);
  for (CLabChart* chart : TimeCharts()) {
    ASSERT_EQ(chart->GetAutoMode(), CLabChart::AUTO_SCROLL);
    ASSERT_EQ(chart->GetXMin(), 0.0);
    ASSERT_EQ(chart->GetXMax(), 10.0);
  }
  // Fixed rate, the scroll mode: the next recordings after a look ahead.
  for (int run = 0; run < 2; ++run) {
    LookAhead();
    Run(10.0, "fixed rate, scroll, run " + std::to_string(run));
  }
  // The grow mode, then none, from the chart's menu.
  for (CLabChart* chart : TimeCharts()) chart->ExecuteCommand(ID_CHART_AUTOGROW);
  LookAhead();
  Run(10.0, "grow");
  for (CLabChart* chart : TimeCharts()) chart->ExecuteCommand(ID_CHART_AUTOGROW);
  ASSERT_EQ(TimeCharts()[0]->GetAutoMode(), CLabChart::AUTO_NONE);
  LookAhead();
  Run(10.0, "none");
  for (CLabChart* chart : TimeCharts()) chart->ExecuteCommand(ID_CHART_AUTOSCROLL);

  // The trigger mode, 3 s: recording starts once the pH rises to 0, at
  // once. The time axis shows the 3 s.
  Sampling<CDlgTriggerPage>([](CDlgTriggerPage* page) {
    page->GetModel().SetKind(TRIGGER_START);
    page->GetModel().Select(0);
    page->GetModel().SetCondition(TRIGGER_RISES);
    page->GetModel().SetThreshold(0.0);
    page->GetModel().SetTimeLimited(TRUE);
    page->GetModel().MoveTime(FindTimeRow(3.0));
  });
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_TRIGGER);
  ASSERT_EQ(theCollectManager.GetCollectParam().dTimeSpan, 3.0);
  ExpectAxesFromTheStart(3.0, "the trigger mode set");
  for (int run = 0; run < 4; ++run) {
    LookAhead();
    Run(3.0, "trigger, run " + std::to_string(run), true);
  }

  // A replay of the last 3-s recording at ten times its pace, the views
  // looked along beforehand: it moves them to its rows, and puts them back
  // as they were when it ends; the next recording starts at 0 s.
  LookAhead();
  std::vector<TAxis> before;
  for (CLabChart* chart : TimeCharts()) before.push_back({chart->GetXMin(), chart->GetXMax()});
  ASSERT_GT(before[0].min, 0.0);
  ASSERT_TRUE(Menu(ID_REPLAY));
  wxtest::RunLoop(100);
  CReplayWindow* replay = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* found = dynamic_cast<CReplayWindow*>(window); found != nullptr && found->IsShown()) replay = found;
  ASSERT_NE(replay, nullptr);
  ASSERT_EQ(replay->GetGroupList()->GetSelection(), 0);  // the live group, the first listed
  wxSlider* slider = replay->GetSlider();
  slider->SetValue(27);
  wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
  moved.SetEventObject(slider);
  moved.SetInt(27);
  slider->GetEventHandler()->ProcessEvent(moved);
  Press(replay, CReplayDlg::IDC_START);
  ASSERT_TRUE(wxtest::WaitFor([&] { return replay->GetStopButton()->IsEnabled(); }, 3000));
  ASSERT_TRUE(wxtest::WaitFor([&] { return !replay->GetStopButton()->IsEnabled(); }, 20000));
  wxtest::RunLoop(100);
  for (std::size_t c = 0; c < TimeCharts().size(); ++c) {
    EXPECT_EQ(TimeCharts()[c]->GetXMin(), before[c].min) << "chart " << c << " after the replay";
    EXPECT_EQ(TimeCharts()[c]->GetXMax(), before[c].max) << "chart " << c << " after the replay";
  }
  replay->Close();
  wxtest::RunLoop(50);
  Run(3.0, "after the replay", true);
}

}  // namespace

namespace {

// ---- the split between the table and the meters

class SplitLayoutTest : public LessonWindowTest {
 protected:
  // The splitter that stacks the table above the meters, and its two rows'
  // heights.
  CLabSplitterWnd* Stack() {
    for (CLabSplitterWnd* s : Page().GetSplitters())
      if (s->Record().nFlags == SPLIT_STACK && s->GetRowCount() == 2) return s;
    return nullptr;
  }
  std::pair<int, int> Rows() {
    CLabSplitterWnd* s = Stack();
    if (s == nullptr) return {-1, -1};
    return {s->GetRowInfo(0).nCurSize, s->GetRowInfo(1).nCurSize};
  }
  // The file opened while the main window is 25 pixels taller than it is
  // afterwards, as the window settles around a document it shows (its
  // bars and the window manager's placement come after the page).
  void OpenIn(UINT command, const std::string& path) {
    const wxSize size = m_frame->GetSize();
    m_frame->SetSize(wxSize(size.x, size.y + 25));
    wxtest::RunLoop(100);
    m_openAnswer = path;
    ASSERT_TRUE(Menu(command));
    wxtest::RunLoop(100);
    m_frame->SetSize(size);
    wxtest::RunLoop(150);
    ASSERT_EQ(Doc().GetPathName(), path);
  }
  std::string m_openAnswer;
};

// The titration page saved with the table 40 pixels shorter than the
// template had it (the bar dragged), then opened again and again from the
// recent files and with File > Open, each time saved once more: the
// table and the meters keep the heights they were saved with.
TEST_F(SplitLayoutTest, ASavedSplitReopensAsSavedHoweverOftenAndHoweverOpened) {
  StartLesson();
  ASSERT_NE(Stack(), nullptr);
  const std::string path = m_dir / "滴定.kavo";
  Doc().SetFileChooser([&](BOOL save, const std::string&) { return save ? path : m_openAnswer; });
  // The bar between the table and the meters dragged 40 pixels up.
  CLabSplitterWnd* stack = Stack();
  const auto [table, meters] = Rows();
  ASSERT_GT(table, 100);
  const wxPoint bar(20, table + kSplitterBar / 2);
  auto mouse = [&](wxEventType type, wxPoint at, bool down) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.m_leftDown = down;
    e.SetEventObject(stack);
    stack->GetEventHandler()->ProcessEvent(e);
  };
  mouse(wxEVT_LEFT_DOWN, bar, true);
  mouse(wxEVT_MOTION, bar - wxPoint(0, 40), true);
  mouse(wxEVT_LEFT_UP, bar - wxPoint(0, 40), false);
  wxtest::RunLoop(50);
  const std::pair<int, int> saved = Rows();
  ASSERT_EQ(saved.first, table - 40);
  ASSERT_EQ(saved.second, meters + 40);
  // The window made taller and back: the meters keep the dragged height,
  // the table takes the change.
  const wxSize size = m_frame->GetSize();
  m_frame->SetSize(wxSize(size.x, size.y + 60));
  wxtest::RunLoop(100);
  EXPECT_EQ(Rows(), std::make_pair(saved.first + 60, saved.second));
  m_frame->SetSize(size);
  wxtest::RunLoop(100);
  ASSERT_EQ(Rows(), saved);
  ASSERT_TRUE(Menu(ID_FILE_SAVE_AS));
  ASSERT_EQ(Doc().GetPathName(), path);

  const struct {
    const char* how;
    UINT command;
  } opens[] = {{"recent files", ID_FILE_MRU_FIRST}, {"recent files", ID_FILE_MRU_FIRST},
               {"recent files", ID_FILE_MRU_FIRST}, {"File > Open", ID_FILE_OPEN},
               {"File > Open", ID_FILE_OPEN},       {"recent files", ID_FILE_MRU_FIRST}};
  int round = 0;
  for (const auto& open : opens) {
    SCOPED_TRACE(std::string(open.how) + ", opening " + std::to_string(++round));
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
    wxtest::RunLoop(100);
    ASSERT_NO_FATAL_FAILURE(OpenIn(open.command, path));
    EXPECT_EQ(Rows(), saved);
    Doc().SetModifiedFlag(TRUE);
    ASSERT_TRUE(Menu(ID_FILE_SAVE));
  }
}

}  // namespace
