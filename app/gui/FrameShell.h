// The main window's parts on any frame, held together: the command route,
// the bars, the notices and device changes, the timers (104 log flush, 107
// page refresh, 112, 113 the refresh's end), the placement under "MainWnd",
// the closing rules, and the frame's own commands (language, help, the
// toolbar dialog, exit). The main frame owns one and hands it what only it
// knows (its view and document as command targets, the page list, the
// refresh tick, the save question).
#pragma once
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "app/gui/CommandRoute.h"
#include "app/gui/FrameBars.h"
#include "app/gui/FrameNotices.h"

class wxFrame;
class wxWindow;
class wxMoveEvent;
class wxSizeEvent;

enum : UINT {
  ID_LANGUAGE_CHINESE = 33174,
  ID_LANGUAGE_ENGLISH = 33175,
  ID_HELP_TOPICS = 33084,
};

// The user manual in the program folder.
constexpr const char* kUserManualFile = "UserManual.html";
std::string UserManualPath();

// The placement the profile keeps under "MainWnd".
struct TFramePlacement {
  wxRect rect;
  BOOL bMaximized = FALSE;
};
// Read with `fallback` as the default of each value.
TFramePlacement ReadFramePlacement(const wxRect& fallback);
void WriteFramePlacement(const TFramePlacement& placement);
// Whether the frame rectangle can be a window on the display's screens, at
// least `smallest` (IsUsableFramePlacement).
BOOL IsUsableFrameRect(const wxRect& rect, const wxSize& smallest);

class CFrameShell : public ICommandTarget {
 public:
  struct THooks {
    CCommandRoute::TargetSource view;      // the active view
    CCommandRoute::TargetSource document;  // the active document
    CFrameNotices::SpecialSource specialPage;
    std::function<std::vector<TPageMenuItem>()> pageMenu;
    std::function<void()> refreshTick;     // timer 107
    // The save question of modified documents: FALSE keeps the window.
    std::function<BOOL()> saveModified;
    // The documents closed, after the question (the window is destroyed
    // next).
    std::function<void()> closeDocuments;
    // Starts the USB backend's device notices (611 when it refuses).
    CFrameNotices::NoticeStarter deviceNotices;
  };

  CFrameShell() = default;
  ~CFrameShell() override;
  CFrameShell(const CFrameShell&) = delete;
  CFrameShell& operator=(const CFrameShell&) = delete;

  // Builds the parts on `frame` around `center`, places the frame as the
  // profile says (not shown yet; its default when the stored placement
  // cannot be a window), connects the notices, starts timers 104 and 112
  // and loads the bar layout. FALSE when a bar cannot be made.
  BOOL Create(wxFrame* frame, wxWindow* center, THooks hooks);
  // Shows the frame, maximised when it was closed so.
  void ShowFrame();
  // The profile said the window was closed maximised.
  BOOL StartsMaximized() const { return m_bStartMaximized; }
  // The closing rules: refused while recording (612); placement and bar
  // layout stored; the save question; the documents closed. TRUE when the
  // window may be destroyed now.
  BOOL QueryClose();
  // Before the frame goes: timers killed, notices disconnected, bars off.
  void Destroy();

  void EnableRefreshTimer(BOOL on);
  void StartStopTimer();
  BOOL IsRefreshTimerRunning() const { return m_refreshTimer.IsRunning(); }

  // The last normal rectangle seen (of the window on the screen, not
  // maximised, of a size that can be a window), and the placement as it
  // would be stored now.
  const wxRect& GetNormalRect() const { return m_normalRect; }
  // The smallest frame that shows the bars and a strip of the page.
  const wxSize& GetSmallestSize() const { return m_smallestSize; }
  TFramePlacement GetPlacement() const;
  void SavePlacement() const;

  // The frame's own commands.
  BOOL OnCommand(UINT id) override;
  BOOL OnUpdateCommand(UINT id, TCommandState* state) override;
  void OnLanguage(int index);
  void OnHelpTopics();

  CCommandRoute& GetRoute() { return m_route; }
  CFrameBars& GetBars() { return m_bars; }
  CFrameNotices& GetNotices() { return m_notices; }
  wxTimer& GetTimer(int id);

 private:
  void OnTimer(wxTimerEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  // The toolkit's "map-event" of the frame (widget, event, this).
  static int OnMapEvent(void* widget, void* event, void* shell);
  void NoteNormalRect();
  void PlaceOnScreen();

  wxFrame* m_pFrame = nullptr;
  THooks m_hooks;
  CCommandRoute m_route;
  CAppCommandTarget m_appTarget;
  CFrameBars m_bars;
  CFrameNotices m_notices;
  wxTimer m_flushTimer, m_refreshTimer, m_idleTimer, m_stopTimer;
  wxRect m_normalRect;
  wxSize m_smallestSize;
  BOOL m_bMapped = FALSE;      // the window has reached the screen
  // The stored placement, applied again at the first map (PlaceOnScreen).
  wxRect m_placedRect;
  BOOL m_bPlacedOnMap = FALSE;
  unsigned long m_mapHandler = 0;
  BOOL m_bStartMaximized = FALSE;
  BOOL m_bRefreshOn = FALSE;  // the refresh tick is started again at each beat
};
