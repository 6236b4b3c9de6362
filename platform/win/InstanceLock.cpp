/*
 * Takes a named lock as a non-blocking flock on a file and keeps the descriptor open while the
 * lock is held. A descriptor other than -1 is thus the held state that claim, release and
 * destructor share.
 */
#include "platform/win/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/UserDirs.h"

CInstanceLock::CInstanceLock(const std::string& name, const std::string& path)
    : m_path(path.empty() ? DefaultPath(name) : path) {}

CInstanceLock::~CInstanceLock() { Release(); }

std::string CInstanceLock::DefaultPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir =
      (runtime != nullptr && runtime[0] == '/') ? std::string(runtime) + "/vantrel"
                                                : GetUserStateHome() + "/vantrel";
  return dir + "/" + name + ".lock";
}

EClaim CInstanceLock::TryClaim() {
  m_nClaimError = 0;
  if (m_fd != -1) return EClaim::kClaimed;
  if (!MakeDirectories(DirectoryOf(m_path))) {
    // An empty folder path fails without setting errno, so ENOENT stands in when errno is 0.
    m_nClaimError = errno != 0 ? errno : ENOENT;
    return EClaim::kUnavailable;
  }
  // O_CLOEXEC matters for the lock too: a program started from here would otherwise inherit the
  // descriptor and keep the lock after this process ended.
  const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd == -1) {
    m_nClaimError = errno;
    return EClaim::kUnavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    // Only a lock that is taken means another holder; anything else (no
    // locks on this file system) is a lock that cannot be had at all.
    if (error == EWOULDBLOCK) return EClaim::kHeld;
    m_nClaimError = error;
    return EClaim::kUnavailable;
  }
  m_fd = fd;
  return EClaim::kClaimed;
}

void CInstanceLock::Release() {
  if (m_fd == -1) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}

void CInstanceLock::SetPath(const std::string& path) {
  Release();
  m_path = path;
}
