// The program's windows under a window manager, as a teacher's desktop has
// one (CTest runs these suites in a display with openbox; without a
// manager they skip): the new-experiment dialog of the start, a dialog and
// a message box opened from the menus, and a message box over a dialog
// open above the window that owns them, in the manager's stacking order;
// the main window starts where it was left, with the dialog of the start
// centred over it, keeps its placement when a window beside it is hidden
// and its normal placement through a maximised start, and a stored
// placement that cannot be a window gives way to the default; the chart's
// statistics and fit results and the fit dialog open inside the screen, and
// a message box opens above the fit results floating over the main window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/FrameRules.h"
#include "app/StartupRules.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/DlgHelp.h"
#include "app/gui/DlgNew.h"
#include "app/gui/DlgRunMode.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/MessageDialogService.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "pages/gui/CurveFitDlg.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/LabChart.h"
#include "app/gui/ZubView.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/MiniWnd.h"
#include "app/gui/DocumentClasses.h"
#include "platform/win/Profile.h"
#include "support/WindowStacking.h"
#include "vantrel_source_dir.h"

namespace {

// Where the manager stacked a window over its owner.
struct TStacking {
  int window = -1;  // places from 0 at the bottom; -1: never listed
  int owner = -1;
  bool IsAbove() const { return window >= 0 && owner >= 0 && window > owner; }
};
std::ostream& operator<<(std::ostream& os, const TStacking& s) {
  return os << "window at " << s.window << ", owner at " << s.owner;
}

// Watches for a window (found by `find` at each tick) until the manager
// lists it and its owner and their order has held for a few ticks, notes
// where they are, and closes the window with `close`. It gives up (and
// closes) after kMaxTicks, so a window the manager never shows does not
// hang the test.
class CStackingWatch : public wxTimer {
 public:
  using Finder = std::function<wxWindow*()>;
  CStackingWatch(Finder find, Finder owner, std::function<void(wxWindow*)> close)
      : m_find(std::move(find)), m_owner(std::move(owner)), m_close(std::move(close)) {
    Start(kTickMs);
  }
  void Notify() override {
    wxWindow* window = m_find();
    if (window == nullptr || m_bDone) return;
    TStacking now{wxtest::StackIndex(window), wxtest::StackIndex(m_owner())};
    const bool listed = now.window >= 0 && now.owner >= 0;
    m_nSettled = listed && now.IsAbove() == m_last.IsAbove() ? m_nSettled + 1 : 0;
    m_last = now;
    if (m_nSettled < kSettleTicks && ++m_nTicks < kMaxTicks) return;
    m_bDone = true;
    Stop();
    m_close(window);
  }
  const TStacking& Seen() const { return m_last; }
  bool Done() const { return m_bDone; }

 private:
  static constexpr int kTickMs = 30;
  static constexpr int kSettleTicks = 5;
  static constexpr int kMaxTicks = 400;
  Finder m_find, m_owner;
  std::function<void(wxWindow*)> m_close;
  TStacking m_last;
  int m_nSettled = 0;
  int m_nTicks = 0;
  bool m_bDone = false;
};

wxDialog* OpenModal() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog != nullptr && dialog->IsModal() && dynamic_cast<wxMessageDialog*>(dialog) == nullptr) return dialog;
  }
  return nullptr;
}

void CancelModal(wxWindow* window) { static_cast<wxDialog*>(window)->EndModal(wxID_CANCEL); }

std::string RectText(const wxRect& r) {
  return std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
         std::to_string(r.height);
}

void AnswerMessage(wxWindow* box) { gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK); }

// The program started as its main starts it, over the program folder of
// the source tree, in a fresh profile.
class DialogStackingWmTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    SKIP_WITHOUT_WINDOW_MANAGER();
    m_bStarted = true;
    // The menu still gives the toolkit command numbers above its window id
    // range (57600 on): those checks are let through.
    m_previousAssert = wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString& cond,
                                             const wxString& msg) {
      if (msg != "invalid itemid value" && msg != "invalid id value")
        ADD_FAILURE() << "toolkit check failed: " << cond.utf8_str().data() << " " << msg.utf8_str().data();
    });
    RegisterWindowClasses();
    SetProfilePath(m_dir / "vantrel.ini");
    WriteProfileString("Log", "FileName", m_dir / "zub.log");
    theApp.SetModuleDir(VANTREL_SOURCE_DIR);
    theApp.GetInstanceLock().SetPath(m_dir / "instance.lock");
    theApp.SetShellFactory(&m_shell);
    m_previousMessages = GetMessageService();
    SetMessageService(&m_messages);
  }
  void TearDown() override {
    if (!m_bStarted) return;
    if (m_shell.GetFrame() != nullptr) theApp.ExitInstance();
    m_shell.DestroyShell();
    wxSetAssertHandler(m_previousAssert);
    theApp.SetShellFactory(nullptr);
    theApp.SetCommandLine(TCommandLine{});
    theApp.SetModuleDir(std::string());
    theApp.GetInstanceLock().SetPath(CInstanceLock::DefaultPath("VANTREL_INSTANCE"));
    SetMessageService(m_previousMessages);
    theSyslog.Close();
    SetProfilePath(std::string());
    theSensorInfoTable.RemoveAll();
    theCollectManager.Reset();
    theDataManager.RemoveAll();
  }

  wxWindow* Frame() { return m_shell.GetFrame(); }
  // The start without a file: the main window, then the new-experiment
  // dialog, watched and cancelled.
  TStacking Start() {
    theApp.SetCommandLine(ClassifyCommandLine({}));
    CStackingWatch watch([] { return dynamic_cast<CDlgNew*>(OpenModal()); }, [this] { return Frame(); },
                         CancelModal);
    EXPECT_TRUE(theApp.InitInstance());
    EXPECT_TRUE(watch.Done());
    return watch.Seen();
  }
  // A menu command sent as the menu sends it; the modal dialog it opens is
  // watched and cancelled.
  TStacking MenuDialog(UINT id) {
    CStackingWatch watch(OpenModal, [this] { return Frame(); }, CancelModal);
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(id));
    Frame()->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(watch.Done());
    return watch.Seen();
  }
  // `show` run with the program's message boxes; the box it opens is
  // watched over `owner` and answered.
  TStacking MessageBox(const std::function<void()>& show, const std::function<wxWindow*()>& owner) {
    CMessageDialogService boxes;
    SetMessageService(&boxes);
    wxMessageDialog* open = nullptr;
    boxes.onShown = [&open](wxMessageDialog& box) { open = &box; };
    CStackingWatch watch([&open]() -> wxWindow* { return open; }, owner, AnswerMessage);
    show();
    SetMessageService(&m_messages);
    EXPECT_TRUE(watch.Done());
    return watch.Seen();
  }

  bool m_bStarted = false;
  TempDir m_dir;
  wxAssertHandler_t m_previousAssert = nullptr;
  CWindowShell m_shell;
  CScriptedMessages m_messages;
  IMessageService* m_previousMessages = nullptr;
};

// The new-experiment dialog of the start is modal: opened beneath the main
// window it left the window dead until the user found it.
TEST_F(DialogStackingWmTest, TheStartsNewExperimentDialogOpensAboveTheMainWindow) {
  const TStacking seen = Start();
  EXPECT_TRUE(seen.IsAbove()) << seen;
}

TEST_F(DialogStackingWmTest, DialogsAndMessageBoxesFromTheMenusOpenAboveTheirOwner) {
  Start();
  ASSERT_NE(Frame(), nullptr);
  // "帮助" → "关于": the About box.
  const TStacking about = MenuDialog(ID_APP_ABOUT);
  EXPECT_TRUE(about.IsAbove()) << about;
  // "语言" → "English": the message box that the language changes at the
  // next start.
  const TStacking language = MessageBox([this] {
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(ID_LANGUAGE_ENGLISH));
    Frame()->GetEventHandler()->ProcessEvent(event);
  }, [this] { return Frame(); });
  EXPECT_TRUE(language.IsAbove()) << language;
  // A message box over an open dialog (the unlock dialog's wrong password,
  // the data dialogs' checks): above the dialog, not only the main window.
  CAboutDlg dialog(Frame());
  TStacking overDialog;
  dialog.CallAfter([&] {
    overDialog = MessageBox([] { ShowMessage(IDS_WRONG_PASSWORD, MB_OK | MB_ICONWARNING); },
                            [&dialog]() -> wxWindow* { return &dialog; });
    dialog.EndModal(wxID_CANCEL);
  });
  dialog.ShowModal();
  EXPECT_TRUE(overDialog.IsAbove()) << overDialog;
}

// The real main window with a fresh profile, closed and started again as
// the program does it.
class MainPlacementWmTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    SKIP_WITHOUT_WINDOW_MANAGER();
    m_bStarted = true;
    RegisterWindowClasses();
    SetProfilePath(m_dir / "vantrel.ini");
    SetMessageService(&m_messages);
  }
  void TearDown() override {
    if (!m_bStarted) return;
    if (m_frame != nullptr) {
      m_frame->GetDocument()->SetModifiedFlag(FALSE);
      m_shell.DestroyShell();
      m_frame = nullptr;
    }
    wxtest::RunLoop(30);
    SetMessageService(nullptr);
    SetProfilePath("");
  }

  // Started as the program starts it (maximised when the profile says so),
  // once the window is on the screen at the size it asked for.
  void Start() {
    ASSERT_TRUE(m_shell.CreateShell());
    m_frame = m_shell.GetFrame();
    m_madeSize = wxSize(CMainFrame::kDefaultWidth, CMainFrame::kDefaultHeight);
    const bool maximized = GetProfileInt("MainWnd", "Maximized", 0) != 0;
    m_shell.ShowMainWindow(maximized ? TRUE : FALSE);
    const wxSize smallest = m_frame->GetShell().GetSmallestSize();
    EXPECT_TRUE(wxtest::WaitFor([&] {
      return maximized ? m_frame->IsMaximized() != FALSE : IsUsableFrameRect(m_frame->GetRect(), smallest) != FALSE;
    }, 5000)) << m_frame->GetSize().x << " x " << m_frame->GetSize().y;
    wxtest::RunLoop(100);
  }
  void Quit() {
    m_frame->GetDocument()->SetModifiedFlag(FALSE);
    ASSERT_TRUE(m_frame->Close());
    m_frame = nullptr;
    wxtest::RunLoop(50);
  }
  wxSize StoredSize() const { return wxSize(GetProfileInt("MainWnd", "cx", -1), GetProfileInt("MainWnd", "cy", -1)); }
  wxRect StoredRect() const {
    return wxRect(wxPoint(GetProfileInt("MainWnd", "x", -1), GetProfileInt("MainWnd", "y", -1)), StoredSize());
  }
  static void StorePlacement(const wxRect& rect) {
    WriteProfileInt("MainWnd", "x", rect.x);
    WriteProfileInt("MainWnd", "y", rect.y);
    WriteProfileInt("MainWnd", "cx", rect.width);
    WriteProfileInt("MainWnd", "cy", rect.height);
    WriteProfileInt("MainWnd", "Maximized", 0);
  }
  // The run-mode dialog of a second start, shown until the manager lists
  // it, then cancelled.
  void RunModeDialogFirst() {
    const auto find = [] { return dynamic_cast<CDlgRunMode*>(OpenModal()); };
    CStackingWatch watch(find, find, CancelModal);
    EXPECT_EQ(m_shell.RunModeDialog(), IDCANCEL);
    EXPECT_TRUE(watch.Done());
  }

  void DialogAtOnce();

  // This test program again, running OneStartOfTheSequence for `step` over
  // `profile` in the same display; its exit code.
  static constexpr const char* kStepVariable = "VANTREL_TEST_PLACEMENT_STEP";
  static constexpr const char* kProfileVariable = "VANTREL_TEST_PLACEMENT_PROFILE";
  static int RunStartInAProcess(const char* step, const std::string& profile) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(std::string(kStepVariable) + "=" + step);
    env.push_back(std::string(kProfileVariable) + "=" + profile);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=MainPlacementWmTest.OneStartOfTheSequence";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool m_bStarted = false;
  TempDir m_dir;
  CScriptedMessages m_messages;
  CWindowShell m_shell;
  CMainFrame* m_frame = nullptr;
  wxSize m_madeSize;
  static constexpr int kFrameSlack = 8;
};

// Start, maximise, quit; start (maximised), quit; start, un-maximise: the
// window comes back at its normal size, which every quit stored. Each
// start is a process of its own, as the program's are: the toolkit learns
// the size of the manager's frame from the first window of a process, and
// the strip the fault stored came from that first window.
TEST_F(MainPlacementWmTest, AMaximisedStartKeepsTheNormalSize) {
  const std::string profile = m_dir / "sequence.ini";
  ASSERT_EQ(RunStartInAProcess("maximise", profile), 0);
  SetProfilePath(profile);
  const wxSize normal = StoredSize();
  EXPECT_GE(normal.x, 600);
  EXPECT_GE(normal.y, 400);
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", -1), 1);

  ASSERT_EQ(RunStartInAProcess("start", profile), 0);
  SetProfilePath(profile);
  EXPECT_EQ(StoredSize(), normal);
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", -1), 1);

  ASSERT_EQ(RunStartInAProcess("unmaximise", profile), 0);
  SetProfilePath(profile);
  EXPECT_EQ(StoredSize(), normal);
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", -1), 0);
}

// The window where the last quit left it, and of its size, in a start of
// its own: the first window of a process was placed at the screen's
// corner (the manager's answer to the toolkit's question about its frame
// cost the position), one stored at the corner was centred by the
// manager, and a main window after the run-mode dialog of a second start
// grew by the difference between the two windows' frames. The quit
// stores it again as it was.
TEST_F(MainPlacementWmTest, TheNextStartShowsTheWindowWhereItWasLeft) {
  struct TCase {
    const char* name;
    const char* step;
    wxRect stored;
  } const cases[] = {
      {"a place of its own", "placed", wxRect(242, 48, 1000, 700)},
      {"the screen's top left corner", "placed", wxRect(0, 0, 1000, 700)},
      {"a smaller window lower down", "placed", wxRect(300, 150, 800, 500)},
      {"after the run-mode dialog", "placed after the run-mode dialog", wxRect(60, 40, 1000, 700)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string profile = m_dir / (std::string(c.name) + ".ini");
    SetProfilePath(profile);
    StorePlacement(c.stored);
    EXPECT_EQ(RunStartInAProcess(c.step, profile), 0);
    SetProfilePath(profile);
    EXPECT_EQ(StoredRect(), c.stored) << RectText(StoredRect());
  }
}

// A dialog opened as soon as the main window is shown, as the start opens
// the new-experiment dialog, in a process of its own: centred over the
// main window. After a fresh profile's start it was centred over the strip
// of the menu bar the first window of a process was mapped as, at the top
// of the screen over the main window's menus; after a maximised start,
// over the window's normal size, off to the left.
TEST_F(MainPlacementWmTest, TheDialogOfTheStartOpensCentredOverTheMainWindow) {
  ASSERT_EQ(RunStartInAProcess("a dialog at once", m_dir / "fresh.ini"), 0);
  const std::string maximised = m_dir / "maximised.ini";
  SetProfilePath(maximised);
  StorePlacement(wxRect(100, 20, 1024, 720));
  WriteProfileInt("MainWnd", "Maximized", 1);
  ASSERT_EQ(RunStartInAProcess("a dialog at once", maximised), 0);
}

// A window of the main window's frame style hidden beside it (the guide
// closed with its close box): the main window's position stays the one on
// the screen, and the quit stores it. The toolkit took the frame of nought
// the manager gives a window it lets go of for the frame of them all, and
// stored the window's position without its title bar.
TEST_F(MainPlacementWmTest, AGuideClosedBesideTheMainWindowLeavesItsPlacementTrue) {
  Start();
  CDlgHelp::ForceHtmlWindow(true);
  auto* guide = new CDlgHelp(m_frame);  // a child of the main window: goes with it
  guide->PlaceBeside(m_frame);
  guide->Show();
  ASSERT_TRUE(wxtest::WaitFor([&] { return wxtest::StackIndex(guide) >= 0; }, 5000));
  wxtest::RunLoop(100);
  guide->Close();
  ASSERT_TRUE(wxtest::WaitFor([&] {
    const std::vector<long> extents = wxtest::WindowCardinals(guide, "_NET_FRAME_EXTENTS");
    return extents.size() == 4 && extents[0] == 0 && extents[2] == 0;
  }, 5000)) << "the manager did not let go of the hidden guide";
  wxtest::RunLoop(100);
  const wxPoint moved(120, 60);
  m_frame->Move(moved);
  ASSERT_TRUE(wxtest::WaitFor([&] { return wxtest::ScreenFrameRect(m_frame).GetPosition() == moved; }, 5000))
      << RectText(wxtest::ScreenFrameRect(m_frame));
  wxtest::RunLoop(100);
  EXPECT_EQ(m_frame->GetPosition(), moved) << RectText(m_frame->GetRect());
  Quit();
  EXPECT_EQ(StoredRect().GetPosition(), moved) << RectText(StoredRect());
  CDlgHelp::ForceHtmlWindow(false);
}

// The main window shown as the start shows it (maximised when the profile
// says so) and, at once, the About box
// (made like the new-experiment dialog, centred over its owner by the
// toolkit); where both are once the manager lists the box.
void MainPlacementWmTest::DialogAtOnce() {
  ASSERT_TRUE(m_shell.CreateShell());
  m_frame = m_shell.GetFrame();
  m_shell.ShowMainWindow(GetProfileInt("MainWnd", "Maximized", 0) != 0 ? TRUE : FALSE);
  wxRect box, owner;
  {
    CAboutDlg dialog(m_frame);
    CStackingWatch watch([&dialog]() -> wxWindow* { return dialog.IsShown() ? &dialog : nullptr; },
                         [this]() -> wxWindow* { return m_frame; },
                         [&](wxWindow*) {
                           box = wxtest::ScreenFrameRect(&dialog);
                           owner = wxtest::ScreenFrameRect(m_frame);
                           dialog.EndModal(wxID_CANCEL);
                         });
    dialog.ShowModal();
    EXPECT_TRUE(watch.Done());
  }
  // The toolkit centres the window inside its frame and the manager then
  // puts the frame there: off by about a title bar at most.
  constexpr int kCentreSlack = 32;
  const wxPoint boxCentre(box.x + box.width / 2, box.y + box.height / 2);
  const wxPoint ownerCentre(owner.x + owner.width / 2, owner.y + owner.height / 2);
  EXPECT_LE(std::abs(boxCentre.x - ownerCentre.x), kCentreSlack) << RectText(box) << " over " << RectText(owner);
  EXPECT_LE(std::abs(boxCentre.y - ownerCentre.y), kCentreSlack) << RectText(box) << " over " << RectText(owner);
  Quit();
}

// One start of the sequences above, in the process it starts for it: the
// step and the profile come in the environment.
TEST_F(MainPlacementWmTest, OneStartOfTheSequence) {
  const std::string step = wxtest::EnvText(kStepVariable);
  if (step.empty()) GTEST_SKIP() << "a step of AMaximisedStartKeepsTheNormalSize, run by it";
  SetProfilePath(wxtest::EnvText(kProfileVariable));
  if (step == "a dialog at once") {
    DialogAtOnce();
    return;
  }
  const wxSize stored = StoredSize();
  if (step == "placed after the run-mode dialog") RunModeDialogFirst();
  Start();
  if (step == "maximise") {
    EXPECT_FALSE(m_frame->IsMaximized());
    m_frame->Maximize();
    EXPECT_TRUE(wxtest::WaitFor([&] { return m_frame->IsMaximized(); }, 5000));
  } else if (step == "start") {
    EXPECT_TRUE(m_frame->IsMaximized());
  } else if (step == "placed" || step == "placed after the run-mode dialog") {
    const wxRect stored = StoredRect();
    EXPECT_TRUE(wxtest::WaitFor([&] { return m_frame->GetRect() == stored; }, 5000))
        << "shown at " << RectText(m_frame->GetRect()) << ", stored " << RectText(stored);
  } else {
    ASSERT_TRUE(m_frame->IsMaximized());
    m_frame->Maximize(false);
    EXPECT_TRUE(wxtest::WaitFor([&] { return !m_frame->IsMaximized() && m_frame->GetSize() == stored; }, 5000))
        << "un-maximised to " << m_frame->GetSize().x << " x " << m_frame->GetSize().y << ", stored "
        << stored.x << " x " << stored.y;
  }
  Quit();
}

// Placements that cannot be a window, as profiles hold them (the strip an
// older version stored, a window moved off a screen that is gone): the
// window starts at the size it is made with, on the screen, and stores
// that. (Its outer size is the toolkit's reckoning of the manager's frame
// around it, which it corrects once the window is shown: a few pixels.)
TEST_F(MainPlacementWmTest, AStoredPlacementThatCannotBeAWindowGivesWayToTheDefault) {
  struct TCase {
    const char* name;
    wxRect stored;
  } const cases[] = {
      {"the size of a window not laid out", wxRect(0, 0, 4, 26)},
      {"the menu bar alone", wxRect(0, 0, 619, 51)},
      {"right of the screen", wxRect(5000, 100, 800, 600)},
      {"above the screen", wxRect(100, -3000, 800, 600)},
  };
  const auto near = [](const wxSize& a, const wxSize& b) {
    return std::abs(a.x - b.x) <= kFrameSlack && std::abs(a.y - b.y) <= kFrameSlack;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileInt("MainWnd", "x", c.stored.x);
    WriteProfileInt("MainWnd", "y", c.stored.y);
    WriteProfileInt("MainWnd", "cx", c.stored.width);
    WriteProfileInt("MainWnd", "cy", c.stored.height);
    WriteProfileInt("MainWnd", "Maximized", 0);
    Start();
    const wxSize shown = m_frame->GetSize();
    EXPECT_TRUE(near(shown, m_madeSize)) << shown.x << " x " << shown.y;
    EXPECT_TRUE(IsUsableFrameRect(m_frame->GetRect(), m_frame->GetShell().GetSmallestSize()));
    Quit();
    EXPECT_EQ(StoredSize(), shown);
  }
}

}  // namespace

namespace {

// The chart's analysis windows in the started program, on the lesson's
// screen of 1366 x 768: the statistics and fit results that float over the
// main window, the fit dialog, and the message boxes among them.
class AnalysisWindowsWmTest : public DialogStackingWmTest {
 protected:
  // The program started, and a chart of the lesson's seven pH readings
  // over the volume filling its page.
  CLabChart* StartWithTheTitration() {
    Start();
    auto* frame = dynamic_cast<CMainFrame*>(Frame());
    if (frame == nullptr || frame->GetActiveView() == nullptr) return nullptr;
    if (theDataManager.GetLiveGroup() == nullptr) theDataManager.CreateLiveGroup();
    CDataGroup* group = theDataManager.GetLiveGroup();
    auto column = [group](const char* symbol, const char* unit, const std::vector<double>& values) {
      auto* item = new CDataItem(group, DT_SENSOR);
      group->AddItem(std::unique_ptr<CDataItem>(item));
      item->SetSymbol(symbol, TRUE);
      item->SetUnit(unit);
      theDataLock.Lock();
      for (double v : values) item->AppendValue(v);
      theDataLock.Unlock();
      double lo = 0, hi = 0;
      item->GetMinMax(lo, hi);
      item->SetValueRange(lo, hi);
      return item;
    };
    CDataItem* volume = column("V", "mL", {0, 2, 4, 6, 8, 10, 12});
    CDataItem* pH = column("pH", "", {2.5, 2.44, 2.49, 2.38, 2.5, 2.57, 2.32});
    CLabChart* chart = frame->GetActiveView()->GetPage().AddChart(0);
    if (chart == nullptr) return nullptr;
    chart->RemoveAllItems();
    chart->SetXItem(volume);
    chart->ShowYItem(pH, TRUE);
    wxtest::RunLoop(100);
    return chart;
  }
  // The main window where the teacher left it: low and to the right, so
  // the chart's lower part is near the screen's foot.
  void PlaceTheWindowLow() {
    static_cast<wxTopLevelWindow*>(Frame())->Maximize(false);
    wxtest::RunLoop(200);
    Frame()->SetSize(300, 250, 1000, 500);
    wxtest::WaitFor([this] { return wxtest::ScreenFrameRect(Frame()).y >= 240; }, 3000);
    wxtest::RunLoop(200);
  }
  static wxRect Screen() { return wxDisplay(0u).GetClientArea(); }
  // Where the manager framed `window`, once it has held still.
  static wxRect FrameOnScreen(wxWindow* window) {
    wxRect seen;
    int settled = 0;
    wxtest::WaitFor([&] {
      const wxRect now = wxtest::ScreenFrameRect(window);
      settled = now == seen && !now.IsEmpty() ? settled + 1 : 0;
      seen = now;
      return settled >= 5;
    }, 3000);
    return seen;
  }
  // The window of the program highest in the manager's stacking order
  // (the message box itself left out).
  static wxWindow* TopmostOtherThan(wxWindow* box) {
    wxWindow* top = nullptr;
    int highest = -1;
    for (wxWindow* window : wxTopLevelWindows) {
      if (window == box || !window->IsShown()) continue;
      const int place = wxtest::StackIndex(window);
      if (place > highest) {
        highest = place;
        top = window;
      }
    }
    return top;
  }
};

}  // namespace

// The lesson: statistics, two line fits and a sine fit on the titration's
// seven points; the sine fit is refused with a message box, which opened
// beneath the fit results floating over the main window (its text hidden
// behind them) and is now above every window of the program.
TEST_F(AnalysisWindowsWmTest, AMessageBoxOpensAboveTheFitResultsFloatingOverTheChart) {
  CLabChart* chart = StartWithTheTitration();
  ASSERT_NE(chart, nullptr);
  chart->ShowStatistics();
  chart->Fit(FIT_LINE, 0);
  chart->Fit(FIT_LINE, 0);
  wxtest::RunLoop(100);
  ASSERT_EQ(chart->GetInfoWindows().size(), 1u);
  ASSERT_EQ(chart->GetFitCurves().size(), 2u);
  for (const auto& fit : chart->GetFitCurves()) FrameOnScreen(fit->GetWnd().GetWindow());
  CMessageDialogService boxes;
  SetMessageService(&boxes);
  wxMessageDialog* open = nullptr;
  std::string text;
  boxes.onShown = [&](wxMessageDialog& box) {
    open = &box;
    text = FromWx(box.GetMessage());
  };
  // Above the topmost of the program's other windows is above them all.
  CStackingWatch watch([&open]() -> wxWindow* { return open; }, [&open] { return TopmostOtherThan(open); },
                       AnswerMessage);
  chart->Fit(FIT_SINE, 0);
  SetMessageService(&m_messages);
  EXPECT_TRUE(watch.Done());
  EXPECT_EQ(text, LoadStr(IDS_FIT_UNSUITABLE));
  EXPECT_TRUE(watch.Seen().IsAbove()) << watch.Seen();
  EXPECT_EQ(chart->GetFitCurves().size(), 2u);  // refused: no curve
  // Over a dialog of the program too (the fit dialog's own checks).
  CAboutDlg dialog(Frame());
  TStacking overDialog;
  dialog.CallAfter([&] {
    overDialog = MessageBox([] { ShowMessage(IDS_FIT_UNSUITABLE, MB_OK | MB_ICONWARNING); },
                            [&dialog]() -> wxWindow* { return &dialog; });
    dialog.EndModal(wxID_CANCEL);
  });
  dialog.ShowModal();
  EXPECT_TRUE(overDialog.IsAbove()) << overDialog;
}

// The statistics and fit results open under each other from the chart's
// corner and the fit dialog over the chart: with the main window low on
// the screen, every one of them is inside it.
TEST_F(AnalysisWindowsWmTest, TheResultWindowsAndTheFitDialogOpenInsideTheScreen) {
  CLabChart* chart = StartWithTheTitration();
  ASSERT_NE(chart, nullptr);
  PlaceTheWindowLow();
  const wxRect screen = Screen();
  ASSERT_GT(chart->GetScreenRect().GetBottom(), screen.height * 3 / 4);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    chart->ShowStatistics();
    const wxRect stats = FrameOnScreen(chart->GetInfoWindows().back()->GetWindow());
    EXPECT_TRUE(screen.Contains(stats)) << RectText(stats);
    chart->Fit(FIT_LINE, 0);
    const wxRect fit = FrameOnScreen(chart->GetFitCurves().back()->GetWnd().GetWindow());
    EXPECT_TRUE(screen.Contains(fit)) << RectText(fit);
  }
  // The fit dialog, its list and its own coefficients' panel (wider).
  std::vector<wxRect> dialogRects;
  int look = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    auto* dialog = dynamic_cast<CCurveFitDlg*>(OpenModal());
    if (dialog == nullptr) return;
    ++look;
    if (look == 10 || look == 20) dialogRects.push_back(wxtest::ScreenFrameRect(dialog));
    if (look == 11) {
      wxCommandEvent toggle(wxEVT_BUTTON, CCurveFitDlg::IDC_PANEL_TOGGLE);
      dialog->GetEventHandler()->ProcessEvent(toggle);
    }
    if (look == 21) CancelModal(dialog);
  });
  timer.Start(30);
  chart->FitCurve();
  timer.Stop();
  ASSERT_EQ(dialogRects.size(), 2u);
  for (const wxRect& r : dialogRects) EXPECT_TRUE(screen.Contains(r)) << RectText(r);
}
