// A stand-in for the GUI thread where there is no window (tests, programs
// without a main frame): a thread of its own that connects a receiver to a
// CCollectNotifyBridge and dispatches the bridge's notices whenever it is
// woken. Window-free.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "acquisition/CollectNotify.h"

class CNotifyPumpThread {
 public:
  // Starts the thread and connects `receiver` with the thread as the GUI
  // thread; returns once connected.
  CNotifyPumpThread(CCollectNotifyBridge& bridge, CCollectNotifyReceiver* receiver);
  // Disconnects the receiver and ends the thread.
  ~CNotifyPumpThread();
  CNotifyPumpThread(const CNotifyPumpThread&) = delete;
  CNotifyPumpThread& operator=(const CNotifyPumpThread&) = delete;

  // While paused the thread dispatches nothing (the notices stay queued),
  // as a GUI thread busy elsewhere would.
  void Pause();
  void Resume();
  // Runs fn on the pump thread and returns when it has run (a call made on
  // the GUI thread, such as closing the collector).
  void RunOnThread(const std::function<void()>& fn);
  std::thread::id GetThreadId() const { return m_thread.get_id(); }

 private:
  void Run();
  void Wake();

  CCollectNotifyBridge& m_bridge;
  CCollectNotifyReceiver* m_pReceiver;
  std::mutex m_lock;
  std::condition_variable m_cv;
  bool m_bWoken = false;
  bool m_bPaused = false;
  bool m_bStop = false;
  bool m_bConnected = false;
  std::function<void()> m_task;
  bool m_bTaskDone = false;
  std::thread m_thread;
};
