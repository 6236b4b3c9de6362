// What the chart's tools read of its columns on the window thread: the data
// extent "全景" zooms to, and the row the examine and tangent readout shows.
// A recording's worker appends to the same columns under theDataLock, so
// each reading holds that lock while it looks at counts and values (as the
// chart's live display does) and lets go before the chart draws anything.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// The extent of the chart's data over rows 0 … min(X count, largest Y
// count) − 1: the X column's range and the union of the Y columns' ranges,
// columns without a value left out. FALSE (nothing to zoom to) without an
// X column or Y columns, when the X column's first value is missing, or
// when the X column or every Y column has no value in those rows.
struct TChartExtent {
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
};
BOOL ReadChartExtent(CDataItem* x, const std::vector<CDataItem*>& ys, TChartExtent& extent);

// The slope of the tangent at `row` of y against x: the straight line
// through the row and its two neighbours; missing (1e308) at the first row
// and where a neighbour lies beyond either column.
double ReadTangentSlope(CDataItem* x, CDataItem* y, int row);

// One row as the readout shows it: the X value and, for each Y column, its
// value, its text (with bTexts) and its tangent's slope (with bSlopes).
// FALSE, the reading untouched, for a row outside the X column.
struct TChartRowReading {
  double x = 0;
  std::vector<double> values;
  std::vector<std::string> texts;
  std::vector<double> slopes;
};
BOOL ReadChartRow(CDataItem* x, const std::vector<CDataItem*>& ys, int row, BOOL bTexts, BOOL bSlopes,
                  TChartRowReading& reading);
