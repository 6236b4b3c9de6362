#include "app/gui/FrameShell.h"

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <climits>
#include <filesystem>

#include "app/FrameRules.h"
#include "app/StartupRules.h"
#include "app/ZubApp.h"
#include "base/DesktopLauncher.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/TimerBeat.h"

namespace {
constexpr const char* kPlacementSection = "MainWnd";
constexpr int kRefreshMs = 100;

// Whether the profile holds a placement of the window (a first start has
// none, and the manager places the window).
bool HasStoredPlacement() {
  constexpr int kNone = INT_MIN;
  for (const char* key : {"x", "y", "cx", "cy"})
    if (GetProfileInt(kPlacementSection, key, kNone) == kNone) return false;
  return true;
}

std::vector<TPlacementRect> ScreenRects() {
  std::vector<TPlacementRect> screens;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect r = wxDisplay(i).GetGeometry();
    screens.push_back({r.x, r.y, r.width, r.height});
  }
  return screens;
}
}  // namespace

std::string UserManualPath() { return theApp.GetModuleDir() + "/" + kUserManualFile; }

TFramePlacement ReadFramePlacement(const wxRect& fallback) {
  TFramePlacement p;
  p.rect.x = GetProfileInt(kPlacementSection, "x", fallback.x);
  p.rect.y = GetProfileInt(kPlacementSection, "y", fallback.y);
  p.rect.width = GetProfileInt(kPlacementSection, "cx", fallback.width);
  p.rect.height = GetProfileInt(kPlacementSection, "cy", fallback.height);
  p.bMaximized = GetProfileInt(kPlacementSection, "Maximized", 0) != 0;
  return p;
}

BOOL IsUsableFrameRect(const wxRect& rect, const wxSize& smallest) {
  return IsUsableFramePlacement({rect.x, rect.y, rect.width, rect.height}, smallest.x, smallest.y, ScreenRects());
}

void WriteFramePlacement(const TFramePlacement& p) {
  WriteProfileInt(kPlacementSection, "x", p.rect.x);
  WriteProfileInt(kPlacementSection, "y", p.rect.y);
  WriteProfileInt(kPlacementSection, "cx", p.rect.width);
  WriteProfileInt(kPlacementSection, "cy", p.rect.height);
  WriteProfileInt(kPlacementSection, "Maximized", p.bMaximized ? 1 : 0);
}

CFrameShell::~CFrameShell() { Destroy(); }

BOOL CFrameShell::Create(wxFrame* frame, wxWindow* center, THooks hooks) {
  m_pFrame = frame;
  m_hooks = std::move(hooks);
  m_route.SetTarget(CMD_LEVEL_VIEW, m_hooks.view);
  m_route.SetTarget(CMD_LEVEL_DOCUMENT, m_hooks.document);
  m_route.SetTarget(CMD_LEVEL_FRAME, this);
  m_route.SetTarget(CMD_LEVEL_APP, &m_appTarget);
  m_route.Attach(frame);

  if (!m_bars.Create(frame, center, &m_route)) return FALSE;
  // Where the window was. A stored placement that cannot be a window
  // (profiles of older versions kept the size of a window not laid out
  // yet, a strip of the menu bar) gives way to the window's default.
  m_smallestSize = m_bars.GetSmallestFrameSize();
  const TFramePlacement placement = ReadFramePlacement(frame->GetRect());
  const BOOL usable = IsUsableFrameRect(placement.rect, m_smallestSize);
  if (usable) frame->SetSize(placement.rect);
  m_bPlacedOnMap = usable && HasStoredPlacement();
  m_bStartMaximized = placement.bMaximized;
  m_normalRect = frame->GetRect();
  m_placedRect = m_normalRect;
  m_bMapped = FALSE;
  if (GtkWidget* widget = frame->GetHandle()) {
    m_mapHandler = g_signal_connect(widget, "map-event", G_CALLBACK(&CFrameShell::OnMapEvent), this);
  }
  frame->Bind(wxEVT_SIZE, &CFrameShell::OnSize, this);
  frame->Bind(wxEVT_MOVE, &CFrameShell::OnMove, this);
  m_bars.SetPageMenuSource(m_hooks.pageMenu);
  m_notices.Connect(frame, m_hooks.specialPage, m_hooks.deviceNotices);

  m_flushTimer.SetOwner(frame, ID_TIMER_LOG_FLUSH);
  m_refreshTimer.SetOwner(frame, ID_TIMER_REFRESH);
  m_idleTimer.SetOwner(frame, ID_TIMER_IDLE);
  m_stopTimer.SetOwner(frame, ID_TIMER_REFRESH_STOP);
  for (int id : {ID_TIMER_LOG_FLUSH, ID_TIMER_REFRESH, ID_TIMER_IDLE, ID_TIMER_REFRESH_STOP})
    frame->Bind(wxEVT_TIMER, &CFrameShell::OnTimer, this, id);
  m_flushTimer.Start(1000);
  m_idleTimer.Start(250);

  m_bars.LoadLayout();
  return TRUE;
}

void CFrameShell::ShowFrame() {
  if (m_pFrame == nullptr) return;
  m_pFrame->Show();
  if (m_bStartMaximized) m_pFrame->Maximize();
}

wxTimer& CFrameShell::GetTimer(int id) {
  switch (id) {
    case ID_TIMER_LOG_FLUSH: return m_flushTimer;
    case ID_TIMER_REFRESH: return m_refreshTimer;
    case ID_TIMER_IDLE: return m_idleTimer;
    case ID_TIMER_RESCAN: return m_notices.GetRescanTimer();
    default: return m_stopTimer;
  }
}

void CFrameShell::OnTimer(wxTimerEvent& event) {
  switch (event.GetId()) {
    case ID_TIMER_LOG_FLUSH:
      theSyslog.Flush();
      break;
    case ID_TIMER_REFRESH:
      // Started again first: the tick itself may stop it.
      if (m_bRefreshOn) StartOnBeat(m_refreshTimer, kRefreshMs);
      if (m_hooks.refreshTick) m_hooks.refreshTick();
      break;
    case ID_TIMER_REFRESH_STOP:
      m_bRefreshOn = FALSE;
      m_refreshTimer.Stop();
      m_stopTimer.Stop();
      break;
    default:  // 112 does nothing
      break;
  }
}

void CFrameShell::EnableRefreshTimer(BOOL on) {
  // On the beat the meters' timers share: the page's refresh and their
  // values go out in one repaint.
  if (on) {
    m_bRefreshOn = TRUE;
    StartOnBeat(m_refreshTimer, kRefreshMs);
  } else if (m_pFrame != nullptr) {
    m_bRefreshOn = FALSE;
    m_refreshTimer.Stop();
  }
}

void CFrameShell::StartStopTimer() { m_stopTimer.StartOnce(250); }

int CFrameShell::OnMapEvent(void*, void*, void* shell) {
  auto* self = static_cast<CFrameShell*>(shell);
  self->m_bMapped = TRUE;
  if (self->m_bPlacedOnMap) self->PlaceOnScreen();
  self->NoteNormalRect();
  return FALSE;  // the toolkit's own handling goes on
}

void CFrameShell::PlaceOnScreen() {
  // The stored placement, again, once the window is on the screen inside
  // the manager's frame. Given before the window was shown, it does not
  // always hold: a manager may place a window itself (openbox takes a
  // position of 0,0 for none and centres the window), and a frame made
  // after a dialog of another frame style (the run-mode dialog of a second
  // start) starts from the size of that dialog's frame, so its outer size
  // grew by the difference.
  m_bPlacedOnMap = FALSE;
  if (m_pFrame == nullptr || m_pFrame->IsMaximized() || m_pFrame->IsIconized() || m_pFrame->IsFullScreen()) return;
  if (m_pFrame->GetRect() != m_placedRect) m_pFrame->SetSize(m_placedRect);
}

void CFrameShell::NoteNormalRect() {
  // Only the placement of a window on the screen in its normal state: while
  // it is being shown the toolkit reports sizes it has not laid out (the
  // menu bar alone), and a window maximised at its start reports them
  // before the manager says it is maximised.
  if (m_pFrame == nullptr || !m_bMapped || !m_pFrame->IsShown() || m_pFrame->IsMaximized() ||
      m_pFrame->IsIconized() || m_pFrame->IsFullScreen())
    return;
  const wxRect rect = m_pFrame->GetRect();
  if (IsUsableFrameRect(rect, m_smallestSize)) m_normalRect = rect;
}

void CFrameShell::OnSize(wxSizeEvent& event) {
  NoteNormalRect();
  event.Skip();
}

void CFrameShell::OnMove(wxMoveEvent& event) {
  NoteNormalRect();
  event.Skip();
}

TFramePlacement CFrameShell::GetPlacement() const {
  TFramePlacement p;
  p.rect = m_normalRect;
  p.bMaximized = m_pFrame != nullptr && m_pFrame->IsMaximized();
  return p;
}

void CFrameShell::SavePlacement() const { WriteFramePlacement(GetPlacement()); }

BOOL CFrameShell::QueryClose() {
  if (theApp.IsCollecting()) {
    ShowMessage(IDS_CLOSE_WHILE_RECORDING, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  SavePlacement();
  m_bars.SaveLayout();
  if (m_hooks.saveModified && !m_hooks.saveModified()) return FALSE;
  if (m_hooks.closeDocuments) m_hooks.closeDocuments();
  return TRUE;
}

void CFrameShell::Destroy() {
  if (m_pFrame == nullptr) return;
  m_bRefreshOn = FALSE;
  for (wxTimer* timer : {&m_refreshTimer, &m_flushTimer, &m_idleTimer, &m_stopTimer}) timer->Stop();
  for (int id : {ID_TIMER_LOG_FLUSH, ID_TIMER_REFRESH, ID_TIMER_IDLE, ID_TIMER_REFRESH_STOP})
    m_pFrame->Unbind(wxEVT_TIMER, &CFrameShell::OnTimer, this, id);
  m_pFrame->Unbind(wxEVT_SIZE, &CFrameShell::OnSize, this);
  m_pFrame->Unbind(wxEVT_MOVE, &CFrameShell::OnMove, this);
  if (m_mapHandler != 0 && m_pFrame->GetHandle() != nullptr)
    g_signal_handler_disconnect(m_pFrame->GetHandle(), m_mapHandler);
  m_mapHandler = 0;
  m_notices.Disconnect();
  m_route.Detach();
  m_bars.Destroy();
  m_pFrame = nullptr;
}

BOOL CFrameShell::OnCommand(UINT id) {
  switch (id) {
    case ID_LANGUAGE_CHINESE: OnLanguage(CZubApp::LANG_CHINESE); return TRUE;
    case ID_LANGUAGE_ENGLISH: OnLanguage(CZubApp::LANG_ENGLISH); return TRUE;
    case ID_HELP_TOPICS: OnHelpTopics(); return TRUE;
    case ID_CUSTOMIZE_BARS: m_bars.RunCustomizeDialog(); return TRUE;
    case ID_APP_EXIT:
      if (m_pFrame != nullptr) m_pFrame->Close();
      return TRUE;
    default: return FALSE;
  }
}

BOOL CFrameShell::OnUpdateCommand(UINT id, TCommandState* state) {
  switch (id) {
    case ID_LANGUAGE_CHINESE:
    case ID_LANGUAGE_ENGLISH: {
      // The stored choice, which the next start takes; the running
      // language may differ until then.
      const int stored = ReadProfileLanguage();
      state->bChecked = stored == (id == ID_LANGUAGE_ENGLISH ? CZubApp::LANG_ENGLISH : CZubApp::LANG_CHINESE);
      return TRUE;
    }
    case ID_HELP_TOPICS:
    case ID_CUSTOMIZE_BARS:
    case ID_APP_EXIT:
      return TRUE;
    default:
      return FALSE;
  }
}

void CFrameShell::OnLanguage(int index) {
  theApp.SaveLanguage(index);
  ShowMessage(IDS_LANGUAGE_CHANGED, MB_OK | MB_ICONINFORMATION);
}

void CFrameShell::OnHelpTopics() {
  if (theApp.IsEnglish()) return;
  const std::string path = UserManualPath();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    ShowMessageText(FormatString(LoadStr(IDS_MANUAL_MISSING).c_str(), path.c_str()), MB_OK | MB_ICONWARNING);
    return;
  }
  // The desktop's viewer of the file, never a shell.
  if (!GetDesktopLauncher().OpenFile(path))
    ShowMessageText(FormatString(LoadStr(IDS_MANUAL_NOT_OPENED).c_str(), path.c_str()), MB_OK | MB_ICONWARNING);
}
