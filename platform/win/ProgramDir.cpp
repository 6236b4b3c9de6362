/*
 * Finds the executable's folder through /proc/self/exe on the first call and keeps the answer,
 * doubling the buffer until the link's target leaves room to spare.
 */
#include "platform/win/ProgramDir.h"

#include <unistd.h>

#include <vector>

#include "platform/win/UserDirs.h"

std::string GetProgramDir() {
  static const std::string dir = [] {
    std::vector<char> buf(4096);
    for (;;) {
      ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return std::string(".");
      if (static_cast<std::size_t>(n) < buf.size())
        return DirectoryOf(std::string(buf.data(), static_cast<std::size_t>(n)));
      buf.resize(buf.size() * 2);  // the link filled the buffer: it may be cut
    }
  }();
  return dir;
}
