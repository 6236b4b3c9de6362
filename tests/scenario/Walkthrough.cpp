#include "scenario/Walkthrough.h"

#include <stdlib.h>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/StartupRules.h"
#include "data/DataManager.h"
#include "app/ZubApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WidgetPicture.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubWxApp.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/win/InstanceLock.h"
#include "sim/collector/SimulateMode.h"
#include "support/WxTestEnv.h"
#include "WxTestSupport.h"

namespace fs = std::filesystem;

namespace walk {

namespace {

// The sensors the walk's collector has, as VANTREL_SIMULATE gives them:
// a voltage sensor on CH1 and a current sensor on CH2 unless the walk
// chose others.
std::string& Sensors() {
  static std::string sensors = "1,5";
  return sensors;
}

int DefaultAnswerOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

fs::path MakePrivateDir() {
  std::string pattern = (fs::temp_directory_path() / "vantrel-walk-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

wxApp* MakeProgramApp() {
  auto* app = new CZubWxApp;
  app->SetShell(std::make_unique<CWindowShell>());
  return app;
}

std::unique_ptr<CProgram>& ProgramHolder() {
  static std::unique_ptr<CProgram> program;
  return program;
}

}  // namespace

int CUserAnswers::Show(const std::string& text, UINT type) {
  m_shown.push_back(text);
  std::fprintf(stderr, "message box: %s\n", text.c_str());
  if (m_answers.empty()) return DefaultAnswerOf(type);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

std::vector<std::string> CUserAnswers::TakeShown() {
  std::vector<std::string> shown;
  shown.swap(m_shown);
  return shown;
}

CProgram::CProgram() {
  m_dir = MakePrivateDir();
  // The user's folders of this run: the profile, the log and the recent
  // files (configuration), the single-instance lock (runtime).
  for (const char* name : {"config", "state", "runtime", "data", "files"})
    fs::create_directories(m_dir / name);
  ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (m_dir / "runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
  // The web view's engine is not run under the sanitizers.
  ::setenv("VANTREL_GUIDE_HTMLWINDOW", "1", 1);
  // The lock's place was taken when the application object was made.
  theApp.GetInstanceLock().SetPath(CInstanceLock::DefaultPath("VANTREL_INSTANCE"));

  RegisterCollectorDrivers();
  PlugCollector();

  m_look.Bind(wxEVT_TIMER, &CProgram::OnLook, this);
}

CProgram::~CProgram() {
  m_look.Stop();
  if (m_running) {
    // Whatever the walk left: closed without saving.
    if (Frame() != nullptr) Doc().SetModifiedFlag(FALSE);
    CloseMainWindow();
    End();
  }
  m_sim.reset();
  SetMessageService(nullptr);
  std::error_code ec;
  if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

void CProgram::PlugCollector() {
  // The same collector plugged in again, unless the walk chose other
  // sensors meanwhile (walk::UseSensors): then another with those.
  if (m_sim && m_simSensors == Sensors()) {
    m_sim->Plug();
    return;
  }
  ChangeCollector(Sensors());
}

void CProgram::UseMessageBoxes(IMessageService* service) {
  m_pBoxes = service;
  SetMessageService(service != nullptr ? service : &m_user);
}

void CProgram::UnplugCollector() {
  if (m_sim) m_sim->Unplug();
}

void CProgram::ChangeCollector(const std::string& value) {
  m_sim.reset();
  std::string error;
  m_sim = CSimulatedCollector::Start(value, &error);
  m_simSensors = value;
  EXPECT_NE(m_sim, nullptr) << error;
}

CSimCollectorRig& CProgram::Rig() { return *m_sim->Rig(); }

bool CProgram::Start(const std::vector<std::string>& args) {
  auto* app = static_cast<CZubWxApp*>(wxTheApp);
  app->SetCommandLine(ClassifyCommandLine(args));
  m_look.Start(15);
  m_running = app->CallOnInit();
  IMessageService* answers = m_pBoxes != nullptr ? m_pBoxes : &m_user;
  if (GetMessageService() != answers) SetMessageService(answers);
  if (!m_running) return false;
  // A start's document is new, even where it stands at the address of the
  // last start's (gone with its main window): it gets the walk's file
  // chooser too, or a save would wait on the real file dialog.
  m_pChooserDoc = nullptr;
  InstallFileChooser();
  RunFor(100);
  return true;
}

bool CProgram::CloseMainWindow() {
  if (Frame() == nullptr) return true;
  Frame()->Close();
  return WaitUntil([] { return theApp.GetMainFrame() == nullptr; }, 5000);
}

void CProgram::End() {
  if (!m_running) return;
  m_running = false;
  wxTheApp->OnExit();
  RunFor(50);
  // The process's end: its single objects go with it, and the next start
  // is a new process with new ones.
  theCollectManager.Reset();
  theDataManager.RemoveAll();
  theSensorInfoTable.RemoveAll();
}

CMainFrame* CProgram::Frame() const { return dynamic_cast<CMainFrame*>(theApp.GetMainFrame()); }
CZubDoc& CProgram::Doc() const { return *Frame()->GetDocument(); }
CZubView* CProgram::View() const { return Frame()->GetActiveView(); }

namespace {

// The item of `command` in the menu bar and its top-level menu.
wxMenuItem* FindMenuItem(CMainFrame* frame, UINT command, wxMenu** top) {
  wxMenuBar* bar = frame->GetMenuBar();
  if (bar == nullptr) return nullptr;
  wxMenu* owner = nullptr;
  wxMenuItem* item = bar->FindItem(CMainFrame::MenuItemId(command), &owner);
  if (item == nullptr) item = bar->FindItem(static_cast<int>(command), &owner);
  if (item == nullptr) return nullptr;
  while (owner->GetParent() != nullptr) owner = owner->GetParent();
  *top = owner;
  return item;
}

// The menu opened as the user opens it: the toolkit's update pass over its
// items.
void OpenMenu(CMainFrame* frame, wxMenu* menu, bool open) {
  wxMenuEvent event(open ? wxEVT_MENU_OPEN : wxEVT_MENU_CLOSE, 0, menu);
  event.SetEventObject(menu);
  frame->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

bool CProgram::MenuEnabled(UINT command) {
  wxMenu* top = nullptr;
  wxMenuItem* item = FindMenuItem(Frame(), command, &top);
  if (item == nullptr) return false;
  OpenMenu(Frame(), top, true);
  const bool enabled = item->IsEnabled();
  OpenMenu(Frame(), top, false);
  return enabled;
}

wxString CProgram::MenuLabel(UINT command) {
  wxMenu* top = nullptr;
  wxMenuItem* item = FindMenuItem(Frame(), command, &top);
  if (item == nullptr) return {};
  OpenMenu(Frame(), top, true);
  const wxString label = item->GetItemLabelText();
  OpenMenu(Frame(), top, false);
  return label;
}

bool CProgram::Menu(UINT command) {
  wxMenu* top = nullptr;
  wxMenuItem* item = FindMenuItem(Frame(), command, &top);
  if (item == nullptr) return false;
  OpenMenu(Frame(), top, true);
  const bool enabled = item->IsEnabled();
  OpenMenu(Frame(), top, false);
  if (!enabled) return false;
  top->SendEvent(item->GetId(), item->IsCheckable() ? (item->IsChecked() ? 0 : 1) : -1);
  RunFor(30);
  return true;
}

bool CProgram::ToolEnabled(wxAuiToolBar* bar, UINT command) {
  Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE | wxUPDATE_UI_FROMIDLE);
  RunFor(10);
  const int id = bar->FindTool(static_cast<int>(command)) != nullptr ? static_cast<int>(command)
                                                                       : CMainFrame::MenuItemId(command);
  return bar->FindTool(id) != nullptr && bar->GetToolEnabled(id);
}

bool CProgram::ClickTool(wxAuiToolBar* bar, UINT command) {
  if (!ToolEnabled(bar, command)) return false;
  const int id = bar->FindTool(static_cast<int>(command)) != nullptr ? static_cast<int>(command)
                                                                       : CMainFrame::MenuItemId(command);
  Frame()->Raise();
  RunFor(30);
  const wxRect rect = bar->GetToolRect(id);
  const wxPoint centre = bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(centre);
  RunFor(40);
  mouse.MouseClick();
  RunFor(100);
  // The pointer leaves the bar, as a user's hand moves on.
  mouse.MouseMove(bar->ClientToScreen(wxPoint(rect.x, rect.GetBottom() + 60)));
  RunFor(20);
  return true;
}

std::vector<std::string> CProgram::TakeDialogFaults() {
  std::vector<std::string> faults;
  faults.swap(m_faults);
  for (const TDialogStep& step : m_expected) faults.push_back("not shown: " + step.what);
  m_expected.clear();
  return faults;
}

// The document's file dialogs answered by the walk, from the moment the
// document exists (start-up may already ask to save).
void CProgram::InstallFileChooser() {
  CMainFrame* frame = Frame();
  if (frame == nullptr || frame->GetDocument() == nullptr || frame->GetDocument() == m_pChooserDoc) return;
  m_pChooserDoc = frame->GetDocument();
  m_pChooserDoc->SetFileChooser([this](BOOL save, const std::string&) { return save ? saveAnswer : openAnswer; });
}

void CProgram::OnLook(wxTimerEvent&) {
  if (m_inLook) return;
  m_inLook = true;
  IMessageService* answers = m_pBoxes != nullptr ? m_pBoxes : &m_user;
  if (GetMessageService() != answers) SetMessageService(answers);
  InstallFileChooser();
  bool answeredStillModal = false;
  for (wxWindow* window : wxTopLevelWindows) {
    auto* open = dynamic_cast<wxDialog*>(window);
    if (open != nullptr && open == m_pAnswered && open->IsModal()) answeredStillModal = true;
  }
  if (!answeredStillModal) m_pAnswered = nullptr;
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog == nullptr || !dialog->IsModal()) continue;
    // Answered: its buttons' events are on their way.
    if (dialog == m_pAnswered) continue;
    if (dialog != m_pActing) {
      m_nLooks = 0;
      if (m_expected.empty() || !m_expected.front().matches(dialog)) {
        m_faults.push_back("unexpected dialog: " + dialog->GetTitle().utf8_string());
        dialog->EndModal(wxID_CANCEL);
        continue;
      }
      m_pActing = dialog;
    }
    if (m_expected.front().act(dialog, m_nLooks++)) {
      m_expected.pop_front();
      m_pActing = nullptr;
      m_pAnswered = dialog;
    }
    break;
  }
  m_inLook = false;
}

void CProgram::Picture(const std::string& name) { Picture(name, Frame()); }

void CProgram::Picture(const std::string& name, wxWindow* window) {
  RunFor(150);
  const wxImage image = DrawWidget(window);
  EXPECT_TRUE(image.IsOk()) << name;
  if (image.IsOk()) SavePicture(name, image);
}

void CProgram::SavePicture(const std::string& name, const wxImage& image) {
  const char* env = std::getenv("VANTREL_WALKTHROUGH_DIR");
  const fs::path dir = env != nullptr && env[0] != '\0' ? fs::path(env) : fs::current_path() / "walkthrough";
  std::error_code ec;
  fs::create_directories(dir, ec);
  EXPECT_TRUE(image.SaveFile((dir / (name + ".png")).string(), wxBITMAP_TYPE_PNG)) << name;
}

CProgram& Program() {
  std::unique_ptr<CProgram>& program = ProgramHolder();
  if (!program) program = std::make_unique<CProgram>();
  return *program;
}

void EndProgram() { ProgramHolder().reset(); }

void RunFor(int ms) {
  WaitUntil([] { return false; }, ms);
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  if (wxTheApp == nullptr) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    // What the program's main loop does between events: pending events,
    // then the idle pass (update requests, windows marked for deletion).
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(2);
  }
}

void PressButton(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button != nullptr ? button : dialog);
  (button != nullptr ? button : dialog)->GetEventHandler()->AddPendingEvent(click);
}

void UseProgramApp() { wxtest::TestAppFactory() = &MakeProgramApp; }

bool StartToolkit() {
  UseProgramApp();
  std::string reason;
  if (!wxtest::StartWx(&reason)) return false;
  wxtest::PrepareWindowSide();
  return true;
}

void FailOnToolkitChecks() {
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    if (msg == "invalid itemid value" || msg == "invalid id value") return;
    ADD_FAILURE() << "toolkit check failed: " << file.utf8_string() << ":" << line << " " << func.utf8_string()
                  << ": " << cond.utf8_string() << " " << msg.utf8_string();
  });
}

void WalkTest::SetUpTestSuite() {
  if (!StartToolkit()) return;
  FailOnToolkitChecks();
  Program();
}

void WalkTest::TearDownTestSuite() {
  if (!wxtest::IsWxStarted()) return;
  EndProgram();
}

void WalkTest::SetUp() {
  if (!wxtest::IsWxStarted()) GTEST_SKIP() << "no display: run under tools/with-display.sh";
}

void WalkTest::TearDown() {
  if (!wxtest::IsWxStarted()) return;
  for (const std::string& fault : Program().TakeDialogFaults()) ADD_FAILURE() << fault;
}

void UseSensors(const std::string& spec) { Sensors() = spec; }

}  // namespace walk
