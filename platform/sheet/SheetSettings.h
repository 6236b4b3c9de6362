// The look of the spreadsheet control and the reader of its settings file
// (resource/settings/table.kcfg). Window-free.
//
// File format (UTF-8 text, one setting per line):
//   # comment                     blank lines and lines starting with # or ;
//   [section]                     fonts, colours or sizes
//   key = value
// Values: a font is "face, size in points, normal|bold"; a colour is
// "red, green, blue" (0 to 255 each); sizes are whole screen pixels.
// Every key is optional (missing keys keep their defaults); an unknown
// section or key, a key given twice, a key outside a section or a malformed
// value fails the whole load with the line number, and nothing is changed.
#pragma once
#include <string>

#include "platform/sheet/SheetTypes.h"

struct TSheetSettings {
  // [fonts]
  TSheetFont cellFont{"Sans", 9, 400, FALSE, SS_FF_SWISS};
  TSheetFont headerFont{"Sans", 9, 400, FALSE, SS_FF_SWISS};
  // [colours]
  COLORREF background = RGB(255, 255, 255);  // cells
  COLORREF text = RGB(0, 0, 0);
  COLORREF grid = RGB(192, 192, 192);        // lines between cells
  COLORREF headerBackground = RGB(236, 236, 236);
  COLORREF headerText = RGB(0, 0, 0);
  COLORREF headerLines = RGB(150, 150, 150);  // lines between header cells
  COLORREF selection = RGB(204, 224, 255);   // the selected block
  // [sizes]
  LONG rowHeight = 20;         // every data row
  LONG columnWidth = 80;       // a new column
  LONG headerRowHeight = 20;   // each of the two header rows
  LONG rowHeaderWidth = 48;    // the row-number column

  bool operator==(const TSheetSettings&) const = default;
};

// Reads settings text over `settings` (which holds the values to keep for
// missing keys). On failure returns FALSE, leaves `settings` unchanged and
// puts "line N: reason" into `error`.
BOOL ParseSheetSettings(const std::string& text, TSheetSettings& settings, std::string& error);
// Reads the file at `path` (backslashes read as slashes, so the program's own
// "\resource\settings\table.kcfg" works). On failure returns FALSE, leaves
// `settings` unchanged and describes the failure in `error`.
BOOL LoadSheetSettings(const std::string& path, TSheetSettings& settings, std::string& error);
