#include "app/gui/AppCommands.h"

#include <wx/app.h>
#include <wx/window.h>

#include "app/ZubApp.h"
#include "app/gui/AboutDlg.h"

// The frame's command route reaches the application object here.
BOOL CZubApp::OnCommand(UINT id) {
  switch (id) {
    case ID_FILE_NEW: OnFileNew(); return TRUE;
    case ID_NEW_EMPTY: OnNewEmpty(); return TRUE;
    case ID_FILE_TEMPLATE: OnFileTemplate(); return TRUE;
    case ID_OFFLINE: OnOffline(); return TRUE;
    case ID_APP_ABOUT: OnAppAbout(); return TRUE;
    default: return FALSE;
  }
}

// The About command (57664): the About box, modal over the main window.
void CZubApp::OnAppAbout() {
  CAboutDlg dlg(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
  dlg.ShowModal();
}

void MoveWindowToBottom(wxWindow* window) {
  if (window == nullptr || window->GetHandle() == nullptr) return;
  window->Lower();
}
