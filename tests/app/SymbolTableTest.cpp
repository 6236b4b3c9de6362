// The symbol grid's code list in both interface languages, the codes the
// code page cannot show, and the label's and font list's small rules.
#include <gtest/gtest.h>

#include "widgets/SymbolTable.h"

namespace {

// Rows hold 14 cells: 43 full rows take 602 codes and the remaining 13 fill part of a 44th.
TEST(SymbolTableTest, ChineseCodeListHasFourteenRangesOf615Codes) {
  const CSymbolTable table(true);
  ASSERT_EQ(table.GetRanges().size(), 14u);
  ASSERT_EQ(table.GetCodes().size(), 615u);
  EXPECT_EQ(table.GetRowCount(), 44);
  EXPECT_EQ(table.GetCodes().front(), 0x0021);
  EXPECT_EQ(table.GetCodes().back(), 0xA995);
  // Start indexes: the running sum of the earlier ranges.
  const int starts[] = {0, 93, 170, 179, 228, 237, 330, 353, 376, 408, 440, 525, 556, 569};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(table.GetRanges()[i].start, starts[i]) << i;
  // The last row has 13 cells.
  std::uint16_t code = 0;
  // Row 43, column 12 is index 43 * 14 + 12 = 614, the last of the 615 codes.
  EXPECT_TRUE(table.GetCodeAt(43, 12, code));
  EXPECT_EQ(code, 0xA995);
  EXPECT_FALSE(table.GetCodeAt(43, 13, code));
  EXPECT_FALSE(table.GetCodeAt(44, 0, code));
  // Column 14 must be refused for itself: taken as a flat index it would be 14, a valid code
  // belonging to row 1.
  EXPECT_FALSE(table.GetCodeAt(0, 14, code));
  EXPECT_FALSE(table.GetCodeAt(-1, 0, code));
  std::string text;
  EXPECT_FALSE(table.GetCharAt(43, 13, text));
}

TEST(SymbolTableTest, CellsShowTheirCharactersAndEmptyWhereTheCodePageLacksOne) {
  const CSymbolTable table(true);
  struct Row { int index; std::uint16_t code; const char* text; };
  const Row rows[] = {
      {0, 0x0021, "!"},      {93, 0xA1A2, "、"},   {170, 0xA2A1, "ⅰ"},  {237, 0xA3A1, "！"},
      {240, 0xA3A4, "￥"},   {330, 0xA6A1, "Α"},   {376, 0xA7A1, "А"},  {525, 0xA8A1, "ā"},
  };
  for (const Row& r : rows) {
    std::uint16_t code = 0;
    std::string text;
    // Turns the flat index into a cell: 237 is row 16, column 13, because 16 * 14 = 224.
    ASSERT_TRUE(table.GetCodeAt(r.index / 14, r.index % 14, code)) << r.text;
    EXPECT_EQ(code, r.code) << r.text;
    ASSERT_TRUE(table.GetCharAt(r.index / 14, r.index % 14, text));
    EXPECT_EQ(text, r.text);
  }
  // Every code the code page has no character for, in table order: trail
  // byte 0x7F never is one, and the last codes of two ranges are unused.
  std::vector<std::uint16_t> lacking;
  // Walks the codes in table order, so the comparison below checks the order of the empty cells as
  // well as which they are.
  for (std::uint16_t c : table.GetCodes())
    if (SymbolCodeText(c).empty()) lacking.push_back(c);
  const std::vector<std::uint16_t> expected = {0xA87F, 0xA8BC, 0xA8BF, 0xA97F, 0xA989, 0xA98A,
                                               0xA98B, 0xA98C, 0xA98D, 0xA98E, 0xA98F, 0xA990,
                                               0xA991, 0xA992, 0xA993, 0xA994, 0xA995};
  EXPECT_EQ(lacking, expected);
}

// 0x21 to 0xFE is 222 codes, which at 14 to a row need 16 rows, the last one partly filled.
TEST(SymbolTableTest, OtherLanguagesGetOneRangeAllOfSingleBytes) {
  const CSymbolTable table(false);
  ASSERT_EQ(table.GetRanges().size(), 1u);
  EXPECT_EQ(table.GetRangeNames(), std::vector<std::string>{"All"});
  EXPECT_EQ(table.GetCodes().size(), 0xFEu - 0x21u + 1u);
  EXPECT_EQ(table.GetRowCount(), 16);
  EXPECT_EQ(table.GetCodes().front(), 0x21);
  EXPECT_EQ(table.GetCodes().back(), 0xFE);
  EXPECT_EQ(SymbolCodeText(0x7E), "~");
  // Single bytes above 0x7F begin double-byte characters: empty cells.
  for (std::uint16_t c = 0x7F; c <= 0xFE; ++c) EXPECT_EQ(SymbolCodeText(c), "") << c;
}

TEST(SymbolTableTest, RangeNamesAndSelection) {
  const CSymbolTable table(true);
  const std::vector<std::string> names = {"半角字母数字", "标点和符号", "各种数字", "全角字母数字",
                                          "希腊语", "西里尔文", "标点和符号2", "拼音", "标点和符号3"};
  // Nine names come from fourteen ranges, so a position in this list is not an index into
  // GetRanges().
  EXPECT_EQ(table.GetRangeNames(), names);
  int row = -1, column = -1;
  ASSERT_TRUE(table.FindRange("希腊语", row, column));
  // Joins row and column back into the flat index, which must be the range's start: 23 * 14 + 8 =
  // 330 for the Greek letters.
  EXPECT_EQ(row * 14 + column, 330);
  ASSERT_TRUE(table.FindRange("拼音", row, column));
  EXPECT_EQ(row * 14 + column, 525);
  EXPECT_FALSE(table.FindRange("", row, column));
  // "All" is the name used by the table for other languages; the Chinese one does not know it.
  EXPECT_FALSE(table.FindRange("All", row, column));
}

TEST(SymbolTableTest, StyledLabelFlagsAddUpAndAlignmentIsReplaced) {
  TStyledLabelStyle style;
  ApplyStyledLabelFlags(style, 0x01 | 0x20);
  EXPECT_TRUE(style.bold);
  EXPECT_EQ(style.align, ELabelAlign::Centre);
  // These bits carry no alignment, so the label goes back from centre to left, while bold from the
  // first call stays. Font flags accumulate over calls; alignment is set anew by each.
  ApplyStyledLabelFlags(style, 0x02 | 0x04);
  EXPECT_TRUE(style.bold);  // stays set
  EXPECT_TRUE(style.italic);
  EXPECT_TRUE(style.underline);
  EXPECT_FALSE(style.strikeOut);
  EXPECT_EQ(style.align, ELabelAlign::Left);
  ApplyStyledLabelFlags(style, 0x08 | 0x10 | 0x80);
  EXPECT_TRUE(style.strikeOut);
  EXPECT_TRUE(style.antialiased);
  EXPECT_EQ(style.align, ELabelAlign::Right);
}

// The three widths passed in differ, so mixing them up would show. Styles 0 and 1 give 12 + 15 +
// 100 = 127, styles 2 and 3 add 80 + 20 for 227, and style 4 uses 80 in place of 100 for 107.
TEST(SymbolTableTest, FontComboDropWidthByStyle) {
  struct Row { int style, width; };
  const Row rows[] = {{0, 12 + 15 + 100}, {1, 12 + 15 + 100}, {2, 12 + 15 + 100 + 80 + 20},
                      {3, 12 + 15 + 100 + 80 + 20}, {4, 12 + 15 + 80}};
  for (const Row& r : rows) EXPECT_EQ(FontComboDropWidth(r.style, 12, 100, 80), r.width) << r.style;
}

}  // namespace
