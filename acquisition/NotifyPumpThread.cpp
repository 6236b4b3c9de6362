/*
 * Runs a thread that plays the GUI thread for a bridge: it connects the receiver, dispatches
 * notices when woken, and runs tasks handed to it. Flags under m_lock drive the loop, and the
 * destructor stops and joins it.
 */
#include "acquisition/NotifyPumpThread.h"

CNotifyPumpThread::CNotifyPumpThread(CCollectNotifyBridge& bridge,
                                     CCollectNotifyReceiver* receiver)
    : m_bridge(bridge), m_pReceiver(receiver) {
  m_thread = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lk(m_lock);
  // Returns only when the bridge is connected, so a notice sent straight afterwards finds the
  // receiver.
  m_cv.wait(lk, [this] { return m_bConnected; });
}

CNotifyPumpThread::~CNotifyPumpThread() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStop = true;
  }
  m_cv.notify_all();
  m_thread.join();
}

void CNotifyPumpThread::Wake() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bWoken = true;
  }
  m_cv.notify_all();
}

void CNotifyPumpThread::Pause() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_bPaused = true;
}

void CNotifyPumpThread::Resume() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPaused = false;
    m_bWoken = true;
  }
  m_cv.notify_all();
}

// Must not be called on the pump thread, which would wait for itself. There is one task slot, so
// callers take turns. Tasks run even while paused.
void CNotifyPumpThread::RunOnThread(const std::function<void()>& fn) {
  std::unique_lock<std::mutex> lk(m_lock);
  m_task = fn;
  m_bTaskDone = false;
  m_cv.notify_all();
  m_cv.wait(lk, [this] { return m_bTaskDone; });
}

void CNotifyPumpThread::Run() {
  m_bridge.Connect(m_pReceiver, [this] { Wake(); }, std::this_thread::get_id());
  std::unique_lock<std::mutex> lk(m_lock);
  m_bConnected = true;
  m_cv.notify_all();
  for (;;) {
    m_cv.wait(lk, [this] { return m_bStop || m_task || (m_bWoken && !m_bPaused); });
    if (m_task) {
      std::function<void()> task = std::move(m_task);
      m_task = nullptr;
      // Unlocked so that the task may post, which calls Wake and takes m_lock.
      lk.unlock();
      task();
      lk.lock();
      m_bTaskDone = true;
      m_cv.notify_all();
      continue;
    }
    if (m_bStop) break;
    // Cleared before dispatching, so a wake that arrives meanwhile causes another round.
    m_bWoken = false;
    lk.unlock();
    m_bridge.DispatchPending();
    lk.lock();
  }
  lk.unlock();
  m_bridge.Disconnect();
}
