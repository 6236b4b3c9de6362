// Rules of the small drawing controls, window-free: which samples the grey
// bar draws, and the number the cursor graph posts to its parent.
#pragma once
#include <cmath>

#include "platform/afx/WinTypes.h"

constexpr int kGrayBarSamples = 512;

// The samples the grey bar shows at `zoom`: n = 512 / zoom of them from
// first = (512 − n) / 2, one line zoom pixels wide each from x = 0.
struct TGrayBarRange {
  int first = 0;
  int count = 0;
};
inline TGrayBarRange GrayBarRange(int zoom) {
  if (zoom < 1) zoom = 1;
  const int n = kGrayBarSamples / zoom;
  return {(kGrayBarSamples - n) / 2, n};
}

// The cursor graph's message 1025: |x1 − x2| × 1000, truncated.
constexpr UINT WM_CURSOR_DISTANCE = 0x0400 + 1;
inline WPARAM CursorDistanceParam(double x1, double x2) {
  return static_cast<WPARAM>(std::fabs(x1 - x2) * 1000.0);
}
