// The libFuzzer entry of one target, chosen at build time by
// VANTREL_FUZZ_TARGET (its name in fuzz::Targets()).
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace {
fuzz::TargetFn g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUp();
  const fuzz::TTarget* target = fuzz::FindTarget(VANTREL_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target %s\n", VANTREL_FUZZ_TARGET);
    std::abort();
  }
  g_target = target->run;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_target(data, size);
  return 0;
}
