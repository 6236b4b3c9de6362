/*
 * Buffers drawing in a bitmap that the destructor copies to the target context.
 */
#include "widgets/gui/MemoryDC.h"

#include <wx/brush.h>

CMemoryDC::CMemoryDC(wxDC* pDC, const wxRect& rect, COLORREF fill)
    : m_pDC(pDC), m_rect(rect), m_bitmap(rect.width > 0 ? rect.width : 1, rect.height > 0 ? rect.height : 1, 24) {
  SelectObject(m_bitmap);
  SetDeviceOrigin(-rect.x, -rect.y);  // the target's coordinates
  SetBrush(wxBrush(ToColour(fill)));
  SetPen(*wxTRANSPARENT_PEN);
  DrawRectangle(rect);
  SetBrush(wxNullBrush);
  SetPen(wxNullPen);
}

CMemoryDC::~CMemoryDC() {
  // Blit's source point 0, 0 must mean the bitmap's corner again, not the target's origin.
  SetDeviceOrigin(0, 0);
  m_pDC->Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, this, 0, 0);
  SelectObject(wxNullBitmap);
}
