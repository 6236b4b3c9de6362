// CSplitterWnd: a static splitter of up to 6 × 6 panes with draggable bars,
// the class library's splitter the page's layout is built on (the toolkit's
// own splitter has two panes). A pane is a direct child set into row and
// column; the splitter keeps the pane ids (0xE900 + 16·row + column, above
// the toolkit's window-id range, so they are not the children's window
// ids). The panes tile the splitter with a bar of kSplitterBar pixels
// between neighbours and no outer border.
// Rows and columns keep {minimum, ideal, current}; a layout gives every row
// but the last its ideal size and the last the rest (pages/PageLayout.h,
// LayoutRowCol). Dragging a bar moves it live and sets the ideal size of
// the row or column before it.
#pragma once
#include <wx/window.h>

#include <vector>

#include "pages/PageLayout.h"

class CSplitterWnd : public wxWindow {
 public:
  CSplitterWnd() = default;

  // A visible child of `parent` with the grid given; `paneId` is the id of
  // the pane it fills (0xE900 for a root splitter).
  BOOL CreateStatic(wxWindow* parent, int rows, int cols, UINT paneId);
  UINT GetOwnPaneId() const { return m_nOwnPaneId; }
  // Puts a child (already reparented here) into a pane; null empties it.
  void SetPane(int row, int col, wxWindow* wnd);
  // The pane id of a child in a pane, 0 for none.
  UINT GetPaneIdOf(const wxWindow* wnd) const;

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
  void SetRowInfo(int row, int ideal, int min);
  void SetColumnInfo(int col, int ideal, int min);
  const TRowColInfo& GetRowInfo(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
  const TRowColInfo& GetColumnInfo(int col) const { return m_cols.at(static_cast<std::size_t>(col)); }
  wxWindow* GetPane(int row, int col) const;
  // The space a splitter of two panes takes besides them.
  static int GetBarOverhead() { return kSplitterBar; }
  // Sizes the rows and columns over the client area and moves the panes.
  virtual void RecalcLayout();

 protected:
  // A bar drag moved the tracker (the class library inverts its tracker
  // here); the page's splitter marks the document modified.
  virtual void OnInvertTracker() {}
  // A bar drag laid the rows and columns out anew.
  virtual void OnBarMoved() {}
  // Whether bars react to the mouse now.
  virtual bool CanTrack() const { return true; }
  virtual void OnResize(int cx, int cy);

  std::vector<TRowColInfo> m_rows;
  std::vector<TRowColInfo> m_cols;

 private:
  // The bar under a client point: +1 + row for a row bar (below that row),
  // −1 − col for a column bar, 0 none.
  int HitBar(const wxPoint& pt) const;
  void OnPaint(wxPaintEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  bool IsChild(const wxWindow* wnd) const;

  int m_tracking = 0;
  UINT m_nOwnPaneId = 0;
  wxWindow* m_panes[kMaxPaneRows][kMaxPaneCols] = {};
};
