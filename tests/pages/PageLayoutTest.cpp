// The page layout without windows: the tree the rule builds for each mix of
// meters, tables and charts, the area sizes, a splitter's row and column
// sizes, the splitter record's bytes and the page part's reading of stored
// and damaged trees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/DocVersions.h"
#include "pages/PageLayout.h"
#include "pages/PageRecord.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/Object.h"
#include "support/TextBounds.h"

namespace {

// Joins the ideal sizes with commas, so {395, 0} gives "395,0". The minimum and current sizes are
// left out, and a difference in those does not show in the layout texts.
std::string Ints(const std::vector<TRowColInfo>& infos) {
  std::string s;
  for (const TRowColInfo& i : infos) s += (s.empty() ? "" : ",") + std::to_string(i.nIdealSize);
  return s;
}

// One line per splitter ("S<own> f<flags> p<parent>(<row>,<col>) RxC
// r[ideal rows] c[ideal columns]"), then the windows ("M0@1(0,0)", "G0@page").
std::string Describe(const TPageLayout& layout) {
  std::string out;
  for (const TSplitterRecord& s : layout.splitters) {
    out += FormatString("S%d f%d p%d(%d,%d) %dx%d r[%s] c[%s]", s.nOwnIndex, s.nFlags, s.nParentIndex,
                        s.nParentRow, s.nParentCol, s.nRows, s.nCols, Ints(s.rowInfo).c_str(),
                        Ints(s.colInfo).c_str());
    // Window entries are skipped here because the second loop prints them from layout.windows. In
    // the expected texts just a stack under an outer splitter appears as a pane entry; the table,
    // meter and chart grids are tied to their parent through p<parent> alone.
    for (int r = 0; r < kMaxPaneRows; ++r)
      for (int c = 0; c < kMaxPaneCols; ++c)
        if (s.paneMap[r][c] != kEmptyPane && PaneEntryKind(s.paneMap[r][c]) == PAGE_KIND_SPLITTER)
          out += FormatString(" (%d,%d)=S%d", r, c, PaneEntryIndex(s.paneMap[r][c]));
    out += "; ";
  }
  for (const TWindowPlace& w : layout.windows) {
    // The kind indexes the string directly, so this relies on meter, table and chart being 0, 1
    // and 2, the same order as in TPageCounts.
    out += "MGC"[w.kind];
    out += std::to_string(w.index);
    if (w.splitter < 0) out += "@page ";
    else out += FormatString("@%d(%d,%d) ", w.splitter, w.row, w.col);
  }
  // Drops the space after the last window. A page without windows leaves the text empty, and
  // pop_back on an empty string is undefined, hence the test.
  if (!out.empty()) out.pop_back();
  return out;
}

struct TLayoutCase {
  // Becomes the last part of the generated test's name, so it must be unique in the table and hold
  // just letters, digits and underscores.
  const char* name;
  TPageCounts counts;  // meters, tables, charts
  int width, height;
  const char* expected;
};

// A bar takes 9, and n equal panes get (extent - 9(n - 1)) / n, rounded down: two columns of 1000
// give 991 / 2 = 495, three give 982 / 3 = 327, five give 964 / 5 = 192. The last ideal size is 0
// because that pane takes the rest. Nested grids start from their own area: two tables in 400 get
// 391 / 2 = 195, and the charts beside a column of 200 have 1000 - 200 - 9 = 791, so two columns
// of 391. Flags 2 fill column by column, flags 3 row by row.
const TLayoutCase kLayoutCases[] = {
    {"Empty", {0, 0, 0}, 1000, 800, ""},
    {"OneTable", {0, 1, 0}, 1000, 800, "G0@page"},
    {"TwoTables", {0, 2, 0}, 1000, 800, "S0 f2 p-1(0,0) 1x2 r[0] c[495,0]; G0@0(0,0) G1@0(0,1)"},
    {"ThreeTables", {0, 3, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 1x3 r[0] c[327,327,0]; G0@0(0,0) G1@0(0,1) G2@0(0,2)"},
    {"FourTables", {0, 4, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 2x2 r[395,0] c[495,0]; G0@0(0,0) G1@0(1,0) G2@0(0,1) G3@0(1,1)"},
    {"FiveTables", {0, 5, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 1x5 r[0] c[192,192,192,192,0]; G0@0(0,0) G1@0(0,1) G2@0(0,2) G3@0(0,3) G4@0(0,4)"},
    {"SixTables", {0, 6, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 2x3 r[395,0] c[327,327,0]; G0@0(0,0) G1@0(1,0) G2@0(0,1) G3@0(1,1) G4@0(0,2) "
     "G5@0(1,2)"},
    {"OneMeter", {1, 0, 0}, 1000, 800, "M0@page"},
    {"TwoMeters", {2, 0, 0}, 1000, 800, "S0 f2 p-1(0,0) 1x2 r[0] c[495,0]; M0@0(0,0) M1@0(0,1)"},
    {"ThreeMeters", {3, 0, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 1x3 r[0] c[327,327,0]; M0@0(0,0) M1@0(0,1) M2@0(0,2)"},
    {"FourMeters", {4, 0, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 2x2 r[395,0] c[495,0]; M0@0(0,0) M1@0(1,0) M2@0(0,1) M3@0(1,1)"},
    {"FiveMeters", {5, 0, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 1x5 r[0] c[192,192,192,192,0]; M0@0(0,0) M1@0(0,1) M2@0(0,2) M3@0(0,3) M4@0(0,4)"},
    {"SixMeters", {6, 0, 0}, 1000, 800,
     "S0 f2 p-1(0,0) 2x3 r[395,0] c[327,327,0]; M0@0(0,0) M1@0(1,0) M2@0(0,1) M3@0(1,1) M4@0(0,2) "
     "M5@0(1,2)"},
    {"OneChart", {0, 0, 1}, 1000, 800, "C0@page"},
    {"TwoCharts", {0, 0, 2}, 1000, 800, "S0 f3 p-1(0,0) 2x1 r[395,0] c[0]; C0@0(0,0) C1@0(1,0)"},
    {"ThreeCharts", {0, 0, 3}, 1000, 800,
     "S0 f3 p-1(0,0) 3x1 r[260,260,0] c[0]; C0@0(0,0) C1@0(1,0) C2@0(2,0)"},
    {"FourCharts", {0, 0, 4}, 1000, 800,
     "S0 f3 p-1(0,0) 2x2 r[395,0] c[495,0]; C0@0(0,0) C1@0(0,1) C2@0(1,0) C3@0(1,1)"},
    {"FiveCharts", {0, 0, 5}, 1000, 800,
     "S0 f3 p-1(0,0) 5x1 r[152,152,152,152,0] c[0]; C0@0(0,0) C1@0(1,0) C2@0(2,0) C3@0(3,0) C4@0(4,0)"},
    {"SixCharts", {0, 0, 6}, 1000, 800,
     "S0 f3 p-1(0,0) 3x2 r[260,260,0] c[495,0]; C0@0(0,0) C1@0(0,1) C2@0(1,0) C3@0(1,1) C4@0(2,0) "
     "C5@0(2,1)"},
    // Tables and charts: the table column 200 wide on a page 1000 wide.
    {"TableAndChart", {0, 1, 1}, 1000, 800, "S0 f0 p-1(0,0) 1x2 r[0] c[200,0]; G0@0(0,0) C0@0(0,1)"},
    {"TwoTablesThreeCharts", {0, 2, 3}, 1000, 800,
     "S0 f0 p-1(0,0) 1x2 r[0] c[400,0]; S1 f2 p0(0,0) 1x2 r[0] c[195,0]; "
     "S2 f3 p0(0,1) 3x1 r[260,260,0] c[0]; G0@1(0,0) G1@1(0,1) C0@2(0,0) C1@2(1,0) C2@2(2,0)"},
    {"MeterAndChart", {1, 0, 1}, 1000, 800, "S0 f0 p-1(0,0) 1x2 r[0] c[100,0]; M0@0(0,0) C0@0(0,1)"},
    {"FourMetersTwoCharts", {4, 0, 2}, 1000, 800,
     "S0 f0 p-1(0,0) 1x2 r[0] c[200,0]; S1 f2 p0(0,0) 2x2 r[395,0] c[95,0]; "
     "S2 f3 p0(0,1) 2x1 r[395,0] c[0]; M0@1(0,0) M1@1(1,0) M2@1(0,1) M3@1(1,1) C0@2(0,0) C1@2(1,0)"},
    // Meters with tables: tables left, meters right, under a stacking splitter.
    {"MeterAndTwoTables", {1, 2, 0}, 1000, 800,
     "S0 f1 p-1(0,0) 1x2 r[0] c[400,0]; S1 f2 p0(0,0) 1x2 r[0] c[195,0]; M0@0(0,1) G0@1(0,0) G1@1(0,1)"},
    {"OneOfEach", {1, 1, 1}, 1000, 800,
     "S0 f0 p-1(0,0) 1x2 r[0] c[200,0] (0,0)=S1; S1 f1 p0(0,0) 2x1 r[691,100] c[0]; "
     "M0@1(1,0) G0@1(0,0) C0@0(0,1)"},
    // Six meters, two tables, one chart: left width max(400, 300), the meter
    // row 200 high, the tables above it.
    {"SixMetersTwoTablesOneChart", {6, 2, 1}, 1000, 800,
     "S0 f0 p-1(0,0) 1x2 r[0] c[400,0] (0,0)=S1; S1 f1 p0(0,0) 2x1 r[591,200] c[0]; "
     "S2 f2 p1(0,0) 1x2 r[0] c[195,0]; S3 f2 p1(1,0) 2x3 r[95,0] c[127,127,0]; "
     "M0@3(0,0) M1@3(1,0) M2@3(0,1) M3@3(1,1) M4@3(0,2) M5@3(1,2) G0@2(0,0) G1@2(0,1) C0@0(0,1)"},
    // The chart grid is made before the stack is filled, so it comes third.
    {"MeterTableFourCharts", {1, 1, 4}, 1000, 800,
     "S0 f0 p-1(0,0) 1x2 r[0] c[200,0] (0,0)=S1; S1 f1 p0(0,0) 2x1 r[691,100] c[0]; "
     "S2 f3 p0(0,1) 2x2 r[395,0] c[391,0]; M0@1(1,0) G0@1(0,0) C0@2(0,0) C1@2(0,1) C2@2(1,0) C3@2(1,1)"},
    // A page too small for its areas: no ideal size below 0.
    {"TinyPage", {6, 6, 2}, 50, 40,
     "S0 f0 p-1(0,0) 1x2 r[0] c[600,0] (0,0)=S1; S1 f1 p0(0,0) 2x1 r[0,200] c[0]; "
     "S2 f3 p0(0,1) 2x1 r[15,0] c[0]; S3 f2 p1(0,0) 2x3 r[0,0] c[194,194,0]; "
     "S4 f2 p1(1,0) 2x3 r[95,0] c[194,194,0]; M0@4(0,0) M1@4(1,0) M2@4(0,1) M3@4(1,1) M4@4(0,2) "
     "M5@4(1,2) G0@3(0,0) G1@3(1,0) G2@3(0,1) G3@3(1,1) G4@3(0,2) G5@3(1,2) C0@2(0,0) C1@2(1,0)"},
};

// Serves TEST_P alone. The plain TESTs below share the suite name but derive from testing::Test,
// so a SetUp added here would not run for them.
class LayoutRule : public testing::TestWithParam<TLayoutCase> {};

TEST_P(LayoutRule, BuildsTheTreeOfTheCounts) {
  const TLayoutCase& c = GetParam();
  const TPageLayout layout = BuildPageLayout(c.counts, c.width, c.height);
  EXPECT_EQ(Describe(layout), c.expected);
  // Every tree the rule makes passes the stored-tree check, and its window
  // places are the ones the pane maps name.
  std::string reason;
  EXPECT_EQ(CheckStoredLayout(layout.splitters, c.counts, &reason), ELayoutCheck::kValid) << reason;
  // A page with no window or a single one has no splitter and so no pane map to derive places
  // from. Otherwise the two lists must agree in order as well: meters, then tables, then charts.
  if (!layout.splitters.empty()) {
    EXPECT_EQ(StoredWindowPlaces(layout.splitters), layout.windows);
  }
}

INSTANTIATE_TEST_SUITE_P(Masks, LayoutRule, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A meter cell is 100 by 100 and a table column 200 wide, multiplied by the grid used for the
// count. Four windows stand 2 by 2, so the meters need 200 by 200 and the tables 400, while five
// stand in one row and need 500 by 100 and 1000. The width therefore falls again from five to six.
TEST(LayoutRule, AreaSizes) {
  const struct { int n; TExtent meters; int grid; } rows[] = {
      {0, {0, 0}, 0}, {1, {100, 100}, 200}, {2, {200, 100}, 400}, {3, {300, 100}, 600},
      {4, {200, 200}, 400}, {5, {500, 100}, 1000}, {6, {300, 200}, 600},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(GetMeterAreaSize(r.n).cx, r.meters.cx) << r.n;
    EXPECT_EQ(GetMeterAreaSize(r.n).cy, r.meters.cy) << r.n;
    EXPECT_EQ(GetGridAreaWidth(r.n), r.grid) << r.n;
  }
}

TEST(LayoutRule, GridSizesTileTheExtentWithNineBetweenPanes) {
  // The rule's ideal sizes and the splitter's layout together cover the
  // extent exactly: n panes plus n − 1 bars.
  for (int n = 2; n <= 6; ++n) {
    const TPageLayout layout = BuildPageLayout({0, 0, n}, 1003, 777);
    // A copy that can be changed, because LayoutRowCol writes the current sizes back into the list
    // it is given.
    TSplitterRecord s = layout.splitters.at(0);
    const std::vector<int> rows = LayoutRowCol(s.rowInfo, 777);
    // Starts with the bars, one fewer than the rows. For n = 5 that is 36; the four leading rows
    // get (777 - 36) / 5 = 148 each, and the last takes the remaining 149, so the rounding loss
    // ends up in the last row.
    int sum = kSplitterBar * (static_cast<int>(rows.size()) - 1);
    for (int h : rows) {
      sum += h;
      EXPECT_GE(h, 0);
    }
    EXPECT_EQ(sum, 777) << n;
  }
}

TEST(LayoutRule, RowsBelowTheirMinimumVanishAndTheLastTakesTheRest) {
  // Each entry is minimum, ideal and current size. The second row's ideal 40 is below its minimum
  // 50, so it gets 0 instead of being raised to 50. Its bar still counts: the last row gets 300 -
  // 100 - 0 - 2 x 9 = 182.
  std::vector<TRowColInfo> infos{{0, 100, 0}, {50, 40, 0}, {0, 0, 0}};
  EXPECT_EQ(LayoutRowCol(infos, 300), (std::vector<int>{100, 0, 182}));
  // The result is also stored in the list, and the next call lays out the same entries again from
  // their ideal sizes, not from these current ones.
  EXPECT_EQ(infos[2].nCurSize, 182);
  // Too little room: the rows ahead take what there is, the rest get 0.
  std::vector<int> small = LayoutRowCol(infos, 105);
  // 105 less the first row's 100 and two bars of 9 is -13, and the last row is held at 0 rather
  // than going negative.
  EXPECT_EQ(small, (std::vector<int>{100, 0, 0}));
}

TEST(LayoutRule, StackedSplitterKeepsTheMeterRowHeight) {
  // The top row gets what the bar and the fixed lower row leave: 700 - 9 - 200 = 491. With a
  // height of 150 the remainder is -59 and the answer 0. That 0 is a real height, unlike the -1
  // below, which comes back for another kind of splitter, for a single row, for 100 as the third
  // argument and for a lower row of 0.
  EXPECT_EQ(StackedTopRowHeight(SPLIT_STACK, 2, 500, 700, 200), 700 - 9 - 200);
  EXPECT_EQ(StackedTopRowHeight(SPLIT_STACK, 2, 500, 150, 200), 0);
  EXPECT_EQ(StackedTopRowHeight(SPLIT_OUTER, 2, 500, 700, 200), -1);
  EXPECT_EQ(StackedTopRowHeight(SPLIT_STACK, 1, 500, 700, 200), -1);
  EXPECT_EQ(StackedTopRowHeight(SPLIT_STACK, 2, 100, 700, 200), -1);
  EXPECT_EQ(StackedTopRowHeight(SPLIT_STACK, 2, 500, 700, 0), -1);
}

TEST(PaneIds, RowAndColumnOfAPane) {
  // A pane id is 0xE900 + 16 x row + column, so row 2, column 5 gives 0xE900 + 0x25. One hex digit
  // each is ample for rows and columns 0 to 5.
  EXPECT_EQ(PaneId(0, 0), 0xE900u);
  EXPECT_EQ(PaneId(2, 5), 0xE925u);
  EXPECT_EQ(PaneRowOf(0xE925), 2);
  EXPECT_EQ(PaneColOf(0xE925), 5);
  TSplitterRecord s;
  s.SetPaneEntryById(0xE913, PAGE_KIND_CHART, 4);
  // Id 0xE913 is row 1, column 3. The entry holds the window's index in the high 16 bits and its
  // kind in the low ones, here index 4 and kind 2 for a chart.
  EXPECT_EQ(s.paneMap[1][3], 4 * 65536 + 2);
  // Rows run from 0 to 5, so 6 is the first one refused.
  EXPECT_THROW(s.SetPaneEntry(6, 0, 0, 0), CInvalidArgException);
}

// ---- bytes -------------------------------------------------------------

class CHex {
 public:
  // Appends four bytes, lowest first: 691 = 0x2B3 becomes B3 02 00 00. The value is made unsigned
  // before the shift so that a negative number gives its two's complement bytes, FF FF FF FF for
  // -1. Returning *this lets the calls be chained in file order.
  CHex& I(std::int32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<BYTE>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  CHex& B(std::initializer_list<int> bytes) {
    for (int b : bytes) m_bytes.push_back(static_cast<BYTE>(b));
    return *this;
  }
  // An empty pane map but for the given entries (row, column, value).
  CHex& Map(std::initializer_list<std::array<int, 3>> entries) {
    std::int32_t map[6][6];
    for (auto& row : map)
      for (auto& e : row) e = -1;
    // Row and column are used unchecked, so they must lie in 0 to 5. The 36 words are then written
    // row by row, 144 bytes whatever the splitter's real grid size.
    for (const auto& e : entries) map[e[0]][e[1]] = e[2];
    for (auto& row : map)
      for (auto e : row) I(e);
    return *this;
  }
  // The reference lives no longer than its CHex, so a caller that builds one as a temporary has to
  // copy the bytes out, as the vector members and variables below do.
  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
};

// Takes a copy because the same Serialize also loads, and so cannot be called on a const record.
std::vector<BYTE> Store(TSplitterRecord s) {
  CArchive ar;
  s.Serialize(ar);
  return ar.GetBuffer();
}

TEST(SplitterRecord, BytesAtTheirOffsets) {
  // The stack of a page with one window of each kind: flags 1, own index 1,
  // parent 0 in pane (0, 0), 2 × 1, rows {0, 691, 690} and {0, 100, 101},
  // one column {0, 0, 300}, the table at (0, 0), the meter at (1, 0).
  TSplitterRecord s = BuildPageLayout({1, 1, 1}, 1000, 800).splitters.at(1);
  // Current sizes that differ from the ideal ones, so that swapping the two fields would change
  // the bytes.
  s.rowInfo[0].nCurSize = 690;
  s.rowInfo[1].nCurSize = 101;
  s.colInfo[0].nCurSize = 300;
  CHex hex;
  // The seven head words in order: flags, own index, parent index, parent row, parent column,
  // rows, columns. The row entries come next, then the column entries, then the pane map.
  hex.I(1).I(1).I(0).I(0).I(0).I(2).I(1);
  hex.I(0).I(691).I(690).I(0).I(100).I(101);
  hex.I(0).I(0).I(300);
  hex.Map({{0, 0, 1}, {1, 0, 0}});
  const std::vector<BYTE> bytes = Store(s);
  // 172 is the fixed part, 7 head words and 36 map words of 4 bytes. Each row or column adds 12
  // for its three sizes, here two rows and one column, which makes 208.
  EXPECT_EQ(bytes.size(), 172u + 12 * 3);
  EXPECT_EQ(bytes, hex.Bytes());
  CArchive in(bytes.data(), bytes.size());
  TSplitterRecord back;
  back.Serialize(in);
  EXPECT_EQ(back, s);
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(SplitterRecord, DamagedRecordsGiveTheArchiveError) {
  // Writes a root record's head with the given grid size; the cases append whatever follows,
  // whether too little or out of step.
  auto head = [](int rows, int cols) {
    CHex h;
    h.I(2).I(0).I(-1).I(0).I(0).I(rows).I(cols);
    return h;
  };
  // The 6 by 6 head calls for 12 size entries of 12 bytes, 144 in all, which use up exactly the
  // bytes meant as the map and leave nothing for the map itself. The huge grid must end in the
  // archive error too: a failed allocation would throw another type and fail the test. The short
  // map has one word of its 36.
  struct TCase {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"negative rows", head(-1, 1).Map({}).Bytes()},
      {"negative columns", head(1, -3).Map({}).Bytes()},
      {"sizes beyond the bytes", head(6, 6).Map({}).Bytes()},
      {"huge grid", head(0x7FFFFFFF, 0x7FFFFFFF).Bytes()},
      {"short map", head(1, 1).I(0).I(0).I(0).I(0).I(0).I(0).I(-1).Bytes()},
  };
  for (const TCase& c : cases) {
    CArchive ar(c.bytes.data(), c.bytes.size());
    TSplitterRecord s;
    EXPECT_THROW(s.Serialize(ar), CArchiveException) << c.name;
  }
}

TEST(SplitterRecord, StoredSizesAreClamped) {
  CHex h;
  h.I(0).I(0).I(-1).I(0).I(0).I(1).I(1);
  // One row and one column of minimum, ideal and current size. Negative sizes rise to 0 and large
  // ones drop to 32767, so the row -5, 0x7FFFFFFF, 40000 loads as 0, 32767, 32767, while the
  // column is within the limits and stays as stored.
  h.I(-5).I(0x7FFFFFFF).I(40000).I(3).I(4).I(5);
  h.Map({});
  CArchive ar(h.Bytes().data(), h.Bytes().size());
  TSplitterRecord s;
  s.Serialize(ar);
  EXPECT_EQ(s.rowInfo[0], (TRowColInfo{0, 32767, 32767}));
  EXPECT_EQ(s.colInfo[0], (TRowColInfo{3, 4, 5}));
}

// A stand-in for the display windows: one int32 body, registered under
// three class names so the page part's per-list class check can be seen.
#define STAND_IN_WINDOW(Name)                                  \
  class Name : public CObject {                                \
   public:                                                     \
    VANTREL_DECLARE_SERIAL(Name)                               \
    void Serialize(CArchive& ar) override {                    \
      if (ar.IsStoring()) ar << m_value;                       \
      else ar >> m_value;                                      \
    }                                                          \
    std::int32_t m_value = 0;                                  \
  };
// These class names are part of the stored bytes: the tests below spell them out as text, so a
// rename here has to be repeated there.
STAND_IN_WINDOW(CTestMeter)
STAND_IN_WINDOW(CTestGrid)
STAND_IN_WINDOW(CTestChart)
VANTREL_IMPLEMENT_SERIAL(CTestMeter, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CTestGrid, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CTestChart, CObject, 1)

std::unique_ptr<CObject> ReadStandIn(CArchive& ar, int kind) {
  // The list being read decides which class is asked for, and the returned pointer is owned by the
  // caller from here on. The default branch takes charts and would also take an unknown kind.
  switch (kind) {
    case PAGE_KIND_METER: return std::unique_ptr<CObject>(ReadObjectAs<CTestMeter>(ar));
    case PAGE_KIND_GRID: return std::unique_ptr<CObject>(ReadObjectAs<CTestGrid>(ar));
    default: return std::unique_ptr<CObject>(ReadObjectAs<CTestChart>(ar));
  }
}

class PagePart : public testing::Test {
 protected:
  // The stored bytes name their classes as text, so the classes have to be registered before a
  // load can create them. SetUp runs before each test, which means the same three are registered
  // repeatedly.
  void SetUp() override {
    RegisterClass(RUNTIME_CLASS(CTestMeter));
    RegisterClass(RUNTIME_CLASS(CTestGrid));
    RegisterClass(RUNTIME_CLASS(CTestChart));
  }
  static void RegisterClass(const CRuntimeClass* cls) { RegisterRuntimeClass(cls); }

  // The bytes of a page part with `counts` stand-in windows and the given
  // splitters, written by hand: base, counts and objects, records.
  static CHex Part(const std::string& nameBytes, const TPageCounts& counts,
                   const std::vector<TSplitterRecord>& splitters) {
    CHex h;
    // Reserved word, lock flag, then the name behind a single length byte. That form suits short
    // names; the tests here pass an empty one.
    h.I(1).I(0).B({static_cast<int>(nameBytes.size())});
    for (char c : nameBytes) h.B({static_cast<BYTE>(c)});
    // Classes and objects share one index counter from 1; a class seen
    // before is 0x8000 | its index.
    std::uint32_t index = 1;
    // With six meters and two tables, the meter class takes index 1 and its objects 2 to 7, so
    // each meter after the first starts with tag 0x8001, stored as 01 80. The table class is then
    // 8, its objects 9 and 10, and the chart class 11. The array must keep the order of
    // TPageCounts, as k indexes both.
    const char* names[] = {"CTestMeter", "CTestGrid", "CTestChart"};
    for (int k = 0; k < 3; ++k) {
      h.I(counts[k]);
      std::uint32_t classIndex = 0;
      for (int i = 0; i < counts[k]; ++i) {
        if (i == 0) {
          // The first object of a class carries the new-class tag FF FF, schema 1 and the name's
          // length as 16-bit values, then the name without a terminator.
          h.B({0xFF, 0xFF, 0x01, 0x00, static_cast<int>(std::strlen(names[k])), 0x00});
          for (const char* p = names[k]; *p; ++p) h.B({*p});
          classIndex = index++;
        } else {
          const std::uint32_t tag = 0x8000 | classIndex;
          h.B({static_cast<int>(tag & 0xFF), static_cast<int>(tag >> 8)});
        }
        // Counts the object itself; its class, when new, already took the index before it.
        ++index;
        // The body tells list and position: meter 5 holds 5, the first chart 20. The tests use
        // this to see that reading stayed in step.
        h.I(10 * k + i);
      }
    }
    h.I(static_cast<int>(splitters.size()));
    for (const TSplitterRecord& s : splitters)
      for (BYTE b : Store(s)) h.B({b});
    return h;
  }

  static void Read(const std::vector<BYTE>& bytes, TPagePartRead& out, DWORD version = 0x02000104) {
    CArchive ar(bytes.data(), bytes.size());
    // Has to come before the read, because the version decides whether the splitters are kept and
    // whether a further word is taken. The check on the remaining bytes catches a reader that
    // stops short.
    ar.SetFileVersion(version);
    ReadPagePart(ar, ReadStandIn, out);
    EXPECT_EQ(ar.Remaining(), 0u);
  }
};

TEST_F(PagePart, EmptyPageBytes) {
  // Reserved word 1, unlocked, the name "实验页面" in code page 936, three
  // zero counts, no splitters.
  const std::vector<BYTE> golden = CHex()
                                       .B({0x01, 0, 0, 0, 0, 0, 0, 0, 0x08, 0xCA, 0xB5, 0xD1, 0xE9, 0xD2,
                                           0xB3, 0xC3, 0xE6})
                                       .B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                       .Bytes();
  CArchive out;
  // Just the name is set below, so the leading 1 and the zero lock word in the expected bytes come
  // from the defaults of TPageBase.
  TPageBase base;
  base.strName = "实验页面";
  WritePagePart(out, base, {}, {});
  EXPECT_EQ(out.GetBuffer(), golden);
  TPagePartRead back;
  Read(golden, back);
  EXPECT_EQ(back.base.strName, "实验页面");
  EXPECT_EQ(back.base.nReserved, 1);
  for (const auto& list : back.windows) EXPECT_TRUE(list.empty());
  EXPECT_TRUE(back.splitters.empty());
}

// The page name comes from a page dialog's line, which takes a name of any
// length, or from the program's texts: up to 1 MiB loads, a longer name (or
// a length of 2^31 in a short file) is refused naming it.
TEST_F(PagePart, APageNameIsReadWithinItsBound) {
  textbounds::ExpectTextBound(
      "page name", 1u << 20,
      [](const std::string& name, std::size_t* at) {
        CArchive ar;
        // The reserved word and the lock flag come before the name, so the reported position of
        // its length is 8.
        ar << std::int32_t{1} << std::int32_t{0};
        *at = ar.GetPosition();
        ar.WriteStringBytes(name);
        for (int i = 0; i < 4; ++i) ar << std::int32_t{0};  // three window counts, no splitters
        return ar.GetBuffer();
      },
      [](const std::vector<BYTE>& bytes) {
        TPagePartRead back;
        CArchive ar(bytes.data(), bytes.size());
        ReadPagePart(ar, ReadStandIn, back);
        EXPECT_EQ(ar.Remaining(), 0u);
        return back.base.strName;
      });
}

TEST_F(PagePart, NestedTreeReadsBackAndWritesEqualBytes) {
  const TPageCounts counts{6, 2, 1};
  const TPageLayout layout = BuildPageLayout(counts, 1000, 800);
  const std::vector<BYTE> bytes = Part("", counts, layout.splitters).Bytes();
  TPagePartRead back;
  Read(bytes, back);
  ASSERT_EQ(back.windows[0].size(), 6u);
  EXPECT_EQ(static_cast<CTestMeter*>(back.windows[0][5].get())->m_value, 5);
  EXPECT_EQ(static_cast<CTestChart*>(back.windows[2][0].get())->m_value, 20);
  EXPECT_EQ(back.splitters, layout.splitters);
  EXPECT_TRUE(back.notes.empty());
  // Plain pointers for writing; the objects stay owned by back, which must outlive the lists.
  std::array<std::vector<const CObject*>, 3> lists;
  for (int k = 0; k < 3; ++k)
    for (const auto& w : back.windows[k]) lists[k].push_back(w.get());
  CArchive out;
  WritePagePart(out, back.base, lists, back.splitters);
  // Equality covers the class tags too: the writer has to number classes and objects just as Part
  // does, and the records must come through the load unaltered.
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST_F(PagePart, VersionFivePageIgnoresItsPanes) {
  const TPageCounts counts{0, 1, 1};
  CHex h = Part("", counts, BuildPageLayout(counts, 1000, 800).splitters);
  h.I(77);  // the legacy word
  TPagePartRead back;
  // Read also checks that nothing remains, so the word 77 was consumed, and the splitter record
  // before it was read past and dropped.
  Read(h.Bytes(), back, kDocVersion5000);
  EXPECT_EQ(back.windows[1].size(), 1u);
  EXPECT_TRUE(back.splitters.empty());
  // The same bytes under the current version leave the legacy word unread.
  TPagePartRead current;
  CArchive ar(h.Bytes().data(), h.Bytes().size());
  ReadPagePart(ar, ReadStandIn, current);
  EXPECT_EQ(ar.Remaining(), 4u);
  EXPECT_EQ(current.splitters.size(), 1u);
}

TEST_F(PagePart, AWindowNotOfItsListsClassFailsTheLoad) {
  // A chart object in the meter list.
  CHex chart;
  // Written by hand because Part always puts the right class in each list. The class name's length
  // is 10, and after the name come the object's value and three zero counts for tables, charts and
  // splitters.
  chart.I(1).I(0).B({0}).I(1).B({0xFF, 0xFF, 0x01, 0x00, 10, 0x00});
  for (const char* p = "CTestChart"; *p; ++p) chart.B({*p});
  chart.I(0).I(0).I(0).I(0);
  // The null tag in each list, once as the second window after a real one
  // (the page kept an empty entry and crashed on it).
  CHex nullMeter, nullTable, nullChart;
  // The null tag is two zero bytes with no body. The streams are otherwise complete, so the
  // exception cannot come from running out of bytes.
  nullMeter.I(1).I(0).B({0}).I(1).B({0x00, 0x00}).I(0).I(0).I(0);
  nullTable.I(1).I(0).B({0}).I(0).I(1).B({0x00, 0x00}).I(0).I(0);
  nullChart.I(1).I(0).B({0}).I(0).I(0).I(2).B({0xFF, 0xFF, 0x01, 0x00, 10, 0x00});
  for (const char* p = "CTestChart"; *p; ++p) nullChart.B({*p});
  nullChart.I(20).B({0x00, 0x00}).I(0);
  const std::pair<const char*, const CHex*> cases[] = {
      {"chart as a meter", &chart}, {"null meter", &nullMeter}, {"null table", &nullTable},
      {"null second chart", &nullChart}};
  for (const auto& [name, h] : cases) {
    TPagePartRead back;
    CArchive ar(h->Bytes().data(), h->Bytes().size());
    EXPECT_THROW(ReadPagePart(ar, ReadStandIn, back), CArchiveException) << name;
  }
}

TEST_F(PagePart, SeventhWindowOfAKindIsReadAndDropped) {
  const TPageCounts counts{7, 0, 1};
  TSplitterRecord bogus(SPLIT_OUTER);  // whatever was stored goes
  bogus.SetGridSize(1, 2);
  const std::vector<BYTE> bytes = Part("", counts, {bogus}).Bytes();
  TPagePartRead back;
  Read(bytes, back);
  // The seventh meter is taken from the archive before it is dropped; otherwise its bytes would be
  // read as the next count. The chart's value of 20 shows that the reader stayed in step.
  EXPECT_EQ(back.windows[0].size(), 6u);
  EXPECT_EQ(back.windows[2].size(), 1u);
  EXPECT_EQ(static_cast<CTestChart*>(back.windows[2][0].get())->m_value, 20);
  // The stored tree is discarded with the surplus window, even though its pane map names no window
  // at all, and the load reports this in one note instead of failing.
  EXPECT_TRUE(back.splitters.empty());
  ASSERT_EQ(back.notes.size(), 1u);
}

// Stored trees, each damaged one way, over a page of one meter, one table
// and four charts (splitters: S0 outer, S1 stack, S2 chart grid).
struct TTreeCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing. Each one edits the
  // given tree in place.
  void (*damage)(std::vector<TSplitterRecord>&);
  // kRebuilt means the load succeeds with the windows kept, no splitters and one note. kInvalidArg
  // means it ends in CInvalidArgException.
  enum { kRebuilt, kInvalidArg } outcome;
};

// The valid indexes are splitters 0 to 2, one meter, one table and charts 0 to 3. Naming splitter
// 3, chart 4 or kind 5 throws, whereas references that exist but contradict each other lead to a
// rebuild. In "window twice" chart 0 replaces chart 3 in pane (1, 1), which leaves chart 3 without
// a pane as well.
const TTreeCase kTreeCases[] = {
    {"two roots", [](auto& s) { s[2].nParentIndex = -1; }, TTreeCase::kRebuilt},
    {"own index off", [](auto& s) { s[1].nOwnIndex = 2; }, TTreeCase::kRebuilt},
    {"parent after child", [](auto& s) { s[1].nParentIndex = 2; }, TTreeCase::kRebuilt},
    {"parent is itself", [](auto& s) { s[2].nParentIndex = 2; }, TTreeCase::kRebuilt},
    {"seven rows", [](auto& s) { s[2].SetGridSize(7, 1); }, TTreeCase::kRebuilt},
    {"no rows", [](auto& s) { s[2].SetGridSize(0, 2); }, TTreeCase::kRebuilt},
    {"parent pane outside", [](auto& s) { s[2].nParentCol = 2; }, TTreeCase::kRebuilt},
    {"two splitters in a pane", [](auto& s) { s[2].nParentCol = 0; }, TTreeCase::kRebuilt},
    {"splitter over a window", [](auto& s) { s[0].SetPaneEntry(1, 0, PAGE_KIND_GRID, 0); s[1].paneMap[0][0] = -1; },
     TTreeCase::kRebuilt},
    {"window twice", [](auto& s) { s[2].paneMap[1][1] = MakePaneEntry(PAGE_KIND_CHART, 0); },
     TTreeCase::kRebuilt},
    {"window in no pane", [](auto& s) { s[2].paneMap[1][1] = -1; }, TTreeCase::kRebuilt},
    {"wrong splitter named", [](auto& s) { s[0].paneMap[0][0] = MakePaneEntry(PAGE_KIND_SPLITTER, 2); },
     TTreeCase::kRebuilt},
    {"parent names no splitter", [](auto& s) { s[2].nParentIndex = 3; }, TTreeCase::kInvalidArg},
    {"entry names no window", [](auto& s) { s[2].paneMap[1][1] = MakePaneEntry(PAGE_KIND_CHART, 4); },
     TTreeCase::kInvalidArg},
    {"entry of no kind", [](auto& s) { s[2].paneMap[1][1] = MakePaneEntry(5, 0); }, TTreeCase::kInvalidArg},
    {"entry of a kind above 16", [](auto& s) { s[2].paneMap[1][1] = -2; }, TTreeCase::kRebuilt},
};

TEST_F(PagePart, DamagedTreesAreRebuiltOrFailTheLoad) {
  const TPageCounts counts{1, 1, 4};
  const std::vector<TSplitterRecord> good = BuildPageLayout(counts, 1000, 800).splitters;
  // Stops the test here if the rule builds another number of splitters, since the damage functions
  // index up to s[2] unchecked.
  ASSERT_EQ(good.size(), 3u);
  for (const TTreeCase& c : kTreeCases) {
    // A fresh copy for each case, so that one damage does not carry over into the next.
    std::vector<TSplitterRecord> tree = good;
    c.damage(tree);
    const std::vector<BYTE> bytes = Part("", counts, tree).Bytes();
    TPagePartRead back;
    CArchive ar(bytes.data(), bytes.size());
    if (c.outcome == TTreeCase::kInvalidArg) {
      EXPECT_THROW(ReadPagePart(ar, ReadStandIn, back), CInvalidArgException) << c.name;
    } else {
      EXPECT_NO_THROW(ReadPagePart(ar, ReadStandIn, back)) << c.name;
      EXPECT_TRUE(back.splitters.empty()) << c.name;
      EXPECT_EQ(back.notes.size(), 1u) << c.name;
      EXPECT_EQ(back.windows[2].size(), 4u) << c.name;
    }
  }
}

TEST_F(PagePart, DamagedCountsGiveTheArchiveError) {
  // A page with an empty name and no tables or charts, in which no objects or records follow the
  // counts. A count of one splitter is therefore already more than the bytes can hold, and the
  // negative and huge counts have to end in the same exception.
  auto tail = [](std::int32_t meters, std::int32_t splitters) {
    CHex h;
    h.I(1).I(0).B({0}).I(meters).I(0).I(0).I(splitters);
    return h.Bytes();
  };
  const std::vector<BYTE> cases[] = {
      tail(-1, 0), tail(0x7FFFFFFF, 0), tail(0, -1), tail(0, 1), tail(0, 0x7FFFFFFF),
  };
  for (const auto& bytes : cases) {
    TPagePartRead back;
    CArchive ar(bytes.data(), bytes.size());
    EXPECT_THROW(ReadPagePart(ar, ReadStandIn, back), CArchiveException);
  }
}

}  // namespace
