// Every fuzz target over its seeds and over every reproducer saved under
// tests/fuzz/regressions/<target>/, in the ordinary builds (and so under
// the sanitizers of the sanitizer build). Built with VANTREL_FUZZ_WINDOWS
// it replays the window targets, in a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"
#include "vantrel_source_dir.h"

namespace fuzz {
void PrintTo(const TTarget& target, std::ostream* os) { *os << target.name; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

class FuzzReplay : public ::testing::TestWithParam<fuzz::TTarget> {
 protected:
  void SetUp() override {
    fuzz::SetUp();
#ifdef VANTREL_FUZZ_WINDOWS
    if (!fuzz::StartWindows()) GTEST_SKIP() << "the window targets need a display";
#endif
  }
  static void Run(const fuzz::TTarget& target, const std::string& input) {
    target.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
};

std::vector<std::string> SeedsOf(const std::string& target) {
#ifdef VANTREL_FUZZ_WINDOWS
  return fuzz::WindowTargetSeeds(target);
#else
  return fuzz::Seeds(target);
#endif
}

TEST_P(FuzzReplay, SeedsPass) {
  const std::vector<std::string> seeds = SeedsOf(GetParam().name);
  EXPECT_FALSE(seeds.empty());
  for (const std::string& seed : seeds) Run(GetParam(), seed);
}

TEST_P(FuzzReplay, SavedReproducersPass) {
  const fs::path dir = fs::path(VANTREL_SOURCE_DIR) / "tests/fuzz/regressions" / GetParam().name;
  if (!fs::is_directory(dir)) return;  // none saved for this reader
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    Run(GetParam(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
}

#ifdef VANTREL_FUZZ_WINDOWS
const std::vector<fuzz::TTarget>& ReplayedTargets() { return fuzz::WindowTargets(); }
#else
const std::vector<fuzz::TTarget>& ReplayedTargets() { return fuzz::Targets(); }
#endif

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(ReplayedTargets()),
                         [](const ::testing::TestParamInfo<fuzz::TTarget>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
