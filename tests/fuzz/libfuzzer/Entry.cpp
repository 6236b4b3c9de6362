// The libFuzzer entry of one target, chosen at build time by
// VANTREL_FUZZ_TARGET (its name in fuzz::Targets(), or with
// VANTREL_FUZZ_WINDOWS in fuzz::WindowTargets(), the toolkit started first).
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace {
fuzz::TargetFn g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUp();
#ifdef VANTREL_FUZZ_WINDOWS
  if (!fuzz::StartWindows()) {
    std::fprintf(stderr, "fuzz target %s needs a display (tools/with-display.sh)\n", VANTREL_FUZZ_TARGET);
    std::abort();
  }
  const std::vector<fuzz::TTarget>& targets = fuzz::WindowTargets();
#else
  const std::vector<fuzz::TTarget>& targets = fuzz::Targets();
#endif
  for (const fuzz::TTarget& t : targets)
    if (std::string(t.name) == VANTREL_FUZZ_TARGET) g_target = t.run;
  if (g_target == nullptr) {
    std::fprintf(stderr, "no fuzz target %s\n", VANTREL_FUZZ_TARGET);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_target(data, size);
  return 0;
}
