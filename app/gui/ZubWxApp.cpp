#include "app/gui/ZubWxApp.h"

#include <wx/image.h>

#include "app/SensorImageList.h"
#include "app/ZubApp.h"
#include "app/gui/GuiText.h"
#include "pages/gui/WindowClasses.h"

void CZubWxApp::StartWindowSide(bool english) {
  SetGuiLocale();
  RegisterWindowClasses();
  StartGuiText(english);
  wxInitAllImageHandlers();
  SetAppDisplayName("Vantrel");
  SetMessageService(&m_messages);
  m_started = true;
}

void CZubWxApp::EndWindowSide() {
  if (!m_started) return;
  // Toolkit pictures go while the toolkit still runs.
  g_sensorImageList.Destroy();
  if (GetMessageService() == &m_messages) SetMessageService(nullptr);
  m_started = false;
}

bool CZubWxApp::OnInit() {
  StartWindowSide(theApp.IsEnglish());
  return theApp.InitInstance() != FALSE;
}

int CZubWxApp::OnExit() {
  const int code = theApp.ExitInstance();
  EndWindowSide();
  wxApp::OnExit();
  return code;
}
