// Records the largest single allocation of the test program, so a test can
// show that a damaged length was refused before anything was allocated.
#pragma once
#include <cstddef>

void ResetLargestAllocation();
std::size_t LargestAllocation();
