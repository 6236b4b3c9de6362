/*
 * Turns a chart model's axis ranges and layout into pixel geometry, and derives from that the
 * ticks, their label texts and boxes, the margins the labels need, the area that newly appended
 * points touch, and clipped line segments. A geometry is a value built for the control or for a
 * scaled target. Any change to its plot rectangle or ranges has to be followed by Factors(), which
 * caches the pixels per axis unit. Ticks feed the label texts, those feed the label boxes, and the
 * boxes feed the margin fit, which loops because new margins change the plot's length and so the
 * ticks.
 */
#include "platform/chart/ChartGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/afx/Format.h"
#include "platform/chart/ChartModel.h"

namespace {

// Pixel coordinates are held within plus or minus 10,000,000, which fits a 32-bit LONG with room
// left for the pads and offsets added later.
constexpr double kPixelLimit = 1e7;
// The most significant digits a tick label shows in fixed text.
constexpr size_t kMostFixedDigits = 7;

// Linear map that takes vMin to p0 and vMax to p1; either range may run backwards. An empty or
// non-finite source range gives p0 instead of a division by zero.
double Map(double v, double vMin, double vMax, double p0, double p1) {
  const double span = vMax - vMin;
  if (span == 0 || !std::isfinite(span)) return p0;
  return p0 + (v - vMin) * (p1 - p0) / span;
}

// Grows `r` to cover the point with `pad` pixels on each side. The first point replaces whatever
// `r` held, so the caller must start with `any` false.
void Include(TChartRect& r, bool& any, double x, double y, LONG pad) {
  LONG px = RoundPixel(x), py = RoundPixel(y);
  if (!any) {
    r = {px - pad, py - pad, px + pad, py + pad};
    any = true;
    return;
  }
  r.left = std::min(r.left, px - pad);
  r.top = std::min(r.top, py - pad);
  r.right = std::max(r.right, px + pad);
  r.bottom = std::max(r.bottom, py + pad);
}

}  // namespace

// Rounds to the nearest pixel and clamps before the cast, so that a far-off or infinite coordinate
// cannot overflow LONG. The negated comparison is what sends NaN to the lower limit, since every
// comparison with NaN is false.
LONG RoundPixel(double v) {
  if (!(v > -kPixelLimit)) return static_cast<LONG>(-kPixelLimit);  // also NaN
  if (v > kPixelLimit) return static_cast<LONG>(kPixelLimit);
  return static_cast<LONG>(std::lround(v));
}

// Copies the rectangles and ranges out of the model, so later changes to the model do not show in
// the result. Factors() comes last because it reads both.
CChartGeometry CChartGeometry::ForControl(const CChartModel& model) {
  CChartGeometry g;
  const CChartPlot& plot = model.Plot();
  const CChartArea& a = plot.Area();
  g.m_frame = {0, 0, model.GetWidth(), model.GetHeight()};
  g.m_area = {a.GetLeft(), a.GetTop(), a.GetLeft() + a.GetWidth(), a.GetTop() + a.GetHeight()};
  g.m_plot = plot.PlotRect();
  g.m_xMin = plot.AxisX().GetMin();
  g.m_xMax = plot.AxisX().GetMax();
  g.m_yMin = plot.AxisY().GetMin();
  g.m_yMax = plot.AxisY().GetMax();
  g.m_y2Min = plot.AxisY2().GetMin();
  g.m_y2Max = plot.AxisY2().GetMax();
  g.Factors();
  return g;
}

// Lays the chart out in another rectangle, keeping the control's axis ranges. Only the distances
// from the edges are scaled; the area takes what is left of `target`. With a control 400 wide, an
// area from 10 to 390 and a scale of 2, the area lies 20 inside each side of the target, however
// wide that is.
CChartGeometry CChartGeometry::ForTarget(const CChartModel& model, const TChartRect& target,
                                         double scale) {
  CChartGeometry g = ForControl(model);
  // Zero, negative, NaN and infinite scales count as 1.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  g.m_scale = scale;
  const CChartArea& a = model.Plot().Area();
  const CChartMargins& m = model.Plot().Margins();
  // Distances of the area from the control's edges; before the control was
  // ever laid out, the settings' inset.
  double inL, inT, inR, inB;
  if (model.GetWidth() > 0 && model.GetHeight() > 0) {
    inL = a.GetLeft();
    inT = a.GetTop();
    inR = model.GetWidth() - (a.GetLeft() + a.GetWidth());
    inB = model.GetHeight() - (a.GetTop() + a.GetHeight());
  } else {
    inL = inT = inR = inB = model.Settings().inset;
  }
  auto s = [scale](double v) { return static_cast<LONG>(std::lround(v * scale)); };
  // The right and bottom edges are measured back from the target's own edges, so rounding of the
  // distances does not shift them away from the frame.
  g.m_frame = target;
  g.m_area = {target.left + s(inL), target.top + s(inT), target.right - s(inR),
              target.bottom - s(inB)};
  g.m_plot = {g.m_area.left + s(m.GetLeft()), g.m_area.top + s(m.GetTop()),
              g.m_area.right - s(m.GetRight()), g.m_area.bottom - s(m.GetBottom())};
  g.Factors();
  return g;
}

TChartMarginValues CChartGeometry::Margins() const {
  // The values stand in the order top, bottom, left, right.
  return {m_plot.top - m_area.top, m_area.bottom - m_plot.bottom, m_plot.left - m_area.left,
          m_area.right - m_plot.right};
}

// Returns a copy in which the automatic sides take `margins`, measured from the area's edges;
// fixed sides keep their place. The factors are computed again because the plot's size may have
// changed.
CChartGeometry CChartGeometry::WithAutoMargins(const CChartModel& model,
                                               const TChartMarginValues& margins) const {
  CChartGeometry g = *this;
  const CChartMargins& m = model.Plot().Margins();
  if (m.GetAutoLeft()) g.m_plot.left = m_area.left + margins.left;
  if (m.GetAutoRight()) g.m_plot.right = m_area.right - margins.right;
  if (m.GetAutoTop()) g.m_plot.top = m_area.top + margins.top;
  if (m.GetAutoBottom()) g.m_plot.bottom = m_area.bottom - margins.bottom;
  g.Factors();
  return g;
}

// Y runs from the plot's bottom to its top, so its factor is negative for a rising axis: bottom
// 300, top 100 and a range of 0 to 10 give -20 pixels per unit. An empty or non-finite range gives
// a factor of 0.
void CChartGeometry::Factors() {
  auto k = [](double p0, double p1, double vMin, double vMax) {
    const double span = vMax - vMin;
    return span == 0 || !std::isfinite(span) ? 0.0 : (p1 - p0) / span;
  };
  m_kx = k(m_plot.left, m_plot.right, m_xMin, m_xMax);
  m_ky = k(m_plot.bottom, m_plot.top, m_yMin, m_yMax);
  m_ky2 = k(m_plot.bottom, m_plot.top, m_y2Min, m_y2Max);
}

// The inverse mapping, worked out from the edges and not from the cached factor, which may be 0.
// With the plot from 100 to 300 and a range of 0 to 10, pixel 150 gives 2.5; a plot without width
// gives the axis minimum.
double CChartGeometry::PixelToX(double px) const {
  return Map(px, m_plot.left, m_plot.right, m_xMin, m_xMax);
}

double CChartGeometry::PixelToY(double py) const {
  return Map(py, m_plot.bottom, m_plot.top, m_yMin, m_yMax);
}

// The X axis is drawn at Y = 0 only when 0 lies strictly inside the first Y axis's range: -5 to 5
// puts it at zero, 0 to 10 on the plot's bottom edge. The ends are ordered first because an axis
// may run downwards.
LONG CChartGeometry::XAxisLine() const {
  const double lo = std::min(m_yMin, m_yMax), hi = std::max(m_yMin, m_yMax);
  return lo < 0 && 0 < hi ? RoundPixel(YToPixel(0)) : m_plot.bottom;
}

LONG CChartGeometry::YAxisLine() const {
  const double lo = std::min(m_xMin, m_xMax), hi = std::max(m_xMin, m_xMax);
  return lo < 0 && 0 < hi ? RoundPixel(XToPixel(0)) : m_plot.left;
}

// Bounds, inside the plot, of what drawing the points after `drawn` can touch in one group. Points
// are numbered from 1 while the arrays start at 0, hence the p - 1. An unknown group, or nothing
// new to show, gives the empty rectangle 0, 0, -1, -1.
TChartRect CChartGeometry::AppendBounds(const CChartModel& model, int group) const {
  TChartRect r;
  bool any = false;
  const CChartSeriesGroup* g = model.SeriesGroup(group);
  const TChartRect none{0, 0, -1, -1};
  if (!g) return none;
  const CChartData& data = g->Data();
  for (LONG s = 1; s <= data.GetSeriesCount(); ++s) {
    CChartData::TView v = data.View(s);
    // Hidden series and series whose points are all drawn add nothing.
    if (!v.shown || v.count <= v.drawn) continue;
    const CChartSeries* look = data.Series(s);
    const bool line = look->Line().GetStyle() != CHART_LINE_NONE;
    const bool mark = look->Marker().GetStyle() != CHART_MARK_NONE;
    if (!line && !mark) continue;
    LONG pad = 2;
    if (line) {
      const double width = look->Line().GetWidth() * m_scale;
      pad = std::max<LONG>(pad, static_cast<LONG>(std::ceil(width / 2.0)) + 2);
      // A lone point's dot (at least 3 pixels of the scale across) on the
      // plot's edge lies inside the frame's pixel, its whole size further.
      const LONG dot = std::max<LONG>(3, std::lround(std::max(3.0 * m_scale, width)));
      pad = std::max<LONG>(pad, dot + std::max<LONG>(1, std::lround(m_scale)));
    }
    if (mark) pad = std::max<LONG>(pad, static_cast<LONG>(std::ceil(look->Marker().GetSize() * m_scale / 2.0)) + 2);
    // The line to the first new point starts at the last drawn one; when
    // that one shares its pixel column with points before it, the column
    // is drawn anew from its first point.
    LONG from = std::max(v.first, line ? v.drawn : v.drawn + 1);
    if (line) {
      // The lower bound is tested before the arrays are read, so the walk back stops at the first
      // held point as well as at a missing one.
      auto valid = [&](LONG p) {
        return p >= v.first && !IsChartMissing(v.x[p - 1]) && !IsChartMissing(v.y[p - 1]);
      };
      if (from >= 1 && valid(from)) {
        const double column = ChartPixelColumn(XToPixel(v.x[from - 1]));
        while (valid(from - 1) && ChartPixelColumn(XToPixel(v.x[from - 2])) == column) --from;
      }
    }
    for (LONG p = std::max<LONG>(from, 1); p <= v.count; ++p) {
      double x = v.x[p - 1], y = v.y[p - 1];
      // A missing point has no pixel of its own, but the points on both sides of it still widen
      // the box.
      if (IsChartMissing(x) || IsChartMissing(y)) continue;
      Include(r, any, XToPixel(x), YToPixel(y), pad);
    }
  }
  if (!any) return none;
  // Clipping waits until all points are in: a line between two points outside the plot may cross
  // it, and the unclipped box covers that crossing.
  r.left = std::max(r.left, m_plot.left);
  r.top = std::max(r.top, m_plot.top);
  r.right = std::min(r.right, m_plot.right);
  r.bottom = std::min(r.bottom, m_plot.bottom);
  // A box wholly outside the plot comes out of the clipping without pixels and is returned as the
  // empty one.
  return r.HasPixels() ? r : none;
}

// Multiples of a step within the range, in rising order even when min is above max. An empty, NaN
// or infinite range, or a length that is not positive, gives no ticks and a `stepUsed` of 0.
std::vector<double> ChartTicks(double min, double max, double pixelLength, double minSpacingPx,
                               double step, double* stepUsed) {
  std::vector<double> ticks;
  if (stepUsed) *stepUsed = 0;
  double lo = std::min(min, max), hi = std::max(min, max);
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span) || !(pixelLength > 0)) return ticks;
  // A given step is kept unless it is not positive or would cut the range into more than 500
  // parts; then one of 1, 2, 5 or 10 times a power of ten is chosen. A range of 10 over 400 pixels
  // with 50 between ticks needs at least 1.25, so the step is 2.
  if (!(step > 0) || span / step > 500) {
    double raw = span * std::max(1.0, minSpacingPx) / pixelLength;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    step = p;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
      step = f * p;
      // The small tolerance keeps a round step that rounding errors put just below the need.
      if (step >= raw * (1 - 1e-9)) break;
    }
  }
  if (stepUsed) *stepUsed = step;
  // The slack of 1e-9 steps keeps ticks at the ends of the range: 0.3 / 0.1 comes out slightly
  // under 3, and floor alone would lose the tick at 0.3.
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  // Each tick is k times the step, so errors do not add up along the axis. The cap of 1000 also
  // ends the loop where k is so large that adding 1 no longer changes it.
  for (double k = first; k <= last && ticks.size() < 1000; k += 1) {
    double v = k * step;
    if (std::fabs(v) < step * 1e-9) v = 0;  // no "-0.00"
    ticks.push_back(v);
  }
  return ticks;
}

std::vector<double> ChartAxisTicks(const CChartModel& model, const CChartGeometry& g,
                                   const CChartAxis& axis, double* step) {
  const TChartSettings& s = model.Settings();
  // The axis is recognised by its address, so callers must pass the model's own axis; a copy of
  // the X axis would be treated as vertical.
  const bool horizontal = &axis == &model.Plot().AxisX();
  // The wanted spacing grows with the scale, so an enlarged target is not crowded with more ticks
  // than the control shows.
  return ChartTicks(axis.GetMin(), axis.GetMax(),
                    horizontal ? g.Plot().Width() : g.Plot().Height(),
                    (horizontal ? s.tickSpacingX : s.tickSpacingY) * g.Scale(), axis.GetTickStep(),
                    step);
}

// Gap and pad stay at least 1 pixel at small scales, so texts do not touch; the tick length may
// round to 0.
TChartSpacing ChartSpacing(const CChartModel& model, double scale) {
  TChartSpacing sp;
  sp.tick = static_cast<LONG>(std::lround(model.Settings().tickLength * scale));
  sp.gap = std::max<LONG>(1, static_cast<LONG>(std::lround(2 * scale)));
  sp.pad = std::max<LONG>(1, static_cast<LONG>(std::lround(3 * scale)));
  return sp;
}

namespace {

// Rounds a text size up to whole pixels, ignoring noise below 1e-9 so that 12.0000000001 stays 12.
LONG Ceil(double v) { return static_cast<LONG>(std::ceil(v - 1e-9)); }

bool IsVerticalShown(const CChartPlot& plot) {
  return plot.AxisY().GetVisible() || plot.AxisY2().GetVisible();
}

// The distance of the X label row below the plot: the ticks and the gap,
// and at least half a label's height where Y labels are centred on the
// plot's bottom edge.
LONG XLabelOffset(const CChartModel& model, const TChartSpacing& sp, LONG labelHeight) {
  const LONG off = sp.tick + sp.gap;
  if (!IsVerticalShown(model.Plot())) return off;
  // With ticks of 4, a gap of 2 and labels 15 high, the row starts 8 below the plot, not 6.
  return std::max(off, (labelHeight + 1) / 2);
}

}  // namespace

// Gives the labels that fit, in pixel order, with their boxes. Texts are made for all ticks
// together before any is dropped, so those kept share one format. A hidden axis has none.
std::vector<TChartLabel> ChartLabelLayout(const CChartModel& model, const CChartGeometry& g,
                                          const CChartAxis& axis, const ChartTextMeasure& measure) {
  const CChartPlot& plot = model.Plot();
  std::vector<TChartLabel> labels;
  if (!axis.GetVisible()) return labels;
  const bool horizontal = &axis == &plot.AxisX();
  const bool second = &axis == &plot.AxisY2();
  double step = 0;
  const std::vector<double> ticks = ChartAxisTicks(model, g, axis, &step);
  const std::vector<std::string> texts = ChartTickLabels(ticks, step);
  const TChartSpacing sp = ChartSpacing(model, g.Scale());
  const LONG off = sp.tick + sp.gap;
  const TChartRect& p = g.Plot();
  std::vector<TChartLabel> all;
  all.reserve(ticks.size());
  LONG height = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const TChartTextSize ts = measure(texts[i], false);
    const LONG w = Ceil(ts.width), h = Ceil(ts.height);
    height = std::max(height, h);
    TChartLabel label{ticks[i], texts[i], {}};
    if (horizontal) {
      const LONG x = RoundPixel(g.XToPixel(ticks[i]));
      // The top is not known until the tallest label is measured; until then the box's bottom
      // holds the label's height. Adding w after taking w / 2 keeps the full width when it is odd.
      label.box = {x - w / 2, 0, x - w / 2 + w, h};
    } else {
      const LONG y = RoundPixel(second ? g.Y2ToPixel(ticks[i]) : g.YToPixel(ticks[i]));
      // Labels of the first Y axis end at the offset left of the plot; those of the second start
      // at the offset right of it.
      const LONG left = second ? p.right + off : p.left - off - w;
      label.box = {left, y - h / 2, left + w, y - h / 2 + h};
    }
    all.push_back(std::move(label));
  }
  if (horizontal) {
    const LONG top = p.bottom + XLabelOffset(model, sp, height);
    for (TChartLabel& l : all) {
      const LONG h = l.box.bottom;
      l.box.top = top;
      l.box.bottom = top + h;
    }
  }
  // Along the axis in pixel order (an axis may run either way).
  auto along = [horizontal](const TChartLabel& l) { return horizontal ? l.box.left : l.box.top; };
  std::stable_sort(all.begin(), all.end(),
                   [&](const TChartLabel& a, const TChartLabel& b) { return along(a) < along(b); });
  for (TChartLabel& l : all) {
    if (!labels.empty()) {
      const TChartRect& last = labels.back().box;
      const LONG room = horizontal ? l.box.left - last.right : l.box.top - last.bottom;
      // A label closer than the pad to the last kept one is dropped. With a pad of 3 and boxes
      // 0-20, 22-42 and 44-64, the middle one goes, and the third is then measured against the
      // first.
      if (room < sp.pad) continue;
    }
    labels.push_back(std::move(l));
  }
  return labels;
}

namespace {

// One measurement of the margins the labels and titles need in the plot of `g`. Each side starts
// at the pad and takes the largest demand, not their sum, so the order of the axes does not
// matter.
TChartMarginValues FitOnce(const CChartModel& model, const CChartGeometry& g,
                           const ChartTextMeasure& measure) {
  const CChartPlot& plot = model.Plot();
  const TChartSpacing sp = ChartSpacing(model, g.Scale());
  const TChartRect& p = g.Plot();
  const LONG off = sp.tick + sp.gap;
  TChartMarginValues m{sp.pad, sp.pad, sp.pad, sp.pad};
  auto grow = [](LONG& field, LONG v) { field = std::max(field, v); };
  auto titleHeight = [&](const CChartAxis& a) -> LONG {
    if (a.GetTitle().empty()) return 0;
    return sp.gap + Ceil(measure(a.GetTitle(), true).height);
  };
  // Every label's height: the font's, also where an axis has no ticks.
  const LONG height = Ceil(measure("0", false).height);
  const CChartAxis& ax = plot.AxisX();
  if (ax.GetVisible()) {
    // The label row's height is reserved even when the axis has no ticks.
    LONG below = XLabelOffset(model, sp, height) + height;
    for (const TChartLabel& l : ChartLabelLayout(model, g, ax, measure)) {
      // The end labels, centred on their ticks, stay inside the area.
      grow(m.left, p.left - l.box.left + sp.pad);
      grow(m.right, l.box.right - p.right + sp.pad);
      below = std::max(below, l.box.bottom - p.bottom);
    }
    grow(m.bottom, below + titleHeight(ax) + sp.pad);
  }
  auto vertical = [&](const CChartAxis& a, LONG& side) {
    if (!a.GetVisible()) return;
    LONG width = 0;
    for (const TChartLabel& l : ChartLabelLayout(model, g, a, measure)) {
      width = std::max(width, l.box.Width());
      // The top and bottom labels are centred on the plot's edges.
      grow(m.top, p.top - l.box.top + sp.pad);
      grow(m.bottom, l.box.bottom - p.bottom + sp.pad);
    }
    // A side margin holds the ticks and gap, the widest label, the title's height and the pad,
    // counted outwards from the plot.
    grow(side, off + width + titleHeight(a) + sp.pad);
  };
  vertical(plot.AxisY(), m.left);
  vertical(plot.AxisY2(), m.right);
  return m;
}

}  // namespace

// Gives the margins to pass to WithAutoMargins. They only grow between rounds, because wider
// margins can bring fewer ticks and narrower labels, and following those back would let the result
// swing between two sizes.
TChartMarginValues ChartFitMargins(const CChartModel& model, const CChartGeometry& g,
                                   const ChartTextMeasure& measure) {
  const CChartMargins& mm = model.Plot().Margins();
  // The ticks depend on the plot's length and so on the margins: measure
  // again in the plot the last measurement gives, growing only, until its
  // labels fit. Growing ends: the margins cannot pass the area's size.
  const TChartRect& a = g.Area();
  // An area without height or width limits the growth to 0.
  auto limit = [](LONG v, LONG most) { return std::min(v, std::max<LONG>(0, most)); };
  TChartMarginValues fit = FitOnce(model, g, measure);
  for (int round = 0; round < 32; ++round) {
    const TChartMarginValues again = FitOnce(model, g.WithAutoMargins(model, fit), measure);
    bool grew = false;
    // A fixed side neither grows nor keeps the loop running. If the left margin is 30 and the next
    // rounds ask for 36 and then 34, it becomes 36 and the 34 is ignored.
    auto take = [&](LONG& field, LONG v, BOOL automatic, LONG most) {
      v = limit(v, most);
      if (!automatic || v <= field) return;
      field = v;
      grew = true;
    };
    take(fit.top, again.top, mm.GetAutoTop(), a.Height());
    take(fit.bottom, again.bottom, mm.GetAutoBottom(), a.Height());
    take(fit.left, again.left, mm.GetAutoLeft(), a.Width());
    take(fit.right, again.right, mm.GetAutoRight(), a.Width());
    if (!grew) break;
  }
  // The fixed margins keep their values.
  const TChartMarginValues now = g.Margins();
  if (!mm.GetAutoTop()) fit.top = now.top;
  if (!mm.GetAutoBottom()) fit.bottom = now.bottom;
  if (!mm.GetAutoLeft()) fit.left = now.left;
  if (!mm.GetAutoRight()) fit.right = now.right;
  return fit;
}

namespace {

// Reads back a label written by FormatString (fixed or exponent form).
bool ReadLabel(const std::string& text, double& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  // The whole text has to be a number: trailing characters, or a value out of range for double,
  // fail.
  auto [end, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && end == e;
}

// The minus sign is not counted, so -100 and 100 weigh the same when the forms are compared.
size_t DigitsLength(const std::string& text) {
  return !text.empty() && text[0] == '-' ? text.size() - 1 : text.size();
}

// "2.5e+007" as "2.5e7", "1e-006" as "1e-6": the exponent without its sign
// when positive and without leading zeros.
std::string ShortExponent(std::string text) {
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  size_t digits = e + 1;
  std::string sign;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
    if (text[digits] == '-') sign = "-";
    ++digits;
  }
  while (digits + 1 < text.size() && text[digits] == '0') ++digits;
  // The zero stripping before this leaves the last digit, so "1e+000" becomes "1e0".
  return text.substr(0, e + 1) + sign + text.substr(digits);
}

// The significant digits of a fixed text: from the first digit that is not
// 0; the zeros that end a whole number are not counted, decimals are.
size_t SignificantDigits(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  size_t end = digits.size();
  if (text.find('.') == std::string::npos)
    while (end > first + 1 && digits[end - 1] == '0') --end;
  // "0.0050" counts 2 digits, "12.50" counts 4 and "1200" counts 2; a text of zeros has returned 0
  // above.
  return end - first;
}

}  // namespace

// Writes all ticks of an axis in one form, fixed or exponent, with one number of decimals. The
// shortest precision that tells the ticks apart is looked for, and fixed text is preferred while
// it stays readable. Without a usable step, 0 stands for it and the values are judged by their own
// size.
std::vector<std::string> ChartTickLabels(const std::vector<double>& ticks, double step) {
  step = std::fabs(step);
  if (!(step > 0) || !std::isfinite(step)) step = 0;
  std::vector<double> values(ticks);
  for (double& v : values)
    if (v == 0 || (step > 0 && std::fabs(v) < step * 1e-9)) v = 0;  // no "-0"
  auto write = [&](const char* format, int digits) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (double v : values)
      texts.push_back(v == 0 ? std::string("0") : ShortExponent(FormatString(format, digits, v)));
    return texts;
  };
  // Every text reads back as its tick within a small part of the step, and
  // no two neighbours read the same.
  auto faithful = [&](const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      double back = 0;
      if (!ReadLabel(texts[i], back)) return false;
      // With a step of 0.5 a label may be off by 0.0005; without a step the allowance is a
      // billionth of the value.
      const double tolerance = step > 0 ? step * 1e-3 : std::fabs(values[i]) * 1e-9;
      if (std::fabs(back - values[i]) > tolerance) return false;
      if (i > 0 && texts[i] == texts[i - 1]) return false;
    }
    return true;
  };
  auto longest = [](const std::vector<std::string>& texts) {
    size_t n = 0;
    for (const std::string& t : texts) n = std::max(n, DigitsLength(t));
    return n;
  };
  int decimals = 0;
  // Decimals are counted by multiplying the step by ten until it is whole: 0.25, 2.5, 25 gives 2.
  // Ten is the most.
  if (step > 0) {
    double scaled = step;
    // Relative to the step: a step of 1e-6 is no whole number either.
    while (decimals < 10 && std::fabs(scaled - std::round(scaled)) > 1e-6 * scaled) {
      scaled *= 10;
      ++decimals;
    }
  }
  std::vector<std::string> fixed = write("%.*f", decimals);
  bool fixedOk = faithful(fixed);
  // More digits than a reader takes in at a glance: the exponent form.
  for (const std::string& t : fixed)
    if (SignificantDigits(t) > kMostFixedDigits) fixedOk = false;
  // Fixed text of up to 8 characters wins without trying the exponent form.
  if (fixedOk && longest(fixed) <= 8) return fixed;
  std::vector<std::string> exponent;
  // The first precision at which every label is faithful is taken, so 25000000 becomes "2.5e7" and
  // not "2e7". If none is, the text with 15 decimals stays.
  for (int digits = 0; digits <= 15; ++digits) {
    exponent = write("%.*e", digits);
    if (faithful(exponent)) break;
  }
  // Longer fixed text is kept only when the exponent form is no shorter. Ticks 0, 100000000 and
  // 200000000 need 9 characters against 3 for "1e8", so the exponent form is returned.
  if (fixedOk && longest(fixed) <= longest(exponent)) return fixed;
  return exponent;
}

std::string ChartTickLabel(double value, double step) {
  // One value always yields one text, so front() has an element. The form is chosen for this value
  // alone and may differ from its label on an axis: 10000000 stays fixed here, but beside
  // 100000000 it becomes "1e7".
  return ChartTickLabels({value}, step).front();
}

// Cuts the segment to the rectangle, edges included. Returns false when no part lies inside, and
// then leaves the end points as they were.
bool ClipChartSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                      double right, double bottom) {
  // Liang-Barsky.
  const double dx = x1 - x0, dy = y1 - y0;
  // t runs from 0 at the first point to 1 at the second; t0 and t1 enclose the part still inside.
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge, so it is either wholly outside it or not limited by
    // it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge and can only raise t0; a positive one
    // means it leaves and can only lower t1. From (-10, 5) to (10, 5) in a box 0 to 8 wide and 0
    // to 10 high, t0 becomes 0.5 and t1 0.9, giving x from 0 to 8.
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ox = x0, oy = y0;
  // An end that was not cut keeps its exact coordinates, free of rounding from the interpolation.
  if (t1 < 1) {
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
  }
  if (t0 > 0) {
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
  }
  return true;
}
