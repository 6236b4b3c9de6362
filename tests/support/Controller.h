// The program's acquisition controller under a short name, for the tests
// that drive it (one definition, so test files can share a compile unit).
#pragma once
#include "acquisition/CollectManager.h"

inline CCollectManager& M() { return theCollectManager; }
