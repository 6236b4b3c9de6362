#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/TempDir.h"
#include "platform/win/UserDirs.h"

namespace {

namespace fs = std::filesystem;

// Relative paths name the file they name now, from any later folder: the
// folder resolved as the system resolves it (links and ".." followed), the
// file's own name kept; where the folder does not resolve, the working
// folder joined in front.
TEST(AbsolutePath, NamesTheSameFileFromAnyFolder) {
  TempDir tmp;
  const fs::path dir = fs::canonical(tmp.path());
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink("sub", dir / "link");
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  const struct {
    std::string path, expected;
  } cases[] = {
      {"a.kavo", (dir / "a.kavo").string()},
      {"./a.kavo", (dir / "a.kavo").string()},
      {"sub/../a.kavo", (dir / "a.kavo").string()},
      {"sub/b.kavo", (dir / "sub/b.kavo").string()},
      {"link/c.kavo", (dir / "sub/c.kavo").string()},
      {"sub/link.kavo", (dir / "sub/link.kavo").string()},
      {"missing/d.kavo", (dir / "missing/d.kavo").string()},
      {"/x/../y.kavo", "/x/../y.kavo"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.expected) << c.path;
  fs::current_path(was);
}

}  // namespace
