// The window-free parts of the meter (CLabMeter in gui/): the needle angle,
// the digital face's font height and its shrinking to fit, the dial's
// geometry, the caption, the face a stored record is shown with, and the
// meter's record in the experiment document.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CArchive;

// The dial spans 120 degrees (the left end, a reading at the minimum) to 60
// degrees (the right end, the maximum).
constexpr double METER_START_DEGREES = 120.0;
constexpr double METER_END_DEGREES = 60.0;

// The needle's angle in degrees for `value` over the display range
// min..max, limited to 60..120 (above the range 60, below it 120). A range
// whose minimum equals its maximum gives 60 without dividing by the empty
// span. FALSE (no needle) for a missing (1e308) or non-finite value and for
// a range that is not finite.
BOOL MeterNeedleAngle(double value, double min, double max, double& degrees);

// With m = |h|: for 6 <= m < 12400 the largest of 6, 12, 24, 36, 72, 128,
// 160, 208, 256 that is <= m, negated; otherwise -m.
int SnapFontHeight(int h);
// The digital face's first font height for a text rectangle `rectHeight`
// pixels high on a screen of `dpiY` pixels per inch: -(rectHeight / 2) x
// dpiY / 96, rounded, then snapped.
int MeterFontHeight(int rectHeight, int dpiY);

struct TMeterRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
struct TMeterPoint {
  int x = 0, y = 0;
  bool operator==(const TMeterPoint& o) const { return x == o.x && y == o.y; }
};

// The digital face's text rectangle: the client area (0, 0, w, h) less 7 %
// of the width on the left and right and 7 % of the height at the top and
// bottom, in whole pixels.
TMeterRect MeterTextRect(int width, int height);

// The digital face's fit of text measured `measuredW` x `measuredH` pixels
// (in font height `height`) into the text rectangle `rect`.
struct TMeterTextFit {
  int nHeight = 0;   // the font height to draw with
  TMeterRect rect;   // where the text is drawn, lines centred from its top
};
// When the text is wider or higher than the rectangle the height shrinks by
// the tighter ratio (snapped) and the top moves down by (1 - new / old) x
// measured height / 2; otherwise the rectangle shrinks to the measured
// height, centred.
TMeterTextFit MeterFitText(const TMeterRect& rect, int measuredW, int measuredH, int height);

// The dial face for the client rectangle: centre x, base line, radii, the
// 13 points of the outer arc (60 to 120 degrees in 5 degree steps) then the
// 13 of the inner arc (120 to 60), the eleven ticks (65 to 115 degrees,
// outer and inner end), and the value box with the value font's height.
struct TDialGeometry {
  int cx = 0, y0 = 0, R = 0, r = 0;
  std::vector<TMeterPoint> ring;                               // 26 points
  std::vector<std::pair<TMeterPoint, TMeterPoint>> ticks;      // 11
  TMeterRect box;          // top is C
  int nValueFontHeight = 0;
  // Of the range labels: the minimum left-aligned at minX, the maximum
  // right-aligned at maxX; their baseline is topY - t / 4 with the value
  // font's text height t.
  int nMinLabelX = 0, nMaxLabelX = 0, nArcTopY = 0;
};
TDialGeometry MeterDialGeometry(const TMeterRect& client);

// The needle: a triangle with its tip on the outer arc at `degrees` and its
// base on the base line, 6h / 320 either side of the centre (h the client
// height).
void MeterNeedleTriangle(const TDialGeometry& dial, int clientHeight, double degrees,
                         TMeterPoint triangle[3]);

// The caption of a column: its symbol, followed by "(CHn)" for a column
// bound to a sensor on channel 0 to 3 (n = channel + 1; -1 for none).
std::string MeterCaption(const std::string& symbol, int channel);

// The digital face's reading: the value followed by its unit, set off by a
// space when the unit begins with a digit ("24 1/min", not "241/min").
std::string MeterReadingText(const std::string& value, const std::string& unit);

// The face a stored record is shown with: in the English interface "宋体"
// becomes "Microsoft Sans Serif"; every other face stays.
std::string MeterFaceOnRead(const std::string& face, int language);

// The meter's record after the base record: style, face, bold, italic,
// background colour, whether a column follows and its identity. Reading
// fails with the archive error when the style is not 0 or 1 or the column
// flag is not 0 or 1 (and, as every read, past the end).
struct TMeterRecord {
  int nStyle = 0;
  std::string strFace;
  int bBold = 1;
  int bItalic = 0;
  COLORREF crBack = 0xFFFFFF;
  BOOL bHasItem = FALSE;
  std::vector<BYTE> id;  // 16 bytes when bHasItem
  void Serialize(CArchive& ar);
};
