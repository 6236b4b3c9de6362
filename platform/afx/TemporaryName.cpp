#include "platform/afx/TemporaryName.h"

#include <unistd.h>

std::string TemporaryNamePrefix(const std::string& folder, const std::string& name, std::size_t tail) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const std::size_t room = most > tail + 2 ? most - tail - 2 : 0;
  std::size_t keep = name.size();
  if (keep > room) {
    keep = room;
    // Not inside a UTF-8 character: back to the start of the one cut.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + name.substr(0, keep) + ".";
}
