// A bitmap, or a rectangle of a drawing surface, as a packed
// device-independent bitmap (BITMAPINFOHEADER, colour table, pixels: the BMP
// layout without its file header), for snapshot printing and the clipboard.
// A drawing surface is read only where it was drawn into memory (a memory
// context, a printing page): never from the screen.
#pragma once
#include <wx/bitmap.h>

#include <vector>

#include "widgets/WidgetRules.h"

class wxDC;

// Empty for no bitmap and for compressed layouts (bit fields included).
// The pixels are 24 bits (32 when the bitmap has an alpha channel); the
// toolkit holds no palette bitmaps, so there is never a colour table here.
std::vector<BYTE> BitmapToDIB(const wxBitmap& bitmap, DWORD compression = BI_RGB);
// The pixels of `rect` of `dc`, uncompressed.
std::vector<BYTE> CaptureRectToDIB(wxDC& dc, const wxRect& rect);
