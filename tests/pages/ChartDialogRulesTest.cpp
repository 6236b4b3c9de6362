/*
 * Checks the rules behind the chart dialog: which input it accepts, which edits are enabled, what
 * an axis shows after OK, how axis numbers become text and back, which scale modes the profile
 * keeps, and how a column is found in the column list. The first tests are mostly tables, each row
 * passed to one rule function and labelled so that a failure names its row. The last two tests
 * work on shared state, the profile path and the live data group, and undo their changes at the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "base/StringIds.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "pages/ChartDialogRules.h"
#include "platform/win/Profile.h"

namespace {

// The rows fix the order of the checks: top, bottom, left and right for emptiness, then left
// against right if X is manual, then bottom against top if Y is manual. Limits compare as numbers,
// so "5" and "5.0" are equal and refused.
TEST(ChartDialogRulesTest, ValidationStopsAtTheFirstFailure) {
  struct {
    const char* what;
    // Filled by position: top, bottom, left, right, then the X scale before the Y scale.
    TChartDlgFields fields;
    BOOL ok;
    UINT message;
    // Both order failures share one message, so only the focus tells the axes apart: the left edit
    // for X, the bottom edit for Y. An accepted dialog gives 0.
    int focus;
  } cases[] = {
      {"manual both, in order", {"10", "0", "0", "5", CHART_SCALE_MANUAL, CHART_SCALE_MANUAL}, TRUE, 0, 0},
      {"top empty first", {"", "", "", "", CHART_SCALE_MANUAL, CHART_SCALE_MANUAL}, FALSE,
       IDS_VALUE_EMPTY, IDC_CHART_YTOP},
      {"bottom empty", {"1", "", "", "", CHART_SCALE_AUTO, CHART_SCALE_AUTO}, FALSE, IDS_VALUE_EMPTY,
       IDC_CHART_YBOTTOM},
      {"left empty", {"1", "0", "", "2", CHART_SCALE_AUTO, CHART_SCALE_AUTO}, FALSE, IDS_VALUE_EMPTY,
       IDC_CHART_XLEFT},
      // The emptiness checks hold in the automatic mode too.
      {"right empty, automatic", {"1", "0", "1", "", CHART_SCALE_AUTO, CHART_SCALE_AUTO}, FALSE,
       IDS_VALUE_EMPTY, IDC_CHART_XRIGHT},
      {"manual X, left above right", {"10", "0", "10", "5", CHART_SCALE_MANUAL, CHART_SCALE_AUTO}, FALSE,
       IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_XLEFT},
      {"manual X, left equals right", {"10", "0", "5", "5.0", CHART_SCALE_MANUAL, CHART_SCALE_AUTO},
       FALSE, IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_XLEFT},
      {"automatic X ignores the order", {"10", "0", "10", "5", CHART_SCALE_AUTO, CHART_SCALE_AUTO}, TRUE,
       0, 0},
      {"manual Y, top below bottom", {"0", "10", "0", "5", CHART_SCALE_AUTO, CHART_SCALE_MANUAL}, FALSE,
       IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_YBOTTOM},
      {"X checked before Y", {"0", "10", "9", "5", CHART_SCALE_MANUAL, CHART_SCALE_MANUAL}, FALSE,
       IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_XLEFT},
      // A text that is not a number counts as 0.
      {"letters are 0", {"abc", "-1", "x", "1", CHART_SCALE_MANUAL, CHART_SCALE_MANUAL}, TRUE, 0, 0},
      {"letters are 0, refused", {"abc", "1", "x", "-1", CHART_SCALE_AUTO, CHART_SCALE_MANUAL}, FALSE,
       IDS_LEFT_NOT_BELOW_RIGHT, IDC_CHART_YBOTTOM},
      {"exponents", {"1e3", "2.5E2", "-1e-3", "1e-3", CHART_SCALE_MANUAL, CHART_SCALE_MANUAL}, TRUE, 0, 0},
  };
  for (const auto& c : cases) {
    const TChartDlgCheck check = ValidateChartDialog(c.fields);
    EXPECT_EQ(check.bOk, c.ok) << c.what;
    EXPECT_EQ(check.nMessage, c.message) << c.what;
    EXPECT_EQ(check.nFocus, c.focus) << c.what;
  }
}

TEST(ChartDialogRulesTest, ScaleListsGreyTheEdits) {
  BOOL enabled = TRUE;
  EXPECT_TRUE(ChartScaleEditsEnabled(CHART_SCALE_AUTO, enabled));
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(ChartScaleEditsEnabled(CHART_SCALE_MANUAL, enabled));
  EXPECT_TRUE(enabled);
  // 7 is neither TRUE nor FALSE, so any write to the flag would show.
  enabled = 7;
  EXPECT_FALSE(ChartScaleEditsEnabled(-1, enabled));  // no selection changes nothing
  EXPECT_EQ(enabled, 7);
  EXPECT_EQ(ChartScaleSelection(0), 0);
  EXPECT_EQ(ChartScaleSelection(1), 1);
  // Anything but 0 and 1 becomes -1, the selection that ChartScaleEditsEnabled refuses above.
  EXPECT_EQ(ChartScaleSelection(2), -1);
  EXPECT_EQ(ChartScaleSelection(-5), -1);
}

// What an axis shows after OK: the range typed for it, unless its columns
// changed in the same visit and the range was left as the dialog showed it
// (then the new columns' range); the data's range for "自动比例".
TEST(ChartDialogRulesTest, AnAxisShowsWhatWasTypedForIt) {
  struct {
    const char* what;
    int scale;
    // These flags matter in manual mode only: automatic gives the data's range and -1 the columns'
    // range, even with a range typed.
    BOOL columnsChanged, rangeTyped;
    TChartAxisAfterOk expected;
  } cases[] = {
      {"manual, nothing changed", CHART_SCALE_MANUAL, FALSE, FALSE, CHART_AXIS_TYPED},
      {"manual, a range typed", CHART_SCALE_MANUAL, FALSE, TRUE, CHART_AXIS_TYPED},
      {"manual, another column and a range typed", CHART_SCALE_MANUAL, TRUE, TRUE, CHART_AXIS_TYPED},
      {"manual, another column, the range as shown", CHART_SCALE_MANUAL, TRUE, FALSE, CHART_AXIS_COLUMNS},
      {"automatic", CHART_SCALE_AUTO, FALSE, FALSE, CHART_AXIS_DATA},
      {"automatic, another column", CHART_SCALE_AUTO, TRUE, TRUE, CHART_AXIS_DATA},
      {"no scale chosen", -1, TRUE, TRUE, CHART_AXIS_COLUMNS},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChartAxisAfterOk(c.scale, c.columnsChanged, c.rangeTyped), c.expected) << c.what;
}

// 12345678901 has eleven digits, so the last is rounded away and the zero left at the end is
// dropped. Exponents have at least three digits.
TEST(ChartDialogRulesTest, AxisTextsHaveTenSignificantDigits) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"}, {100, "100"}, {-2.5, "-2.5"}, {1.0 / 3, "0.3333333333"},
      {12345678901.0, "1.23456789e+010"}, {1e-5, "1e-005"}, {0.1 + 0.2, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartAxisText(c.value), c.text) << c.value;
  // Reading the text back gives 12345678900, not the 12345678901 it came from: the trip through
  // text loses digits past the tenth.
  EXPECT_EQ(ChartAxisNumber("1.23456789e+010"), 12345678900.0);
  EXPECT_EQ(ChartAxisNumber(""), 0);
  // Leading blanks are skipped and reading stops at the first character that cannot belong to the
  // number.
  EXPECT_EQ(ChartAxisNumber(" 7 cm"), 7);
}

TEST(ChartDialogRulesTest, ProfileDefaultsAndWrites) {
  const std::string path = testing::TempDir() + "chart_dialog_rules.ini";
  // A file left by an earlier run would hide the defaults.
  std::remove(path.c_str());
  SetProfilePath(path);
  TChartDlgProfile p = ReadChartDlgProfile();
  EXPECT_EQ(p.nYScale, CHART_SCALE_AUTO);  // a fresh profile: Y automatic, X manual
  EXPECT_EQ(p.nXScale, CHART_SCALE_MANUAL);
  EXPECT_EQ(p.nXTitle, 2);
  // Y comes first here, unlike in TChartDlgFields. Both values are the opposite of the defaults,
  // so a write that did nothing would fail below.
  WriteChartDlgProfile(CHART_SCALE_MANUAL, CHART_SCALE_AUTO);
  p = ReadChartDlgProfile();
  EXPECT_EQ(p.nYScale, CHART_SCALE_MANUAL);
  EXPECT_EQ(p.nXScale, CHART_SCALE_AUTO);
  // The fallback -9 comes back because the key is absent, so the 2 read above was a default and
  // was not stored.
  EXPECT_EQ(GetProfileInt("Chart", "DefXTitle", -9), -9);  // the dialog never writes it
  SetProfilePath(std::string());
  std::remove(path.c_str());
}

class ColumnListTest : public datatest::DataTest {};

TEST_F(ColumnListTest, TheEntryOfAColumnIsFoundByTheColumn) {
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  std::vector<CDataItem*> added;
  auto add = [&](const char* symbol) {
    CDataItem* item = new CDataItem(live, DT_NUMBER);
    // The group owns the item from here on; the raw pointer stays valid for the lookups until the
    // item is removed.
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    added.push_back(item);
    return item;
  };
  // "v1" is listed before "v", and "v" begins "v1".
  CDataItem* v1 = add("v1");
  CDataItem* v = add("v");
  const std::vector<TColumnEntry> entries = ListAllColumns();
  // The list must hold exactly the live group's columns, so a column left in another group would
  // break this count.
  ASSERT_EQ(static_cast<int>(entries.size()), live->GetItemCount());
  const int at1 = FindColumnEntry(entries, v1);
  const int at = FindColumnEntry(entries, v);
  ASSERT_GE(at1, 0);
  // The list keeps the order of adding. With "v1" ahead of "v", a search by the beginning of the
  // name would stop at the wrong entry.
  ASSERT_GT(at, at1);
  EXPECT_EQ(entries[at].name, "v");
  EXPECT_EQ(entries[at1].name, "v1");
  EXPECT_EQ(entries[at].item, v);  // not the earlier "v1", whose name "v" begins
  EXPECT_EQ(FindColumnEntry(entries, nullptr), -1);
  // A column of no group is not listed, so the search must report -1 rather than a near match.
  CDataItem stray(nullptr, DT_NUMBER);
  EXPECT_EQ(FindColumnEntry(entries, &stray), -1);
  for (CDataItem* item : added) live->RemoveItem(item, FALSE);
}

}  // namespace
