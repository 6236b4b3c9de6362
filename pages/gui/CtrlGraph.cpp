/*
 * Sets up a two-series chart whose series share one row of X values and lays two vertical cursor
 * lines over it. Mouse handlers turn the pointer's pixel into an X value and pass it to
 * MoveCursors, which stores both positions and redraws. The after-draw hook then paints the lines
 * from the stored values, so they survive any later repaint.
 */
#include "pages/gui/CtrlGraph.h"

#include <wx/dc.h>

#include "pages/DrawingRules.h"
#include "widgets/gui/MemoryDC.h"
#include "widgets/gui/WindowMessage.h"

BOOL CCtrlGraph::Create(const char* windowName, long style, const wxRect& rect, wxWindow* parent,
                        wxWindowID, void* persist, BOOL storage) {
  if (!CChart2D::Create(windowName, style, rect, parent, IDC_GRAPH, persist, storage)) return FALSE;
  PostCreate();
  SetBorder(FALSE);  // property 13
  CChartData& data = GetSeriesGroup(1)->Data();
  data.SetLayout(CHART_DATA_SHARED_X);
  data.SetSeriesCount(2);
  data.SetCapacity(1, 5);
  // Five placeholder points at X = 1 to 5 with both Y values missing, so the chart has an X extent
  // but no curve until data arrives.
  for (LONG i = 1; i <= 5; ++i) {
    data.SetXValue(1, i, static_cast<double>(i));
    data.SetYValue(1, i, kChartMissing);
    data.SetYValue(2, i, kChartMissing);
  }
  data.SetPointCount(1, 5);
  GetAxisX()->SetRange(1, 5);
  return TRUE;
}

BOOL CCtrlGraph::SetXRange(double min, double max) {
  if (GetAxisX() != nullptr) GetAxisX()->SetRange(min, max);
  return TRUE;
}

void CCtrlGraph::SetYRange(double min, double max) {
  if (GetAxisY() != nullptr) GetAxisY()->SetRange(min, max);
  if (GetAxisY2() != nullptr) GetAxisY2()->SetRange(min, max);
}

void CCtrlGraph::SetSeriesStyle(int a, int b) {
  CChartSeriesGroup* group = GetSeriesGroup(1);
  if (group == nullptr) return;
  for (LONG s = 1; s <= group->Data().GetSeriesCount(); ++s) {
    CChartSeries* series = group->Series(s);
    series->Line().SetStyle(a <= 0 ? CHART_LINE_NONE : CHART_LINE_SOLID);
    // For a ≤ 0 the former width stays, since the line is not drawn.
    if (a > 0) series->Line().SetWidth(a);
    series->Marker().SetStyle(static_cast<short>(b));
  }
}

void CCtrlGraph::DrawCursors(wxDC& dc) {
  CChartSeriesGroup* group = GetSeriesGroup(1);
  if (group == nullptr) return;
  m_rcPlot = GetPlotRect();
  wxPen pen(ToColour(0xFF0000), 2, wxPENSTYLE_SHORT_DASH);
  dc.SetPen(pen);
  for (double x : {m_x1, m_x2}) {
    // 1e308 is the starting value of both cursors and means not placed yet.
    if (x == 1e308) continue;
    LONG px = 0, py = 0;
    if (!group->DataToPixel(x, GetAxisY()->GetMin(), px, py)) continue;
    if (px < m_rcPlot.left || px > m_rcPlot.right) continue;
    dc.DrawLine(px, m_rcPlot.top, px, m_rcPlot.bottom);
  }
  dc.SetPen(wxNullPen);
}

void CCtrlGraph::OnControlAfterDraw(wxDC& dc, const TChartRect&) { DrawCursors(dc); }

void CCtrlGraph::MoveCursors(double x1, double x2) {
  // Stored before the control check, so positions set without a control are kept for a later
  // drawing.
  m_x1 = x1;
  m_x2 = x2;
  if (GetControl() == nullptr) return;
  GetControl()->RedrawNow();
  PostWindowMessage(GetControl()->GetParent(), WM_CURSOR_DISTANCE, CursorDistanceParam(m_x1, m_x2), 0);
}

double CCtrlGraph::PixelToValue(LONG x, LONG y) {
  double vx = 0, vy = 0;
  GetSeriesGroup(1)->PixelToData(x, y, vx, vy);
  return vx;
}

void CCtrlGraph::OnControlMouseDown(short, short, LONG x, LONG y) {
  if (!m_bCursorEnabled || GetControl() == nullptr) return;
  m_bDragging = TRUE;
  // With the capture, moves and the release still arrive when the pointer leaves the control
  // during a drag.
  if (!GetControl()->HasCapture()) GetControl()->CaptureMouse();
  if (m_rcPlot.IsEmpty()) m_rcPlot = GetPlotRect();
  const double v = PixelToValue(x, y);
  MoveCursors(v, v);
}

void CCtrlGraph::OnControlMouseMove(short, short, LONG x, LONG y) {
  if (!m_bDragging) return;
  // The first cursor stays where the press put it.
  MoveCursors(m_x1, PixelToValue(x, y));
}

void CCtrlGraph::OnControlMouseUp(short, short, LONG, LONG) {
  if (!m_bDragging) return;
  if (GetControl() != nullptr && GetControl()->HasCapture()) GetControl()->ReleaseMouse();
  m_bDragging = FALSE;
}
