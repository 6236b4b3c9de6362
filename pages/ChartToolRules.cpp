/*
 * Computes what the chart's tools show and change, from plain numbers and texts. The geometry
 * functions share one linear mapping between pixels and axis limits; since pixel rows grow
 * downwards and Y values upwards, their Y formulas measure from the bottom edge or change the
 * sign. Functions that can refuse return FALSE and leave the new limit unset. The text functions
 * take rows counted from 0 and show them from 1, and join loaded strings with formatted numbers.
 */
#include "pages/ChartToolRules.h"

#include <algorithm>
#include <cmath>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "fit/FitModel.h"
#include "platform/afx/Format.h"

// ---- geometry --------------------------------------------------------------

void ChartAxisZones(const TChartRect& plot, const TChartLimits& lim, TChartRect& xZone,
                    TChartRect& yZone) {
  // The zero line is sought from the top edge, where ymax lies. With top 0, bottom 200 and Y from
  // -1 to 3 it is at 200 * 3 / 4 = 150, and the zone runs from 143 to 157.
  LONG y0 = plot.bottom;
  if (lim.ymin < 0 && 0 < lim.ymax)
    y0 = static_cast<LONG>(plot.top + (plot.bottom - plot.top) * lim.ymax / (lim.ymax - lim.ymin));
  LONG x0 = plot.left;
  if (lim.xmin < 0 && 0 < lim.xmax)
    x0 = static_cast<LONG>(plot.left + (plot.right - plot.left) * (-lim.xmin) / (lim.xmax - lim.xmin));
  xZone = {plot.left, y0 - 7, plot.right, y0 + 7};
  yZone = {x0 - 7, plot.top, x0 + 7, plot.bottom};
}

TChartLimits ChartPanLimits(const TChartRect& plot, const TChartLimits& lim, LONG dx, LONG dy) {
  TChartLimits out = lim;
  // A plot without width or height would make the divisions below divide by zero, so the limits
  // stay as they are.
  if (plot.right <= plot.left || plot.bottom <= plot.top) return out;
  // The limits move against the pointer so that the content moves with it: 20 pixels right on a
  // 200 pixel plot showing 0 to 10 gives -1 to 9.
  const double ddx = dx * (lim.xmax - lim.xmin) / (plot.right - plot.left);
  const double ddy = dy * (lim.ymax - lim.ymin) / (plot.bottom - plot.top);
  out.xmin = lim.xmin - ddx;
  out.xmax = lim.xmax - ddx;
  // Added, not subtracted as for X, because a downward drag has a positive dy and must bring
  // higher values into view.
  out.ymin = lim.ymin + ddy;
  out.ymax = lim.ymax + ddy;
  return out;
}

double ChartMinSpan(double a, double b) {
  // Limits of 0 and 1e6 need a span of 1e-4. The fixed floor keeps the result above zero when both
  // limits are 0.
  return std::max(1e-300, 1e-10 * std::max(std::fabs(a), std::fabs(b)));
}

namespace {

// newMax must lie above min by the minimum span and be finite.
BOOL AcceptMax(double min, double newMax) {
  // The finite test comes first because an infinite maximum would pass the span test. An inverted
  // axis gives a negative difference and fails it.
  return std::isfinite(newMax) && newMax - min >= ChartMinSpan(min, newMax) ? TRUE : FALSE;
}

}  // namespace

BOOL ChartStretchXMax(const TChartRect& plot, const TChartLimits& lim, LONG startX, LONG x,
                      double& newMax) {
  // At the left edge the division by x - plot.left would be by zero, and beyond it the axis would
  // turn over.
  if (x <= plot.left || plot.right <= plot.left) return FALSE;
  // xs is the value under the start of the drag, and m the maximum that puts xs under x. On a plot
  // from 0 to 100 showing 0 to 10, a drag from 50 to 25 gives xs = 5 and m = 100 * 5 / 25 = 20.
  const double xs = lim.xmin + (startX - plot.left) * (lim.xmax - lim.xmin) / (plot.right - plot.left);
  const double m = lim.xmin + (plot.right - plot.left) * (xs - lim.xmin) / (x - plot.left);
  if (!AcceptMax(lim.xmin, m)) return FALSE;
  newMax = m;
  return TRUE;
}

BOOL ChartStretchYMax(const TChartRect& plot, const TChartLimits& lim, LONG startY, LONG y,
                      double& newMax) {
  if (y >= plot.bottom || plot.bottom <= plot.top) return FALSE;
  // Distances count up from the bottom edge, where ymin stays fixed. With a plot from 0 to 100
  // showing 0 to 10, a drag from 50 down to 80 gives ys = 5 and m = 100 * 5 / 20 = 25.
  const double ys = lim.ymin + (plot.bottom - startY) * (lim.ymax - lim.ymin) / (plot.bottom - plot.top);
  const double m = lim.ymin + (plot.bottom - plot.top) * (ys - lim.ymin) / (plot.bottom - y);
  if (!AcceptMax(lim.ymin, m)) return FALSE;
  newMax = m;
  return TRUE;
}

BOOL PullSelectionToXMax(TChartSelection& sel, double xmax) {
  // A reference to the larger edge, so the assignment below changes sel itself whichever way the
  // region was drawn.
  double& edge = sel.x1 < sel.x2 ? sel.x2 : sel.x1;
  if (sel.x1 == sel.x2 || edge <= xmax) return FALSE;
  // If the edge lands on the other one, the selection no longer exists: 10 to 15 pulled to 10 has
  // x1 == x2.
  edge = xmax;
  return TRUE;
}

BOOL PullSelectionToYMax(TChartSelection& sel, double ymax) {
  // Equal Y edges mean that the region sets no Y range, which ChartZoomInLimits relies on; moving
  // one of them would create a range.
  if (sel.y1 == sel.y2) return FALSE;
  double& edge = sel.y1 < sel.y2 ? sel.y2 : sel.y1;
  if (edge <= ymax) return FALSE;
  edge = ymax;
  return TRUE;
}

TChartSelection ChartPixelsToSelection(const TChartRect& plot, const TChartLimits& lim, LONG px1,
                                       LONG py1, LONG px2, LONG py2) {
  TChartSelection s;
  // The untouched selection has x1 == x2, so the caller gets one that does not exist.
  if (plot.right <= plot.left || plot.bottom <= plot.top) return s;
  const double kx = (lim.xmax - lim.xmin) / (plot.right - plot.left);
  const double ky = (lim.ymax - lim.ymin) / (plot.bottom - plot.top);
  // The corners keep the order of the drag, so x1 may exceed x2; users of the selection have to
  // sort the edges themselves.
  s.x1 = lim.xmin + (px1 - plot.left) * kx;
  s.x2 = lim.xmin + (px2 - plot.left) * kx;
  s.y1 = lim.ymin + (plot.bottom - py1) * ky;
  s.y2 = lim.ymin + (plot.bottom - py2) * ky;
  return s;
}

TChartLimits ChartZoomInLimits(const TChartLimits& lim, const TChartSelection* sel) {
  TChartLimits out = lim;
  if (sel != nullptr && sel->Exists()) {
    out.xmin = std::min(sel->x1, sel->x2);
    out.xmax = std::max(sel->x1, sel->x2);
    if (sel->y1 != sel->y2) {
      out.ymin = std::min(sel->y1, sel->y2);
      out.ymax = std::max(sel->y1, sel->y2);
    }
    return out;
  }
  // The middle half of each axis remains: 0 to 8 becomes 2 to 6.
  const double w = lim.xmax - lim.xmin, h = lim.ymax - lim.ymin;
  out.xmin = lim.xmin + w / 4;
  out.xmax = lim.xmax - w / 4;
  out.ymin = lim.ymin + h / 4;
  out.ymax = lim.ymax - h / 4;
  return out;
}

TChartLimits ChartZoomOutLimits(const TChartLimits& lim) {
  const double w = lim.xmax - lim.xmin, h = lim.ymax - lim.ymin;
  // The span doubles about its middle, which undoes a zoom in without a selection, apart from
  // rounding: 2 to 6 becomes 0 to 8.
  return {lim.xmin - w / 2, lim.xmax + w / 2, lim.ymin - h / 2, lim.ymax + h / 2};
}

TChartLimits ChartZoomToDataLimits(const TChartLimits& lim, UINT nAxes, double xlo, double xhi,
                                   double ylo, double yhi) {
  // An axis whose bit is not set in nAxes keeps its limits.
  TChartLimits out = lim;
  if (nAxes & 1) {
    const double m = (xhi - xlo) * 0.1;
    if (m == 0) {
      out.xmin = xlo - 1;
      out.xmax = xhi + 1;
    } else {
      out.xmin = xlo - m;
      out.xmax = xhi + m;
    }
  }
  if (nAxes & 2) {
    const double r = yhi - ylo;
    // A span below 1 also counts as flat when it is tiny beside yhi: 0.5 at 1e12 is less than 1e12
    // * 1e-10 = 100. A span of 1 or more gets the plain margins however large the values are.
    if (r == 0 || (r < 1 && std::fabs(yhi) * 1e-10 > std::fabs(r))) {
      out.ymin = ylo - 1;
      out.ymax = yhi + 1;
    } else {
      out.ymin = ylo - 0.1 * r;
      out.ymax = yhi + 0.1 * r;
    }
  }
  return out;
}

BOOL ChartScrollKey(int wParam, TChartLimits& lim, TChartSelection& sel, BOOL bRegionMode,
                    BOOL& clamped) {
  clamped = FALSE;
  // Taken before the limits move, so both ends shift by the same step and the span is kept.
  const double w = lim.xmax - lim.xmin, h = lim.ymax - lim.ymin;
  const bool keep = bRegionMode && sel.Exists();
  auto clampAbove = [&](double& v, double limit) {
    if (v > limit) { v = limit; clamped = TRUE; }
  };
  auto clampBelow = [&](double& v, double limit) {
    if (v < limit) { v = limit; clamped = TRUE; }
  };
  switch (wParam) {
    case 0:
      lim.xmin -= 0.1 * w;
      lim.xmax -= 0.1 * w;
      // The axis moved down, so only its upper limit can cut the selection. Limits 0 to 10 become
      // -1 to 9, and an edge at 9.5 is set to 9.
      if (keep) { clampAbove(sel.x1, lim.xmax); clampAbove(sel.x2, lim.xmax); }
      return TRUE;
    case 1:
      lim.ymin += 0.1 * h;
      lim.ymax += 0.1 * h;
      if (keep) { clampBelow(sel.y1, lim.ymin); clampBelow(sel.y2, lim.ymin); }
      return TRUE;
    case 2:
      lim.xmin += 0.1 * w;
      lim.xmax += 0.1 * w;
      // Both edges can be caught: with limits 0 to 10 becoming 1 to 11, a selection from 0.2 to
      // 0.5 ends with both edges at 1 and no longer exists.
      if (keep) { clampBelow(sel.x1, lim.xmin); clampBelow(sel.x2, lim.xmin); }
      return TRUE;
    case 3:
      lim.ymin -= 0.1 * h;
      lim.ymax -= 0.1 * h;
      if (keep) { clampAbove(sel.y1, lim.ymax); clampAbove(sel.y2, lim.ymax); }
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- tangent ---------------------------------------------------------------

double TangentXExtent(double slope, double ratio, double xPerPixel) {
  if (IsChartMissing(slope)) return 0.0;
  // The slope as it looks on screen, in pixels up per pixel across.
  const double s = slope * ratio;
  // By Pythagoras a segment 100 pixels long covers 100 / sqrt(s * s + 1) pixels across: all 100
  // when s is 0, about 70.7 when s is 1. A steep line so gets a small extent and keeps its length.
  const double w = std::sqrt(10000.0 / (s * s + 1.0)) * xPerPixel;
  return std::isfinite(w) ? w : 0.0;
}

void TangentSegment(double x, double y, double slope, double w, double& x1, double& y1,
                    double& x2, double& y2) {
  if (IsChartMissing(slope)) w = 0, slope = 0;
  // w is the horizontal extent, as TangentXExtent returns it, not the length. Around (2, 1) with
  // slope 3 and w = 2 the ends are (1, -2) and (3, 4).
  x1 = x - w / 2;
  x2 = x + w / 2;
  y1 = y + slope * (x1 - x);
  y2 = y + slope * (x2 - x);
}

// ---- coordinate tooltip ----------------------------------------------------

int CoordHintDecimals(double span) {
  if (!std::isfinite(span) || span <= 0) return -1;
  double v = span * 0.01;
  int n = 0;
  // A span of 200 starts at 2 and needs no decimals; 0.5 starts at 0.005 and needs 3. The cap also
  // ends the loop for extremely small spans.
  while (v < 1 && n < 15) {
    v *= 10;
    ++n;
  }
  return n;
}

std::string FormatFixed(double value, int decimals, int width) {
  // The first formatting only builds the format for the second: width 8 and 3 decimals give
  // "%8.3f".
  const std::string spec =
      width == -1 ? FormatString("%%.%df", decimals) : FormatString("%%%d.%df", width, decimals);
  return FormatDouble(spec.c_str(), value);
}

std::string CoordHintText(double x, double y, double xSpan, double ySpan) {
  const int dx = CoordHintDecimals(xSpan), dy = CoordHintDecimals(ySpan);
  if (dx < 0 || dy < 0) return std::string();
  return FormatFixed(x, dx, -1) + ", " + FormatFixed(y, dy, -1);
}

// ---- point range -----------------------------------------------------------

void AdjustSelectionRows(int& first, int& last, double xFirst, double xLast, double left,
                         double right) {
  // Each end moves by one row at most, and a row exactly on an edge stays. When no row lies
  // inside, first can pass last: rows 4 to 4 left of the selection become 5 to 4, which callers
  // must take as empty.
  if (xFirst < left) ++first;
  if (xLast > right) --last;
}

// ---- series pairs ----------------------------------------------------------

CSeriesPairSlots::TAlloc CSeriesPairSlots::Alloc() {
  // The lowest free slot wins, so with slots used, free, used the answer is series 3 and the group
  // keeps its size.
  for (std::size_t s = 0; s < m_slots.size(); ++s) {
    if (m_slots[s] == 0) {
      m_slots[s] = 1;
      return {static_cast<int>(2 * s + 1), false};
    }
  }
  m_slots.push_back(1);
  return {static_cast<int>(2 * (m_slots.size() - 1) + 1), true};
}

BOOL CSeriesPairSlots::Free(int first) {
  // Needed before the division: 0 would round to slot 0 and free a pair that was not named.
  if (first < 1) return FALSE;
  // Both series of a pair lead to its slot: 3 and 4 give slot 1.
  const std::size_t s = static_cast<std::size_t>((first - 1) / 2);
  if (s >= m_slots.size() || m_slots[s] == 0) return FALSE;
  // Only free slots at the end are dropped, since removing one in the middle would renumber the
  // series behind it. With slots used, free, used, freeing series 5 leaves one slot.
  m_slots[s] = 0;
  while (!m_slots.empty() && m_slots.back() == 0) m_slots.pop_back();
  return TRUE;
}

// ---- result windows --------------------------------------------------------

TScreenPoint NextInfoWindowPos(bool bAny, const TScreenRect& lastInfo, const TScreenRect& lastFit,
                               TScreenPoint chartTopLeft) {
  if (!bAny) return chartTopLeft;
  if (lastInfo.bottom >= lastFit.bottom) return {lastInfo.left, lastInfo.bottom};
  return {lastFit.left, lastFit.bottom};
}

// ---- texts -----------------------------------------------------------------

std::string ReadoutTitle(BOOL bExamine, BOOL bTangent) {
  if (bExamine && bTangent) return LoadStr(IDS_EXAMINE_TITLE) + LoadStr(IDS_EXAMINE_AND_TANGENT);
  if (bExamine) return LoadStr(IDS_EXAMINE_TITLE);
  // Also the title when neither mode is on.
  return LoadStr(IDS_TANGENT_TITLE);
}

namespace {

std::string SlopeUnit(const std::string& yUnit, const std::string& xUnit) {
  // A slope's unit needs both parts: "m" and "s" give " (m/s)", while one missing unit leaves the
  // whole part out.
  return !yUnit.empty() && !xUnit.empty() ? " (" + yUnit + "/" + xUnit + ")" : std::string();
}

std::string UnitPart(const std::string& unit) {
  return unit.empty() ? std::string() : " (" + unit + ")";
}

}  // namespace

std::string ReadoutHeaderText(BOOL bExamine, BOOL bTangent, const std::vector<TReadoutColumn>& ys,
                              const std::string& xUnit) {
  std::string text = LoadStr(IDS_EXAMINE_ROW_HEADER);
  for (const TReadoutColumn& y : ys) {
    text += "\r\n" + y.symbol;
    // Spaces stand where ReadoutPointText puts the value, and below where it puts the slope, so
    // the two layouts should be changed together.
    if (bExamine) text += ":    " + UnitPart(y.unit);
    text += "  ";
    if (bTangent) text += LoadStr(IDS_TANGENT_SLOPE) + "   " + SlopeUnit(y.unit, xUnit);
  }
  return text;
}

std::string ReadoutPointText(int row, BOOL bExamine, BOOL bTangent,
                             const std::vector<TReadoutColumn>& ys, const std::string& xUnit) {
  // The loaded string is itself the format, so it must take exactly one int.
  std::string text = FormatString(LoadStr(IDS_EXAMINE_ROW).c_str(), row + 1);
  for (const TReadoutColumn& y : ys) {
    text += "\r\n" + y.symbol;
    if (bExamine) text += ": " + y.value + UnitPart(y.unit);
    text += "  ";
    if (bTangent)
      text += LoadStr(IDS_TANGENT_SLOPE) + (y.slope.empty() ? std::string("   ") : y.slope) +
              SlopeUnit(y.unit, xUnit);
  }
  return text;
}

std::string IntegralText(int first, int last, const std::string& ySymbol,
                         const std::string& xSymbol, double area) {
  std::string text = FormatString(LoadStr(IDS_INTEGRAL_RANGE).c_str(), first + 1, last + 1);
  text += LoadStr(IDS_INTEGRAL_CURVE) + ySymbol + " " + xSymbol;
  text += LoadStr(IDS_INTEGRAL_VALUE);
  text += FormatDouble(area < 0.001 ? "%1.5E" : "%1.5f", area);
  return text;
}

std::string StatisticsText(const TStatisticsTexts& t) {
  std::string text = FormatString(LoadStr(IDS_STATS_RANGE).c_str(), t.first + 1, t.last + 1);
  text += LoadStr(IDS_STATS_CURVE) + t.ySymbol + " " + t.xSymbol;
  // Only the closing parenthesis is added here; the opening one has to come from the loaded
  // string.
  text += LoadStr(IDS_STATS_MIN) + t.minX + "," + t.minY + ")" +
          FormatString(LoadStr(IDS_STATS_MIN_ROW).c_str(), t.minRow + 1);
  text += LoadStr(IDS_STATS_MAX) + t.maxX + "," + t.maxY + ")" +
          FormatString(LoadStr(IDS_STATS_MAX_ROW).c_str(), t.maxRow + 1);
  text += LoadStr(IDS_STATS_MEAN) + t.mean;
  return text;
}

std::string FitCoefficientLine(int index, double value) {
  // Index 0 is A, so the ten coefficients FitCurveText allows end at J.
  const char letter = static_cast<char>('A' + index);
  if (std::fabs(value) < 1e-6) return FormatString("\r\n   %c: %1.4E", letter, value);
  return FormatString("\r\n   %c: %.5f", letter, value);
}

std::string FitCurveText(int first, int last, const std::string& ySymbol,
                         const std::string& xSymbol, int model, double dN, const double* coeffs) {
  std::string text = FormatString(LoadStr(IDS_FIT_RANGE).c_str(), first + 1, last + 1);
  text += LoadStr(IDS_FIT_CURVE) + ySymbol + "(y) " + xSymbol + "(x)";
  text += LoadStr(IDS_FIT_FUNCTION) + GetFitModelDisplay(model, dN) + "(" + GetFitModelName(model) + ")";
  text += LoadStr(IDS_FIT_PARAMS);
  // coeffs must hold at least this many values, and the lines below also read index 1 for a sine
  // and index 2 for a quadratic.
  const int n = std::min(GetFitParamCount(model, dN), 10);
  for (int k = 0; k < n; ++k) text += FitCoefficientLine(k, coeffs[k]);
  if (model == FIT_SINE) {
    // The factor turns coefficient B into the frequency, from which the period follows as 1 / f: B
    // = 10 gives about 1.59 and a period of about 0.628.
    const double f = coeffs[1] * 0.15915457091927682;
    text += FormatString(LoadStr(f < 1e-6 ? IDS_FIT_FREQ_EXP : IDS_FIT_FREQ).c_str(), f);
    const double period = 1.0 / f;
    text += FormatString(LoadStr(period < 1e-6 ? IDS_FIT_PERIOD_EXP : IDS_FIT_PERIOD).c_str(), period);
  } else if (model == FIT_QUADRATIC) {
    // C is at index 2, so a value of 4.9 is shown as 9.80000.
    text += FormatString("\r\ng=2C: %1.5f", 2 * coeffs[2]);
  }
  return text;
}
