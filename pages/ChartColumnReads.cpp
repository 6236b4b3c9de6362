/*
 * Reads the chart's columns for the view, each reading inside one hold of theDataLock, so that
 * counts and values belong to the same moment. Results are gathered in a local and handed over
 * only at the end, which leaves the caller's structure as it was on failure.
 */
#include "pages/ChartColumnReads.h"

#include <algorithm>
#include <mutex>

#include "data/ColumnAnalysis.h"
#include "data/DataItem.h"
#include "data/DataLock.h"

BOOL ReadChartExtent(CDataItem* x, const std::vector<CDataItem*>& ys, TChartExtent& extent) {
  if (x == nullptr || ys.empty()) return FALSE;
  std::lock_guard<CCriticalSection> lock(theDataLock);
  if (x->GetValidCount() == 0) return FALSE;
  int yCount = 0;
  for (CDataItem* y : ys) yCount = std::max(yCount, y->GetCount());
  // The longest Y column sets the range, cut to the length of X: with 10 X rows and Y columns of 6
  // and 8, last is 7.
  const int last = std::min(x->GetCount(), yCount) - 1;
  if (last < 0) return FALSE;
  TChartExtent e;
  if (!x->GetMinMax(e.xlo, e.xhi, 0, last)) return FALSE;
  bool any = false;
  for (CDataItem* y : ys) {
    double lo = 0, hi = 0;
    if (!y->GetMinMax(lo, hi, 0, last)) continue;
    e.ylo = any ? std::min(e.ylo, lo) : lo;
    e.yhi = any ? std::max(e.yhi, hi) : hi;
    any = true;
  }
  if (!any) return FALSE;
  extent = e;
  return TRUE;
}

double ReadTangentSlope(CDataItem* x, CDataItem* y, int row) {
  if (x == nullptr || y == nullptr) return MISSING_VALUE;
  std::lock_guard<CCriticalSection> lock(theDataLock);
  // Both neighbours must exist in both columns: with 10 X rows and 8 Y rows, rows 1 to 6 get a
  // slope.
  if (row <= 0 || row + 1 >= x->GetCount() || row + 1 >= y->GetCount()) return MISSING_VALUE;
  return LineSlope(x, y, row - 1, 3);
}

BOOL ReadChartRow(CDataItem* x, const std::vector<CDataItem*>& ys, int row, BOOL bTexts, BOOL bSlopes,
                  TChartRowReading& reading) {
  if (x == nullptr || row < 0) return FALSE;
  std::lock_guard<CCriticalSection> lock(theDataLock);
  if (row >= x->GetCount()) return FALSE;
  TChartRowReading r;
  r.x = x->GetValue(row);
  for (CDataItem* y : ys) {
    r.values.push_back(y->GetValue(row));
    r.texts.emplace_back();
    if (bTexts) y->GetText(row, r.texts.back());
    // ReadTangentSlope takes theDataLock again while it is held here, so the lock has to let its
    // own thread enter twice.
    r.slopes.push_back(bSlopes ? ReadTangentSlope(x, y, row) : MISSING_VALUE);
  }
  reading = std::move(r);
  return TRUE;
}
