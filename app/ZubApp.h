// The application object: the program's run state and the services every
// subsystem reaches through `theApp`. The window-free part lives here; the
// operations that open windows are defined with the window code.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataItem;
class CLabWnd;

// The active experiment document as the window-free code sees it. The
// document implements it; tests stand in their own.
class IDocumentState {
 public:
  virtual ~IDocumentState() = default;
  virtual void SetModifiedFlag(BOOL bModified) = 0;
  virtual BOOL IsModified() = 0;
  // A column was added to a data group: every page adds it to its windows.
  virtual void OnColumnAdded(CDataItem* item, INT_PTR hint) {}
};

class CZubApp {
 public:
  enum { LANG_CHINESE = 0, LANG_ENGLISH = 1 };

  CZubApp() = default;
  CZubApp(const CZubApp&) = delete;
  CZubApp& operator=(const CZubApp&) = delete;

  // Start and end of the program, handed over by the toolkit's application
  // object. FALSE from InitInstance ends the program; ExitInstance gives
  // the exit code.
  BOOL InitInstance();
  int ExitInstance();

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

  // The main window's active document; null while there is none.
  IDocumentState* GetActiveDocument() const { return m_pActiveDocument; }
  void SetActiveDocument(IDocumentState* doc) { m_pActiveDocument = doc; }
  // A data group added a column; nothing without a document.
  void OnColumnAdded(CDataItem* item, INT_PTR hint) {
    if (m_pActiveDocument != nullptr) m_pActiveDocument->OnColumnAdded(item, hint);
  }

  // The current record row (manual and triggered recording).
  int GetCurRecord() const { return m_nCurRecord; }
  void SetCurRecord(int row, CLabWnd* sender = nullptr) { m_nCurRecord = row; }

  // Run state: 0 idle, 1 recording, 2 replaying.
  int m_nRunState = 0;
  int m_nCurRecord = 0;
  IDocumentState* m_pActiveDocument = nullptr;
  int m_nLanguage = LANG_CHINESE;
  DWORD m_dwDocVersion = 0x02000104;
};

extern CZubApp theApp;
