// The window-free arithmetic of the chart's analysis tools (CLabChart in
// gui/): the axis zones, panning, axis stretching, the rubber band and the
// zooms as pixel-to-limit arithmetic, the scroll keys, the tangent segment,
// the coordinate tooltip's text, the point range of a selection, the series
// pairs of series group 2, the placing of result windows, and the texts of
// the readout, integral, statistics and fitted-curve windows.
//
// Pixels map linearly: X min on the plot's left edge, X max on its right
// edge, Y min on its bottom edge and Y max on its top edge.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"
#include "platform/chart/ChartTypes.h"

// The axis limits the tools work on.
struct TChartLimits {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  bool operator==(const TChartLimits&) const = default;
};

// A region in data units; x1 == x2 means there is none.
struct TChartSelection {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Exists() const { return x1 != x2; }
  bool operator==(const TChartSelection&) const = default;
};

// ---- geometry --------------------------------------------------------------

// The X-axis zone: 14 pixels high centred on the X axis line (the zero line
// when Y min < 0 < Y max, else the plot's bottom), from left to right. The
// Y-axis zone: 14 pixels wide centred on the Y axis line (the zero line when
// X min < 0 < X max, else the left edge), from top to bottom.
void ChartAxisZones(const TChartRect& plot, const TChartLimits& lim, TChartRect& xZone,
                    TChartRect& yZone);
// A point in a zone: left and top edges inclusive, right and bottom exclusive.
inline bool InChartZone(const TChartRect& zone, LONG x, LONG y) {
  return x >= zone.left && x < zone.right && y >= zone.top && y < zone.bottom;
}
// Strictly inside the plot (edges excluded).
inline bool InsidePlot(const TChartRect& plot, LONG x, LONG y) {
  return plot.left < x && x < plot.right && plot.top < y && y < plot.bottom;
}

// A pan by (dx, dy) pixels: the content follows the pointer.
TChartLimits ChartPanLimits(const TChartRect& plot, const TChartLimits& lim, LONG dx, LONG dy);

// The smallest span an axis may keep after a stretch: 1e-10 of its largest
// limit's magnitude, and never less than 1e-300.
double ChartMinSpan(double a, double b);
// The X maximum after dragging the X axis from startX to x (X min stays, the
// X value under startX moves under x). FALSE (nothing to set) when
// x ≤ left, or when the result would leave the axis shorter than its
// minimum span or inverted (a stretch from the axis's own minimum).
BOOL ChartStretchXMax(const TChartRect& plot, const TChartLimits& lim, LONG startX, LONG x,
                      double& newMax);
// The same for the Y axis from startY to y (only when y < bottom).
BOOL ChartStretchYMax(const TChartRect& plot, const TChartLimits& lim, LONG startY, LONG y,
                      double& newMax);
// Pulls the upper X edge of a selection (x2 when x1 < x2, x1 when x1 > x2)
// back to xmax when it lies beyond; TRUE when it moved. The same for Y.
BOOL PullSelectionToXMax(TChartSelection& sel, double xmax);
BOOL PullSelectionToYMax(TChartSelection& sel, double ymax);

// The rubber band in pixels converted to data units.
TChartSelection ChartPixelsToSelection(const TChartRect& plot, const TChartLimits& lim, LONG px1,
                                       LONG py1, LONG px2, LONG py2);

// Zoom in: to the selection when there is one (Y kept when y1 == y2), else
// a quarter of each span off both ends. Zoom out: half of each span added
// at both ends.
TChartLimits ChartZoomInLimits(const TChartLimits& lim, const TChartSelection* sel);
TChartLimits ChartZoomOutLimits(const TChartLimits& lim);
// Zoom to the data extents (bit 1 X, bit 2 Y): 10 % margins; flat Y data
// below a span of 1 get value − 1 .. value + 1, and so does any axis whose
// extent has no span (one point, a constant column, flat Y at 0), which
// would otherwise be an axis of no width.
TChartLimits ChartZoomToDataLimits(const TChartLimits& lim, UINT nAxes, double xlo, double xhi,
                                   double ylo, double yhi);

// The scroll keys (wParam 0 to 3): the axes moved by a tenth of their span,
// and in region mode an existing selection's edges kept inside the new
// limits (`clamped` tells whether one moved). FALSE for other keys.
BOOL ChartScrollKey(int wParam, TChartLimits& lim, TChartSelection& sel, BOOL bRegionMode,
                    BOOL& clamped);

// ---- tangent ---------------------------------------------------------------

// X extent of a segment 100 pixels long on screen: `slope` in data units,
// `ratio` the plot's pixels per Y unit over its pixels per X unit, `xPerPixel`
// the X units per pixel. A missing slope (1e308) gives 0.
double TangentXExtent(double slope, double ratio, double xPerPixel);
// The segment of width w centred on (x, y) with the slope; a missing slope
// shrinks it to the point.
void TangentSegment(double x, double y, double slope, double w, double& x1, double& y1,
                    double& x2, double& y2);

// ---- coordinate tooltip ----------------------------------------------------

// Decimals for an axis span: how often span × 0.01 must be multiplied by 10
// to reach 1, at most 15; −1 (hide the tip) for a span of 0 or below or not
// finite.
int CoordHintDecimals(double span);
// printf "%.<d>f" (width −1) or "%<w>.<d>f".
std::string FormatFixed(double value, int decimals, int width);
// "x, y" with the decimals of both spans; empty (hide the tip) when either
// span gives none.
std::string CoordHintText(double x, double y, double xSpan, double ySpan);

// ---- point range -----------------------------------------------------------

// Step 3 of the selection range: a first row whose X lies left of the
// selection's left edge moves one right, a last row right of its right edge
// one left.
void AdjustSelectionRows(int& first, int& last, double xFirst, double xLast, double left,
                         double right);

// ---- series pairs of series group 2 ----------------------------------------

// Slot s owns series 2s+1 and 2s+2. Freed slots are used again first; free
// slots at the end are dropped, so the group's series count (2 × slots)
// shrinks with them.
class CSeriesPairSlots {
 public:
  struct TAlloc {
    int first = 0;        // the slot's first series
    bool appended = false;  // a new slot at the end (styles must be given)
  };
  TAlloc Alloc();
  // Frees the slot of `first`; FALSE when it is not a used slot.
  BOOL Free(int first);
  int SlotCount() const { return static_cast<int>(m_slots.size()); }
  int SeriesCount() const { return 2 * SlotCount(); }
  bool IsUsed(int slot) const { return slot >= 0 && slot < SlotCount() && m_slots[slot] != 0; }
  void Clear() { m_slots.clear(); }

 private:
  std::vector<int> m_slots;
};

// ---- result windows --------------------------------------------------------

struct TScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct TScreenPoint {
  int x = 0, y = 0;
  bool operator==(const TScreenPoint&) const = default;
};
// The position of a new result window: below the lower of the last info
// window and the last fitted curve's window (an absent one is an empty
// rectangle at 0, 0; the info window's when both bottoms are equal); the
// chart's top-left corner when there is neither.
TScreenPoint NextInfoWindowPos(bool bAny, const TScreenRect& lastInfo, const TScreenRect& lastFit,
                               TScreenPoint chartTopLeft);

// ---- texts -----------------------------------------------------------------

// One Y column of the readout.
struct TReadoutColumn {
  std::string symbol;
  std::string unit;
  std::string value;  // the value text at the row (examine mode)
  std::string slope;  // the slope text at the row (tangent mode), may be empty
};
// "查看", "查看 & 切线" or "切线".
std::string ReadoutTitle(BOOL bExamine, BOOL bTangent);
// The readout before a point was examined.
std::string ReadoutHeaderText(BOOL bExamine, BOOL bTangent, const std::vector<TReadoutColumn>& ys,
                              const std::string& xUnit);
// The readout at a row.
std::string ReadoutPointText(int row, BOOL bExamine, BOOL bTangent,
                             const std::vector<TReadoutColumn>& ys, const std::string& xUnit);

// The integral window's text over rows first..last.
std::string IntegralText(int first, int last, const std::string& ySymbol,
                         const std::string& xSymbol, double area);
// The statistics window's text.
struct TStatisticsTexts {
  int first = 0, last = 0;
  std::string ySymbol, xSymbol;
  std::string minX, minY;
  int minRow = 0;
  std::string maxX, maxY;
  int maxRow = 0;
  std::string mean;
};
std::string StatisticsText(const TStatisticsTexts& t);

// One coefficient line of a fitted curve: "\r\n   A: 1.2345E-007" below
// 1e-6 in magnitude, else "\r\n   A: 2.50000".
std::string FitCoefficientLine(int index, double value);
// The fitted curve's text: range, curve, function, coefficients, and the
// frequency and period of a sine or g = 2C of a quadratic.
std::string FitCurveText(int first, int last, const std::string& ySymbol,
                         const std::string& xSymbol, int model, double dN, const double* coeffs);

// ---- commands --------------------------------------------------------------

// The analysis commands of the menu "数据分析(&A)" and the toolbar, which
// the page view routes to its active chart.
enum : UINT {
  ID_ANALYSIS_EXAMINE = 32839,
  ID_ANALYSIS_FITLINE = 32841,
  ID_ANALYSIS_FITCURVE = 32842,
  ID_ANALYSIS_TANGENT = 32844,
  ID_ANALYSIS_ZOOMIN = 32845,
  ID_ANALYSIS_ZOOMOUT = 32846,
  ID_ANALYSIS_ZOOMALL = 32848,
  ID_ANALYSIS_REGION = 32850,
  ID_ANALYSIS_INTEGRAL = 33117,
  ID_ANALYSIS_STATISTICS = 33119,
};
