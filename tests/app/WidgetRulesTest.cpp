// The widgets' rules: the image button's colours, border and icon place,
// the file list's size and name texts, the packed bitmap's header.
#include <gtest/gtest.h>

#include <vector>

#include "widgets/WidgetRules.h"

namespace {

constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kText = RGB(0, 0, 0);

TEST(ImageButtonRulesTest, SixColoursByIndex) {
  CImageButtonColors colors(kFace, kText);
  // Even places start with the face colour and odd ones with the text colour.
  const COLORREF start[] = {kFace, kText, kFace, kText, kFace, kText};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(colors.Get(i), start[i]) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(colors.SetColor(i, RGB(10 * i, 1, 2)), 0) << i;
  // Valid places are 0 to 5. Place 6 returns 3 instead of 0 and must leave the six colours as they
  // were.
  EXPECT_EQ(colors.SetColor(6, RGB(255, 0, 0)), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(colors.Get(i), RGB(10 * i, 1, 2)) << i;  // unchanged by 6

  // fill and text are places among the six colours. The loop above made those all different, so a
  // wrong place shows.
  struct Row { bool hover, pressed, focused; int fill; int text; };
  const Row rows[] = {
      {true, false, false, 0, 1}, {false, true, false, 0, 1}, {true, true, true, 0, 1},
      {false, false, true, 4, 3}, {false, false, false, 2, 3},
  };
  // Hover or pressed uses 0 and 1, even with focus. Focus alone changes the fill to 4 but leaves
  // the text at 3.
  for (const Row& r : rows) {
    EXPECT_EQ(colors.Fill(r.hover, r.pressed, r.focused), colors.Get(r.fill));
    EXPECT_EQ(colors.Text(r.hover, r.pressed), colors.Get(r.text));
  }
}

TEST(ImageButtonRulesTest, BorderAndIconPlace) {
  EXPECT_EQ(ImageButtonBorder(false, true), EButtonBorder::kSunken);
  EXPECT_EQ(ImageButtonBorder(true, true), EButtonBorder::kSunken);
  // The first flag counts only while the second is false.
  EXPECT_EQ(ImageButtonBorder(true, false), EButtonBorder::kRaised);
  EXPECT_EQ(ImageButtonBorder(false, false), EButtonBorder::kNone);
  // Centred: (40 - 32) / 2 = 4 each way.
  EXPECT_EQ(ImageButtonIconPlace(40, 40, 32, 32, false, false), (TIconPlace{4, 4}));
  EXPECT_EQ(ImageButtonIconPlace(40, 40, 32, 32, false, true), (TIconPlace{5, 5}));  // lower, further right
  // Here the left edge is a fixed 3, where centring would give 59; the top is still centred.
  EXPECT_EQ(ImageButtonIconPlace(150, 40, 32, 32, true, false), (TIconPlace{3, 4}));
  EXPECT_EQ(ImageButtonIconPlace(150, 40, 32, 32, true, true), (TIconPlace{4, 5}));
}

TEST(FileListRulesTest, SizeInKilobytes) {
  struct Row { std::uint64_t bytes; const char* text; };
  // Whole kilobytes, rounded down but at least 1: 2047 bytes give 1KB, and so does an empty file.
  const Row rows[] = {{0, "1KB"}, {1, "1KB"}, {1024, "1KB"}, {1025, "1KB"},
                      {2047, "1KB"}, {2048, "2KB"}, {10 * 1024 * 1024, "10240KB"}};
  for (const Row& r : rows) EXPECT_EQ(FileSizeText(r.bytes), r.text) << r.bytes;
}

TEST(FileListRulesTest, NamesAndExtensions) {
  EXPECT_EQ(StripListedExtension("a.b.kavo", "kavo"), "a.b");
  EXPECT_EQ(StripListedExtension("自由落体.kavo", "kavo"), "自由落体");
  EXPECT_EQ(StripListedExtension("x.KAVO", "kavo"), "x");
  EXPECT_TRUE(MatchesExtension("a.b.kavo", "kavo"));
  EXPECT_TRUE(MatchesExtension("A.KAVO", "kavo"));
  EXPECT_FALSE(MatchesExtension("a.kavox", "kavo"));
  // The dot is part of the match, so a name that merely ends in the letters is refused.
  EXPECT_FALSE(MatchesExtension("akavo", "kavo"));
  EXPECT_FALSE(MatchesExtension("notes.txt", "kavo"));
}

TEST(PackedBitmapTest, HeaderFieldsAndColourTable) {
  // row is the bytes of one line, rounded up to a multiple of 4: 33 pixels of 1 bit need 5 bytes
  // and take 8.
  struct Row { WORD bits; LONG w, h; DWORD entries; DWORD row; };
  const Row rows[] = {{24, 3, 2, 0, 12}, {32, 3, 2, 0, 12}, {8, 5, 2, 256, 8}, {1, 33, 1, 2, 8},
                      {4, 9, 3, 16, 8}};
  for (const Row& r : rows) {
    const std::vector<BYTE> pixels(r.row * r.h, 0x5A);
    // Two colours are given even where the table has 16 or 256 entries; its size follows the bit
    // depth, not this list.
    const std::vector<DWORD> palette = {0x00FF8040, 0x00000000};
    const std::vector<BYTE> dib = PackDib(r.w, r.h, 1, r.bits, BI_RGB, palette, pixels.data());
    // Header, colour table, pixels: for 8 bits 40 + 1024 + 16 = 1080. A wrong size stops the test
    // before the bytes are read by position.
    ASSERT_EQ(dib.size(), 40 + 4 * r.entries + r.row * r.h) << r.bits;
    const TBitmapInfoHeader h = ReadDibHeader(dib);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, r.w);
    EXPECT_EQ(h.biHeight, r.h);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, r.bits);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, r.row * r.h);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
    if (r.entries > 0) {  // blue, green, red, 0
      EXPECT_EQ(dib[40], 0x40);
      EXPECT_EQ(dib[41], 0x80);
      EXPECT_EQ(dib[42], 0xFF);
      EXPECT_EQ(dib[43], 0);
    }
    EXPECT_EQ(dib.back(), 0x5A);
  }
}

TEST(PackedBitmapTest, BitFieldsAndMissingPixelsGiveNone) {
  // 12 bytes are one full row of 3 pixels at 24 bits, so the first call has enough pixels and
  // fails for its compression alone.
  const std::vector<BYTE> pixels(12, 0);
  EXPECT_TRUE(PackDib(3, 1, 1, 24, BI_BITFIELDS, {}, pixels.data()).empty());
  EXPECT_TRUE(PackDib(3, 1, 1, 24, BI_RGB, {}, nullptr).empty());
  EXPECT_TRUE(PackDib(0, 1, 1, 24, BI_RGB, {}, pixels.data()).empty());
}

}  // namespace
