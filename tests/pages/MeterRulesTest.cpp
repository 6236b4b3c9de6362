#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/ZubApp.h"
#include "pages/MeterRules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "support/TextBounds.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MeterRulesTest, NeedleAngleOverTheRange) {
  struct {
    double value, min, max;
    BOOL drawn;
    double degrees;
  } cases[] = {
      {50, 0, 100, TRUE, 90},     // straight up
      {0, 0, 100, TRUE, 120},     // the minimum at the left end
      {100, 0, 100, TRUE, 60},    // the maximum at the right end
      {25, 0, 100, TRUE, 105},
      {150, 0, 100, TRUE, 60},    // above the range
      {-10, 0, 100, TRUE, 120},   // below the range
      {-1, -2, 2, TRUE, 105},
      // A zero-width range: 60 degrees without dividing by the empty span,
      // also for a value equal to both ends (0/0 before).
      {5, 5, 5, TRUE, 60},
      {3, 5, 5, TRUE, 60},
      {0, 0, 0, TRUE, 60},
      // No reading, no needle (it used to rest at 60 degrees as if it were
      // one).
      {1e308, 0, 100, FALSE, 0},
      {kNaN, 0, 100, FALSE, 0},
      {kInf, 0, 100, FALSE, 0},
      {-kInf, 0, 100, FALSE, 0},
      {50, kNaN, 100, FALSE, 0},
      {50, 0, kInf, FALSE, 0},
      // A span beyond the double range still gives its angle.
      {0, -1.7e308, 1.7e308, TRUE, 90},
      {1.7e308, -1.7e308, 1.7e308, TRUE, 60},
  };
  for (const auto& c : cases) {
    double degrees = -1;
    EXPECT_EQ(MeterNeedleAngle(c.value, c.min, c.max, degrees), c.drawn)
        << c.value << " in " << c.min << ".." << c.max;
    if (c.drawn) {
      EXPECT_TRUE(std::isfinite(degrees));
      EXPECT_NEAR(degrees, c.degrees, 1e-9) << c.value;
      EXPECT_GE(degrees, 60.0);
      EXPECT_LE(degrees, 120.0);
    }
  }
}

TEST(MeterRulesTest, FontHeightSnapsToTheStandardSizes) {
  struct {
    int h, snapped;
  } cases[] = {
      {30, -24}, {300, -256}, {5, -5}, {-30, -24}, {6, -6}, {11, -6}, {12, -12},
      {35, -24}, {36, -36}, {71, -36}, {72, -72}, {127, -72}, {128, -128}, {159, -128},
      {160, -160}, {207, -160}, {208, -208}, {255, -208}, {256, -256}, {12399, -256},
      {12400, -12400}, {-12400, -12400}, {0, 0}, {-5, -5},
  };
  for (const auto& c : cases) EXPECT_EQ(SnapFontHeight(c.h), c.snapped) << c.h;
}

TEST(MeterRulesTest, FirstFontHeightFromTheTextRectangle) {
  struct {
    int rectHeight, dpi, height;
  } cases[] = {
      {100, 96, -36},   // -(100 / 2) = -50, snapped to 36
      {101, 96, -36},   // the half is an integer
      {48, 96, -24},
      {48, 120, -24},   // -30 at 120 dpi
      {146, 96, -72},   // -73
      {10, 96, -5},     // below 6 stays
      {1, 96, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MeterFontHeight(c.rectHeight, c.dpi), c.height) << c.rectHeight << " at " << c.dpi;
}

TEST(MeterRulesTest, TextRectangleAndFit) {
  const TMeterRect rect = MeterTextRect(200, 100);
  EXPECT_EQ(rect.left, 14);
  EXPECT_EQ(rect.top, 7);
  EXPECT_EQ(rect.right, 186);
  EXPECT_EQ(rect.bottom, 93);
  const TMeterRect odd = MeterTextRect(115, 57);  // 8.05 and 3.99 truncated
  EXPECT_EQ(odd.left, 8);
  EXPECT_EQ(odd.top, 3);

  // Text that fits: the rectangle shrinks to the text, centred.
  TMeterTextFit fit = MeterFitText(rect, 100, 40, -36);
  EXPECT_EQ(fit.nHeight, -36);
  EXPECT_EQ(fit.rect.top, 7 + 23);
  EXPECT_EQ(fit.rect.bottom, 93 - 23);
  // Too wide (a long caption): the width ratio 172 / 344 = 0.5 halves -36
  // to -18, snapped to -12; the top moves down by (1 - 12/36) x 40 / 2.
  fit = MeterFitText(rect, 344, 40, -36);
  EXPECT_EQ(fit.nHeight, -12);
  EXPECT_EQ(fit.rect.top, 7 + 13);
  // Too high: the height ratio 86 / 172 = 0.5.
  fit = MeterFitText(rect, 100, 172, -72);
  EXPECT_EQ(fit.nHeight, -36);
  EXPECT_EQ(fit.rect.top, 7 + 43);
  // Both too large: the tighter of the two ratios (here the width's).
  fit = MeterFitText(rect, 688, 172, -72);
  EXPECT_EQ(fit.nHeight, -12);  // 72 x 0.25 = 18
}

TEST(MeterRulesTest, DialGeometry) {
  const TDialGeometry g = MeterDialGeometry({0, 0, 400, 320});
  EXPECT_EQ(g.cx, 200);
  EXPECT_EQ(g.y0, 300);   // 320 - 320 / 16
  EXPECT_EQ(g.R, 240);    // 6h / 8
  EXPECT_EQ(g.r, 120);    // 6h / 16
  ASSERT_EQ(g.ring.size(), 26u);
  EXPECT_EQ(g.ring[0], (TMeterPoint{320, 92}));    // 60 degrees, outer: 200 + 120, 300 - 207.8
  EXPECT_EQ(g.ring[6], (TMeterPoint{200, 60}));    // 90 degrees, the arc's top
  EXPECT_EQ(g.ring[12], (TMeterPoint{80, 92}));    // 120 degrees
  EXPECT_EQ(g.ring[13], (TMeterPoint{140, 196}));  // inner arc from 120 degrees
  EXPECT_EQ(g.ring[25], (TMeterPoint{260, 196}));  // ... to 60
  ASSERT_EQ(g.ticks.size(), 11u);
  EXPECT_EQ(g.ticks[5].first, (TMeterPoint{200, 60}));   // 90 degrees, from R
  EXPECT_EQ(g.ticks[5].second, (TMeterPoint{200, 72}));  // to R - 0.1 (R - r) = 228
  // The value box: inset w / 20 = 20, its top 60 % of the way from the
  // bottom to the inner arc's end (y 196 + 1).
  EXPECT_EQ(g.box.left, 20);
  EXPECT_EQ(g.box.right, 380);
  EXPECT_EQ(g.box.bottom, 300);
  EXPECT_EQ(g.box.top, 320 + (197 - 320) * 60 / 100);
  EXPECT_EQ(g.nValueFontHeight, (300 - g.box.top) * 85 / 100);
  EXPECT_EQ(g.nArcTopY, 60);
  EXPECT_EQ(g.nMinLabelX, 40);   // (80 + 0) / 2
  EXPECT_EQ(g.nMaxLabelX, 360);  // (320 + 400) / 2

  TMeterPoint tri[3];
  MeterNeedleTriangle(g, 320, 90, tri);
  EXPECT_EQ(tri[0], (TMeterPoint{200, 60}));
  EXPECT_EQ(tri[1], (TMeterPoint{194, 300}));  // 6h / 320 = 6
  EXPECT_EQ(tri[2], (TMeterPoint{206, 300}));
  MeterNeedleTriangle(g, 320, 60, tri);
  EXPECT_EQ(tri[0], g.ring[0]);
}

TEST(MeterRulesTest, CaptionAndStoredFace) {
  EXPECT_EQ(MeterCaption("F", 0), "F(CH1)");
  EXPECT_EQ(MeterCaption("T", 3), "T(CH4)");
  EXPECT_EQ(MeterCaption("x", -1), "x");
  EXPECT_EQ(MeterCaption("x", 4), "x");
  EXPECT_EQ(MeterFaceOnRead("宋体", CZubApp::LANG_ENGLISH), "Microsoft Sans Serif");
  EXPECT_EQ(MeterFaceOnRead("宋体", CZubApp::LANG_CHINESE), "宋体");
  EXPECT_EQ(MeterFaceOnRead("Arial", CZubApp::LANG_ENGLISH), "Arial");
  EXPECT_EQ(MeterFaceOnRead("黑体", CZubApp::LANG_ENGLISH), "黑体");
}

// The value straight before its unit, except a unit that begins with a
// digit: a space sets it off, so 24 per minute reads "24 1/min", never
// "241/min". In either language, and for a unit typed by the user.
TEST(MeterRulesTest, ReadingTextSetsOffAUnitThatBeginsWithADigit) {
  struct Case {
    const char* value;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {"3.52", "V", "3.52V"},
      {"24", "次/分", "24次/分"},
      {"24", "1/min", "24 1/min"},
      {"-0.5", "10^3 Pa", "-0.5 10^3 Pa"},
      {"7.00", "", "7.00"},
      {"", "1/min", "1/min"},  // a missing value shows no number
  };
  for (const Case& c : cases) EXPECT_EQ(MeterReadingText(c.value, c.unit), c.text) << c.unit;
}

std::vector<BYTE> Bytes(std::initializer_list<int> v) {
  std::vector<BYTE> out;
  for (int b : v) out.push_back(static_cast<BYTE>(b));
  return out;
}

TEST(MeterRulesTest, RecordBytesAndDamagedRecords) {
  TMeterRecord r;
  r.nStyle = 1;
  r.strFace = "Arial";
  r.bBold = 1;
  r.bItalic = 0;
  r.crBack = 0x00FFFF;
  r.bHasItem = TRUE;
  for (int i = 0; i < 16; ++i) r.id.push_back(static_cast<BYTE>(0xA0 + i));
  CArchive store;
  r.Serialize(store);
  std::vector<BYTE> expected = Bytes({1, 0, 0, 0, 5, 'A', 'r', 'i', 'a', 'l', 1, 0, 0, 0, 0, 0, 0, 0,
                                      0xFF, 0xFF, 0, 0, 1, 0, 0, 0});
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<BYTE>(0xA0 + i));
  EXPECT_EQ(store.GetBuffer(), expected);

  {
    CArchive load(expected.data(), expected.size());
    TMeterRecord back;
    back.Serialize(load);
    EXPECT_EQ(back.nStyle, 1);
    EXPECT_EQ(back.strFace, "Arial");
    EXPECT_EQ(back.crBack, 0x00FFFFu);
    EXPECT_TRUE(back.bHasItem);
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(load.Remaining(), 0u);
  }
  // Without a column nothing follows the flag.
  TMeterRecord none;
  none.strFace = "宋体";
  CArchive storeNone;
  none.Serialize(storeNone);
  EXPECT_EQ(storeNone.GetBuffer().size(), 4u + 1 + 4 /* CP936 */ + 4 * 4);

  // Damaged: a style or a column flag out of range, a cut identity, a cut
  // record. A refusal of a value names the field and the value.
  struct {
    const char* what;
    std::size_t offset;
    BYTE value;
    std::size_t keep;
    CArchiveException::Cause cause;
    const char* reason;
  } damaged[] = {
      {"style 2", 0, 2, expected.size(), CArchiveException::badValue, "value out of range: meter style 2"},
      {"column flag 7", 22, 7, expected.size(), CArchiveException::badValue,
       "value out of range: meter column flag 7"},
      {"identity cut", 0, 1, expected.size() - 3, CArchiveException::endOfFile, nullptr},
      {"record cut", 0, 1, 12, CArchiveException::endOfFile, nullptr},
  };
  for (const auto& d : damaged) {
    std::vector<BYTE> bytes(expected.begin(), expected.begin() + static_cast<long>(d.keep));
    bytes[d.offset] = d.value;
    CArchive load(bytes.data(), bytes.size());
    TMeterRecord back;
    try {
      back.Serialize(load);
      ADD_FAILURE() << d.what << ": no refusal";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, d.cause) << d.what;
      if (d.reason != nullptr) EXPECT_STREQ(e.what(), d.reason);
    }
  }
}

// The meter's font face is a name from the system's font list, whose names
// have no fixed length: up to 4 KiB loads, a longer one (or a length of
// 2^31 in a short file) is refused naming it.
TEST(MeterRulesTest, TheFontFaceIsReadWithinItsBound) {
  textbounds::ExpectTextBound(
      "meter font face", 4096,
      [](const std::string& face, std::size_t* at) {
        CArchive ar;
        ar << std::int32_t{1};
        *at = ar.GetPosition();
        ar.WriteStringBytes(face);
        ar << std::int32_t{0} << std::int32_t{0} << std::uint32_t{0xFFFFFF} << std::int32_t{0};
        return ar.GetBuffer();
      },
      [](const std::vector<BYTE>& bytes) {
        CArchive load(bytes.data(), bytes.size());
        TMeterRecord back;
        back.Serialize(load);
        EXPECT_EQ(load.Remaining(), 0u);
        return back.strFace;
      });
}

}  // namespace
