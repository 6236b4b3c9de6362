/*
 * Lays child windows out in a grid and lets the user drag the bars between them. The ideal sizes
 * in m_rows and m_cols go through LayoutRowCol, and RecalcLayout places the panes by the result.
 * Painting and hit testing walk the same current sizes, so bars are drawn where they can be
 * grabbed. A drag runs from OnLeftDown, which stores the bar in m_tracking, through OnMotion,
 * which changes one ideal size and lays out again, to OnLeftUp or a lost capture.
 */
#include "pages/gui/SplitterWnd.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

BOOL CSplitterWnd::CreateStatic(wxWindow* parent, int rows, int cols, UINT paneId) {
  m_nOwnPaneId = paneId;
  // The counts are clamped to the pane table's size: 0 rows become 1, and too many become
  // kMaxPaneRows. The later loops rely on this.
  m_rows.assign(static_cast<std::size_t>(std::clamp(rows, 1, kMaxPaneRows)), TRowColInfo{});
  m_cols.assign(static_cast<std::size_t>(std::clamp(cols, 1, kMaxPaneCols)), TRowColInfo{});
  if (!wxWindow::Create(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize(),
                        wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN))
    return FALSE;
  // OnPaint fills the whole client area itself, so a separate background erase would just flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSplitterWnd::OnPaint, this);
  Bind(wxEVT_SIZE, &CSplitterWnd::OnSizeEvent, this);
  Bind(wxEVT_LEFT_DOWN, &CSplitterWnd::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CSplitterWnd::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CSplitterWnd::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSplitterWnd::OnCaptureLost, this);
  return TRUE;
}

// Takes effect at the next RecalcLayout. A row outside the grid throws, because of at().
void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  TRowColInfo& info = m_rows.at(static_cast<std::size_t>(row));
  info.nIdealSize = ideal;
  info.nMinSize = min;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  TRowColInfo& info = m_cols.at(static_cast<std::size_t>(col));
  info.nIdealSize = ideal;
  info.nMinSize = min;
}

// A pane's window counts only while it is still a child: a window moved out
// (and perhaps deleted since) is compared, never touched.
bool CSplitterWnd::IsChild(const wxWindow* wnd) const {
  if (wnd == nullptr) return false;
  for (const wxWindow* child : GetChildren())
    if (child == wnd) return true;
  return false;
}

// Stores the pointer and nothing more: the window moves into place at the next RecalcLayout, and
// the one it replaces is neither hidden nor destroyed.
void CSplitterWnd::SetPane(int row, int col, wxWindow* wnd) {
  if (row < 0 || row >= kMaxPaneRows || col < 0 || col >= kMaxPaneCols) return;
  m_panes[row][col] = wnd;
}

wxWindow* CSplitterWnd::GetPane(int row, int col) const {
  if (row < 0 || row >= kMaxPaneRows || col < 0 || col >= kMaxPaneCols) return nullptr;
  wxWindow* wnd = m_panes[row][col];
  return IsChild(wnd) ? wnd : nullptr;
}

// The child in row 1, column 2 gives 0xE912. Ids start at 0xE900, so 0 is free to mean none.
UINT CSplitterWnd::GetPaneIdOf(const wxWindow* wnd) const {
  if (!IsChild(wnd)) return 0;
  for (int r = 0; r < kMaxPaneRows; ++r)
    for (int c = 0; c < kMaxPaneCols; ++c)
      if (m_panes[r][c] == wnd) return PaneId(r, c);
  return 0;
}

void CSplitterWnd::RecalcLayout() {
  const wxSize size = GetClientSize();
  const std::vector<int> heights = LayoutRowCol(m_rows, size.y);
  const std::vector<int> widths = LayoutRowCol(m_cols, size.x);
  int y = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    int x = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
      if (wxWindow* pane = GetPane(r, c)) pane->SetSize(x, y, widths[c], heights[r]);
      // The position advances past an empty pane too, so its neighbours keep their places.
      x += widths[c] + kSplitterBar;
    }
    y += heights[r] + kSplitterBar;
  }
  Refresh(false);
}

void CSplitterWnd::OnResize(int, int) { RecalcLayout(); }

void CSplitterWnd::OnSizeEvent(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  OnResize(size.x, size.y);
  event.Skip(false);
}

// Row bars are tested first, so where a row bar crosses a column bar the row bar wins. The last
// row and column have no bar after them. Counting from 1 and -1 keeps row 0 and column 0 apart
// from the 0 that means no bar.
int CSplitterWnd::HitBar(const wxPoint& pt) const {
  int y = 0;
  for (int r = 0; r + 1 < GetRowCount(); ++r) {
    y += m_rows[static_cast<std::size_t>(r)].nCurSize;
    if (pt.y >= y && pt.y < y + kSplitterBar) return 1 + r;
    y += kSplitterBar;
  }
  int x = 0;
  for (int c = 0; c + 1 < GetColumnCount(); ++c) {
    x += m_cols[static_cast<std::size_t>(c)].nCurSize;
    if (pt.x >= x && pt.x < x + kSplitterBar) return -1 - c;
    x += kSplitterBar;
  }
  return 0;
}

void CSplitterWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Only the bars show: the panes cover the rest.
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  const wxSize size = GetClientSize();
  dc.DrawRectangle(0, 0, size.x, size.y);
  const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  int y = 0;
  for (int r = 0; r + 1 < GetRowCount(); ++r) {
    y += m_rows[static_cast<std::size_t>(r)].nCurSize;
    dc.SetPen(light);
    dc.DrawLine(0, y + 1, size.x, y + 1);
    dc.SetPen(shadow);
    // The light line lies one pixel inside the bar's first edge and the shadow one pixel inside
    // its last, which makes the bar look raised.
    dc.DrawLine(0, y + kSplitterBar - 2, size.x, y + kSplitterBar - 2);
    y += kSplitterBar;
  }
  int x = 0;
  for (int c = 0; c + 1 < GetColumnCount(); ++c) {
    x += m_cols[static_cast<std::size_t>(c)].nCurSize;
    dc.SetPen(light);
    dc.DrawLine(x + 1, 0, x + 1, size.y);
    dc.SetPen(shadow);
    dc.DrawLine(x + kSplitterBar - 2, 0, x + kSplitterBar - 2, size.y);
    x += kSplitterBar;
  }
}

void CSplitterWnd::OnLeftDown(wxMouseEvent& event) {
  if (!CanTrack()) return;
  m_tracking = HitBar(event.GetPosition());
  // The capture keeps the motion events coming here while the pointer is over a pane or outside
  // the window.
  if (m_tracking != 0 && !HasCapture()) CaptureMouse();
}

// Does not ask CanTrack, so a capture is released even if tracking was forbidden during the drag.
void CSplitterWnd::OnLeftUp(wxMouseEvent&) {
  m_tracking = 0;
  if (HasCapture()) ReleaseMouse();
}

// The capture is already gone here, so it must not be released again. wxWidgets expects a window
// that captures the mouse to handle this event.
void CSplitterWnd::OnCaptureLost(wxMouseCaptureLostEvent&) { m_tracking = 0; }

void CSplitterWnd::OnMotion(wxMouseEvent& event) {
  if (!CanTrack()) {
    m_tracking = 0;
    return;
  }
  const wxPoint pt = event.GetPosition();
  // With no drag under way, motion just sets the cursor; the null cursor brings back the default
  // one.
  if (m_tracking == 0) {
    const int bar = HitBar(pt);
    SetCursor(bar > 0 ? wxCursor(wxCURSOR_SIZENS) : bar < 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    return;
  }
  // The button came up without this window hearing of it, so the drag ends instead of following
  // the pointer.
  if (!event.LeftIsDown()) {
    m_tracking = 0;
    return;
  }
  // The row or column before the bar gets the size up to the pointer.
  std::vector<TRowColInfo>& infos = m_tracking > 0 ? m_rows : m_cols;
  // Turns the bar code back into an index: 3 is row 2, -1 is column 0.
  const int index = m_tracking > 0 ? m_tracking - 1 : -m_tracking - 1;
  int start = 0;
  for (int i = 0; i < index; ++i) start += infos[static_cast<std::size_t>(i)].nCurSize + kSplitterBar;
  const int pos = m_tracking > 0 ? pt.y : pt.x;
  // Half a bar is taken off so that the bar's middle follows the pointer. With a 6 pixel bar, a
  // first row of 100 and the pointer at 306, row 1 starts at 106 and gets 306 - 106 - 3 = 197. A
  // pointer before the start gives 0.
  infos[static_cast<std::size_t>(index)].nIdealSize = std::max(pos - start - kSplitterBar / 2, 0);
  // The first hook runs before the panes move, the second once the new layout stands.
  OnInvertTracker();
  RecalcLayout();
  OnBarMoved();
}
