// The toolkit's application object: it hands the program's start and end to
// theApp (CZubApp::InitInstance, CZubApp::ExitInstance) and sets up what the
// windows need around them: the C locale, the interface language's strings,
// the message service of dialogs and the desktop of the report.
#pragma once
#include <wx/app.h>

#include "app/gui/MessageDialogService.h"
#include "app/gui/ReportDesktop.h"

class CZubWxApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // The start-up steps without theApp's (tests, the screens program).
  void StartWindowSide(bool english);
  void EndWindowSide();

 private:
  CMessageDialogService m_messages;
  CReportDesktop m_reportDesktop;
  bool m_started = false;
};
