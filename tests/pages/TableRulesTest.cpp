// The table window's rules without a window: the rows a fill writes, the
// header texts, where a shown column goes, the block and the deletion range,
// the statistics and their texts, the pendulum period, the preview's
// commands and the table's record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/FormulaTestSupport.h"
#include "pages/TableRules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "vantrel_source_dir.h"
#include "support/TextBounds.h"

using namespace formulatest;

namespace {

class TableRulesTest : public FormulaTest {};

TEST_F(TableRulesTest, FillWritesTheRowsAroundTheTopAndMarksThemOnlyOutsideAcquisition) {
  struct {
    int top, shown, rows;
    BOOL fast, collecting;
    int first, end;
    BOOL mark;
  } cases[] = {
      {5, 0, 1000, FALSE, FALSE, 0, 65, TRUE},      // rows 1 … 65
      {500, 0, 1000, FALSE, FALSE, 480, 560, TRUE},  // rows 481 … 560
      {1, 1000, 1000, TRUE, TRUE, 0, 61, FALSE},     // fixed frequency: rows 1 … 61, unmarked
      {1, 30, 1000, TRUE, TRUE, 0, 30, FALSE},       // only the announced rows
      {990, 40, 1000, TRUE, TRUE, 970, 970, FALSE},  // scrolled past the announced rows: none
      {1, 30, 60, FALSE, TRUE, 0, 60, FALSE},        // manual mode: the sheet's rows, rewritten
      {1, 0, 60, FALSE, FALSE, 0, 60, TRUE},
  };
  for (const auto& c : cases) {
    const TTableFillRange r = TableFillRange(c.top, c.shown, c.rows, c.fast, c.collecting);
    EXPECT_EQ(r.first, c.first) << c.top << " " << c.shown;
    EXPECT_EQ(r.end, c.end) << c.top << " " << c.shown;
    EXPECT_EQ(r.bMark, c.mark) << c.top << " " << c.shown;
  }
  // A replay step stops at the replayed rows.
  const TTableFillRange replay = TableReplayRange(30, 1000, 44);
  EXPECT_EQ(replay.first, 10);
  EXPECT_EQ(replay.end, 45);
  EXPECT_EQ(TableReplayRange(1, 60, 500).end, 60);
  EXPECT_EQ(TableNeededRows(12), 60);
  EXPECT_EQ(TableNeededRows(1000), 1000);
}

TEST_F(TableRulesTest, HeaderTextHasCaptionDescriptionAndChannel) {
  EXPECT_EQ(TableHeaderText("F(N) ", "力", 0), "F(N) \n力\n(CH1)");
  EXPECT_EQ(TableHeaderText("t(s) ", "", 3), "t(s) \n(CH4)");
  EXPECT_EQ(TableHeaderText("p", "压强", 4), "p\n压强\n(内部)");
  EXPECT_EQ(TableHeaderText("x", "", -1), "x");
  EXPECT_EQ(TableHeaderText("x", "", 5), "x");
}

TEST_F(TableRulesTest, InsertPositionFollowsTheDataManagersOrderAndTextColumnsGoFirst) {
  CDataItem* x = AddColumn(Live(), "X", {1, 2});
  CDataItem* y = AddColumn(Live(), "Y", {3});
  CDataItem* note = AddColumn(Live(), "N", {}, DT_TEXT);
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  CDataItem* hx = history->GetItem(0);
  CDataItem* hy = history->GetItem(1);

  // A text column goes before the first number column of its group.
  EXPECT_EQ(TableInsertPosition({x, y, hx}, note), 0u);
  EXPECT_EQ(TableInsertPosition({hx, y}, note), 1u);
  // A number column goes before the next shown column after it.
  EXPECT_EQ(TableInsertPosition({x, hx, hy}, y), 1u);
  EXPECT_EQ(TableInsertPosition({y, hy}, x), 0u);
  EXPECT_EQ(TableInsertPosition({x, y}, hy), 2u);  // nothing follows: appended
  EXPECT_EQ(TableInsertPosition({}, hx), 0u);
  // Text columns only: the last of them is the anchor.
  CDataItem* note2 = AddColumn(Live(), "M", {}, DT_TEXT);
  EXPECT_EQ(TableInsertPosition({note, hx}, note2), 0u);
}

TEST_F(TableRulesTest, BlockSpellsOutWholeRowsAndColumnsAndDeletionStopsAtTheColumnsEnd) {
  TTableBlock b;
  EXPECT_FALSE(TableResolveBlock(FALSE, 0, 0, 0, 0, FALSE, 0, 0, 60, 3, b));
  ASSERT_TRUE(TableResolveBlock(FALSE, 0, 0, 0, 0, TRUE, 2, 7, 60, 3, b));
  EXPECT_EQ(b.col1, 2); EXPECT_EQ(b.row1, 7); EXPECT_EQ(b.col2, 2); EXPECT_EQ(b.row2, 7);
  ASSERT_TRUE(TableResolveBlock(TRUE, 1, -1, 2, -1, TRUE, 2, 7, 80, 3, b));
  EXPECT_EQ(b.row1, 1); EXPECT_EQ(b.row2, 80);
  ASSERT_TRUE(TableResolveBlock(TRUE, -1, 4, -1, 5, FALSE, 0, 0, 80, 3, b));
  EXPECT_EQ(b.col1, 1); EXPECT_EQ(b.col2, 3); EXPECT_EQ(b.row1, 4);

  struct {
    int count;
    LONG row1, row2;
    BOOL ok;
    int first, n;
  } cases[] = {
      {10, 3, 5, TRUE, 2, 3},
      {4, 3, 8, TRUE, 2, 2},     // a shorter column loses what it holds of the block
      {2, 3, 8, FALSE, 0, 0},    // it ends above the block: nothing
      {0, 1, 1, FALSE, 0, 0},
  };
  for (const auto& c : cases) {
    int first = -1, n = 0;
    EXPECT_EQ(TableDeleteRange(c.count, c.row1, c.row2, first, n), c.ok) << c.count;
    if (c.ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(n, c.n);
    }
  }
}

// The keys the table takes before the sheet: Enter and Delete only on a
// cell without its editor open (in the editor they are the editor's),
// Ctrl+C and Ctrl+V always; a typed character, Escape, Tab and the arrows
// are the sheet's own.
TEST_F(TableRulesTest, KeysTheTableTakesBeforeTheSheet) {
  struct {
    LONG vk;
    BOOL editing, ctrl;
    int action;
  } cases[] = {
      {13, FALSE, FALSE, TABLE_KEY_OPEN_EDITOR}, {13, TRUE, FALSE, TABLE_KEY_PASS},
      {46, FALSE, FALSE, TABLE_KEY_CLEAR},       {46, TRUE, FALSE, TABLE_KEY_PASS},
      {'C', FALSE, TRUE, TABLE_KEY_COPY},        {'V', TRUE, TRUE, TABLE_KEY_PASTE},
      {'C', FALSE, FALSE, TABLE_KEY_PASS},       {46, FALSE, TRUE, TABLE_KEY_PASS},
      {'1', FALSE, FALSE, TABLE_KEY_PASS},       {27, TRUE, FALSE, TABLE_KEY_PASS},
      {8, FALSE, FALSE, TABLE_KEY_PASS},         {40, FALSE, FALSE, TABLE_KEY_PASS},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableKeyAction(c.vk, c.editing, c.ctrl), c.action) << c.vk << " " << c.editing << c.ctrl;
}

TEST_F(TableRulesTest, StatisticsSkipEmptyCellsAndGiveTheTextsExactly) {
  const std::vector<double> values{1, 2, MISSING_VALUE, 0.1};
  struct {
    int kind;
    double value;
    BOOL offer;
    const char* text;
  } cases[] = {
      {TABLE_STAT_SUM, 3.1, FALSE, "对选择区域(3个有效格子)求和的结果是: 3.1."},
      {TABLE_STAT_MEAN, 3.1 / 3, FALSE, "对选择区域(3个有效格子)求平均值的结果是: 1.03333。"},
      {TABLE_STAT_MAX, 2, TRUE,
       "选择区域(3个有效格子)的最大值是: 2.\n你可以把此值添加到后面的空格子，请问是否添加？"},
      {TABLE_STAT_MIN, 0.1, FALSE, "选择区域(3个有效格子)的最小值是: 0.1."},
  };
  for (const auto& c : cases) {
    TTableStats stats;
    ASSERT_TRUE(TableComputeStats(c.kind, values, stats));
    EXPECT_EQ(stats.count, 3);
    EXPECT_DOUBLE_EQ(stats.value, c.value);
    EXPECT_EQ(TableStatsMessage(c.kind, stats, c.offer), c.text);
  }
  TTableStats stats;
  EXPECT_FALSE(TableComputeStats(TABLE_STAT_MAX, {MISSING_VALUE, MISSING_VALUE}, stats));
  EXPECT_FALSE(TableComputeStats(TABLE_STAT_SUM, {}, stats));
  // Large and small results in the stream's notation with its three-digit exponent.
  ASSERT_TRUE(TableComputeStats(TABLE_STAT_SUM, {1e-5}, stats));
  EXPECT_EQ(TableStatsMessage(TABLE_STAT_SUM, stats, FALSE), "对选择区域(1个有效格子)求和的结果是: 1e-005.");
  ASSERT_TRUE(TableComputeStats(TABLE_STAT_SUM, {1234567}, stats));
  EXPECT_EQ(TableStatsMessage(TABLE_STAT_SUM, stats, FALSE), "对选择区域(1个有效格子)求和的结果是: 1.23457e+006.");
}

TEST_F(TableRulesTest, PendulumPeriodCountsEveryThirdRisingEdge) {
  double period = 0;
  ASSERT_TRUE(TablePendulumPeriod({0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 1}, period));
  EXPECT_DOUBLE_EQ(period, 4.0);
  EXPECT_EQ(TablePendulumMessage(period), "单摆周期是: 4.0000秒.");
  // Two periods: edges at 1, 3, 5 and 7, 9, 11 → (4.0 + 4.2) / 2.
  const std::vector<double> times{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11.2};
  const std::vector<double> gate{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  ASSERT_TRUE(TablePendulumPeriod(times, gate, period));
  EXPECT_NEAR(period, 4.1, 1e-12);
  // An edge at index 0 has no predecessor; two edges close no period.
  EXPECT_FALSE(TablePendulumPeriod({0, 1, 2, 3}, {1, 0, 1, 1}, period));
  EXPECT_FALSE(TablePendulumPeriod({0, 1, 2, 3}, {0, 1, 0, 1}, period));
  // Only exact 0 → 1 steps are edges.
  EXPECT_FALSE(TablePendulumPeriod({0, 1, 2, 3, 4, 5}, {0, 0.9, 0, 1, 0.5, 1}, period));
}

TEST_F(TableRulesTest, PreviewCommandsFollowPagesAndZoom) {
  // The pages button and the pages text in the interface's language.
  const struct {
    bool english;
    const char *two, *one, *page, *pages;
  } languages[] = {
      {false, "双页(&T)", "单页(&O)", "第 1 页", "第 1-2 页"},
      {true, "&Two Page", "&One Page", "Page 1", "Pages 1-2"},
  };
  for (const auto& l : languages) {
    if (l.english) {
      ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
    }
    TTablePreviewState s;
    s.nPageCount = 4;
    EXPECT_EQ(TablePreviewCommandUI(s, ID_PREVIEW_NUMPAGE).text, l.two);
    EXPECT_EQ(TablePreviewPageText(s), l.page);
    s.nPages = 2;
    EXPECT_EQ(TablePreviewCommandUI(s, ID_PREVIEW_NUMPAGE).text, l.one);
    EXPECT_EQ(TablePreviewPageText(s), l.pages);
  }
  ResetStringTable();

  TTablePreviewState s;
  s.nPageCount = 4;
  EXPECT_TRUE(TablePreviewCommandUI(s, ID_PREVIEW_NUMPAGE).bEnabled);
  EXPECT_FALSE(TablePreviewCommandUI(s, ID_PREVIEW_PREV).bEnabled);
  EXPECT_TRUE(TablePreviewCommandUI(s, ID_PREVIEW_ZOOMIN).bEnabled);
  EXPECT_FALSE(TablePreviewCommandUI(s, ID_PREVIEW_ZOOMOUT).bEnabled);
  s.nPages = 2;
  s.nCurrent = 3;
  EXPECT_FALSE(TablePreviewCommandUI(s, ID_PREVIEW_NEXT).bEnabled);  // pages 3 and 4 shown
  s.nZoom = 2;
  EXPECT_FALSE(TablePreviewCommandUI(s, ID_PREVIEW_ZOOMIN).bEnabled);
  EXPECT_TRUE(TablePreviewCommandUI(s, ID_PREVIEW_ZOOMOUT).bEnabled);
  s.nPageCount = 1;
  s.nCurrent = 1;
  EXPECT_FALSE(TablePreviewCommandUI(s, ID_PREVIEW_NUMPAGE).bEnabled);
}

TEST_F(TableRulesTest, RecordRoundTripsAndRefusesDamagedCounts) {
  TTableRecord record;
  record.ids = {std::vector<BYTE>(16, 0xA1), std::vector<BYTE>(16, 0xB2), std::vector<BYTE>(16, 0xC3)};
  record.widths = {80, 64.5, 120};
  CArchive out;
  record.Serialize(out);
  const std::vector<BYTE> bytes = out.GetBuffer();
  ASSERT_EQ(bytes.size(), 4u + 48u + 2u + 24u);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[52], 3);  // the width count as a 16-bit count
  EXPECT_EQ(bytes[53], 0);
  CArchive in(bytes.data(), bytes.size());
  TTableRecord back;
  back.Serialize(in);
  EXPECT_EQ(back.ids, record.ids);
  EXPECT_EQ(back.widths, record.widths);

  // Damaged counts are refused, and the refusal names the count and its
  // value: more widths than columns would be written to no column; a column
  // count beyond the bytes left; a negative one.
  auto patched = [&](std::size_t at, BYTE value, std::size_t extra) {
    std::vector<BYTE> b = bytes;
    b[at] = value;
    b.insert(b.end(), extra, 0);
    return b;
  };
  const struct {
    std::vector<BYTE> bytes;
    const char* reason;
  } damaged[] = {
      {patched(52, 4, 8), "value out of range: table column width count 4 for 3 columns"},
      {patched(1, 0x10, 0), "value out of range: table column count 4099"},
      {patched(3, 0x80, 0), "value out of range: table column count -2147483645"},
  };
  const auto read = [](const std::vector<BYTE>& bytes) {
    CArchive bad(bytes.data(), bytes.size());
    TTableRecord r;
    r.Serialize(bad);
    return std::string();
  };
  for (const auto& d : damaged) textbounds::ExpectRefused(read, d.bytes, d.reason);
  // Never written with more widths than columns.
  TTableRecord shortened;
  shortened.ids = {std::vector<BYTE>(16, 1)};
  shortened.widths = {10, 20};
  CArchive out2;
  shortened.Serialize(out2);
  EXPECT_EQ(out2.GetBuffer().size(), 4u + 16u + 2u + 8u);
}

}  // namespace
