/*
 * Turns one reading into the meter's two faces, a digital text and a needle dial, with plain
 * arithmetic that draws nothing itself. For the digital face, MeterTextRect gives the area whose
 * height MeterFontHeight takes; once the text is measured in that font, MeterFitText shrinks or
 * centres it. For the dial, MeterDialGeometry comes first, and MeterNeedleTriangle places the
 * angle from MeterNeedleAngle on it. The functions share no state; TMeterRecord carries the
 * settings to and from the archive.
 */
#include "pages/MeterRules.h"

#include <cmath>
#include <cstdint>

#include "base/StringTable.h"
#include "data/DataItem.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kMeterItemIdBytes = 16;
// The longest font face a meter record may carry, in stored bytes: a name
// from the system's font list, whose names have no fixed length here (the
// earlier program's held 31 characters). A longer length is damage.
constexpr std::size_t kMaxMeterFontFaceBytes = 4096;

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The sine is subtracted because window y grows downwards, so 90 degrees lies above the base line
// y0.
TMeterPoint OnCircle(int cx, int y0, double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return {Round(cx + radius * std::cos(a)), Round(y0 - radius * std::sin(a))};
}

}  // namespace

BOOL MeterNeedleAngle(double value, double min, double max, double& degrees) {
  if (!std::isfinite(value) || IsMissingValue(value) || !std::isfinite(min) || !std::isfinite(max))
    return FALSE;
  // An empty range has no place for a reading: the needle rests at the
  // right end instead of dividing by the zero span (0/0 for a value equal
  // to both would escape the limiting below).
  if (min == max) {
    degrees = METER_END_DEGREES;
    return TRUE;
  }
  // Halves first, so that a range spanning most of the double range does
  // not overflow to inf / inf.
  const double share = (value * 0.5 - min * 0.5) / (max * 0.5 - min * 0.5);
  // The angle falls as the value rises: 25 in 0..100 is a share of 0.25, so 120 - 15 = 105
  // degrees. A range with min above max works too, running the other way.
  double a = METER_START_DEGREES + share * (METER_END_DEGREES - METER_START_DEGREES);
  // Different limits can still halve to the same number (0 and the smallest denormal), which gives
  // 0/0 here. The limiting below would let NaN through, as its comparisons are false.
  if (std::isnan(a)) return FALSE;
  if (a < METER_END_DEGREES) a = METER_END_DEGREES;
  if (a > METER_START_DEGREES) a = METER_START_DEGREES;
  degrees = a;
  return TRUE;
}

int SnapFontHeight(int h) {
  static const int kSizes[] = {256, 208, 160, 128, 72, 36, 24, 12, 6};
  // Widened before negating, since the lowest int has no positive counterpart.
  const long long m = h < 0 ? -static_cast<long long>(h) : h;
  if (m >= 6 && m < 12400) {
    // The sizes descend, so the first that fits is the largest: 100 gives -72, and 300 gives -256.
    for (int size : kSizes)
      if (size <= m) return -size;
  }
  return static_cast<int>(-m);
}

int MeterFontHeight(int rectHeight, int dpiY) {
  const long long n = static_cast<long long>(rectHeight / 2) * dpiY;
  // Division truncates towards zero, so a negative product is rounded through its positive value.
  // A height of 101 at 120 dpi gives 50 * 120 = 6000, then 63, which snaps to -36.
  const long long scaled = n >= 0 ? (n + 48) / 96 : -((-n + 48) / 96);
  return SnapFontHeight(static_cast<int>(-scaled));
}

TMeterRect MeterTextRect(int width, int height) {
  const int dx = static_cast<int>(width * 0.07);
  const int dy = static_cast<int>(height * 0.07);
  return {dx, dy, width - dx, height - dy};
}

TMeterTextFit MeterFitText(const TMeterRect& rect, int measuredW, int measuredH, int height) {
  TMeterTextFit fit;
  fit.nHeight = height;
  fit.rect = rect;
  const int w = rect.Width();
  const int h = rect.Height();
  if (measuredW > w || measuredH > h) {
    // Compares measuredW / w with measuredH / h by cross-multiplying, so a zero side divides
    // nothing.
    const bool widthTighter =
        static_cast<long long>(measuredW) * h > static_cast<long long>(measuredH) * w;
    const double ratio = widthTighter ? static_cast<double>(w) / measuredW
                                      : static_cast<double>(h) / measuredH;
    fit.nHeight = SnapFontHeight(static_cast<int>(height * ratio));
    // The shift uses the snapped height, not the ratio. Text of 200 x 60 at -72 in a 100 x 50
    // rectangle has ratio 0.5, becomes -36 and moves down 0.5 * 60 * 0.5 = 15 pixels.
    if (height != 0)
      fit.rect.top += static_cast<int>(
          (1.0 - static_cast<double>(fit.nHeight) / height) * measuredH * 0.5);
  } else {
    const int d = (h - measuredH) / 2;
    fit.rect.top += d;
    fit.rect.bottom -= d;
  }
  return fit;
}

TDialGeometry MeterDialGeometry(const TMeterRect& client) {
  TDialGeometry g;
  const int w = client.Width();
  const int h = client.Height();
  g.cx = (client.left + client.right) / 2;
  g.y0 = client.bottom - h / 16;
  g.R = 6 * h / 8;
  g.r = 6 * h / 16;
  // The order matters below: ring[0] is the outer arc's right end, ring[6] its top, ring[12] its
  // left end, and the last point the inner arc's right end.
  for (int a = 60; a <= 120; a += 5) g.ring.push_back(OnCircle(g.cx, g.y0, g.R, a));
  for (int a = 120; a >= 60; a -= 5) g.ring.push_back(OnCircle(g.cx, g.y0, g.r, a));
  const double inner = g.R - 0.1 * (g.R - g.r);
  for (int a = 65; a <= 115; a += 5)
    g.ticks.emplace_back(OnCircle(g.cx, g.y0, g.R, a), OnCircle(g.cx, g.y0, inner, a));
  const int b = w / 20;
  g.box.left = client.left + b;
  g.box.right = client.right - b;
  g.box.bottom = client.bottom - b;
  // The box top lies 60 % of the way from the client's bottom up to the inner arc's end. With a
  // client 320 high from 0, that end is at y 196, so the top is 320 - 73 = 247.
  g.box.top = client.bottom + (g.ring.back().y + 1 - client.bottom) * 60 / 100;
  g.nValueFontHeight = (g.box.bottom - g.box.top) * 85 / 100;
  g.nArcTopY = g.ring[6].y;
  g.nMinLabelX = (g.ring[12].x + client.left) / 2;
  g.nMaxLabelX = (g.ring[0].x + client.right) / 2;
  return g;
}

void MeterNeedleTriangle(const TDialGeometry& dial, int clientHeight, double degrees,
                         TMeterPoint triangle[3]) {
  // Must be the height of the client the dial was made for, or base and tip differ in scale; 320
  // gives 6 pixels each side.
  const int half = 6 * clientHeight / 320;
  triangle[0] = OnCircle(dial.cx, dial.y0, dial.R, degrees);
  triangle[1] = {dial.cx - half, dial.y0};
  triangle[2] = {dial.cx + half, dial.y0};
}

std::string MeterCaption(const std::string& symbol, int channel) {
  if (channel < 0 || channel > 3) return symbol;
  return symbol + "(CH" + static_cast<char>('1' + channel) + ")";
}

std::string MeterReadingText(const std::string& value, const std::string& unit) {
  // A unit that begins with a digit would run into the number: 24 and
  // "1/min" read as 241 per minute.
  if (!value.empty() && !unit.empty() && unit[0] >= '0' && unit[0] <= '9') return value + " " + unit;
  return value + unit;
}

std::string MeterFaceOnRead(const std::string& face, int language) {
  if (language == LANGUAGE_ENGLISH && face == "宋体") return "Microsoft Sans Serif";
  return face;
}

void TMeterRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The flag is written as exactly 0 or 1 because reading refuses other values.
    ar << static_cast<std::int32_t>(nStyle) << strFace << static_cast<std::int32_t>(bBold)
       << static_cast<std::int32_t>(bItalic) << static_cast<std::uint32_t>(crBack)
       << static_cast<std::int32_t>(bHasItem ? 1 : 0);
    // The identity must hold at least 16 bytes when bHasItem is set.
    if (bHasItem) ar.Write(id.data(), kMeterItemIdBytes);
    return;
  }
  std::int32_t style = 0, bold = 0, italic = 0, has = 0;
  std::uint32_t back = 0;
  ar >> style;
  ar.ReadString(strFace, kMaxMeterFontFaceBytes, "meter font face");
  ar >> bold >> italic >> back >> has;
  // Checked before the members are assigned, so a refused record has replaced only strFace.
  if (style != 0 && style != 1)
    AfxThrowArchiveException(CArchiveException::badValue, "meter style " + std::to_string(style));
  if (has != 0 && has != 1)
    AfxThrowArchiveException(CArchiveException::badValue, "meter column flag " + std::to_string(has));
  nStyle = style;
  bBold = bold;
  bItalic = italic;
  crBack = back;
  bHasItem = has == 1;
  // A record read into twice must not keep its earlier identity when no column follows.
  id.clear();
  if (bHasItem) {
    id.resize(kMeterItemIdBytes);
    ar.Read(id.data(), kMeterItemIdBytes);
  }
}
