/*
 * Ties a window object to its chart control: Create builds the control and hangs lambdas on its
 * events, which call the virtual handlers. The control can go through DestroyWindow or together
 * with its parent, and both ways run OnControlDestroyed before the pointer is cleared. PostCreate
 * has to follow Create, since GetPlotRect works from the pointers it fetches.
 */
#include "pages/gui/Chart2D.h"

#include "widgets/gui/GuiText.h"

CChart2D::~CChart2D() { DestroyWindow(); }

BOOL CChart2D::Create(const char* windowName, long style, const wxRect& rect, wxWindow* parent,
                      wxWindowID id, void*, BOOL) {
  if (parent == nullptr || m_pControl != nullptr) return FALSE;
  m_pControl = new CChartPanel(parent, id, rect.GetPosition(), rect.GetSize());
  if (style != 0) m_pControl->SetWindowStyleFlag(m_pControl->GetWindowStyleFlag() | style);
  m_pControl->SetName(ToWx(windowName));
  CChartPanel::TEvents& events = m_pControl->Events();
  events.mouseDown = [this](short b, short s, LONG x, LONG y) { OnControlMouseDown(b, s, x, y); };
  events.mouseMove = [this](short b, short s, LONG x, LONG y) { OnControlMouseMove(b, s, x, y); };
  events.mouseUp = [this](short b, short s, LONG x, LONG y) { OnControlMouseUp(b, s, x, y); };
  events.layout = [this](LONG w, LONG h) { OnControlLayout(w, h); };
  events.afterDraw = [this](wxDC& dc, const TChartRect& r) { OnControlAfterDraw(dc, r); };
  events.axesChanged = [this](const TChartAxesChange& c) { OnControlAxesChanged(c); };
  // The parent may destroy the control with itself: forget it then.
  m_pControl->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    // Destroy events also travel up from child windows, so only the control's own may clear the
    // pointer.
    if (e.GetEventObject() == m_pControl) {
      OnControlDestroyed();
      m_pControl = nullptr;
    }
    e.Skip();
  });
  return TRUE;
}

void CChart2D::DestroyWindow() {
  if (m_pControl == nullptr) return;
  CChartPanel* control = m_pControl;
  OnControlDestroyed();
  // Cleared before Destroy, so the handler bound in Create no longer matches the control and
  // OnControlDestroyed is not run twice.
  m_pControl = nullptr;
  control->Events() = CChartPanel::TEvents();
  control->Destroy();
}

// Once the base destructor runs, virtual calls no longer reach this class, so the window is taken
// down here.
CChart2DEx::~CChart2DEx() {
  ReleaseObjects();
  DestroyWindow();
}

void CChart2DEx::PostCreate() {
  if (GetControl() == nullptr) return;
  CChartPlot& plot = GetPlot();
  m_pAxisX = plot.Axis("x");
  m_pAxisY = plot.Axis("y");
  m_pAxisY2 = plot.Axis("y2");
  m_pCursorX = plot.Cursor("x");
  m_pArea = &plot.Area();
  m_pMargins = &plot.Margins();
}

void CChart2DEx::ReleaseObjects() {
  m_pAxisX = m_pAxisY = m_pAxisY2 = nullptr;
  m_pCursorX = nullptr;
  m_pArea = nullptr;
  m_pMargins = nullptr;
}

TChartRect CChart2DEx::GetPlotRect() const {
  TChartRect r;
  if (m_pArea == nullptr || m_pMargins == nullptr) return r;
  // With area left 10, width 400 and side margins 40 and 20, the plot runs from 50 to 390.
  r.left = m_pArea->GetLeft() + m_pMargins->GetLeft();
  r.right = m_pArea->GetLeft() + m_pArea->GetWidth() - m_pMargins->GetRight();
  r.top = m_pArea->GetTop() + m_pMargins->GetTop();
  r.bottom = m_pArea->GetTop() + m_pArea->GetHeight() - m_pMargins->GetBottom();
  return r;
}
