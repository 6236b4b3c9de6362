// Writes the seed corpus of every target: <dir>/<target>/seed<n>. The
// folder of a target is emptied first, so each fuzz run starts from the
// same corpus.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FuzzTargets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  fuzz::SetUp();
  for (const fuzz::TTarget& target : fuzz::Targets()) {
    const fs::path dir = fs::path(argv[1]) / target.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    int n = 0;
    for (const std::string& seed : fuzz::Seeds(target.name)) {
      std::ofstream(dir / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
    }
  }
  return 0;
}
