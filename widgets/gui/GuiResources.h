// The numbered pictures shipped under resource/bitmaps (drawn by
// tools/make_ui_bitmaps.py): found beside the program, else in the source
// tree (tests, the screens program).
#pragma once
#include <wx/bitmap.h>

#include <string>

// The path of `relative` (e.g. "resource/bitmaps/logo.bmp").
std::string ResourcePath(const std::string& relative);
// Bitmap <id> (bitmap<id>.bmp; with the English interface bitmap<id>_en.bmp
// where there is one); not IsOk when it is missing.
wxBitmap LoadResourceBitmap(int id);
// Icon <id> (icon<id>.png, with transparency) at its own size.
wxBitmap LoadResourceIcon(int id);
