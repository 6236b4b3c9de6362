// CLabSplitterWnd: the page's splitter. It keeps its splitter record
// (flags, own index, parent, grid, the size triplets and the pane map,
// pages/PageLayout.h) and writes and reads it; a bar dragged marks the
// document modified; while locked no bar moves; a splitter of flags 1
// (tables above meters) keeps its lower row's height when resized: the
// height the layout gave it, it was read with or the user dragged it to,
// never one a layout at a passing size left.
#pragma once
#include "base/ModifiedNotifier.h"
#include "pages/PageLayout.h"
#include "pages/gui/SplitterWnd.h"

class CArchive;

class CLabSplitterWnd : public CSplitterWnd, public CModifiedNotifier {
 public:
  explicit CLabSplitterWnd(int flags = 0) : m_record(flags) {}

  void SetGridSize(int rows, int cols) { m_record.SetGridSize(rows, cols); }
  void SetPaneEntry(int col, int row, int kind, int index) { m_record.SetPaneEntry(col, row, kind, index); }
  void SetPaneEntryById(UINT paneId, int kind, int index) { m_record.SetPaneEntryById(paneId, kind, index); }
  // Copies the live row and column sizes into the record (window only).
  void SyncSizeInfo();
  // The record; before writing, SyncSizeInfo.
  void Serialize(CArchive& ar);

  TSplitterRecord& Record() { return m_record; }
  const TSplitterRecord& Record() const { return m_record; }
  void SetLocked(BOOL bLocked) { m_bLocked = bLocked ? TRUE : FALSE; }
  BOOL IsLocked() const { return m_bLocked; }
  // The height the lower row of a stacking splitter keeps through resizes
  // (0: its current height, as before any layout).
  void KeepLowerRowHeight(int height) { m_nLowerRow = height > 0 ? height : 0; }
  int GetKeptLowerRowHeight() const { return m_nLowerRow; }

 protected:
  void OnInvertTracker() override { SetModifiedFlag(TRUE); }
  bool CanTrack() const override { return !m_bLocked; }
  void OnResize(int cx, int cy) override;
  void OnBarMoved() override;

 private:
  TSplitterRecord m_record;
  BOOL m_bLocked = FALSE;
  int m_nLowerRow = 0;
};
