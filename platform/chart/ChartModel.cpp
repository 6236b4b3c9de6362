/*
 * Keeps the state of a chart (axis ranges, cursors, area, margins, the look and points of the
 * series) and tells a listener when the picture must follow. A setter that finds a real change
 * stores it and, where the picture is affected, calls CChartModel::Changed, which asks for a full
 * redraw or for the drawing of added points, or notes the request while drawing is suspended.
 * Flush sends the noted requests once a hold ends. The drawing side answers with MarkDrawn or
 * MarkAppendDrawn, which move each store's `drawn` mark up to its `count`; later edits are judged
 * against that mark. Series, points and groups are numbered from 1.
 */
#include "platform/chart/ChartModel.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/ChartGeometry.h"

// ---------------------------------------------------------------- axis

CChartAxis::CChartAxis(CChartModel* owner, const char* name, BOOL visible)
    : m_owner(owner), m_name(name), m_visible(visible) {}

// Group 0 stands for the chart as a whole: only the model's own suspension holds such a request
// back, not that of a series group.
void CChartAxis::Changed() { m_owner->Changed(0, true); }

// The redraw request goes first, then the event with the new limits. Suspended drawing holds back
// only the first; the event is sent at once.
void CChartAxis::RangeChanged() {
  m_owner->Changed(0, true);
  m_owner->AxesChanged(*this);
}

// An axis without width maps every value to its one edge and has no ticks:
// such a range is refused like a value that is not finite, and the axis
// keeps the one it has.
void CChartAxis::SetMin(double value) {
  // A minimum above the maximum is accepted and gives a reversed axis; only equality with the
  // other end is refused.
  if (!std::isfinite(value) || value == m_min || value == m_max) return;
  m_min = value;
  RangeChanged();
}

void CChartAxis::SetMax(double value) {
  if (!std::isfinite(value) || value == m_max || value == m_min) return;
  m_max = value;
  RangeChanged();
}

// Sets both ends in one step, which two single calls can't always do: going from 0..1 to 1..2,
// SetMin(1) would be refused because it meets the old maximum, and SetMax(2) would then leave
// 0..2. It also sends one event instead of two.
void CChartAxis::SetRange(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max) || min == max || (min == m_min && max == m_max)) return;
  m_min = min;
  m_max = max;
  RangeChanged();
}

void CChartAxis::SetTitle(const std::string& title) {
  if (title == m_title) return;
  m_title = title;
  Changed();
}

void CChartAxis::SetVisible(BOOL visible) {
  visible = visible ? TRUE : FALSE;
  if (visible == m_visible) return;
  m_visible = visible;
  Changed();
}

void CChartAxis::SetTicksVisible(BOOL visible) {
  visible = visible ? TRUE : FALSE;
  if (visible == m_ticksVisible) return;
  m_ticksVisible = visible;
  Changed();
}

void CChartAxis::SetGridVisible(BOOL visible) {
  visible = visible ? TRUE : FALSE;
  if (visible == m_gridVisible) return;
  m_gridVisible = visible;
  Changed();
}

void CChartAxis::SetGridColor(COLORREF color) {
  if (color == m_gridColor) return;
  m_gridColor = color;
  Changed();
}

void CChartAxis::SetGridStyle(short style) {
  // A style outside the known range is ignored, not moved to the nearest one.
  if (style < CHART_GRID_SOLID || style > CHART_GRID_DOTTED || style == m_gridStyle) return;
  m_gridStyle = style;
  Changed();
}

void CChartAxis::SetGridWidth(LONG width) {
  // Raised to 1 before the comparison, so a width of 0 on a line already 1 wide counts as no
  // change.
  width = std::max<LONG>(1, width);
  if (width == m_gridWidth) return;
  m_gridWidth = width;
  Changed();
}

void CChartAxis::SetTickStep(double step) {
  // A step that can't be used becomes 0, which leaves the choice of step to ChartTicks.
  if (!std::isfinite(step) || step < 0) step = 0;
  if (step == m_tickStep) return;
  m_tickStep = step;
  Changed();
}

void CChartAxis::SetLineWidth(LONG width) {
  width = std::max<LONG>(1, width);
  if (width == m_lineWidth) return;
  m_lineWidth = width;
  Changed();
}

// ---------------------------------------------------------------- cursor

void CChartCursor::SetVisible(BOOL visible) {
  visible = visible ? TRUE : FALSE;
  if (visible == m_visible) return;
  m_visible = visible;
  m_owner->Changed(0, true);
}

void CChartCursor::SetStyle(LONG style) {
  if (style == m_style) return;
  m_style = style;
  // A hidden cursor takes the new value silently; SetVisible asks for the redraw that shows it.
  if (m_visible) m_owner->Changed(0, true);
}

void CChartCursor::SetPosition(double value) {
  if (!std::isfinite(value) || value == m_position) return;
  m_position = value;
  if (m_visible) m_owner->Changed(0, true);
}

// ---------------------------------------------------------------- area, margins

void CChartArea::Set(LONG& field, LONG v) {
  // Values set here last until the next Layout, which writes all four area fields again from the
  // size and the inset.
  if (field == v) return;
  field = v;
  m_owner->Changed(0, true);
}
void CChartArea::SetLeft(LONG v) { Set(m_left, v); }
void CChartArea::SetTop(LONG v) { Set(m_top, v); }
void CChartArea::SetWidth(LONG v) { Set(m_width, std::max<LONG>(0, v)); }
void CChartArea::SetHeight(LONG v) { Set(m_height, std::max<LONG>(0, v)); }

void CChartMargins::Set(LONG& field, BOOL& automatic, LONG v) {
  v = std::max<LONG>(0, v);
  automatic = FALSE;  // a margin set by number stays as set
  // The automatic flag is already off here, so setting the present value still pins the margin. No
  // redraw is needed because the plot doesn't move.
  if (field == v) return;
  field = v;
  m_owner->Changed(0, true);
}
void CChartMargins::SetTop(LONG v) { Set(m_top, m_autoTop, v); }
void CChartMargins::SetBottom(LONG v) { Set(m_bottom, m_autoBottom, v); }
void CChartMargins::SetLeft(LONG v) { Set(m_left, m_autoLeft, v); }
void CChartMargins::SetRight(LONG v) { Set(m_right, m_autoRight, v); }

void CChartMargins::SetAuto(BOOL& automatic, BOOL on) {
  on = on ? TRUE : FALSE;
  // Switching to automatic leaves the old number in place until SetMeasured brings a measured one.
  if (automatic == on) return;
  automatic = on;
  m_owner->Changed(0, true);  // the window measures at the redraw request
}
void CChartMargins::SetAutoTop(BOOL on) { SetAuto(m_autoTop, on); }
void CChartMargins::SetAutoBottom(BOOL on) { SetAuto(m_autoBottom, on); }
void CChartMargins::SetAutoLeft(BOOL on) { SetAuto(m_autoLeft, on); }
void CChartMargins::SetAutoRight(BOOL on) { SetAuto(m_autoRight, on); }

// Takes measured margins for the automatic sides only and sends one redraw request for all four.
// It must stay silent when nothing changed: the window measures at a redraw request, so an
// unconditional request here would lead to another measurement each time.
void CChartMargins::SetMeasured(LONG top, LONG bottom, LONG left, LONG right) {
  bool changed = false;
  // Writes one side, raising a negative measurement to 0, and notes in `changed` whether a value
  // really differs.
  auto put = [&](LONG& field, BOOL automatic, LONG v) {
    v = std::max<LONG>(0, v);
    if (!automatic || field == v) return;
    field = v;
    changed = true;
  };
  put(m_top, m_autoTop, top);
  put(m_bottom, m_autoBottom, bottom);
  put(m_left, m_autoLeft, left);
  put(m_right, m_autoRight, right);
  if (changed) m_owner->Changed(0, true);
}

// ---------------------------------------------------------------- plot

CChartPlot::CChartPlot(CChartModel* owner)
    : m_x(owner, "x", TRUE),
      m_y(owner, "y", TRUE),
      m_y2(owner, "y2", FALSE),
      m_cursorX(owner, "x"),
      m_cursorY(owner, "y"),
      m_cursorY2(owner, "y2"),
      m_area(owner),
      m_margins(owner) {}

// The const overload does the lookup; the casts only give back the write access that this object
// already allows.
CChartAxis* CChartPlot::Axis(const std::string& name) {
  return const_cast<CChartAxis*>(static_cast<const CChartPlot*>(this)->Axis(name));
}

const CChartAxis* CChartPlot::Axis(const std::string& name) const {
  if (name == "x") return &m_x;
  if (name == "y") return &m_y;
  if (name == "y2") return &m_y2;
  return nullptr;
}

CChartCursor* CChartPlot::Cursor(const std::string& name) {
  return const_cast<CChartCursor*>(static_cast<const CChartPlot*>(this)->Cursor(name));
}

const CChartCursor* CChartPlot::Cursor(const std::string& name) const {
  if (name == "x") return &m_cursorX;
  if (name == "y") return &m_cursorY;
  if (name == "y2") return &m_cursorY2;
  return nullptr;
}

// Nothing is clamped here: with an area 100 wide at 0 and margins of 60 and 50, left is 60 and
// right is 50, so callers must expect a rectangle without pixels.
TChartRect CChartPlot::PlotRect() const {
  TChartRect r;
  r.left = m_area.m_left + m_margins.m_left;
  r.right = m_area.m_left + m_area.m_width - m_margins.m_right;
  r.top = m_area.m_top + m_margins.m_top;
  r.bottom = m_area.m_top + m_area.m_height - m_margins.m_bottom;
  return r;
}

// ---------------------------------------------------------------- series look

void CChartLine::SetStyle(short style) {
  if (style == m_style) return;
  m_style = style;
  // Reported under the series' own group, so suspending that group holds the redraw back too.
  m_owner->Changed(m_group, true);
}

void CChartLine::SetColor(COLORREF color) {
  if (color == m_color) return;
  m_color = color;
  m_owner->Changed(m_group, true);
}

void CChartLine::SetWidth(LONG width) {
  width = std::max<LONG>(1, width);
  if (width == m_width) return;
  m_width = width;
  m_owner->Changed(m_group, true);
}

void CChartMarker::SetStyle(short style) {
  if (style == m_style) return;
  m_style = style;
  m_owner->Changed(m_group, true);
}

void CChartMarker::SetColor(COLORREF color) {
  if (color == m_color) return;
  m_color = color;
  m_owner->Changed(m_group, true);
}

void CChartMarker::SetSize(LONG size) {
  size = std::max<LONG>(1, size);
  if (size == m_size) return;
  m_size = size;
  m_owner->Changed(m_group, true);
}

// ---------------------------------------------------------------- data

struct CChartData::TSeriesState {
  TSeriesState(CChartModel* owner, int group, COLORREF color) : look(owner, group, color) {}
  CChartSeries look;
  // Used in both layouts and kept exactly as long as the X array of the store in use, since View
  // gives out one capacity for both arrays.
  std::vector<double> y;
  TStore own;  // with the own-X layout
  short display = CHART_SERIES_SHOWN;
};

CChartData::CChartData(CChartModel* owner, int group) : m_owner(owner), m_group(group) {
  // The one X slot must exist before the first series is added, because SetSeriesCount sizes the Y
  // array from it.
  m_shared.x.assign(1, kChartMissing);
  SetSeriesCount(1);
}

// Defined here because TSeriesState is complete only in this file, and the owning pointers in
// m_series need the full type to delete it.
CChartData::~CChartData() = default;

// Null for a number outside 1..count; the callers turn that into FALSE, 0 or a missing value.
CChartData::TSeriesState* CChartData::State(LONG series) {
  if (series < 1 || series > GetSeriesCount()) return nullptr;
  return m_series[series - 1].get();
}

const CChartData::TSeriesState* CChartData::State(LONG series) const {
  if (series < 1 || series > GetSeriesCount()) return nullptr;
  return m_series[series - 1].get();
}

CChartData::TStore* CChartData::Store(LONG series) {
  return const_cast<TStore*>(static_cast<const CChartData*>(this)->Store(series));
}

// Picks the store that holds a series' X values and counters: the one common to the group or the
// series' own. Code that goes through it works the same in both layouts.
const CChartData::TStore* CChartData::Store(LONG series) const {
  if (m_layout == CHART_DATA_SHARED_X) {
    // The shared values are reached through any series number, also in a
    // group that has no series at the moment.
    if (series < 1 || series > std::max<LONG>(1, GetSeriesCount())) return nullptr;
    return &m_shared;
  }
  const TSeriesState* s = State(series);
  return s ? &s->own : nullptr;
}

CChartSeries* CChartData::Series(LONG series) {
  TSeriesState* s = State(series);
  return s ? &s->look : nullptr;
}

const CChartSeries* CChartData::Series(LONG series) const {
  const TSeriesState* s = State(series);
  return s ? &s->look : nullptr;
}

// Resizes a store and the Y arrays that go with it: every series with the
// shared layout, else only `series`.
void CChartData::ResizeStore(TStore& store, LONG capacity, LONG series) {
  // Slots gained by growing are filled with the missing value, in X and Y alike.
  store.x.resize(static_cast<size_t>(capacity), kChartMissing);
  // Points cut off must not count as checked: with 50 points found rising, a cut to 10 and a
  // growth back to 50 would otherwise let 40 missing values pass as rising.
  store.risingEnd = std::min(store.risingEnd, capacity);
  if (m_layout == CHART_DATA_SHARED_X) {
    for (auto& s : m_series) s->y.resize(static_cast<size_t>(capacity), kChartMissing);
  } else if (TSeriesState* s = State(series)) {
    s->y.resize(static_cast<size_t>(capacity), kChartMissing);
  }
}

// Points beyond `drawn` are not on the picture yet. Changing them needs no redraw, because the
// drawing of added points will read the new values.
bool CChartData::PointInPicture(const TStore& store, LONG point) const {
  return point >= store.first && point <= store.drawn;
}

BOOL CChartData::SetLayout(LONG layout) {
  if (layout != CHART_DATA_SHARED_X && layout != CHART_DATA_OWN_X) return FALSE;
  if (layout == m_layout) return TRUE;
  if (layout == CHART_DATA_OWN_X) {
    // Every series takes a copy of the shared values.
    for (auto& s : m_series) s->own = m_shared;
  } else {
    // The first series' values become the shared ones.
    if (!m_series.empty()) m_shared = m_series[0]->own;
    // The first series' capacity now rules the group: longer Y arrays lose their tail and shorter
    // ones are padded with missing values.
    for (auto& s : m_series) s->y.resize(m_shared.x.size(), kChartMissing);
  }
  // Switched only after the values have been moved; from here on Store looks in the other place.
  m_layout = layout;
  m_owner->Changed(m_group, true);
  return TRUE;
}

void CChartData::SetHitFirst(LONG series) { m_hitFirst = std::max<LONG>(1, series); }
// 0 means up to the last series, as NearestPoint reads it.
void CChartData::SetHitLast(LONG series) { m_hitLast = std::max<LONG>(0, series); }

// Shrinking drops series from the end together with their values; growing again brings new, empty
// ones.
void CChartData::SetSeriesCount(LONG count) {
  count = std::max<LONG>(0, count);
  if (count == GetSeriesCount()) return;
  while (GetSeriesCount() > count) m_series.pop_back();
  while (GetSeriesCount() < count) {
    // The curve colour is read at creation. ApplySettings doesn't recolour series that already
    // exist.
    auto s = std::make_unique<TSeriesState>(m_owner, m_group, m_owner->Settings().curve);
    if (m_layout == CHART_DATA_SHARED_X) {
      s->y.assign(m_shared.x.size(), kChartMissing);
    } else {
      s->own.x.assign(1, kChartMissing);
      s->y.assign(1, kChartMissing);
    }
    m_series.push_back(std::move(s));
  }
  m_owner->Changed(m_group, true);
}

void CChartData::SetDrawingSuspended(BOOL suspended) {
  suspended = suspended ? TRUE : FALSE;
  if (suspended == m_suspended) return;
  m_suspended = suspended;
  // Flush goes through the whole model, so nothing is sent yet if the model itself is still
  // suspended.
  if (!suspended) m_owner->Flush();
}

LONG CChartData::GetCapacity(LONG series) const {
  const TStore* st = Store(series);
  return st ? static_cast<LONG>(st->x.size()) : 0;
}

BOOL CChartData::SetCapacity(LONG series, LONG capacity) {
  TStore* st = Store(series);
  if (!st) return FALSE;
  capacity = std::max<LONG>(1, capacity);
  if (capacity == static_cast<LONG>(st->x.size())) return TRUE;
  // In the shared layout this resizes the Y arrays of all series of the group, whichever number
  // was passed.
  ResizeStore(*st, capacity, series);
  // Only losing drawn points calls for a redraw. With 100 points of which 80 are drawn, a capacity
  // of 90 cuts the count to 90 silently; a capacity of 50 cuts both to 50 and redraws.
  if (st->count > capacity) {
    st->count = capacity;
    if (st->drawn > capacity) {
      st->drawn = capacity;
      m_owner->Changed(m_group, true);
    }
  }
  return TRUE;
}

LONG CChartData::GetFirstPoint(LONG series) const {
  const TStore* st = Store(series);
  return st ? st->first : 0;
}

BOOL CChartData::SetFirstPoint(LONG series, LONG point) {
  TStore* st = Store(series);
  if (!st) return FALSE;
  // There is no upper limit: a first point beyond the count leaves the series with nothing to show
  // until enough points arrive.
  point = std::max<LONG>(1, point);
  if (point == st->first) return TRUE;
  st->first = point;
  m_owner->Changed(m_group, true);
  return TRUE;
}

LONG CChartData::GetPointCount(LONG series) const {
  const TStore* st = Store(series);
  return st ? st->count : 0;
}

BOOL CChartData::SetPointCount(LONG series, LONG count) {
  TStore* st = Store(series);
  if (!st) return FALSE;
  count = std::clamp<LONG>(count, 0, static_cast<LONG>(st->x.size()));
  if (count == st->count) return TRUE;
  st->count = count;
  // Compared with the drawn mark, not the old count. With 80 drawn, a count of 60 needs a full
  // redraw to erase points, 100 needs only the added ones, and going back from 100 to 80 needs
  // neither.
  if (count < st->drawn) {
    st->drawn = count;
    m_owner->Changed(m_group, true);
  } else if (count > st->drawn) {
    m_owner->Changed(m_group, false);
  }
  return TRUE;
}

double CChartData::GetXValue(LONG series, LONG point) const {
  const TStore* st = Store(series);
  if (!st || point < 1 || point > static_cast<LONG>(st->x.size())) return kChartMissing;
  return st->x[point - 1];
}

BOOL CChartData::SetXValue(LONG series, LONG point, double x) {
  TStore* st = Store(series);
  // The limit is the capacity, not the count, so values can be stored ahead and shown later by
  // raising the count.
  if (!st || point < 1 || point > static_cast<LONG>(st->x.size())) return FALSE;
  double& slot = st->x[point - 1];
  if (slot == x) return TRUE;
  slot = x;
  // Keeps what IsXRising already knows as far as it still holds: if points up to 50 were found
  // rising and point 20 changes, the next check resumes at point 20.
  if (point >= st->risingFirst && point <= st->risingEnd) st->risingEnd = point - 1;
  if (PointInPicture(*st, point)) m_owner->Changed(m_group, true);
  return TRUE;
}

double CChartData::GetYValue(LONG series, LONG point) const {
  const TSeriesState* s = State(series);
  if (!s || point < 1 || point > static_cast<LONG>(s->y.size())) return kChartMissing;
  return s->y[point - 1];
}

BOOL CChartData::SetYValue(LONG series, LONG point, double y) {
  TSeriesState* s = State(series);
  if (!s || point < 1 || point > static_cast<LONG>(s->y.size())) return FALSE;
  double& slot = s->y[point - 1];
  if (slot == y) return TRUE;
  slot = y;
  // A hidden series changes silently, since SetDisplay redraws in full when it is shown again.
  // State being non-null guarantees that Store is too.
  if (s->display == CHART_SERIES_SHOWN && PointInPicture(*Store(series), point))
    m_owner->Changed(m_group, true);
  return TRUE;
}

// Shows the next n points already stored behind the count. With 95 points, n = 10 and a capacity
// of 100, the count becomes 100.
BOOL CChartData::DrawLastPoints(LONG series, LONG n) {
  const TStore* st = Store(series);
  if (!st) return FALSE;
  if (n <= 0) return TRUE;
  // The sum is formed in long long, so a huge n can't overflow LONG before it is cut to the
  // capacity.
  return SetPointCount(series, static_cast<LONG>(std::min<long long>(
                                   static_cast<long long>(st->count) + n, st->x.size())));
}

short CChartData::GetDisplay(LONG series) const {
  const TSeriesState* s = State(series);
  return s ? s->display : static_cast<short>(CHART_SERIES_HIDDEN);
}

BOOL CChartData::SetDisplay(LONG series, short mode) {
  TSeriesState* s = State(series);
  if (!s || (mode != CHART_SERIES_SHOWN && mode != CHART_SERIES_HIDDEN)) return FALSE;
  if (mode == s->display) return TRUE;
  s->display = mode;
  m_owner->Changed(m_group, true);
  return TRUE;
}

// Hands out bare pointers into the arrays, without copying. They are good only until the capacity,
// the layout or the number of series changes.
CChartData::TView CChartData::View(LONG series) const {
  TView v;
  const TSeriesState* s = State(series);
  if (!s) return v;
  const TStore* st = Store(series);
  v.x = st->x.data();
  v.y = s->y.data();
  v.capacity = static_cast<LONG>(st->x.size());
  v.count = st->count;
  v.first = st->first;
  v.drawn = st->drawn;
  v.shown = s->display == CHART_SERIES_SHOWN ? TRUE : FALSE;
  return v;
}

// Tells whether the X values from the first point to the count never fall; equal neighbours pass,
// a missing value fails. The result is remembered in the store even though the method is const, so
// after an append only the new points are examined.
bool CChartData::IsXRising(LONG series) const {
  const TStore* st = Store(series);
  if (!st || st->count < st->first) return false;
  // A moved first point makes the remembered stretch useless, so the check starts over from there.
  if (st->risingFirst != st->first) {
    st->risingFirst = st->first;
    st->risingEnd = st->first - 1;
  }
  const double* x = st->x.data();
  LONG p = st->risingEnd;  // the points up to p rise; x[p] is the next one's
  // For X values 1, 2, 2, 5, 4 from point 1, p runs from 0 to 4 and stops because 4 is below 5.
  // Four points rise, four is less than the count of five, and the answer is false.
  while (p < st->count) {
    if (IsChartMissing(x[p])) break;
    // The first shown point has no predecessor to compare with. The negated >= also stops on a
    // NaN, which a plain < would let through.
    if (p >= st->first && !(x[p] >= x[p - 1])) break;
    ++p;
  }
  st->risingEnd = p;
  return p >= st->count;
}

// To be called once the points are really on the picture; SetPointCount measures later changes
// from this mark.
void CChartData::MarkDrawn() {
  m_shared.drawn = m_shared.count;
  for (auto& s : m_series) s->own.drawn = s->own.count;
}

bool CChartData::HasUndrawnPoints() const {
  if (m_layout == CHART_DATA_SHARED_X) return m_shared.count > m_shared.drawn;
  for (const auto& s : m_series)
    if (s->own.count > s->own.drawn) return true;
  return false;
}

// ---------------------------------------------------------------- series group

LONG CChartSeriesGroup::PixelToData(LONG px, LONG py, double& x, double& y) const {
  CChartGeometry g = CChartGeometry::ForControl(*m_owner);
  // Both values are filled in even for a pixel outside the plot; only the return value tells the
  // difference.
  x = g.PixelToX(px);
  y = g.PixelToY(py);
  return g.Plot().Contains(px, py) ? kChartInPlot : kChartOutsidePlot;
}

BOOL CChartSeriesGroup::DataToPixel(double x, double y, LONG& px, LONG& py) const {
  // With a missing coordinate px and py stay untouched, so the caller must look at the result
  // first.
  if (IsChartMissing(x) || IsChartMissing(y)) return FALSE;
  CChartGeometry g = CChartGeometry::ForControl(*m_owner);
  px = RoundPixel(g.XToPixel(x));
  py = RoundPixel(g.YToPixel(y));
  return TRUE;
}

// Looks through every stored point of the shown series in the hit range and returns the closest.
// Zeros in the outputs and FALSE mean that there was none.
BOOL CChartSeriesGroup::NearestPoint(LONG px, LONG py, short mode, LONG& series, LONG& point,
                                     LONG& distance) const {
  series = 0;
  point = 0;
  distance = 0;
  CChartGeometry g = CChartGeometry::ForControl(*m_owner);
  const LONG last = m_data.m_hitLast > 0 ? std::min(m_data.m_hitLast, m_data.GetSeriesCount())
                                         : m_data.GetSeriesCount();
  double best1 = 0, best2 = 0;  // primary and tie-breaking distance
  for (LONG s = std::max<LONG>(1, m_data.m_hitFirst); s <= last; ++s) {
    CChartData::TView v = m_data.View(s);
    if (!v.shown) continue;
    // Runs to the count, not the drawn mark, so points whose drawing is still held back can be
    // found too.
    for (LONG p = v.first; p <= v.count; ++p) {
      double x = v.x[p - 1], y = v.y[p - 1];
      if (IsChartMissing(x) || IsChartMissing(y)) continue;
      double dx = std::fabs(g.XToPixel(x) - px), dy = std::fabs(g.YToPixel(y) - py);
      double d1, d2;
      if (mode == CHART_NEAREST_X) {
        d1 = dx;
        d2 = dy;
      } else {
        d1 = std::hypot(dx, dy);
        d2 = 0;
      }
      // Series 0 marks that nothing has been found yet, so the first candidate is taken unseen. In
      // X mode, points 3 pixels left and 3 right tie, and the one nearer in height wins. On a full
      // tie the earlier series and point stay.
      if (series == 0 || d1 < best1 || (d1 == best1 && d2 < best2)) {
        series = s;
        point = p;
        best1 = d1;
        best2 = d2;
      }
    }
  }
  if (series == 0) return FALSE;
  // In X mode this is the horizontal distance alone, however far away the point lies in height.
  distance = RoundPixel(best1);
  return TRUE;
}

// ---------------------------------------------------------------- model

CChartModel::CChartModel() : m_plot(this) {
  for (int i = 0; i < kGroupCount; ++i)
    m_groups[i].reset(new CChartSeriesGroup(this, i + 1));
  // Carries the initial settings into the axes and margins. The argument is m_settings itself, so
  // the assignment inside is a self-assignment.
  ApplySettings(m_settings);
  m_fullDirty = true;
}

// Index 0, the chart as a whole, gives null; IsHeld relies on that.
CChartSeriesGroup* CChartModel::SeriesGroup(int index) {
  return index >= 1 && index <= kGroupCount ? m_groups[index - 1].get() : nullptr;
}

const CChartSeriesGroup* CChartModel::SeriesGroup(int index) const {
  return index >= 1 && index <= kGroupCount ? m_groups[index - 1].get() : nullptr;
}

void CChartModel::SetDrawingSuspended(BOOL suspended) {
  suspended = suspended ? TRUE : FALSE;
  if (suspended == m_suspended) return;
  m_suspended = suspended;
  if (!suspended) Flush();
}

void CChartModel::SetBorder(BOOL border) {
  border = border ? TRUE : FALSE;
  if (border == m_border) return;
  m_border = border;
  Changed(0, true);
}

BOOL CChartModel::LoadSettings(const std::string& path, std::string* error) {
  // Loads into a copy, so a file that fails halfway leaves the settings in use untouched.
  TChartSettings settings = m_settings;
  std::string reason;
  if (!LoadChartSettings(path, settings, reason)) {
    if (error) *error = reason;
    return FALSE;
  }
  ApplySettings(settings);
  if (error) error->clear();
  return TRUE;
}

void CChartModel::ApplySettings(const TChartSettings& settings) {
  m_settings = settings;
  // The fields are written directly, not through the setters, which would send a request for each
  // value and, for the margins, switch the automatic flags off.
  for (CChartAxis* axis : {&m_plot.m_x, &m_plot.m_y, &m_plot.m_y2}) {
    axis->m_gridVisible = settings.gridVisible;
    axis->m_gridColor = settings.grid;
    axis->m_gridStyle = settings.gridStyle;
    axis->m_gridWidth = settings.gridWidth;
  }
  m_plot.m_margins.m_left = settings.marginLeft;
  m_plot.m_margins.m_right = settings.marginRight;
  m_plot.m_margins.m_top = settings.marginTop;
  m_plot.m_margins.m_bottom = settings.marginBottom;
  m_plot.m_margins.m_autoLeft = settings.marginLeftAuto;
  m_plot.m_margins.m_autoRight = settings.marginRightAuto;
  m_plot.m_margins.m_autoTop = settings.marginTopAuto;
  m_plot.m_margins.m_autoBottom = settings.marginBottomAuto;
  // The inset may have changed, so the area is worked out again, but only once a size is known.
  if (m_width > 0 || m_height > 0) Layout(m_width, m_height);
  Changed(0, true);
}

// Derives the area from the control's size: a width of 400 with an inset of 10 gives left 10 and
// width 380. A control smaller than its two insets gets an area of 0.
void CChartModel::Layout(LONG width, LONG height) {
  m_width = std::max<LONG>(0, width);
  m_height = std::max<LONG>(0, height);
  CChartArea& a = m_plot.m_area;
  const LONG inset = m_settings.inset;
  a.m_left = inset;
  a.m_top = inset;
  a.m_width = std::max<LONG>(0, m_width - 2 * inset);
  a.m_height = std::max<LONG>(0, m_height - 2 * inset);
  Changed(0, true);
}

void CChartModel::MarkDrawn() {
  for (auto& g : m_groups) g->m_data.MarkDrawn();
  m_fullDirty = false;
}

// Leaves m_fullDirty alone: drawing added points doesn't settle a full redraw that is still due.
void CChartModel::MarkAppendDrawn(int group) {
  if (CChartSeriesGroup* g = SeriesGroup(group)) g->m_data.MarkDrawn();
}

bool CChartModel::IsHeld(int group) const {
  if (m_suspended) return true;
  const CChartSeriesGroup* g = SeriesGroup(group);
  // The group is null for 0 and also while the constructor is still building it, when its first
  // series already reports a change.
  return g && g->m_data.m_suspended;
}

void CChartModel::Changed(int group, bool full) {
  // Set before the hold is tested, so the need for a full redraw is remembered even if no one can
  // be told now.
  if (full) m_fullDirty = true;
  if (IsHeld(group)) {
    (full ? m_heldFull : m_heldAppend)[group] = true;
    return;
  }
  if (!m_listener) return;
  // As long as a full redraw is due, added points ask for one as well, because the picture they
  // would be added to is out of date.
  if (full || m_fullDirty)
    m_listener->OnChartRedraw();
  else
    m_listener->OnChartAppend(group);
}

// Sends what was noted during a hold, joined into at most one full redraw or one append request
// per group.
void CChartModel::Flush() {
  if (m_suspended) return;
  bool full = false;
  bool append[kGroupCount + 1] = {};
  for (int g = 0; g <= kGroupCount; ++g) {
    // A group that is still suspended keeps its notes for its own release.
    if (g > 0 && m_groups[g - 1]->m_data.m_suspended) continue;
    full = full || m_heldFull[g];
    append[g] = m_heldAppend[g];
    // The notes are cleared even without a listener; a due full redraw then survives in
    // m_fullDirty.
    m_heldFull[g] = m_heldAppend[g] = false;
  }
  if (!m_listener) return;
  if (full || (m_fullDirty && (append[1] || append[2]))) {
    m_listener->OnChartRedraw();
    return;
  }
  // Checked again because a held request may be outdated: a count raised from 80 to 100 and set
  // back to 80 leaves nothing to draw.
  for (int g = 1; g <= kGroupCount; ++g)
    if (append[g] && m_groups[g - 1]->m_data.HasUndrawnPoints()) m_listener->OnChartAppend(g);
}

// Always sends the limits of all three axes, whichever one changed. The axis is told apart by its
// address, so the argument must be the plot's own object and not a copy.
void CChartModel::AxesChanged(const CChartAxis& axis) {
  if (!m_listener) return;
  TChartAxesChange c;
  c.xMin = m_plot.m_x.m_min;
  c.xMax = m_plot.m_x.m_max;
  c.yMin = m_plot.m_y.m_min;
  c.yMax = m_plot.m_y.m_max;
  c.y2Min = m_plot.m_y2.m_min;
  c.y2Max = m_plot.m_y2.m_max;
  c.bXChanged = &axis == &m_plot.m_x ? TRUE : FALSE;
  m_listener->OnChartAxesChanged(c);
}
