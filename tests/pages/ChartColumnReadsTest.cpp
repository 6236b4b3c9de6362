// What the chart's tools read of their columns: the extent "全景" zooms to
// and the readout's row, also while another thread appends rows to the
// columns as a recording's worker does (under theDataLock); run under
// ThreadSanitizer, a reading that does not hold the lock is a reported race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "data/FormulaTestSupport.h"
#include "pages/ChartColumnReads.h"

using namespace formulatest;

namespace {

class ChartColumnReadsTest : public FormulaTest {};

constexpr double M = MISSING_VALUE;

TEST_F(ChartColumnReadsTest, ExtentAndRowOfTheChartsColumns) {
  CDataItem* x = AddColumn(Live(), "x", {0, 1, 2, 3});
  CDataItem* y = AddColumn(Live(), "y", {1, 3, 5, M});
  CDataItem* empty = AddColumn(Live(), "e", {M, M});
  TChartExtent e;
  ASSERT_TRUE(ReadChartExtent(x, {empty, y}, e));
  EXPECT_EQ(e.xlo, 0);
  EXPECT_EQ(e.xhi, 3);
  EXPECT_EQ(e.ylo, 1);
  EXPECT_EQ(e.yhi, 5);
  // Rows only as far as both have them: a shorter Y column ends the X range.
  CDataItem* shortY = AddColumn(Live(), "s", {7, 8});
  ASSERT_TRUE(ReadChartExtent(x, {shortY}, e));
  EXPECT_EQ(e.xhi, 1);
  EXPECT_EQ(e.yhi, 8);
  // Nothing to zoom to.
  CDataItem* late = AddColumn(Live(), "l", {M, 1, 2});
  EXPECT_FALSE(ReadChartExtent(late, {y}, e));
  EXPECT_FALSE(ReadChartExtent(x, {empty}, e));
  EXPECT_FALSE(ReadChartExtent(x, {}, e));
  EXPECT_FALSE(ReadChartExtent(nullptr, {y}, e));

  // Row 1: the line through (0, 1), (1, 3) and (2, 5) rises by 2.
  TChartRowReading r;
  ASSERT_TRUE(ReadChartRow(x, {y, empty}, 1, TRUE, TRUE, r));
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.values, (std::vector<double>{3, M}));
  EXPECT_EQ(r.texts, (std::vector<std::string>{"3", ""}));
  ASSERT_EQ(r.slopes.size(), 2u);
  EXPECT_NEAR(r.slopes[0], 2.0, 1e-12);
  // The first row and the last row of y have no tangent.
  EXPECT_EQ(ReadTangentSlope(x, y, 0), M);
  EXPECT_EQ(ReadTangentSlope(x, y, 3), M);
  // Texts and slopes only when asked; a row past the X column is none.
  ASSERT_TRUE(ReadChartRow(x, {y}, 2, FALSE, FALSE, r));
  EXPECT_EQ(r.texts, (std::vector<std::string>{""}));
  EXPECT_EQ(r.slopes, (std::vector<double>{M}));
  EXPECT_FALSE(ReadChartRow(x, {y}, 4, TRUE, TRUE, r));
  EXPECT_EQ(r.x, 2);
}

// A recording appends x = i and y = 2i row by row while the window thread
// zooms to the data and reads the newest row, again and again.
TEST_F(ChartColumnReadsTest, ReadsWhileARecordingAppends) {
  CDataItem* x = AddColumn(Live(), "t", {});
  CDataItem* y = AddColumn(Live(), "U", {});
  constexpr int kRows = 20000;
  std::atomic<bool> reading{false}, done{false};
  std::thread worker([&] {
    while (!reading.load()) std::this_thread::yield();
    for (int i = 0; i < kRows; ++i) {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      x->AppendValue(i);
      y->AppendValue(2.0 * i);
    }
    done.store(true);
  });
  int reads = 0;
  bool consistent = true;
  reading.store(true);
  while (!done.load() || reads == 0) {
    TChartExtent e;
    if (ReadChartExtent(x, {y}, e)) {
      consistent = consistent && e.xlo == 0 && e.ylo == 0 && e.yhi == 2 * e.xhi;
      TChartRowReading r;
      const int row = static_cast<int>(e.xhi);
      if (ReadChartRow(x, {y}, row, TRUE, TRUE, r))
        consistent = consistent && r.x == row && r.values.size() == 1 && r.values[0] == 2.0 * row;
    }
    ++reads;
  }
  worker.join();
  EXPECT_TRUE(consistent);
  TChartExtent e;
  ASSERT_TRUE(ReadChartExtent(x, {y}, e));
  EXPECT_EQ(e.xhi, kRows - 1);
  EXPECT_EQ(e.yhi, 2.0 * (kRows - 1));
}

}  // namespace
