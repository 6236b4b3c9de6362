// The process-wide lock over the value arrays of all data columns (and the
// rows formula columns compute on the acquisition worker). Recursive.
#pragma once
#include "platform/afx/Sync.h"

extern CCriticalSection theDataLock;
