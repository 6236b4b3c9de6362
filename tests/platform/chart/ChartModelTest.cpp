// The chart control's model without a window: nearest point, capacity and
// point-count rules, redraw requests and their suspension, axis events.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartModel.h"

namespace {

// Records what the model asks of its window.
struct Recorder : IChartModelListener {
  int redraws = 0;
  std::vector<int> appends;
  std::vector<TChartAxesChange> axes;
  void OnChartRedraw() override { ++redraws; }
  void OnChartAppend(int group) override { appends.push_back(group); }
  void OnChartAxesChanged(const TChartAxesChange& c) override { axes.push_back(c); }
  void Clear() {
    redraws = 0;
    appends.clear();
    axes.clear();
  }
};

// X 0..9 over a 500 × 400 control with X axis 0..9 and Y axis 0..10.
struct NearestFixture : testing::Test {
  CChartModel model;
  CChartData* data = nullptr;
  void SetUp() override {
    model.Layout(500, 400);
    model.Plot().AxisX().SetRange(0, 9);
    model.Plot().AxisY().SetRange(0, 10);
    data = &model.SeriesGroup(1)->Data();
    data->SetSeriesCount(3);
    data->SetCapacity(1, 12);
    data->SetPointCount(1, 10);
    for (LONG p = 1; p <= 10; ++p) {
      data->SetXValue(1, p, p - 1);
      data->SetYValue(1, p, p - 1);   // series 1 rises
      data->SetYValue(2, p, 10 - p);  // series 2 falls: 9 .. 0
      data->SetYValue(3, p, 5);       // series 3 flat, hidden below
    }
    data->SetYValue(1, 5, kChartMissing);  // a gap in series 1 at x = 4
    data->SetXValue(1, 8, kChartMissing);  // no X for point 8: no series has it
    data->SetDisplay(3, CHART_SERIES_HIDDEN);
    // Beyond the point count, in the gap: never found.
    data->SetXValue(1, 11, 4);
    data->SetYValue(1, 11, 4);
  }
  LONG Px(double x) { return RoundPixel(CChartGeometry::ForControl(model).XToPixel(x)); }
  LONG Py(double y) { return RoundPixel(CChartGeometry::ForControl(model).YToPixel(y)); }
};

TEST_F(NearestFixture, NearestPointOverShownSeries) {
  struct Case {
    const char* what;
    double x, y;
    short mode;
    LONG series, point;
  } cases[] = {
      {"on series 1", 3, 3, CHART_NEAREST_X, 1, 4},
      {"on series 2", 3, 6, CHART_NEAREST_X, 2, 4},
      {"gap in series 1, a point after the count", 4, 4, CHART_NEAREST_X, 2, 5},
      {"hidden series 3 is skipped", 2, 4, CHART_NEAREST_X, 1, 3},
      {"point without X is skipped", 6.8, 7, CHART_NEAREST_X, 1, 7},
      {"nearest along X", 3.6, 3.0, CHART_NEAREST_X, 2, 5},
      {"by plain distance", 3.6, 3.0, CHART_NEAREST_XY, 1, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LONG s = -1, p = -1, d = -1;
    ASSERT_TRUE(model.SeriesGroup(1)->NearestPoint(Px(k.x), Py(k.y), k.mode, s, p, d));
    EXPECT_EQ(s, k.series);
    EXPECT_EQ(p, k.point);
  }
}

TEST_F(NearestFixture, HitRangeFirstPointAndNothingToFind) {
  LONG s = 0, p = 0, d = 0;
  // Only series 2 searched.
  data->SetHitFirst(2);
  data->SetHitLast(2);
  ASSERT_TRUE(model.SeriesGroup(1)->NearestPoint(Px(3), Py(3), CHART_NEAREST_X, s, p, d));
  EXPECT_EQ(s, 2);
  EXPECT_EQ(p, 4);
  // Points before the first point are not drawn and not found.
  data->SetHitFirst(1);
  data->SetHitLast(0);
  data->SetFirstPoint(1, 6);
  ASSERT_TRUE(model.SeriesGroup(1)->NearestPoint(Px(0), Py(0), CHART_NEAREST_X, s, p, d));
  EXPECT_EQ(p, 6);
  EXPECT_EQ(d, Px(5) - Px(0));
  // No shown series: nothing, numbered 0.
  data->SetDisplay(1, CHART_SERIES_HIDDEN);
  data->SetDisplay(2, CHART_SERIES_HIDDEN);
  EXPECT_FALSE(model.SeriesGroup(1)->NearestPoint(Px(3), Py(3), CHART_NEAREST_X, s, p, d));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(p, 0);
}

TEST(ChartData, CapacityAndCountRules) {
  CChartModel model;
  CChartData& d = model.SeriesGroup(1)->Data();
  EXPECT_EQ(d.GetLayout(), CHART_DATA_SHARED_X);
  EXPECT_EQ(d.GetSeriesCount(), 1);
  EXPECT_EQ(d.GetCapacity(1), 1);
  EXPECT_EQ(d.GetPointCount(1), 0);

  struct Step {
    const char* what;
    LONG setCapacity;  // -99: leave
    LONG setCount;     // -99: leave
    LONG capacity, count;
  } steps[] = {
      {"capacity 0 is 1", 0, -99, 1, 0},
      {"negative capacity is 1", -5, -99, 1, 0},
      {"count limited to the capacity", 10, 50, 10, 10},
      {"negative count is 0", -99, -3, 10, 0},
      {"count within", -99, 7, 10, 7},
      {"shrinking the capacity cuts the count", 4, -99, 4, 4},
      {"growing it keeps the count", 2000, -99, 2000, 4},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.setCapacity != -99) {
      EXPECT_TRUE(d.SetCapacity(1, s.setCapacity));
    }
    if (s.setCount != -99) {
      EXPECT_TRUE(d.SetPointCount(1, s.setCount));
    }
    EXPECT_EQ(d.GetCapacity(1), s.capacity);
    EXPECT_EQ(d.GetPointCount(1), s.count);
  }
}

TEST(ChartData, ValuesAcrossCapacityChanges) {
  CChartModel model;
  CChartData& d = model.SeriesGroup(1)->Data();
  d.SetSeriesCount(2);
  d.SetCapacity(1, 3);
  for (LONG p = 1; p <= 3; ++p) {
    EXPECT_TRUE(d.SetXValue(1, p, p * 10.0));
    EXPECT_TRUE(d.SetYValue(2, p, -p));
  }
  // Values go to any point up to the capacity, also beyond the count.
  EXPECT_EQ(d.GetPointCount(1), 0);
  EXPECT_FALSE(d.SetXValue(1, 4, 1));
  EXPECT_FALSE(d.SetYValue(1, 0, 1));
  EXPECT_FALSE(d.SetYValue(3, 1, 1));  // no series 3
  EXPECT_EQ(d.GetXValue(1, 4), kChartMissing);
  d.SetCapacity(1, 5);
  EXPECT_EQ(d.GetXValue(1, 3), 30);
  EXPECT_EQ(d.GetYValue(2, 3), -3);
  EXPECT_EQ(d.GetXValue(1, 5), kChartMissing);
  EXPECT_EQ(d.GetYValue(2, 5), kChartMissing);
  // The shared X values are reached through any series number.
  EXPECT_EQ(d.GetXValue(2, 1), 10);
  EXPECT_EQ(d.GetCapacity(2), 5);
  // A new series has the group's capacity and no values.
  d.SetSeriesCount(3);
  EXPECT_EQ(d.GetYValue(3, 2), kChartMissing);
  EXPECT_TRUE(d.SetYValue(3, 5, 1));
  // Without series the shared values stay reachable through 1.
  d.SetSeriesCount(0);
  EXPECT_EQ(d.GetXValue(1, 2), 20);
  EXPECT_EQ(model.SeriesGroup(1)->Series(1), nullptr);
  // Drawing the last points raises the count, not past the capacity.
  d.SetPointCount(1, 2);
  d.DrawLastPoints(1, 2);
  EXPECT_EQ(d.GetPointCount(1), 4);
  d.DrawLastPoints(1, 10);
  EXPECT_EQ(d.GetPointCount(1), 5);
}

TEST(ChartData, OwnXLayoutKeepsSeriesApart) {
  CChartModel model;
  CChartData& d = model.SeriesGroup(2)->Data();
  d.SetSeriesCount(2);
  d.SetCapacity(1, 4);
  d.SetXValue(1, 1, 7);
  ASSERT_TRUE(d.SetLayout(CHART_DATA_OWN_X));
  EXPECT_FALSE(d.SetLayout(3));
  // Each series took a copy and goes its own way.
  EXPECT_EQ(d.GetXValue(2, 1), 7);
  d.SetCapacity(2, 1024);
  d.SetPointCount(2, 1024);
  d.SetXValue(2, 1, 8);
  EXPECT_EQ(d.GetCapacity(1), 4);
  EXPECT_EQ(d.GetPointCount(1), 0);
  EXPECT_EQ(d.GetXValue(1, 1), 7);
  EXPECT_EQ(d.GetXValue(2, 1), 8);
  EXPECT_FALSE(d.SetCapacity(3, 2));
}

// IsXRising keeps what it checked between calls: after every change of a
// scripted mix (values set in and beyond the count, the count, the first
// point, the capacity, the layout) it answers as a check of every point
// from the first to the count does.
TEST(ChartData, RisingXAnswersAsAFullCheckAfterEveryChange) {
  CChartModel model;
  CChartData& d = model.SeriesGroup(1)->Data();
  d.SetSeriesCount(2);
  d.SetCapacity(1, 40);
  auto fullCheck = [&d](LONG series) {
    const LONG first = d.GetFirstPoint(series), count = d.GetPointCount(series);
    if (count < first) return false;
    for (LONG p = first; p <= count; ++p) {
      const double x = d.GetXValue(series, p);
      if (IsChartMissing(x)) return false;
      if (p > first && !(x >= d.GetXValue(series, p - 1))) return false;
    }
    return true;
  };
  unsigned state = 12345;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  int rising = 0, falling = 0;
  for (int step = 0; step < 4000; ++step) {
    const LONG series = 1 + static_cast<LONG>(next(2));
    const LONG capacity = d.GetCapacity(series);
    const unsigned what = next(100);
    if (what < 60) {
      // Mostly a rising time column, now and then a fall or a gap.
      const LONG p = 1 + static_cast<LONG>(next(static_cast<unsigned>(capacity)));
      const unsigned kind = next(20);
      const double x = kind == 0 ? kChartMissing : kind == 1 ? -1.0 : p * 0.5;
      d.SetXValue(series, p, x);
    } else if (what < 85) {
      d.SetPointCount(series, static_cast<LONG>(next(static_cast<unsigned>(capacity) + 1)));
    } else if (what < 92) {
      d.SetFirstPoint(series, 1 + static_cast<LONG>(next(4)));
    } else if (what < 98) {
      d.SetCapacity(series, 20 + static_cast<LONG>(next(40)));
    } else {
      d.SetLayout(d.GetLayout() == CHART_DATA_SHARED_X ? CHART_DATA_OWN_X : CHART_DATA_SHARED_X);
    }
    for (LONG s = 1; s <= 2; ++s) {
      const bool expected = fullCheck(s);
      ASSERT_EQ(d.IsXRising(s), expected) << "step " << step << " series " << s;
      (expected ? rising : falling) += 1;
    }
  }
  // Both answers came up often.
  EXPECT_GT(rising, 1000);
  EXPECT_GT(falling, 1000);
}

// The redraw bookkeeping: a model whose picture is drawn up to now.
struct RedrawFixture : testing::Test {
  CChartModel model;
  Recorder rec;
  CChartData* data = nullptr;
  void SetUp() override {
    model.Layout(500, 400);
    data = &model.SeriesGroup(1)->Data();
    data->SetSeriesCount(2);
    data->SetCapacity(1, 100);
    for (LONG p = 1; p <= 100; ++p) {
      data->SetXValue(1, p, p * 0.1);
      data->SetYValue(1, p, 1);
      data->SetYValue(2, p, 2);
    }
    data->SetPointCount(1, 50);
    model.SetListener(&rec);
    model.MarkDrawn();
  }
};

TEST_F(RedrawFixture, ChangesAskForRedraws) {
  struct Case {
    const char* what;
    void (*change)(CChartModel&, CChartData&);
    int redraws;
    std::vector<int> appends;
  } cases[] = {
      {"a drawn value", [](CChartModel&, CChartData& d) { d.SetYValue(1, 10, 5); }, 1, {}},
      {"a value behind the count", [](CChartModel&, CChartData& d) { d.SetYValue(1, 60, 5); }, 0, {}},
      {"the same value", [](CChartModel&, CChartData& d) { d.SetYValue(1, 10, 1); }, 0, {}},
      {"more points", [](CChartModel&, CChartData& d) { d.SetPointCount(1, 60); }, 0, {1}},
      {"last points drawn", [](CChartModel&, CChartData& d) { d.DrawLastPoints(1, 5); }, 0, {1}},
      {"fewer points", [](CChartModel&, CChartData& d) { d.SetPointCount(1, 40); }, 1, {}},
      {"an axis", [](CChartModel& m, CChartData&) { m.Plot().AxisX().SetMax(20); }, 1, {}},
      {"a series style", [](CChartModel&, CChartData& d) { d.Series(2)->Line().SetWidth(3); }, 1, {}},
      {"hiding a series", [](CChartModel&, CChartData& d) { d.SetDisplay(2, CHART_SERIES_HIDDEN); }, 1, {}},
      {"the hit range", [](CChartModel&, CChartData& d) { d.SetHitLast(1); }, 0, {}},
      {"growing the capacity", [](CChartModel&, CChartData& d) { d.SetCapacity(1, 2100); }, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    rec.Clear();
    k.change(model, *data);
    EXPECT_EQ(rec.redraws, k.redraws);
    EXPECT_EQ(rec.appends, k.appends);
  }
}

TEST_F(RedrawFixture, HiddenSeriesValuesNeedNoRedraw) {
  data->SetDisplay(2, CHART_SERIES_HIDDEN);
  model.MarkDrawn();
  rec.Clear();
  data->SetYValue(2, 3, 9);
  EXPECT_EQ(rec.redraws, 0);
}

TEST_F(RedrawFixture, SuspendedControlHoldsEverythingUntilItResumes) {
  model.SetDrawingSuspended(TRUE);
  data->SetYValue(1, 1, 3);
  model.Plot().AxisY().SetMax(7);
  data->SetPointCount(1, 70);
  EXPECT_EQ(rec.redraws, 0);
  EXPECT_TRUE(rec.appends.empty());
  model.SetDrawingSuspended(TRUE);  // again: still one resume ends it
  model.SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 1);
  EXPECT_TRUE(rec.appends.empty());
  model.SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 1);
}

TEST_F(RedrawFixture, SuspendedGroupHoldsOnlyItsOwnChanges) {
  data->SetDrawingSuspended(TRUE);
  data->SetYValue(1, 2, 3);
  EXPECT_EQ(rec.redraws, 0);
  // The group's suspension does not hold the axes (or the other group).
  model.Plot().AxisX().SetMin(-1);
  EXPECT_EQ(rec.redraws, 1);
  model.SeriesGroup(2)->Data().Series(1)->Marker().SetStyle(CHART_MARK_DOT);
  EXPECT_EQ(rec.redraws, 2);
  data->SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 3);
  // Inside a suspended control, the group's resume waits for the control's.
  model.SetDrawingSuspended(TRUE);
  data->SetDrawingSuspended(TRUE);
  data->SetYValue(1, 2, 4);
  data->SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 3);
  model.SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 4);
}

TEST_F(RedrawFixture, RefreshTickAddsPointsWithoutARedraw) {
  // What the 100 ms tick does with group 1: suspend, grow the capacity,
  // write the new values behind the count, draw the last n points, resume,
  // then set the count to the new end.
  const LONG start = data->GetPointCount(1), end = 180;
  data->SetDrawingSuspended(TRUE);
  data->SetCapacity(1, end + 2000);
  data->SetPointCount(1, start);
  for (LONG r = start; r < end; ++r) {
    data->SetXValue(1, r + 1, r * 0.1);
    data->SetYValue(1, r + 1, 1.5);
    data->SetYValue(2, r + 1, 2.5);
  }
  data->DrawLastPoints(1, end - start);
  EXPECT_TRUE(rec.appends.empty());
  data->SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 0);
  EXPECT_EQ(rec.appends, std::vector<int>{1});
  data->SetPointCount(1, end);
  EXPECT_EQ(data->GetPointCount(1), end);
  EXPECT_EQ(rec.appends, std::vector<int>{1});

  // The window draws the new points and says so; then only new changes count.
  CChartGeometry g = CChartGeometry::ForControl(model);
  EXPECT_TRUE(g.AppendBounds(model, 1).HasPixels());
  model.MarkAppendDrawn(1);
  EXPECT_FALSE(g.AppendBounds(model, 1).HasPixels());
  data->SetYValue(1, end, 9);  // now a drawn point
  EXPECT_EQ(rec.redraws, 1);
}

TEST_F(RedrawFixture, AddedPointsAfterAFullChangeRedrawEverything) {
  data->SetDrawingSuspended(TRUE);
  data->SetYValue(1, 3, 8);       // a drawn point changes ...
  data->DrawLastPoints(1, 10);    // ... and points are added
  data->SetDrawingSuspended(FALSE);
  EXPECT_EQ(rec.redraws, 1);
  EXPECT_TRUE(rec.appends.empty());
}

TEST_F(RedrawFixture, AppendBoundsCoverTheNewLine) {
  model.Plot().AxisX().SetRange(0, 10);
  model.Plot().AxisY().SetRange(0, 4);
  model.MarkDrawn();
  data->SetPointCount(1, 60);  // x 5.0 .. 6.0 at y 1 and 2
  CChartGeometry g = CChartGeometry::ForControl(model);
  TChartRect r = g.AppendBounds(model, 1);
  // From the last drawn point (x 5.0) to the last new one (x 6.0), both
  // curves, with room for a line of width 1.
  EXPECT_LE(r.left, RoundPixel(g.XToPixel(5.0)) - 2);
  EXPECT_GE(r.right, RoundPixel(g.XToPixel(6.0)) + 2);
  EXPECT_LE(r.top, RoundPixel(g.YToPixel(2)) - 2);
  EXPECT_GE(r.bottom, RoundPixel(g.YToPixel(1)) + 2);
  EXPECT_LE(r.right - r.left, RoundPixel(g.XToPixel(6.0)) - RoundPixel(g.XToPixel(5.0)) + 8);
  // Points wholly off the plot cover nothing.
  model.MarkAppendDrawn(1);
  model.Plot().AxisX().SetRange(0, 1);
  model.MarkDrawn();
  data->SetPointCount(1, 70);
  EXPECT_FALSE(CChartGeometry::ForControl(model).AppendBounds(model, 1).HasPixels());
}

TEST(ChartGeometryAppend, ANewPointInADrawnColumnRedrawsTheWholeColumn) {
  // Points of one pixel column are drawn as its first, lowest, highest and
  // last: a new point there changes how the column's earlier points join.
  CChartModel model;
  model.Layout(500, 400);
  model.Plot().AxisX().SetRange(0, 10);
  model.Plot().AxisY().SetRange(0, 4);
  CChartData& d = model.SeriesGroup(1)->Data();
  d.SetCapacity(1, 10);
  const double xs[] = {4.0, 5.0, 5.001, 5.002, 5.003, 6.0};
  const double ys[] = {2.0, 1.0, 3.5, 1.0, 1.2, 2.0};
  for (LONG p = 1; p <= 6; ++p) {
    d.SetXValue(1, p, xs[p - 1]);
    d.SetYValue(1, p, ys[p - 1]);
  }
  d.SetPointCount(1, 4);
  model.MarkDrawn();
  d.SetPointCount(1, 5);
  CChartGeometry g = CChartGeometry::ForControl(model);
  ASSERT_EQ(ChartPixelColumn(g.XToPixel(5.0)), ChartPixelColumn(g.XToPixel(5.003)));
  const TChartRect r = g.AppendBounds(model, 1);
  EXPECT_LE(r.top, RoundPixel(g.YToPixel(3.5)));  // the column's highest point
  EXPECT_GT(r.left, RoundPixel(g.XToPixel(4.0)));  // the column before is left alone
}

TEST(ChartAxis, RangeChangesAreReported) {
  CChartModel model;
  Recorder rec;
  model.SetListener(&rec);
  CChartPlot& plot = model.Plot();
  plot.AxisX().SetMin(2);
  plot.AxisX().SetMin(2);  // unchanged: no report
  plot.AxisX().SetRange(3, 30);
  plot.AxisY().SetMax(5);
  plot.AxisY2().SetMin(kChartMissing * 10);  // not finite: refused
  ASSERT_EQ(rec.axes.size(), 3u);
  EXPECT_EQ(rec.axes[0].xMin, 2);
  EXPECT_TRUE(rec.axes[0].bXChanged);
  EXPECT_EQ(rec.axes[1].xMin, 3);
  EXPECT_EQ(rec.axes[1].xMax, 30);
  EXPECT_EQ(rec.axes[2].yMax, 5);
  EXPECT_FALSE(rec.axes[2].bXChanged);
  EXPECT_EQ(plot.AxisY2().GetMin(), 0);
  // Names of the collections.
  EXPECT_EQ(plot.Axis("y2"), &plot.AxisY2());
  EXPECT_EQ(plot.Axis("z"), nullptr);
  EXPECT_EQ(plot.Cursor("x")->GetName(), "x");
  EXPECT_EQ(plot.Cursor("q"), nullptr);
  EXPECT_EQ(model.SeriesGroup(3), nullptr);
}

// A range without width would put every point on the axis's one edge with
// no ticks: refused, the axis keeps its range of 0..10 and reports nothing.
TEST(ChartAxis, ARangeWithoutWidthIsRefused) {
  struct Case {
    const char* name;
    std::function<void(CChartAxis&)> set;
  };
  const Case cases[] = {
      {"both the same", [](CChartAxis& a) { a.SetRange(4, 4); }},
      {"both at a far value", [](CChartAxis& a) { a.SetRange(1e308 - 5, 1e308 + 5); }},
      {"minimum onto the maximum", [](CChartAxis& a) { a.SetMin(10); }},
      {"maximum onto the minimum", [](CChartAxis& a) { a.SetMax(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CChartModel model;
    Recorder rec;
    model.SetListener(&rec);
    c.set(model.Plot().AxisX());
    EXPECT_EQ(model.Plot().AxisX().GetMin(), 0);
    EXPECT_EQ(model.Plot().AxisX().GetMax(), 10);
    EXPECT_TRUE(rec.axes.empty());
  }
}

TEST(ChartModel, LayoutAndSettings) {
  CChartModel model;
  model.Layout(300, 200);
  const CChartArea& a = model.Plot().Area();
  EXPECT_EQ(a.GetLeft(), 4);
  EXPECT_EQ(a.GetTop(), 4);
  EXPECT_EQ(a.GetWidth(), 292);
  EXPECT_EQ(a.GetHeight(), 192);
  TChartSettings s;
  s.inset = 10;
  s.marginLeft = 30;
  s.gridVisible = FALSE;
  s.grid = RGB(1, 2, 3);
  model.ApplySettings(s);
  EXPECT_EQ(a.GetLeft(), 10);
  EXPECT_EQ(a.GetWidth(), 280);
  EXPECT_EQ(model.Plot().Margins().GetLeft(), 30);
  EXPECT_FALSE(model.Plot().AxisY().GetGridVisible());
  EXPECT_EQ(model.Plot().AxisX().GetGridColor(), RGB(1, 2, 3));
  // New series take the settings' curve colour.
  s.curve = RGB(9, 8, 7);
  model.ApplySettings(s);
  model.SeriesGroup(1)->Data().SetSeriesCount(2);
  EXPECT_EQ(model.SeriesGroup(1)->Series(2)->Line().GetColor(), RGB(9, 8, 7));
  // Object 12's bindings are kept as given.
  model.Actions().Add(514, 0, 0, 12);
  model.Actions().Clear();
  model.Actions().Add(514, 0, 0, 12);
  EXPECT_EQ(model.Actions().Items(), (std::vector<TChartAction>{{514, 0, 0, 12}}));
}

}  // namespace
