#include "app/gui/ZubWxApp.h"

#include <wx/image.h>

#include "app/SensorImageList.h"
#include "app/ZubApp.h"
#include "app/gui/DlgHelp.h"
#include "app/gui/DlgNew.h"
#include "widgets/gui/GuiText.h"
#include "app/gui/DocumentClasses.h"

CZubWxApp::CZubWxApp() = default;

// The window side made for start-up goes with the toolkit's application.
CZubWxApp::~CZubWxApp() { theApp.SetShellFactory(nullptr); }

void CZubWxApp::StartToolkitSide() {
  SetGuiLocale();
  // The fourteen classes a document can name, before any document is read.
  RegisterWindowClasses();
  wxInitAllImageHandlers();
  SetAppDisplayName("Vantrel");
  SetMessageService(&m_messages);
  SetReportDesktop(&m_reportDesktop);
  // The new-experiment dialog's guide link opens the guide window.
  SetGuideOpener(&OpenGuide);
  m_started = true;
}

void CZubWxApp::StartWindowSide(bool english) {
  StartToolkitSide();
  StartGuiText(english);
}

void CZubWxApp::EndWindowSide() {
  if (!m_started) return;
  // Toolkit pictures, the guide window and its private folder go while
  // the toolkit still runs.
  g_sensorImageList.Destroy();
  SetGuideOpener({});
  DestroyGuideWindow();
  if (GetReportDesktop() == &m_reportDesktop) SetReportDesktop(nullptr);
  if (GetMessageService() == &m_messages) SetMessageService(nullptr);
  m_started = false;
}

// The language is read by InitInstance, which starts the texts in it: a
// text loaded before would stay in the language of the build.
bool CZubWxApp::OnInit() {
  StartToolkitSide();
  theApp.SetShellFactory(m_pShell.get());
  theApp.SetCommandLine(m_commandLine);
  if (theApp.InitInstance()) return true;
  // The toolkit calls no OnExit after a failed OnInit: shut-down runs here.
  m_nExitCode = theApp.ExitInstance();
  theApp.SetShellFactory(nullptr);
  EndWindowSide();
  return false;
}

int CZubWxApp::OnExit() {
  m_nExitCode = theApp.ExitInstance();
  theApp.SetShellFactory(nullptr);
  EndWindowSide();
  wxApp::OnExit();
  return m_nExitCode;
}
