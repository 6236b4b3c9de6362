// The single-instance lock that stands in for the program's named system
// mutex ("VANTREL_INSTANCE"): an exclusive flock on a file in the user's
// runtime folder ($XDG_RUNTIME_DIR, else the state folder). The lock is
// never waited for; it ends with the process that holds it, so a program
// that ended without releasing it leaves it free for the next one.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CInstanceLock {
 public:
  // `path` empty: the default file of the named lock.
  explicit CInstanceLock(const std::string& name, const std::string& path = std::string());
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Claims the lock without waiting: TRUE when this object holds it
  // afterwards (also when it held it already), FALSE when another holder
  // has it or the file cannot be made.
  BOOL TryClaim();
  // Nothing when not held.
  void Release();
  BOOL IsHeld() const { return m_fd != -1; }
  const std::string& GetPath() const { return m_path; }
  // Tests: another file for the lock (released first).
  void SetPath(const std::string& path);

  static std::string DefaultPath(const std::string& name);

 private:
  std::string m_path;
  int m_fd = -1;
};
