/*
 * Builds the main window in two steps, constructor then Create, and ties the shell, the document
 * and the views together. The shell reaches the rest through hooks that look up the active view
 * and the document at each call, so they hold before the document exists and after the active view
 * changes. Commands from page windows arrive as menu item ids, are mapped back and go along the
 * shell's route. On closing, the shell goes first, then the views, then the document they show.
 */
#include "app/gui/MainFrame.h"

#include <wx/filehistory.h>
#include <wx/menu.h>

#include "acquisition/CollectManager.h"
#include "app/DocCommandRules.h"
#include "app/FrameRules.h"
#include "app/MenuTable.h"
#include "app/gui/DlgNew.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/gui/DataEntryDialogs.h"
#include "pages/LabPageFace.h"
#include "pages/gui/LabWnd.h"
#include "pages/gui/ReplayWindow.h"
#include "pages/gui/SpecialPage.h"
#include "platform/afx/TextCodec.h"
#include "widgets/gui/GuiText.h"

namespace {

// "&1 path": a recent file's item text, its ampersands kept as text.
// The path as the toolkit holds it (PathToWx); shown with any bytes that
// are not UTF-8 as replacement characters.
wxString RecentItemText(int index, const wxString& path) {
  wxString escaped = ToWx(SanitizeUtf8(PathFromWx(path)));
  // The menu takes a single ampersand as the mark of an access key. For index 0 and the path
  // /data/a&b the item reads "&1 /data/a&&b": 1 is the key, and the path shows one ampersand.
  escaped.Replace("&", "&&");
  return wxString::Format("&%d %s", index + 1, escaped);
}

// The recent-file items keep their command numbers (57616...), which the
// toolkit's id check refuses: it is off while they are made.
class CRecentIdCheckOff {
 public:
  // A null handler silences every toolkit assertion, not just the id check, so the object should
  // live no longer than the menu work. The old handler comes back on each way out of the scope.
  CRecentIdCheckOff() : m_old(wxSetAssertHandler(nullptr)) {}
  ~CRecentIdCheckOff() { wxSetAssertHandler(m_old); }
  CRecentIdCheckOff(const CRecentIdCheckOff&) = delete;
  CRecentIdCheckOff& operator=(const CRecentIdCheckOff&) = delete;

 private:
  wxAssertHandler_t m_old;
};

// A local static is built at first use, so a starter can be set before any frame exists. Until
// then it is empty.
CFrameNotices::NoticeStarter& DeviceNoticeStarter() {
  static CFrameNotices::NoticeStarter starter;
  return starter;
}

}  // namespace

void CMainFrame::SetDeviceNoticeStarter(CFrameNotices::NoticeStarter starter) {
  DeviceNoticeStarter() = std::move(starter);
}

ISpecDataReceiver* CMainFrame::GetSpecialDataReceiver() const {
  CPageSpec* spec = m_pActiveView != nullptr ? m_pActiveView->GetSpecialPage() : nullptr;
  // The page object can exist without its window, so the handle is tested too: no receiver is
  // given out before the window is made or after it is gone.
  return spec != nullptr && spec->GetHandle() != nullptr ? spec : nullptr;
}

int CMainFrame::MenuItemId(UINT command) { return CLabWnd::ToMenuItemId(command); }

UINT CMainFrame::CommandOfMenuItem(int id) { return CLabWnd::FromMenuItemId(id); }

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  // OnCloseWindow has already called this on a normal close, so Destroy can run twice for one
  // frame. It comes first because the shell's hooks use the view and the document taken down
  // below.
  m_shell.Destroy();
  if (theApp.GetMainFrame() == this) theApp.SetMainFrame(nullptr);
  if (m_pDoc) {
    // The views are the frame's children: they go now, while the document
    // they show still exists; the document then forgets them.
    std::vector<CZubView*> views;
    // The pointers are copied out before anything is deleted, so the deleting loop does not walk
    // the document's own list.
    for (int i = 0; i < m_pDoc->GetViewCount(); ++i) views.push_back(m_pDoc->GetView(i));
    // Cleared before the deletes, so a request made meanwhile finds no active view rather than a
    // deleted one.
    m_pActiveView = nullptr;
    m_pDoc->AttachFrame(nullptr);
    for (CZubView* view : views) delete view;
    m_pDoc.reset();
  }
}

BOOL CMainFrame::Create(wxWindow* parent) {
  if (!wxFrame::Create(parent, wxID_ANY, WxStr(IDS_APP_TITLE), wxDefaultPosition,
                       wxSize(kDefaultWidth, kDefaultHeight)))
    return FALSE;
  m_pClient = new wxWindow(this, wxID_ANY);
  m_pClient->Bind(wxEVT_SIZE, &CMainFrame::OnClientSize, this);
  // Page windows' commands reach the frame with their menu item ids.
  Bind(wxEVT_MENU, &CMainFrame::OnMappedCommand, this, 1, 0x7FFE);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
  // The shell is made before the document; its hooks therefore test m_pDoc and m_pActiveView for
  // null.
  if (!m_shell.Create(this, m_pClient, MakeShellHooks())) return FALSE;

  m_pDoc = std::make_unique<CZubDoc>();
  m_pDoc->AttachFrame(this);
  CZubView* first = m_pDoc->CreatePageView();
  if (first == nullptr) return FALSE;
  m_pDoc->ActivatePage(first);
  m_pDoc->LoadRecentFiles();

  // Registered only after the last step that can fail, so a FALSE return leaves the application's
  // frame and document as they were.
  theApp.SetMainFrame(this);
  theApp.SetActiveDocument(m_pDoc.get());
  SetLabReportSource(m_pDoc.get());
  UpdateFrameTitle();
  return TRUE;
}

CFrameShell::THooks CMainFrame::MakeShellHooks() {
  CFrameShell::THooks hooks;
  hooks.view = [this]() -> ICommandTarget* { return m_pActiveView != nullptr ? &m_viewTarget : nullptr; };
  hooks.document = [this]() -> ICommandTarget* { return m_pDoc ? &m_docTarget : nullptr; };
  hooks.specialPage = [this] { return GetSpecialDataReceiver(); };
  // The starter is copied here, during Create; setting another one later does not change this
  // frame.
  hooks.deviceNotices = DeviceNoticeStarter();
  hooks.pageMenu = [this] { return PageMenuItems(); };
  hooks.refreshTick = [this] {
    if (m_pDoc) m_pDoc->OnRefreshTimer();
  };
  // Without a document there is nothing to save, so closing may go on.
  hooks.saveModified = [this]() -> BOOL { return !m_pDoc || m_pDoc->SaveModified(); };
  return hooks;
}

std::vector<TPageMenuItem> CMainFrame::PageMenuItems() const {
  std::vector<std::string> names;
  if (!m_pDoc) return {};
  for (int i = 0; i < m_pDoc->GetViewCount(); ++i) names.push_back(m_pDoc->GetView(i)->GetPage().GetPageName());
  return BuildPageMenu(names, m_pDoc->GetCurPageIndex());
}

BOOL CMainFrame::CViewTarget::OnCommand(UINT id) {
  CZubView* view = m_pFrame->GetActiveView();
  return view != nullptr && view->OnCommand(id);
}

BOOL CMainFrame::CViewTarget::OnUpdateCommand(UINT id, TCommandState* state) {
  CZubView* view = m_pFrame->GetActiveView();
  return view != nullptr && view->OnUpdateCommand(id, state);
}

BOOL CMainFrame::CDocTarget::OnCommand(UINT id) {
  CZubDoc* doc = m_pFrame->GetDocument();
  return doc != nullptr && doc->OnCommand(id);
}

BOOL CMainFrame::CDocTarget::OnUpdateCommand(UINT id, TCommandState* state) {
  CZubDoc* doc = m_pFrame->GetDocument();
  return doc != nullptr && doc->OnUpdateCommand(id, state);
}

wxMenu* CMainFrame::GetFileMenu() const {
  wxMenuBar* bar = GetMenuBar();
  return bar != nullptr && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
}

// Removes the items that stand for recent files and inserts the present list at the same place. It
// can be repeated, since each run leaves at least one item with an id of the range to mark the
// place.
void CMainFrame::RefreshRecentFileMenu() {
  wxMenu* file = GetFileMenu();
  if (file == nullptr || !m_pDoc) return;
  const CRecentIdCheckOff idCheck;
  // The list stands where the placeholder 57616 stood.
  int place = -1;
  for (UINT id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
    size_t pos = 0;
    if (file->FindChildItem(static_cast<int>(id), &pos) != nullptr) {
      // The lowest position found is kept. With items at 5, 6 and 7, destroying the first moves
      // the second to 5, and so on, so place stays 5.
      if (place < 0 || static_cast<int>(pos) < place) place = static_cast<int>(pos);
      file->Destroy(static_cast<int>(id));
    }
  }
  if (place < 0) return;
  wxFileHistory& recent = m_pDoc->GetRecentFiles();
  if (recent.GetCount() == 0) {
    // An empty list puts the placeholder back; without it the next call would find no place and
    // return early.
    file->Insert(static_cast<size_t>(place), static_cast<int>(ID_FILE_MRU_FIRST),
                 ToWx(GetCommandText(ID_FILE_MRU_FIRST, theApp.IsEnglish())));
    return;
  }
  for (size_t i = 0; i < recent.GetCount(); ++i) {
    file->Insert(static_cast<size_t>(place) + i, static_cast<int>(ID_FILE_MRU_FIRST + static_cast<UINT>(i)),
                 RecentItemText(static_cast<int>(i), recent.GetHistoryFile(i)));
  }
}

// ---- layout ----------------------------------------------------------------------

void CMainFrame::RecalcLayout() {
  if (m_pActiveView == nullptr || m_pClient == nullptr) return;
  const wxSize client = m_pClient->GetClientSize();
  m_pActiveView->SetSize(0, 0, client.x, client.y);
}

void CMainFrame::OnClientSize(wxSizeEvent& event) {
  // Lets the toolkit's own size handling run as well; a bound handler otherwise ends the event's
  // processing.
  event.Skip();
  RecalcLayout();
}

// ---- the command route ----------------------------------------------------------------

BOOL CMainFrame::RouteCommand(UINT id) { return m_shell.GetRoute().Execute(id); }

BOOL CMainFrame::RouteUpdateCommand(UINT id, TCommandState* state) { return m_shell.GetRoute().Update(id, state); }

void CMainFrame::OnMappedCommand(wxCommandEvent& event) {
  const UINT id = CommandOfMenuItem(event.GetId());
  TCommandState state;
  // The update request shows whether anyone on the route knows the command. If no one does, the
  // event is passed on to other handlers.
  if (!RouteUpdateCommand(id, &state)) {
    event.Skip();
    return;
  }
  RouteCommand(id);
}

// ---- closing ---------------------------------------------------------------------------

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
  // A close that cannot be vetoed goes through without asking.
  if (event.CanVeto() && !m_shell.QueryClose()) {
    event.Veto();
    return;
  }
  m_shell.Destroy();
  // The frame may be gone once this call returns, so no member may be used after it.
  if (m_pDoc)
    m_pDoc->OnCloseDocument();  // destroys the frame
  else
    Destroy();
}

// ---- timers ------------------------------------------------------------------------------

void CMainFrame::EnableRefreshTimer(BOOL on) { m_shell.EnableRefreshTimer(on); }

void CMainFrame::StartStopTimer() { m_shell.StartStopTimer(); }

// ---- IMainFrameLink ------------------------------------------------------------------------

void CMainFrame::UpdateFrameTitle() {
  TFrameTitleInput input;
  if (m_pDoc) input.strDocTitle = m_pDoc->GetTitle();
  if (m_pActiveView != nullptr && m_pDoc) {
    input.bHasActiveView = TRUE;
    // A negative current index, meaning no current page, is shown as page index 0.
    input.nPageIndex = std::max(0, m_pDoc->GetCurPageIndex());
    input.strPageName = m_pActiveView->GetPage().GetPageName();
  }
  input.bOffline = theApp.IsOffline();
  SetTitle(ToWx(BuildFrameTitle(input)));
}

ILabPageLink* CMainFrame::GetActivePage() {
  // A view whose page window is not made yet counts as no page here; CreateActivePage is the call
  // that makes it.
  if (m_pActiveView == nullptr || !m_pActiveView->HasPageWindow()) return nullptr;
  return &m_pActiveView->GetPage();
}

ILabPageLink* CMainFrame::CreateActivePage() {
  if (m_pActiveView == nullptr) return nullptr;
  m_pActiveView->OnInitialUpdate();
  return &m_pActiveView->GetPage();
}

void CMainFrame::SetSpecialMode(int oldMode, int newMode) {
  if (m_pActiveView != nullptr) m_pActiveView->SetSpecialMode(oldMode, newMode);
}

void CMainFrame::RunInputDialog(int row) {
  CDlgInputItem dialog(row, this);
  dialog.ShowModal();
}

BOOL CMainFrame::RunNewExperimentDialog(std::string* templatePath) {
  return ::RunNewExperimentDialog(this, templatePath, theApp.GetModuleDir());
}

// The leading colons pick the free function; without them the method would call itself without
// end.
void CMainFrame::DestroyReplayWindow() { ::DestroyReplayWindow(); }

BOOL CMainFrame::OpenFirstCollector() { return theCollectManager.GetCollector().FindAndOpen(); }

void CMainFrame::CloseCollector() { theCollectManager.GetCollector().Close(); }
