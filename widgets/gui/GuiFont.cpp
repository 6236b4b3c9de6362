/*
 * Turns face names, pixel heights and dialog units into wxWidgets fonts and pixel sizes. Windows
 * faces are swapped for the CJK sans face before a font is made. The unit conversions measure the
 * window's font on each call, so a changed font counts at once.
 */
#include "widgets/gui/GuiFont.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include "widgets/gui/GuiText.h"

namespace {

constexpr const char* kWindowsFaces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif",
                                         "宋体", "SimSun", "Arial"};

// Multiplies in 64 bits, then rounds halves away from zero; c must be positive. 7 units at base
// width 6 give (42 + 2) / 4 = 11, and -7 give -11.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

}  // namespace

const char* CjkSansFace() { return "WenQuanYi Micro Hei"; }

std::string MapFaceName(const std::string& face) {
  for (const char* f : kWindowsFaces) {
    if (face == f) return CjkSansFace();
  }
  return face;
}

wxFont MakeFont(int heightPixels, int weight, const std::string& face, bool italic) {
  wxFontInfo info(wxSize(0, heightPixels > 0 ? heightPixels : 12));
  info.FaceName(ToWx(MapFaceName(face))).Family(wxFONTFAMILY_SWISS);
  if (weight >= 600) info.Bold();
  if (italic) info.Italic();
  return wxFont(info);
}

wxFont DialogFont() {
  return wxFont(wxFontInfo(9).FaceName(ToWx(MapFaceName("MS Shell Dlg"))).Family(wxFONTFAMILY_SWISS));
}

wxSize DialogBaseUnits(const wxWindow* window) {
  wxClientDC dc(const_cast<wxWindow*>(window));
  dc.SetFont(window->GetFont());
  const wxSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The text holds 26 letter pairs: a width of 338 gives (13 + 1) / 2 = 7.
  return wxSize((letters.x / 26 + 1) / 2, dc.GetCharHeight());
}

int DluXToPixels(int units, int baseWidth) { return MulDivRound(units, baseWidth, 4); }
int DluYToPixels(int units, int baseHeight) { return MulDivRound(units, baseHeight, 8); }

wxSize DluToPixels(const wxWindow* window, int x, int y) {
  const wxSize base = DialogBaseUnits(window);
  return wxSize(DluXToPixels(x, base.x), DluYToPixels(y, base.y));
}

int ScaleWindowsPixels(const wxWindow* window, int pixels) {
  const int base = DialogBaseUnits(window).x;
  // A base of 8 turns 100 into 133; a base of 6 or less changes nothing.
  return base <= 6 ? pixels : MulDivRound(pixels, base, 6);
}
