// An off-screen surface for flicker-free painting: made over a rectangle of
// a target context (filled with a colour), drawn on in the target's own
// coordinates, and copied to the target when it goes out of scope. Used in
// paint handlers only.
#pragma once
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "platform/afx/WinTypes.h"

class CMemoryDC : public wxMemoryDC {
 public:
  CMemoryDC(wxDC* pDC, const wxRect& rect, COLORREF fill);
  ~CMemoryDC() override;
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

 private:
  wxDC* m_pDC;
  wxRect m_rect;
  wxBitmap m_bitmap;
};

inline wxColour ToColour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }
