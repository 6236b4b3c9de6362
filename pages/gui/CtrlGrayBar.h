// The strip that paints a 512-sample intensity scan as grey lines (the
// double-slit window): sample v is drawn in RGB(v, v, v), zoom pixels wide,
// the middle 512 / zoom samples from the left edge; white before any data;
// a black frame around it.
#pragma once
#include <wx/window.h>

#include <memory>

#include "platform/afx/WinTypes.h"

class CCtrlGrayBar : public wxWindow {
 public:
  CCtrlGrayBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

  // Copies 512 samples.
  void SetData(const BYTE* samples);
  void SetZoom(int zoom);
  int GetZoom() const { return m_nZoom; }
  const BYTE* GetData() const { return m_pData.get(); }
  // Paints the bar into `dc` over `client` (the paint handler's work).
  void Draw(wxDC& dc, const wxRect& client) const;

 private:
  void OnPaint(wxPaintEvent& event);

  std::unique_ptr<BYTE[]> m_pData;
  int m_nZoom = 1;
};
