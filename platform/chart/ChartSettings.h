// The chart control's look: fonts, colours, grid and layout, and the reader
// of its settings file (resource/settings/chart.kcfg). Window-free.
//
// File format (UTF-8 text, one setting per line):
//   # comment                     blank lines and lines starting with # or ;
//   [section]                     fonts, colours, grid or layout
//   key = value
// Values: a font is "face, size in points, normal|bold"; a colour is
// "red, green, blue" (0 to 255 each); a flag is 0 or 1; a line style is
// solid, dashed or dotted; a margin is a whole number of pixels or "auto"
// (the control measures its labels and titles at each layout and sets the
// margin to fit them); other values are whole numbers of pixels.
// Every key is optional (missing keys keep their defaults); an unknown
// section or key, a key outside a section or a malformed value fails the
// whole load with the line number, and nothing is changed.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

struct TChartFont {
  std::string face = "Sans";
  int pointSize = 9;
  BOOL bold = FALSE;
  bool operator==(const TChartFont&) const = default;
};

// Grid line styles.
enum : short {
  CHART_GRID_SOLID = 1,
  CHART_GRID_DASHED = 2,
  CHART_GRID_DOTTED = 3,
};

struct TChartSettings {
  // [fonts]
  TChartFont titleFont{"Sans", 10, TRUE};   // axis titles
  TChartFont labelFont{"Sans", 9, FALSE};   // tick labels
  // [colours]
  COLORREF background = RGB(255, 255, 255);  // the whole control
  COLORREF plotBackground = RGB(255, 255, 255);
  COLORREF border = RGB(128, 128, 128);      // frame around the control
  COLORREF axis = RGB(0, 0, 0);              // axis lines, ticks, plot frame
  COLORREF text = RGB(0, 0, 0);              // tick labels and titles
  COLORREF grid = RGB(210, 210, 210);
  COLORREF cursor = RGB(0, 0, 255);
  COLORREF curve = RGB(0, 0, 255);           // line and marker of a new series
  // [grid]
  BOOL gridVisible = TRUE;
  short gridStyle = CHART_GRID_DOTTED;
  LONG gridWidth = 1;
  // [layout]
  LONG inset = 4;          // chart area from the control's edges
  LONG marginLeft = 90;    // plot from the chart area's edges
  LONG marginRight = 24;
  LONG marginTop = 16;
  LONG marginBottom = 48;
  // "auto" in the file: measured at each layout (the number above is used
  // until the first measurement).
  BOOL marginLeftAuto = FALSE;
  BOOL marginRightAuto = FALSE;
  BOOL marginTopAuto = FALSE;
  BOOL marginBottomAuto = FALSE;
  LONG tickLength = 5;
  LONG tickSpacingX = 80;  // least pixels between automatic ticks
  LONG tickSpacingY = 40;

  bool operator==(const TChartSettings&) const = default;
};

// Reads settings text over `settings` (which holds the defaults to keep for
// missing keys). On failure returns FALSE, leaves `settings` unchanged and
// puts "line N: reason" into `error`.
BOOL ParseChartSettings(const std::string& text, TChartSettings& settings,
                        std::string& error);
// Reads the file at `path`. A path written with backslashes (the program's
// own relative paths such as "\resource\settings\chart.kcfg") is read with
// slashes. On failure returns FALSE, leaves `settings` unchanged and
// describes the failure in `error`.
BOOL LoadChartSettings(const std::string& path, TChartSettings& settings,
                       std::string& error);
