#include "app/ZubApp.h"

#include "platform/afx/Archive.h"

BOOL CZubApp::IsDocVersionAtLeast(DWORD v) const {
  return CArchive::IsVersionAtLeast(GetDocVersion(), v);
}
