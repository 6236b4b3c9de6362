// A flat push button that shows an icon (a second icon while neither
// hovered nor pressed, when given) and its text, and draws a raised border
// while the pointer is over it and a sunken one while pressed. A click
// gives it the focus and reaches the parent as the usual button command.
#pragma once
#include <wx/bitmap.h>
#include <wx/control.h>

#include "widgets/WidgetRules.h"

class CImageButton : public wxControl {
 public:
  CImageButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               bool isDefault = false);

  // Colour `index` (0 to 5): 0, or 3 for an index above 5 (nothing changed).
  int SetColor(int index, COLORREF color, bool repaint = true);
  COLORREF GetColor(int index) const { return m_colors.Get(index); }
  // Icons `id` and `id2` (0: none) from the program's pictures at their own
  // size, replacing those set before.
  void SetIcon(int id, int id2 = 0);
  void SetIcons(const wxBitmap& icon, const wxBitmap& icon2);

  bool IsHover() const { return m_bHover; }
  bool IsPressed() const { return m_bPressed; }
  bool IsDefaultButton() const { return m_bDefault; }
  void SetHover(bool hover);
  // Draws the button as it is into `dc` (the paint handler's work).
  void Draw(wxDC& dc);
  bool AcceptsFocus() const override { return true; }
  bool Enable(bool enable = true) override;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);
  void Click();

  CImageButtonColors m_colors;
  wxBitmap m_icon;
  wxBitmap m_icon2;
  bool m_bFlat = true;
  bool m_bDrawBorder = true;
  bool m_bDefault = false;
  bool m_bHover = false;
  bool m_bPressed = false;
};
