// What reaches the main window from the acquisition side and the bus, on
// any frame: it is the receiver of the acquisition notices
// (GetCollectNotifyBridge), woken from the worker thread to dispatch them
// on the GUI thread, with the special experiment's bytes (code 21) going to
// the active view's special page; and it listens to device changes, each
// (re)starting the one-shot rescan timer 105, whose tick rescans the
// collectors. When the USB backend cannot start its device notices the
// user is told why (611) and the frame goes on without them.
#pragma once
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectNotify.h"
#include "platform/afx/WinTypes.h"

class wxFrame;

// The frame's timers.
enum : int {
  ID_TIMER_LOG_FLUSH = 104,
  ID_TIMER_RESCAN = 105,
  ID_TIMER_REFRESH = 107,
  ID_TIMER_IDLE = 112,
  ID_TIMER_REFRESH_STOP = 113,
};

class CFrameNotices : public CCollectNotifyReceiver {
 public:
  // The active view's special page when its window exists, else null.
  using SpecialSource = std::function<ISpecDataReceiver*()>;
  // Starts the USB backend's device notices: FALSE and the reason when it
  // cannot.
  using NoticeStarter = std::function<BOOL(std::string* error)>;

  CFrameNotices() = default;
  ~CFrameNotices() override;
  CFrameNotices(const CFrameNotices&) = delete;
  CFrameNotices& operator=(const CFrameNotices&) = delete;

  // Becomes the bridge's receiver and listens to device changes; the
  // backend's notices are started by `starter` when one is given.
  void Connect(wxFrame* frame, SpecialSource special, const NoticeStarter& starter = {});
  // No more notices (before the frame goes): the bridge lets go of the
  // frame, the rescan timer stops.
  void Disconnect();

  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override;

  CCollectorRescan& GetRescan() { return m_rescan; }
  wxTimer& GetRescanTimer() { return m_rescanTimer; }
  // The rescans run since Connect (tests).
  int GetRescanCount() const { return m_nRescans; }

 private:
  void RestartRescanTimer();
  void OnRescanTimer(wxTimerEvent& event);

  wxFrame* m_pFrame = nullptr;
  SpecialSource m_special;
  CCollectorRescan m_rescan;
  wxTimer m_rescanTimer;
  int m_nRescans = 0;
  // What a wake from another thread may still reach: cleared (on the GUI
  // thread) when the frame lets go.
  std::shared_ptr<CFrameNotices*> m_self;
};
