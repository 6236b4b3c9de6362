// Constants and small types shared by the chart control's model, geometry,
// renderer and panel. Window-free.
//
// The numbers of the enumerations are the values callers pass (line style 2,
// display mode 1, data layout 1, ...), so that code written against the
// control's numeric interface reads the same.
#pragma once
#include <cmath>

#include "platform/afx/WinTypes.h"

// A value of 1e308 (or anything not finite) is a missing value: no point is
// drawn there and the line has a gap.
constexpr double kChartMissing = 1e308;
inline bool IsChartMissing(double v) {
  return !std::isfinite(v) || v >= kChartMissing || v <= -kChartMissing;
}

// Result of a pixel-to-data conversion for a pixel inside the plot.
constexpr LONG kChartInPlot = -100;
// ... and for a pixel outside it.
constexpr LONG kChartOutsidePlot = 0;

// Line styles of a series.
enum : short {
  CHART_LINE_NONE = 1,
  CHART_LINE_SOLID = 2,
  CHART_LINE_DASHED = 5,  // the thin fitted curve; any other value draws solid
};

// Marker (point) styles, the same numbers as the data columns' point styles.
enum : short {
  CHART_MARK_NONE = 1,
  CHART_MARK_DOT = 2,
  CHART_MARK_SQUARE = 3,
  CHART_MARK_TRIANGLE_UP = 4,
  CHART_MARK_DIAMOND = 5,
  CHART_MARK_STAR = 6,
  CHART_MARK_VLINE = 7,
  CHART_MARK_HLINE = 8,
  CHART_MARK_PLUS = 9,
  CHART_MARK_CIRCLE = 10,
  CHART_MARK_SQUARE_OPEN = 11,
  CHART_MARK_TRIANGLE_DOWN = 12,
  CHART_MARK_CROSS = 13,
  CHART_MARK_TRIANGLE_UP_OPEN = 14,
  CHART_MARK_DIAMOND_OPEN = 15,
  CHART_MARK_TRIANGLE_DOWN_OPEN = 16,
};

// Display mode of a series.
enum : short {
  CHART_SERIES_SHOWN = 1,
  CHART_SERIES_HIDDEN = 2,
};

// How a series group keeps its X values.
enum : LONG {
  // One X array, capacity and point count for all series of the group,
  // addressed through any series index (callers use 1).
  CHART_DATA_SHARED_X = 1,
  // Every series has its own X values, capacity and point count.
  CHART_DATA_OWN_X = 2,
};

// Distance used by the nearest-point search.
enum : short {
  // The nearest point along X; among points at the same X distance the one
  // nearest along Y.
  CHART_NEAREST_X = 1,
  // The nearest point by plain pixel distance.
  CHART_NEAREST_XY = 2,
};

// Cursor styles.
enum : LONG {
  CHART_CURSOR_SOLID = 1,
  CHART_CURSOR_DASHED = 2,
};

// Mouse buttons and shift keys of the mouse events (the values an ActiveX
// container passes: left 1, right 2, middle 4; shift 1, control 2, alt 4).
enum : short {
  CHART_BUTTON_LEFT = 1,
  CHART_BUTTON_RIGHT = 2,
  CHART_BUTTON_MIDDLE = 4,
};
enum : short {
  CHART_SHIFT = 1,
  CHART_CONTROL = 2,
  CHART_ALT = 4,
};

// A rectangle in pixels, right and bottom inclusive of the plot's edge lines
// (a plot from left to right maps X min to left and X max to right).
struct TChartRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;

  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Edges included: a rectangle with left == right is one pixel column.
  bool HasPixels() const { return right >= left && bottom >= top; }
  bool Contains(LONG x, LONG y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  bool operator==(const TChartRect&) const = default;
};

// The new limits of the three axes, reported after any of them changed.
struct TChartAxesChange {
  double xMin = 0, xMax = 0;
  double yMin = 0, yMax = 0;
  double y2Min = 0, y2Max = 0;
  BOOL bXChanged = FALSE;  // TRUE when the X axis was the one that changed
};
