// The program as a teacher meets it: started in this process through the
// toolkit's application object and the application's start-up, exactly as
// the program's main starts it, in configuration, state and runtime folders
// of the run's own, with the simulated collector plugged in as
// VANTREL_SIMULATE plugs it. The walk drives it only as a user does: menu
// commands after the menu's update pass (the item must show enabled),
// toolbar buttons clicked with the simulated mouse, dialogs answered
// through their controls while they run modally, the message service's
// questions answered from a script; file dialogs are answered through the
// document's file chooser.
#pragma once
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageService.h"
#include "platform/afx/WinTypes.h"

class CMainFrame;
struct CSimCollectorRig;
class CSimulatedCollector;
class CZubDoc;
class CZubView;
class CZubWxApp;
class wxAuiToolBar;
class wxImage;
class wxWindow;

namespace walk {

// The message boxes the program showed and the user's answers: a scripted
// answer when one is queued, else what a user pressing Enter gets (the
// box's default button).
class CUserAnswers : public IMessageService {
 public:
  int Show(const std::string& text, UINT type) override;
  void Answer(int answer) { m_answers.push_back(answer); }
  std::vector<std::string> TakeShown();

 private:
  std::deque<int> m_answers;
  std::vector<std::string> m_shown;
};

// A modal dialog the user expects, and what the user does in it: the
// action runs on each look (every few milliseconds) until it returns true;
// it ends the dialog through its buttons.
struct TDialogStep {
  std::string what;
  std::function<bool(wxDialog*)> matches;
  std::function<bool(wxDialog*, int look)> act;
};

class CProgram {
 public:
  CProgram();
  ~CProgram();

  // The program's start with no argument (or a file), as main starts it.
  // FALSE when start-up ended early.
  bool Start(const std::vector<std::string>& args = {});
  // The main window closed as the user closes it (the window's close box),
  // then the program's end as main ends it once its loop is over.
  bool CloseMainWindow();
  void End();
  bool IsRunning() const { return m_running; }

  CMainFrame* Frame() const;
  CZubDoc& Doc() const;
  CZubView* View() const;

  // A menu bar command: the menu opened (its update pass), the item found
  // enabled, then clicked. FALSE (nothing run) when the item is disabled.
  bool Menu(UINT command);
  // The menu item as the menu shows it after its update pass.
  bool MenuEnabled(UINT command);
  wxString MenuLabel(UINT command);
  // A toolbar button clicked with the simulated mouse: FALSE when it shows
  // disabled after the bars' update pass.
  bool ClickTool(wxAuiToolBar* bar, UINT command);
  bool ToolEnabled(wxAuiToolBar* bar, UINT command);

  void ExpectDialog(TDialogStep step) { m_expected.push_back(std::move(step)); }
  // Dialogs expected but not met, and dialogs met but not expected (each
  // cancelled); both emptied.
  std::vector<std::string> TakeDialogFaults();

  CUserAnswers& User() { return m_user; }
  // The program's own message boxes (`service`, a CMessageDialogService)
  // in place of the scripted answers, until called with null.
  void UseMessageBoxes(IMessageService* service);
  // What the file dialogs of the document answer.
  std::string saveAnswer;
  std::string openAnswer;

  // A picture of the main window into the walk's picture folder.
  void Picture(const std::string& name);
  // A picture of `window` (a guide, say) under the same folder.
  void Picture(const std::string& name, wxWindow* window);
  // An image saved beside the pictures (a page printed into a bitmap).
  void SavePicture(const std::string& name, const wxImage& image);

  const std::filesystem::path& Dir() const { return m_dir; }
  // The collector plugged in now.
  CSimCollectorRig& Rig();
  // The collector pulled out and plugged in again (the sensors go on with
  // their motions), as SIGUSR1 and SIGUSR2 do in the program.
  CSimulatedCollector& Simulated() { return *m_sim; }
  void PlugCollector();
  void UnplugCollector();
  // Another collector in its place, with the sensors of a VANTREL_SIMULATE
  // value ("2,1", "16:source"): the old one pulled out, the new plugged in.
  void ChangeCollector(const std::string& value);

 private:
  void OnLook(wxTimerEvent& event);
  void InstallFileChooser();

  std::filesystem::path m_dir;
  CUserAnswers m_user;
  IMessageService* m_pBoxes = nullptr;
  std::unique_ptr<CSimulatedCollector> m_sim;
  std::string m_simSensors;  // the value m_sim was started with
  std::deque<TDialogStep> m_expected;
  std::vector<std::string> m_faults;
  wxTimer m_look;
  wxDialog* m_pActing = nullptr;
  wxDialog* m_pAnswered = nullptr;
  CZubDoc* m_pChooserDoc = nullptr;
  int m_nLooks = 0;
  bool m_inLook = false;
  bool m_running = false;
};

// A walk's suite: unless it says otherwise, the toolkit started with
// every check failing the step (StartToolkit, FailOnToolkitChecks) and the
// program made at the suite's start, the program ended at its end. Its
// steps are skipped without a display; after each, the dialogs it expected
// but did not meet and those it met unexpected are its failures.
class WalkTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
};

// The program of the walk (one per test program, kept across its steps),
// made on first use; EndProgram ends what runs and removes its folders.
// UseProgramApp, before the toolkit starts, makes its application object
// the program's.
CProgram& Program();
void EndProgram();
void UseProgramApp();
// The toolkit started for the walk, its application object the program's
// (UseProgramApp), its window side set up as the program's: FALSE without
// a display.
bool StartToolkit();
// Every check the toolkit fails from now on fails the step, but the two
// the menu bar raises by design: it holds the class library's command
// numbers above the toolkit's window id range.
void FailOnToolkitChecks();
// The sensors the collector plugged in next has, as VANTREL_SIMULATE
// names them ("6,19": a pH sensor on CH1, a temperature sensor on CH2);
// "1,5" unless chosen.
void UseSensors(const std::string& spec);

// Lets the program run for `ms`, or until `done` (FALSE at the time-out).
void RunFor(int ms);
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);

// The button with `id` of `dialog` pressed as a click presses it.
void PressButton(wxWindow* dialog, int id);

}  // namespace walk
