#include "platform/chart/ChartRenderer.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

wxColour Colour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

wxRect ToWx(const TChartRect& r) {
  return wxRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

int Scaled(double v, double scale) { return std::max(1, static_cast<int>(std::lround(v * scale))); }

// Fonts follow the picture's scale as lines do: the toolkit draws a font's
// points at the screen's resolution on every context, a printer's too, so
// a chart printed at 300 dpi had labels of about 2.4 pt.
wxFont MakeFont(const TChartFont& f, double scale) {
  wxFontInfo info(f.pointSize * scale);
  info.FaceName(wxString::FromUTF8(f.face));
  if (f.bold) info.Bold();
  return wxFont(info);
}

wxPenStyle GridPenStyle(short style) {
  switch (style) {
    case CHART_GRID_DASHED: return wxPENSTYLE_SHORT_DASH;
    case CHART_GRID_DOTTED: return wxPENSTYLE_DOT;
    default: return wxPENSTYLE_SOLID;
  }
}

// Texts measured as `dc` draws them, in the settings' label and title
// fonts: the margins are fitted and the labels placed with this one measure.
ChartTextMeasure DcMeasure(wxDC& dc, const TChartSettings& s, double scale) {
  return [&dc, label = MakeFont(s.labelFont, scale), title = MakeFont(s.titleFont, scale)](
             const std::string& text, bool isTitle) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxString::FromUTF8(text), &w, &h, nullptr, nullptr,
                     isTitle ? &title : &label);
    return TChartTextSize{static_cast<double>(w), static_cast<double>(h)};
  };
}

// DcMeasure through kept sizes, where there are: those of the screen's
// scale only (a print measures in fonts of its own scale).
ChartTextMeasure Measure(wxDC& dc, const TChartSettings& s, double scale, CChartTextSizes* sizes) {
  if (sizes == nullptr || scale != 1.0) return DcMeasure(dc, s, scale);
  return [&dc, &s, sizes](const std::string& text, bool isTitle) {
    return sizes->Measure(dc, s, text, isTitle);
  };
}

bool Overlaps(const TChartRect& a, double l, double t, double r, double b) {
  return !(r < a.left || l > a.right || b < a.top || t > a.bottom);
}

class CDrawing {
 public:
  CDrawing(wxDC& dc, const CChartModel& model, const CChartGeometry& g, const TChartRect* clip,
           CChartTextSizes* sizes)
      : m_dc(dc), m_model(model), m_g(g), m_s(model.Settings()), m_clip(clip), m_sizes(sizes) {}

  void Run() {
    SetClip();
    Background();
    Grid();
    // Curves stay inside the plot.
    m_dc.SetClippingRegion(ToWx(m_g.Plot()));
    m_gc = m_dc.GetGraphicsContext();
    std::unique_ptr<wxGraphicsContext> own;
    if (!m_gc) {
      // A printer's context: a graphics context over it, clipped alike.
      own.reset(wxGraphicsContext::CreateFromUnknownDC(m_dc));
      m_gc = own.get();
      if (m_gc) {
        TChartRect c = m_g.Plot();
        if (m_clip) {
          c.left = std::max(c.left, m_clip->left);
          c.top = std::max(c.top, m_clip->top);
          c.right = std::min(c.right, m_clip->right);
          c.bottom = std::min(c.bottom, m_clip->bottom);
        }
        m_gc->Clip(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
      }
    }
    if (m_gc) {
      // Positions are placed on pixel centres here, for every pen width.
      const bool offset = m_gc->OffsetEnabled();
      m_gc->DisableOffset();
      m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
      for (int group = 1; group <= CChartModel::kGroupCount; ++group) Curves(group, true);
      m_gc->EnableOffset(offset);
      m_gc = nullptr;
    }
    own.reset();
    // Markers, and the context's own pen and brush again after the
    // graphics context's were changed underneath it.
    m_dc.SetPen(*wxBLACK_PEN);
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int group = 1; group <= CChartModel::kGroupCount; ++group) Curves(group, false);
    SetClip();
    Axes();
    Cursors();
    Titles();
    m_dc.DestroyClippingRegion();
  }

 private:
  void SetClip() {
    m_dc.DestroyClippingRegion();
    if (m_clip) m_dc.SetClippingRegion(ToWx(*m_clip));
  }

  bool Visible(double l, double t, double r, double b) const {
    return !m_clip || Overlaps(*m_clip, l, t, r, b);
  }
  // A vertical or horizontal line of `width` pixels through x (or y) that
  // reaches into the part drawn.
  bool VisibleColumn(LONG x, LONG top, LONG bottom, int width) const {
    return Visible(x - width, top, x + width, bottom);
  }
  bool VisibleRow(LONG y, LONG left, LONG right, int width) const {
    return Visible(left, y - width, right, y + width);
  }
  // The part drawn lies inside the plot's frame, more than `inset` pixels
  // clear of it. A part drawing of added points usually does: no tick
  // label shows there (labels lie outside the frame, X below, Y left, the
  // second Y right), nor a title in an automatic margin (the margin was
  // measured to hold it), so they are neither laid out nor measured.
  bool ClipInsidePlot(LONG inset = 0) const {
    const TChartRect& p = m_g.Plot();
    return m_clip && m_clip->left > p.left + inset && m_clip->right < p.right - inset &&
           m_clip->top > p.top + inset && m_clip->bottom < p.bottom - inset;
  }

  void Background() {
    const TChartRect& f = m_g.Frame();
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(Colour(m_s.background)));
    m_dc.DrawRectangle(f.left, f.top, f.Width(), f.Height());
    if (m_model.GetBorder()) {
      m_dc.SetPen(wxPen(Colour(m_s.border), Scaled(1, m_g.Scale())));
      m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
      m_dc.DrawRectangle(f.left, f.top, f.Width(), f.Height());
    }
    const TChartRect& p = m_g.Plot();
    if (p.IsEmpty()) return;
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(Colour(m_s.plotBackground)));
    m_dc.DrawRectangle(ToWx(p));
  }

  void Grid() {
    const TChartRect& p = m_g.Plot();
    if (p.IsEmpty()) return;
    const CChartPlot& plot = m_model.Plot();
    const CChartAxis& ax = plot.AxisX();
    if (ax.GetVisible() && ax.GetGridVisible()) {
      TGridLines lines(*this, ax);
      for (double v : XTicks()) {
        const LONG x = RoundPixel(m_g.XToPixel(v));
        if (VisibleColumn(x, p.top, p.bottom, lines.width)) lines.Column(x, p.top, p.bottom);
      }
    }
    const CChartAxis& ay = plot.AxisY();
    if (ay.GetVisible() && ay.GetGridVisible()) {
      TGridLines lines(*this, ay);
      for (double v : YTicks(ay)) {
        const LONG y = RoundPixel(m_g.YToPixel(v));
        if (VisibleRow(y, p.left, p.right, lines.width)) lines.Row(y, p.left, p.right);
      }
    }
    // Two sets of lines at unrelated heights read as noise: the second Y
    // axis has its grid only while the first is hidden.
    const CChartAxis& ay2 = plot.AxisY2();
    if (!ay.GetVisible() && ay2.GetVisible() && ay2.GetGridVisible()) {
      TGridLines lines(*this, ay2);
      for (double v : YTicks(ay2)) {
        const LONG y = RoundPixel(m_g.Y2ToPixel(v));
        if (VisibleRow(y, p.left, p.right, lines.width)) lines.Row(y, p.left, p.right);
      }
    }
  }

  // The grid lines of one axis. Dotted lines (the shipped look) are dots
  // of twice the pen's width every four widths, from the plot's edge, on
  // whole pixels, all of them in one fill of the context's graphics
  // context: the pen's dash pattern drew them dot by dot, a third of a
  // full drawing. Other styles, and contexts without a graphics context,
  // go through the pen.
  struct TGridLines {
    TGridLines(CDrawing& d, const CChartAxis& axis) : drawing(d) {
      width = d.SetGridPen(axis);
      wxGraphicsContext* gc = d.m_dc.GetGraphicsContext();
      if (axis.GetGridStyle() == CHART_GRID_DOTTED && gc != nullptr) {
        m_gc = gc;
        m_dots = gc->CreatePath();
        m_colour = Colour(axis.GetGridColor());
      }
    }
    ~TGridLines() {
      if (!m_gc) return;
      const bool offset = m_gc->OffsetEnabled();
      m_gc->DisableOffset();
      m_gc->SetPen(wxNullGraphicsPen);
      m_gc->SetBrush(m_gc->CreateBrush(wxBrush(m_colour)));
      const wxAntialiasMode antialias = m_gc->GetAntialiasMode();
      m_gc->SetAntialiasMode(wxANTIALIAS_NONE);  // whole pixels: the same pixels
      m_gc->FillPath(m_dots, wxWINDING_RULE);
      m_gc->SetAntialiasMode(antialias);
      m_gc->EnableOffset(offset);
      // The context's own pen and brush again.
      drawing.m_dc.SetPen(*wxBLACK_PEN);
      drawing.m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    }
    void Column(LONG x, LONG top, LONG bottom) {
      if (!m_gc) {
        drawing.m_dc.DrawLine(x, top, x, bottom);
        return;
      }
      const double across = x - width / 2;
      const TChartRect* clip = drawing.m_clip;
      for (LONG y = First(top, clip ? clip->top : top); y < bottom && (!clip || y <= clip->bottom);
           y += 4 * width)
        m_dots.AddRectangle(across, y, width, std::min<LONG>(2 * width, bottom - y));
    }
    void Row(LONG y, LONG left, LONG right) {
      if (!m_gc) {
        drawing.m_dc.DrawLine(left, y, right, y);
        return;
      }
      const double across = y - width / 2;
      const TChartRect* clip = drawing.m_clip;
      for (LONG x = First(left, clip ? clip->left : left); x < right && (!clip || x <= clip->right);
           x += 4 * width)
        m_dots.AddRectangle(x, across, std::min<LONG>(2 * width, right - x), width);
    }
    // The first dot that reaches `from`, of the dots from `start` on.
    LONG First(LONG start, LONG from) const {
      const LONG period = 4 * width;
      if (from - 2 * width < start) return start;
      return start + (from - 2 * width - start) / period * period;
    }
    CDrawing& drawing;
    int width = 1;
    wxGraphicsContext* m_gc = nullptr;
    wxGraphicsPath m_dots;
    wxColour m_colour;
  };

  // Returns the pen's width.
  int SetGridPen(const CChartAxis& axis) {
    const int width = Scaled(axis.GetGridWidth(), m_g.Scale());
    wxPen pen(Colour(axis.GetGridColor()), width, GridPenStyle(axis.GetGridStyle()));
    m_dc.SetPen(pen);
    return width;
  }

  std::vector<double> XTicks(double* step = nullptr) const {
    return ChartAxisTicks(m_model, m_g, m_model.Plot().AxisX(), step);
  }

  std::vector<double> YTicks(const CChartAxis& a, double* step = nullptr) const {
    return ChartAxisTicks(m_model, m_g, a, step);
  }

  // ------------------------------------------------------------ curves

  // Lines (through the graphics context) or markers of every shown series.
  void Curves(int group, bool lines) {
    const CChartSeriesGroup* g = m_model.SeriesGroup(group);
    const CChartData& data = g->Data();
    for (LONG s = 1; s <= data.GetSeriesCount(); ++s) {
      CChartData::TView v = data.View(s);
      if (!v.shown || v.count < v.first) continue;
      const CChartSeries& look = *data.Series(s);
      if (lines && look.Line().GetStyle() != CHART_LINE_NONE) Line(data, s, v, look.Line());
      if (!lines && look.Marker().GetStyle() != CHART_MARK_NONE) Markers(v, look.Marker());
    }
  }

  // A pixel column whose points span more rows than this (and that holds
  // three points or more) is drawn as one bar of the line's width: it looks
  // the same as its zigzag of strokes and costs a rectangle instead of an
  // antialiased outline many rows tall.
  static constexpr double kBarRows = 4.0;
  // Strokes are cut into pieces at every 8th pixel column: one long path
  // costs the scan converter far more than its pieces. The cuts lie at
  // fixed columns, so drawing a part gives the pixels of the whole.
  static constexpr long long kChunkColumns = 8;

  void Line(const CChartData& data, LONG series, const CChartData::TView& v, const CChartLine& line) {
    m_width = std::max(1.0, line.GetWidth() * m_g.Scale());
    const wxColour colour = Colour(line.GetColor());
    m_dashed = line.GetStyle() == CHART_LINE_DASHED;
    m_pen = m_gc->CreatePen(wxGraphicsPenInfo(colour, m_width,
                                              m_dashed ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID)
                                .Join(wxJOIN_BEVEL)
                                .Cap(wxCAP_ROUND));
    m_fill = m_gc->CreateBrush(wxBrush(colour));
    m_gc->SetPen(m_pen);
    m_gc->SetBrush(wxNullGraphicsBrush);
    // Segments are clipped geometrically a little outside the plot (the
    // device clip trims the rest), so coordinates stay small and far-off
    // points cost nothing to draw.
    const TChartRect& p = m_g.Plot();
    m_pad = m_width + 2.0;
    m_cl = p.left - m_pad;
    m_ct = p.top - m_pad;
    m_cr = p.right + 1 + m_pad;
    m_cb = p.bottom + 1 + m_pad;
    // A dash pattern starts anew with every run of lines, so a dashed curve
    // keeps its runs whole, also where they lie outside the part drawn: the
    // dashes then fall where a full drawing puts them.
    m_cull = !m_dashed;
    m_run.clear();
    m_bars.clear();
    m_havePrev = false;
    m_lone = false;
    // Consecutive points in one pixel column are drawn as the first, the
    // lowest, the highest and the last of them, in their order: the same
    // pixels as every point, at a cost bound by the plot's width.
    TBucket bucket;
    const LONG last = LastDrawn(data, series, v);
    for (LONG i = FirstDrawn(data, series, v); i <= last; ++i) {
      const double x = v.x[i - 1], y = v.y[i - 1];
      if (IsChartMissing(x) || IsChartMissing(y)) {
        CloseBucket(bucket);
        EndCurvePart();
        continue;
      }
      // Far-off values stay finite; the clipping takes care of the rest.
      // Pixel centres lie half a pixel into their pixel.
      const double px = std::clamp(m_g.XToPixel(x), -1e15, 1e15) + 0.5;
      const double py = std::clamp(m_g.YToPixel(y), -1e15, 1e15) + 0.5;
      const double column = ChartPixelColumn(px - 0.5);
      if (bucket.open && column == bucket.column) {
        bucket.Add(i, px, py);
      } else {
        CloseBucket(bucket);
        bucket.Start(i, column, px, py);
      }
    }
    CloseBucket(bucket);
    EndCurvePart();
    // The bars of tall columns, over the strokes: on whole pixels they are
    // boxes, which the context fills without working out the coverage of
    // their edges (antialiased, they were a third of a full drawing of four
    // curves of 40000 points).
    if (!m_bars.empty()) {
      m_gc->SetPen(wxNullGraphicsPen);
      m_gc->SetBrush(m_fill);
      m_gc->SetAntialiasMode(wxANTIALIAS_NONE);  // whole pixels: the same pixels
      for (const TBar& b : m_bars) m_gc->DrawRectangle(b.x, b.y, b.w, b.h);
      m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
      m_bars.clear();
    }
  }

  // Whether the points of the line can be looked up by X: X values rising
  // from left to right (a time column), the line solid (a dash pattern
  // runs on from the first point).
  bool ScanByX(const CChartData& data, LONG series, const CChartData::TView& v) const {
    if (!m_cull || v.count - v.first < 64) return false;
    if (!(m_g.XToPixel(1) > m_g.XToPixel(0))) return false;
    return data.IsXRising(series);
  }

  // Where the points of a drawing start. With X values rising the points
  // left of the part drawn (or of the plot: a chart that scrolls shows the
  // end of a long recording) cannot reach it: the scan starts at the pixel
  // column before the left edge, with the point before it as the line's
  // previous point, which gives the pixels of a drawing of every point
  // there. Otherwise every point from the first.
  LONG FirstDrawn(const CChartData& data, LONG series, const CChartData::TView& v) {
    if (!ScanByX(data, series, v)) return v.first;
    const double* x = v.x;
    auto pixel = [&](LONG point) { return std::clamp(m_g.XToPixel(x[point - 1]), -1e15, 1e15) + 0.5; };
    const double edge = (m_clip ? m_clip->left : m_g.Plot().left) - m_pad - 2;
    LONG lo = v.first, hi = v.count + 1;  // the first point at or right of the edge
    while (lo < hi) {
      const LONG mid = lo + (hi - lo) / 2;
      if (pixel(mid) < edge) lo = mid + 1; else hi = mid;
    }
    LONG start = lo;
    if (start > v.count) return v.count + 1;
    // Back to the first point of its pixel column.
    const double column = ChartPixelColumn(pixel(start) - 0.5);
    while (start > v.first && ChartPixelColumn(pixel(start - 1) - 0.5) == column) --start;
    if (start <= v.first + 1) return v.first;
    const LONG before = start - 1;
    if (!IsChartMissing(v.y[before - 1])) {
      m_havePrev = true;
      m_lone = false;
      m_px0 = pixel(before);
      m_py0 = std::clamp(m_g.YToPixel(v.y[before - 1]), -1e15, 1e15) + 0.5;
      m_prevColumn = ChartPixelColumn(m_px0 - 0.5);
    }
    return start;
  }

  // Where they end, likewise: the first point right of the part drawn (or
  // of the plot) in a pixel column of its own, the end of the line that
  // leaves it; v.count where X does not rise.
  LONG LastDrawn(const CChartData& data, LONG series, const CChartData::TView& v) {
    if (!ScanByX(data, series, v)) return v.count;
    const double* x = v.x;
    auto pixel = [&](LONG point) { return std::clamp(m_g.XToPixel(x[point - 1]), -1e15, 1e15) + 0.5; };
    const double edge = (m_clip ? m_clip->right : m_g.Plot().right) + 1 + m_pad + 2;
    LONG lo = v.first, hi = v.count + 1;  // the first point at or right of the edge
    while (lo < hi) {
      const LONG mid = lo + (hi - lo) / 2;
      if (pixel(mid) < edge) lo = mid + 1; else hi = mid;
    }
    if (lo > v.count) return v.count;
    // On to the last point of its pixel column.
    const double column = ChartPixelColumn(pixel(lo) - 0.5);
    while (lo < v.count && ChartPixelColumn(pixel(lo + 1) - 0.5) == column) ++lo;
    return lo;
  }

  struct TBucket {
    struct TPoint {
      LONG i;
      double x, y;
    };
    bool open = false;
    double column = 0;
    LONG n = 0;
    TPoint first{}, low{}, high{}, last{};
    void Start(LONG i, double c, double x, double y) {
      open = true;
      column = c;
      n = 1;
      first = low = high = last = {i, x, y};
    }
    void Add(LONG i, double x, double y) {
      ++n;
      last = {i, x, y};
      if (y < low.y) low = last;
      if (y > high.y) high = last;
    }
  };

  struct TBar {
    double x, y, w, h;
  };

  void CloseBucket(TBucket& b) {
    if (!b.open) return;
    b.open = false;
    if (!m_dashed) {
      const long long c = static_cast<long long>(b.column);
      if (c % kChunkColumns == 0) CutRun();
    }
    if (!m_dashed && b.n >= 3 && b.high.y - b.low.y > kBarRows) {
      Bar(b);
      return;
    }
    TBucket::TPoint pts[4] = {b.first, b.low, b.high, b.last};
    std::sort(pts, pts + 4, [](const auto& l, const auto& r) { return l.i < r.i; });
    LONG done = 0;
    for (const auto& pt : pts) {
      if (pt.i == done) continue;
      done = pt.i;
      Emit(pt.x, pt.y, b.column);
    }
  }

  // A tall column as a bar of the line's width centred on its points,
  // reaching up or down to the point before it when that one lies in the
  // column to the left (the bar then stands for the line from there).
  void Bar(const TBucket& b) {
    double top = b.low.y, bottom = b.high.y;
    if (m_havePrev && m_prevColumn == b.column - 1) {
      top = std::min(top, m_py0);
      bottom = std::max(bottom, m_py0);
      m_lone = false;
      EndRun();
    } else {
      Emit(b.first.x, b.first.y, b.column);
      m_lone = false;
      EndRun();
    }
    const double x0 = std::min({b.first.x, b.low.x, b.high.x, b.last.x});
    const double x1 = std::max({b.first.x, b.low.x, b.high.x, b.last.x});
    const double half = m_width / 2;
    // On whole pixels: the line's width rounded, its ends rounded.
    const double w = std::max(1.0, std::round(m_width));
    const double left = std::round((x0 + x1) / 2 - w / 2);
    const double upper = std::round(top - half), lower = std::max(upper + 1, std::round(bottom + half));
    const TBar bar{left, upper, w, lower - upper};
    if (bar.y + bar.h >= m_ct && bar.y <= m_cb && bar.x + bar.w >= m_cl && bar.x <= m_cr &&
        Visible(bar.x - 1, bar.y - 1, bar.x + bar.w + 1, bar.y + bar.h + 1))
      m_bars.push_back(bar);
    // The line goes on from the column's last point.
    m_havePrev = true;
    m_lone = false;
    m_px0 = b.last.x;
    m_py0 = b.last.y;
    m_prevColumn = b.column;
  }

  // The line from the previous emitted point to (px1, py1).
  void Emit(double px1, double py1, double column) {
    if (!m_havePrev) {
      m_havePrev = true;
      m_lone = true;
      m_px0 = px1;
      m_py0 = py1;
      m_prevColumn = column;
      return;
    }
    m_lone = false;
    double ax = m_px0, ay = m_py0, bx = px1, by = py1;
    m_px0 = px1;
    m_py0 = py1;
    m_prevColumn = column;
    if (!ClipChartSegment(ax, ay, bx, by, m_cl, m_ct, m_cr, m_cb) ||
        (m_cull && !Visible(std::min(ax, bx) - m_pad, std::min(ay, by) - m_pad, std::max(ax, bx) + m_pad,
                 std::max(ay, by) + m_pad))) {
      EndRun();
      return;
    }
    const wxPoint2DDouble a(ax, ay), b(bx, by);
    if (m_run.empty() || m_run.back() != a) {
      EndRun();
      m_run.push_back(a);
    }
    m_run.push_back(b);
    if (bx != px1 || by != py1) EndRun();  // left the clip box
  }

  // A gap or the curve's end: a point that had no neighbour is a dot.
  void EndCurvePart() {
    EndRun();
    if (m_havePrev && m_lone) Dot(m_px0, m_py0);
    m_havePrev = false;
    m_lone = false;
  }

  // A lone point: a square of at least 3 pixels of the picture's scale
  // across (the line's width when wider), on whole pixels so that every one
  // of them is covered in full; wider than 6 pixels, a disc. A point on the plot's
  // edge is moved inside it, clear of the frame drawn over the edge.
  void Dot(double x, double y) {
    if (x < m_cl || x > m_cr || y < m_ct || y > m_cb) return;
    const long n = std::max(3L, std::lround(std::max(3.0 * m_g.Scale(), m_width)));
    const double half = n / 2.0;
    // Pixel centres for an odd size, pixel corners for an even one.
    auto snap = [n](double v) { return n % 2 ? std::floor(v) + 0.5 : std::round(v); };
    double cx = snap(x), cy = snap(y);
    const TChartRect& p = m_g.Plot();
    const double frame = Scaled(1, m_g.Scale());
    auto inside = [&](double& c, double v, LONG lo, LONG hi) {
      if (v < lo || v > hi + 1) return;  // beyond the edge: the clip shows its part
      const double from = lo + frame + half, to = hi + 1 - frame - half;
      if (from <= to) c = std::clamp(c, from, to);
    };
    inside(cx, x, p.left, p.right);
    inside(cy, y, p.top, p.bottom);
    if (!Visible(cx - half - 1, cy - half - 1, cx + half + 1, cy + half + 1)) return;
    m_gc->SetPen(wxNullGraphicsPen);
    m_gc->SetBrush(m_fill);
    if (n <= 6)
      m_gc->DrawRectangle(cx - half, cy - half, n, n);
    else
      m_gc->DrawEllipse(cx - half, cy - half, n, n);
    m_gc->SetBrush(wxNullGraphicsBrush);
    m_gc->SetPen(m_pen);
  }

  // Ends the stroke at its last point and goes on from there.
  void CutRun() {
    if (m_run.size() < 2) return;
    const wxPoint2DDouble last = m_run.back();
    EndRun();
    m_run.push_back(last);
  }

  void EndRun() {
    if (m_run.size() >= 2) m_gc->StrokeLines(m_run.size(), m_run.data());
    m_run.clear();
  }

  void Markers(const CChartData::TView& v, const CChartMarker& marker) {
    const double size = std::max(1.0, marker.GetSize() * m_g.Scale());
    const double half = size / 2.0 + 1;
    const wxColour c = Colour(marker.GetColor());
    m_dc.SetPen(wxPen(c, Scaled(1, m_g.Scale())));
    const TChartRect& p = m_g.Plot();
    wxPoint previous(INT_MIN, INT_MIN);
    for (LONG i = v.first; i <= v.count; ++i) {
      const double x = v.x[i - 1], y = v.y[i - 1];
      if (IsChartMissing(x) || IsChartMissing(y)) continue;
      const double px = m_g.XToPixel(x), py = m_g.YToPixel(y);
      if (px < p.left - half || px > p.right + half || py < p.top - half || py > p.bottom + half)
        continue;
      // A marker on the pixel of the one before adds nothing.
      const wxPoint at(RoundPixel(px), RoundPixel(py));
      if (at == previous) continue;
      previous = at;
      if (!Visible(px - half, py - half, px + half, py + half)) continue;
      Marker(marker.GetStyle(), at.x, at.y, size, c);
    }
  }

  void Marker(short style, int x, int y, double size, const wxColour& c) {
    const int r = std::max(1, static_cast<int>(std::lround(size / 2.0)));
    const wxBrush fill(c);
    auto filled = [&](bool f) { m_dc.SetBrush(f ? fill : *wxTRANSPARENT_BRUSH); };
    auto polygon = [&](std::initializer_list<wxPoint> pts, bool f) {
      filled(f);
      std::vector<wxPoint> v(pts);
      m_dc.DrawPolygon(static_cast<int>(v.size()), v.data());
    };
    switch (style) {
      case CHART_MARK_DOT: filled(true); m_dc.DrawCircle(x, y, r); break;
      case CHART_MARK_CIRCLE: filled(false); m_dc.DrawCircle(x, y, r); break;
      case CHART_MARK_SQUARE: filled(true); m_dc.DrawRectangle(x - r, y - r, 2 * r + 1, 2 * r + 1); break;
      case CHART_MARK_SQUARE_OPEN: filled(false); m_dc.DrawRectangle(x - r, y - r, 2 * r + 1, 2 * r + 1); break;
      case CHART_MARK_TRIANGLE_UP:
      case CHART_MARK_TRIANGLE_UP_OPEN:
        polygon({{x, y - r}, {x + r, y + r}, {x - r, y + r}}, style == CHART_MARK_TRIANGLE_UP);
        break;
      case CHART_MARK_TRIANGLE_DOWN:
      case CHART_MARK_TRIANGLE_DOWN_OPEN:
        polygon({{x - r, y - r}, {x + r, y - r}, {x, y + r}}, style == CHART_MARK_TRIANGLE_DOWN);
        break;
      case CHART_MARK_DIAMOND:
      case CHART_MARK_DIAMOND_OPEN:
        polygon({{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, style == CHART_MARK_DIAMOND);
        break;
      case CHART_MARK_STAR: {
        const int d = std::max(1, static_cast<int>(std::lround(r * 0.7071)));
        m_dc.DrawLine(x - r, y, x + r + 1, y);
        m_dc.DrawLine(x, y - r, x, y + r + 1);
        m_dc.DrawLine(x - d, y - d, x + d + 1, y + d + 1);
        m_dc.DrawLine(x - d, y + d, x + d + 1, y - d - 1);
        break;
      }
      case CHART_MARK_VLINE: m_dc.DrawLine(x, y - r, x, y + r + 1); break;
      case CHART_MARK_HLINE: m_dc.DrawLine(x - r, y, x + r + 1, y); break;
      case CHART_MARK_PLUS:
        m_dc.DrawLine(x - r, y, x + r + 1, y);
        m_dc.DrawLine(x, y - r, x, y + r + 1);
        break;
      case CHART_MARK_CROSS:
        m_dc.DrawLine(x - r, y - r, x + r + 1, y + r + 1);
        m_dc.DrawLine(x - r, y + r, x + r + 1, y - r - 1);
        break;
      default: break;  // CHART_MARK_NONE and unknown styles
    }
  }

  // ------------------------------------------------------------ axes

  // The axis lines with their ticks lie on the zero lines (where a user
  // grabs an axis to stretch it); the labels stay at the plot's edges, X
  // below, Y left, the second Y right, where no curve runs through them.
  void Axes() {
    const TChartRect& p = m_g.Plot();
    if (p.IsEmpty()) return;
    const CChartPlot& plot = m_model.Plot();
    const double scale = m_g.Scale();
    const TChartSpacing sp = ChartSpacing(m_model, scale);
    const int tick = sp.tick;
    m_dc.SetFont(MakeFont(m_s.labelFont, scale));
    m_dc.SetTextForeground(Colour(m_s.text));
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The plot frame.
    const int frameWidth = Scaled(1, scale);
    m_dc.SetPen(wxPen(Colour(m_s.axis), frameWidth));
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (!ClipInsidePlot(frameWidth)) m_dc.DrawRectangle(ToWx(p));

    const ChartTextMeasure measure = Measure(m_dc, m_s, scale, m_sizes);
    const bool noLabels = ClipInsidePlot();
    auto labels = [&](const CChartAxis& a) {
      if (noLabels) return;
      for (const TChartLabel& l : ChartLabelLayout(m_model, m_g, a, measure)) {
        const TChartRect& b = l.box;
        if (Visible(b.left, b.top, b.right, b.bottom))
          m_dc.DrawText(wxString::FromUTF8(l.text), b.left, b.top);
      }
    };
    const CChartAxis& ax = plot.AxisX();
    if (ax.GetVisible()) {
      const LONG y0 = m_g.XAxisLine();
      const int w = Scaled(ax.GetLineWidth(), scale);
      m_dc.SetPen(wxPen(Colour(m_s.axis), w));
      if (VisibleRow(y0, p.left, p.right + 1, w)) m_dc.DrawLine(p.left, y0, p.right + 1, y0);
      if (ax.GetTicksVisible() && tick > 0)
        for (double v : XTicks()) {
          const int x = RoundPixel(m_g.XToPixel(v));
          if (VisibleColumn(x, y0, y0 + tick, w)) m_dc.DrawLine(x, y0, x, y0 + tick);
        }
      labels(ax);
    }
    const CChartAxis& ay = plot.AxisY();
    if (ay.GetVisible()) {
      const LONG x0 = m_g.YAxisLine();
      const int w = Scaled(ay.GetLineWidth(), scale);
      m_dc.SetPen(wxPen(Colour(m_s.axis), w));
      if (VisibleColumn(x0, p.top, p.bottom + 1, w)) m_dc.DrawLine(x0, p.top, x0, p.bottom + 1);
      if (ay.GetTicksVisible() && tick > 0)
        for (double v : YTicks(ay)) {
          const int y = RoundPixel(m_g.YToPixel(v));
          if (VisibleRow(y, x0 - tick, x0, w)) m_dc.DrawLine(x0 - tick, y, x0, y);
        }
      labels(ay);
    }
    const CChartAxis& ay2 = plot.AxisY2();
    if (ay2.GetVisible()) {
      const LONG x0 = p.right;
      const int w = Scaled(ay2.GetLineWidth(), scale);
      m_dc.SetPen(wxPen(Colour(m_s.axis), w));
      if (VisibleColumn(x0, p.top, p.bottom + 1, w)) m_dc.DrawLine(x0, p.top, x0, p.bottom + 1);
      if (ay2.GetTicksVisible() && tick > 0)
        for (double v : YTicks(ay2)) {
          const int y = RoundPixel(m_g.Y2ToPixel(v));
          if (VisibleRow(y, x0, x0 + tick, w)) m_dc.DrawLine(x0, y, x0 + tick, y);
        }
      labels(ay2);
    }
  }

  void Cursors() {
    const TChartRect& p = m_g.Plot();
    if (p.IsEmpty()) return;
    const CChartPlot& plot = m_model.Plot();
    auto pen = [&](const CChartCursor& c) {
      m_dc.SetPen(wxPen(Colour(m_s.cursor), Scaled(1, m_g.Scale()),
                        c.GetStyle() == CHART_CURSOR_DASHED ? wxPENSTYLE_SHORT_DASH
                                                            : wxPENSTYLE_SOLID));
    };
    const CChartCursor& cx = *plot.Cursor("x");
    if (cx.GetVisible()) {
      const double x = m_g.XToPixel(cx.GetPosition());
      if (x >= p.left && x <= p.right) {
        pen(cx);
        m_dc.DrawLine(RoundPixel(x), p.top, RoundPixel(x), p.bottom + 1);
      }
    }
    for (const char* name : {"y", "y2"}) {
      const CChartCursor& c = *plot.Cursor(name);
      if (!c.GetVisible()) continue;
      const double y = name[1] ? m_g.Y2ToPixel(c.GetPosition()) : m_g.YToPixel(c.GetPosition());
      if (y < p.top || y > p.bottom) continue;
      pen(c);
      m_dc.DrawLine(p.left, RoundPixel(y), p.right + 1, RoundPixel(y));
    }
  }

  void Titles() {
    const CChartPlot& plot = m_model.Plot();
    const TChartRect& a = m_g.Area();
    const TChartRect& p = m_g.Plot();
    const CChartMargins& m = plot.Margins();
    const bool inside = ClipInsidePlot();
    m_dc.SetFont(MakeFont(m_s.titleFont, m_g.Scale()));
    m_dc.SetTextForeground(Colour(m_s.text));
    const CChartAxis& ax = plot.AxisX();
    if (ax.GetVisible() && !ax.GetTitle().empty() && !(inside && m.GetAutoBottom())) {
      const wxString t = wxString::FromUTF8(ax.GetTitle());
      const wxSize ts = m_dc.GetTextExtent(t);
      m_dc.DrawText(t, (p.left + p.right) / 2 - ts.x / 2, a.bottom - ts.y);
    }
    const CChartAxis& ay = plot.AxisY();
    if (ay.GetVisible() && !ay.GetTitle().empty() && !(inside && m.GetAutoLeft())) {
      const wxString t = wxString::FromUTF8(ay.GetTitle());
      const wxSize ts = m_dc.GetTextExtent(t);
      m_dc.DrawRotatedText(t, a.left, (p.top + p.bottom) / 2 + ts.x / 2, 90);
    }
    const CChartAxis& ay2 = plot.AxisY2();
    if (ay2.GetVisible() && !ay2.GetTitle().empty() && !(inside && m.GetAutoRight())) {
      const wxString t = wxString::FromUTF8(ay2.GetTitle());
      const wxSize ts = m_dc.GetTextExtent(t);
      m_dc.DrawRotatedText(t, a.right, (p.top + p.bottom) / 2 - ts.x / 2, 270);
    }
  }

  wxDC& m_dc;
  const CChartModel& m_model;
  const CChartGeometry& m_g;
  const TChartSettings& m_s;
  const TChartRect* m_clip;
  CChartTextSizes* m_sizes;
  wxGraphicsContext* m_gc = nullptr;
  wxGraphicsPen m_pen;
  wxGraphicsBrush m_fill;
  std::vector<wxPoint2DDouble> m_run;
  std::vector<TBar> m_bars;
  bool m_havePrev = false;
  bool m_lone = false;  // the previous point has no line yet
  bool m_cull = true;  // segments outside the clip are skipped
  bool m_dashed = false;
  double m_width = 1;
  double m_px0 = 0, m_py0 = 0, m_prevColumn = 0;
  double m_pad = 0, m_cl = 0, m_ct = 0, m_cr = 0, m_cb = 0;
};

}  // namespace

TChartTextSize CChartTextSizes::Measure(wxDC& dc, const TChartSettings& settings,
                                        const std::string& text, bool isTitle) {
  const TChartFont& f = isTitle ? settings.titleFont : settings.labelFont;
  std::string key = f.face;
  key += '\0';
  key += std::to_string(f.pointSize);
  key += f.bold ? "\0b\0" : "\0n\0";
  key += text;
  const auto kept = m_sizes.find(key);
  if (kept != m_sizes.end()) return kept->second;
  if (m_sizes.size() >= kMostKept) m_sizes.clear();
  const TChartTextSize size = DcMeasure(dc, settings, 1.0)(text, isTitle);
  m_sizes.emplace(std::move(key), size);
  return size;
}

TChartMarginValues CChartRenderer::FitMargins(wxDC& dc, const CChartModel& model,
                                              const CChartGeometry& geometry,
                                              CChartTextSizes* sizes) {
  return ChartFitMargins(model, geometry, Measure(dc, model.Settings(), geometry.Scale(), sizes));
}

std::vector<TChartLabel> CChartRenderer::Labels(wxDC& dc, const CChartModel& model,
                                                const CChartGeometry& geometry) {
  const ChartTextMeasure measure = DcMeasure(dc, model.Settings(), geometry.Scale());
  std::vector<TChartLabel> all;
  const CChartPlot& plot = model.Plot();
  for (const CChartAxis* a : {&plot.AxisX(), &plot.AxisY(), &plot.AxisY2()})
    for (TChartLabel& l : ChartLabelLayout(model, geometry, *a, measure)) all.push_back(std::move(l));
  return all;
}

void CChartRenderer::Draw(wxDC& dc, const CChartModel& model, const CChartGeometry& geometry,
                          const TChartRect* clip, CChartTextSizes* sizes) {
  if (clip && !clip->HasPixels()) return;
  CDrawing(dc, model, geometry, clip, sizes).Run();
}
