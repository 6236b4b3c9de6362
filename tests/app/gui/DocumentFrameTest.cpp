// The experiment document in the real main frame, driven by the File menu's
// commands as the menu sends them: a recording on the simulated collector
// shown in the page's chart and table, saved with the save dialog answered
// by the test, a new experiment, and the file opened again (the same rows,
// pages, title and lock); the save question's three answers; a failed open
// keeps the experiment that was open; a page holding a null window is
// the archive error; the template title; pages made, made current and
// emptied; the file dialogs' filter; the recent files' paths.
#include <stdlib.h>

#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/TempDir.h"
#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorTableSupport.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabPage.h"
#include "app/gui/DocumentClasses.h"
#include "pages/gui/Chart2D.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/afx/Clock.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace fs = std::filesystem;

namespace {

struct SensorTable : sensortest::SensorTableTest {
  using sensortest::SensorTableTest::Install;
  void TestBody() override {}
};

class CDispatchToGui : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    return DispatchCollectNotify(wParam, lParam);
  }
};

std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class DocumentFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    RegisterWindowClasses();
    SensorTable::Install(sensortest::MakeTableText(sensortest::StandardOverrides()));
    ASSERT_FALSE(m_tmp.path().empty());
    SetProfilePath((m_dir / "vantrel.ini").string());
    SetMessageService(&m_messages);
    SetAcquisitionApp(&theApp);
    theCollectManager.Reset();
    theCollectManager.Initialize();

    m_frame = new CMainFrame;
    ASSERT_TRUE(m_frame->Create());
    m_frame->SetClientSize(900, 640);
    m_frame->Show();
    Doc().SetFileChooser([this](BOOL bSave, const std::string&) {
      ++m_nChooserCalls;
      return bSave ? m_saveAnswer : m_openAnswer;
    });
    wxtest::RunLoop(30);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    StopCollector();
    if (m_frame != nullptr) {
      m_frame->GetDocument()->SetModifiedFlag(FALSE);
      m_frame->Destroy();
      m_frame = nullptr;
    }
    wxtest::RunLoop(30);
    wxtest::ClearProgramState();
  }

  CZubDoc& Doc() { return *m_frame->GetDocument(); }

  // The command as the menu sends it.
  void Menu(UINT id) {
    wxCommandEvent event(wxEVT_MENU, CMainFrame::MenuItemId(id));
    event.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(event);
    wxtest::RunLoop(20);
  }
  BOOL MenuEnabled(UINT id) {
    TCommandState state;
    return m_frame->RouteUpdateCommand(id, &state) && state.bEnabled;
  }

  // Stepped time with auto-advance passes a recording's whole span inside
  // any event-loop wait, however long the span: a test that must find the
  // recording still running after one takes the wall clock.
  enum class TClock { Stepped, Wall };
  void StartCollector(TClock clock = TClock::Stepped) {
    if (clock == TClock::Stepped) ClockUseStepped(1'000'000);
    RegisterCollectorDrivers();
    GetCollectNotifyBridge().Connect(&m_dispatch, [] {
      if (wxTheApp != nullptr) wxTheApp->CallAfter([] { GetCollectNotifyBridge().DispatchPending(); });
    });
    m_bridge = true;
    m_rig = CSimCollectorRig::Plug();
    m_rig.collector->PlugSensor(0, 1);
    m_rig.collector->PlugSensor(1, 19);
  }
  void StopCollector() {
    if (!m_bridge) return;
    wxtest::CloseCollector();
    GetCollectNotifyBridge().Disconnect();
    if (m_rig.pdo) m_rig.Unplug();
    m_rig = {};
    m_bridge = false;
    ClockUseWall();
  }

  // The rows the current page's chart and table show: the chart's first
  // series' points and the table's texts of its first columns.
  struct TShown {
    long chartPoints = 0;
    std::vector<double> chartY;
    std::vector<std::string> cells;
  };
  TShown Shown() {
    TShown shown;
    CZubView* view = m_frame->GetActiveView();
    CLabChart* chart = view->GetPage().GetActiveChart(TRUE);
    CLabGrid* grid = view->GetPage().GetActiveGrid(TRUE);
    if (chart != nullptr) {
      CChartData& data = chart->GetChart().GetSeriesGroup(1)->Data();
      shown.chartPoints = data.GetPointCount(1);
      for (LONG p = 1; p <= data.GetPointCount(1); ++p) shown.chartY.push_back(data.GetYValue(1, p));
    }
    if (grid != nullptr) {
      grid->FillAllCells();
      CSheetModel& model = grid->GetSheet()->Model();
      for (LONG row = 1; row <= 8; ++row)
        for (LONG col = 1; col <= 3; ++col) shown.cells.push_back(model.GetText(col, row));
    }
    return shown;
  }

  // A folder of this run's own: runs side by side must not share one.
  TempDir m_tmp;
  fs::path m_dir{m_tmp.path()};
  CMainFrame* m_frame = nullptr;
  CScriptedMessages m_messages;
  CDispatchToGui m_dispatch;
  CSimCollectorRig m_rig;
  bool m_bridge = false;
  std::string m_saveAnswer;
  std::string m_openAnswer;
  int m_nChooserCalls = 0;
};

TEST_F(DocumentFrameTest, RecordSaveNewAndOpenGiveTheSameRowsPagesTitleAndLock) {
  Menu(ID_NEW_EMPTY);
  ASSERT_EQ(Doc().GetViewCount(), 1);
  ASSERT_EQ(m_frame->GetActiveView()->GetPage().GetCount(PAGE_KIND_CHART), 1);
  ASSERT_EQ(m_frame->GetActiveView()->GetPage().GetCount(PAGE_KIND_GRID), 1);

  // A recording on the simulated collector: its sensors are identified
  // into the live group, three seconds recorded.
  StartCollector();
  CCollectKavo& k = theCollectManager.GetCollector();
  ASSERT_TRUE(k.FindAndOpen());
  ASSERT_TRUE(wxtest::WaitFor([&] {
    return theCollectManager.GetSensorCount() == 2 && k.GetWorkerState() == CCollectKavo::WS_COLLECTING &&
           k.GetPendingMask() == 0;
  }, 20000)) << theCollectManager.GetSensorCount();
  TCollectParam param = theCollectManager.GetCollectParam();
  param.dTimeSpan = 3.0;
  theCollectManager.SetCollectParam(&param);
  ASSERT_TRUE(theCollectManager.StartCollect());
  EXPECT_TRUE(m_frame->IsRefreshTimerRunning());
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  wxtest::RunLoop(400);  // the last refresh ticks, then the stop timer
  EXPECT_FALSE(m_frame->IsRefreshTimerRunning());
  StopCollector();

  CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
  ASSERT_NE(time, nullptr);
  const int rows = time->GetCount();
  ASSERT_GE(rows, 3);
  const TShown recorded = Shown();
  EXPECT_EQ(recorded.chartPoints, rows);
  EXPECT_FALSE(recorded.cells[0].empty());

  // A second page and a password; then save as through the dialog.
  CZubView* second = Doc().CreatePageView();
  ASSERT_NE(second, nullptr);
  second->GetPage().SetPageName("第二页");
  ASSERT_TRUE(Doc().SetPassword("密码"));
  Doc().SetModifiedFlag(TRUE);
  const fs::path file = m_dir / "摩擦力.kavo";
  m_saveAnswer = (m_dir / "摩擦力").string();  // the extension is added
  Menu(ID_FILE_SAVE_AS);
  ASSERT_TRUE(fs::exists(file)) << m_messages.GetShown().size();
  EXPECT_EQ(Doc().GetPathName(), file.string());
  EXPECT_EQ(Doc().GetTitle(), "摩擦力.kavo");
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(FromWx(m_frame->GetTitle()), "摩擦力(1:实验页面) - Vantrel");
  const std::vector<BYTE> saved = ReadBytes(file);

  // New: nothing asked (not modified), one empty page, untitled, the lock
  // kept as the new experiment's.
  m_messages.Clear();
  Menu(ID_NEW_EMPTY);
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(Doc().GetViewCount(), 1);
  EXPECT_TRUE(Doc().GetPathName().empty());
  EXPECT_EQ(theDataManager.GetLiveGroup()->GetTimeItem() != nullptr
                ? theDataManager.GetLiveGroup()->GetTimeItem()->GetCount()
                : 0,
            0);
  EXPECT_EQ(FromWx(m_frame->GetTitle()), "无标题实验(1:实验页面) - Vantrel");

  // Open: the same rows in the chart and table, the same pages, title and
  // lock; the recent-file list holds the file.
  m_openAnswer = file.string();
  Menu(ID_FILE_OPEN);
  ASSERT_EQ(Doc().GetViewCount(), 2) << (m_messages.GetShown().empty() ? "" : m_messages.GetShown().back().text);
  EXPECT_EQ(Doc().GetView(1)->GetPage().GetPageName(), "第二页");
  EXPECT_EQ(Doc().GetCurPageIndex(), 0);
  const TShown opened = Shown();
  EXPECT_EQ(opened.chartPoints, recorded.chartPoints);
  EXPECT_EQ(opened.chartY, recorded.chartY);
  EXPECT_EQ(opened.cells, recorded.cells);
  EXPECT_EQ(Doc().GetTitle(), "摩擦力.kavo");
  EXPECT_FALSE(Doc().IsUnlocked());
  EXPECT_TRUE(Doc().MatchPassword("密码"));
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(ReadBytes(file), saved);
  ASSERT_GE(Doc().GetRecentFiles().GetCount(), 1u);
  EXPECT_EQ(FromWx(Doc().GetRecentFiles().GetHistoryFile(0)), file.string());
  EXPECT_EQ(GetProfileString("Recent File List", "File1"), file.string());
  // The menu shows it in place of the placeholder.
  wxMenuItem* item = m_frame->GetFileMenu()->FindItem(static_cast<int>(ID_FILE_MRU_FIRST));
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->GetItemLabel().Find("摩擦力.kavo"), wxNOT_FOUND);
  EXPECT_TRUE(MenuEnabled(ID_FILE_MRU_FIRST));
  EXPECT_FALSE(MenuEnabled(ID_FILE_MRU_FIRST + 1));
}

TEST_F(DocumentFrameTest, TheSaveQuestionsThreeAnswers) {
  Menu(ID_NEW_EMPTY);
  const fs::path file = m_dir / "a.kavo";
  m_saveAnswer = file.string();
  Menu(ID_FILE_SAVE_AS);
  ASSERT_TRUE(fs::exists(file));
  const std::vector<BYTE> before = ReadBytes(file);

  // Cancel: nothing happens.
  Doc().SetPassword("x");
  Doc().SetModifiedFlag(TRUE);
  m_messages.Clear();
  m_messages.Answer(IDCANCEL);
  Menu(ID_NEW_EMPTY);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, "是否保存对“a”的更改？");
  EXPECT_EQ(m_messages.GetShown()[0].type & 0xF, MB_YESNOCANCEL);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().GetPathName(), file.string());
  EXPECT_EQ(ReadBytes(file), before);

  // No: a new experiment, the file untouched.
  m_messages.Clear();
  m_messages.Answer(IDNO);
  Menu(ID_NEW_EMPTY);
  EXPECT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_TRUE(Doc().GetPathName().empty());
  EXPECT_EQ(ReadBytes(file), before);

  // Yes on an untitled experiment: the save dialog, the file written, then
  // the open goes on.
  Doc().SetModifiedFlag(TRUE);
  const fs::path other = m_dir / "b.kavo";
  m_saveAnswer = other.string();
  m_openAnswer = file.string();
  m_messages.Clear();
  m_messages.Answer(IDYES);
  m_nChooserCalls = 0;
  Menu(ID_FILE_OPEN);
  EXPECT_EQ(m_nChooserCalls, 2);  // open, then save as
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(Doc().GetPathName(), file.string());
  EXPECT_FALSE(Doc().IsModified());

  // Yes whose save is cancelled in the dialog stops the step.
  Doc().SetModifiedFlag(TRUE);
  Doc().ClearPathName();
  m_saveAnswer.clear();
  m_messages.Clear();
  m_messages.Answer(IDYES);
  Menu(ID_NEW_EMPTY);
  EXPECT_TRUE(Doc().IsModified());

  // Closing the window asks too: Cancel keeps it.
  m_messages.Clear();
  m_messages.Answer(IDCANCEL);
  EXPECT_FALSE(m_frame->Close());
  wxtest::RunLoop(20);
  EXPECT_EQ(theApp.GetMainFrame(), static_cast<IMainFrameLink*>(m_frame));
}

// The experiment as the window shows it and as it would be saved, with
// what the file does not hold.
struct TExperiment {
  std::string path, title, frameTitle;
  BOOL modified = FALSE;
  DWORD version = 0, appVersion = 0;
  std::vector<std::string> pages;
  std::vector<int> windows;  // meters, tables and charts of each page
  int current = -1;
  int sensors = 0;
  std::vector<double> times;
  std::vector<BYTE> bytes;
  bool operator==(const TExperiment&) const = default;
};

void PrintTo(const TExperiment& e, std::ostream* os) {
  *os << "{" << e.path << ", " << e.title << ", " << e.frameTitle << ", modified " << e.modified << ", "
      << e.pages.size() << " pages, current " << e.current << ", " << e.sensors << " sensors, " << e.times.size()
      << " rows, " << e.bytes.size() << " bytes}";
}

TEST_F(DocumentFrameTest, AFailedOpenKeepsTheExperimentThatWasOpen) {
  auto experiment = [&] {
    // A chart's view is worked out again from its data when it is next
    // drawn, whenever that is: each chart shows all its data first, so that
    // the view compared is the data's.
    for (int i = 0; i < Doc().GetViewCount(); ++i)
      for (CLabWnd* chart : Doc().GetView(i)->GetPage().GetWindows(PAGE_KIND_CHART)) chart->ZoomAll();
    wxtest::RunLoop(30);
    TExperiment e;
    e.path = Doc().GetPathName();
    e.title = Doc().GetTitle();
    e.frameTitle = FromWx(m_frame->GetTitle());
    e.modified = Doc().IsModified();
    e.version = Doc().GetFile().GetFileVersion();
    e.appVersion = theApp.GetDocVersion();
    for (int i = 0; i < Doc().GetViewCount(); ++i) {
      CLabPage& page = Doc().GetView(i)->GetPage();
      e.pages.push_back(page.GetPageName());
      for (int kind : {PAGE_KIND_METER, PAGE_KIND_GRID, PAGE_KIND_CHART}) e.windows.push_back(page.GetCount(kind));
    }
    e.current = Doc().GetCurPageIndex();
    e.sensors = theCollectManager.GetSensorCount();
    if (CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem())
      for (int r = 0; r < time->GetCount(); ++r) e.times.push_back(time->GetValue(r));
    EXPECT_TRUE(Doc().GetFile().StoreToBytes(Doc(), &e.bytes).bOk);
    return e;
  };
  auto record = [&](double seconds) {
    TCollectParam param = theCollectManager.GetCollectParam();
    param.dTimeSpan = seconds;
    theCollectManager.SetCollectParam(&param);
    ASSERT_TRUE(theCollectManager.StartCollect());
    ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
    wxtest::RunLoop(400);  // the last refresh ticks, then the stop timer
  };

  // A recording in a saved experiment of two pages, then one more that is
  // not saved; the collector stays open.
  Menu(ID_NEW_EMPTY);
  StartCollector();
  CCollectKavo& k = theCollectManager.GetCollector();
  ASSERT_TRUE(k.FindAndOpen());
  ASSERT_TRUE(wxtest::WaitFor([&] {
    return theCollectManager.GetSensorCount() == 2 && k.GetWorkerState() == CCollectKavo::WS_COLLECTING &&
           k.GetPendingMask() == 0;
  }, 20000));
  record(3.0);
  CZubView* second = Doc().CreatePageView();
  ASSERT_NE(second, nullptr);
  second->GetPage().SetPageName("第二页");
  const fs::path good = m_dir / "摩擦力.kavo";
  m_saveAnswer = good.string();
  Menu(ID_FILE_SAVE_AS);
  ASSERT_EQ(Doc().GetPathName(), good.string());
  const std::vector<BYTE> saved = ReadBytes(good);
  record(3.0);
  ASSERT_TRUE(Doc().IsModified());
  wxtest::RunLoop(100);
  const TExperiment before = experiment();
  ASSERT_GE(before.times.size(), 3u);
  ASSERT_EQ(before.pages.size(), 2u);
  ASSERT_EQ(before.frameTitle, "摩擦力(1:实验页面) - Vantrel");

  auto withInt = [&](std::size_t offset, std::int32_t v) {
    std::vector<BYTE> b = saved;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i));
    return b;
  };
  auto cut = [&](std::size_t size) { return std::vector<BYTE>(saved.begin(), saved.begin() + size); };
  const std::string text = "这不是实验文件，只是改了名字。\n";
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    UINT expected;
  };
  const Case cases[] = {
      {"a text file renamed", std::vector<BYTE>(text.begin(), text.end()), IDS_BAD_KAVO_FORMAT},
      {"empty", {}, IDS_BAD_KAVO_FORMAT},
      {"three bytes", cut(3), IDS_BAD_KAVO_FORMAT},
      {"magic only", cut(4), IDS_UNEXPECTED_FILE_FORMAT},
      {"huge equipment length", withInt(8 + 300, 0x7FFFFFFF), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut in the log settings", cut(8 + 304 + 5), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut at a quarter", cut(saved.size() / 4), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut at half", cut(saved.size() / 2), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut at three quarters", cut(saved.size() * 3 / 4), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut in the page index", cut(saved.size() - 3), IDS_UNEXPECTED_FILE_FORMAT},
      {"cut before the last byte", cut(saved.size() - 1), IDS_UNEXPECTED_FILE_FORMAT},
  };
  const fs::path damaged = m_dir / "坏的.kavo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    // "No" to saving the recording first, as the teacher answered.
    m_openAnswer = damaged.string();
    m_messages.Clear();
    m_messages.Answer(IDNO);
    Menu(ID_FILE_OPEN);
    wxtest::RunLoop(100);
    ASSERT_EQ(m_messages.GetShown().size(), 2u);
    EXPECT_EQ(m_messages.GetShown()[0].type & 0xF, MB_YESNOCANCEL);
    EXPECT_EQ(m_messages.GetShown()[1].text.rfind(LoadStr(c.expected), 0), 0u) << m_messages.GetShown()[1].text;
    EXPECT_EQ(experiment(), before);
    EXPECT_EQ(ReadBytes(damaged), c.bytes);
    EXPECT_EQ(ReadBytes(good), saved);
  }
  // The current page is the one that was, shown over the frame.
  EXPECT_EQ(m_frame->GetActiveView(), Doc().GetView(0));
  EXPECT_TRUE(Doc().GetView(0)->IsShown());
  EXPECT_FALSE(Doc().GetView(1)->IsShown());

  // The collector records into the experiment given back, and its chart
  // and table show every row.
  record(2.0);
  CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
  ASSERT_NE(time, nullptr);
  EXPECT_GE(time->GetCount(), 3);
  EXPECT_LT(static_cast<std::size_t>(time->GetCount()), before.times.size());
  const TShown shown = Shown();
  EXPECT_EQ(shown.chartPoints, time->GetCount());
  EXPECT_FALSE(shown.cells[0].empty());
  StopCollector();

  // Saving writes the experiment's own file, without asking for a name.
  m_nChooserCalls = 0;
  Menu(ID_FILE_SAVE);
  EXPECT_EQ(m_nChooserCalls, 0);
  EXPECT_NE(ReadBytes(good), saved);
  EXPECT_FALSE(Doc().IsModified());

  // A file that cannot be read leaves the document as it was.
  m_openAnswer = (m_dir / "missing.kavo").string();
  Menu(ID_FILE_OPEN);
  EXPECT_EQ(Doc().GetPathName(), good.string());
  EXPECT_EQ(m_messages.GetShown().back().text.rfind(LoadStr(IDS_FILE_OPEN_ERROR), 0), 0u);

  // While recording, opening is refused with 430 and nothing changes.
  theCollectManager.SetCollectingForTest(TRUE);
  EXPECT_FALSE(Doc().OnOpenDocument(good.string()));
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_OPEN_WHILE_RECORDING));
  theCollectManager.SetCollectingForTest(FALSE);
}

// A display window's damaged record is refused in words that say what was
// wrong and where: a meter of a shipped template given style 9 names the
// meter style, its value and the byte its record was read up to.
TEST_F(DocumentFrameTest, ADamagedMeterRecordIsRefusedNamingItsField) {
  const fs::path shipped = fs::path(VANTREL_SHIPPED_DIR) / "template/Physics/Action and reaction forces.kavo";
  std::vector<BYTE> bytes = ReadBytes(shipped);
  const std::string name = "CLabMeter";
  const auto it = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(it, bytes.end());
  // The window's attribute and an empty extra part, then the meter's style,
  // face, bold, italic, background and column flag.
  const std::size_t styleAt = static_cast<std::size_t>(it - bytes.begin()) + name.size() + 8;
  ASSERT_LT(styleAt + 5, bytes.size());
  ASSERT_EQ(std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(styleAt) - 4,
                              bytes.begin() + static_cast<std::ptrdiff_t>(styleAt)),
            std::vector<BYTE>(4, 0));
  const std::size_t readTo = styleAt + 4 + 1 + bytes[styleAt + 4] + 4 * 4;
  bytes[styleAt] = 9;
  const fs::path damaged = m_dir / "damaged.kavo";
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Menu(ID_NEW_EMPTY);
  m_messages.Clear();
  m_openAnswer = damaged.string();
  Menu(ID_FILE_OPEN);
  ASSERT_FALSE(m_messages.GetShown().empty());
  const std::string shown = m_messages.GetShown().back().text;
  EXPECT_EQ(shown.rfind(LoadStr(IDS_UNEXPECTED_FILE_FORMAT), 0), 0u) << shown;
  const std::string reason = "value out of range: meter style 9, read up to byte " + std::to_string(readTo);
  EXPECT_NE(shown.find(reason), std::string::npos) << shown;
  EXPECT_TRUE(Doc().GetPathName().empty());
}

// The recent files name the files wherever the program starts: a file
// opened by a path relative to the working folder (as the command line
// gives it) is listed by its absolute path, and a name that is not UTF-8
// (a code page 936 name from another machine) is listed, written to the
// profile and opened again, in place of an empty entry that pushed a real
// one out.
TEST_F(DocumentFrameTest, RecentFilesNameTheirFilesFromAnyFolderWhateverTheirBytes) {
  struct TWorkingFolder {
    fs::path was = fs::current_path();
    ~TWorkingFolder() { fs::current_path(was); }
  } keep;
  fs::create_directory(m_dir / "class");
  fs::create_directory(m_dir / "elsewhere");
  const fs::path relative = m_dir / "class/斜面.kavo";
  const std::string cp936 = (m_dir / "").string() + "\xca\xb5\xd1\xe9.kavo";  // "实验" in code page 936
  Menu(ID_NEW_EMPTY);
  for (const std::string& path : {relative.string(), cp936}) {
    m_saveAnswer = path;
    Menu(ID_FILE_SAVE_AS);
    ASSERT_TRUE(fs::exists(fs::path(path))) << path;
  }
  // Its title is shown with the bytes it cannot show replaced.
  EXPECT_EQ(Doc().GetPathName(), cp936);
  EXPECT_EQ(FromWx(m_frame->GetTitle()), "\xca\xb5\xef\xbf\xbd\xef\xbf\xbd(1:实验页面) - Vantrel");

  fs::current_path(m_dir / "class");
  ASSERT_TRUE(Doc().OpenDocumentFile("斜面.kavo"));
  EXPECT_EQ(Doc().GetPathName(), relative.string());
  fs::current_path(m_dir / "elsewhere");

  // Both in the profile and in the menu, the last opened first.
  EXPECT_EQ(GetProfileString("Recent File List", "File1"), relative.string());
  EXPECT_EQ(GetProfileString("Recent File List", "File2"), cp936);
  EXPECT_EQ(GetProfileString("Recent File List", "File3"), "");
  Doc().LoadRecentFiles();
  ASSERT_EQ(Doc().GetRecentFiles().GetCount(), 2u);
  wxMenuItem* item = m_frame->GetFileMenu()->FindItem(static_cast<int>(ID_FILE_MRU_FIRST + 1));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(FromWx(item->GetItemLabel()), "&2 " + (m_dir / "").string() + "\xca\xb5\xef\xbf\xbd\xef\xbf\xbd.kavo");

  // Each opens again from this other folder.
  m_messages.Clear();
  Menu(ID_FILE_MRU_FIRST + 1);
  EXPECT_TRUE(m_messages.GetShown().empty()) << m_messages.GetShown().front().text;
  EXPECT_EQ(Doc().GetPathName(), cp936);
  Menu(ID_FILE_MRU_FIRST + 1);
  EXPECT_TRUE(m_messages.GetShown().empty()) << m_messages.GetShown().front().text;
  EXPECT_EQ(Doc().GetPathName(), relative.string());
  EXPECT_EQ(Doc().GetRecentFiles().GetCount(), 2u);
}

// Save as with a name typed without its extension: the dialog asked about
// the name as typed, so the ".kavo" file it then names is not replaced
// unasked; "No" brings the dialog back (cancelled here), "Yes" replaces it.
TEST_F(DocumentFrameTest, SaveAsAsksBeforeTheAddedExtensionReplacesAFile) {
  Menu(ID_NEW_EMPTY);
  const fs::path file = m_dir / "斜面.kavo";
  std::ofstream(file, std::ios::binary) << "another experiment";
  const std::vector<BYTE> before = ReadBytes(file);
  Doc().SetFileChooser([this](BOOL, const std::string&) {
    return ++m_nChooserCalls == 1 ? (m_dir / "斜面").string() : std::string();
  });
  m_messages.Clear();
  m_messages.Answer(IDNO);
  Menu(ID_FILE_SAVE_AS);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_SAVE_AS_REPLACE).c_str(), "斜面.kavo"));
  EXPECT_EQ(m_nChooserCalls, 2) << "the dialog comes again after No";
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(Doc().GetPathName().empty());

  m_nChooserCalls = 0;
  m_messages.Clear();
  m_messages.Answer(IDYES);
  Menu(ID_FILE_SAVE_AS);
  EXPECT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(Doc().GetPathName(), file.string());
  EXPECT_NE(ReadBytes(file), before);
}

// The file dialogs offer experiment files by the document string's filter
// name, in both languages, then all files.
TEST_F(DocumentFrameTest, TheFileDialogsFilter) {
  EXPECT_EQ(CZubDoc::FileDialogFilter(), "Vantrel Files (*.kavo)|*.kavo|所有文件 (*)|*");
  struct TEnglish {
    TEnglish() { SetInterfaceEnglish(true); }
    ~TEnglish() {
      ResetStringTable();
      SetInterfaceEnglish(false);
    }
  } english;
  ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
  EXPECT_EQ(CZubDoc::FileDialogFilter(), "Vantrel Files (*.kavo)|*.kavo|All files (*)|*");
}

// Two shipped templates damaged as a trial of damaged files found them: a
// page's window list holding the null object (the English template's
// second meter tag zeroed; the Chinese one's empty page given one meter,
// the zero bytes after it read as its tag). Each is the archive error; the
// page crashed on the empty entry.
TEST_F(DocumentFrameTest, ANullWindowInAPageIsTheArchiveError) {
  struct Case {
    const char* file;
    std::size_t offset;
    std::vector<BYTE> damage;
  };
  const Case cases[] = {
      {"template/Physics/Action and reaction forces.kavo", 1048, {0, 0, 0, 0}},
      {"实验模板/物理/光的双缝干涉.kavo", 802, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path shipped = fs::path(VANTREL_SHIPPED_DIR) / c.file;
    std::vector<BYTE> bytes = ReadBytes(shipped);
    ASSERT_GE(bytes.size(), c.offset + c.damage.size());
    std::copy(c.damage.begin(), c.damage.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    const fs::path damaged = m_dir / "damaged.kavo";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Menu(ID_NEW_EMPTY);
    m_openAnswer = damaged.string();
    Menu(ID_FILE_OPEN);
    ASSERT_FALSE(m_messages.GetShown().empty());
    EXPECT_EQ(m_messages.GetShown().back().text.rfind(LoadStr(IDS_UNEXPECTED_FILE_FORMAT), 0), 0u);
    EXPECT_TRUE(Doc().GetPathName().empty());
    EXPECT_EQ(Doc().GetViewCount(), 1);
    // Undamaged, the template opens.
    m_messages.Clear();
    Doc().OpenTemplate(shipped.string());
    EXPECT_TRUE(m_messages.GetShown().empty()) << m_messages.GetShown().front().text;
    Doc().SetModifiedFlag(FALSE);
  }
}

TEST_F(DocumentFrameTest, PagesAreMadeCurrentOneShownFillingTheFrameAndEmptied) {
  CZubView* first = Doc().GetView(0);
  CZubView* second = Doc().CreatePageView();
  CZubView* third = Doc().CreatePageView();
  ASSERT_EQ(Doc().GetViewCount(), 3);
  EXPECT_EQ(second->GetId(), CZubDoc::kFirstPaneId + 1);
  EXPECT_FALSE(second->IsShown());
  EXPECT_EQ(FromWx(second->GetLabel()), LoadStr(IDS_UNTITLED_PAGE));
  EXPECT_TRUE(second->HasPageWindow());

  Doc().ActivatePage(third);
  wxtest::RunLoop(20);
  EXPECT_EQ(m_frame->GetActiveView(), third);
  EXPECT_EQ(Doc().GetCurPageIndex(), 2);
  EXPECT_TRUE(third->IsShown());
  EXPECT_FALSE(first->IsShown());
  EXPECT_EQ(third->GetSize(), m_frame->GetViewParent()->GetClientSize());
  EXPECT_EQ(FromWx(m_frame->GetTitle()), "无标题实验(3:实验页面) - Vantrel");
  m_frame->SetClientSize(700, 500);
  wxtest::RunLoop(30);
  EXPECT_EQ(third->GetSize(), m_frame->GetViewParent()->GetClientSize());

  Doc().DeleteContents();
  EXPECT_EQ(Doc().GetViewCount(), 1);
  EXPECT_EQ(m_frame->GetActiveView(), first);
  EXPECT_TRUE(first->IsShown());
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
  ASSERT_TRUE(Doc().OnNewDocument());
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  EXPECT_NE(Doc().GetReportHolder(), nullptr);
}

TEST_F(DocumentFrameTest, ATemplateOpensUntitledWithItsName) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"/a/b/摩擦力.kavo", "摩擦力"}, {"/a/b/Lab.KAVO", "Lab"}, {"/a/b/lab.kav", "lab.kav"},
      {"摩擦力.kavo", "未命名实验"}, {"/x.kavo", "未命名实验"},
  };
  for (const Case& c : cases) EXPECT_EQ(CZubDoc::TemplateTitle(c.path), c.title) << c.path;

  Menu(ID_NEW_EMPTY);
  const fs::path tmpl = m_dir / "斜面.kavo";
  m_saveAnswer = tmpl.string();
  Menu(ID_FILE_SAVE_AS);
  Menu(ID_NEW_EMPTY);
  Doc().OpenTemplate(tmpl.string());
  EXPECT_TRUE(Doc().GetPathName().empty());
  EXPECT_EQ(Doc().GetTitle(), "斜面");
  // The names its pages propose for files (a chart's picture, a table's
  // export) are the experiment's.
  EXPECT_EQ(Doc().GetView(0)->GetPage().GetDocumentTitle(), "斜面");
  EXPECT_FALSE(Doc().IsModified());
  m_nChooserCalls = 0;
  m_saveAnswer.clear();
  Menu(ID_FILE_SAVE);
  EXPECT_EQ(m_nChooserCalls, 1);  // saving asks for a name
}

}  // namespace

// Closing the window: no question for an unchanged document, the columns'
// observers dropped before the data go (a formula column over a sensor
// column included), the frame gone and the application without it.
TEST_F(DocumentFrameTest, ClosingEmptiesTheDocumentAndDestroysTheFrame) {
  Menu(ID_NEW_EMPTY);
  TColumnDesc formula;
  formula.nType = 2;
  formula.strSymbol = "G";
  formula.strExpression = "\"" + theDataManager.GetLiveGroup()->GetItem(0)->GetSymbol() + "\"*2";
  ASSERT_NE(theApp.CreateColumn(formula), nullptr);
  for (int r = 0; r < 5; ++r) theDataManager.GetLiveGroup()->GetItem(0)->SetValue(r, r);
  wxtest::RunLoop(20);
  Doc().SetModifiedFlag(FALSE);
  m_messages.Clear();
  EXPECT_TRUE(m_frame->Close());
  m_frame = nullptr;
  wxtest::RunLoop(50);
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(theApp.GetMainFrame(), nullptr);
  EXPECT_EQ(theApp.GetActiveDocument(), nullptr);
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
}

TEST_F(DocumentFrameTest, TheMainWindowHasTheShellsBarsAndOneRoute) {
  wxMenuBar* bar = m_frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->GetMenuCount(), 1u);
  EXPECT_NE(m_frame->GetShell().GetBars().GetStandardBar(), nullptr);
  EXPECT_NE(m_frame->GetShell().GetBars().GetExperimentBar(), nullptr);
  EXPECT_EQ(m_frame->GetStatusBar(), m_frame->GetShell().GetBars().GetStatusBar());
  EXPECT_TRUE(m_frame->GetShell().GetTimer(ID_TIMER_LOG_FLUSH).IsRunning());

  // A menu bar item sends the command's own number; a page window's item
  // its mapped id: both reach the document along the same route.
  const fs::path file = m_dir / "route.kavo";
  m_saveAnswer = file.string();
  wxCommandEvent raw(wxEVT_MENU, static_cast<int>(ID_FILE_SAVE_AS));
  raw.SetEventObject(m_frame);
  m_frame->GetEventHandler()->ProcessEvent(raw);
  wxtest::RunLoop(20);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(m_nChooserCalls, 1);
  Menu(ID_FILE_SAVE_AS);
  EXPECT_EQ(m_nChooserCalls, 2);
  // Nobody claims an unknown command: disabled.
  TCommandState state;
  EXPECT_FALSE(m_frame->RouteUpdateCommand(0x7FF0, &state));
  EXPECT_FALSE(state.bEnabled);
}

TEST_F(DocumentFrameTest, StartAndStopFromTheMainWindowRecordRowsIntoTheTable) {
  Menu(ID_NEW_EMPTY);
  EXPECT_FALSE(MenuEnabled(ID_ACQ_START));  // no collector open
  StartCollector(TClock::Wall);
  CCollectKavo& k = theCollectManager.GetCollector();
  ASSERT_TRUE(k.FindAndOpen());
  ASSERT_TRUE(wxtest::WaitFor([&] {
    return theCollectManager.GetSensorCount() == 2 && k.GetWorkerState() == CCollectKavo::WS_COLLECTING &&
           k.GetPendingMask() == 0;
  }, 20000));
  EXPECT_TRUE(MenuEnabled(ID_ACQ_START));
  EXPECT_FALSE(MenuEnabled(ID_ACQ_STOP));
  TCollectParam param = theCollectManager.GetCollectParam();
  param.dTimeSpan = 60.0;  // the stop command ends it, not the span
  theCollectManager.SetCollectParam(&param);

  Menu(ID_ACQ_START);
  ASSERT_TRUE(theCollectManager.IsRunning());
  EXPECT_FALSE(MenuEnabled(ID_ACQ_START));
  EXPECT_TRUE(MenuEnabled(ID_ACQ_STOP));
  CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
  ASSERT_NE(time, nullptr);
  ASSERT_TRUE(wxtest::WaitFor([&] { return time->GetCount() >= 3; }, 20000));
  Menu(ID_ACQ_STOP);
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  // The run state follows with the stop's notice on this thread's queue,
  // later on a loaded machine.
  EXPECT_TRUE(wxtest::WaitFor([&] { return MenuEnabled(ID_ACQ_START); }, 20000));
  wxtest::RunLoop(400);
  const TShown shown = Shown();
  EXPECT_GE(time->GetCount(), 3);
  ASSERT_FALSE(shown.cells.empty());
  EXPECT_FALSE(shown.cells[0].empty());
  StopCollector();
}

namespace {

// The display windows that observe a column of the experiment but are on
// none of its pages: windows given up and not yet deleted by the toolkit.
int ObservingWindowsOffThePages(CZubDoc& doc) {
  std::set<const CDataObserver*> shown;
  for (int v = 0; v < doc.GetViewCount(); ++v)
    for (int kind = 0; kind < kPageWindowKinds; ++kind)
      for (CLabWnd* w : doc.GetView(v)->GetPage().GetWindows(kind)) shown.insert(w);
  int off = 0;
  for (CDataGroup* group : theDataManager.GetGroups())
    for (CDataItem* item : group->GetItems())
      for (CDataObserver* observer : item->GetObservers())
        if (observer->IsViewObserver() && shown.count(observer) == 0) ++off;
  return off;
}

int ChartsOverTime(CZubView* view) {
  int count = 0;
  for (CLabWnd* w : view->GetPage().GetWindows(PAGE_KIND_CHART)) {
    const CDataItem* x = static_cast<CLabChart*>(w)->GetXItem();
    if (x != nullptr && x->GetType() == DT_TIME) ++count;
  }
  return count;
}

}  // namespace

// The photogate's timing switched from counting back to gate by the
// controller itself: the recording in photogate mode has no use for the
// chart over time, which the page gives up at once and the toolkit deletes
// when it is idle again. A new experiment, an opened one (kept in counting
// timing) or the window closed before that delete every column under it;
// the chart holds none of them by then (its deletion touched them, a use
// after free under AddressSanitizer).
TEST_F(DocumentFrameTest, AChartGivenUpToThePhotogateHoldsNoColumnWhenTheExperimentGoesAtOnce) {
  const fs::path counting = m_dir / "counting.kavo";
  Menu(ID_NEW_EMPTY);
  ASSERT_GE(theCollectManager.AddSensor(SENSOR_PHOTOGATE), 0);
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_PHOTOGATE);
  wxtest::RunLoop(20);
  theCollectManager.SetGDMTimingMode(GDM_TIMING_COUNTING);
  ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_FIXED_RATE);
  wxtest::RunLoop(20);
  m_saveAnswer = counting.string();
  Menu(ID_FILE_SAVE_AS);
  ASSERT_TRUE(fs::exists(counting));

  // Back to gate timing, and at once what follows it.
  const auto backToGate = [this] {
    ASSERT_EQ(ChartsOverTime(m_frame->GetActiveView()), 1);
    theCollectManager.SetGDMTimingMode(GDM_TIMING_GATE);
    ASSERT_EQ(theCollectManager.GetMode(), SAMPLING_PHOTOGATE);
    EXPECT_EQ(ChartsOverTime(m_frame->GetActiveView()), 0);
    EXPECT_EQ(ObservingWindowsOffThePages(Doc()), 0);
    Doc().SetModifiedFlag(FALSE);
  };

  backToGate();
  Menu(ID_NEW_EMPTY);
  EXPECT_EQ(theCollectManager.GetSensorCount(), 0);

  ASSERT_GE(theCollectManager.AddSensor(SENSOR_PHOTOGATE), 0);
  theCollectManager.SetGDMTimingMode(GDM_TIMING_COUNTING);
  wxtest::RunLoop(20);
  backToGate();
  m_openAnswer = counting.string();
  Menu(ID_FILE_OPEN);
  ASSERT_EQ(Doc().GetPathName(), counting.string());
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_COUNTING);
  EXPECT_EQ(theCollectManager.GetMode(), SAMPLING_FIXED_RATE);

  backToGate();
  m_messages.Clear();
  EXPECT_TRUE(m_frame->Close());
  m_frame = nullptr;
  wxtest::RunLoop(50);
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
}
