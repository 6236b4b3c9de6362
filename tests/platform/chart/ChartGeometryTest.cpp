// Pixel and data conversions, ticks, labels and segment clipping of the chart
// control, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartModel.h"

namespace {

// A control of 500 × 400 pixels: area (4, 4, 492 × 392), plot from
// (68, 20) to (472, 348) with a left margin of 64 and the other margins
// at their defaults.
struct Chart {
  CChartModel model;
  Chart(double x0, double x1, double y0, double y1) {
    model.Layout(500, 400);
    model.Plot().Margins().SetLeft(64);
    model.Plot().AxisX().SetRange(x0, x1);
    model.Plot().AxisY().SetRange(y0, y1);
  }
  CChartSeriesGroup& Group() { return *model.SeriesGroup(1); }
};

TEST(ChartGeometry, PlotRectangleFollowsAreaAndMargins) {
  Chart c(0, 1, 0, 1);
  EXPECT_EQ(c.model.Plot().PlotRect(), (TChartRect{68, 20, 472, 348}));
  c.model.Plot().Area().SetHeight(300);
  c.model.Plot().Margins().SetLeft(10);
  EXPECT_EQ(c.model.Plot().PlotRect(), (TChartRect{14, 20, 472, 256}));
}

struct RoundTripCase {
  LONG px, py;
  double x, y;  // expected data; NAN when only the round trip is checked
};

TEST(ChartGeometry, PixelToDataRoundTripsAtCornersAndInside) {
  Chart c(-10, 90, -1, 1);
  const RoundTripCase cases[] = {
      {68, 348, -10, -1},   // bottom left: the axes' minimums
      {472, 20, 90, 1},     // top right: the maximums
      {68, 20, -10, 1},
      {472, 348, 90, -1},
      {270, 184, 40, 0},    // the centre
      {69, 347, NAN, NAN},  // one pixel inside each corner
      {471, 21, NAN, NAN},
      {100, 300, NAN, NAN},
      {333, 77, NAN, NAN},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.px << "," << k.py);
    double x = 0, y = 0;
    ASSERT_EQ(c.Group().PixelToData(k.px, k.py, x, y), kChartInPlot);
    if (!std::isnan(k.x)) {
      EXPECT_DOUBLE_EQ(x, k.x);
      EXPECT_DOUBLE_EQ(y, k.y);
    }
    // The formula the chart window's own tools use gives the same values.
    EXPECT_DOUBLE_EQ(x, -10 + (k.px - 68) * 100.0 / 404);
    EXPECT_DOUBLE_EQ(y, -1 + (348 - k.py) * 2.0 / 328);
    LONG px = 0, py = 0;
    ASSERT_TRUE(c.Group().DataToPixel(x, y, px, py));
    EXPECT_EQ(px, k.px);
    EXPECT_EQ(py, k.py);
  }
}

TEST(ChartGeometry, DataToPixelIsWithinHalfAPixel) {
  Chart c(0, 7, 100, 3000);
  for (double x : {0.0, 0.01, 1.234, 3.5, 6.999, 7.0}) {
    for (double y : {100.0, 101.0, 777.7, 2999.0, 3000.0}) {
      LONG px = 0, py = 0;
      ASSERT_TRUE(c.Group().DataToPixel(x, y, px, py));
      double bx = 0, by = 0;
      EXPECT_EQ(c.Group().PixelToData(px, py, bx, by), kChartInPlot);
      EXPECT_LE(std::fabs(bx - x), 0.5 * 7 / 404 + 1e-12);
      EXPECT_LE(std::fabs(by - y), 0.5 * 2900 / 328 + 1e-9);
    }
  }
}

TEST(ChartGeometry, OutsideThePlotAndMissingValues) {
  Chart c(0, 10, 0, 10);
  double x = 0, y = 0;
  for (auto [px, py] : {std::pair{67, 100}, {473, 100}, {100, 19}, {100, 349}, {-5, -5}}) {
    EXPECT_EQ(c.Group().PixelToData(px, py, x, y), kChartOutsidePlot) << px << "," << py;
  }
  // Outside the plot the values still follow the axes.
  c.Group().PixelToData(67, 348, x, y);
  EXPECT_LT(x, 0);
  LONG px = 7, py = 8;
  EXPECT_FALSE(c.Group().DataToPixel(kChartMissing, 1, px, py));
  EXPECT_FALSE(c.Group().DataToPixel(1, kChartMissing, px, py));
  EXPECT_EQ(px, 7);
  // Far-off values give far-off but bounded pixels.
  ASSERT_TRUE(c.Group().DataToPixel(1e300, -1e300, px, py));
  EXPECT_GT(px, 1000000);
  EXPECT_GT(py, 1000000);
}

// An X range without span would map every point to the plot's left edge
// and give no ticks: the axis refuses it and is drawn over the range it
// kept (0..10), ticks and all.
TEST(ChartGeometry, AnAxisWithoutSpanIsNeverDrawn) {
  Chart c(5, 5, 0, 10);
  double x = 0, y = 0;
  c.Group().PixelToData(270, 100, x, y);
  EXPECT_EQ(x, 5);
  LONG px = 0, py = 0;
  ASSERT_TRUE(c.Group().DataToPixel(10, 5, px, py));
  EXPECT_EQ(px, 472);
  double step = 0;
  const CChartGeometry g = CChartGeometry::ForControl(c.model);
  EXPECT_GE(ChartAxisTicks(c.model, g, c.model.Plot().AxisX(), &step).size(), 2u);
}

TEST(ChartGeometry, AxisLinesLieOnTheZeroLines) {
  Chart c(-10, 90, -1, 1);
  CChartGeometry g = CChartGeometry::ForControl(c.model);
  EXPECT_EQ(g.XAxisLine(), 184);  // y = 0 halfway
  EXPECT_EQ(g.YAxisLine(), 68 + 40);  // x = 0 at a tenth of 404, rounded
  Chart d(0, 10, 1, 2);
  CChartGeometry h = CChartGeometry::ForControl(d.model);
  EXPECT_EQ(h.XAxisLine(), 348);
  EXPECT_EQ(h.YAxisLine(), 68);
}

TEST(ChartGeometry, TargetLayoutScalesInsetsAndMargins) {
  Chart c(0, 1, 0, 1);
  // The same size at scale 1 is the control's own picture.
  CChartGeometry same = CChartGeometry::ForTarget(c.model, {0, 0, 500, 400}, 1.0);
  EXPECT_EQ(same.Plot(), CChartGeometry::ForControl(c.model).Plot());
  // A printed rectangle at twice the resolution.
  CChartGeometry page = CChartGeometry::ForTarget(c.model, {100, 50, 1100, 850}, 2.0);
  EXPECT_EQ(page.Area(), (TChartRect{108, 58, 1092, 842}));
  EXPECT_EQ(page.Plot(), (TChartRect{108 + 128, 58 + 32, 1092 - 48, 842 - 96}));
}

struct TickCase {
  double min, max, length, spacing, step;
  std::vector<double> ticks;
  const char* firstLabel;
};

TEST(ChartGeometry, TicksAndLabels) {
  const TickCase cases[] = {
      {0, 10, 400, 80, 0, {0, 2, 4, 6, 8, 10}, "0"},
      {10, 0, 400, 80, 0, {0, 2, 4, 6, 8, 10}, "0"},  // reversed axis
      {-1, 1, 328, 40, 0, {-1, -0.5, 0, 0.5, 1}, "-1.0"},
      {0.1, 0.35, 500, 100, 0, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}, "0.10"},
      {-3.5, 3.5, 400, 80, 1.0, {-3, -2, -1, 0, 1, 2, 3}, "-3"},
      {0, 1, 400, 80, 0.25, {0, 0.25, 0.5, 0.75, 1}, "0"},
      {0, 1e8, 400, 80, 0, {0, 2e7, 4e7, 6e7, 8e7, 1e8}, "0"},
      {5, 5, 400, 80, 0, {}, nullptr},
      {0, 1, 400, 80, 1e-9, {0, 0.2, 0.4, 0.6, 0.8, 1}, "0"},  // too many: automatic
      {-4e-6, 4e-6, 328, 40, 0, {-4e-6, -3e-6, -2e-6, -1e-6, 0, 1e-6, 2e-6, 3e-6, 4e-6},
       "-0.000004"},  // a step of a power of ten below 1 keeps its decimals
      {0, 3e-3, 400, 80, 1e-3, {0, 1e-3, 2e-3, 3e-3}, "0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.min << ".." << k.max << " step " << k.step);
    double step = 0;
    std::vector<double> t = ChartTicks(k.min, k.max, k.length, k.spacing, k.step, &step);
    ASSERT_EQ(t.size(), k.ticks.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], k.ticks[i], 1e-12);
    if (k.firstLabel) {
      EXPECT_EQ(ChartTickLabel(t.front(), step), k.firstLabel);
    }
  }
  // Exponents without padding.
  EXPECT_EQ(ChartTickLabel(1.5e-7, 5e-8), "1.5e-7");
  EXPECT_EQ(ChartTickLabel(2.5e9, 5e8), "2.5e9");
  EXPECT_EQ(ChartTickLabel(-3e-12, 1e-12), "-3e-12");
  EXPECT_EQ(ChartTickLabel(-1e-17, 0.5), "0");
  EXPECT_EQ(ChartTickLabel(0.25, 0.05), "0.25");
  EXPECT_EQ(ChartTickLabel(3e-5, 1e-5), "0.00003");
  EXPECT_EQ(ChartTickLabel(2500, 500), "2500");
}

// The labels of whole axes: one notation per axis, every neighbour
// distinct, zero as "0", chosen from the tick values and the step alone.
struct AxisLabelCase {
  const char* name;
  double min, max;
  std::vector<std::string> labels;
};

class ChartAxisLabels : public testing::TestWithParam<AxisLabelCase> {};

TEST_P(ChartAxisLabels, OneNotationPerAxis) {
  const AxisLabelCase& k = GetParam();
  double step = 0;
  const std::vector<double> ticks = ChartTicks(k.min, k.max, 400, 80, 0, &step);
  const std::vector<std::string> labels = ChartTickLabels(ticks, step);
  EXPECT_EQ(labels, k.labels);
  bool exponent = false, fixed = false;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) {
      EXPECT_NE(labels[i], labels[i - 1]);
    }
    if (ticks[i] == 0) {
      EXPECT_EQ(labels[i], "0");
      continue;
    }
    (labels[i].find('e') != std::string::npos ? exponent : fixed) = true;
  }
  EXPECT_FALSE(exponent && fixed) << "two notations on one axis";
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ChartAxisLabels,
    testing::Values(
        AxisLabelCase{"Micro", 0, 1e-6, {"0", "2e-7", "4e-7", "6e-7", "8e-7", "1e-6"}},
        AxisLabelCase{"MicroAroundZero", -1e-6, 1e-6, {"-1e-6", "-5e-7", "0", "5e-7", "1e-6"}},
        AxisLabelCase{"TenMillion", 0, 1e7,
                      {"0", "2000000", "4000000", "6000000", "8000000", "10000000"}},
        AxisLabelCase{"HundredMillion", 0, 1e8,
                      {"0", "2e7", "4e7", "6e7", "8e7", "1e8"}},
        // Nine significant digits in fixed text: the exponent form.
        AxisLabelCase{"LargeValueSmallSpan", 1.2345e7 - 1, 1.2345e7 + 1,
                      {"1.23449990e7", "1.23449995e7", "1.23450000e7", "1.23450005e7",
                       "1.23450010e7"}},
        // Seven significant digits stay fixed.
        AxisLabelCase{"SevenDigits", 1e5, 1.0002e5, {"100000", "100005", "100010", "100015", "100020"}},
        AxisLabelCase{"SignChange", -1.5, 3, {"-1", "0", "1", "2", "3"}},
        AxisLabelCase{"Tenths", 0.1, 0.35, {"0.10", "0.15", "0.20", "0.25", "0.30", "0.35"}}),
    [](const testing::TestParamInfo<AxisLabelCase>& info) { return std::string(info.param.name); });

TEST(ChartGeometry, ExponentLabelsGrowTheirMantissaUntilNeighboursDiffer) {
  // A small value over a span too small for ten decimals.
  EXPECT_EQ(ChartTickLabels({1.2345678e-5, 1.2345679e-5, 1.2345680e-5}, 1e-12),
            (std::vector<std::string>{"1.2345678e-5", "1.2345679e-5", "1.2345680e-5"}));
  // A large value over a small span: eight significant digits, so the
  // exponent form although fixed text is as short.
  EXPECT_EQ(ChartTickLabels({1.2345678e9, 1.2345679e9}, 100),
            (std::vector<std::string>{"1.2345678e9", "1.2345679e9"}));
  EXPECT_EQ(ChartTickLabels({1234567, 1234568}, 1), (std::vector<std::string>{"1234567", "1234568"}));
  EXPECT_EQ(ChartTickLabels({0, 2.5e-7, 5e-7}, 2.5e-7),
            (std::vector<std::string>{"0", "2.5e-7", "5.0e-7"}));
  EXPECT_EQ(ChartTickLabels({}, 1), std::vector<std::string>{});
}

// Automatic margins from measured texts (7 pixels a character, 12 high;
// titles 16 high): labels and titles side by side, nothing beyond the area.
TEST(ChartGeometry, AutomaticMarginsHoldLabelsAndTitles) {
  CChartModel model;
  TChartSettings s;
  s.marginLeftAuto = s.marginRightAuto = s.marginTopAuto = TRUE;  // bottom stays 48
  model.ApplySettings(s);
  model.Layout(600, 400);
  CChartPlot& plot = model.Plot();
  plot.AxisX().SetRange(0, 2e7);
  plot.AxisY().SetRange(-1.2345e7 - 1, -1.2345e7 + 1);
  plot.AxisY().SetTitle("F (N)");
  plot.AxisY2().SetVisible(TRUE);
  plot.AxisY2().SetRange(0, 1);
  plot.AxisY2().SetTitle("v");
  auto measure = [](const std::string& t, bool title) {
    return TChartTextSize{7.0 * t.size(), title ? 16.0 : 12.0};
  };
  const CChartGeometry g = CChartGeometry::ForControl(model);
  const TChartMarginValues m = ChartFitMargins(model, g, measure);
  const TChartSpacing sp = ChartSpacing(model, 1.0);
  // Left: the longest Y label ("-1.23450005e7", 13 characters) and the title.
  EXPECT_EQ(m.left, sp.tick + sp.gap + 91 + sp.gap + 16 + sp.pad);
  // Right: the second Y axis's labels ("0.2") and its title beside them,
  // more than half the last X label ("20000000") needs.
  EXPECT_EQ(m.right, sp.tick + sp.gap + 21 + sp.gap + 16 + sp.pad);
  EXPECT_EQ(m.top, 6 + sp.pad);
  EXPECT_EQ(m.bottom, 48);  // fixed
  // In the plot those margins give, every label lies inside the area.
  const CChartGeometry fitted = g.WithAutoMargins(model, m);
  double step = 0;
  const std::vector<double> ticks = ChartAxisTicks(model, fitted, plot.AxisX(), &step);
  const std::vector<std::string> labels = ChartTickLabels(ticks, step);
  ASSERT_FALSE(ticks.empty());
  EXPECT_GE(fitted.XToPixel(ticks.back()) + 3.5 * labels.back().size(), fitted.Area().left);
  EXPECT_LE(fitted.XToPixel(ticks.back()) + 3.5 * labels.back().size(), fitted.Area().right);
  EXPECT_EQ(fitted.Plot().bottom, g.Plot().bottom);
}

// Automatic margins over control sizes and ranges: in the plot the fitted
// margins give, every tick label of every axis lies inside the chart area,
// and no two labels share a pixel (also where a fixed tick step puts ticks
// closer than their labels are wide). Texts of 7 pixels a character, 15
// high (titles 16).
TEST(ChartGeometry, FittedLabelsStayInsideAndApart) {
  struct Size {
    LONG width, height;
  };
  struct Range {
    double min, max, step;
  };
  const Size sizes[] = {{160, 120}, {200, 150}, {241, 163}, {320, 200}, {397, 283},
                        {480, 320}, {517, 389}, {640, 420}, {1000, 700}};
  const Range ranges[] = {{0, 10, 0},          {0, 2e7, 0},        {1.2345e7 - 1, 1.2345e7 + 1, 0},
                          {-1e-6, 1e-6, 0},    {0, 99999, 0},      {0, 123.456, 0},
                          {-5e5, 1e6, 0},      {0, 1e9, 0},        {1e5, 1.0002e5, 0},
                          {-1234.5, 9876.5, 0}, {0, 33333, 0},     {-3.7e-9, 2.1e-9, 0},
                          {0, 100, 1},         {1234567, 1234667, 10}};
  auto measure = [](const std::string& t, bool title) {
    return TChartTextSize{7.0 * t.size(), title ? 16.0 : 15.0};
  };
  for (bool second : {false, true})
    for (const Size& size : sizes)
      for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", X " << r.min << ".."
                                        << r.max << " step " << r.step << (second ? ", second Y" : ""));
        CChartModel model;
        TChartSettings s;
        s.marginLeftAuto = s.marginRightAuto = s.marginTopAuto = s.marginBottomAuto = TRUE;
        model.ApplySettings(s);
        model.Layout(size.width, size.height);
        CChartPlot& plot = model.Plot();
        plot.AxisX().SetRange(r.min, r.max);
        plot.AxisX().SetTickStep(r.step);
        plot.AxisX().SetTitle("t (s)");
        plot.AxisY().SetRange(-2.5e-6, 2.5e-6);
        plot.AxisY().SetTitle("x (m)");
        plot.AxisY2().SetVisible(second ? TRUE : FALSE);
        plot.AxisY2().SetRange(0, 1);
        const CChartGeometry g = CChartGeometry::ForControl(model);
        const CChartGeometry fitted = g.WithAutoMargins(model, ChartFitMargins(model, g, measure));
        ASSERT_FALSE(fitted.Plot().IsEmpty());
        const TChartRect& a = fitted.Area();
        std::vector<TChartLabel> all;
        for (const CChartAxis* axis : {&plot.AxisX(), &plot.AxisY(), &plot.AxisY2()}) {
          const std::vector<TChartLabel> labels = ChartLabelLayout(model, fitted, *axis, measure);
          if (axis->GetVisible()) {
            EXPECT_FALSE(labels.empty());
          }
          all.insert(all.end(), labels.begin(), labels.end());
        }
        for (size_t i = 0; i < all.size(); ++i) {
          const TChartRect& b = all[i].box;
          EXPECT_EQ(b.Width(), static_cast<LONG>(7 * all[i].text.size()));
          EXPECT_TRUE(b.left >= a.left && b.right <= a.right && b.top >= a.top && b.bottom <= a.bottom)
              << "\"" << all[i].text << "\" at " << b.left << ".." << b.right << ", " << b.top << ".."
              << b.bottom << " outside " << a.left << ".." << a.right << ", " << a.top << ".." << a.bottom;
          // Nothing of a label inside the plot either.
          const TChartRect& p = fitted.Plot();
          EXPECT_FALSE(b.left <= p.right && b.right > p.left && b.top <= p.bottom && b.bottom > p.top)
              << "\"" << all[i].text << "\" in the plot";
          for (size_t j = 0; j < i; ++j) {
            const TChartRect& c = all[j].box;
            EXPECT_FALSE(b.left < c.right && c.left < b.right && b.top < c.bottom && c.top < b.bottom)
                << "\"" << all[i].text << "\" over \"" << all[j].text << "\"";
          }
        }
      }
}

TEST(ChartGeometry, SegmentClipping) {
  struct Case {
    double x0, y0, x1, y1;
    bool visible;
    double cx0, cy0, cx1, cy1;
  } cases[] = {
      {1, 1, 5, 5, true, 1, 1, 5, 5},          // inside
      {-5, 5, 15, 5, true, 0, 5, 10, 5},       // across
      {-5, -5, -1, 20, false, 0, 0, 0, 0},     // left of it
      {5, 5, 5, 50, true, 5, 5, 5, 10},        // out through the bottom
      {-10, 0, 0, -10, false, 0, 0, 0, 0},     // past the corner
      {-5, 5, 5, -5, true, 0, 0, 0, 0},        // through the corner
  };
  for (const auto& k : cases) {
    double x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
    EXPECT_EQ(ClipChartSegment(x0, y0, x1, y1, 0, 0, 10, 10), k.visible) << k.x0 << "," << k.y0;
    if (k.visible) {
      EXPECT_NEAR(x0, k.cx0, 1e-12);
      EXPECT_NEAR(y0, k.cy0, 1e-12);
      EXPECT_NEAR(x1, k.cx1, 1e-12);
      EXPECT_NEAR(y1, k.cy1, 1e-12);
    }
  }
}

}  // namespace
