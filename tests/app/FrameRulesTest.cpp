// The main frame's title and toolbar lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FrameRules.h"
#include "base/StringTable.h"

namespace {

// The input's braces hold, in order, the document's file name, whether there is a view, the page
// index from 0, the page's name and the offline flag. Index 1 is shown as page 2.
struct TitleCase {
  const char* name;
  TFrameTitleInput input;
  const char* title;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class FrameTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(FrameTitleTest, Builds) {
  // The expected titles hold Chinese texts, so strings loaded by an earlier test in the same
  // process must not stay in force.
  ResetStringTable();
  EXPECT_EQ(BuildFrameTitle(GetParam().input), GetParam().title);
}

// The ending is matched without regard to case and only at the end of the name. A name that is
// empty, or becomes empty once ".kavo" is taken off, gives the untitled text.
const TitleCase kTitles[] = {
    {"SavedOnSecondPage", {"摩擦力.kavo", TRUE, 1, "计算表格", FALSE}, "摩擦力(2:计算表格) - Vantrel"},
    {"UntitledFirstPage", {"", TRUE, 0, "实验页面", FALSE}, "无标题实验(1:实验页面) - Vantrel"},
    {"UntitledOffline", {"", TRUE, 0, "实验页面", TRUE}, "无标题实验(1:实验页面) - Vantrel(脱离硬件工作)"},
    {"EndingInAnyCase", {"Motion.KaVO", TRUE, 2, "p", FALSE}, "Motion(3:p) - Vantrel"},
    {"OnlyTheEnding", {".kavo", TRUE, 0, "a", FALSE}, "无标题实验(1:a) - Vantrel"},
    {"OtherEndingKept", {"notes.kav", TRUE, 0, "a", FALSE}, "notes.kav(1:a) - Vantrel"},
    {"EndingNotAtTheEnd", {"a.kavo.bak", TRUE, 0, "a", FALSE}, "a.kavo.bak(1:a) - Vantrel"},
    // Without a view the page part goes whole, brackets too.
    {"NoView", {"摩擦力.kavo", FALSE, 0, "", FALSE}, "摩擦力 - Vantrel"},
    {"NoViewUntitledOffline", {"", FALSE, 0, "", TRUE}, "无标题实验 - Vantrel(脱离硬件工作)"},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameTitleTest, testing::ValuesIn(kTitles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRules, ToolbarsAndCaptions) {
  EXPECT_EQ(GetStandardToolbar().nTitleId, 609u);
  EXPECT_EQ(GetStandardToolbar().commands, (std::vector<UINT>{57600, 57601, 57603}));
  EXPECT_EQ(GetExperimentToolbar().nTitleId, 610u);
  EXPECT_EQ(GetExperimentToolbar().commands,
            (std::vector<UINT>{32775, 32776, 32921, 0, 32773, 0, 32846, 32845, 32848, 0, 32839,
                               32844, 32850}));
  // The list has 13 entries, 3 of them zeros for separators. The 10 commands less the 2 zoom
  // buttons leave 8, and the sum works only while a true result is exactly 1.
  int captioned = 0;
  for (UINT id : GetExperimentToolbar().commands) captioned += ShowsToolbarCaption(id);
  EXPECT_EQ(captioned, 8);  // all but the zoom buttons
  for (UINT id : {32846u, 32845u, 57600u, 0u}) EXPECT_FALSE(ShowsToolbarCaption(id)) << id;
}

// Stored placements of the main window against the smallest window that
// shows the bars (617 x 175 here) and two screens side by side.
struct PlacementCase {
  const char* name;
  // Left, top, width and height, not right and bottom.
  TPlacementRect rect;
  bool usable;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class FramePlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(FramePlacementTest, CanBeAWindow) {
  const std::vector<TPlacementRect> screens = {{0, 0, 1366, 768}, {1366, 0, 1024, 768}};
  EXPECT_EQ(IsUsableFramePlacement(GetParam().rect, 617, 175, screens) != FALSE, GetParam().usable);
}

// Size alone is not enough: a part worth grabbing must lie on a screen. At left -780 an 800 wide
// window shows 20 columns and is refused, at -736 it shows 64 and passes; at top 740 only 28 rows
// of a 768 high screen are left. In the last case left plus width is 4147483000, more than a
// 32-bit int holds.
const PlacementCase kPlacements[] = {
    {"Default", {168, 48, 1024, 720}, true},
    {"Smallest", {0, 0, 617, 175}, true},
    {"NotLaidOut", {168, 48, 4, 26}, false},
    {"MenuBarStrip", {0, 0, 619, 51}, false},
    {"NarrowerThanTheMenuBar", {0, 0, 616, 600}, false},
    {"Empty", {0, 0, 0, 0}, false},
    {"OnTheSecondScreen", {1500, 100, 800, 600}, true},
    {"AcrossBothScreens", {1000, 100, 800, 600}, true},
    {"RightOfEveryScreen", {5000, 100, 800, 600}, false},
    {"AboveEveryScreen", {100, -3000, 800, 600}, false},
    {"AStripOnTheLeftEdge", {-780, 100, 800, 600}, false},
    {"EnoughOnTheLeftEdge", {-736, 100, 800, 600}, true},
    {"CornerBelowTheScreens", {1300, 740, 800, 600}, false},
    {"FarOutValues", {2147483000, 2147483000, 2000000000, 2000000000}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, FramePlacementTest, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rectangle size passes on a screen, so the refusal comes from the empty screen list
// alone.
TEST(FrameRules, NoScreenTakesNoPlacement) {
  EXPECT_FALSE(IsUsableFramePlacement({0, 0, 1024, 720}, 617, 175, {}));
}

}  // namespace
