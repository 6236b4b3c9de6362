/*
 * Computes what the widgets show and where, as plain values without touching a window. The button
 * colours are the one object with state; the free functions work from their arguments alone.
 * PackDib and ReadDibHeader use the same byte offsets for the 40-byte bitmap header, so a change
 * to one must be matched in the other.
 */
#include "widgets/WidgetRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/afx/Format.h"

// Even indexes start as the face colour and odd ones as the text colour, so all states look alike
// until SetColor is called.
CImageButtonColors::CImageButtonColors(COLORREF face, COLORREF text)
    : m_colors{face, text, face, text, face, text} {}

int CImageButtonColors::SetColor(int index, COLORREF color) {
  if (index < 0 || index > 5) return 3;
  m_colors[index] = color;
  return 0;
}

COLORREF CImageButtonColors::Fill(bool hover, bool pressed, bool focused) const {
  if (hover || pressed) return m_colors[0];
  return focused ? m_colors[4] : m_colors[2];
}

COLORREF CImageButtonColors::Text(bool hover, bool pressed) const {
  return hover || pressed ? m_colors[1] : m_colors[3];
}

TIconPlace ImageButtonIconPlace(int w, int h, int iconW, int iconH, bool hasText, bool pressed) {
  TIconPlace p;
  // An icon wider than the button gets a negative x and overhangs both sides about equally.
  p.x = hasText ? 3 : (w - iconW) / 2;
  p.y = (h - iconH) / 2;
  if (pressed) {
    ++p.x;
    ++p.y;
  }
  return p;
}

// The division drops the remainder: 2047 bytes show as 1KB, 2048 as 2KB.
std::string FileSizeText(std::uint64_t bytes) {
  const std::uint64_t kb = bytes > 1024 ? bytes / 1024 : 1;
  return FormatString("%dKB", static_cast<int>(kb));
}

// The ending itself is not compared. "a.txt" with "txt" loses 4 characters and gives "a"; a name
// no longer than the cut gives an empty string.
std::string StripListedExtension(const std::string& name, const std::string& ext) {
  const std::size_t cut = ext.size() + 1;
  return name.size() > cut ? name.substr(0, name.size() - cut) : std::string();
}

bool MatchesExtension(const std::string& name, const std::string& ext) {
  if (name.size() < ext.size() + 1) return false;
  // The dot has one possible place: in "data.TXT" with "txt" it is index 8 - 3 - 1 = 4.
  const std::size_t dot = name.size() - ext.size() - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    // The cast matters because tolower is undefined for negative values, which bytes above 0x7F
    // can be as plain char.
    if (std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) !=
        std::tolower(static_cast<unsigned char>(ext[i]))) {
      return false;
    }
  }
  return true;
}

namespace {

// These helpers put the low byte first whatever the host's byte order; the vector must already
// reach past the last byte touched.
void Put16(std::vector<BYTE>& out, std::size_t at, WORD v) {
  out[at] = static_cast<BYTE>(v);
  out[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(std::vector<BYTE>& out, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}
DWORD Get32(const std::vector<BYTE>& in, std::size_t at) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(in[at + i]) << (8 * i);
  return v;
}
WORD Get16(const std::vector<BYTE>& in, std::size_t at) {
  return static_cast<WORD>(in[at] | (in[at + 1] << 8));
}

}  // namespace

// The pixels must hold at least the computed image size. A 10 × 2 bitmap at 24 bits has rows of 32
// bytes and no colour table, so the result is 40 + 64 = 104 bytes.
std::vector<BYTE> PackDib(LONG width, LONG height, WORD planes, WORD bitsPerPixel, DWORD compression,
                          const std::vector<DWORD>& palette, const BYTE* pixels) {
  if (compression != BI_RGB || pixels == nullptr || width <= 0 || height <= 0) return {};
  // Planes are folded into the depth, which is why the header below states one plane.
  const WORD bits = static_cast<WORD>(planes * bitsPerPixel);
  const DWORD entries = DibColorEntries(bits);
  const DWORD headerBytes = 40 + 4 * entries;
  const DWORD imageBytes = DibRowBytes(width, bits) * static_cast<DWORD>(height);
  std::vector<BYTE> dib(headerBytes + imageBytes, 0);
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<DWORD>(width));
  Put32(dib, 8, static_cast<DWORD>(height));
  Put16(dib, 12, 1);
  Put16(dib, 14, bits);
  Put32(dib, 16, compression);
  Put32(dib, 20, imageBytes);  // as the system fills it in for BI_RGB
  // Surplus palette colours are ignored; missing ones and the fourth byte stay zero from the
  // vector's fill.
  for (DWORD i = 0; i < entries && i < palette.size(); ++i) {
    const DWORD c = palette[i];  // 0x00RRGGBB into blue, green, red, 0
    dib[40 + 4 * i] = static_cast<BYTE>(c);
    dib[40 + 4 * i + 1] = static_cast<BYTE>(c >> 8);
    dib[40 + 4 * i + 2] = static_cast<BYTE>(c >> 16);
  }
  std::memcpy(dib.data() + headerBytes, pixels, imageBytes);
  return dib;
}

TBitmapInfoHeader ReadDibHeader(const std::vector<BYTE>& dib) {
  TBitmapInfoHeader h;
  // Too short a buffer yields the default header, recognisable by its zero width and height.
  if (dib.size() < 40) return h;
  h.biSize = Get32(dib, 0);
  h.biWidth = static_cast<LONG>(Get32(dib, 4));
  h.biHeight = static_cast<LONG>(Get32(dib, 8));
  h.biPlanes = Get16(dib, 12);
  h.biBitCount = Get16(dib, 14);
  h.biCompression = Get32(dib, 16);
  h.biSizeImage = Get32(dib, 20);
  h.biXPelsPerMeter = static_cast<LONG>(Get32(dib, 24));
  h.biYPelsPerMeter = static_cast<LONG>(Get32(dib, 28));
  h.biClrUsed = Get32(dib, 32);
  h.biClrImportant = Get32(dib, 36);
  return h;
}

// The width never shrinks while the caller keeps the same variable: 230 gives 250, and a later 100
// still gives 250.
int MiniWndClientWidth(int& widest, int measured) {
  if (measured > widest) widest = measured;
  if (widest < 200) return 200;
  return (widest + 49) / 50 * 50;
}

TScreenPlace PlaceInsideArea(int x, int y, int w, int h, const TScreenArea& area) {
  TScreenPlace place{x, y};
  if (area.w <= 0 || area.h <= 0) return place;  // no screen known: where asked
  // A window 1200 wide in an area 1000 wide from 0 is first moved to -200, then brought back to 0
  // below.
  place.x = std::min(place.x, area.x + area.w - w);
  place.y = std::min(place.y, area.y + area.h - h);
  place.x = std::max(place.x, area.x);
  place.y = std::max(place.y, area.y);
  return place;
}
