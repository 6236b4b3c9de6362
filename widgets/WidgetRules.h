// Rules of the program's widgets, window-free: the image button's colours and
// icon place, the file list's size and name texts, the packed
// device-independent bitmap (the BMP layout without the file header), the
// floating text window's width and the number edit's characters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// The image button's six colours: 0 fill and 1 text while hovered or
// pressed, 2 fill and 3 text otherwise, 4 fill while focused (neither
// hovered nor pressed), 5 stored only.
class CImageButtonColors {
 public:
  CImageButtonColors(COLORREF face, COLORREF text);
  // 0, or 3 (and nothing changed) for an index above 5.
  int SetColor(int index, COLORREF color);
  COLORREF Get(int index) const { return m_colors[index]; }
  COLORREF Fill(bool hover, bool pressed, bool focused) const;
  COLORREF Text(bool hover, bool pressed) const;

 private:
  COLORREF m_colors[6];
};

enum class EButtonBorder { kNone, kRaised, kSunken };
inline EButtonBorder ImageButtonBorder(bool hover, bool pressed) {
  return pressed ? EButtonBorder::kSunken : hover ? EButtonBorder::kRaised : EButtonBorder::kNone;
}

// Where the icon stands in a button of w × h: centred without text, else 3
// pixels from the left and centred vertically; one pixel right and down
// while pressed.
struct TIconPlace {
  int x = 0;
  int y = 0;
  bool operator==(const TIconPlace&) const = default;
};
TIconPlace ImageButtonIconPlace(int w, int h, int iconW, int iconH, bool hasText, bool pressed);

// The file list's size column: the size in KB, 1 for 1024 bytes and less.
std::string FileSizeText(std::uint64_t bytes);
// The name shown for a file listed with `ext` (without the dot): the
// extension's length plus one characters cut from the end.
std::string StripListedExtension(const std::string& name, const std::string& ext);
// Whether `name` matches "*.ext" as the Windows file search does (letter
// case ignored).
bool MatchesExtension(const std::string& name, const std::string& ext);

// Packed device-independent bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
struct TBitmapInfoHeader {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
// Bytes of one row: (bits × width + 31) cut to a multiple of 32, over 8.
inline DWORD DibRowBytes(LONG width, WORD bitCount) {
  return ((static_cast<DWORD>(bitCount) * static_cast<DWORD>(width) + 31) & ~31u) / 8;
}
// Entries of the colour table: 2^bits for up to 8 bits, else none.
inline DWORD DibColorEntries(WORD bitCount) { return bitCount <= 8 ? (1u << bitCount) : 0; }
// Header, colour table (`palette` as 0x00RRGGBB, missing entries zero) and
// the rows bottom-up (`pixels`, DibRowBytes each, already in the DIB's byte
// order). Empty for bit fields and for compressed layouts, which are not
// written, and for a bitmap without pixels.
std::vector<BYTE> PackDib(LONG width, LONG height, WORD planes, WORD bitsPerPixel, DWORD compression,
                          const std::vector<DWORD>& palette, const BYTE* pixels);
// The header read back from a packed bitmap (tests, printing).
TBitmapInfoHeader ReadDibHeader(const std::vector<BYTE>& dib);

// The floating text window's client width for a text of `measured` pixels:
// `widest` (the widest so far) grows to it, and the width used is 200 below
// 200, else the widest rounded up to a multiple of 50.
int MiniWndClientWidth(int& widest, int measured);
// A measured text height of 0 counts as 25.
inline int MiniWndTextHeight(int measured) { return measured == 0 ? 25 : measured; }

// Where a top window of `w` x `h` (its frame included) asked for at (x, y)
// goes so that it lies inside the screen's work area `area`: moved back
// over the right and bottom edges, then over the left and top, so a window
// larger than the area keeps its title bar on it.
struct TScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
};
struct TScreenPlace {
  int x = 0, y = 0;
};
TScreenPlace PlaceInsideArea(int x, int y, int w, int h, const TScreenArea& area);

// The characters a number edit lets through: "0" to "9", backspace, "-" and ".".
inline bool IsNumberEditChar(int ch) {
  return (ch >= '0' && ch <= '9') || ch == 8 || ch == '-' || ch == '.';
}
