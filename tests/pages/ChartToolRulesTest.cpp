#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/ZubApp.h"
#include "pages/ChartToolRules.h"
#include "fit/FitModel.h"
#include "vantrel_source_dir.h"

namespace {

// A plot of 500 × 400 pixels at (100, 50).
const TChartRect kPlot{100, 50, 600, 450};

class ChartToolRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    ResetStringTable();
  }
  void TearDown() override { ResetStringTable(); }
};

TEST_F(ChartToolRulesTest, AxisZonesLieOnTheZeroLinesOrThePlotEdges) {
  struct Case {
    TChartLimits lim;
    TChartRect x, y;
  };
  const Case cases[] = {
      {{0, 100, 0, 10}, {100, 443, 600, 457}, {93, 50, 107, 450}},      // edges
      {{-50, 50, -5, 5}, {100, 243, 600, 257}, {343, 50, 357, 450}},    // zero lines
      {{-100, 0, 0, 10}, {100, 443, 600, 457}, {93, 50, 107, 450}},     // 0 at an end: the edge
      {{-25, 75, -2, 8}, {100, 363, 600, 377}, {218, 50, 232, 450}},
  };
  for (const Case& c : cases) {
    TChartRect xz, yz;
    ChartAxisZones(kPlot, c.lim, xz, yz);
    EXPECT_EQ(xz, c.x) << c.lim.xmin << " " << c.lim.ymin;
    EXPECT_EQ(yz, c.y) << c.lim.xmin << " " << c.lim.ymin;
  }
  // Left and top inclusive, right and bottom exclusive; 7 pixels either side.
  TChartRect xz, yz;
  ChartAxisZones(kPlot, {0, 100, 0, 10}, xz, yz);
  EXPECT_TRUE(InChartZone(xz, 300, 443));
  EXPECT_TRUE(InChartZone(xz, 100, 456));
  EXPECT_FALSE(InChartZone(xz, 300, 457));
  EXPECT_FALSE(InChartZone(xz, 600, 450));
  EXPECT_FALSE(InChartZone(xz, 300, 442));
}

TEST_F(ChartToolRulesTest, PanMovesTheContentWithThePointer) {
  struct Case {
    TChartLimits lim;
    LONG dx, dy;
    TChartLimits out;
  };
  const Case cases[] = {
      {{0, 100, 0, 10}, 50, 0, {-10, 90, 0, 10}},   // 50 px right over 500 px
      {{0, 100, 0, 10}, -125, 40, {25, 125, 1, 11}},  // left and down
      {{-1, 1, -4, 4}, 0, -100, {-1, 1, -6, 2}},
  };
  for (const Case& c : cases) {
    const TChartLimits out = ChartPanLimits(kPlot, c.lim, c.dx, c.dy);
    EXPECT_DOUBLE_EQ(out.xmin, c.out.xmin);
    EXPECT_DOUBLE_EQ(out.xmax, c.out.xmax);
    EXPECT_DOUBLE_EQ(out.ymin, c.out.ymin);
    EXPECT_DOUBLE_EQ(out.ymax, c.out.ymax);
  }
}

TEST_F(ChartToolRulesTest, StretchKeepsTheMinimumAndMovesTheStartValueUnderThePointer) {
  struct Case {
    LONG start, to;
    BOOL ok;
    double max;
  };
  // X 0..100 over 100..600: the value under start moves under `to`.
  const Case xs[] = {
      {350, 225, TRUE, 200},     // toward the left edge enlarges X max
      {350, 600, TRUE, 50},      // toward the right shrinks it
      {600, 700, TRUE, 500.0 * 100 / 600},
      {350, 100, FALSE, 0},      // at or left of the left edge: nothing
      {350, 40, FALSE, 0},
      {100, 300, FALSE, 0},      // from the axis's own minimum: would collapse to 0 width
      {60, 300, FALSE, 0},       // left of the plot: would invert the axis
  };
  for (const Case& c : xs) {
    double m = -1;
    EXPECT_EQ(ChartStretchXMax(kPlot, {0, 100, 0, 10}, c.start, c.to, m), c.ok) << c.start << "->" << c.to;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(m, c.max) << c.start << "->" << c.to;
    }
  }
  // Y 0..10 over 450 (bottom) .. 50 (top).
  const Case ys[] = {
      {250, 350, TRUE, 20},   // toward the bottom enlarges Y max
      {250, 50, TRUE, 5},
      {250, 450, FALSE, 0},   // at the bottom: nothing
      {450, 300, FALSE, 0},   // from Y min: would collapse
      {500, 300, FALSE, 0},   // below the plot: would invert
  };
  for (const Case& c : ys) {
    double m = -1;
    EXPECT_EQ(ChartStretchYMax(kPlot, {0, 100, 0, 10}, c.start, c.to, m), c.ok) << c.start << "->" << c.to;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(m, c.max) << c.start << "->" << c.to;
    }
  }
  // Stretches in a row never leave the axis shorter than its minimum span.
  TChartLimits lim{5, 6, 0, 1};
  for (int i = 0; i < 200; ++i) {
    double m = 0;
    if (ChartStretchXMax(kPlot, lim, 101, 599, m)) lim.xmax = m;
    ASSERT_GE(lim.xmax - lim.xmin, ChartMinSpan(lim.xmin, lim.xmax));
  }
  // A selection edge beyond the new maximum is pulled back: the larger edge.
  TChartSelection sel{80, 1, 20, 9};
  EXPECT_TRUE(PullSelectionToXMax(sel, 50));
  EXPECT_EQ(sel, (TChartSelection{50, 1, 20, 9}));
  EXPECT_TRUE(PullSelectionToYMax(sel, 5));
  EXPECT_EQ(sel, (TChartSelection{50, 1, 20, 5}));
  EXPECT_FALSE(PullSelectionToXMax(sel, 60));
  TChartSelection none;
  EXPECT_FALSE(PullSelectionToXMax(none, -1));
}

TEST_F(ChartToolRulesTest, BandAndZoomsSetTheExpectedLimits) {
  const TChartLimits lim{0, 100, 0, 10};
  // A band drawn from right to left and bottom to top.
  const TChartSelection band = ChartPixelsToSelection(kPlot, lim, 350, 250, 225, 350);
  EXPECT_EQ(band, (TChartSelection{50, 5, 25, 2.5}));
  EXPECT_EQ(ChartZoomInLimits(lim, &band), (TChartLimits{25, 50, 2.5, 5}));
  // Exactly horizontal: X only.
  const TChartSelection flat = ChartPixelsToSelection(kPlot, lim, 150, 250, 400, 250);
  EXPECT_EQ(ChartZoomInLimits(lim, &flat), (TChartLimits{10, 60, 0, 10}));
  // No selection: a quarter off each end; out: half added at each end.
  const TChartSelection empty;
  EXPECT_EQ(ChartZoomInLimits(lim, &empty), (TChartLimits{25, 75, 2.5, 7.5}));
  EXPECT_EQ(ChartZoomInLimits(lim, nullptr), (TChartLimits{25, 75, 2.5, 7.5}));
  EXPECT_EQ(ChartZoomOutLimits(lim), (TChartLimits{-50, 150, -5, 15}));
}

TEST_F(ChartToolRulesTest, ZoomToDataAddsMarginsAndGivesEveryAxisAWidth) {
  struct Case {
    const char* what;
    UINT axes;
    double xlo, xhi, ylo, yhi;
    TChartLimits out;
  };
  const TChartLimits start{-7, 7, -7, 7};
  const Case cases[] = {
      {"10 % margins", 3, 0, 10, 2, 4, {-1, 11, 1.8, 4.2}},
      {"flat Y at 5", 3, 0, 10, 5, 5, {-1, 11, 4, 6}},
      {"flat Y at 0", 3, 0, 10, 0, 0, {-1, 11, -1, 1}},
      {"constant X", 3, 3, 3, 2, 4, {2, 4, 1.8, 4.2}},
      {"one point", 3, 3, 3, 0, 0, {2, 4, -1, 1}},
      {"small span, not flat", 2, 0, 1, 0, 0.5, {-7, 7, -0.05, 0.55}},
      {"X only", 1, 0, 10, 2, 4, {-1, 11, -7, 7}},
  };
  for (const Case& c : cases) {
    const TChartLimits out = ChartZoomToDataLimits(start, c.axes, c.xlo, c.xhi, c.ylo, c.yhi);
    EXPECT_NEAR(out.xmin, c.out.xmin, 1e-12) << c.what;
    EXPECT_NEAR(out.xmax, c.out.xmax, 1e-12) << c.what;
    EXPECT_NEAR(out.ymin, c.out.ymin, 1e-12) << c.what;
    EXPECT_NEAR(out.ymax, c.out.ymax, 1e-12) << c.what;
  }
  // Nearly flat large values count as flat below a span of 1.
  const TChartLimits big = ChartZoomToDataLimits(start, 2, 0, 1, 1e6, 1e6 + 1e-5);
  EXPECT_DOUBLE_EQ(big.ymin, 1e6 - 1);
  EXPECT_DOUBLE_EQ(big.ymax, 1e6 + 1e-5 + 1);
}

TEST_F(ChartToolRulesTest, ScrollKeysMoveByATenthAndKeepTheSelectionInside) {
  struct Case {
    int key;
    TChartLimits out;
    TChartSelection sel;
    BOOL clamped;
  };
  const TChartLimits lim{0, 100, 0, 10};
  const TChartSelection sel{10, 1, 95, 9.5};
  const Case cases[] = {
      {0, {-10, 90, 0, 10}, {10, 1, 90, 9.5}, TRUE},
      {1, {0, 100, 1, 11}, {10, 1, 95, 9.5}, FALSE},
      {2, {10, 110, 0, 10}, {10, 1, 95, 9.5}, FALSE},
      {3, {0, 100, -1, 9}, {10, 1, 95, 9}, TRUE},
  };
  for (const Case& c : cases) {
    TChartLimits l = lim;
    TChartSelection s = sel;
    BOOL clamped = -1;
    EXPECT_TRUE(ChartScrollKey(c.key, l, s, TRUE, clamped));
    EXPECT_EQ(l, c.out) << c.key;
    EXPECT_EQ(s, c.sel) << c.key;
    EXPECT_EQ(clamped, c.clamped) << c.key;
    // Outside region mode the selection stays as it is.
    l = lim;
    s = sel;
    EXPECT_TRUE(ChartScrollKey(c.key, l, s, FALSE, clamped));
    EXPECT_EQ(s, sel);
    EXPECT_FALSE(clamped);
  }
  // X to 10..110: an edge left of the new minimum follows it.
  TChartSelection left{5, 2, 30, 3};
  TChartLimits l = lim;
  BOOL clamped = FALSE;
  ChartScrollKey(2, l, left, TRUE, clamped);
  EXPECT_EQ(left.x1, 10);
  EXPECT_TRUE(clamped);
  for (int other : {-1, 4, 0x541}) {
    l = lim;
    TChartSelection s = sel;
    EXPECT_FALSE(ChartScrollKey(other, l, s, TRUE, clamped));
    EXPECT_EQ(l, lim);
  }
}

TEST_F(ChartToolRulesTest, TangentSegmentIs100PixelsLongCentredOnThePoint) {
  struct Case {
    double slope, ratio, xPerPixel;
  };
  const Case cases[] = {{0, 1, 0.2}, {1, 1, 0.2}, {-3, 0.5, 0.01}, {250, 0.02, 1}, {1e-9, 40, 5}};
  for (const Case& c : cases) {
    const double w = TangentXExtent(c.slope, c.ratio, c.xPerPixel);
    double x1, y1, x2, y2;
    TangentSegment(4, 7, c.slope, w, x1, y1, x2, y2);
    EXPECT_NEAR((x1 + x2) / 2, 4, 1e-9);
    EXPECT_NEAR((y1 + y2) / 2, 7, 1e-9);
    EXPECT_NEAR((y2 - y1) / (x2 - x1), c.slope, 1e-9 * std::max(1.0, std::fabs(c.slope)));
    // In pixels: X through the X units per pixel, Y through the ratio.
    const double px = (x2 - x1) / c.xPerPixel;
    const double py = (y2 - y1) / c.xPerPixel * c.ratio;
    EXPECT_NEAR(std::hypot(px, py), 100, 1e-6) << c.slope;
  }
  EXPECT_DOUBLE_EQ(TangentXExtent(0, 1, 0.2), 20);
  // A missing slope (first or last row) shrinks the segment to the point.
  double x1, y1, x2, y2;
  TangentSegment(4, 7, 1e308, TangentXExtent(1e308, 1, 0.2), x1, y1, x2, y2);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(x2, 4);
  EXPECT_EQ(y1, 7);
  EXPECT_EQ(y2, 7);
}

TEST_F(ChartToolRulesTest, CoordinateHintDecimalsAreBoundedAndHideTheTipWithoutASpan) {
  struct Case {
    double span;
    int decimals;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{1000, 0}, {100, 0}, {99, 1}, {10, 1}, {1, 2}, {0.1, 3}, {1e-300, 15},
                        {0, -1}, {-5, -1}, {inf, -1}, {std::nan(""), -1}};
  for (const Case& c : cases) EXPECT_EQ(CoordHintDecimals(c.span), c.decimals) << c.span;
  EXPECT_EQ(CoordHintText(12.3456, 0.5, 1000, 1), "12, 0.50");
  EXPECT_EQ(CoordHintText(-0.125, 3, 1, 0), "");
  EXPECT_EQ(FormatFixed(2.5, 3, -1), "2.500");
  EXPECT_EQ(FormatFixed(2.5, 1, 6), "   2.5");
  EXPECT_EQ(FormatFixed(0.25, 1, -1), "0.3");  // the runtime's rounding of ties
}

TEST_F(ChartToolRulesTest, SelectionRowsStayInsideTheSelection) {
  // X values 0, 1, ..., 10 with a selection from 2.5 to 6.5: the nearest
  // points may be 2 and 7; both lie outside and move in.
  struct Case {
    int first, last;
    int outFirst, outLast;
  };
  const Case cases[] = {{2, 7, 3, 6}, {3, 6, 3, 6}, {2, 6, 3, 6}, {3, 7, 3, 6}};
  for (const Case& c : cases) {
    int f = c.first, l = c.last;
    AdjustSelectionRows(f, l, c.first, c.last, 2.5, 6.5);
    EXPECT_EQ(f, c.outFirst);
    EXPECT_EQ(l, c.outLast);
  }
}

TEST_F(ChartToolRulesTest, SeriesPairsAreReusedAndTrailingFreeOnesDropped) {
  CSeriesPairSlots slots;
  EXPECT_EQ(slots.Alloc().first, 1);
  const CSeriesPairSlots::TAlloc b = slots.Alloc();
  EXPECT_EQ(b.first, 3);
  EXPECT_TRUE(b.appended);
  EXPECT_EQ(slots.SeriesCount(), 4);
  EXPECT_TRUE(slots.Free(1));
  EXPECT_EQ(slots.SeriesCount(), 4);  // a free slot before a used one stays
  const CSeriesPairSlots::TAlloc again = slots.Alloc();
  EXPECT_EQ(again.first, 1);
  EXPECT_FALSE(again.appended);
  EXPECT_EQ(slots.Alloc().first, 5);
  EXPECT_TRUE(slots.Free(5));
  EXPECT_EQ(slots.SeriesCount(), 4);
  EXPECT_FALSE(slots.Free(5));  // twice
  EXPECT_FALSE(slots.Free(0));
  EXPECT_FALSE(slots.Free(99));
  EXPECT_TRUE(slots.Free(1));
  EXPECT_TRUE(slots.Free(3));
  EXPECT_EQ(slots.SeriesCount(), 0);
}

TEST_F(ChartToolRulesTest, NewResultWindowsStackBelowTheLowerOfTheLastOnes) {
  struct Case {
    bool any;
    TScreenRect info, fit;
    TScreenPoint out;
  };
  const TScreenPoint chart{300, 200};
  const Case cases[] = {
      {false, {}, {}, {300, 200}},
      {true, {10, 20, 110, 120}, {}, {10, 120}},
      {true, {}, {40, 50, 140, 150}, {40, 150}},
      {true, {10, 20, 110, 160}, {40, 50, 140, 150}, {10, 160}},
      {true, {10, 20, 110, 150}, {40, 50, 140, 150}, {10, 150}},  // equal: the info window's
  };
  for (const Case& c : cases) EXPECT_EQ(NextInfoWindowPos(c.any, c.info, c.fit, chart), c.out);
}

TEST_F(ChartToolRulesTest, IntegralAndStatisticsTexts) {
  struct Case {
    double area;
    const char* text;
  };
  const Case cases[] = {
      {-2.5, "区域：从第11个点到第21个点\r\n曲线：F t\r\n积分：-2.50000E+000"},
      {0.5, "区域：从第11个点到第21个点\r\n曲线：F t\r\n积分：0.50000"},
      {0.0005, "区域：从第11个点到第21个点\r\n曲线：F t\r\n积分：5.00000E-004"},
      {0.001, "区域：从第11个点到第21个点\r\n曲线：F t\r\n积分：0.00100"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegralText(10, 20, "F", "t", c.area), c.text);
  TStatisticsTexts t;
  t.first = 0;
  t.last = 49;
  t.ySymbol = "v";
  t.xSymbol = "t";
  t.minX = "0.40";
  t.minY = "-1.2";
  t.minRow = 20;
  t.maxX = "1.20";
  t.maxY = "3.5";
  t.maxRow = 60;
  t.mean = "0.8";
  EXPECT_EQ(StatisticsText(t),
            "区域：从第1个点到第50个点\r\n曲线：v t\r\n最低：(0.40,-1.2)第21点"
            "\r\n最高：(1.20,3.5)第61点\r\n平均：0.8");
  ASSERT_GT(LoadEnglishStrings(VANTREL_SOURCE_DIR "/resources/strings/en_analysis.txt"), 0);
  EXPECT_EQ(IntegralText(10, 20, "F", "t", 0.5),
            "Range: from point 11 to point 21\r\nCurve: F t\r\nIntegral: 0.50000");
}

TEST_F(ChartToolRulesTest, ReadoutTexts) {
  EXPECT_EQ(ReadoutTitle(TRUE, FALSE), "查看");
  EXPECT_EQ(ReadoutTitle(TRUE, TRUE), "查看 & 切线");
  EXPECT_EQ(ReadoutTitle(FALSE, TRUE), "切线");
  const std::vector<TReadoutColumn> cols{{"F", "N", "2.50", "1.25"}, {"p", "", "7", ""}};
  EXPECT_EQ(ReadoutHeaderText(TRUE, FALSE, cols, "s"), "序号：\r\nF:     (N)  \r\np:      ");
  EXPECT_EQ(ReadoutHeaderText(TRUE, TRUE, cols, "s"),
            "序号：\r\nF:     (N)  斜率    (N/s)\r\np:      斜率   ");
  EXPECT_EQ(ReadoutPointText(11, TRUE, FALSE, cols, "s"), "序号：12\r\nF: 2.50 (N)  \r\np: 7  ");
  // The slope of the second column is missing: three blanks.
  EXPECT_EQ(ReadoutPointText(0, FALSE, TRUE, cols, "s"),
            "序号：1\r\nF  斜率1.25 (N/s)\r\np  斜率   ");
}

TEST_F(ChartToolRulesTest, FittedCurveTexts) {
  struct Case {
    int index;
    double value;
    const char* line;
  };
  const Case lines[] = {
      {0, 0.0000005, "\r\n   A: 5.0000E-007"},
      {1, -0.5, "\r\n   B: -0.50000"},
      {2, 0, "\r\n   C: 0.0000E+000"},
      {3, -0.0000005, "\r\n   D: -5.0000E-007"},
      {0, 1e-6, "\r\n   A: 0.00000"},
      {1, 12345.678, "\r\n   B: 12345.67800"},
  };
  for (const Case& c : lines) EXPECT_EQ(FitCoefficientLine(c.index, c.value), c.line);

  const double line[10] = {1.5, -0.5};
  const std::string lineText = FitCurveText(10, 20, "F", "t", FIT_LINE, 0, line);
  const std::string lineHead = "区域：从第11个点到第21个点\r\n曲线：F(y) t(x)\r\n函数：y=" +
                               GetFitModelDisplay(FIT_LINE, 0) + "(" + GetFitModelName(FIT_LINE) +
                               ")\r\n参数：\r\n   A: 1.50000\r\n   B: -0.50000";
  EXPECT_EQ(lineText, lineHead);

  const double quad[10] = {0, 1, 4.905};
  const std::string q = FitCurveText(0, 9, "s", "t", FIT_QUADRATIC, 0, quad);
  EXPECT_EQ(q.substr(q.size() - 15), "\r\ng=2C: 9.81000") << q;

  const double sine[10] = {2, 2 * 3.14159265358979, 0, 0};
  const std::string s = FitCurveText(0, 9, "y", "t", FIT_SINE, 0, sine);
  EXPECT_NE(s.find("\r\n   D: 0.0000E+000\r\n频率：1.00000(HZ)\r\n周期：1.00000(S)"), std::string::npos) << s;
  // A slow sine: the frequency in exponent form below 1e-6; the period is
  // 2 × 3.1416 / B.
  const double slow[10] = {1, 1e-6, 0, 0};
  const std::string sl = FitCurveText(0, 9, "y", "t", FIT_SINE, 0, slow);
  EXPECT_NE(sl.find("频率：1.5915E-007(HZ)\r\n周期：6283200.00000(S)"), std::string::npos) << sl;
}

}  // namespace
