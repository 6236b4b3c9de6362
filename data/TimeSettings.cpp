/*
 * Keeps one process-wide provider pointer, which both column getters query on every call, falling
 * back to -1 decimals and 100 seconds without one.
 */
#include "data/TimeSettings.h"

namespace {
const ITimeSettings* g_pTimeSettings = nullptr;
}

void SetTimeSettings(const ITimeSettings* provider) { g_pTimeSettings = provider; }

const ITimeSettings* GetTimeSettings() { return g_pTimeSettings; }

int GetTimeColumnDecimals() {
  return g_pTimeSettings != nullptr ? g_pTimeSettings->GetTimeDecimals() : -1;
}

double GetTimeColumnSpan() {
  return g_pTimeSettings != nullptr ? g_pTimeSettings->GetTimeSpan() : 100.0;
}
