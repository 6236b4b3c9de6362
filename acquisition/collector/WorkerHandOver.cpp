/*
 * Parks changes in a queue while a worker is attached and runs them in batches. Each batch is
 * swapped out under the mutex and run after its release, so a change may itself call Apply without
 * deadlocking.
 */
#include "acquisition/collector/WorkerHandOver.h"

CWorkerHandOver::~CWorkerHandOver() { Detach(); }

void CWorkerHandOver::Attach() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_bAttached = true;
}

void CWorkerHandOver::Detach() {
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_queue.empty()) {
        // Only once nothing is left, so a change handed over while the last
        // batch runs still runs after it, never beside it.
        m_bAttached = false;
        return;
      }
      batch.swap(m_queue);
    }
    for (auto& change : batch) change();
  }
}

BOOL CWorkerHandOver::IsAttached() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_bAttached;
}

void CWorkerHandOver::Apply(std::function<void()> change) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Flag test and push share one lock, so Detach cannot clear the flag between them and leave a
    // change stranded.
    if (m_bAttached) {
      m_queue.push_back(std::move(change));
      return;
    }
  }
  change();
}

int CWorkerHandOver::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_queue.empty()) return 0;
    batch.swap(m_queue);
  }
  for (auto& change : batch) change();
  // The closures stay in the batch after they ran, so its size is the number run.
  return static_cast<int>(batch.size());
}

int CWorkerHandOver::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<int>(m_queue.size());
}
