/*
 * Shows the printed pages of a sheet in a scrolling window. The setters check their value, store
 * it and call Layout2, which sets the scroll area and asks for a repaint; OnPaint then takes the
 * place of each shown page from GetPageRect and its picture from RenderPage. No picture or
 * position is cached: they are worked out again from the sheet's paper, the view type and the
 * client size. Without a sheet only the grey background is painted.
 */
#include "platform/sheet/SheetPreview.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

#include "platform/sheet/SheetGrid.h"

namespace {

constexpr int kGap = 16;  // window pixels around and between pages

}  // namespace

CSheetPreview::CSheetPreview(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledCanvas(parent, id, pos, size, wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
  // wxAutoBufferedPaintDC in OnPaint requires this style, which also keeps the system from erasing
  // the background first and so causing flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CSheetPreview::OnPaint, this);
  Bind(wxEVT_SIZE, &CSheetPreview::OnSize, this);
}

void CSheetPreview::SetSheet(CSheetGrid* sheet) {
  m_sheet = sheet;
  m_current = 1;
  Layout2();
}

LONG CSheetPreview::GetPageCount() const { return m_sheet ? m_sheet->GetPrintPageCount() : 0; }

void CSheetPreview::SetPageCurrent(LONG page) {
  m_current = std::clamp<LONG>(page, 1, std::max<LONG>(1, GetPageCount()));
  Layout2();
}

int CSheetPreview::PagesShown() const { return m_viewType == SPV_VIEW_MULTIPLE ? m_across * m_down : 1; }

LONG CSheetPreview::GetLastPageShown() const {
  // With page 9 of 10 current and a 2 by 2 view, min(10, 12) gives 10. The outer max keeps the
  // result at the current page when the sheet has no pages.
  return std::max<LONG>(m_current, std::min<LONG>(GetPageCount(), m_current + PagesShown() - 1));
}

void CSheetPreview::SetPageViewType(int type) {
  if (type == SPV_VIEW_PERCENT || type == SPV_VIEW_PAGE || type == SPV_VIEW_MULTIPLE) m_viewType = type;
  Layout2();
}

void CSheetPreview::SetPageViewPercentage(int percent) {
  m_percent = std::clamp(percent, 10, 400);
  Layout2();
}

void CSheetPreview::SetPageMultiCntH(int across) {
  m_across = std::clamp(across, 1, 8);
  Layout2();
}

void CSheetPreview::SetPageMultiCntV(int down) {
  m_down = std::clamp(down, 1, 8);
  Layout2();
}

double CSheetPreview::Scale() const {
  if (!m_sheet) return 1;
  const TSheetPaper paper = m_sheet->GetPaper();
  const double w = paper.width * kSheetPixelsPerInch, h = paper.height * kSheetPixelsPerInch;
  if (m_viewType == SPV_VIEW_PERCENT) return m_percent / 100.0;
  const wxSize client = GetClientSize();
  const int across = m_viewType == SPV_VIEW_MULTIPLE ? m_across : 1;
  const int down = m_viewType == SPV_VIEW_MULTIPLE ? m_down : 1;
  // The gaps keep their size at any scale, so they come off before the division: three pages
  // across lose 4 * 16 = 64 pixels. The smaller ratio makes the whole block fit, and the floor of
  // 0.01 keeps the scale positive in a window smaller than its gaps.
  const double sx = (client.x - kGap * (across + 1)) / (w * across);
  const double sy = (client.y - kGap * (down + 1)) / (h * down);
  return std::max(0.01, std::min(sx, sy));
}

void CSheetPreview::Layout2() {
  if (m_sheet && m_viewType == SPV_VIEW_PERCENT) {
    const TSheetPaper paper = m_sheet->GetPaper();
    const double s = Scale();
    SetVirtualSize(static_cast<int>(paper.width * kSheetPixelsPerInch * s) + 2 * kGap,
                   static_cast<int>(paper.height * kSheetPixelsPerInch * s) + 2 * kGap);
  } else {
    // The fitted views need no scrolling; an offset left over from the percentage view would shift
    // the pages out of sight.
    SetVirtualSize(GetClientSize());
    Scroll(0, 0);
  }
  Refresh(false);
}

void CSheetPreview::OnSize(wxSizeEvent& event) {
  Layout2();
  event.Skip();
}

wxRect CSheetPreview::GetPageRect(LONG page) const {
  if (!m_sheet || page < m_current || page > GetLastPageShown()) return wxRect();
  const TSheetPaper paper = m_sheet->GetPaper();
  const double s = Scale();
  const int w = std::max(1, static_cast<int>(paper.width * kSheetPixelsPerInch * s));
  const int h = std::max(1, static_cast<int>(paper.height * kSheetPixelsPerInch * s));
  // Pages fill the block row by row: with page 3 current and two across, page 6 has index 3, so
  // column 1 and row 1.
  const int index = static_cast<int>(page - m_current);
  const int across = m_viewType == SPV_VIEW_MULTIPLE ? m_across : 1;
  const int down = m_viewType == SPV_VIEW_MULTIPLE ? m_down : 1;
  const int col = index % across, row = index / across;
  // The block of pages centred in the window (at the top left when larger).
  const wxSize client = GetClientSize();
  const int blockW = across * w + (across - 1) * kGap, blockH = down * h + (down - 1) * kGap;
  const int x0 = std::max(kGap, (client.x - blockW) / 2), y0 = std::max(kGap, (client.y - blockH) / 2);
  wxRect r(x0 + col * (w + kGap), y0 + row * (h + kGap), w, h);
  // OnPaint draws in plain window coordinates, so the scroll offset has to be added here.
  r.Offset(CalcScrolledPosition(wxPoint(0, 0)));
  return r;
}

wxBitmap CSheetPreview::RenderPage(LONG page, int width, int height) const {
  wxBitmap bitmap(std::max(1, width), std::max(1, height), 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (m_sheet) {
    const TSheetPaper paper = m_sheet->GetPaper();
    // The caller's width and height were cut to whole pixels separately, so each axis gets its own
    // scale.
    const double sx = width / (paper.width * kSheetPixelsPerInch);
    const double sy = height / (paper.height * kSheetPixelsPerInch);
    const int left = static_cast<int>(std::lround(paper.marginLeft * kSheetPixelsPerInch * sx));
    const int top = static_cast<int>(std::lround(paper.marginTop * kSheetPixelsPerInch * sy));
    const int cw = static_cast<int>(std::lround(paper.ContentWidth() * sx));
    const int ch = static_cast<int>(std::lround(paper.ContentHeight() * sy));
    m_sheet->PrintPage(dc, page, wxRect(left, top, cw, ch));
  }
  // A bitmap still selected into a memory context must not be drawn by another one, so it is
  // released before it is returned.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

void CSheetPreview::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
  dc.Clear();
  if (!m_sheet) return;
  for (LONG p = m_current; p <= GetLastPageShown(); ++p) {
    const wxRect r = GetPageRect(p);
    if (r.IsEmpty()) continue;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
    dc.DrawRectangle(r.x + 4, r.y + 4, r.width, r.height);  // shadow
    dc.DrawBitmap(RenderPage(p, r.width, r.height), r.x, r.y);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(r);
  }
}
