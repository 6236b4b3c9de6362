// Hands changes from the GUI thread to the collector's worker thread at a
// point where the worker holds nothing it read before: removing a sensor or
// replacing the handler first unlinks the object from everything the worker
// reads (the channel slots, the handler link; atomics the worker loads once
// per call), then hands its deletion over here. Without a worker the change
// runs at once on the caller's thread; with one, the worker runs it at its
// next frame, before it reads a slot or the handler link again. The GUI
// thread never waits for the worker. Changes run in the order handed over.
// The worker calls RunPending at the top of every frame and Detach as it
// ends, and keeps no pointer it read across a waiting notice either (the
// GUI thread may remove a sensor while it handles the notice). Window-free.
#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "platform/afx/WinTypes.h"

class CWorkerHandOver {
 public:
  CWorkerHandOver() = default;
  CWorkerHandOver(const CWorkerHandOver&) = delete;
  CWorkerHandOver& operator=(const CWorkerHandOver&) = delete;
  // Runs what is still pending.
  ~CWorkerHandOver();

  // GUI thread, before a worker starts: changes wait for the worker from
  // now on.
  void Attach();
  // The worker as it ends (or the GUI thread after it joined the worker):
  // runs what is pending, including what is handed over meanwhile; from its
  // return on changes run at once again.
  void Detach();
  BOOL IsAttached() const;

  // GUI thread: runs the change now without a worker, else queues it.
  void Apply(std::function<void()> change);
  // The worker at each frame (it holds no pointer it read before): runs the
  // queued changes in order. Returns how many ran.
  int RunPending();
  // Changes waiting for the worker.
  int GetPendingCount() const;

 private:
  mutable std::mutex m_lock;
  std::deque<std::function<void()>> m_queue;
  bool m_bAttached = false;
};
