// The class library's critical section: a recursive lock, usable with
// std::lock_guard and std::unique_lock.
#pragma once
#include <mutex>

class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;
  virtual ~CCriticalSection() = default;

  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  // BasicLockable, for std::lock_guard<CCriticalSection>.
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};
