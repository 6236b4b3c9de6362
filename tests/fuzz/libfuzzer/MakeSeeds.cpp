// Writes the seed corpus of every target: <dir>/<target>/seed<n>, and the
// target's saved reproducers (tests/fuzz/regressions/<target>/) beside
// them, so every fixed run reads them again. The folder of a target is
// emptied first, so each fuzz run starts from the
// same corpus. Built with VANTREL_FUZZ_WINDOWS it writes the window
// targets' seeds, with real windows in a display.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FuzzTargets.h"
#include "vantrel_source_dir.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  fuzz::SetUp();
#ifdef VANTREL_FUZZ_WINDOWS
  if (!fuzz::StartWindows()) {
    std::fprintf(stderr, "%s: the window targets' seeds need a display\n", argv[0]);
    return 1;
  }
  const std::vector<fuzz::TTarget>& targets = fuzz::WindowTargets();
  auto seeds = [](const std::string& name) { return fuzz::WindowTargetSeeds(name); };
#else
  const std::vector<fuzz::TTarget>& targets = fuzz::Targets();
  auto seeds = [](const std::string& name) { return fuzz::Seeds(name); };
#endif
  for (const fuzz::TTarget& target : targets) {
    const fs::path dir = fs::path(argv[1]) / target.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    int n = 0;
    for (const std::string& seed : seeds(target.name)) {
      std::ofstream(dir / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
    }
    const fs::path saved = fs::path(VANTREL_SOURCE_DIR) / "tests/fuzz/regressions" / target.name;
    std::error_code ec;
    for (fs::directory_iterator it(saved, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec))
        fs::copy_file(it->path(), dir / ("saved-" + it->path().filename().string()), ec);
    }
  }
  return 0;
}
