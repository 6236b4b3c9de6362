// The real main window as a user meets it, on the simulated collector
// plugged in process: the frame notices the collector arriving and opens
// it, the menu's commands are sent as the menu sends them after its update
// pass (new, start, stop), the start and stop toolbar buttons are clicked
// with the mouse, and the recorded rows are found in the page's chart and
// table; the page, collected-data and properties commands after it;
// closing while recording is refused; the placement is written on
// close and kept for a maximised start; a USB backend that
// cannot start its device notices is told (611) and the frame goes on; a
// special experiment's bytes reach the active view's special page; eleven
// pages in the page list, their items' prompts in the status bar; the
// toolbars after a language switch (every tool in sight, or in the
// overflow button's list); the collector pulled out while recording (its
// notice, the chart's points); the sensors identified by themselves leave
// a fresh experiment unchanged.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <atomic>
#include <deque>
#include <typeinfo>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorTableSupport.h"
#include "app/DocCommandRules.h"
#include "app/GlobalObjects.h"
#include "app/TempDir.h"
#include "app/ViewRules.h"
#include "app/ZubApp.h"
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
#include "drivers/common/CollectorDrivers.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/SpecialPage.h"
#include "app/gui/DocumentClasses.h"
#include "pages/special/SpecialRules.h"
#include "platform/afx/Format.h"
#include "platform/kernel/LibUsbBackend.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "vantrel_source_dir.h"

namespace {

class CSilentBeeper : public ISpecBeeper {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

class MainWindowTest : public wxtest::MainFrameTest {
 protected:
  MainWindowTest() : MainFrameTest(TSensorTable::Standard) {}

  // The items of the list a click on the bar's overflow button opens (the
  // list is closed again at once).
  static std::vector<wxString> OverflowListOf(wxAuiToolBar* bar) {
    std::vector<wxString> items;
    bool opened = false;
    auto onOpen = [&](wxMenuEvent& event) {
      event.Skip();
      wxMenu* menu = event.GetMenu();
      if (menu == nullptr || opened) return;
      opened = true;
      for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) items.push_back(item->GetItemLabelText());
      bar->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
    };
    bar->Bind(wxEVT_MENU_OPEN, onOpen);
    const wxSize client = bar->GetClientSize();
    const wxPoint button(client.x - 4, client.y / 2);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent click(type);
      click.SetPosition(button);
      click.SetEventObject(bar);
      bar->GetEventHandler()->ProcessEvent(click);
    }
    wxtest::RunLoop(50);
    bar->Unbind(wxEVT_MENU_OPEN, onOpen);
    return items;
  }

  BOOL Enabled(UINT id) {
    TCommandState state;
    return m_frame->RouteUpdateCommand(id, &state) && state.bEnabled;
  }
  // The stop command ends a recording, not its span.
  static void SpanLongerThanTheTest() {
    TCollectParam param = theCollectManager.GetCollectParam();
    param.dTimeSpan = 600.0;
    theCollectManager.SetCollectParam(&param);
  }
  long LiveRows() {
    CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
    return time != nullptr ? time->GetCount() : 0;
  }

  // What the current page's chart and table show of the live group.
  struct TShown {
    long chartPoints = 0;
    double lastChartX = 0;
    std::string firstTime, lastTime;
  };
  TShown Shown() {
    TShown shown;
    CLabPage& page = m_frame->GetActiveView()->GetPage();
    CLabChart* chart = page.GetActiveChart(TRUE);
    CLabGrid* grid = page.GetActiveGrid(TRUE);
    if (chart != nullptr) {
      CChartData& data = chart->GetChart().GetSeriesGroup(1)->Data();
      shown.chartPoints = data.GetPointCount(1);
      if (shown.chartPoints > 0) shown.lastChartX = data.GetXValue(1, shown.chartPoints);
    }
    if (grid != nullptr) {
      grid->FillAllCells();
      CSheetModel& model = grid->GetSheet()->Model();
      shown.firstTime = model.GetText(1, 1);
      shown.lastTime = model.GetText(1, LiveRows());
    }
    return shown;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& s : m_messages.GetShown()) texts.push_back(s.text);
    return texts;
  }
};

TEST_F(MainWindowTest, RecordsFromTheMenuAndTheToolbarIntoThePagesChartAndTable) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  EXPECT_FALSE(Menu(ID_ACQ_START));  // no collector yet: the pass disables it

  // The collector arrives: the device change restarts timer 105, whose
  // rescan opens it; its sensors are identified into the live group.
  Plug();
  ASSERT_TRUE(CollectorReady()) << theCollectManager.GetSensorCount();
  EXPECT_GE(m_frame->GetShell().GetNotices().GetRescanCount(), 1);
  SpanLongerThanTheTest();

  // Start and stop from the menu.
  ASSERT_TRUE(Menu(ID_ACQ_START));
  ASSERT_TRUE(theCollectManager.IsRunning());
  EXPECT_TRUE(m_frame->IsRefreshTimerRunning());
  EXPECT_FALSE(Menu(ID_ACQ_START));
  ASSERT_TRUE(wxtest::WaitFor([&] { return LiveRows() >= 3; }, 20000));

  // Closing while recording is refused: 612, the window stays.
  m_messages.Clear();
  EXPECT_FALSE(m_frame->Close());
  wxtest::RunLoop(20);
  EXPECT_EQ(Texts(), std::vector<std::string>{LoadStr(IDS_CLOSE_WHILE_RECORDING)});
  EXPECT_EQ(theApp.GetMainFrame(), static_cast<IMainFrameLink*>(m_frame));
  EXPECT_TRUE(m_frame->IsShown());

  ASSERT_TRUE(Menu(ID_ACQ_STOP));
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  ASSERT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsRefreshTimerRunning(); }, 3000));
  const long menuRows = LiveRows();
  TShown shown = Shown();
  EXPECT_EQ(shown.chartPoints, menuRows);
  ASSERT_FALSE(shown.firstTime.empty());
  EXPECT_NEAR(std::stod(shown.firstTime), theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(0), 0.01);
  ASSERT_FALSE(shown.lastTime.empty());
  EXPECT_NEAR(std::stod(shown.lastTime), theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(menuRows - 1),
              0.01);

  // Once more with the mouse on the experiment bar's start and stop.
  ClickTool(ID_ACQ_START);
  ASSERT_TRUE(theCollectManager.IsRunning());
  ASSERT_TRUE(wxtest::WaitFor([&] { return LiveRows() >= 3; }, 20000));
  ClickTool(ID_ACQ_STOP);
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  ASSERT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsRefreshTimerRunning(); }, 3000));
  const long rows = LiveRows();
  ASSERT_GE(rows, 3);
  shown = Shown();
  EXPECT_EQ(shown.chartPoints, rows);
  EXPECT_DOUBLE_EQ(shown.lastChartX, theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(rows - 1));
  ASSERT_FALSE(shown.lastTime.empty());
  EXPECT_NEAR(std::stod(shown.lastTime), theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(rows - 1), 0.01);
  EXPECT_TRUE(Enabled(ID_ACQ_START));
  EXPECT_FALSE(Enabled(ID_ACQ_STOP));
}

// Pulled out while recording: the recording stops with the lost-connection
// notice (the collector's closing also reports its sensors removed, which
// is no sensor change of a connected collector), and the page's chart
// keeps every recorded point as its table does.
TEST_F(MainWindowTest, PulledOutWhileRecordingTellsTheLostConnectionAndKeepsEveryPoint) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  Plug();
  ASSERT_TRUE(CollectorReady());
  SpanLongerThanTheTest();
  ASSERT_TRUE(Menu(ID_ACQ_START));
  ASSERT_TRUE(wxtest::WaitFor([&] { return LiveRows() >= 20; }, 20000));
  m_messages.Clear();
  m_rig.Unplug();
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));
  ASSERT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsRefreshTimerRunning(); }, 3000));
  wxtest::RunLoop(100);
  EXPECT_FALSE(theCollectManager.GetCollector().IsOpen());
  EXPECT_EQ(Texts(), std::vector<std::string>{LoadStr(IDS_COLLECTOR_LOST)});

  const long rows = LiveRows();
  ASSERT_GE(rows, 20);
  const TShown shown = Shown();
  EXPECT_EQ(shown.chartPoints, rows);
  EXPECT_DOUBLE_EQ(shown.lastChartX, theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(rows - 1));
  ASSERT_FALSE(shown.lastTime.empty());
  EXPECT_NEAR(std::stod(shown.lastTime), theDataManager.GetLiveGroup()->GetTimeItem()->GetValue(rows - 1), 0.01);
}

// The sensor columns the program makes by itself on a fresh experiment are
// no change of the user's: the collector arriving under a new experiment,
// and a new experiment made with the collector present, leave it unchanged,
// so nothing asks to save it. A change of the user's stays one through a
// later identification.
TEST_F(MainWindowTest, SensorsIdentifiedByThemselvesLeaveAFreshExperimentUnchanged) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  ASSERT_FALSE(Doc().IsModified());
  Plug();
  ASSERT_TRUE(CollectorReady());
  wxtest::RunLoop(300);
  ASSERT_NE(theDataManager.GetLiveGroup()->GetItemCount(), 0);
  EXPECT_FALSE(Doc().IsModified());

  // A save question, were one asked, is answered "No".
  m_messages.Clear();
  m_messages.Answer(IDNO);
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  ASSERT_TRUE(CollectorReady());
  wxtest::RunLoop(300);
  EXPECT_TRUE(m_messages.GetShown().empty());
  m_messages.Clear();
  EXPECT_EQ(theCollectManager.GetSensorCount(), 2);
  EXPECT_FALSE(Doc().IsModified());

  // A chart the user added, then a third sensor identified: still changed.
  ASSERT_TRUE(Menu(ID_ADD_CHART));
  ASSERT_TRUE(Doc().IsModified());
  m_rig.collector->PlugSensor(2, 1);
  ASSERT_TRUE(wxtest::WaitFor([] { return theCollectManager.GetSensorCount() == 3; }, 20000));
  wxtest::RunLoop(300);
  EXPECT_TRUE(Doc().IsModified());
}

// Ends the modal dialogs the commands open, in order, with the buttons
// given, as the user presses them: a timer, which also ticks inside a
// modal run. A dialog without a button given is cancelled.
class CModalAnswers : public wxTimer {
 public:
  void Push(int button) { m_buttons.push_back(button); }
  std::vector<std::string> answered;

  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(w);
      if (dialog == nullptr || !dialog->IsModal()) continue;
      answered.push_back(typeid(*dialog).name());
      int id = wxID_CANCEL;
      if (!m_buttons.empty()) {
        id = m_buttons.front();
        m_buttons.pop_front();
      }
      wxWindow* button = dialog->FindWindow(id);
      wxCommandEvent press(wxEVT_BUTTON, id);
      press.SetEventObject(button != nullptr ? button : dialog);
      (button != nullptr ? button : static_cast<wxWindow*>(dialog))->GetEventHandler()->ProcessEvent(press);
      if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
      return;
    }
  }

 private:
  std::deque<int> m_buttons;
};

// The document's page, collected-data and properties commands as a user
// runs them from the menu after a recording: add a page (its dialog's OK),
// save the collected data, delete the page answered Yes, the properties
// (OK), go to a page from the page list.
TEST_F(MainWindowTest, PageAndCollectedDataCommandsFromTheMenu) {
  CModalAnswers answers;
  answers.Start(50);
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  Plug();
  ASSERT_TRUE(CollectorReady());
  SpanLongerThanTheTest();
  ASSERT_TRUE(Menu(ID_ACQ_START));
  ASSERT_TRUE(wxtest::WaitFor([&] { return LiveRows() >= 3; }, 20000));
  EXPECT_FALSE(Menu(ID_ADD_PAGE));  // not while recording
  ASSERT_TRUE(Menu(ID_ACQ_STOP));
  ASSERT_TRUE(wxtest::WaitFor([] { return !theCollectManager.IsRunning(); }, 20000));

  answers.Push(wxID_OK);
  ASSERT_TRUE(Menu(ID_ADD_PAGE));
  ASSERT_EQ(Doc().GetViewCount(), 2);
  EXPECT_EQ(answers.answered.size(), 1u);

  const int groups = theDataManager.GetGroupCount();
  ASSERT_TRUE(Menu(ID_SAVE_COLLECTED));
  ASSERT_EQ(theDataManager.GetGroupCount(), groups + 1);

  m_messages.Clear();
  m_messages.Answer(IDYES);
  ASSERT_TRUE(Menu(ID_DELETE_PAGE));
  EXPECT_EQ(Doc().GetViewCount(), 1);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].type & 0xF, MB_YESNO);

  answers.Push(wxID_OK);
  ASSERT_TRUE(Menu(ID_PROPERTIES));
  EXPECT_EQ(answers.answered.size(), 2u);

  // Go to a page from the page list: the current one checked.
  answers.Push(wxID_OK);
  ASSERT_TRUE(Menu(ID_ADD_PAGE));
  ASSERT_EQ(Doc().GetViewCount(), 2);
  wxMenu* list = m_frame->GetShell().GetBars().GetPageMenu();
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, list);
  m_frame->GetEventHandler()->ProcessEvent(open);
  ASSERT_TRUE(Menu(ID_GOTO_PAGE_FIRST));
  EXPECT_EQ(Doc().GetCurPageIndex(), 0);
  m_frame->GetEventHandler()->ProcessEvent(open);
  list->UpdateUI(m_frame);
  EXPECT_TRUE(list->FindItemByPosition(0)->IsChecked());
  EXPECT_FALSE(list->FindItemByPosition(1)->IsChecked());
  EXPECT_TRUE(list->FindItemByPosition(1)->IsEnabled());
  answers.Stop();
}

// The page list of "页面配置(&P)", filled as it opens, over eleven pages:
// ten go-to items, the current one checked, and the eleventh's item
// (33044) disabled.
TEST_F(MainWindowTest, ElevenPagesInThePageList) {
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  for (int i = 1; i < 11; ++i) ASSERT_NE(Doc().CreatePageView(), nullptr) << i;
  Doc().ActivatePage(Doc().GetView(2));
  wxMenu* list = m_frame->GetShell().GetBars().GetPageMenu();
  ASSERT_NE(list, nullptr);
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, list);
  m_frame->GetEventHandler()->ProcessEvent(open);
  ASSERT_EQ(list->GetMenuItemCount(), 11u);
  list->UpdateUI(m_frame);
  for (size_t i = 0; i < 10; ++i) {
    wxMenuItem* item = list->FindItemByPosition(i);
    EXPECT_EQ(item->GetId(), static_cast<int>(ID_GOTO_PAGE_FIRST + i));
    EXPECT_EQ(FromWx(item->GetItemLabel()).find("实验页面") != std::string::npos, true) << i;
  }
  EXPECT_EQ(list->FindItemByPosition(10)->GetId(), 33044);
  EXPECT_FALSE(list->FindItemByPosition(10)->IsEnabled());
}

// Highlighting an item of the page list, as the toolkit's menu does when
// the pointer or a key reaches it, shows the item's prompt in the status
// bar's message pane, in both languages.
TEST_F(MainWindowTest, APageListItemShowsItsPromptInTheStatusBar) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "zh");
    RestartIn(english);
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
    ASSERT_NE(Doc().CreatePageView(), nullptr);
    wxMenu* list = m_frame->GetShell().GetBars().GetPageMenu();
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, list);
    m_frame->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(list->GetMenuItemCount(), 2u);
    for (int i = 0; i < 2; ++i) {
      g_signal_emit_by_name(list->FindItemByPosition(i)->GetMenuItem(), "select");
      wxtest::RunLoop(20);
      EXPECT_EQ(FromWx(m_frame->GetStatusBar()->GetStatusText(0)),
                (english ? "Show page " : "显示页面") + std::to_string(i + 1));
    }
  }
  DropFrame();
  UseLanguage(false);
}

// The toolbars after the language changed between two starts (the layout
// the other language left in the profile loaded): at the window's own
// width every tool is in sight and the overflow button, which would open
// an empty list, is not there; in a narrow window the button is there and
// its list holds every tool the bar has no room for, the check tools
// (examine, tangent, select region) among them.
TEST_F(MainWindowTest, ToolbarsAfterALanguageSwitchShowEveryToolOrListItInTheOverflow) {
  for (int width : {0, 640})
  for (bool english : {false, true, false}) {
    SCOPED_TRACE(std::string(english ? "en " : "zh ") + std::to_string(width));
    RestartIn(english);
    if (width > 0) {
      m_frame->SetSize(wxSize(width, 700));
      ASSERT_TRUE(wxtest::WaitFor([&] { return m_frame->GetSize().x == width; }, 3000));
      wxtest::RunLoop(100);
    }
    const int right = m_frame->GetClientSize().x;
    CFrameBars& bars = m_frame->GetShell().GetBars();
    for (wxAuiToolBar* bar : {bars.GetStandardBar(), bars.GetExperimentBar()}) {
      std::vector<wxString> leftOut;
      for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
        if (tool->GetKind() == wxITEM_SEPARATOR) continue;
        const wxRect r = bar->GetToolRect(tool->GetId());
        const bool inSight = bar->GetToolFits(tool->GetId()) && bar->GetPosition().x + r.GetRight() < right;
        if (!inSight) leftOut.push_back(tool->GetShortHelp());
      }
      if (width == 0) {
        EXPECT_TRUE(leftOut.empty()) << leftOut.size() << " left out";
      }
      EXPECT_EQ(bar->GetOverflowVisible(), !leftOut.empty());
      if (leftOut.empty()) continue;
      EXPECT_LT(bar->GetPosition().x + bar->GetClientSize().x, right + 1);
      EXPECT_EQ(OverflowListOf(bar), leftOut);
    }
    ASSERT_TRUE(m_frame->GetShell().QueryClose());
  }
  DropFrame();
  UseLanguage(false);
}

TEST_F(MainWindowTest, PlacementIsWrittenOnCloseAndAMaximisedStartRestored) {
  MakeFrame();
  m_frame->SetSize(wxRect(30, 40, 880, 600));
  wxtest::RunLoop(100);
  const wxRect normal = m_frame->GetShell().GetNormalRect();
  EXPECT_EQ(normal.GetSize(), wxSize(880, 600));
  m_frame->GetDocument()->SetModifiedFlag(FALSE);
  ASSERT_TRUE(m_frame->Close());
  m_frame = nullptr;
  wxtest::RunLoop(50);
  EXPECT_EQ(theApp.GetMainFrame(), nullptr);
  EXPECT_EQ(GetProfileInt("MainWnd", "x", -1), normal.x);
  EXPECT_EQ(GetProfileInt("MainWnd", "y", -1), normal.y);
  EXPECT_EQ(GetProfileInt("MainWnd", "cx", -1), 880);
  EXPECT_EQ(GetProfileInt("MainWnd", "cy", -1), 600);
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", -1), 0);

  // Closed maximised: the next start asks for a maximised window over the
  // normal rectangle, which is kept. (Only a window manager maximises a
  // window: MainPlacementWmTest shows the maximised start.)
  WriteProfileInt("MainWnd", "Maximized", 1);
  MakeFrame();
  EXPECT_TRUE(m_frame->GetShell().StartsMaximized());
  EXPECT_EQ(m_frame->GetShell().GetNormalRect().GetSize(), wxSize(880, 600));
  m_frame->GetDocument()->SetModifiedFlag(FALSE);
  ASSERT_TRUE(m_frame->Close());
  m_frame = nullptr;
  wxtest::RunLoop(50);
  EXPECT_EQ(GetProfileInt("MainWnd", "cx", -1), 880);
  EXPECT_EQ(GetProfileInt("MainWnd", "cy", -1), 600);
}

TEST_F(MainWindowTest, AUsbBackendThatCannotStartIsToldAndTheFrameGoesOn) {
  int starts = 0;
  CMainFrame::SetDeviceNoticeStarter([&starts](std::string* error) -> BOOL {
    ++starts;
    *error = CLibUsbBackend::FormatError("libusb_init", -3);
    return FALSE;
  });
  MakeFrame();
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text,
            FormatString(LoadStr(IDS_DEVICE_NOTICE_FAILED).c_str(), CLibUsbBackend::FormatError("libusb_init", -3).c_str()));
  EXPECT_EQ(m_messages.GetShown()[0].text.rfind("不能注册采集器消息: libusb_init: ", 0), 0u);
  // The frame goes on: shown, its notices connected, its commands run,
  // and a collector present is still opened.
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_TRUE(GetCollectNotifyBridge().IsConnected());
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  EXPECT_EQ(FromWx(m_frame->GetTitle()), "无标题实验(1:实验页面) - Vantrel");
  Plug();
  EXPECT_TRUE(m_frame->OpenFirstCollector() || theCollectManager.GetCollector().IsOpen());
  EXPECT_TRUE(CollectorReady());

  // A starter that succeeds says nothing.
  Unplug();
  DropFrame();
  m_messages.Clear();
  CMainFrame::SetDeviceNoticeStarter([](std::string*) -> BOOL { return TRUE; });
  MakeFrame();
  EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(MainWindowTest, ASpecialExperimentsBytesReachTheActiveViewsSpecialPage) {
  CSilentBeeper beeper;
  SetSpecBeeper(&beeper);
  MakeFrame();
  ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  CCollectNotifyBridge& bridge = GetCollectNotifyBridge();
  ASSERT_TRUE(bridge.IsConnected());
  EXPECT_EQ(m_frame->GetSpecialDataReceiver(), nullptr);  // no special page

  // The special mode with a Geiger counter's window on the page.
  CZubView* view = m_frame->GetActiveView();
  view->SetSpecialMode(0, 4);
  CPageSpec* spec = view->GetSpecialPage();
  ASSERT_NE(spec, nullptr);
  spec->SetSensorType(16);
  auto* geiger = dynamic_cast<CDlgSpecGMJSQ*>(spec->GetSpecDlg());
  ASSERT_NE(geiger, nullptr);
  EXPECT_EQ(m_frame->GetSpecialDataReceiver(), static_cast<ISpecDataReceiver*>(spec));

  // Code 21 from the worker side: the counter's two bytes, first 5 then 8
  // pulses, reach the window on the GUI thread.
  auto send = [&bridge](unsigned counter) {
    const BYTE bytes[2] = {static_cast<BYTE>(counter & 0xFF), static_cast<BYTE>(counter >> 8)};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      bridge.Send(CN_SPEC_DATA, 2, reinterpret_cast<LPARAM>(bytes));
      done = true;
    });
    const bool handled = wxtest::WaitFor([&] { return done.load(); }, 5000);
    worker.join();
    return handled;
  };
  ASSERT_TRUE(send(5));
  ASSERT_TRUE(send(8));
  EXPECT_EQ(geiger->GetRedrawCount(), 1);
  EXPECT_EQ(beeper.beeps, 1);

  // Back to a normal page: no receiver, the bytes go nowhere.
  view->SetSpecialMode(4, 0);
  EXPECT_EQ(view->GetSpecialPage(), nullptr);
  EXPECT_EQ(m_frame->GetSpecialDataReceiver(), nullptr);
  ASSERT_TRUE(send(9));
  EXPECT_EQ(beeper.beeps, 1);
  SetSpecBeeper(nullptr);
}

}  // namespace
