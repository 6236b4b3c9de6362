#include "pages/gui/CtrlGrayBar.h"

#include <wx/dcclient.h>

#include <cstring>

#include "pages/DrawingRules.h"
#include "widgets/gui/MemoryDC.h"

CCtrlGrayBar::CCtrlGrayBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CCtrlGrayBar::OnPaint, this);
}

void CCtrlGrayBar::SetData(const BYTE* samples) {
  if (!m_pData) {
    m_pData = std::make_unique<BYTE[]>(kGrayBarSamples);
    std::memset(m_pData.get(), 0, kGrayBarSamples);
  }
  if (samples != nullptr) std::memcpy(m_pData.get(), samples, kGrayBarSamples);
  Refresh(false);
}

void CCtrlGrayBar::SetZoom(int zoom) {
  m_nZoom = zoom;
  Refresh(false);
}

void CCtrlGrayBar::Draw(wxDC& target, const wxRect& client) const {
  CMemoryDC dc(&target, client, RGB(255, 255, 255));
  if (m_pData) {
    const int zoom = m_nZoom < 1 ? 1 : m_nZoom;
    const TGrayBarRange range = GrayBarRange(zoom);
    dc.SetPen(*wxTRANSPARENT_PEN);
    int x = 0;
    // A line zoom pixels wide, drawn as its rectangle so that it covers
    // whole pixels.
    for (int i = range.first; i < range.first + range.count; ++i, x += zoom) {
      const BYTE v = m_pData[i];
      dc.SetBrush(wxBrush(wxColour(v, v, v)));
      dc.DrawRectangle(x, client.y, zoom, client.height);
    }
  }
  // The black 1-pixel frame, as filled strips so that it covers whole
  // pixels (a pen on the pixel grid would straddle two).
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(client.x, client.y, client.width, 1);
  dc.DrawRectangle(client.x, client.GetBottom(), client.width, 1);
  dc.DrawRectangle(client.x, client.y, 1, client.height);
  dc.DrawRectangle(client.GetRight(), client.y, 1, client.height);
}

void CCtrlGrayBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Draw(dc, wxRect(GetClientSize()));
}
