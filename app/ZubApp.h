// The application object: the program's run state and the services every
// subsystem reaches through `theApp`. The window-free part lives here; the
// operations that open windows are defined with the window code.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CZubApp {
 public:
  enum { LANG_CHINESE = 0, LANG_ENGLISH = 1 };

  CZubApp() = default;
  CZubApp(const CZubApp&) = delete;
  CZubApp& operator=(const CZubApp&) = delete;

  // Interface language: 0 Chinese, 1 English.
  int GetLanguage() const { return m_nLanguage; }
  void SetLanguage(int language) { m_nLanguage = language; }
  BOOL IsEnglish() const { return m_nLanguage == LANG_ENGLISH; }

  // File version of the active document; 0x02000104 when there is none.
  // The document reader sets it before reading the parts that gate on it.
  DWORD GetDocVersion() const { return m_dwDocVersion; }
  void SetDocVersion(DWORD version) { m_dwDocVersion = version; }
  // Compares the document's version with v byte by byte from the low byte,
  // each byte signed; all equal gives TRUE.
  BOOL IsDocVersionAtLeast(DWORD v) const;

  // Run state: 0 idle, 1 recording, 2 replaying.
  int m_nRunState = 0;
  int m_nLanguage = LANG_CHINESE;
  DWORD m_dwDocVersion = 0x02000104;
};

extern CZubApp theApp;
