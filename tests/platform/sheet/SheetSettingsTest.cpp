// The spreadsheet's settings file: the shipped file, the format's values and
// its errors, and a load that fails changing nothing of the sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/sheet/SheetModel.h"
#include "platform/sheet/SheetSettings.h"
#include "vantrel_source_dir.h"

namespace {

// Three entry points are driven here: ParseSheetSettings on text in memory, LoadSheetSettings on a
// path, and CSheetModel::LoadSettings, which applies a file to a sheet. Success must set the
// values; failure must return false, fill the error text and leave the target as it was. A
// default-built TSheetSettings supplies the expected value wherever no file has set one.
const std::string kShipped = std::string(VANTREL_SOURCE_DIR) + "/resource/settings/table.kcfg";

TEST(SheetSettings, ShippedFileHoldsTheDefaults) {
  TSheetSettings s;
  s.rowHeight = 99;  // overwritten by the file
  std::string error;
  ASSERT_TRUE(LoadSheetSettings(kShipped, s, error)) << error;
  // The struct's defaults and the shipped file must be changed together. Only rowHeight starts off
  // its default, so another key missing from the file would still pass.
  EXPECT_EQ(s, TSheetSettings{});
}

TEST(SheetSettings, ValuesOfEveryKind) {
  TSheetSettings s;
  std::string error;
  // The text mixes a UTF-8 byte order mark, both comment signs, LF and CRLF line ends, and a
  // capitalised section, key and weight.
  const std::string text =
      "\xEF\xBB\xBF# comment\n"
      "; another\n"
      "\n"
      "[Fonts]\r\n"
      "  Header = 文泉驿微米黑 , 12 , Bold\n"
      "[colours]\n"
      "grid=1,2,3\n"
      "[sizes]\n"
      "row_header_width = 0\n"
      "row_height = 24\n";
  ASSERT_TRUE(ParseSheetSettings(text, s, error)) << error;
  EXPECT_EQ(s.headerFont.face, "文泉驿微米黑");
  EXPECT_EQ(s.headerFont.height, 12);
  EXPECT_EQ(s.headerFont.weight, 700);
  EXPECT_EQ(s.grid, RGB(1, 2, 3));
  // Zero is valid for this width, while row_height starts at 8.
  EXPECT_EQ(s.rowHeaderWidth, 0);
  EXPECT_EQ(s.rowHeight, 24);
  EXPECT_EQ(s.cellFont, TSheetSettings{}.cellFont);  // missing keys keep theirs
}

TEST(SheetSettings, ErrorsNameTheLineAndChangeNothing) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"row_height = 20\n", "line 1: \"row_height\" is outside a section"},
      {"[sizes]\n\nrow_height = 7\n", "line 3: row_height: expected a whole number from 8 to 400"},
      {"[sizes]\nrow_height = 20px\n", "line 2: row_height: expected a whole number"},
      {"[colours]\ngrid = 1,2\n", "line 2: grid: expected a colour"},
      {"[colours]\ngrid = 1,2,256\n", "line 2: grid: expected a colour"},
      {"[fonts]\ncell = Sans, 9, heavy\n", "line 2: cell: expected a font"},
      {"[fonts]\ncell = , 9, bold\n", "line 2: cell: expected a font"},
      {"[fonts\n", "line 1: a section name must end with \"]\""},
      {"[print]\n", "line 1: unknown section \"print\""},
      {"[sizes]\nheight = 3\n", "line 2: unknown key \"height\""},
      {"[sizes]\nrow_height 20\n", "line 2: expected \"key = value\""},
      {"[sizes]\nrow_height = 20\n# again\nrow_height = 30\n", "line 4: \"row_height\" is given twice"},
  };
  for (const Case& c : cases) {
    TSheetSettings s;
    // A value off the default shows up a parser that resets the settings before it fails.
    s.columnWidth = 77;
    std::string error;
    EXPECT_FALSE(ParseSheetSettings(c.text, s, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so each reason may be just
    // the beginning of the message.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    EXPECT_EQ(s.columnWidth, 77);
    EXPECT_EQ(s.rowHeight, TSheetSettings{}.rowHeight);
  }
}

TEST(SheetSettings, TheSheetKeepsItsLookWhenAFileIsRejected) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("table_" + std::to_string(::getpid()) + ".kcfg")).string();
  {
    // The inner block closes the stream, so the text is on disk before the load.
    std::ofstream f(path);
    f << "[sizes]\nrow_height = 30\ncolumn_width = 120\n";
  }
  CSheetModel m;
  m.SetMaxCols(2);
  std::string error;
  ASSERT_TRUE(m.LoadSettings(path, &error)) << error;
  EXPECT_EQ(m.GetRowHeight(SS_ALL), 30);
  EXPECT_EQ(m.GetColWidth(2), 120);
  {
    std::ofstream f(path);
    f << "[sizes]\nrow_height = 40\n[colours]\ntext = red\n";
  }
  EXPECT_FALSE(m.LoadSettings(path, &error));
  EXPECT_NE(error.find("line 4: text"), std::string::npos) << error;
  EXPECT_EQ(m.GetRowHeight(SS_ALL), 30);  // the whole file was refused
  std::filesystem::remove(path);
  EXPECT_FALSE(m.LoadSettings(path, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  // The program's own path form, with backslashes.
  std::string own = kShipped;
  // A backslash is an ordinary name character on POSIX systems, so this load works only if the
  // path is converted.
  std::replace(own.begin(), own.end(), '/', '\\');
  EXPECT_TRUE(m.LoadSettings(own, &error)) << error;
}

}  // namespace
