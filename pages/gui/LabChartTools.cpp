// The chart's interactive tools: panning, axis stretching, the rubber band,
// the zooms, the scroll keys, the examine and tangent modes and the
// coordinate tooltip. The arithmetic is in pages/ChartToolRules.
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "pages/ChartColumnReads.h"
#include "pages/gui/LabChart.h"
#include "widgets/gui/GuiText.h"

// The control only passes its events on, with the coordinates unchanged and the two short
// arguments dropped. m_pOwner is used without a test, so it has to be set before events arrive.
void CLabChartControl::OnControlMouseDown(short, short, LONG x, LONG y) { m_pOwner->OnControlMouseDown(x, y); }
void CLabChartControl::OnControlMouseMove(short, short, LONG x, LONG y) { m_pOwner->OnControlMouseMove(x, y); }
void CLabChartControl::OnControlMouseUp(short, short, LONG x, LONG y) { m_pOwner->OnControlMouseUp(x, y); }
void CLabChartControl::OnControlAfterDraw(wxDC& dc, const TChartRect&) { m_pOwner->OnControlAfterDraw(dc); }

// The four limits are read together, so that the rule functions can compute new ones from a single
// value.
TChartLimits CLabChart::GetLimits() const { return {GetXMin(), GetXMax(), GetYMin(), GetYMax()}; }

void CLabChart::SetLimits(const TChartLimits& lim) {
  SetXRange(lim.xmin, lim.xmax);
  SetYRange(lim.ymin, lim.ymax);
}

void CLabChart::RedrawControl() {
  if (m_chart.IsCreated()) m_chart.GetControl()->RedrawNow();
}

// 1 is the hand, 2 the cross, and any other value gives the control its default cursor back. The
// cursors are static locals, created at first use, because wxWidgets cursors need a running
// application.
void CLabChart::SetToolCursor(int kind) {
  if (!m_chart.IsCreated()) return;
  static const wxCursor hand(wxCURSOR_HAND), cross(wxCURSOR_CROSS);
  m_chart.GetControl()->SetCursor(kind == 1 ? hand : kind == 2 ? cross : wxNullCursor);
}

// ---- modes and zooms -------------------------------------------------------

void CLabChart::SetDragMode(BOOL bDrag) {
  // The selection is dropped when the mode is set either way. m_bRegionMode is not changed here
  // but follows in UpdateRegionCommand.
  m_selection = TChartSelection();
  m_bDragMode = bDrag ? TRUE : FALSE;
  RedrawControl();
}

BOOL CLabChart::UpdateRegionCommand() {
  // Region mode is derived: it is the opposite of drag mode. Entering drag mode also ends a rubber
  // band in progress, so later moves no longer track it.
  m_bRegionMode = !m_bDragMode;
  if (m_bDragMode) {
    m_selection = TChartSelection();
    m_bSelecting = FALSE;
  }
  return !m_bDragMode;
}

void CLabChart::ZoomIn() {
  if (!m_chart.IsCreated()) return;
  const TChartLimits lim = GetLimits();
  if (m_bRegionMode && m_selection.Exists()) {
    // The selection is copied because the member is cleared, and the band erased, before the new
    // limits are computed from it. The zoom uses it up: the next ZoomIn takes the branch without a
    // selection.
    const TChartSelection sel = m_selection;
    m_selection = TChartSelection();
    RedrawControl();
    SetLimits(ChartZoomInLimits(lim, &sel));
    return;
  }
  SetLimits(ChartZoomInLimits(lim, nullptr));
}

void CLabChart::ZoomOut() {
  if (!m_chart.IsCreated()) return;
  SetLimits(ChartZoomOutLimits(GetLimits()));
}

void CLabChart::ZoomToData(UINT nAxes) {
  // A recording may be appending to the columns: read under the data lock.
  TChartExtent e;
  // A failed reading leaves both axes as they are.
  if (!ReadChartExtent(m_pXItem, m_arrYItems, e)) return;
  const TChartLimits lim = ChartZoomToDataLimits(GetLimits(), nAxes, e.xlo, e.xhi, e.ylo, e.yhi);
  // Bit 1 of nAxes stands for X and bit 2 for Y, so 3 sets both. An axis that was not asked for is
  // not written at all.
  if (nAxes & 1) SetXRange(lim.xmin, lim.xmax);
  if (nAxes & 2) SetYRange(lim.ymin, lim.ymax);
}

LRESULT CLabChart::OnScrollKey(WPARAM wParam) {
  if (!m_chart.IsCreated()) return 0;
  TChartLimits lim = GetLimits();
  BOOL clamped = FALSE;
  if (!ChartScrollKey(static_cast<int>(wParam), lim, m_selection, m_bRegionMode, clamped)) return 0;
  // Codes 0 and 2 act on the X axis, the remaining accepted ones on Y. Only the axis concerned is
  // set.
  if (wParam == 0 || wParam == 2)
    SetXRange(lim.xmin, lim.xmax);
  else
    SetYRange(lim.ymin, lim.ymax);
  if (clamped) RedrawControl();
  return 0;
}

// ---- the point range ---------------------------------------------------------

BOOL CLabChart::GetSelectionRange(int& first, int& last) {
  if (!m_chart.IsCreated()) return FALSE;
  CChartSeriesGroup* group = m_chart.GetSeriesGroup(1);
  const TChartRect plot = m_chart.GetPlotRect();
  // Two pixel positions: x and y of the left end, then x and y of the right end.
  LONG p[4] = {0, 0, 0, 0};
  const bool sel = m_bRegionMode && m_selection.Exists();
  double left = 0, right = 0;
  if (sel) {
    // The band may have been dragged either way, and each x keeps the y of its own corner. With x1
    // = 8 and x2 = 3, left is 3 and is paired with y2.
    const bool firstLeft = m_selection.x1 < m_selection.x2;
    left = firstLeft ? m_selection.x1 : m_selection.x2;
    right = firstLeft ? m_selection.x2 : m_selection.x1;
    group->DataToPixel(left, firstLeft ? m_selection.y1 : m_selection.y2, p[0], p[1]);
    group->DataToPixel(right, firstLeft ? m_selection.y2 : m_selection.y1, p[2], p[3]);
  } else {
    // Without a selection the visible plot is the range, from its left edge to its right edge at
    // half the chart area's height.
    const LONG mid = m_chart.GetArea()->GetHeight() / 2;
    p[0] = plot.left, p[1] = mid, p[2] = plot.right, p[3] = mid;
  }
  LONG s1 = 0, n1 = 0, d1 = 0, s2 = 0, n2 = 0, d2 = 0;
  // Point numbers count from 1. They start at 0 here, so if no point is reported the row becomes
  // -1 and the result is FALSE.
  group->NearestPoint(p[0], p[1], CHART_NEAREST_X, s1, n1, d1);
  group->NearestPoint(p[2], p[3], CHART_NEAREST_X, s2, n2, d2);
  first = static_cast<int>(n1);
  last = static_cast<int>(n2);
  // With falling X values the left edge meets the later point, so the two are put in row order.
  if (first > last) std::swap(first, last);
  // From point numbers to rows: points 5 and 12 become rows 4 and 11.
  --first;
  --last;
  // The rows are checked against the X column before their values are read. The adjustment gets
  // those values and the band's edges, and it needs left <= right, which the ordering above
  // provides.
  if (sel && m_pXItem != nullptr && first >= 0 && last >= 0 && last < m_pXItem->GetCount())
    AdjustSelectionRows(first, last, m_pXItem->GetValue(first), m_pXItem->GetValue(last), left, right);
  // The adjustment can leave first above last, which counts as no range. Callers may use the rows
  // only after TRUE.
  return s1 > 0 && 0 <= first && first <= last;
}

// ---- pointer events --------------------------------------------------------

void CLabChart::OnControlMouseDown(LONG x, LONG y) {
  if (!m_chart.IsCreated()) return;
  const TChartRect plot = m_chart.GetPlotRect();
  // The zones depend on the plot and the current limits, so they are worked out anew at each press
  // and move.
  ChartAxisZones(plot, GetLimits(), m_rcXZone, m_rcYZone);
  const bool inX = InChartZone(m_rcXZone, x, y), inY = InChartZone(m_rcYZone, x, y);
  // An axis zone takes precedence: a press there starts a stretch, neither a pan nor a selection.
  if (m_bDragMode && !inX && !inY) {
    m_ptDrag[0] = x, m_ptDrag[1] = y;
    if (plot.left <= x && x <= plot.right && plot.top <= y && y <= plot.bottom) {
      SetToolCursor(1);
      m_bDragging = TRUE;
    }
    if (x < plot.left || x > plot.right) m_bDragging = FALSE;
  }
  m_bStretchX = inX ? TRUE : FALSE;
  m_bStretchY = inY ? TRUE : FALSE;
  if (inX || inY) {
    SetToolCursor(2);
    // The stretch is measured from this pixel, which StretchXAxis and StretchYAxis move along as
    // they go.
    m_ptAxisDrag[0] = x, m_ptAxisDrag[1] = y;
  }
  if (m_bRegionMode && !inX && !inY && InsidePlot(plot, x, y)) {
    m_selection = TChartSelection();
    m_bSelecting = TRUE;
    RedrawControl();
    // Both corners start at the pressed pixel. Elements 0 and 1 stay fixed for the whole drag;
    // tracking changes only 2 and 3.
    m_selPixels[0] = m_selPixels[2] = x;
    m_selPixels[1] = m_selPixels[3] = y;
  }
}

void CLabChart::OnControlMouseMove(LONG x, LONG y) {
  if (!m_chart.IsCreated()) return;
  // Panning comes before the zones are computed, since it changes the limits they are based on.
  if (m_bDragging) PanTo(x, y);
  if (m_bSelecting) TrackSelection(x, y);
  const TChartRect plot = m_chart.GetPlotRect();
  ChartAxisZones(plot, GetLimits(), m_rcXZone, m_rcYZone);
  m_bOverX = InChartZone(m_rcXZone, x, y) ? TRUE : FALSE;
  m_bOverY = InChartZone(m_rcYZone, x, y) ? TRUE : FALSE;
  if (m_bStretchX) StretchXAxis(x, y);
  if (m_bStretchY) StretchYAxis(x, y);
  // The cursor of the moment: a cross over an axis or while stretching, the
  // hand while panning, else the control's own.
  SetToolCursor(m_bOverX || m_bOverY || m_bStretchX || m_bStretchY ? 2 : m_bDragging ? 1 : 0);
  if ((m_bExamine || m_bTangent) && !IsEmpty() && InsidePlot(plot, x, y)) {
    LONG series = 0, point = 0, distance = 0;
    // The nearest point is searched by X alone, so the pointer need not be close to a curve.
    m_chart.GetSeriesGroup(1)->NearestPoint(x, y, CHART_NEAREST_X, series, point, distance);
    // A point beyond the X column's rows is refused by the reading.
    if (point >= 1) ExaminePoint(static_cast<int>(point) - 1);
  }
  UpdateCoordHint(x, y);
}

void CLabChart::OnControlMouseUp(LONG x, LONG y) {
  if (!m_chart.IsCreated()) return;
  if (m_bDragging) {
    // Each tool's flag is cleared before its last step, which still takes in the position of the
    // release.
    m_bDragging = FALSE;
    PanTo(x, y);
  }
  if (m_bStretchX) {
    m_bStretchX = FALSE;
    StretchXAxis(x, y);
  }
  if (m_bStretchY) {
    m_bStretchY = FALSE;
    StretchYAxis(x, y);
  }
  if (m_bSelecting) {
    m_bSelecting = FALSE;
    const TChartRect plot = m_chart.GetPlotRect();
    // A release outside the plot keeps the corner that TrackSelection last accepted.
    if (InsidePlot(plot, x, y)) m_selPixels[2] = x, m_selPixels[3] = y;
    // From here on the selection is held in axis units, so it stays with the data when the axes
    // are moved or zoomed.
    m_selection = ChartPixelsToSelection(plot, GetLimits(), m_selPixels[0], m_selPixels[1],
                                         m_selPixels[2], m_selPixels[3]);
    RedrawControl();
  }
  SetToolCursor(0);
}

void CLabChart::PanTo(LONG x, LONG y) {
  const TChartRect plot = m_chart.GetPlotRect();
  // Outside the plot nothing moves and m_ptDrag keeps its value, so the first move back inside
  // covers the whole distance since the last accepted one.
  if (!(plot.left <= x && x <= plot.right && plot.top <= y && y <= plot.bottom)) return;
  SetToolCursor(1);
  SetLimits(ChartPanLimits(plot, GetLimits(), x - m_ptDrag[0], y - m_ptDrag[1]));
  // Each step counts from the previous pixel: a press at 100 and moves to 110 and 125 pan by 10
  // and then by 15. Without this update the first 10 would be applied twice.
  m_ptDrag[0] = x, m_ptDrag[1] = y;
  SetModifiedFlag(TRUE);
}

void CLabChart::StretchXAxis(LONG x, LONG y) {
  SetToolCursor(2);
  const TChartRect plot = m_chart.GetPlotRect();
  if (x > plot.left) {
    double newMax = 0;
    // The anchor advances only when a new maximum was accepted. The minimum is passed back
    // unchanged, so the axis is stretched at its upper end.
    if (ChartStretchXMax(plot, GetLimits(), m_ptAxisDrag[0], x, newMax)) {
      m_ptAxisDrag[0] = x, m_ptAxisDrag[1] = y;
      SetXRange(GetXMin(), newMax);
    }
  } else {
    // At or beyond the left edge there is no scale to compute, and the anchor is set on the edge
    // for when the pointer returns.
    m_ptAxisDrag[0] = plot.left;
  }
  // A smaller maximum can leave part of the selection off the axis. The selection is checked after
  // the range is set, and redrawn only if it was changed.
  if (m_bRegionMode && PullSelectionToXMax(m_selection, GetXMax())) RedrawControl();
}

void CLabChart::StretchYAxis(LONG x, LONG y) {
  SetToolCursor(2);
  const TChartRect plot = m_chart.GetPlotRect();
  // Pixel y grows downwards, so this is a pointer above the X axis line. Below it the anchor is
  // left where it was.
  if (y < plot.bottom) {
    double newMax = 0;
    if (ChartStretchYMax(plot, GetLimits(), m_ptAxisDrag[1], y, newMax)) {
      m_ptAxisDrag[0] = x, m_ptAxisDrag[1] = y;
      SetYRange(GetYMin(), newMax);
    }
  }
  if (m_bRegionMode && PullSelectionToYMax(m_selection, GetYMax())) RedrawControl();
}

void CLabChart::TrackSelection(LONG x, LONG y) {
  // The band is an overlay of the after-drawing step: the repaint from the
  // back buffer erases the old one and draws the new one.
  const TChartRect plot = m_chart.GetPlotRect();
  // The moving corner follows in height whenever the pointer is level with the plot, and in width
  // only when it is also between the sides. Leaving sideways thus keeps the last x while y still
  // follows.
  if (plot.top < y && y < plot.bottom) {
    m_selPixels[3] = y;
    if (plot.left < x && x < plot.right) m_selPixels[2] = x;
  }
  RedrawControl();
}

void CLabChart::DrawBand(wxDC& dc, LONG x1, LONG y1, LONG x2, LONG y2) {
  const TChartRect plot = m_chart.GetPlotRect();
  dc.SetPen(wxPen(wxColour(245, 20, 50), 1, wxPENSTYLE_SHORT_DASH));
  // The vertical lines span the full plot height to mark the X range; the horizontal ones run only
  // between them.
  dc.DrawLine(x1, plot.top, x1, plot.bottom);
  dc.DrawLine(x2, plot.top, x2, plot.bottom);
  dc.DrawLine(x1, y1, x2, y1);
  dc.DrawLine(x1, y2, x2, y2);
  // The null pen releases the local one from the device context.
  dc.SetPen(wxNullPen);
}

void CLabChart::OnControlAfterDraw(wxDC& dc) {
  if (!m_chart.IsCreated()) return;
  // While dragging, the band is drawn from raw pixels, and a band without extent is not drawn.
  if (m_bSelecting) {
    if (m_selPixels[0] != m_selPixels[2] || m_selPixels[1] != m_selPixels[3])
      DrawBand(dc, m_selPixels[0], m_selPixels[1], m_selPixels[2], m_selPixels[3]);
    return;
  }
  if (!m_selection.Exists()) return;
  CChartSeriesGroup* group = m_chart.GetSeriesGroup(1);
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // A finished selection is converted at each drawing, which is what lets it follow the axes. If
  // either corner cannot be converted, no band appears.
  if (!group->DataToPixel(m_selection.x1, m_selection.y1, x1, y1) ||
      !group->DataToPixel(m_selection.x2, m_selection.y2, x2, y2))
    return;
  if (x1 != x2 || y1 != y2) DrawBand(dc, x1, y1, x2, y2);
}

// ---- coordinate tooltip ----------------------------------------------------

void CLabChart::SetCoordHint(BOOL bOn) {
  m_bCoordHint = bOn ? TRUE : FALSE;
  // Only a tip that was really set is removed. Clearing m_strTip lets the same text be shown again
  // after the hint is switched back on.
  if (!m_bCoordHint && m_chart.IsCreated() && !m_strTip.empty()) {
    m_chart.GetControl()->UnsetToolTip();
    m_strTip.clear();
  }
}

void CLabChart::UpdateCoordHint(LONG x, LONG y) {
  if (!m_bCoordHint || !m_chart.IsCreated()) return;
  double dx = 0, dy = 0;
  std::string text;
  // Outside the plot the text stays empty, which removes the tip below. The axis spans go in along
  // with the position.
  if (m_chart.GetSeriesGroup(1)->PixelToData(x, y, dx, dy) == kChartInPlot)
    text = CoordHintText(dx, dy, GetXMax() - GetXMin(), GetYMax() - GetYMin());
  // Moves that do not change the text leave the tooltip alone, so it is not set anew for each
  // pixel.
  if (text == m_strTip) return;
  m_strTip = text;
  CChartPanel* control = m_chart.GetControl();
  if (text.empty()) {
    control->UnsetToolTip();
    return;
  }
  // In milliseconds; wxWidgets applies this delay to all tooltips of the application.
  wxToolTip::SetDelay(500);
  control->SetToolTip(ToWx(text));
}

// ---- examine and tangent ---------------------------------------------------

namespace {

// Value and slope are left blank. The header text uses the columns like this, and ExaminePoint
// fills in what the active modes show.
std::vector<TReadoutColumn> ReadoutColumns(const std::vector<CDataItem*>& ys) {
  std::vector<TReadoutColumn> cols;
  for (CDataItem* y : ys) cols.push_back({y->GetSymbol(), y->GetUnit(), {}, {}});
  return cols;
}

}  // namespace

void CLabChart::ToggleExamine() {
  // The grid mark is removed while the flag still says that examine mode is on, before it is
  // toggled.
  if (m_bExamine && m_pOwnerPage != nullptr) m_pOwnerPage->HighlightGridRow(-1);
  m_bExamine = !m_bExamine;
  if (!IsEmpty()) UpdateExamineWindow();
}

void CLabChart::UpdateExamineWindow() {
  // Examine and tangent mode share one window and one cursor line, which go only when both modes
  // are off.
  if (!m_bExamine && !m_bTangent) {
    m_readout.Close();
    if (m_chart.IsCreated()) m_chart.GetCursorX()->SetVisible(FALSE);
    return;
  }
  m_readout.SetTitle(ReadoutTitle(m_bExamine, m_bTangent).c_str());
  const std::string text = ReadoutHeaderText(m_bExamine, m_bTangent, ReadoutColumns(m_arrYItems),
                                             m_pXItem != nullptr ? m_pXItem->GetUnit() : std::string());
  wxWindow* wnd = m_readout.GetWindow();
  // A window already on screen gets new text only, so it stays where the user has put it.
  if (wnd != nullptr && wnd->IsShown()) {
    m_readout.SetText(text.c_str());
  } else {
    wxPoint pt(0, 0);
    if (m_chart.IsCreated()) {
      CChartArea* area = m_chart.GetArea();
      // The window first appears at the middle of the chart area's top edge: with left 20 and
      // width 600 that is 320 pixels into the control. The screen x is then capped at 800.
      pt = m_chart.GetControl()->ClientToScreen(
          wxPoint(area->GetLeft() + area->GetWidth() / 2, area->GetTop()));
    }
    pt.x = std::min(pt.x, 800);
    m_readout.ShowAt(pt, text.c_str());
  }
  if (m_chart.IsCreated()) m_chart.GetCursorX()->SetVisible(TRUE);
}

void CLabChart::ExaminePoint(int row) {
  // The row's values, texts and slopes in one reading under the data lock
  // (a recording may be appending); the drawing below holds no lock.
  TChartRowReading reading;
  // A row that cannot be read changes nothing: grid mark, cursor and readout stay on the last good
  // point.
  if (!ReadChartRow(m_pXItem, m_arrYItems, row, m_bExamine, m_bTangent, reading)) return;
  if (m_pOwnerPage != nullptr) m_pOwnerPage->HighlightGridRow(row);
  if (m_chart.IsCreated()) m_chart.GetCursorX()->SetPosition(reading.x);
  std::vector<TReadoutColumn> cols = ReadoutColumns(m_arrYItems);
  CChartData* fit = FitData();
  // Paired with the call after the loop under the same condition. Nothing between them may return,
  // or drawing would stay suspended.
  if (fit != nullptr && m_bTangent) fit->SetDrawingSuspended(TRUE);
  for (std::size_t i = 0; i < m_arrYItems.size(); ++i) {
    CDataItem* y = m_arrYItems[i];
    if (m_bExamine) cols[i].value = reading.texts[i];
    if (!m_bTangent) continue;
    const double slope = reading.slopes[i];
    // A missing slope leaves its text blank.
    if (!IsChartMissing(slope)) y->FormatValue(slope, cols[i].slope);
    // m_arrTangent has one entry per column present when tangent mode was switched on. A column
    // added since then has no segment.
    if (fit == nullptr || i >= m_arrTangent.size()) continue;
    // The segment is 100 pixels long on screen whatever the axes' scales.
    const TChartRect plot = m_chart.GetPlotRect();
    CChartSeriesGroup* group = m_chart.GetSeriesGroup(1);
    double ax = 0, ay = 0, bx = 0, by = 0;
    group->PixelToData(plot.left, plot.top, ax, ay);
    group->PixelToData(plot.right, plot.bottom, bx, by);
    // Axis units per pixel, taken from two opposite corners of the plot: 0 to 10 across 500 pixels
    // gives 0.02. For Y the top value minus the bottom one is used, as pixels count downwards. A
    // plot without extent gives 0 instead of a division by zero.
    const double xPerPx = plot.Width() > 0 ? (bx - ax) / plot.Width() : 0;
    const double yPerPx = plot.Height() > 0 ? (ay - by) / plot.Height() : 0;
    const double ratio = yPerPx != 0 ? xPerPx / yPerPx : 0;
    const double w = TangentXExtent(slope, ratio, (GetXMax() - GetXMin()) / std::max<LONG>(1, plot.Width()));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TangentSegment(reading.x, reading.values[i], slope, w, x1, y1, x2, y2);
    // The stored number is the thick series of the pair, the only one shown for tangents.
    const LONG s = m_arrTangent[i];
    fit->SetXValue(s, 1, x1);
    fit->SetYValue(s, 1, y1);
    fit->SetXValue(s, 2, x2);
    fit->SetYValue(s, 2, y2);
  }
  if (fit != nullptr && m_bTangent) fit->SetDrawingSuspended(FALSE);
  const std::string text = ReadoutPointText(row, m_bExamine, m_bTangent, cols, m_pXItem->GetUnit());
  m_readout.SetText(text.c_str());
}

double CLabChart::GetTangentSlope(int index, int row) {
  // A bad index or a chart without an X column answers MISSING_VALUE before any column is read.
  if (m_pXItem == nullptr || index < 0 || index >= static_cast<int>(m_arrYItems.size())) return MISSING_VALUE;
  return ReadTangentSlope(m_pXItem, m_arrYItems[index], row);  // under the data lock
}

BOOL CLabChart::GetTangentSegment(int index, int row, double slope, double width, double& x1,
                                  double& y1, double& x2, double& y2) {
  // The lock covers both reads, so x and y belong to the same state of the row. A missing X column
  // or an index out of range counts as 0.
  std::lock_guard<CCriticalSection> lock(theDataLock);  // a recording may be appending
  const double x = m_pXItem != nullptr ? m_pXItem->GetValue(row) : 0.0;
  const double y = index >= 0 && index < static_cast<int>(m_arrYItems.size())
                       ? m_arrYItems[index]->GetValue(row)
                       : 0.0;
  TangentSegment(x, y, slope, width, x1, y1, x2, y2);
  return TRUE;
}

void CLabChart::SetTangentMode(BOOL bOn) {
  // Brought to TRUE or FALSE first, so that another nonzero value equals a mode that is already on
  // and changes nothing.
  bOn = bOn ? TRUE : FALSE;
  if (bOn == m_bTangent) return;
  m_bTangent = bOn;
  // The segments of the last switch-on go back whatever the columns are now:
  // with every column removed meanwhile they once stayed allocated and drawn,
  // and the next switch-on appended to them.
  for (int s : m_arrTangent) FreeSeriesPair(s - 1);
  // The list holds the thick series' numbers; the loop above subtracts 1 to get the first of each
  // pair, which is what FreeSeriesPair expects.
  m_arrTangent.clear();
  if (IsEmpty()) return;
  if (bOn) {
    // The order follows m_arrYItems, since ExaminePoint uses the same index for both lists. Two
    // points make a segment.
    for (std::size_t i = 0; i < m_arrYItems.size(); ++i)
      m_arrTangent.push_back(AllocSeriesPair(FALSE, 2) + 1);
  }
  UpdateExamineWindow();
}

void CLabChart::ExamineCloseHandler(CChartInfoWnd* wnd) {
  CLabChart* chart = wnd->GetOwnerChart();
  if (chart == nullptr) return;
  if (chart->m_pOwnerPage != nullptr) chart->m_pOwnerPage->HighlightGridRow(-1);
  // The flag is cleared before SetTangentMode runs, because that call can end in
  // UpdateExamineWindow, which must find both modes off.
  chart->m_bExamine = FALSE;
  // Tangent mode off first, so that the readout is not made again from
  // inside its own window's destruction.
  if (chart->m_bTangent && !chart->IsEmpty()) {
    chart->SetTangentMode(FALSE);
  } else {
    // If tangent mode was already off, this returns at once and the explicit update below hides
    // the cursor line. If it was on, the chart is empty and only the segments are given back.
    chart->SetTangentMode(FALSE);
    if (!chart->IsEmpty()) chart->UpdateExamineWindow();
  }
}
