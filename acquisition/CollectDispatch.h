// The GUI thread's handling of WM_COLLECT_NOTIFY and the collector rescan,
// window-free: the main frame calls them from its message handler and its
// rescan timer; until it exists, tests and the program call them from their
// own loop (a CNotifyPumpThread or a loop around DispatchPending).
#pragma once
#include <functional>
#include <mutex>

#include "acquisition/CollectNotify.h"
#include "platform/afx/WinTypes.h"

// Runs one notice: 1 and 2 the controller's sensor change, 3 and 4 the
// device opened and closed, 5 nothing, 6 the controller's end of the
// recording whose serial the sub-code carries, lParam as the reason (a
// stale or repeated notice does nothing), 7 the
// application's row and the record back to the pool, 8 the application's
// setup change, 21 the special page's bytes (sub-code the count, lParam the
// bytes, valid during the call) when `special` is given. A wParam outside
// 0x10000..0x15FFFF and codes 9 to 20 are ignored. Returns 0.
class ISpecDataReceiver;
LRESULT DispatchCollectNotify(WPARAM wParam, LPARAM lParam, ISpecDataReceiver* special = nullptr);

// The receiver of a special experiment's byte stream: the active view's
// special page, when its window exists.
class ISpecDataReceiver {
 public:
  virtual ~ISpecDataReceiver() = default;
  virtual void OnRecvSpecData(int count, const BYTE* bytes) = 0;
};

// The receiver that calls DispatchCollectNotify.
class CCollectNotifyDispatcher : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    return DispatchCollectNotify(wParam, lParam);
  }
};

// The collector rescan after a device change (the main frame's 500 ms
// timer 105): lists the collectors; an open collector whose path is gone is
// closed and the first other one opened; with none open the first listed
// arrives. Returns TRUE when a collector is open afterwards.
BOOL RescanCollectors();

// The delay of the rescan after a device change, and a window-free
// scheduler of it: a device change (re)starts the 500 ms wait, so several
// changes within it give one rescan; the owner's loop calls Poll, which
// runs the rescan once the wait has passed on the settable clock.
constexpr DWORD kRescanDelayMs = 500;
class CCollectorRescan {
 public:
  ~CCollectorRescan() { StopListening(); }
  // Listens to the arrival and removal of USB device interfaces (the
  // device-change broadcast); `wake` tells the owner's loop to poll soon.
  void Listen(std::function<void()> wake = {});
  void StopListening();
  // Any thread (device-interface notices arrive on a backend's thread).
  void OnDeviceChange();
  // GUI thread: TRUE when a rescan ran. While one is pending but not yet
  // due (a change came after the owner's timer was set), *retryMs tells
  // how long to wait again; 0 otherwise.
  BOOL Poll(DWORD* retryMs = nullptr);
  BOOL IsPending() const;

 private:
  mutable std::mutex m_lock;
  bool m_bPending = false;
  int m_nNotice[2] = {0, 0};
  std::function<void()> m_wake;
  ULONGLONG m_nDueUs = 0;
};
