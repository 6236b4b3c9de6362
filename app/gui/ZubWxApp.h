// The toolkit's application object: it hands the program's start and end to
// theApp (CZubApp::InitInstance, CZubApp::ExitInstance) and sets up what the
// windows need around them: the C locale, the window classes, the message
// service of dialogs and the desktop of the report. The interface texts are
// started by InitInstance once it has read the language.
#pragma once
#include <wx/app.h>

#include <memory>

#include "app/ShellFactory.h"
#include "app/StartupRules.h"
#include "app/gui/MessageDialogService.h"
#include "app/gui/ReportDesktop.h"

class CZubWxApp : public wxApp {
 public:
  CZubWxApp();
  ~CZubWxApp() override;

  // Before the toolkit starts: the window side start-up works through and
  // the command line it was given.
  void SetShell(std::unique_ptr<IShellFactory> shell) { m_pShell = std::move(shell); }
  void SetCommandLine(const TCommandLine& line) { m_commandLine = line; }

  // The program's start; FALSE after a start that ended early (shut-down
  // has then run, GetExitCode says how it ended).
  bool OnInit() override;
  int OnExit() override;
  int GetExitCode() const { return m_nExitCode; }

  // The start-up steps without theApp's (tests, the screens program): the
  // window side with the texts of the language given.
  void StartWindowSide(bool english);
  void EndWindowSide();

 private:
  // Everything of the window side but the texts.
  void StartToolkitSide();

  CMessageDialogService m_messages;
  CReportDesktop m_reportDesktop;
  std::unique_ptr<IShellFactory> m_pShell;
  TCommandLine m_commandLine;
  int m_nExitCode = kExitOk;
  bool m_started = false;
};
