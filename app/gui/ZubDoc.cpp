/*
 * Runs the experiment document's life: its file steps, page views and commands. A file step the
 * user starts asks about unsaved changes before it replaces the experiment, then reads or writes
 * through m_file, and the path and title change only after success. While a file is loaded, m_file
 * works on the pages through the IDocumentPages methods here. m_views keeps the page order without
 * owning the windows, and m_pCurView and the frame's active view must name a view in it. Recording
 * and replay events are passed on to the views in that same order.
 */
#include "app/gui/ZubDoc.h"

#include <sys/stat.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>

#include "acquisition/CollectManager.h"
#include "acquisition/ModeCodes.h"
#include "app/FrameRules.h"
#include "app/WordReport.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/gui/DataManagerDlg.h"
#include "pages/gui/ReplayWindow.h"
#include "pages/gui/SpecialPage.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/TextCodec.h"
#include "platform/win/Profile.h"
#include "platform/win/UserDirs.h"
#include "widgets/gui/GuiText.h"

namespace {

constexpr char kRecentSection[] = "Recent File List";

// Compares the last five bytes and folds only A to Z, so the locale plays no part: "Run.KAVO"
// passes, "run.kavo.txt" does not. The bare name ".kavo" passes too.
bool EndsWithKavo(const std::string& name) {
  static constexpr char kExt[] = ".kavo";
  constexpr std::size_t n = sizeof kExt - 1;
  if (name.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = name[name.size() - n + i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kExt[i]) return false;
  }
  return true;
}

// "/data/a.kavo" gives "a.kavo"; a path without a slash comes back whole, and one ending in a
// slash gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CZubDoc::CZubDoc() : m_recent(std::make_unique<wxFileHistory>(kRecentFileCount)) {}

CZubDoc::~CZubDoc() {
  // Another document may be the active one by now, so the application's pointer is cleared only if
  // it still names this one.
  if (theApp.GetActiveDocument() == this) theApp.SetActiveDocument(nullptr);
  SetLabReportSource(nullptr);
  m_pReport.reset();
  // The views went with the frame's window; nothing of them is touched.
  m_views.clear();
  m_pCurView = nullptr;
  // The collector closes after the main window: its worker may be in a
  // sensor's column now.
  CDocumentFile::ReleaseContents();
}

void CZubDoc::AttachFrame(CMainFrame* frame) {
  m_pFrame = frame;
  // Only the pointers are dropped. Kept, they would let the loops over m_views call windows that
  // are deleted with their parent.
  if (frame == nullptr) {
    m_views.clear();
    m_pCurView = nullptr;
  }
}

// ---- path and title -------------------------------------------------------------

void CZubDoc::SetPathName(const std::string& path, BOOL bAddToRecent) {
  // A path given relative to the working folder (the command line's) would
  // name another file, or none, from another folder.
  m_strPath = AbsolutePath(path);
  // The title is shown: a name that is not UTF-8 would blank every text
  // that holds it.
  SetTitle(SanitizeUtf8(FileNameOf(m_strPath)));
  if (bAddToRecent && !m_strPath.empty()) {
    // The history moves a path it already holds to the front instead of listing it twice. The list
    // is written out at once, so it does not depend on an orderly exit.
    m_recent->AddFileToHistory(PathToWx(m_strPath));
    SaveRecentFiles();
    if (m_pFrame != nullptr) m_pFrame->RefreshRecentFileMenu();
  }
}

void CZubDoc::SetTitle(const std::string& title) {
  m_strTitle = title;
  UpdateFrameTitle();
}

// The stored title is empty, not the untitled text: the save question, the proposed file name and
// the report each put that text in when they need it. With no path, the next save goes through
// DoSaveAs.
void CZubDoc::MakeUntitled() {
  m_strPath.clear();
  SetTitle(std::string());
}

void CZubDoc::UpdateFrameTitle() {
  if (m_pFrame != nullptr) m_pFrame->UpdateFrameTitle();
}

// ---- lifecycle ----------------------------------------------------------------

void CZubDoc::DeleteContents() { CDocumentFile::EmptyContents(*this); }

// Asks nothing and leaves the title alone; NewDocument puts the save question before it and the
// untitled state after it.
BOOL CZubDoc::OnNewDocument() {
  DeleteContents();
  m_strPath.clear();
  SetModifiedFlag(FALSE);
  // The holder is made once and kept for later experiments.
  if (!m_pReport) m_pReport = std::make_unique<CWordReport>();
  CDocumentFile::NewContents();
  return TRUE;
}

// Neither asks about unsaved changes nor takes over the path. Callers do both, which lets
// OpenTemplate share this step and still end up untitled.
BOOL CZubDoc::OnOpenDocument(const std::string& path) {
  ::DestroyReplayWindow();
  if (theApp.IsCollecting()) {
    ShowMessage(IDS_OPEN_WHILE_RECORDING, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Emptying and reading back mark the document; a failed open gives the
  // experiment back with its own flag.
  const BOOL modified = IsModified();
  TDocFileResult result;
  {
    // The inner block ends the busy cursor before a message box can appear.
    wxBusyCursor busy;
    result = m_file.OpenFile(path, *this);
  }
  if (!result.bOk) {
    if (result.bEmptied) {
      // Nothing could be given back: the empty experiment keeps no path (a
      // save would overwrite that file with it).
      MakeUntitled();
      SetModifiedFlag(FALSE);
    } else {
      // The path and title were not touched by the load, so the flag read beforehand is all that
      // has to be put back here.
      SetModifiedFlag(modified);
      UpdateFrameTitle();
    }
    ShowMessageText(result.GetMessage(), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Leaves the document's own path and title as they are, so DoSaveAs calls SetPathName afterwards.
// A failed write keeps the modified flag, and the save question will come again.
BOOL CZubDoc::OnSaveDocument(const std::string& path) {
  TDocFileResult result;
  {
    wxBusyCursor busy;
    result = m_file.SaveFile(path, *this);
  }
  if (!result.bOk) {
    ShowMessageText(result.GetMessage(), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The order matters: recording stops before the columns are touched, the observers go before the
// data they watch, and the frame goes last because DeleteContents still works on its views.
void CZubDoc::OnCloseDocument() {
  if (theApp.IsCollecting()) theCollectManager.StopCollect(0);
  ::DestroyReplayWindow();
  // No window is told of the deletions to come.
  const std::vector<CDataGroup*> groups = theDataManager.GetGroups();
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    for (int i = (*g)->GetItemCount() - 1; i >= 0; --i) {
      if (CDataItem* item = (*g)->GetItem(i)) item->RemoveAllObservers();
    }
  }
  DeleteContents();
  // Destroy only marks the frame for deletion, so this document, which the frame owns, still
  // exists when the call returns.
  if (m_pFrame != nullptr) m_pFrame->Destroy();
}

// "/lab/Ohm.KAVO" gives "Ohm". "/lab/.kavo" leaves nothing once its five-byte extension is cut,
// and takes the template text instead.
std::string CZubDoc::TemplateTitle(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return LoadStr(IDS_UNTITLED_TEMPLATE);
  std::string name = path.substr(slash + 1);
  if (EndsWithKavo(name)) name.resize(name.size() - 5);
  if (name.empty()) return LoadStr(IDS_UNTITLED_TEMPLATE);
  return name;
}

void CZubDoc::OpenTemplate(const std::string& path) {
  // Unsaved changes are offered for saving as before any other open.
  if (!SaveModified()) return;
  // A template that does not open leaves the experiment as it was.
  if (!OnOpenDocument(path)) return;
  // OnOpenDocument did not set a path, but the previous experiment's may still be here. Left in
  // place, the next save would write the template's contents over that file.
  m_strPath.clear();
  SetTitle(TemplateTitle(path));
}

// ---- the file steps ---------------------------------------------------------------

BOOL CZubDoc::NewDocument() {
  if (!SaveModified()) return FALSE;
  if (!OnNewDocument()) return FALSE;
  MakeUntitled();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// TRUE means the caller may replace the experiment. "No" leaves the modified flag set, so if the
// open that follows fails, the restored experiment still counts as unsaved.
BOOL CZubDoc::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string name = m_strTitle.empty() ? LoadStr(IDS_UNTITLED_TITLE) : StripKavoExtension(m_strTitle);
  const int answer = ShowMessageText(FormatString(LoadStr(IDS_SAVE_CHANGES).c_str(), name.c_str()),
                                     MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return FALSE;
  if (answer == IDNO) return TRUE;
  // A cancelled file dialog or a failed write gives FALSE here, which stops the caller before
  // anything is lost.
  return DoFileSave();
}

// Each shown text is followed by its pattern, parted by bars as wxFileDialog expects. The last
// pattern is "*", so names without a dot are listed too.
std::string CZubDoc::FileDialogFilter() {
  return LoadStr(IDS_KAVO_FILTER) + "|*.kavo|" + LoadStr(IDS_ALL_FILES_FILTER) + "|*";
}

std::string CZubDoc::ChooseFile(BOOL bSave, const std::string& proposed) {
  if (m_chooser) return m_chooser(bSave, proposed);
  // "/data/run.kavo" is split into the folder "/data" and the name "run.kavo"; a bare name leaves
  // the folder empty.
  const std::string folder = proposed.find('/') != std::string::npos ? proposed.substr(0, proposed.rfind('/')) : "";
  wxFileDialog dialog(m_pFrame, WxStr(bSave ? IDS_SAVE_AS_CAPTION : IDS_OPEN_CAPTION), PathToWx(folder),
                      PathToWx(FileNameOf(proposed)), ToWx(FileDialogFilter()),
                      bSave ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
  if (dialog.ShowModal() != wxID_OK) return std::string();
  return PathFromWx(dialog.GetPath());
}

void CZubDoc::OnFileOpen() {
  const std::string path = ChooseFile(FALSE, std::string());
  if (!path.empty()) OpenDocumentFile(path);
}

BOOL CZubDoc::OpenDocumentFile(const std::string& path) {
  // This may save under the current path, so it has to run before SetPathName replaces that path.
  if (!SaveModified()) return FALSE;
  if (!OnOpenDocument(path)) return FALSE;
  SetPathName(path, TRUE);
  return TRUE;
}

BOOL CZubDoc::DoFileSave() {
  if (m_strPath.empty()) return DoSaveAs();
  return OnSaveDocument(m_strPath);
}

BOOL CZubDoc::DoSaveAs() {
  std::string proposed = m_strPath;
  // An experiment opened from a template has a title but no path, so "Ohm" is proposed as
  // "Ohm.kavo".
  if (proposed.empty()) {
    proposed = m_strTitle.empty() ? LoadStr(IDS_UNTITLED_TITLE) : m_strTitle;
    if (!EndsWithKavo(proposed)) proposed += ".kavo";
  }
  // Typing "run" gives the path "run.kavo". If that file exists and the user declines to replace
  // it, the dialog returns with "run.kavo" proposed. Accepted as it stands, it equals the path,
  // and the dialog's own overwrite prompt is then the only question.
  for (;;) {
    const std::string chosen = ChooseFile(TRUE, proposed);
    if (chosen.empty()) return FALSE;
    std::string path = chosen;
    if (!EndsWithKavo(path)) path += ".kavo";
    // The dialog asked about the name as typed; the added extension may
    // name another file, which is not replaced unasked.
    struct stat st {};
    if (path != chosen && ::stat(path.c_str(), &st) == 0 &&
        ShowMessageText(FormatString(LoadStr(IDS_SAVE_AS_REPLACE).c_str(),
                                     SanitizeUtf8(FileNameOf(path)).c_str()),
                        MB_YESNO | MB_ICONWARNING) != IDYES) {
      proposed = path;
      continue;
    }
    // A failed write leaves the old path in force, so a plain save still goes to the former file.
    if (!OnSaveDocument(path)) return FALSE;
    SetPathName(path, TRUE);
    return TRUE;
  }
}

void CZubDoc::OnOpenRecentFile(int index) {
  if (index < 0 || index >= static_cast<int>(m_recent->GetCount())) return;
  // The path is copied before the save question, because a save made there can put another file at
  // the front of the list and shift the indexes.
  const std::string path = PathFromWx(m_recent->GetHistoryFile(static_cast<size_t>(index)));
  if (!SaveModified()) return;
  // A file that no longer opens leaves the list (a cancelled question
  // above keeps it).
  if (!OnOpenDocument(path)) {
    // The entry is compared again for the same reason: with A, B in the list and index 1 chosen,
    // saving as C first gives C, A, B, and index 1 then names A, which must not be removed.
    if (index < static_cast<int>(m_recent->GetCount()) &&
        PathFromWx(m_recent->GetHistoryFile(static_cast<size_t>(index))) == path) {
      m_recent->RemoveFileFromHistory(static_cast<size_t>(index));
      SaveRecentFiles();
      if (m_pFrame != nullptr) m_pFrame->RefreshRecentFileMenu();
    }
    return;
  }
  SetPathName(path, TRUE);
}

void CZubDoc::LoadRecentFiles() {
  while (m_recent->GetCount() > 0) m_recent->RemoveFileFromHistory(0);
  // File1 is the most recent: added last.
  for (int i = kRecentFileCount; i >= 1; --i) {
    const std::string path = GetProfileString(kRecentSection, FormatString("File%d", i));
    // An empty entry is skipped and the rest close up: with File2 empty, File3 takes the second
    // place.
    if (!path.empty()) m_recent->AddFileToHistory(PathToWx(path));
  }
  if (m_pFrame != nullptr) m_pFrame->RefreshRecentFileMenu();
}

void CZubDoc::SaveRecentFiles() {
  // All the keys are written, the unused ones with an empty text; otherwise a file taken off the
  // list would return at the next load.
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::string path =
        i < static_cast<int>(m_recent->GetCount()) ? PathFromWx(m_recent->GetHistoryFile(static_cast<size_t>(i))) : "";
    WriteProfileString(kRecentSection, FormatString("File%d", i + 1), path);
  }
}

// ---- the page views ------------------------------------------------------------

CZubView* CZubDoc::GetView(int index) const {
  if (index < 0 || index >= GetViewCount()) return nullptr;
  return m_views[static_cast<std::size_t>(index)];
}

// Compares pointers without following them, so a remembered view that may have gone can be looked
// up. Null gives -1, as the list holds no null.
int CZubDoc::FindView(const CZubView* view) const {
  const auto it = std::find(m_views.begin(), m_views.end(), view);
  return it == m_views.end() ? -1 : static_cast<int>(it - m_views.begin());
}

// A remembered view counts only while it is listed, and the frame's active view is adopted on the
// same condition. The result is therefore null or a view in m_views.
CZubView* CZubDoc::GetCurView() {
  if (m_pCurView != nullptr && FindView(m_pCurView) >= 0) return m_pCurView;
  m_pCurView = nullptr;
  if (m_pFrame != nullptr && FindView(m_pFrame->GetActiveView()) >= 0) m_pCurView = m_pFrame->GetActiveView();
  return m_pCurView;
}

int CZubDoc::GetCurPageIndex() { return FindView(GetCurView()); }

// The new view is listed but not made current; that is left to ActivatePage. Null means there is
// no frame or the window could not be made, and the list is then unchanged.
CZubView* CZubDoc::CreatePageView() {
  if (m_pFrame == nullptr) return nullptr;
  auto* view = new CZubView;
  wxWindow* parent = m_pFrame->GetViewParent();
  const wxRect rect(wxPoint(0, 0), parent->GetClientSize());
  if (!view->CreateView(parent, kFirstPaneId + GetViewCount(), rect, FALSE)) {
    delete view;
    return nullptr;
  }
  view->SetLabel(WxStr(IDS_UNTITLED_PAGE));
  // The hooks capture the frame instead of this document, and the title hook looks the document up
  // at each call, so it gives the current title and copes with a frame that has none.
  CMainFrame* frame = m_pFrame;
  view->SetPageCommandHook([frame](UINT id) { frame->RouteCommand(id); });
  // The names a page proposes for its files (the chart's picture, the
  // table's export) are the experiment's.
  view->GetPage().SetDocumentTitleHook([frame] {
    return frame->GetDocument() != nullptr ? frame->GetDocument()->GetTitle() : std::string();
  });
  // Listed before its first update, so that a lookup made during that update already finds the
  // view.
  m_views.push_back(view);
  view->OnInitialUpdate();
  return view;
}

void CZubDoc::ActivatePage(CZubView* view) {
  if (m_pFrame == nullptr || view == nullptr || FindView(view) < 0) return;
  CZubView* old = m_pFrame->GetActiveView();
  // The view is already on the screen, so only the remembered pointer is brought into line.
  if (view == old) {
    m_pCurView = view;
    return;
  }
  m_pFrame->SetActiveView(view);
  m_pFrame->RecalcLayout();
  // The old page is hidden before the new one is shown, as both are children of the same parent
  // and would overlap.
  if (old != nullptr) old->Hide();
  view->Show();
  view->Refresh();
  view->OnActivateView(TRUE);
  m_pCurView = view;
  UpdateFrameTitle();
}

// Clears the other two references along with the list entry, so GetCurView cannot return the view.
// The window lives on: the caller destroys it, as ResetPages does, or can put it back with
// InsertView.
void CZubDoc::RemoveView(CZubView* view) {
  const int index = FindView(view);
  if (index < 0) return;
  m_views.erase(m_views.begin() + index);
  if (m_pCurView == view) m_pCurView = nullptr;
  if (m_pFrame != nullptr && m_pFrame->GetActiveView() == view) m_pFrame->SetActiveView(nullptr);
}

void CZubDoc::InsertView(CZubView* view, int index) {
  // A view listed twice would receive each recording and replay event twice.
  if (view == nullptr || FindView(view) >= 0) return;
  // With three views, -1 and 4 both become 3, the end of the list.
  if (index < 0 || index > GetViewCount()) index = GetViewCount();
  m_views.insert(m_views.begin() + index, view);
}

IPageSerializer* CZubDoc::GetPage(int index) {
  CZubView* view = GetView(index);
  // A missing page is reported by an archive exception instead of null, so the file code gets a
  // usable page or leaves by the exception.
  if (view == nullptr) AfxThrowArchiveException(CArchiveException::generic, "no page view");
  return view;
}

IPageSerializer* CZubDoc::CreatePage() {
  CZubView* view = CreatePageView();
  if (view == nullptr) AfxThrowArchiveException(CArchiveException::generic, "no page view");
  return view;
}

// A bad index becomes null in GetView, and the other overload ignores null.
void CZubDoc::ActivatePage(int index) { ActivatePage(GetView(index)); }

void CZubDoc::ResetPages() {
  for (CZubView* view : m_views) view->OnUpdate(kHintDeleteContents);
  if (m_views.empty()) return;
  // The page that stays is made current first, so no view destroyed below is the active one.
  ActivatePage(m_views.front());
  // With three views, 2 and then 1 are taken off and 0 stays. Each leaves the list before it is
  // destroyed, so the list does not hold a dying window.
  while (m_views.size() > 1) {
    CZubView* last = m_views.back();
    RemoveView(last);
    last->Destroy();
  }
}

// ---- the fan-out ------------------------------------------------------------------

void CZubDoc::OnColumnAdded(CDataItem* item, INT_PTR hint) {
  for (CZubView* view : m_views) view->GetPage().OnNewDataItem(item, hint);
}

void CZubDoc::OnStartCollect() {
  // A recording changes the experiment: the rows it appends mark nothing
  // (an append is no edit), so without this a first recording into an
  // unchanged experiment was closed, opened over or exited from without
  // the save question, and its rows were lost.
  SetModifiedFlag(TRUE);
  // The live group is asked for only when a group exists. Its rows are cleared before the pages
  // hear of the start.
  if (theDataManager.GetGroupCount() > 0) {
    CDataGroup* live = theDataManager.GetLiveGroup();
    // "No" keeps the rows as they are: the application records after them.
    // Cleared, a recording takes the values typed beside its rows along.
    if (theCollectManager.GetMode() == SAMPLING_MANUAL) {
      // Manual mode asks first, and only when there are sampled values to lose; the other modes
      // clear without a question.
      if (live->HasSampledData() &&
          ShowMessage(IDS_CLEAR_COLLECTED_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES)
        live->ClearRecordedData();
    } else {
      live->ClearRecordedData();
    }
  }
  for (CZubView* view : m_views) {
    // A special page takes the event in place of the view's ordinary page, here and in
    // OnRefreshTimer.
    if (CPageSpec* spec = view->GetSpecialPage())
      spec->OnStartSampling();
    else
      view->GetPage().OnStartSampling();
  }
}

void CZubDoc::OnRefreshTimer() {
  // After a stop by the collector's closing its handler is gone; its
  // count still stands for the rows recorded (0 would empty the charts).
  const long rows = theCollectManager.GetRowCount();
  // The pages are told the opposite sense: TRUE outside the fast sampling modes.
  const BOOL slow = IsFastSamplingModeNow() ? FALSE : TRUE;
  for (CZubView* view : m_views) {
    if (CPageSpec* spec = view->GetSpecialPage())
      spec->OnAppendData(rows, slow);
    else
      view->GetPage().OnAppendData(rows, slow);
  }
}

// Replay goes to the ordinary page even in a view that has a special page, unlike the recording
// events above.
void CZubDoc::SetReplayGroup(CDataGroup* group) {
  for (CZubView* view : m_views) view->GetPage().OnReplayGroup(group);
}

void CZubDoc::ShowReplayRange(CDataGroup* group, long oldLastRow, long newLastRow) {
  for (CZubView* view : m_views) view->GetPage().OnReplayStep(group, oldLastRow, newLastRow);
}

void CZubDoc::RemoveEmptyWindows() {
  for (CZubView* view : m_views) view->GetPage().RemoveEmptyWindows();
}

void CZubDoc::AddColumnCommand() { RunConfigureData(); }

void CZubDoc::RunConfigureData() {
  if (!theApp.IsIdle()) return;
  CDataManagerDlg dialog(m_pFrame);
  dialog.ShowModal();
}

// ---- the lock -----------------------------------------------------------------------

BOOL CZubDoc::SetPassword(const std::string& password) {
  UINT error = 0;
  // On refusal the file names its reason as a string id in `error`, which is shown as it stands.
  if (m_file.SetPassword(password, &error)) return TRUE;
  ShowMessage(error, MB_OK | MB_ICONWARNING);
  return FALSE;
}

// ---- the report -----------------------------------------------------------------------

TReportPlace CZubDoc::GetReportPlace() const {
  TReportPlace place;
  place.title = m_strTitle.empty() ? LoadStr(IDS_UNTITLED_TITLE) : m_strTitle;
  // Empty while the experiment has not been saved.
  place.documentPath = m_strPath;
  place.documentsDir = FromWx(wxStandardPaths::Get().GetDocumentsDir());
  place.templatePath = ReportTemplatePath(theApp.GetModuleDir());
  return place;
}

ILabReport* CZubDoc::GetReport() {
  // There is no holder until OnNewDocument has run once.
  if (!m_pReport) return nullptr;
  // An open report is reused. Otherwise one is made from the current title and paths, and its
  // state is asked again before it is handed out.
  if (!m_pReport->IsOpen() && !m_pReport->EnsureReport(GetReportPlace())) return nullptr;
  return m_pReport->IsOpen() ? m_pReport.get() : nullptr;
}

// ---- commands ---------------------------------------------------------------------------

BOOL CZubDoc::OnCommand(UINT id) {
  if (OnFileCommand(id)) return TRUE;
  return OnDocumentCommand(id);
}

BOOL CZubDoc::OnUpdateCommand(UINT id, TCommandState* state) {
  if (OnUpdateFileCommand(id, state)) return TRUE;
  return OnUpdateDocumentCommand(id, state);
}

// TRUE says that the command belonged here, not that it succeeded: a cancelled save also gives
// TRUE, and the command goes no further.
BOOL CZubDoc::OnFileCommand(UINT id) {
  switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); return TRUE;
    case ID_FILE_SAVE: DoFileSave(); return TRUE;
    case ID_FILE_SAVE_AS: DoSaveAs(); return TRUE;
    default:
      // The ids 57616 to 57619 become list places 0 to 3; OnOpenRecentFile ignores a place that
      // holds no file.
      if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OnOpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FIRST));
        return TRUE;
      }
      return FALSE;
  }
}

BOOL CZubDoc::OnUpdateFileCommand(UINT id, TCommandState* state) {
  // Only the recent-file items are decided here. Open, save and save as give FALSE and go on to
  // OnUpdateDocumentCommand.
  if (id < ID_FILE_MRU_FIRST || id > ID_FILE_MRU_LAST) return FALSE;
  const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
  // The first item stands in, greyed, for an empty list.
  state->bEnabled = index < static_cast<int>(m_recent->GetCount()) && theApp.IsIdle() ? TRUE : FALSE;
  return TRUE;
}
