#include "app/gui/MainFrame.h"

#include <wx/filehistory.h>
#include <wx/menu.h>

#include "acquisition/CollectManager.h"
#include "app/FrameRules.h"
#include "app/MenuTable.h"
#include "app/base/StringIds.h"
#include "app/base/StringTable.h"
#include "app/gui/DlgNew.h"
#include "app/gui/GuiText.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/gui/DataEntryDialogs.h"
#include "pages/LabPageFace.h"
#include "pages/gui/ReplayWindow.h"

namespace {

// The commands the File menu holds for now.
bool IsFileMenuCommand(UINT id) {
  switch (id) {
    case ID_NEW_EMPTY:
    case ID_FILE_TEMPLATE:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_MRU_FIRST:
    case ID_APP_EXIT:
      return true;
    default:
      return false;
  }
}

// A menu node as toolkit menu items, popups with their children.
void AppendNodes(wxMenu* menu, const std::vector<TMenuNode>& nodes) {
  for (const TMenuNode& node : nodes) {
    switch (node.kind) {
      case MR_POPUP: {
        auto* popup = new wxMenu;
        AppendNodes(popup, node.children);
        menu->AppendSubMenu(popup, ToWx(node.strText));
        break;
      }
      case MR_SEPARATOR:
        if (menu->GetMenuItemCount() > 0 && !menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->IsSeparator())
          menu->AppendSeparator();
        break;
      default:
        menu->Append(static_cast<int>(node.nId), ToWx(node.strText));
        break;
    }
  }
}

// The File popup of menu 128 with the items that work so far.
TMenuNode FileMenuNode(BOOL english) {
  const std::vector<TMenuNode> bar = BuildMainMenu(english);
  TMenuNode file = bar.front();
  std::vector<TMenuNode> kept;
  for (const TMenuNode& node : file.children) {
    if (node.kind == MR_POPUP || node.kind == MR_SEPARATOR || IsFileMenuCommand(node.nId)) kept.push_back(node);
  }
  file.children = kept;
  return file;
}

// "&1 path": a recent file's item text, its ampersands kept as text.
wxString RecentItemText(int index, const wxString& path) {
  wxString escaped = path;
  escaped.Replace("&", "&&");
  return wxString::Format("&%d %s", index + 1, escaped);
}

}  // namespace

CMainFrame::CMainFrame() : m_refreshTimer(this, TIMER_REFRESH), m_stopRefreshTimer(this, TIMER_STOP_REFRESH) {}

CMainFrame::~CMainFrame() {
  m_refreshTimer.Stop();
  m_stopRefreshTimer.Stop();
  if (theApp.GetMainFrame() == this) theApp.SetMainFrame(nullptr);
  if (m_pDoc) {
    // The views are the frame's children: they go now, while the document
    // they show still exists; the document then forgets them.
    std::vector<CZubView*> views;
    for (int i = 0; i < m_pDoc->GetViewCount(); ++i) views.push_back(m_pDoc->GetView(i));
    m_pActiveView = nullptr;
    m_pDoc->AttachFrame(nullptr);
    for (CZubView* view : views) delete view;
    m_pDoc.reset();
  }
}

BOOL CMainFrame::Create(wxWindow* parent) {
  if (!wxFrame::Create(parent, wxID_ANY, WxStr(IDS_APP_TITLE), wxDefaultPosition, wxSize(1024, 720)))
    return FALSE;
  SetMenuBar(BuildMenuBar());
  BindEvents();

  m_pDoc = std::make_unique<CZubDoc>();
  m_pDoc->AttachFrame(this);
  CZubView* first = m_pDoc->CreatePageView();
  if (first == nullptr) return FALSE;
  m_pDoc->ActivatePage(first);
  m_pDoc->LoadRecentFiles();

  theApp.SetMainFrame(this);
  theApp.SetActiveDocument(m_pDoc.get());
  SetLabReportSource(m_pDoc.get());
  UpdateFrameTitle();
  return TRUE;
}

wxMenuBar* CMainFrame::BuildMenuBar() {
  auto* bar = new wxMenuBar;
  const TMenuNode file = FileMenuNode(theApp.IsEnglish());
  m_pFileMenu = new wxMenu;
  AppendNodes(m_pFileMenu, file.children);
  bar->Append(m_pFileMenu, ToWx(file.strText));
  return bar;
}

void CMainFrame::BindEvents() {
  Bind(wxEVT_MENU, &CMainFrame::OnMenuCommand, this);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnMenuUpdate, this);
  Bind(wxEVT_SIZE, &CMainFrame::OnSizeEvent, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
  Bind(wxEVT_TIMER, &CMainFrame::OnTimerEvent, this);
}

void CMainFrame::RefreshRecentFileMenu() {
  if (m_pFileMenu == nullptr || !m_pDoc) return;
  // The list stands where the placeholder 57616 stood.
  int place = -1;
  for (UINT id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
    size_t pos = 0;
    if (m_pFileMenu->FindChildItem(static_cast<int>(id), &pos) != nullptr) {
      if (place < 0 || static_cast<int>(pos) < place) place = static_cast<int>(pos);
      m_pFileMenu->Destroy(static_cast<int>(id));
    }
  }
  if (place < 0) return;
  wxFileHistory& recent = m_pDoc->GetRecentFiles();
  if (recent.GetCount() == 0) {
    m_pFileMenu->Insert(static_cast<size_t>(place), static_cast<int>(ID_FILE_MRU_FIRST),
                        ToWx(GetCommandText(ID_FILE_MRU_FIRST, theApp.IsEnglish())));
    return;
  }
  for (size_t i = 0; i < recent.GetCount(); ++i) {
    m_pFileMenu->Insert(static_cast<size_t>(place) + i, static_cast<int>(ID_FILE_MRU_FIRST + i),
                        RecentItemText(static_cast<int>(i), recent.GetHistoryFile(i)));
  }
}

// ---- layout ----------------------------------------------------------------------

void CMainFrame::RecalcLayout() {
  if (m_pActiveView == nullptr) return;
  const wxSize client = GetClientSize();
  m_pActiveView->SetSize(0, 0, client.x, client.y);
}

void CMainFrame::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  RecalcLayout();
}

// ---- the command route ----------------------------------------------------------------

BOOL CMainFrame::RouteCommand(UINT id) {
  if (m_pDoc && m_pDoc->OnCommand(id)) return TRUE;
  if (OnFrameCommand(id)) return TRUE;
  return theApp.OnCommand(id);
}

BOOL CMainFrame::RouteUpdateCommand(UINT id, TCommandState* state) {
  if (m_pDoc && m_pDoc->OnUpdateCommand(id, state)) return TRUE;
  if (OnUpdateFrameCommand(id, state)) return TRUE;
  return theApp.OnUpdateCommand(id, state);
}

BOOL CMainFrame::OnFrameCommand(UINT id) {
  if (id != ID_APP_EXIT) return FALSE;
  Close();
  return TRUE;
}

BOOL CMainFrame::OnUpdateFrameCommand(UINT id, TCommandState* state) {
  if (id != ID_APP_EXIT) return FALSE;
  state->bEnabled = TRUE;
  return TRUE;
}

void CMainFrame::OnMenuCommand(wxCommandEvent& event) {
  if (!RouteCommand(static_cast<UINT>(event.GetId()))) event.Skip();
}

void CMainFrame::OnMenuUpdate(wxUpdateUIEvent& event) {
  // Only the frame's own menu items: the controls of the pages keep their
  // own state.
  wxMenuBar* bar = GetMenuBar();
  if (bar == nullptr || bar->FindItem(event.GetId()) == nullptr) {
    event.Skip();
    return;
  }
  TCommandState state;
  const BOOL handled = RouteUpdateCommand(static_cast<UINT>(event.GetId()), &state);
  event.Enable(handled && state.bEnabled);
  if (handled && state.bHasText) event.SetText(ToWx(state.strText));
}

// ---- closing ---------------------------------------------------------------------------

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
  if (event.CanVeto() && m_pDoc && !m_pDoc->SaveModified()) {
    event.Veto();
    return;
  }
  if (m_pDoc)
    m_pDoc->OnCloseDocument();  // destroys the frame
  else
    Destroy();
}

// ---- timers ------------------------------------------------------------------------------

void CMainFrame::EnableRefreshTimer(BOOL on) {
  if (on)
    m_refreshTimer.Start(kRefreshMs);
  else
    m_refreshTimer.Stop();
}

void CMainFrame::StartStopTimer() { m_stopRefreshTimer.StartOnce(kStopRefreshMs); }

void CMainFrame::OnTimerEvent(wxTimerEvent& event) {
  switch (event.GetId()) {
    case TIMER_REFRESH:
      if (m_pDoc) m_pDoc->OnRefreshTimer();
      break;
    case TIMER_STOP_REFRESH:
      m_refreshTimer.Stop();
      break;
    default:
      event.Skip();
      break;
  }
}

// ---- IMainFrameLink ------------------------------------------------------------------------

void CMainFrame::UpdateFrameTitle() {
  TFrameTitleInput input;
  if (m_pDoc) input.strDocTitle = m_pDoc->GetTitle();
  if (m_pActiveView != nullptr && m_pDoc) {
    input.bHasActiveView = TRUE;
    input.nPageIndex = std::max(0, m_pDoc->GetCurPageIndex());
    input.strPageName = m_pActiveView->GetPage().GetPageName();
  }
  input.bOffline = theApp.IsOffline();
  SetTitle(ToWx(BuildFrameTitle(input)));
}

ILabPageLink* CMainFrame::GetActivePage() {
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

void CMainFrame::DestroyReplayWindow() { ::DestroyReplayWindow(); }

BOOL CMainFrame::OpenFirstCollector() { return theCollectManager.GetCollector().FindAndOpen(); }

void CMainFrame::CloseCollector() { theCollectManager.GetCollector().Close(); }
