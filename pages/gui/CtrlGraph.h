// A chart control with two draggable vertical cursor lines (the double-slit
// window): a press puts both cursors at the pointer's X value, dragging
// moves the second one, and every move posts message 1025 to the parent
// with |x1 − x2| × 1000 (truncated) as wParam.
//
// The cursors are an overlay drawn after the control's picture, dashed,
// 2 pixels wide, in blue; moving them repaints the control from its back
// buffer with the cursors at their new places (the toolkit draws through
// cairo, which has no not-xor mode to erase a line by drawing it again).
#pragma once
#include "pages/gui/Chart2D.h"

class CCtrlGraph : public CChart2DEx {
 public:
  enum { IDC_GRAPH = 1066 };

  // The id argument is ignored: the control always gets id 1066.
  BOOL Create(const char* windowName, long style, const wxRect& rect, wxWindow* parent,
              wxWindowID id, void* persist = nullptr, BOOL storage = FALSE) override;
  BOOL SetXRange(double min, double max);
  void SetYRange(double min, double max);
  // Line style none for a ≤ 0, else a solid line a pixels wide; marker style b.
  void SetSeriesStyle(int a, int b);
  void EnableCursors(BOOL enable) { m_bCursorEnabled = enable; }

  double GetX1() const { return m_x1; }
  double GetX2() const { return m_x2; }
  BOOL IsDragging() const { return m_bDragging; }
  // Draws the cursors into `dc` (the control's pixels).
  void DrawCursors(wxDC& dc);
  // Moves the cursors, repaints and tells the parent.
  void MoveCursors(double x1, double x2);

 protected:
  void OnControlMouseDown(short button, short shift, LONG x, LONG y) override;
  void OnControlMouseMove(short button, short shift, LONG x, LONG y) override;
  void OnControlMouseUp(short button, short shift, LONG x, LONG y) override;
  void OnControlAfterDraw(wxDC& dc, const TChartRect& rect) override;

 private:
  double PixelToValue(LONG x, LONG y);

  BOOL m_bCursorEnabled = 1;
  BOOL m_bDragging = 0;
  TChartRect m_rcPlot{0, 0, 0, 0};
  double m_x1 = 1e308;
  double m_x2 = 1e308;
};
