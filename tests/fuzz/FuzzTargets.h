// The readers of outside files as fuzz targets: one function per reader,
// each taking any bytes. A target returns normally for every input the
// reader refuses in its documented way (CArchiveException, FALSE); any other
// exception, a sanitizer report or a broken invariant aborts.
//
// The same functions are linked into libFuzzer programs (the fuzz build)
// and into the ordinary replay test, which runs them over the seeds and
// every saved reproducer under tests/fuzz/regressions/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using TargetFn = void (*)(const std::uint8_t* data, std::size_t size);

struct TTarget {
  const char* name;  // also the folder of its seeds and reproducers
  TargetFn run;
};

// The application state the readers expect (classes registered, a
// document to mark, the Chinese interface, the current file version).
// Called once before the first input; calling it again is harmless.
void SetUp();

// Every target, in a fixed order.
const std::vector<TTarget>& Targets();
const TTarget* FindTarget(const std::string& name);

// The seeds of a target: small valid inputs written by the project's own
// writers (documents, columns) or typed here (texts).
std::vector<std::string> Seeds(const std::string& target);
// The page targets' seeds, written with the stand-in windows of the page
// target (FuzzTargets.cpp).
std::vector<std::string> PagePartSeeds();
std::vector<std::string> SplitterRecordSeeds();

}  // namespace fuzz
