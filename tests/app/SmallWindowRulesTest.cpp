// The rules behind the shell's small windows: the unlock decision, the
// About text and logo size, the floating window's width, the number filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/StringIds.h"
#include "app/DocumentLock.h"
#include "base/MessageService.h"
#include "app/SmallWindowRules.h"
#include "base/StringTable.h"
#include "widgets/WidgetRules.h"

namespace {

class CTestLock : public IDocumentLock {
 public:
  BOOL MatchPassword(const std::string& password) override { return password == "right"; }
  void SetUnlocked(BOOL unlocked) override { flag = unlocked; }
  int flag = -1;  // untouched
};

struct UnlockCase {
  const char* name;
  const char* entry;
  int answer;  // to the question, 0 when none is asked
  EUnlock result;
  int flag;
  UINT shown;  // string shown, 0 for none
  UINT type;
};

class UnlockTest : public testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockTest, Decides) {
  const UnlockCase& c = GetParam();
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  if (c.answer != 0) messages.Answer(c.answer);
  CTestLock lock;
  EXPECT_EQ(DecideUnlock(lock, c.entry), c.result);
  EXPECT_EQ(lock.flag, c.flag);
  if (c.shown == 0) {
    EXPECT_TRUE(messages.GetShown().empty());
  } else {
    ASSERT_EQ(messages.GetShown().size(), 1u);
    EXPECT_EQ(messages.GetShown()[0].text, LoadStr(c.shown));
    EXPECT_EQ(messages.GetShown()[0].type, c.type);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockTest,
    testing::Values(
        UnlockCase{"Right", "right", 0, EUnlock::kUnlocked, TRUE, 0, 0},
        UnlockCase{"Wrong", "wrong", 0, EUnlock::kRetry, -1, IDS_WRONG_PASSWORD, MB_OK | MB_ICONERROR},
        UnlockCase{"EmptyYes", "", IDYES, EUnlock::kStayLocked, FALSE, IDS_UNLOCK_WITHOUT_PASSWORD, MB_YESNO | MB_ICONQUESTION},
        UnlockCase{"EmptyNo", "", IDNO, EUnlock::kRetry, -1, IDS_UNLOCK_WITHOUT_PASSWORD, MB_YESNO | MB_ICONQUESTION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutTextTest, ExactText) {
  EXPECT_EQ(BuildAboutText("Dec 16 2026", "11:50:19"),
            "Compile Time:  Dec 16 2026 11:50:19\r\n\r\n"
            "Supported File Version:  3.0.0.0 4.0.0.0 4.1.0.0\r\n"
            "Current File version:  4.1.0.2\r\n\r\n"
            "Supported Max Data Number:  40000\r\n"
            "Supported Sensor Type:  80 and Extended.(ID Ver1.0)\r\n");
}

TEST(AboutTextTest, LogoKeepsItsProportions) {
  struct Row { int fw, fh, lw, lh; TPixelSize want; };
  const Row rows[] = {
      {400, 100, 200, 100, {200, 100}},  // wider frame: narrower drawing, full height
      {200, 200, 200, 100, {200, 100}},  // taller frame: shorter drawing, full width
      {442, 98, 440, 98, {440, 98}},
      {100, 50, 300, 150, {100, 50}},    // same proportions: the whole frame
      {0, 50, 300, 150, {0, 0}},         // no frame or no logo: nothing drawn
      {100, 50, 0, 0, {0, 0}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FitLogo(r.fw, r.fh, r.lw, r.lh), r.want) << r.fw << "x" << r.fh << " " << r.lw << "x" << r.lh;
  }
}

TEST(MiniWndRuleTest, WidthOnlyGrowsInStepsOfFifty) {
  struct Row { int measured, width, widest; };
  // One window's sequence of texts.
  const Row rows[] = {{130, 200, 130}, {230, 250, 230}, {330, 350, 330}, {100, 350, 330},
                      {351, 400, 351}};
  int widest = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(MiniWndClientWidth(widest, r.measured), r.width) << r.measured;
    EXPECT_EQ(widest, r.widest);
  }
  int fresh = 0;
  EXPECT_EQ(MiniWndClientWidth(fresh, 200), 200);
  EXPECT_EQ(MiniWndClientWidth(fresh, 250), 250);
  EXPECT_EQ(MiniWndTextHeight(0), 25);
  EXPECT_EQ(MiniWndTextHeight(14), 14);
}

// The statistics windows cascade down under each other from the chart: on
// a screen of 1366 x 768 the third ran off its foot.
TEST(MiniWndRuleTest, AWindowIsPlacedInsideTheScreensWorkArea) {
  const TScreenArea screen{0, 0, 1366, 768};
  struct Row { int x, y, w, h, wantX, wantY; };
  const Row rows[] = {
      {382, 412, 222, 149, 382, 412},   // inside: where asked
      {382, 734, 222, 149, 382, 619},   // over the foot: up to it
      {1300, 100, 222, 149, 1144, 100}, // over the right edge
      {1300, 700, 222, 149, 1144, 619}, // both
      {-40, -10, 222, 149, 0, 0},       // over the left and top
      {200, 300, 1500, 900, 0, 0},      // larger than the screen: its title bar on it
      {1144, 619, 222, 149, 1144, 619}, // flush with the corner
  };
  for (const Row& r : rows) {
    const TScreenPlace p = PlaceInsideArea(r.x, r.y, r.w, r.h, screen);
    EXPECT_EQ(p.x, r.wantX) << r.x << ", " << r.y << " " << r.w << " x " << r.h;
    EXPECT_EQ(p.y, r.wantY) << r.x << ", " << r.y << " " << r.w << " x " << r.h;
  }
  // A work area that does not start at the origin (a panel at the top, a
  // second screen at the right).
  const TScreenArea right{1366, 30, 1280, 994};
  const TScreenPlace p = PlaceInsideArea(2600, 10, 300, 200, right);
  EXPECT_EQ(p.x, 2346);
  EXPECT_EQ(p.y, 30);
  // No screen known: where asked.
  const TScreenPlace asked = PlaceInsideArea(5000, 5000, 300, 200, TScreenArea{});
  EXPECT_EQ(asked.x, 5000);
  EXPECT_EQ(asked.y, 5000);
}

TEST(NumberEditRuleTest, OnlyNumberCharacters) {
  std::string typed;
  for (char ch : std::string("1e5 -3.2,+x\b")) {
    if (IsNumberEditChar(static_cast<unsigned char>(ch))) typed += ch;
  }
  EXPECT_EQ(typed, "15-3.2\b");
}

}  // namespace
