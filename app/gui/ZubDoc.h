// CZubDoc: the one experiment document. It holds the ".kavo" file's
// window-free half (CDocumentFile: the information block, equipment text,
// lock and version), its path, title and modified flag, the report holder,
// and its page views (one CZubView per page, children of the main frame,
// only the current one shown). Its lifecycle is the class library's, ours
// now: emptying, new, open, save and close, with the file steps of the File
// menu (file dialog, the save-changes question, the recent-file list).
//
// The application services reach it as IDocumentState and the unlock
// dialog as IDocumentLock; the file reaches its pages through
// IDocumentPages; a window's export to the report through
// ILabReportSource. The main frame owns it and routes commands to
// OnCommand / OnUpdateCommand.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentFile.h"
#include "app/DocumentLock.h"
#include "app/DocumentState.h"
#include "app/WordReport.h"
#include "app/ZubApp.h"
#include "pages/LabWndRules.h"
#include "platform/afx/WinTypes.h"

class CLabPage;
struct TDocCommandState;
class CMainFrame;
class CWordReport;
class CZubView;
class wxFileHistory;
class wxMenu;

// The recent-file list's commands (the class library's numbers) and size.
enum : UINT {
  ID_FILE_MRU_FIRST = 57616,
  ID_FILE_MRU_LAST = 57619,
};
constexpr int kRecentFileCount = 4;

class CZubDoc : public IDocumentState,
                public IDocumentLock,
                public IDocumentPages,
                public ILabReportSource {
 public:
  // The update hint of emptying: every view drops its page's windows.
  static constexpr INT_PTR kHintDeleteContents = 1124;
  // The window identifier of the frame's first pane (0xE900, kept below
  // the toolkit's 0x7FFF as the menu ids are); page view n gets it plus n.
  static constexpr int kFirstPaneId = 0xE900 - 0x7000;

  CZubDoc();
  ~CZubDoc() override;
  CZubDoc(const CZubDoc&) = delete;
  CZubDoc& operator=(const CZubDoc&) = delete;

  // The frame the page views live in (null detaches: the views go with the
  // frame's window).
  void AttachFrame(CMainFrame* frame);
  CMainFrame* GetFrame() const { return m_pFrame; }

  CDocumentFile& GetFile() { return m_file; }
  const CDocumentFile& GetFile() const { return m_file; }

  // ---- path, title, modified flag
  const std::string& GetPathName() const { return m_strPath; }
  // Sets the path (made absolute) and the title (its file name); adds it
  // to the recent files when asked.
  void SetPathName(const std::string& path, BOOL bAddToRecent = TRUE);
  void ClearPathName() { m_strPath.clear(); }
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title);
  void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModified = bModified ? TRUE : FALSE; }
  BOOL IsModified() override { return m_bModified; }

  // ---- lifecycle
  // Emptying: hint 1124 to every view, the controller reset, the data
  // removed, the style slots reset, the first view current and the others
  // gone. The block, texts and lock stay.
  void DeleteContents();
  // Emptied, the report holder made, the live group made when there is no
  // group, the log settings forgotten. TRUE.
  BOOL OnNewDocument();
  // Reads the file as the document (430 while recording, then the file's
  // messages). FALSE leaves the experiment that was open as it was: data,
  // pages, path, title and modified flag.
  BOOL OnOpenDocument(const std::string& path);
  // Writes the document atomically to `path`; the modified flag cleared on
  // success. FALSE with 61698 and the reason shown.
  BOOL OnSaveDocument(const std::string& path);
  // Recording stopped, the replay window gone, every column's observers
  // dropped, emptied, the frame destroyed.
  void OnCloseDocument();
  // A template opened as an untitled experiment: no path, the title the
  // file name less ".kavo" (string 439 for a path without a name).
  void OpenTemplate(const std::string& path) override;
  // The title a template gives.
  static std::string TemplateTitle(const std::string& path);

  // ---- the class library's file steps
  // The new-file step: the save question, then emptying and a new
  // document, untitled. FALSE when cancelled.
  BOOL NewDocument() override;
  // The save-changes question when modified: Yes saves (FALSE when that
  // fails), No goes on, Cancel gives FALSE.
  BOOL SaveModified();
  // The open command: the file dialog, then OpenDocumentFile.
  void OnFileOpen();
  // The save question, then the file as the document; on success its
  // path, title and a place in the recent files.
  BOOL OpenDocumentFile(const std::string& path);
  // Save: the path when there is one, else as save as.
  BOOL DoFileSave();
  // Save as: the file dialog (a name without ".kavo" in any case gets it),
  // then the save; the document takes the new path.
  BOOL DoSaveAs();
  // A recent file (0 to 3); a file that cannot be opened leaves the list.
  void OnOpenRecentFile(int index);

  // The dialogs the file steps ask: a file name (empty when cancelled).
  // The program's are wxFileDialogs on "*.kavo"; tests put their own.
  using FileChooser = std::function<std::string(BOOL bSave, const std::string& proposed)>;
  // The file dialogs' filter: experiment files, then all files.
  static std::string FileDialogFilter();
  void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

  // ---- the recent-file list ("Recent File List", "File1" to "File4"):
  // absolute paths, the toolkit's strings of their bytes (PathToWx)
  wxFileHistory& GetRecentFiles() { return *m_recent; }
  void LoadRecentFiles();
  void SaveRecentFiles();

  // ---- the page views, in page order
  int GetViewCount() const { return static_cast<int>(m_views.size()); }
  CZubView* GetView(int index) const;
  int FindView(const CZubView* view) const;
  // The current page: remembered, else the frame's active view.
  CZubView* GetCurView();
  int GetCurPageIndex() override;
  // A new page view, hidden, at the end of the list, its page window made.
  CZubView* CreatePageView();
  // Makes a page current: the old one hidden, the new one shown over the
  // frame's client area, the frame's active view, its title rebuilt.
  void ActivatePage(CZubView* view);
  // Takes a view out of the list (it is not destroyed) / puts one in at
  // `index` (-1: at the end).
  void RemoveView(CZubView* view);
  void InsertView(CZubView* view, int index = -1);

  // ---- the fan-out to every page, in page order
  void OnColumnAdded(CDataItem* item, INT_PTR hint) override;
  void OnStartCollect() override;
  // Every 100 ms while recording: every page takes the new rows.
  void OnRefreshTimer();
  void SetReplayGroup(CDataGroup* group) override;
  void ShowReplayRange(CDataGroup* group, long oldLastRow, long newLastRow) override;
  void RemoveEmptyWindows() override;
  // A table's "增加数据列": the data configuration dialog.
  void AddColumnCommand() override;
  // The data configuration dialog (CDataManagerDlg), modal; nothing unless
  // idle.
  void RunConfigureData();

  // The copy of the current page into an added one: CLabPage::CopyTo;
  // tests put one that fails.
  using PageCopier = std::function<BOOL(CLabPage& from, CLabPage& to)>;
  void SetPageCopier(PageCopier copier) { m_copier = std::move(copier); }

  // ---- the lock
  BOOL IsUnlocked() override { return m_file.IsUnlocked(); }
  void SetUnlocked(BOOL unlocked) override { m_file.SetUnlocked(unlocked); }
  BOOL HasPassword() const { return m_file.HasPassword(); }
  BOOL MatchPassword(const std::string& password) override { return m_file.MatchPassword(password); }
  // FALSE with the reason shown when the password cannot be set.
  BOOL SetPassword(const std::string& password);

  // ---- the report
  CWordReport* GetReportHolder() const { return m_pReport.get(); }
  // The report, made when it is not open yet (without showing it); null
  // when it cannot be made.
  ILabReport* GetReport() override;
  TReportPlace GetReportPlace() const;

  // ---- commands (the frame's route: view, document, frame, application)
  // FALSE when the command is not the document's.
  BOOL OnCommand(UINT id);
  BOOL OnUpdateCommand(UINT id, TCommandState* state);

  // ---- IDocumentPages (the file's view of the pages)
  int GetPageCount() override { return GetViewCount(); }
  IPageSerializer* GetPage(int index) override;
  IPageSerializer* CreatePage() override;
  void ActivatePage(int index) override;
  void ResetPages() override;

 private:
  // The File menu's commands: open, save, save as, the recent files.
  BOOL OnFileCommand(UINT id);
  BOOL OnUpdateFileCommand(UINT id, TCommandState* state);
  // The document's own commands (pages, lock, configuration, acquisition,
  // collected data, replay, report): app/gui/ZubDocCommands.cpp.
  BOOL OnDocumentCommand(UINT id);
  BOOL OnUpdateDocumentCommand(UINT id, TCommandState* state);
  // The state the enable rules read, the document's part included.
  TDocCommandState CommandState();

  // Pages (app/gui/ZubDocPages.cpp).
  void OnPrevPage();
  void OnNextPage();
  void OnGotoPage(UINT id);
  void OnAddPage();
  void OnDeletePage();
  void OnPageName();
  // Lock and properties (app/gui/ZubDocPages.cpp).
  void OnUnlock();
  void OnProperties();
  // Configuration, acquisition, collected data, replay and report.
  void OnAutoIdentify();
  void OnChooseSensors();
  void OnSampling();
  void OnZero();
  void OnCalibrate(int channel);
  void OnSaveCollected();
  void OnClearCollected();
  void OnReplay();
  void OnReport();

  std::string ChooseFile(BOOL bSave, const std::string& proposed);
  // Untitled: no path, the title string 156.
  void MakeUntitled();
  void UpdateFrameTitle();

  CDocumentFile m_file;
  std::string m_strPath;
  std::string m_strTitle;
  BOOL m_bModified = FALSE;
  CMainFrame* m_pFrame = nullptr;
  std::vector<CZubView*> m_views;
  CZubView* m_pCurView = nullptr;
  std::unique_ptr<CWordReport> m_pReport;
  std::unique_ptr<wxFileHistory> m_recent;
  FileChooser m_chooser;
  PageCopier m_copier;
};
