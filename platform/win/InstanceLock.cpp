#include "platform/win/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

BOOL CInstanceLock::TryClaim() {
  if (m_fd != -1) return TRUE;
  if (!MakeDirectories(DirectoryOf(m_path))) return FALSE;
  const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd == -1) return FALSE;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return FALSE;
  }
  m_fd = fd;
  return TRUE;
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
