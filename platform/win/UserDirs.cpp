/*
 * Works out the user's folders from the environment, creates folder trees, and splits or completes
 * paths. The home folder is the base for an XDG variable that is not usable; the path functions
 * build on the split at the last slash.
 */
#include "platform/win/UserDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // Without a usable HOME the account's own entry decides, and /tmp serves when there is none.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgDir(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return HomeDir() + fallbackUnderHome;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetUserConfigHome() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

std::string GetUserStateHome() { return XdgDir("XDG_STATE_HOME", "/.local/state"); }

// Works from the top down by recursion: for "/a/b/c" with only "/a" present it makes "/a/b", then
// "/a/b/c".
bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!MakeDirectories(path.substr(0, slash))) return false;
  }
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  // Another process may have made the folder since the check above; that counts as success, a
  // plain file of that name does not.
  return errno == EEXIST && IsDirectory(path);
}

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  const std::string::size_type slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(DirectoryOf(path).c_str(), nullptr),
                                                           &std::free);
  // A last part of "." or ".." names a folder rather than a file, so it is not joined to the
  // resolved folder.
  if (folder != nullptr && !name.empty() && name != "." && name != "..") {
    const std::string base = folder.get();
    return base == "/" ? "/" + name : base + "/" + name;
  }
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (cwd == nullptr) return path;
  const std::string base = cwd.get();
  return base == "/" ? "/" + path : base + "/" + path;
}
