#include "app/ZubApp.h"

#include "platform/afx/Archive.h"

BOOL CZubApp::IsDocVersionAtLeast(DWORD v) const {
  return CArchive::IsVersionAtLeast(GetDocVersion(), v);
}

// The window side's ground is all that runs so far: the main window and the
// start-up steps that need it arrive with the shell.
BOOL CZubApp::InitInstance() { return TRUE; }

int CZubApp::ExitInstance() { return 0; }
