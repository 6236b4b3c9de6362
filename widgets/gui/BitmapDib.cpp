/*
 * Turns the toolkit's top-down red-green-blue image into bottom-up, padded blue-green-red rows,
 * which PackDib wraps in a header; a rectangle of a drawing surface is first copied into a bitmap.
 */
#include "widgets/gui/BitmapDib.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

std::vector<BYTE> BitmapToDIB(const wxBitmap& bitmap, DWORD compression) {
  if (!bitmap.IsOk() || compression != BI_RGB) return {};
  const wxImage image = bitmap.ConvertToImage();
  const int w = image.GetWidth(), h = image.GetHeight();
  const bool alpha = image.HasAlpha();
  const WORD bits = alpha ? 32 : 24;
  const DWORD row = DibRowBytes(w, bits);
  // The zero fill also covers the row padding: 3 pixels at 24 bits use 9 bytes of a 12-byte row.
  std::vector<BYTE> pixels(static_cast<std::size_t>(row) * h, 0);
  const unsigned char* rgb = image.GetData();
  const unsigned char* a = alpha ? image.GetAlpha() : nullptr;
  for (int y = 0; y < h; ++y) {
    BYTE* out = pixels.data() + static_cast<std::size_t>(h - 1 - y) * row;  // bottom-up
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      *out++ = rgb[3 * i + 2];
      *out++ = rgb[3 * i + 1];
      *out++ = rgb[3 * i];
      if (alpha) *out++ = a[i];
    }
  }
  return PackDib(w, h, 1, bits, BI_RGB, {}, pixels.data());
}

std::vector<BYTE> CaptureRectToDIB(wxDC& dc, const wxRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return {};
  wxBitmap bitmap(rect.width, rect.height, 24);
  {
    // The inner scope ends the memory context, so the bitmap is no longer selected when it is
    // converted.
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y);
  }
  return BitmapToDIB(bitmap, BI_RGB);
}
