// The spreadsheet's window-free model: coordinates and header cells, counts,
// column insert, delete and move, locks and looks, selection forms, clearing,
// the caller's text buffer, copy and paste text, and the page layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/sheet/SheetModel.h"
#include "platform/sheet/SheetPageLayout.h"

namespace {

// A sheet of `cols` × `rows` whose cell texts name their cell ("c2r5").
CSheetModel NamedSheet(LONG cols, LONG rows) {
  CSheetModel m;
  m.SetMaxCols(cols);
  m.SetMaxRows(rows);
  for (LONG c = 1; c <= cols; ++c)
    for (LONG r = 1; r <= rows; ++r)
      m.SetText(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
  return m;
}

// The first cell texts of each column, joined ("c1r1 c3r1 c2r1").
std::string FirstRow(const CSheetModel& m) {
  std::string s;
  for (LONG c = 1; c <= m.GetMaxCols(); ++c) s += (c > 1 ? " " : "") + m.GetText(c, 1);
  return s;
}

class Recorder : public ISheetModelListener {
 public:
  void OnSheetChanged(DWORD what, const TSheetBlock& where) override { changes.push_back({what, where}); }
  std::vector<std::pair<DWORD, TSheetBlock>> changes;
};

TEST(SheetModel, CoordinatesReachCellsHeadersRowHeaderAndCorner) {
  CSheetModel m;
  m.SetMaxCols(3);
  m.SetMaxRows(10);
  m.SetColHeaderRows(2);
  struct Case {
    LONG col, row;
    const char* text;
    BOOL ok;
  } cases[] = {
      {1, 1, "cell", TRUE},          {3, 10, "last", TRUE},
      {2, SS_HEADER, "当前", TRUE},   {2, SS_HEADER2, "X(s)\n(CH1)", TRUE},
      {SS_HEADER, 4, "row 4", TRUE}, {SS_HEADER, SS_HEADER, "corner", TRUE},
      {0, 1, "", FALSE},             {4, 1, "", FALSE},
      {1, 11, "", FALSE},            {1, 0, "", FALSE},
      {SS_ALL, 1, "", FALSE},        {1, -32765, "", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.col << ", " << c.row << ")");
    EXPECT_EQ(m.SetText(c.col, c.row, c.text), c.ok);
    EXPECT_EQ(m.GetText(c.col, c.row), c.text);
  }
  // Row headers number their rows unless they have a text or are blank.
  EXPECT_EQ(m.GetText(SS_HEADER, 7), "7");
  m.SetRowHeaderDisplay(SS_ROWHEADER_BLANK);
  EXPECT_EQ(m.GetText(SS_HEADER, 7), "");
  EXPECT_EQ(m.GetText(SS_HEADER, 4), "row 4");
}

TEST(SheetModel, MergedHeaderSpansJoinEqualNeighboursOnly) {
  CSheetModel m;
  m.SetMaxCols(6);
  m.SetColHeaderRows(2);
  const char* groups[] = {"当前", "当前", "Run 1", "Run 1", "", ""};
  for (LONG c = 1; c <= 6; ++c) {
    m.SetText(c, SS_HEADER, groups[c - 1]);
    m.SetText(c, SS_HEADER2, "X");
  }
  auto span = [&](LONG col, LONG row) {
    LONG a, b;
    m.GetHeaderSpan(col, row, a, b);
    return std::to_string(a) + "-" + std::to_string(b);
  };
  EXPECT_EQ(span(2, SS_HEADER), "2-2");  // merging not switched on yet
  EXPECT_TRUE(m.SetRowMerge(SS_HEADER, TRUE));
  EXPECT_FALSE(m.SetRowMerge(3, TRUE));
  EXPECT_EQ(span(1, SS_HEADER), "1-2");
  EXPECT_EQ(span(2, SS_HEADER), "1-2");
  EXPECT_EQ(span(4, SS_HEADER), "3-4");
  EXPECT_EQ(span(5, SS_HEADER), "5-5");  // empty texts stay apart
  EXPECT_EQ(span(3, SS_HEADER2), "3-3");  // the second row does not merge
}

TEST(SheetModel, CountsGrowAndShrinkWithTheirContents) {
  CSheetModel m = NamedSheet(2, 5);
  m.SetRowUserData(5, 7);
  m.SetRowColor(5, RGB(0, 0, 255), RGB(255, 255, 255));
  m.SetRowHeight(5, 33);
  m.SetMaxRows(3);
  EXPECT_EQ(m.GetMaxRows(), 3);
  EXPECT_EQ(m.GetText(1, 3), "c1r3");
  m.SetMaxRows(6);
  // Rows that come back are new: no text, user word, colour or height.
  EXPECT_EQ(m.GetText(1, 5), "");
  EXPECT_EQ(m.GetRowUserData(5), 0u);
  EXPECT_FALSE(m.HasRowColor(5));
  EXPECT_EQ(m.GetRowHeight(5), m.GetDefaultRowHeight());
  m.SetMaxCols(1);
  m.SetMaxCols(2);
  EXPECT_EQ(m.GetText(2, 1), "");
  EXPECT_EQ(m.GetColWidth(2), m.GetSettings().columnWidth);
}

TEST(SheetModel, ColumnInsertDeleteAndMoveKeepTextsWidthsLooksAndUserWords) {
  struct Case {
    const char* name;
    std::function<BOOL(CSheetModel&)> op;
    BOOL ok;
    const char* firstRow;
  } cases[] = {
      {"insert before 2", [](CSheetModel& m) { return m.InsertColumns(2); }, TRUE,
       "c1r1  c2r1 c3r1 c4r1"},
      {"insert two at the end", [](CSheetModel& m) { return m.InsertColumns(5, 2); }, TRUE,
       "c1r1 c2r1 c3r1 c4r1  "},
      {"insert past the end", [](CSheetModel& m) { return m.InsertColumns(6); }, FALSE,
       "c1r1 c2r1 c3r1 c4r1"},
      {"delete 1", [](CSheetModel& m) { return m.DeleteColumns(1); }, TRUE, "c2r1 c3r1 c4r1"},
      {"delete 3 from 2", [](CSheetModel& m) { return m.DeleteColumns(2, 3); }, TRUE, "c1r1"},
      {"delete 5", [](CSheetModel& m) { return m.DeleteColumns(5); }, FALSE, "c1r1 c2r1 c3r1 c4r1"},
      // Moving left: the block starts at the target (the table's "move left").
      {"move 3-4 to 2", [](CSheetModel& m) { return m.MoveColumns(3, 4, 2); }, TRUE,
       "c1r1 c3r1 c4r1 c2r1"},
      // Moving right: the block ends at the target (target lr + 1).
      {"move 1-2 to 3", [](CSheetModel& m) { return m.MoveColumns(1, 2, 3); }, TRUE,
       "c3r1 c1r1 c2r1 c4r1"},
      {"move 1 to 4", [](CSheetModel& m) { return m.MoveColumns(1, 1, 4); }, TRUE,
       "c2r1 c3r1 c4r1 c1r1"},
      {"move onto itself", [](CSheetModel& m) { return m.MoveColumns(2, 3, 3); }, TRUE,
       "c1r1 c2r1 c3r1 c4r1"},
      {"move past the end", [](CSheetModel& m) { return m.MoveColumns(1, 2, 5); }, FALSE,
       "c1r1 c2r1 c3r1 c4r1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSheetModel m = NamedSheet(4, 3);
    for (LONG col = 1; col <= 4; ++col) {
      m.SetColWidth(col, 10.5 * col);
      m.SetText(col, SS_HEADER, "h" + std::to_string(col));
      m.SetColumnLock(col, col == 2);
    }
    m.SetRowUserData(2, 0xABCD0001);
    EXPECT_EQ(c.op(m), c.ok);
    EXPECT_EQ(FirstRow(m), c.firstRow);
    EXPECT_EQ(m.GetRowUserData(2), 0xABCD0001u);
    // Every moved column still has its own header, width, lock and rows.
    for (LONG col = 1; col <= m.GetMaxCols(); ++col) {
      const std::string t = m.GetText(col, 1);
      if (t.empty()) {
        EXPECT_EQ(m.GetColWidth(col), m.GetSettings().columnWidth);
        EXPECT_FALSE(m.IsCellLocked(col, 1));
        continue;
      }
      const LONG was = t[1] - '0';
      EXPECT_EQ(m.GetText(col, SS_HEADER), "h" + std::to_string(was));
      EXPECT_EQ(m.GetText(col, 3), "c" + std::to_string(was) + "r3");
      EXPECT_DOUBLE_EQ(m.GetColWidth(col), 10.5 * was);
      EXPECT_EQ(m.IsCellLocked(col, 3), was == 2);
    }
  }
}

TEST(SheetModel, LocksFontsAndCellTypesByCellColumnRowAndSheet) {
  CSheetModel m;
  m.SetMaxCols(3);
  m.SetMaxRows(4);
  EXPECT_FALSE(m.IsCellLocked(1, 1));
  EXPECT_TRUE(m.IsCellLocked(1, SS_HEADER));  // headers are never edited
  m.SetLock(2, 3, TRUE);
  EXPECT_TRUE(m.IsCellLocked(2, 3));
  m.SetColumnLock(2, FALSE);  // the column's setting replaces the cell's
  EXPECT_FALSE(m.IsCellLocked(2, 3));
  m.SetLock(SS_ALL, 4, TRUE);
  EXPECT_TRUE(m.IsCellLocked(1, 4));
  EXPECT_FALSE(m.IsCellLocked(2, 4));  // the column's own setting comes first
  m.SetLock(SS_ALL, SS_ALL, TRUE);
  EXPECT_TRUE(m.IsCellLocked(2, 1));
  EXPECT_FALSE(m.SetLock(5, 1, TRUE));

  // The header font made bold through get, change and give back.
  TSheetFont header = m.GetFont(1, SS_HEADER);
  EXPECT_EQ(header, m.GetSettings().headerFont);
  header.weight = 700;
  EXPECT_TRUE(m.SetFont(SS_ALL, SS_HEADER, header));
  EXPECT_EQ(m.GetFont(3, SS_HEADER2).weight, 400);
  EXPECT_EQ(m.GetFont(3, SS_HEADER).weight, 700);
  const TSheetFont big{"文泉驿微米黑", 14, 700, FALSE, SS_FF_SWISS};
  m.SetFont(2, SS_ALL, big);
  EXPECT_EQ(m.GetFont(2, 4), big);
  EXPECT_EQ(m.GetFont(1, 4), m.GetSettings().cellFont);
  m.SetFontRange(TSheetBlock{1, 1, 1, 2}, big);
  EXPECT_EQ(m.GetFont(1, 2), big);
  EXPECT_EQ(m.GetFont(1, 3), m.GetSettings().cellFont);

  const TSheetCellType text = MakeEditCellType(0x920080, 50, SS_CHARS_ANY, SS_CASE_AS_TYPED);
  const TSheetCellType number = MakeEditCellType(0x420080, 50, SS_CHARS_NUMERIC, SS_CASE_LOWER);
  m.SetCellType(1, SS_ALL, text);
  m.SetCellTypeRange(TSheetBlock{2, SS_ALL, 3, SS_ALL}, number);
  m.SetCellType(SS_HEADER, SS_ALL, MakeStaticCellType(0x420080));
  EXPECT_EQ(m.GetCellType(1, 3), text);
  EXPECT_EQ(m.GetCellType(3, 1), number);
  EXPECT_FALSE(m.GetCellType(SS_HEADER, 2).edit);
  EXPECT_FALSE(m.GetCellType(2, SS_HEADER2).edit);
}

TEST(SheetModel, CellTypesShapeTypedAndPastedTexts) {
  struct Case {
    TSheetCellType type;
    const char* in;
    const char* out;
  } cases[] = {
      {MakeEditCellType(0, 50, SS_CHARS_NUMERIC, SS_CASE_LOWER), "1.5E-3 m", "1.5e-3"},
      {MakeEditCellType(0, 4, SS_CHARS_ANY, SS_CASE_AS_TYPED), "铜块质量", "铜块质量"},
      {MakeEditCellType(0, 3, SS_CHARS_ANY, SS_CASE_AS_TYPED), "铜块质量", "铜块质"},
      {MakeEditCellType(0, 0, SS_CHARS_ANY, SS_CASE_UPPER), "abc 铜", "ABC 铜"},
      {MakeEditCellType(0, 0, SS_CHARS_ALNUM, SS_CASE_AS_TYPED), "a-1 b", "a1 b"},
      {MakeStaticCellType(0), "anything: 1,2", "anything: 1,2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyCellTypeToText(c.type, c.in), c.out) << c.in;
}

TEST(SheetModel, SelectionFormsAndTheirCells) {
  CSheetModel m;
  m.SetMaxCols(4);
  m.SetMaxRows(20);
  TSheetBlock b;
  EXPECT_FALSE(m.GetSelection(b));
  LONG col, row;
  EXPECT_FALSE(m.GetActiveCell(col, row));
  EXPECT_FALSE(m.GetWorkBlock(b));
  struct Case {
    TSheetBlock set;
    BOOL ok;
    LONG c1, r1, c2, r2;  // the cells it covers
  } cases[] = {
      {{2, 3, 3, 5}, TRUE, 2, 3, 3, 5},
      {{3, 5, 2, 3}, TRUE, 2, 3, 3, 5},              // corners in any order
      {{2, -1, 3, -1}, TRUE, 2, 1, 3, 20},           // whole columns
      {{-1, 4, -1, 6}, TRUE, 1, 4, 4, 6},            // whole rows
      {{-1, -1, -1, -1}, TRUE, 1, 1, 4, 20},         // everything
      {{3, 18, 9, 30}, TRUE, 3, 18, 4, 20},          // clipped to the sheet
      {{5, 1, 6, 2}, FALSE, 0, 0, 0, 0},             // outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set.col1 << "," << c.set.row1 << "," << c.set.col2 << ","
                                    << c.set.row2);
    m.ClearSelection();
    EXPECT_EQ(m.SetSelection(c.set), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(m.GetSelection(b));
      continue;
    }
    ASSERT_TRUE(m.GetSelection(b));
    LONG c1, r1, c2, r2;
    ASSERT_TRUE(m.ResolveBlock(b, c1, r1, c2, r2));
    EXPECT_EQ((TSheetBlock{c1, r1, c2, r2}), (TSheetBlock{c.c1, c.r1, c.c2, c.r2}));
  }
  // Whole columns keep their -1 rows for the caller.
  m.SetSelection({2, -1, 3, -1});
  m.GetSelection(b);
  EXPECT_EQ(b, (TSheetBlock{2, -1, 3, -1}));
  // The active cell is the work block when nothing is selected.
  m.ClearSelection();
  EXPECT_TRUE(m.SetActiveCell(4, 7));
  EXPECT_FALSE(m.SetActiveCell(5, 7));
  ASSERT_TRUE(m.GetWorkBlock(b));
  EXPECT_EQ(b, (TSheetBlock{4, 7, 4, 7}));
  // Losing the columns under it takes the active cell away.
  m.SetMaxCols(3);
  EXPECT_FALSE(m.GetActiveCell(col, row));
}

TEST(SheetModel, ClearingAColumnOrABlockLeavesTheRest) {
  struct Case {
    std::function<BOOL(CSheetModel&)> op;
    BOOL ok;
    std::vector<std::string> cleared;  // cells named "c<col>r<row>"
  } cases[] = {
      {[](CSheetModel& m) { return m.ClearColumn(2); }, TRUE, {"c2r1", "c2r2", "c2r3"}},
      {[](CSheetModel& m) { return m.ClearColumn(4); }, FALSE, {}},
      {[](CSheetModel& m) { return m.ClearBlock({1, 2, 2, 3}); }, TRUE, {"c1r2", "c1r3", "c2r2", "c2r3"}},
      {[](CSheetModel& m) { return m.ClearBlock({-1, 3, -1, 3}); }, TRUE, {"c1r3", "c2r3", "c3r3"}},
      {[](CSheetModel& m) { return m.ClearBlock({3, -1, 3, -1}); }, TRUE, {"c3r1", "c3r2", "c3r3"}},
  };
  for (const Case& c : cases) {
    CSheetModel m = NamedSheet(3, 3);
    m.SetText(2, SS_HEADER, "header");
    EXPECT_EQ(c.op(m), c.ok);
    for (LONG col = 1; col <= 3; ++col)
      for (LONG row = 1; row <= 3; ++row) {
        const std::string name = "c" + std::to_string(col) + "r" + std::to_string(row);
        const bool gone = std::find(c.cleared.begin(), c.cleared.end(), name) != c.cleared.end();
        EXPECT_EQ(m.GetText(col, row), gone ? "" : name);
      }
    EXPECT_EQ(m.GetText(2, SS_HEADER), "header");
  }
}

// A table of 40000 rows whose owner writes the rows around its top: the
// sheet keeps room for about those, and every text reads back across the
// places where its room is divided, after clearing parts of it, shrinking,
// copying and emptying cells one by one.
TEST(SheetModel, KeepsRoomForTheCellsWithTextsNotForItsRows) {
  CSheetModel m;
  m.SetMaxCols(3);
  m.SetMaxRows(40000);
  EXPECT_EQ(m.GetCellSlotCount(), 0u);
  auto name = [](LONG c, LONG r) { return "c" + std::to_string(c) + "r" + std::to_string(r); };
  auto fill = [&](LONG first, LONG last) {
    for (LONG r = first; r <= last; ++r)
      for (LONG c = 1; c <= 3; ++c) m.SetText(c, r, name(c, r));
  };
  auto expectRows = [&](LONG first, LONG last, bool texts) {
    for (LONG r = first; r <= last; ++r)
      for (LONG c = 1; c <= 3; ++c) ASSERT_EQ(m.GetText(c, r), texts ? name(c, r) : "") << name(c, r);
  };
  fill(1, 80);
  fill(39950, 40000);
  // Three columns of 131 texts: room for a few hundred cells, not 120000.
  EXPECT_GE(m.GetCellSlotCount(), 3u * 131u);
  EXPECT_LE(m.GetCellSlotCount(), 3u * 400u);
  expectRows(1, 80, true);
  expectRows(81, 300, false);
  expectRows(39950, 40000, true);

  const CSheetModel copy = m;
  m.ClearBlock(TSheetBlock{SS_ALL, 30, SS_ALL, 70});
  expectRows(1, 29, true);
  expectRows(30, 70, false);
  expectRows(71, 80, true);
  for (LONG r = 1; r <= 80; ++r) EXPECT_EQ(copy.GetText(2, r), name(2, r));  // the copy keeps its own
  for (LONG r = 1; r <= 29; ++r) m.SetText(2, r, "");
  for (LONG r = 71; r <= 80; ++r) m.SetText(2, r, "");
  m.SetMaxRows(39960);  // the rows past the new end go with their texts
  m.SetMaxRows(40000);
  expectRows(39950, 39960, true);
  expectRows(39961, 40000, false);
  m.ClearColumn(1);
  m.ClearColumn(3);
  m.ClearBlock(TSheetBlock{2, 39950, 2, 39960});
  EXPECT_EQ(m.GetCellSlotCount(), 0u);
  EXPECT_EQ(m.GetBlockText(TSheetBlock{1, 1, 3, 2}), "\t\t\n\t\t\n");
}

TEST(SheetModel, TextBufferKeepsItsSizeAndWholeCharacters) {
  CSheetModel m;
  m.SetMaxCols(1);
  m.SetMaxRows(1);
  m.SetText(1, 1, "温度12");  // two 3-byte characters, then two digits
  struct Case {
    int size;
    int copied;
    const char* text;
  } cases[] = {
      {100, 8, "温度12"}, {9, 8, "温度12"}, {8, 7, "温度1"}, {7, 6, "温度"},
      {6, 3, "温"},       {4, 3, "温"},     {3, 0, ""},      {1, 0, ""},
  };
  for (const Case& c : cases) {
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(m.GetText(1, 1, buffer, c.size), c.copied) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "written past the buffer of " << c.size;
  }
  char untouched = 'x';
  EXPECT_EQ(m.GetText(1, 1, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(SheetModel, CopyTextIsTabSeparatedWithLineFeeds) {
  CSheetModel m = NamedSheet(3, 3);
  m.SetText(2, 2, "a\tb\nc");
  EXPECT_EQ(m.GetBlockText({1, 1, 2, 2}), "c1r1\tc2r1\nc1r2\ta b c\n");
  EXPECT_EQ(m.GetBlockText({3, -1, 3, -1}), "c3r1\nc3r2\nc3r3\n");
  EXPECT_EQ(m.GetBlockText({4, 1, 4, 1}), "");
}

TEST(SheetModel, PasteCommitsCellByCellAndRefusedCellsKeepTheirText) {
  struct Case {
    const char* name;
    const char* text;
    int committed;
    std::vector<const char*> rows;  // the sheet's texts afterwards, by row
  } cases[] = {
      {"LF", "1\t2\n3\t4\n", 3, {"c1r1 1 2", "c1r2 c2r2 4", "c1r3 c2r3 c3r3"}},
      {"CRLF without a final line end", "1\t2\r\n3\t4", 3, {"c1r1 1 2", "c1r2 c2r2 4", "c1r3 c2r3 c3r3"}},
      {"fields beyond the last column are dropped", "1\t2\t9\t9\n", 2, {"c1r1 1 2", "c1r2 c2r2 c3r2", "c1r3 c2r3 c3r3"}},
      {"more lines add rows", "1\n2\n3\n4\n", 3, {"c1r1 1 c3r1", "c1r2 c2r2 c3r2", "c1r3 3 c3r3", " 4 "}},
      {"an empty field clears", "\t5\n", 2, {"c1r1  5", "c1r2 c2r2 c3r2", "c1r3 c2r3 c3r3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSheetModel m = NamedSheet(3, 3);
    m.SetActiveCell(2, 1);
    std::vector<std::string> asked;
    // The owner refuses cell (2, 2) and reads every other one as stored.
    const int n = m.PasteText(c.text, [&](LONG col, LONG row) -> BOOL {
      asked.push_back(m.GetText(col, row));
      return !(col == 2 && row == 2);
    });
    EXPECT_EQ(n, c.committed);
    ASSERT_EQ(m.GetMaxRows(), static_cast<LONG>(c.rows.size()));
    for (LONG r = 1; r <= m.GetMaxRows(); ++r)
      EXPECT_EQ(m.GetText(1, r) + " " + m.GetText(2, r) + " " + m.GetText(3, r), c.rows[r - 1]) << r;
  }
  // Pasting starts at the selection's upper-left; locked cells are skipped.
  CSheetModel m = NamedSheet(3, 3);
  m.SetSelection({2, -1, 3, -1});
  m.SetColumnLock(3, TRUE);
  EXPECT_EQ(m.PasteText("a\tb\nc\td\n", nullptr), 2);
  EXPECT_EQ(FirstRow(m), "c1r1 a c3r1");
  EXPECT_EQ(m.GetText(2, 2), "c");
  CSheetModel none = NamedSheet(1, 1);
  EXPECT_EQ(none.PasteText("x\n", nullptr), -1);
  EXPECT_EQ(none.GetText(1, 1), "c1r1");
}

TEST(SheetModel, ListenerHearsTheCellsThatChanged) {
  CSheetModel m = NamedSheet(3, 10);
  Recorder rec;
  m.SetListener(&rec);
  m.SetText(2, 5, "new");
  m.SetText(2, 5, "new");  // unchanged: nothing to draw
  m.SetMaxRows(12);
  m.SetRowColor(4, RGB(0, 0, 255), RGB(255, 255, 255));
  ASSERT_EQ(rec.changes.size(), 3u);
  EXPECT_EQ(rec.changes[0].first, SHEET_CHANGED_CELLS);
  EXPECT_EQ(rec.changes[0].second, (TSheetBlock{2, 5, 2, 5}));
  EXPECT_EQ(rec.changes[1].first, SHEET_CHANGED_SHAPE);
  EXPECT_EQ(rec.changes[2].second, (TSheetBlock{SS_ALL, 4, SS_ALL, 4}));
  m.SetListener(nullptr);
}

TEST(SheetModel, HeightsWidthsAndTopLeft) {
  CSheetModel m;
  m.SetMaxCols(2);
  m.SetMaxRows(40000);
  m.SetColHeaderRows(2);
  const double h = m.GetRowHeight(SS_HEADER);
  EXPECT_TRUE(m.SetRowHeight(SS_ALL, static_cast<int>(h * 1.2)));
  EXPECT_TRUE(m.SetRowHeight(SS_HEADER2, 3 * h));
  EXPECT_EQ(m.GetRowHeight(39999), static_cast<int>(h * 1.2));
  EXPECT_TRUE(m.RowHeightOverrides().empty());  // one shared height, no per-row entries
  EXPECT_EQ(m.GetRowHeight(SS_HEADER2), 3 * h);
  m.SetRowHeight(7, 50);
  EXPECT_EQ(m.GetRowHeight(7), 50);
  EXPECT_FALSE(m.SetRowHeight(40001, 5));
  EXPECT_FALSE(m.SetColWidth(1, -1));
  m.SetColWidth(SS_ALL, 101.25);
  EXPECT_EQ(m.GetColWidth(2), 101.25);
  m.SetHeaderSize(48);
  EXPECT_EQ(m.GetColWidth(SS_HEADER), 48);
  m.SetTopLeft(1, 50000);
  LONG col, row;
  m.GetTopLeft(col, row);
  EXPECT_EQ(row, 40000);
  EXPECT_EQ(m.GetTopRow(), 40000);
}

TEST(SheetPageLayout, PagesGoDownThenAcrossAndRepeatTheHeaders) {
  CSheetModel m;
  m.SetColHeaderRows(2);
  m.SetMaxCols(3);
  m.SetMaxRows(200);
  m.SetRowHeight(SS_ALL, 24);
  m.SetRowHeight(SS_HEADER, 20);
  m.SetRowHeight(SS_HEADER2, 60);
  m.SetColWidth(SS_ALL, 100);
  TSheetPaper paper;  // A4 with half-inch margins: 698 × 1026 pixels
  std::vector<TSheetPage> pages = LayoutSheetPages(m, paper);
  // (1026 - 80) / 24 = 39 rows a page: 200 rows on 6 pages.
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages[0], (TSheetPage{1, 3, 1, 39}));
  EXPECT_EQ(pages[5], (TSheetPage{1, 3, 196, 200}));
  // Wider than a page: a second band of columns, numbered after the first.
  m.SetMaxCols(8);
  m.SetColWidth(SS_ALL, 100);
  pages = LayoutSheetPages(m, paper);
  ASSERT_EQ(pages.size(), 12u);
  EXPECT_EQ(pages[0], (TSheetPage{1, 6, 1, 39}));
  EXPECT_EQ(pages[6], (TSheetPage{7, 8, 1, 39}));
  // A column wider than the page still gets a page.
  m.SetMaxCols(1);
  m.SetColWidth(1, 5000);
  EXPECT_EQ(LayoutSheetPages(m, paper)[0], (TSheetPage{1, 1, 1, 39}));
  // An empty sheet prints one page of headers.
  m.SetMaxRows(0);
  EXPECT_EQ(LayoutSheetPages(m, paper).size(), 1u);
}

}  // namespace
