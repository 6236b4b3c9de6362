// The single-instance lock that stands in for the program's named system
// mutex ("VANTREL_INSTANCE"): an exclusive flock on a file in the user's
// runtime folder ($XDG_RUNTIME_DIR, else the state folder). The lock is
// never waited for; it ends with the process that holds it, so a program
// that ended without releasing it leaves it free for the next one.
// A claim tells "another process holds it" apart from "the lock file cannot
// be made" (no runtime folder, a read-only folder): only the first means
// another instance works with the hardware.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

enum class EClaim {
  kClaimed,      // this object holds the lock (also when it held it already)
  kHeld,         // another holder has it
  kUnavailable,  // the folder or the file cannot be made or locked
};

class CInstanceLock {
 public:
  // `path` empty: the default file of the named lock.
  explicit CInstanceLock(const std::string& name, const std::string& path = std::string());
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Claims the lock without waiting.
  EClaim TryClaim();
  // The system error of the last claim that gave kUnavailable (0 else).
  int GetClaimError() const { return m_nClaimError; }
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
  int m_nClaimError = 0;
};
