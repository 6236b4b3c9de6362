// The application object: the program's run state and the services every
// subsystem reaches through `theApp`, and the commands it handles itself.
// The window-free part lives here; the operations that open windows are
// defined with the window code (gui/AppCommands.cpp). What the services call
// of the document, the main frame with its views and pages, the hand-entry
// dialog and replay goes through IDocumentState (app/DocumentState.h),
// IMainFrameLink (app/FrameLink.h) and ILabPageLink, which those windows
// implement. What the data model and the pages' rules ask of it goes
// through IDocumentSide (data/DocumentSide.h), and what the pages' windows
// ask beyond it through IPageSide (pages/PageSide.h): it is installed as
// both.
#pragma once
#include <string>

#include "acquisition/AcquisitionApp.h"
#include "app/DocumentState.h"
#include "app/StartupRules.h"
#include "base/DocVersions.h"
#include "base/StringTable.h"
#include "data/DocumentSide.h"
#include "pages/PageSide.h"
#include "platform/afx/WinTypes.h"
#include "platform/win/InstanceLock.h"

class CDataGroup;
class CDataItem;
class CLabWnd;
class ILabPageLink;
class IMainFrameLink;
class IShellFactory;

// The commands the application object handles, and the class library's
// file commands whose enabling is the application's.
enum : UINT {
  ID_NEW_EMPTY = 33143,
  ID_FILE_TEMPLATE = 33127,
  ID_OFFLINE = 33168,
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
};

// What a command's update request sets: enabled, the check mark, and a menu
// text when the handler gives one.
struct TCommandState {
  BOOL bEnabled = TRUE;
  BOOL bChecked = FALSE;
  BOOL bHasText = FALSE;
  std::string strText;
};

class CZubApp : public IAcquisitionApp, public IDocumentSide, public IPageSide {
 public:
  enum { LANG_CHINESE = LANGUAGE_CHINESE, LANG_ENGLISH = LANGUAGE_ENGLISH };
  // The file version assumed without a document (4.1.0.2).
  static constexpr DWORD kCurrentDocVersion = kDocVersionCurrent;

  CZubApp();
  ~CZubApp() override = default;
  CZubApp(const CZubApp&) = delete;
  CZubApp& operator=(const CZubApp&) = delete;

  // Start and end of the program, handed over by the toolkit's application
  // object. InitInstance runs start-up's steps in their fixed order over
  // the window side that SetShellFactory installed and the command line
  // of SetCommandLine; FALSE ends the program (what ended it has been
  // shown). ExitInstance runs shut-down's steps, each coping with a start
  // that ended early, and gives the exit code: 0 after a normal run,
  // kExitUsage after a command line it does not take, kExitNoDisplay
  // (1) after any other early end. The object is the acquisition
  // controller's application from InitInstance to ExitInstance.
  BOOL InitInstance();
  int ExitInstance();
  void SetShellFactory(IShellFactory* shell) { m_pShell = shell; }
  void SetCommandLine(const TCommandLine& line) { m_commandLine = line; }

  // ---- queries
  // The program folder without a trailing separator, computed once.
  const std::string& GetModuleDir();
  // Tests: another program folder (the empty one: computed again).
  void SetModuleDir(const std::string& dir) { m_strModuleDir = dir; }
  // Element 0 of theDataManager; CInvalidArgException when it holds none.
  CDataGroup* GetLiveGroup() override;
  BOOL IsCollecting() const;
  // RUN_IDLE, RUN_RECORDING or RUN_REPLAYING (data/DocumentSide.h).
  int GetRunState() const override { return m_nRunState; }
  void SetRunState(int state) override { m_nRunState = state; }
  BOOL IsRecording() const override { return IsCollecting(); }
  // Replay's steps go to the active document (nothing without one).
  void SetReplayGroup(CDataGroup* group) override {
    if (m_pActiveDocument != nullptr) m_pActiveDocument->SetReplayGroup(group);
  }
  void ShowReplayRange(CDataGroup* group, long oldLastRow, long newLastRow) override {
    if (m_pActiveDocument != nullptr) m_pActiveDocument->ShowReplayRange(group, oldLastRow, newLastRow);
  }
  BOOL IsReplaying() const { return m_nRunState == RUN_REPLAYING; }
  // Not collecting, not replaying (also paused) and the sampling mode is
  // not 4: the common enable test.
  BOOL IsIdle() const override;
  // The active document's unlocked flag; FALSE without main window or
  // document.
  BOOL IsDocUnlocked() const override;
  // The document is unlocked and no recording runs: names, types and groups
  // may be edited.
  // Neither while recording nor while replaying (also paused): the data
  // manager could delete the group being replayed.
  BOOL IsDataEditable() const override { return IsDocUnlocked() && !IsCollecting() && !IsReplaying(); }

  // Interface language: 0 Chinese, 1 English. SetLanguage stores it; the
  // language setting (SaveLanguage) writes only the profile value "UI" /
  // "Language", which takes effect at the next start.
  int GetLanguage() const { return GetInterfaceLanguage(); }
  void SetLanguage(int language) { SetInterfaceEnglish(language == LANG_ENGLISH); }
  BOOL IsEnglish() const { return IsInterfaceEnglish(); }
  void SaveLanguage(int index);
  // The profile value of a language index ("Chinese", "English").
  static const char* LanguageProfileValue(int index);

  // File version of the active document; 0x02000104 when there is none.
  // The document reader sets it when it reads a document, and sets the
  // same on the archive it reads from: the part readers gate on the
  // archive's version (CArchive::IsFileVersionAtLeast); this one answers
  // for callers outside a read.
  DWORD GetDocVersion() const { return m_dwDocVersion; }
  void SetDocVersion(DWORD version) { m_dwDocVersion = version; }
  // Compares the document's version with v byte by byte from the low byte,
  // each byte signed; all equal gives TRUE.
  BOOL IsDocVersionAtLeast(DWORD v) const;

  // The main window's active document; null while there is none.
  IDocumentState* GetActiveDocument() const { return m_pActiveDocument; }
  void SetActiveDocument(IDocumentState* doc) { m_pActiveDocument = doc; }
  // The active document's add-column command; nothing without one.
  void AddColumnCommand() override {
    if (m_pActiveDocument != nullptr) m_pActiveDocument->AddColumnCommand();
  }
  // The main window; null while there is none.
  IMainFrameLink* GetMainFrame() const { return m_pMainFrame; }
  void SetMainFrame(IMainFrameLink* frame) { m_pMainFrame = frame; }

  // ---- notices
  BOOL OnCollectStarted() override;
  void OnCollectStopped(int reason) override;
  void OnModeChanged(int oldMode, int newMode) override;
  // A data group added a column; nothing without a main window or document.
  void OnColumnAdded(CDataItem* item, INT_PTR hint) override;
  // The sensor at list position `index` was appended; FALSE refuses it.
  BOOL OnSensorAdded(int index) override;
  // The sensor at `index` is about to go; FALSE keeps it.
  BOOL OnSensorRemoved(int index) override;
  void OnRecordData(WPARAM wParam, TManualRecordData* record) override;
  void OnSetupChanged() override;

  // The current record row (manual and triggered recording). A change is
  // passed to the active page.
  int GetCurRecord() const override { return m_nCurRecord; }
  void SetCurRecord(int row, CLabWnd* sender) override;
  void SetCurRecord(int row) override { SetCurRecord(row, nullptr); }

  // ---- columns
  CDataItem* CreateColumn(const TColumnDesc& desc) override;
  void RemoveColumn(CDataItem* item) override;

  // Saves the live data as a history group when it holds any; FALSE when
  // the data manager refused (its message has been shown).
  BOOL KeepLiveData();

  BOOL HasMainWindow() override { return m_pMainFrame != nullptr; }
  BOOL IsOffline() override { return m_bOffline; }
  void SetOffline(BOOL offline) { m_bOffline = offline; }
  CInstanceLock& GetInstanceLock() { return m_instanceLock; }

  // ---- commands
  // Runs a command of the application object; FALSE when it is not one
  // (window code: the About box opens a window).
  BOOL OnCommand(UINT id);
  // Its update request; FALSE when the command is not the application's.
  BOOL OnUpdateCommand(UINT id, TCommandState* state) const;
  // FALSE when the document refused a new file (the user cancelled or it
  // failed).
  BOOL OnFileNew();
  void OnNewEmpty() { OnFileNew(); }
  void OnFileTemplate();
  void OnOffline();
  // The About box (window code).
  void OnAppAbout();

 private:
  // Run state: RUN_IDLE, RUN_RECORDING or RUN_REPLAYING.
  int m_nRunState = RUN_IDLE;
  int m_nCurRecord = 0;
  IDocumentState* m_pActiveDocument = nullptr;
  IMainFrameLink* m_pMainFrame = nullptr;
  DWORD m_dwDocVersion = kCurrentDocVersion;
  BOOL m_bOffline = FALSE;
  std::string m_strModuleDir;
  IShellFactory* m_pShell = nullptr;
  TCommandLine m_commandLine;
  int m_nExitCode = kExitOk;

  ILabPageLink* GetActivePage() const;
  // The first sensor's columns replace the default ones; FALSE when the
  // live data could not be kept as a history group.
  BOOL BuildFirstSensorColumns(CDataGroup* live);
  // An ending step of start-up: the exit code to give, FALSE to return.
  BOOL EndStart(int exitCode);

  CInstanceLock m_instanceLock{"VANTREL_INSTANCE"};
};

extern CZubApp theApp;
