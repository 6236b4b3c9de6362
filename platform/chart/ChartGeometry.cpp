#include "platform/chart/ChartGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/afx/Format.h"
#include "platform/chart/ChartModel.h"

namespace {

constexpr double kPixelLimit = 1e7;

double Map(double v, double vMin, double vMax, double p0, double p1) {
  const double span = vMax - vMin;
  if (span == 0 || !std::isfinite(span)) return p0;
  return p0 + (v - vMin) * (p1 - p0) / span;
}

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

LONG RoundPixel(double v) {
  if (!(v > -kPixelLimit)) return static_cast<LONG>(-kPixelLimit);  // also NaN
  if (v > kPixelLimit) return static_cast<LONG>(kPixelLimit);
  return static_cast<LONG>(std::lround(v));
}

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

CChartGeometry CChartGeometry::ForTarget(const CChartModel& model, const TChartRect& target,
                                         double scale) {
  CChartGeometry g = ForControl(model);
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
  g.m_frame = target;
  g.m_area = {target.left + s(inL), target.top + s(inT), target.right - s(inR),
              target.bottom - s(inB)};
  g.m_plot = {g.m_area.left + s(m.GetLeft()), g.m_area.top + s(m.GetTop()),
              g.m_area.right - s(m.GetRight()), g.m_area.bottom - s(m.GetBottom())};
  g.Factors();
  return g;
}

TChartMarginValues CChartGeometry::Margins() const {
  return {m_plot.top - m_area.top, m_area.bottom - m_plot.bottom, m_plot.left - m_area.left,
          m_area.right - m_plot.right};
}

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

void CChartGeometry::Factors() {
  auto k = [](double p0, double p1, double vMin, double vMax) {
    const double span = vMax - vMin;
    return span == 0 || !std::isfinite(span) ? 0.0 : (p1 - p0) / span;
  };
  m_kx = k(m_plot.left, m_plot.right, m_xMin, m_xMax);
  m_ky = k(m_plot.bottom, m_plot.top, m_yMin, m_yMax);
  m_ky2 = k(m_plot.bottom, m_plot.top, m_y2Min, m_y2Max);
}

double CChartGeometry::PixelToX(double px) const {
  return Map(px, m_plot.left, m_plot.right, m_xMin, m_xMax);
}

double CChartGeometry::PixelToY(double py) const {
  return Map(py, m_plot.bottom, m_plot.top, m_yMin, m_yMax);
}

LONG CChartGeometry::XAxisLine() const {
  const double lo = std::min(m_yMin, m_yMax), hi = std::max(m_yMin, m_yMax);
  return lo < 0 && 0 < hi ? RoundPixel(YToPixel(0)) : m_plot.bottom;
}

LONG CChartGeometry::YAxisLine() const {
  const double lo = std::min(m_xMin, m_xMax), hi = std::max(m_xMin, m_xMax);
  return lo < 0 && 0 < hi ? RoundPixel(XToPixel(0)) : m_plot.left;
}

TChartRect CChartGeometry::AppendBounds(const CChartModel& model, int group) const {
  TChartRect r;
  bool any = false;
  const CChartSeriesGroup* g = model.SeriesGroup(group);
  const TChartRect none{0, 0, -1, -1};
  if (!g) return none;
  const CChartData& data = g->Data();
  for (LONG s = 1; s <= data.GetSeriesCount(); ++s) {
    CChartData::TView v = data.View(s);
    if (!v.shown || v.count <= v.drawn) continue;
    const CChartSeries* look = data.Series(s);
    const bool line = look->Line().GetStyle() != CHART_LINE_NONE;
    const bool mark = look->Marker().GetStyle() != CHART_MARK_NONE;
    if (!line && !mark) continue;
    LONG pad = 2;
    if (line) pad = std::max<LONG>(pad, static_cast<LONG>(std::ceil(look->Line().GetWidth() * m_scale / 2.0)) + 2);
    if (mark) pad = std::max<LONG>(pad, static_cast<LONG>(std::ceil(look->Marker().GetSize() * m_scale / 2.0)) + 2);
    // The line to the first new point starts at the last drawn one; when
    // that one shares its pixel column with points before it, the column
    // is drawn anew from its first point.
    LONG from = std::max(v.first, line ? v.drawn : v.drawn + 1);
    if (line) {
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
      if (IsChartMissing(x) || IsChartMissing(y)) continue;
      Include(r, any, XToPixel(x), YToPixel(y), pad);
    }
  }
  if (!any) return none;
  r.left = std::max(r.left, m_plot.left);
  r.top = std::max(r.top, m_plot.top);
  r.right = std::min(r.right, m_plot.right);
  r.bottom = std::min(r.bottom, m_plot.bottom);
  return r.HasPixels() ? r : none;
}

std::vector<double> ChartTicks(double min, double max, double pixelLength, double minSpacingPx,
                               double step, double* stepUsed) {
  std::vector<double> ticks;
  if (stepUsed) *stepUsed = 0;
  double lo = std::min(min, max), hi = std::max(min, max);
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span) || !(pixelLength > 0)) return ticks;
  if (!(step > 0) || span / step > 500) {
    double raw = span * std::max(1.0, minSpacingPx) / pixelLength;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    step = p;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
      step = f * p;
      if (step >= raw * (1 - 1e-9)) break;
    }
  }
  if (stepUsed) *stepUsed = step;
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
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
  const bool horizontal = &axis == &model.Plot().AxisX();
  return ChartTicks(axis.GetMin(), axis.GetMax(),
                    horizontal ? g.Plot().Width() : g.Plot().Height(),
                    (horizontal ? s.tickSpacingX : s.tickSpacingY) * g.Scale(), axis.GetTickStep(),
                    step);
}

TChartSpacing ChartSpacing(const CChartModel& model, double scale) {
  TChartSpacing sp;
  sp.tick = static_cast<LONG>(std::lround(model.Settings().tickLength * scale));
  sp.gap = std::max<LONG>(1, static_cast<LONG>(std::lround(2 * scale)));
  sp.pad = std::max<LONG>(1, static_cast<LONG>(std::lround(3 * scale)));
  return sp;
}

namespace {

LONG Ceil(double v) { return static_cast<LONG>(std::ceil(v - 1e-9)); }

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
  const CChartAxis& ax = plot.AxisX();
  if (ax.GetVisible()) {
    double step = 0;
    const std::vector<double> ticks = ChartAxisTicks(model, g, ax, &step);
    const std::vector<std::string> labels = ChartTickLabels(ticks, step);
    double height = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      const TChartTextSize ts = measure(labels[i], false);
      height = std::max(height, ts.height);
      const double x = g.XToPixel(ticks[i]);
      // The end labels, centred on their ticks, stay inside the area.
      grow(m.left, Ceil(ts.width / 2 - (x - p.left)) + sp.pad);
      grow(m.right, Ceil(x + ts.width / 2 - p.right) + sp.pad);
    }
    grow(m.bottom, off + Ceil(height) + titleHeight(ax) + sp.pad);
  }
  auto vertical = [&](const CChartAxis& a, LONG& side) {
    if (!a.GetVisible()) return;
    double step = 0;
    const std::vector<double> ticks = ChartAxisTicks(model, g, a, &step);
    const std::vector<std::string> labels = ChartTickLabels(ticks, step);
    double width = 0, height = 0;
    for (const std::string& t : labels) {
      const TChartTextSize ts = measure(t, false);
      width = std::max(width, ts.width);
      height = std::max(height, ts.height);
    }
    grow(side, off + Ceil(width) + titleHeight(a) + sp.pad);
    // The top and bottom labels are centred on the plot's edges.
    grow(m.top, Ceil(height / 2) + sp.pad);
    grow(m.bottom, Ceil(height / 2) + sp.pad);
  };
  vertical(plot.AxisY(), m.left);
  vertical(plot.AxisY2(), m.right);
  return m;
}

}  // namespace

TChartMarginValues ChartFitMargins(const CChartModel& model, const CChartGeometry& g,
                                   const ChartTextMeasure& measure) {
  // The ticks depend on the plot's length and so on the margins: measure
  // again in the plot the first measurement gives, keeping the larger.
  TChartMarginValues fit = FitOnce(model, g, measure);
  for (int pass = 0; pass < 2; ++pass) {
    const TChartMarginValues again = FitOnce(model, g.WithAutoMargins(model, fit), measure);
    if (again == fit) break;
    fit.top = std::max(fit.top, again.top);
    fit.bottom = std::max(fit.bottom, again.bottom);
    fit.left = std::max(fit.left, again.left);
    fit.right = std::max(fit.right, again.right);
  }
  // The fixed margins keep their values.
  const TChartMarginValues now = g.Margins();
  const CChartMargins& mm = model.Plot().Margins();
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
  auto [end, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && end == e;
}

size_t DigitsLength(const std::string& text) {
  return !text.empty() && text[0] == '-' ? text.size() - 1 : text.size();
}

}  // namespace

std::vector<std::string> ChartTickLabels(const std::vector<double>& ticks, double step) {
  step = std::fabs(step);
  if (!(step > 0) || !std::isfinite(step)) step = 0;
  std::vector<double> values(ticks);
  for (double& v : values)
    if (v == 0 || (step > 0 && std::fabs(v) < step * 1e-9)) v = 0;  // no "-0"
  auto write = [&](const char* format, int digits) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (double v : values) texts.push_back(v == 0 ? std::string("0") : FormatString(format, digits, v));
    return texts;
  };
  // Every text reads back as its tick within a small part of the step, and
  // no two neighbours read the same.
  auto faithful = [&](const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      double back = 0;
      if (!ReadLabel(texts[i], back)) return false;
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
  if (step > 0) {
    double scaled = step;
    // Relative to the step: a step of 1e-6 is no whole number either.
    while (decimals < 10 && std::fabs(scaled - std::round(scaled)) > 1e-6 * scaled) {
      scaled *= 10;
      ++decimals;
    }
  }
  std::vector<std::string> fixed = write("%.*f", decimals);
  const bool fixedOk = faithful(fixed);
  if (fixedOk && longest(fixed) <= 8) return fixed;
  std::vector<std::string> exponent;
  for (int digits = 0; digits <= 15; ++digits) {
    exponent = write("%.*e", digits);
    if (faithful(exponent)) break;
  }
  if (fixedOk && longest(fixed) <= longest(exponent)) return fixed;
  return exponent;
}

std::string ChartTickLabel(double value, double step) {
  return ChartTickLabels({value}, step).front();
}

bool ClipChartSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                      double right, double bottom) {
  // Liang-Barsky.
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ox = x0, oy = y0;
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
