#include "pages/gui/LabSplitterWnd.h"

#include "platform/afx/Archive.h"

void CLabSplitterWnd::SyncSizeInfo() {
  if (GetHandle() == nullptr) return;
  for (int c = 0; c < GetColumnCount() && c < static_cast<int>(m_record.colInfo.size()); ++c)
    m_record.colInfo[static_cast<std::size_t>(c)] = GetColumnInfo(c);
  for (int r = 0; r < GetRowCount() && r < static_cast<int>(m_record.rowInfo.size()); ++r)
    m_record.rowInfo[static_cast<std::size_t>(r)] = GetRowInfo(r);
}

void CLabSplitterWnd::Serialize(CArchive& ar) {
  if (ar.IsStoring()) SyncSizeInfo();
  m_record.Serialize(ar);
}

void CLabSplitterWnd::OnResize(int cx, int cy) {
  if (GetRowCount() > 1) {
    // The kept height, not the current one: a layout at a passing size (the
    // page built while the main window still settles around it) gives the
    // lower row the difference, which the next resize then kept, so the
    // table lost that much at every opening.
    const int lower = m_nLowerRow > 0 ? m_nLowerRow : GetRowInfo(1).nCurSize;
    const int top = StackedTopRowHeight(m_record.nFlags, GetRowCount(), cx, cy, lower);
    if (top >= 0) SetRowInfo(0, top, 0);
  }
  CSplitterWnd::OnResize(cx, cy);
}

void CLabSplitterWnd::OnBarMoved() {
  if (m_record.nFlags == SPLIT_STACK && GetRowCount() > 1) KeepLowerRowHeight(GetRowInfo(1).nCurSize);
}
