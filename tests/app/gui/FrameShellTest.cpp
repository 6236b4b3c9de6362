// The main window's parts on a plain frame: the command route (order of
// the targets, unclaimed commands disabled, the rule asked again before a
// command runs, the keys of accelerator table 128 run once and a focused
// text field keeping its copy), the bars (menu bar, toolbars docked side by
// side with their captions and drop-down, the page list filled when it
// opens, the layout and hidden commands kept in the profile, the customise
// dialog, the status bar), the notices (codes 9 and 21, three device
// changes giving one rescan, a USB backend that cannot start its notices),
// the timers (the refresh tick on its beat), placement, closing, language and help.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <map>
#include <thread>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "app/FrameRules.h"
#include "app/StartupRules.h"
#include "app/TempDir.h"
#include "base/DesktopLauncher.h"
#include "platform/afx/Format.h"
#include "app/ZubApp.h"
#include "app/gui/FrameShell.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"
#include "vantrel_source_dir.h"
#include "widgets/gui/TimerBeat.h"

namespace {

class CFakeTarget : public ICommandTarget {
 public:
  BOOL OnCommand(UINT id) override {
    if (rules.count(id) == 0) return FALSE;
    ran.push_back(id);
    return TRUE;
  }
  BOOL OnUpdateCommand(UINT id, TCommandState* state) override {
    auto it = rules.find(id);
    if (it == rules.end()) return FALSE;
    *state = it->second;
    return TRUE;
  }
  void Claim(UINT id, BOOL enabled, BOOL checked = FALSE) {
    TCommandState s;
    s.bEnabled = enabled;
    s.bChecked = checked;
    rules[id] = s;
  }
  std::map<UINT, TCommandState> rules;
  std::vector<UINT> ran;
};

class CBytesReceiver : public ISpecDataReceiver {
 public:
  void OnRecvSpecData(int count, const BYTE* bytes) override {
    received.assign(bytes, bytes + count);
  }
  std::vector<BYTE> received;
};

class FrameShellTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    SetProfilePath(m_dir / "vantrel.ini");
    Make();
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    Drop();
    theCollectManager.SetCollectingForTest(FALSE);
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    SetProfilePath("");
  }

  CFrameShell::THooks Hooks() {
    CFrameShell::THooks hooks;
    hooks.view = [this] { return &m_view; };
    hooks.document = [this] { return &m_doc; };
    hooks.specialPage = [this]() -> ISpecDataReceiver* { return m_bSpecial ? &m_special : nullptr; };
    hooks.pageMenu = [this] { return BuildPageMenu(m_pages, 0); };
    hooks.refreshTick = [this] { ++m_nTicks; };
    hooks.saveModified = [this] { return m_bSaveAnswer; };
    hooks.closeDocuments = [this] { ++m_nClosed; };
    hooks.deviceNotices = m_starter;
    return hooks;
  }
  void Make() {
    m_frame = new wxFrame(nullptr, wxID_ANY, "main");
    m_frame->SetSize(wxRect(40, 50, 900, 600));
    m_center = new wxPanel(m_frame, wxID_ANY);
    m_shell = std::make_unique<CFrameShell>();
    ASSERT_TRUE(m_shell->Create(m_frame, m_center, Hooks()));
    m_shell->ShowFrame();
    wxtest::RunLoop(80);
  }
  void Drop() {
    if (m_shell) m_shell->Destroy();
    m_shell.reset();
    if (m_frame != nullptr) m_frame->Destroy();
    m_frame = nullptr;
    wxtest::RunLoop(20);
  }
  wxMenuItem* Item(UINT id) { return m_frame->GetMenuBar()->FindItem(static_cast<int>(id)); }
  // The update pass the toolkit runs when a menu opens.
  void UpdateMenus() {
    wxMenuBar* bar = m_frame->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(m_frame);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& s : m_messages.GetShown()) texts.push_back(s.text);
    return texts;
  }

  TempDir m_dir;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
  CFakeTarget m_view, m_doc;
  CBytesReceiver m_special;
  bool m_bSpecial = false;
  std::vector<std::string> m_pages{"实验页面"};
  int m_nTicks = 0;
  int m_nClosed = 0;
  BOOL m_bSaveAnswer = TRUE;
  CFrameNotices::NoticeStarter m_starter;
  wxFrame* m_frame = nullptr;
  wxPanel* m_center = nullptr;
  std::unique_ptr<CFrameShell> m_shell;
};

TEST_F(FrameShellTest, RouteAsksTheTargetsInOrderAndDisablesUnclaimed) {
  CCommandRoute& route = m_shell->GetRoute();
  m_view.Claim(32775, FALSE);
  m_doc.Claim(32775, TRUE);
  m_doc.Claim(32776, TRUE);
  struct Row {
    UINT id;
    BOOL claimed, enabled, checked;
  } rows[] = {
      {32775, TRUE, FALSE, FALSE},        // the view decides first
      {32776, TRUE, TRUE, FALSE},         // the document
      {ID_LANGUAGE_ENGLISH, TRUE, TRUE, FALSE},  // the frame (profile says Chinese)
      {ID_LANGUAGE_CHINESE, TRUE, TRUE, TRUE},
      {ID_APP_ABOUT, TRUE, TRUE, FALSE},  // the application
      {32999, FALSE, FALSE, FALSE},       // nobody
  };
  for (const Row& r : rows) {
    TCommandState s;
    EXPECT_EQ(route.Update(r.id, &s), r.claimed) << r.id;
    EXPECT_EQ(s.bEnabled, r.enabled) << r.id;
    EXPECT_EQ(s.bChecked, r.checked) << r.id;
  }
  UpdateMenus();
  EXPECT_FALSE(Item(32775)->IsEnabled());
  EXPECT_TRUE(Item(32776)->IsEnabled());
  EXPECT_FALSE(Item(32885)->IsEnabled());  // no page view claims it here
  EXPECT_TRUE(Item(ID_LANGUAGE_CHINESE)->IsChecked());
  // A window of the frame is no command: its update leaves it alone.
  auto* child = new wxPanel(m_center, 32700);
  m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(child->IsEnabled());
  TCommandState unclaimed;
  EXPECT_FALSE(m_shell->GetRoute().Update(32700, &unclaimed));
}

TEST_F(FrameShellTest, CommandRunsOnlyWhenItsRuleStillAllowsIt) {
  m_doc.Claim(32775, TRUE);
  UpdateMenus();
  ASSERT_TRUE(Item(32775)->IsEnabled());
  // The state changed after the update pass: the shown item is stale.
  m_doc.Claim(32775, FALSE);
  wxCommandEvent click(wxEVT_MENU, 32775);
  m_frame->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(m_doc.ran.empty());
  m_doc.Claim(32775, TRUE);
  m_frame->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(m_doc.ran, std::vector<UINT>{32775});
}

TEST_F(FrameShellTest, KeysRunTheirCommandOnceAndTextFieldsKeepCopy) {
  m_doc.Claim(57601, TRUE);
  m_view.Claim(32956, TRUE);
  m_frame->Raise();
  m_center->SetFocus();
  wxtest::RunLoop(50);
  wxUIActionSimulator sim;
  sim.Char('o', wxMOD_CONTROL);
  wxtest::RunLoop(100);
  EXPECT_EQ(m_doc.ran, std::vector<UINT>{57601});  // the menu's shown key did not run it again
  sim.Char('c', wxMOD_CONTROL);
  wxtest::RunLoop(100);
  EXPECT_EQ(m_view.ran, std::vector<UINT>{32956});

  auto* text = new wxTextCtrl(m_center, wxID_ANY, "abc", wxPoint(0, 0), wxSize(200, -1));
  text->SetFocus();
  text->SelectAll();
  wxtest::RunLoop(50);
  sim.Char('c', wxMOD_CONTROL);
  wxtest::RunLoop(100);
  EXPECT_EQ(m_view.ran.size(), 1u);
}

TEST_F(FrameShellTest, MenuBarAndToolbars) {
  wxMenuBar* bar = m_frame->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 8u);
  EXPECT_EQ(bar->GetMenuLabel(0), wxString::FromUTF8("文件(&F)"));
  EXPECT_EQ(Item(33143)->GetItemLabel(), wxString::FromUTF8("空实验(&N)\tCtrl+N"));
  EXPECT_TRUE(Item(33123)->IsCheckable());

  CFrameBars& bars = m_shell->GetBars();
  wxAuiToolBar* standard = bars.GetStandardBar();
  wxAuiToolBar* experiment = bars.GetExperimentBar();
  EXPECT_EQ(standard->GetToolCount(), 3u);
  EXPECT_TRUE(standard->GetToolDropDown(57600));
  int tools = 0;
  for (UINT id : GetExperimentToolbar().commands) {
    if (id == 0) continue;
    ++tools;
    wxAuiToolBarItem* tool = experiment->FindTool(static_cast<int>(id));
    ASSERT_NE(tool, nullptr) << id;
    EXPECT_EQ(tool->GetLabel().empty(), !ShowsToolbarCaption(id)) << id;
  }
  EXPECT_EQ(tools, 10);
  EXPECT_EQ(experiment->FindTool(32775)->GetLabel(), wxString::FromUTF8("开始"));
  // One row, the experiment bar right of the standard one.
  wxAuiPaneInfo& a = bars.GetManager().GetPane(standard);
  wxAuiPaneInfo& b = bars.GetManager().GetPane(experiment);
  EXPECT_EQ(a.dock_row, b.dock_row);
  EXPECT_EQ(a.dock_direction, b.dock_direction);
  EXPECT_GT(experiment->GetPosition().x, standard->GetPosition().x);
  EXPECT_EQ(experiment->GetPosition().y, standard->GetPosition().y);
  // Each bar as wide as its tools, the second close after the first (no
  // free width handed to the first bar).
  EXPECT_EQ(standard->GetSize().x, standard->GetBestSize().x);
  EXPECT_LE(experiment->GetPosition().x, standard->GetRect().GetRight() + 8);
  EXPECT_EQ(b.caption, wxString::FromUTF8("实验"));
  // Every caption fits its button.
  wxClientDC dc(experiment);
  dc.SetFont(experiment->GetFont());
  for (UINT id : {32775u, 32776u, 32773u}) {
    const wxRect r = experiment->GetToolRect(static_cast<int>(id));
    EXPECT_GT(r.width, dc.GetTextExtent(experiment->FindTool(static_cast<int>(id))->GetLabel()).x + 16) << id;
  }
}

// At the program's usual width every toolbar command can be reached, in
// both languages, also with the layout a start in the other language left
// in the profile: its button lies inside the window, or the bar hides it
// in its overflow menu and the overflow button lies inside the window.
TEST_F(FrameShellTest, EveryToolbarCommandReachableAtAThousandPixels) {
  for (int width : {1000, 640})
  for (bool english : {false, true, false}) {
    SCOPED_TRACE(std::string(english ? "en " : "zh ") + std::to_string(width));
    Drop();
    ResetStringTable();
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    if (english) {
      ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
      theApp.SetLanguage(CZubApp::LANG_ENGLISH);
    }
    Make();
    m_frame->SetSize(wxRect(40, 50, width, 700));
    m_frame->SendSizeEvent();
    wxtest::RunLoop(120);
    const int right = m_frame->GetClientSize().x;
    CFrameBars& bars = m_shell->GetBars();
    for (wxAuiToolBar* bar : {bars.GetStandardBar(), bars.GetExperimentBar()}) {
      const int left = bar->GetPosition().x;
      const int barRight = left + bar->GetClientSize().x - 1;
      for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
        if (tool->GetKind() != wxITEM_NORMAL && tool->GetKind() != wxITEM_CHECK) continue;
        const int id = tool->GetId();
        const wxRect r = bar->GetToolRect(id);
        const bool shown = bar->GetToolFits(id) && left + r.GetRight() < right;
        const bool overflowed = !bar->GetToolFits(id) && bar->GetOverflowVisible() && barRight < right;
        EXPECT_TRUE(shown || overflowed) << id << " at " << left + r.x << " of " << right;
      }
    }
    // The layout this start leaves, for the next.
    ASSERT_TRUE(m_shell->QueryClose());
  }
  Drop();
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  ResetStringTable();
  Make();
}

TEST_F(FrameShellTest, PageListFilledWhenItOpens) {
  m_pages.assign(11, "页");
  wxMenu* list = m_shell->GetBars().GetPageMenu();
  ASSERT_NE(list, nullptr);
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, list);
  m_frame->GetEventHandler()->ProcessEvent(open);
  ASSERT_EQ(list->GetMenuItemCount(), 11u);
  EXPECT_EQ(list->FindItemByPosition(0)->GetId(), 33034);
  EXPECT_EQ(list->FindItemByPosition(9)->GetId(), 33043);
  EXPECT_EQ(list->FindItemByPosition(10)->GetId(), 33044);
  for (UINT id = 33034; id <= 33043; ++id) m_doc.Claim(id, TRUE, id == 33034);
  list->UpdateUI(m_frame);
  EXPECT_TRUE(list->FindItemByPosition(9)->IsEnabled());
  EXPECT_TRUE(list->FindItemByPosition(0)->IsChecked());
  EXPECT_FALSE(list->FindItemByPosition(10)->IsEnabled());
  // The list's place: last in "页面配置(&P)", after a separator.
  wxMenu* pages = m_frame->GetMenuBar()->GetMenu(2);
  const size_t n = pages->GetMenuItemCount();
  EXPECT_EQ(pages->FindItemByPosition(n - 1)->GetSubMenu(), list);
  EXPECT_TRUE(pages->FindItemByPosition(n - 2)->IsSeparator());
}

TEST_F(FrameShellTest, LayoutAndHiddenCommandsKeptInTheProfile) {
  m_shell->GetBars().SetHiddenCommands({32846, 32845, 57603});
  EXPECT_EQ(m_shell->GetBars().GetExperimentBar()->FindTool(32846), nullptr);
  EXPECT_EQ(m_shell->GetBars().GetStandardBar()->GetToolCount(), 2u);
  ASSERT_TRUE(m_shell->QueryClose());
  EXPECT_EQ(GetProfileString(kCommandBarsSection, kCommandBarsHidden, ""), "57603,32846,32845");
  EXPECT_NE(GetProfileString(kCommandBarsSection, kCommandBarsLayout, ""), "");
  Drop();
  Make();
  EXPECT_EQ(m_shell->GetBars().GetHiddenCommands(), (std::set<UINT>{32846, 32845, 57603}));
  EXPECT_EQ(m_shell->GetBars().GetExperimentBar()->FindTool(32845), nullptr);
  EXPECT_NE(m_shell->GetBars().GetExperimentBar()->FindTool(32848), nullptr);
  EXPECT_EQ(ParseHiddenCommands("32846,x,99,,32775"), (std::set<UINT>{32775, 32846}));
}

TEST_F(FrameShellTest, CustomizeDialogListsEveryToolbarCommand) {
  CToolbarCustomizeDlg dlg(m_frame, {32845});
  ASSERT_EQ(dlg.GetCommands().size(), 13u);
  for (size_t i = 0; i < dlg.GetCommands().size(); ++i)
    EXPECT_EQ(dlg.GetList()->IsChecked(static_cast<unsigned>(i)), dlg.GetCommands()[i] != 32845);
  dlg.GetList()->Check(0, false);
  EXPECT_EQ(dlg.GetHidden(), (std::set<UINT>{57600, 32845}));
}

TEST_F(FrameShellTest, StatusBarHasFivePanes) {
  wxStatusBar* status = m_frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetId(), ID_FRAME_STATUS_BAR);
  ASSERT_EQ(status->GetFieldsCount(), 5);
  wxRect r1, r2;
  status->GetFieldRect(1, r1);
  status->GetFieldRect(2, r2);
  EXPECT_GT(r2.width, 2 * r1.width);
  EXPECT_GT(r1.width, 40);
  m_shell->GetBars().UpdateIndicators();
  EXPECT_EQ(status->GetStatusText(3).empty(), !wxGetKeyState(WXK_CAPITAL));
}

TEST_F(FrameShellTest, NoticesReachTheGuiThread) {
  CCollectNotifyBridge& bridge = GetCollectNotifyBridge();
  ASSERT_TRUE(bridge.IsConnected());
  const BYTE bytes[3] = {7, 8, 9};
  LRESULT result = -1;
  std::atomic<int> done{0};
  // Code 21 from the worker side waits until the GUI thread ran it.
  std::thread worker([&] {
    bridge.Send(CN_SPEC_DATA, 3, reinterpret_cast<LPARAM>(bytes), &result);
    done = 1;
  });
  m_bSpecial = true;
  EXPECT_TRUE(wxtest::WaitFor([&] { return done.load() == 1; }));
  worker.join();
  EXPECT_EQ(m_special.received, (std::vector<BYTE>{7, 8, 9}));
  // Without a special page, and for code 9, nothing.
  m_special.received.clear();
  m_bSpecial = false;
  EXPECT_EQ(m_shell->GetNotices().OnCollectNotify(MakeCollectNotifyWParam(21, 3), reinterpret_cast<LPARAM>(bytes)), 0);
  m_bSpecial = true;
  EXPECT_EQ(m_shell->GetNotices().OnCollectNotify(MakeCollectNotifyWParam(9, 3), reinterpret_cast<LPARAM>(bytes)), 0);
  EXPECT_TRUE(m_special.received.empty());
  // The frame lets go before it goes.
  Drop();
  EXPECT_FALSE(bridge.IsConnected());
}

TEST_F(FrameShellTest, ThreeDeviceChangesGiveOneRescan) {
  CFrameNotices& notices = m_shell->GetNotices();
  std::thread bus([&] {
    for (int i = 0; i < 3; ++i) {
      notices.GetRescan().OnDeviceChange();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  bus.join();
  EXPECT_TRUE(wxtest::WaitFor([&] { return notices.GetRescanTimer().IsRunning(); }, 500));
  EXPECT_TRUE(wxtest::WaitFor([&] { return notices.GetRescanCount() == 1; }, 2000));
  wxtest::RunLoop(700);
  EXPECT_EQ(notices.GetRescanCount(), 1);
  EXPECT_FALSE(notices.GetRescanTimer().IsRunning());
}

TEST_F(FrameShellTest, BackendRefusingNoticesIsToldAndTheFrameGoesOn) {
  Drop();
  m_starter = [](std::string* error) {
    *error = "libusb_hotplug_register_callback: Operation not supported (LIBUSB_ERROR_NOT_SUPPORTED)";
    return FALSE;
  };
  Make();
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text,
            "不能注册采集器消息: libusb_hotplug_register_callback: Operation not supported "
            "(LIBUSB_ERROR_NOT_SUPPORTED)");
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_TRUE(GetCollectNotifyBridge().IsConnected());
}

TEST_F(FrameShellTest, RefreshTimerEndsAfterTheStopTimer) {
  m_shell->EnableRefreshTimer(TRUE);
  EXPECT_TRUE(wxtest::WaitFor([&] { return m_nTicks >= 2; }, 2000));
  m_shell->StartStopTimer();
  EXPECT_TRUE(wxtest::WaitFor([&] { return !m_shell->IsRefreshTimerRunning(); }, 2000));
  const int ticks = m_nTicks;
  wxtest::RunLoop(300);
  EXPECT_EQ(m_nTicks, ticks);
  EXPECT_TRUE(m_shell->GetTimer(ID_TIMER_LOG_FLUSH).IsRunning());
  EXPECT_TRUE(m_shell->GetTimer(ID_TIMER_IDLE).IsRunning());
}

TEST_F(FrameShellTest, PlacementWrittenOnCloseAndRestored) {
  m_frame->SetSize(wxRect(60, 70, 820, 540));
  wxtest::RunLoop(100);
  const wxRect normal = m_frame->GetRect();
  EXPECT_EQ(m_shell->GetNormalRect(), normal);
  ASSERT_TRUE(m_shell->QueryClose());
  EXPECT_EQ(m_nClosed, 1);
  EXPECT_EQ(GetProfileInt("MainWnd", "cx", 0), normal.width);
  EXPECT_EQ(GetProfileInt("MainWnd", "cy", 0), normal.height);
  EXPECT_EQ(GetProfileInt("MainWnd", "x", -1), normal.x);
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", -1), 0);
  Drop();
  WriteProfileInt("MainWnd", "Maximized", 1);
  Make();
  EXPECT_EQ(m_frame->GetSize(), normal.GetSize());
  EXPECT_TRUE(m_shell->StartsMaximized());
}

TEST_F(FrameShellTest, CloseRefusedWhileRecordingAndByTheSaveQuestion) {
  theCollectManager.SetCollectingForTest(TRUE);
  EXPECT_FALSE(m_shell->QueryClose());
  EXPECT_EQ(Shown(), std::vector<std::string>{LoadStr(IDS_CLOSE_WHILE_RECORDING)});
  EXPECT_EQ(GetProfileInt("MainWnd", "cx", -1), -1);
  theCollectManager.SetCollectingForTest(FALSE);
  m_bSaveAnswer = FALSE;
  EXPECT_FALSE(m_shell->QueryClose());
  EXPECT_EQ(m_nClosed, 0);
  // Placement and layout are stored before the question.
  EXPECT_GT(GetProfileInt("MainWnd", "cx", -1), 0);
}

TEST_F(FrameShellTest, LanguageIsStoredForTheNextStart) {
  EXPECT_TRUE(m_shell->GetRoute().Execute(ID_LANGUAGE_ENGLISH));
  EXPECT_EQ(GetProfileString("UI", "Language", ""), "English");
  EXPECT_EQ(Shown(), std::vector<std::string>{LoadStr(IDS_LANGUAGE_CHANGED)});
  EXPECT_FALSE(theApp.IsEnglish());
  TCommandState zh, en;
  m_shell->GetRoute().Update(ID_LANGUAGE_CHINESE, &zh);
  m_shell->GetRoute().Update(ID_LANGUAGE_ENGLISH, &en);
  EXPECT_FALSE(zh.bChecked);
  EXPECT_TRUE(en.bChecked);
}

TEST_F(FrameShellTest, HelpTellsAMissingManualAndDoesNothingInEnglish) {
  if (std::filesystem::exists(UserManualPath())) GTEST_SKIP() << "a manual lies beside the test program";
  m_shell->OnHelpTopics();
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_NE(m_messages.GetShown()[0].text.find(UserManualPath()), std::string::npos);
  m_messages.Clear();
  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  m_shell->OnHelpTopics();
  EXPECT_TRUE(m_messages.GetShown().empty());
}

// The manual opens through the desktop's launcher (GIO, where the toolkit's
// way found nothing to start it with); when nothing opens it the user is
// told, with the file's path.
TEST_F(FrameShellTest, HelpOpensTheManualThroughTheDesktopOrSaysItCouldNot) {
  struct CLauncher : IDesktopLauncher {
    BOOL OpenFile(const std::string& path) override {
      opened.push_back(path);
      return starts;
    }
    std::vector<std::string> opened;
    BOOL starts = FALSE;
  } launcher;
  const std::string moduleDir = theApp.GetModuleDir();
  theApp.SetModuleDir(m_dir.path());
  WriteFileBytes(UserManualPath(), "<html><body>manual</body></html>");
  SetDesktopLauncher(&launcher);
  m_shell->OnHelpTopics();
  ASSERT_EQ(launcher.opened, std::vector<std::string>{UserManualPath()});
  EXPECT_EQ(Shown(), std::vector<std::string>{FormatString(LoadStr(IDS_MANUAL_NOT_OPENED).c_str(),
                                                           UserManualPath().c_str())});
  m_messages.Clear();
  launcher.starts = TRUE;
  m_shell->OnHelpTopics();
  EXPECT_EQ(launcher.opened.size(), 2u);
  EXPECT_TRUE(m_messages.GetShown().empty());
  SetDesktopLauncher(nullptr);
  theApp.SetModuleDir(moduleDir);
}

}  // namespace

// The timers on one beat: the wait to the next multiple of the period is
// never 0 (a timer started again in its own handler at a beat would run
// again at once) and never more than the period.
TEST(TimerBeat, WaitsToTheNextMultipleOfThePeriod) {
  struct Case {
    int period;
    std::int64_t now;
    int wait;
  };
  for (const Case& c : {Case{100, 0, 100}, Case{100, 1, 99}, Case{100, 99, 1}, Case{100, 100, 100},
                        Case{100, 12345, 55}, Case{250, 1000, 250}, Case{100, -1, 1}, Case{0, 7, 1},
                        Case{-5, 7, 1}})
    EXPECT_EQ(MsToNextBeat(c.period, c.now), c.wait) << c.period << " " << c.now;
}
