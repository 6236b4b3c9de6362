// Acquisition notices to the GUI thread: the message number and codes, the
// row record that carries triggered and manual rows, and the bridge through
// which the acquisition side (mostly the collector's worker thread) reaches
// the GUI thread. Window-free: the main frame implements the receiver and
// wakes the GUI thread to dispatch; tests use CNotifyPumpThread instead.
//
// Two manners of sending:
// - not waiting (Post): the notice is queued for the GUI thread and the
//   sender continues at once; handlers may post while holding theDataLock.
// - waiting (Send): from another thread the sender blocks until the GUI
//   thread has run the receiver; from the GUI thread the receiver runs
//   directly. A waiting notice can be revoked (closing the collector): its
//   send then returns undelivered and its receiver never runs, so a pointer
//   valid only during the call never dangles. The receiver runs before the
//   sender returns, or never.
// No sender waits when there is no receiver (no main window).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// The window manager's first user message plus 1001.
constexpr UINT WM_COLLECT_NOTIFY = 2025;

enum {
  CN_SENSOR_PLUGGED = 1,   // waiting; sub channel, lParam new type code
  CN_SENSOR_REMOVED = 2,   // waiting; sub channel, lParam previous type code
  CN_DEVICE_OPENED = 3,    // waiting
  CN_DEVICE_CLOSED = 4,    // waiting
  CN_PARAM_APPLIED = 5,    // waiting; lParam points at the applied mask (DWORD)
  CN_COLLECT_DONE = 6,     // not waiting; lParam the stop reason
  CN_RECORD_ROW = 7,       // not waiting; lParam a TManualRecordData pool block
  CN_SETUP_CHANGED = 8,    // waiting
  CN_SPEC_DATA = 21,       // waiting; sub byte count, lParam the bytes (valid during the call)
};

// Why a recording stopped: CN_COLLECT_DONE's lParam and the reason of
// CCollectManager::StopCollect.
enum {
  STOP_USER = 0,            // the user, or the recording finished
  STOP_COLLECTOR_LOST = 1,
  STOP_SENSOR_CHANGED = 2,  // a sensor plugged or unplugged
  STOP_ROW_LIMIT = 3,       // the rows filled what a column holds
};

// wParam = code x 65536 + sub.
constexpr WPARAM MakeCollectNotifyWParam(int code, WORD sub) {
  return (static_cast<WPARAM>(static_cast<unsigned>(code)) << 16) | sub;
}
// Splits a wParam; FALSE for one below 0x10000 or above 0x15FFFF and for a
// code that is not sent (9 to 20), which the receiver ignores.
BOOL DecodeCollectNotify(WPARAM wParam, int* code, WORD* sub);

// One row for the GUI (CN_RECORD_ROW): a zeroed memory-pool block that
// belongs to the message from the moment it is posted; the receiver reads it
// and returns it with FreeManualRecord.
struct TManualRecordData {
  static constexpr int kMaxEntries = 6;
  enum { KIND_MANUAL = 0, KIND_TRIGGERED = 1, KIND_SINGLE = 2 };

  int nCount;                       // valid entries, at most 6
  CDataItem* pItems[kMaxEntries];   // null entries are skipped by the receiver
  double dValues[kMaxEntries];
  double dElapsed;                  // seconds since the row series started
  int nKind;                        // 0 manual (prompt), 1 triggered, 2 one value
};

// A zeroed block from the memory pool; null when the pool cannot supply one
// (the sender logs and drops the row).
TManualRecordData* AllocManualRecord(int line);
void FreeManualRecord(TManualRecordData* record);

// The GUI side's receiver of WM_COLLECT_NOTIFY; runs on the GUI thread and
// must never wait for the worker thread.
class CCollectNotifyReceiver {
 public:
  virtual ~CCollectNotifyReceiver() = default;
  virtual LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) = 0;
};

class CCollectNotifyBridge {
 public:
  CCollectNotifyBridge() = default;
  CCollectNotifyBridge(const CCollectNotifyBridge&) = delete;
  CCollectNotifyBridge& operator=(const CCollectNotifyBridge&) = delete;
  ~CCollectNotifyBridge();

  // The receiver, the function that makes the GUI thread call
  // DispatchPending soon (called from any thread, never under the bridge's
  // lock), and the GUI thread.
  void Connect(CCollectNotifyReceiver* receiver, std::function<void()> wake,
               std::thread::id guiThread = std::this_thread::get_id());
  // No receiver any more: queued waiting notices are revoked, queued rows
  // are returned to the pool; waits for a receiver running on another
  // thread to finish.
  void Disconnect();
  BOOL IsConnected() const;
  BOOL IsGuiThread() const;

  // Not waiting: queues the notice; FALSE (nothing queued) without a
  // receiver, and the sender keeps what lParam points at.
  BOOL Post(int code, WORD sub, LPARAM lParam);
  // Waiting: TRUE when the receiver ran (its result in *result), FALSE when
  // there is no receiver or the notice was revoked (the receiver never ran).
  BOOL Send(int code, WORD sub, LPARAM lParam, LRESULT* result = nullptr);

  // GUI thread: runs the notices queued before the call, in order.
  // Returns how many ran.
  int DispatchPending();
  // Notices waiting for the GUI thread.
  std::size_t GetPendingCount() const;

  // Revokes every queued waiting notice and makes further waiting sends
  // from other threads return undelivered at once, until AllowWaiting.
  // Calls nest. A notice whose receiver is already running is not revoked:
  // its sender returns when the receiver has finished.
  void RevokeWaiting();
  void AllowWaiting();
  // TRUE while the receiver of a waiting notice that `sender` sent from
  // another thread is running (the sender cannot return before it ends).
  BOOL IsReceiverRunningFor(std::thread::id sender) const;

  // Revocation for a scope: closing the collector holds one while it stops
  // and joins the worker.
  class CRevokeScope {
   public:
    explicit CRevokeScope(CCollectNotifyBridge& bridge) : m_bridge(bridge) {
      m_bridge.RevokeWaiting();
    }
    ~CRevokeScope() { m_bridge.AllowWaiting(); }
    CRevokeScope(const CRevokeScope&) = delete;
    CRevokeScope& operator=(const CRevokeScope&) = delete;

   private:
    CCollectNotifyBridge& m_bridge;
  };

 private:
  enum State { kQueued, kRunning, kDone, kRevoked };
  struct Waiter {
    State state = kQueued;
    LRESULT result = 0;
    std::thread::id sender;
  };
  struct Entry {
    WPARAM wParam;
    LPARAM lParam;
    Waiter* waiter;  // on the waiting sender's stack; null for a post
  };

  void RevokeQueuedLocked();
  void EraseRunningSenderLocked(std::thread::id sender);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  CCollectNotifyReceiver* m_pReceiver = nullptr;
  std::function<void()> m_wake;
  std::thread::id m_guiThread;
  std::deque<Entry> m_queue;
  int m_nRevokeDepth = 0;
  int m_nRunning = 0;  // receivers running now
  std::vector<std::thread::id> m_runningSenders;  // of the waiting notices running now
};

// The program's one bridge to the GUI thread.
CCollectNotifyBridge& GetCollectNotifyBridge();
