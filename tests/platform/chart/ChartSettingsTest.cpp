// The chart control's settings file: the shipped file, the format's values
// and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/chart/ChartModel.h"
#include "platform/chart/ChartSettings.h"
#include "vantrel_source_dir.h"

namespace {

const std::string kShipped = std::string(VANTREL_SOURCE_DIR) + "/resource/settings/chart.kcfg";

TEST(ChartSettings, ShippedFileHoldsTheDefaults) {
  TChartSettings s;
  s.inset = 99;  // overwritten by the file
  std::string error;
  ASSERT_TRUE(LoadChartSettings(kShipped, s, error)) << error;
  // The shipped file measures all four margins.
  TChartSettings expected;
  expected.marginLeftAuto = expected.marginRightAuto = TRUE;
  expected.marginTopAuto = expected.marginBottomAuto = TRUE;
  // The whole struct is compared, so the shipped file has to bring inset back from 99 to its
  // default.
  EXPECT_EQ(s, expected);
}

TEST(ChartSettings, ValuesOfEveryKind) {
  TChartSettings s;
  std::string error;
  // The text mixes what the parser has to tolerate: a UTF-8 byte order mark before the first line,
  // both comment signs, a blank line, one CRLF ending, capitals in section and key names, and
  // spaces around names, commas and values.
  const std::string text =
      "\xEF\xBB\xBF# comment\n"
      "; another\n"
      "\n"
      "[Fonts]\r\n"
      "  Title = 文泉驿微米黑 , 12 , Bold\n"
      "[colours]\n"
      "grid=1,2,3\n"
      "[grid]\n"
      "visible = 0\n"
      "style = dashed\n"
      "[layout]\n"
      "margin_left = 0\n"
      "margin_top = Auto\n";
  ASSERT_TRUE(ParseChartSettings(text, s, error)) << error;
  EXPECT_EQ(s.titleFont, (TChartFont{"文泉驿微米黑", 12, TRUE}));
  EXPECT_EQ(s.grid, RGB(1, 2, 3));
  EXPECT_EQ(s.gridVisible, FALSE);
  EXPECT_EQ(s.gridStyle, CHART_GRID_DASHED);
  // Zero is a margin in its own right and does not mean automatic.
  EXPECT_EQ(s.marginLeft, 0);
  EXPECT_FALSE(s.marginLeftAuto);
  EXPECT_TRUE(s.marginTopAuto);
  // Auto sets only the flag; the number beside it keeps its default.
  EXPECT_EQ(s.marginTop, TChartSettings{}.marginTop);
  EXPECT_EQ(s.labelFont, TChartSettings{}.labelFont);  // missing keys keep theirs
}

TEST(ChartSettings, ErrorsNameTheLineAndChangeNothing) {
  struct Case {
    const char* text;
    int line;
    // Only the start of the message after the line number is given; the parser may say more behind
    // it.
    const char* reason;
  } cases[] = {
      {"grid = 1,2,3\n", 1, "\"grid\" is outside a section"},
      {"[colours]\ngrid = 1,2\n", 2, "grid: expected a colour"},
      {"[colours]\ngrid = 1,2,256\n", 2, "grid: expected a colour"},
      {"[colours]\n\ngrid = 1,x,3\n", 3, "grid: expected a colour"},
      {"[shapes]\n", 1, "unknown section \"shapes\""},
      {"[grid\n", 1, "a section name must end"},
      {"[grid]\ncolour = 1\n", 2, "unknown key \"colour\""},
      {"[grid]\nvisible = yes\n", 2, "visible: expected 0 or 1"},
      {"[grid]\nvisible\n", 2, "expected \"key = value\""},
      {"[grid]\nwidth = 0\n", 2, "width: expected a whole number from 1 to 10"},
      {"[grid]\nstyle = wavy\n", 2, "style: expected solid, dashed or dotted"},
      {"[layout]\ninset = 4.5\n", 2, "inset: expected a whole number"},
      {"[fonts]\nlabel = Sans, 9\n", 2, "label: expected a font"},
      {"[fonts]\nlabel = , 9, bold\n", 2, "label: expected a font"},
      {"[fonts]\nlabel = Sans, 100, bold\n", 2, "label: expected a font"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    TChartSettings s;
    // Seven differs from the 1 in the prefix below, so a partly applied text would show.
    s.inset = 7;
    std::string error;
    // A good section before the bad line is not applied either.
    const bool prefixed = k.text[0] == '[';
    const std::string text = (prefixed ? "[layout]\ninset = 1\n" : "") + std::string(k.text);
    EXPECT_FALSE(ParseChartSettings(text, s, error));
    EXPECT_EQ(s.inset, 7);
    // Line numbers count from the start of the text.
    const std::string expected =
        "line " + std::to_string(k.line + (prefixed ? 2 : 0)) + ": " + k.reason;
    EXPECT_EQ(error.compare(0, expected.size(), expected), 0) << error;
  }
}

TEST(ChartSettings, FilesWithBackslashPathsAndMissingFiles) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("chart_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "resource" / "settings");
  {
    // The unnamed stream is closed at the end of the statement, so the text is written before the
    // model reads it.
    std::ofstream(dir / "resource" / "settings" / "chart.kcfg") << "[layout]\ninset = 9\n";
  }
  // The program joins its folder and "\resource\settings\chart.kcfg".
  CChartModel model;
  std::string error;
  // On Linux a backslash is an ordinary character in a file name, so this path opens only if the
  // loader turns backslashes into slashes.
  ASSERT_TRUE(model.LoadSettings(dir.string() + "\\resource\\settings\\chart.kcfg", &error))
      << error;
  EXPECT_EQ(model.Settings().inset, 9);

  EXPECT_FALSE(model.LoadSettings((dir / "none.kcfg").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  {
    std::ofstream(dir / "bad.kcfg") << "[layout]\ninset = 1\nmargin_top = -1\n";
  }
  EXPECT_FALSE(model.LoadSettings((dir / "bad.kcfg").string(), &error));
  EXPECT_NE(error.find("line 3: margin_top"), std::string::npos) << error;
  EXPECT_EQ(model.Settings().inset, 9);
  std::filesystem::remove_all(dir);
}

}  // namespace
