/*
 * Carries notices from other threads to one receiver on the GUI thread through a queue guarded by
 * a single mutex. Post and Send append an entry and call the wake function; DispatchPending pops
 * entries and runs the receiver with the lock released. A waiting entry points at a Waiter on the
 * sender's stack, so Send returns only once that Waiter is marked done or revoked, when no queue
 * entry refers to it any more. Notices are refused until Connect has set a receiver, and
 * Disconnect empties the queue.
 */
#include "acquisition/CollectNotify.h"

#include <new>
#include <vector>

#include "base/MemPool.h"
#include "platform/afx/Exceptions.h"

BOOL DecodeCollectNotify(WPARAM wParam, int* code, WORD* sub) {
  // The bounds are code 1 with sub 0 and code 21 with sub 0xFFFF. For example, 0x70003 splits into
  // code 7 and sub 3. On FALSE neither output is written.
  if (wParam < 0x10000 || wParam > 0x15FFFF) return FALSE;
  const int c = static_cast<int>(wParam >> 16);
  if (c > CN_SETUP_CHANGED && c != CN_SPEC_DATA) return FALSE;
  if (code) *code = c;
  if (sub) *sub = static_cast<WORD>(wParam & 0xFFFF);
  return TRUE;
}

TManualRecordData* AllocManualRecord(int line) {
  void* block = nullptr;
  // The pool may fail by throwing or by returning null; the caller sees null for both.
  try {
    block = PoolAlloc(sizeof(TManualRecordData), line);
  } catch (const CMemoryException&) {
    return nullptr;
  }
  if (block == nullptr) return nullptr;
  return new (block) TManualRecordData{};
}

void FreeManualRecord(TManualRecordData* record) { PoolFree(record); }

CCollectNotifyBridge::~CCollectNotifyBridge() { Disconnect(); }

void CCollectNotifyBridge::Connect(CCollectNotifyReceiver* receiver, std::function<void()> wake,
                                   std::thread::id guiThread) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_pReceiver = receiver;
  m_wake = std::move(wake);
  m_guiThread = guiThread;
}

void CCollectNotifyBridge::Disconnect() {
  std::vector<LPARAM> rows;
  {
    std::unique_lock<std::mutex> lk(m_lock);
    m_pReceiver = nullptr;
    m_wake = nullptr;
    RevokeQueuedLocked();
    // What is left are posts; the rows among them would never reach the
    // receiver that frees them.
    for (const Entry& e : m_queue) {
      int code = 0;
      if (DecodeCollectNotify(e.wParam, &code, nullptr) && code == CN_RECORD_ROW)
        rows.push_back(e.lParam);
    }
    m_queue.clear();
    // On the GUI thread this may be called from inside the receiver, where waiting for its own
    // count to reach zero would never end. Elsewhere the wait gives up the lock, so the
    // dispatching thread can take it and lower the count.
    if (std::this_thread::get_id() != m_guiThread)
      m_changed.wait(lk, [this] { return m_nRunning == 0; });
    m_guiThread = std::thread::id();
  }
  for (LPARAM row : rows) FreeManualRecord(reinterpret_cast<TManualRecordData*>(row));
}

BOOL CCollectNotifyBridge::IsConnected() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pReceiver != nullptr;
}

BOOL CCollectNotifyBridge::IsGuiThread() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_guiThread == std::this_thread::get_id();
}

BOOL CCollectNotifyBridge::Post(int code, WORD sub, LPARAM lParam) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pReceiver == nullptr) return FALSE;
    m_queue.push_back(Entry{MakeCollectNotifyWParam(code, sub), lParam, nullptr});
    // Copied under the lock and called outside it, so a concurrent Disconnect may clear m_wake and
    // the wake function may itself call the bridge.
    wake = m_wake;
  }
  if (wake) wake();
  return TRUE;
}

BOOL CCollectNotifyBridge::Send(int code, WORD sub, LPARAM lParam, LRESULT* result) {
  const WPARAM wParam = MakeCollectNotifyWParam(code, sub);
  Waiter waiter;
  waiter.sender = std::this_thread::get_id();
  std::function<void()> wake;
  {
    std::unique_lock<std::mutex> lk(m_lock);
    if (m_pReceiver == nullptr) return FALSE;
    // Queueing here would block the very thread that has to dispatch. The direct call overtakes
    // queued notices and ignores the revoke depth; it is counted so that Disconnect on another
    // thread waits for it.
    if (m_guiThread == std::this_thread::get_id()) {
      // On the GUI thread a waiting send is a direct call.
      CCollectNotifyReceiver* receiver = m_pReceiver;
      ++m_nRunning;
      lk.unlock();
      LRESULT r = 0;
      try {
        r = receiver->OnCollectNotify(wParam, lParam);
      } catch (...) {
        lk.lock();
        --m_nRunning;
        m_changed.notify_all();
        throw;
      }
      lk.lock();
      --m_nRunning;
      m_changed.notify_all();
      if (result) *result = r;
      return TRUE;
    }
    // Tested under the same lock as the push, so no waiting notice can slip into the queue after
    // RevokeWaiting has cleared it.
    if (m_nRevokeDepth > 0) return FALSE;
    m_queue.push_back(Entry{wParam, lParam, &waiter});
    wake = m_wake;
  }
  if (wake) wake();
  std::unique_lock<std::mutex> lk(m_lock);
  m_changed.wait(lk, [&] { return waiter.state == kDone || waiter.state == kRevoked; });
  if (waiter.state != kDone) return FALSE;
  if (result) *result = waiter.result;
  return TRUE;
}

int CCollectNotifyBridge::DispatchPending() {
  int ran = 0;
  std::unique_lock<std::mutex> lk(m_lock);
  // Notices posted by the receiver meanwhile are left for a later call: with 3 queued and 1 posted
  // on the way, 3 run and 1 stays. The queue can also shrink while unlocked, hence the test for
  // empty.
  std::size_t budget = m_queue.size();
  while (budget-- > 0 && !m_queue.empty() && m_pReceiver != nullptr) {
    const Entry e = m_queue.front();
    m_queue.pop_front();
    if (e.waiter) {
      e.waiter->state = kRunning;
      m_runningSenders.push_back(e.waiter->sender);
    }
    CCollectNotifyReceiver* receiver = m_pReceiver;
    ++m_nRunning;
    lk.unlock();
    LRESULT r = 0;
    try {
      r = receiver->OnCollectNotify(e.wParam, e.lParam);
    } catch (...) {
      // The sender must not wait for ever on a receiver that failed.
      lk.lock();
      --m_nRunning;
      if (e.waiter) {
        EraseRunningSenderLocked(e.waiter->sender);
        e.waiter->state = kDone;
      }
      m_changed.notify_all();
      throw;
    }
    lk.lock();
    --m_nRunning;
    if (e.waiter) {
      EraseRunningSenderLocked(e.waiter->sender);
      e.waiter->result = r;
      // Once the lock is released the sender may return and its Waiter is gone, so the result is
      // stored first and the waiter is not touched afterwards.
      e.waiter->state = kDone;
    }
    m_changed.notify_all();
    ++ran;
  }
  return ran;
}

void CCollectNotifyBridge::EraseRunningSenderLocked(std::thread::id sender) {
  for (auto it = m_runningSenders.begin(); it != m_runningSenders.end(); ++it) {
    if (*it == sender) {
      m_runningSenders.erase(it);
      return;
    }
  }
}

BOOL CCollectNotifyBridge::IsReceiverRunningFor(std::thread::id sender) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (std::thread::id id : m_runningSenders)
    if (id == sender) return TRUE;
  return FALSE;
}

std::size_t CCollectNotifyBridge::GetPendingCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_queue.size();
}

// The caller holds m_lock. Posts stay queued in their order.
void CCollectNotifyBridge::RevokeQueuedLocked() {
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    if (it->waiter != nullptr) {
      it->waiter->state = kRevoked;
      it = m_queue.erase(it);
    } else {
      ++it;
    }
  }
  m_changed.notify_all();
}

void CCollectNotifyBridge::RevokeWaiting() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_nRevokeDepth;
  RevokeQueuedLocked();
}

void CCollectNotifyBridge::AllowWaiting() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_nRevokeDepth > 0) --m_nRevokeDepth;
}

CCollectNotifyBridge& GetCollectNotifyBridge() {
  // Never destroyed: the controller's destructor, which runs late at exit,
  // may still close the collector and send through it.
  static CCollectNotifyBridge* const bridge = new CCollectNotifyBridge;
  return *bridge;
}
