// The chart control in a real window (run under xvfb-run): pixels of drawn
// curves, the BMP file, printing into a rectangle, added points drawn into
// the back buffer, and the window's events.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartPanel.h"
#include "platform/chart/ChartRenderer.h"
#include "support/WxTestEnv.h"
#include "vantrel_source_dir.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kPlot = RGB(255, 255, 255);
constexpr COLORREF kBack = RGB(230, 230, 230);

bool Near(const wxImage& img, int x, int y, COLORREF c, int tolerance = 40) {
  if (x < 0 || y < 0 || x >= img.GetWidth() || y >= img.GetHeight()) return false;
  return std::abs(img.GetRed(x, y) - GetRValue(c)) <= tolerance &&
         std::abs(img.GetGreen(x, y) - GetGValue(c)) <= tolerance &&
         std::abs(img.GetBlue(x, y) - GetBValue(c)) <= tolerance;
}

std::string PixelText(const wxImage& img, int x, int y) {
  return std::to_string(img.GetRed(x, y)) + "," + std::to_string(img.GetGreen(x, y)) + "," +
         std::to_string(img.GetBlue(x, y));
}

class ChartWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    VANTREL_START_WX_OR_SKIP();
    m_frame = new wxFrame(nullptr, wxID_ANY, "chart");
    m_panel = new CChartPanel(m_frame);
    m_frame->SetClientSize(500, 400);
    m_frame->Show();
    ASSERT_TRUE(WaitFor([&] {
      return m_panel->GetClientSize() == wxSize(500, 400) && m_panel->GetFullDrawCount() > 0 &&
             !m_panel->Model().NeedsFullRedraw();
    })) << "the chart was never painted";
  }

  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    if (m_frame) m_frame->Destroy();
    wxTheApp->ProcessIdle();
  }

  // Repaints and waits until the screen picture is up to date.
  void Settle() {
    m_panel->RedrawNow();
    ASSERT_TRUE(WaitFor([&] { return !m_panel->Model().NeedsFullRedraw(); }));
  }

  // Two thick curves on a plain plot: red at y = 3 with a gap at x = 5,
  // green at y = 7 with a gap at x = 8.
  void TwoCurvesWithGaps() {
    TChartSettings s;
    s.background = kBack;
    s.plotBackground = kPlot;
    s.gridVisible = FALSE;
    CChartModel& m = m_panel->Model();
    m.ApplySettings(s);
    m.SetBorder(FALSE);
    m.Plot().AxisX().SetRange(0, 10);
    m.Plot().AxisY().SetRange(0, 10);
    CChartData& d = m.SeriesGroup(1)->Data();
    d.SetSeriesCount(2);
    d.SetCapacity(1, 11);
    for (LONG p = 1; p <= 11; ++p) {
      d.SetXValue(1, p, p - 1);
      d.SetYValue(1, p, p == 6 ? kChartMissing : 3);
      d.SetYValue(2, p, p == 9 ? kChartMissing : 7);
    }
    d.SetPointCount(1, 11);
    d.Series(1)->Line().SetColor(kRed);
    d.Series(1)->Line().SetWidth(3);
    d.Series(2)->Line().SetColor(kGreen);
    d.Series(2)->Line().SetWidth(3);
  }

  // Checks the picture of TwoCurvesWithGaps laid out by `g` in `img`.
  void CheckTwoCurves(const wxImage& img, const CChartGeometry& g) {
    auto px = [&](double x) { return RoundPixel(g.XToPixel(x)); };
    auto py = [&](double y) { return RoundPixel(g.YToPixel(y)); };
    // Along the horizontal curves the line colour holds on the computed row.
    for (double x : {0.5, 1.5, 2.5, 3.5, 6.5, 7.5, 9.5})
      EXPECT_TRUE(Near(img, px(x), py(3), kRed)) << "red at x " << x << ": " << PixelText(img, px(x), py(3));
    for (double x : {0.5, 3.5, 5.0, 6.5, 9.5})
      EXPECT_TRUE(Near(img, px(x), py(7), kGreen)) << "green at x " << x << ": " << PixelText(img, px(x), py(7));
    // The gaps, between the curves, and outside the plot.
    EXPECT_TRUE(Near(img, px(5), py(3), kPlot, 2)) << PixelText(img, px(5), py(3));
    EXPECT_TRUE(Near(img, px(8), py(7), kPlot, 2)) << PixelText(img, px(8), py(7));
    EXPECT_TRUE(Near(img, px(2.5), py(5), kPlot, 2));
    EXPECT_TRUE(Near(img, g.Area().left + 2, g.Area().top + 2, kBack, 2));
    // Antialiasing stays within a pixel of the 3-pixel line.
    EXPECT_TRUE(Near(img, px(2.5), py(3) - 3, kPlot, 2)) << PixelText(img, px(2.5), py(3) - 3);
    EXPECT_TRUE(Near(img, px(2.5), py(3) + 3, kPlot, 2)) << PixelText(img, px(2.5), py(3) + 3);
  }

  wxFrame* m_frame = nullptr;
  CChartPanel* m_panel = nullptr;
};

TEST_F(ChartWindowTest, TwoCurvesWithGapsInABitmapAndOnScreen) {
  TwoCurvesWithGaps();
  wxBitmap bitmap = m_panel->RenderBitmap();
  ASSERT_EQ(bitmap.GetSize(), wxSize(500, 400));
  const CChartGeometry g = CChartGeometry::ForControl(m_panel->Model());
  CheckTwoCurves(bitmap.ConvertToImage(), g);
  // The screen's back buffer holds the same picture.
  Settle();
  CheckTwoCurves(m_panel->BackBuffer().ConvertToImage(), g);
}

TEST_F(ChartWindowTest, PictureSavedAsBmpReadsBackAtTheSameSize) {
  TwoCurvesWithGaps();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("chart_" + std::to_string(::getpid()) + ".bmp")).string();
  ASSERT_TRUE(m_panel->SavePicture(path));
  wxImage img;
  ASSERT_TRUE(img.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
  EXPECT_EQ(img.GetSize(), m_panel->GetClientSize());
  CheckTwoCurves(img, CChartGeometry::ForControl(m_panel->Model()));
  std::filesystem::remove(path);
  EXPECT_FALSE(m_panel->SavePicture("/nonexistent-folder/chart.bmp"));
}

TEST_F(ChartWindowTest, PrintsIntoARectangleOfAnotherContext) {
  TwoCurvesWithGaps();
  wxBitmap page(900, 700, 24);
  {
    wxMemoryDC dc(page);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    ASSERT_TRUE(m_panel->Print(dc, 100, 50, 700, 560, 1.4));
    EXPECT_FALSE(m_panel->Print(dc, 0, 0, 0, 10));
  }
  const wxImage img = page.ConvertToImage();
  CheckTwoCurves(img, CChartGeometry::ForTarget(m_panel->Model(), {100, 50, 800, 610}, 1.4));
  EXPECT_TRUE(Near(img, 50, 25, RGB(0, 0, 0), 0));  // outside the rectangle
  EXPECT_TRUE(Near(img, 850, 650, RGB(0, 0, 0), 0));
}

TEST_F(ChartWindowTest, AddedPointsDrawOnlyTheirPartAndMatchAFullDrawing) {
  CChartModel& m = m_panel->Model();
  // About five points to a pixel column, zigzagging within it.
  m.Plot().AxisX().SetRange(0, 20);
  m.Plot().AxisY().SetRange(-1.5, 1.5);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetSeriesCount(2);
  d.SetCapacity(1, 1000);
  auto fill = [&](LONG from, LONG to) {
    for (LONG p = from; p <= to; ++p) {
      const double x = (p - 1) * 0.01;
      d.SetXValue(1, p, x);
      d.SetYValue(1, p, std::sin(x) + 0.2 * std::sin(p * 1.7));
      d.SetYValue(2, p, p % 37 == 0 ? kChartMissing : std::cos(x * 3));
    }
  };
  fill(1, 300);
  d.SetPointCount(1, 300);  // x 0 .. 2.99
  d.Series(1)->Line().SetWidth(2);
  d.Series(2)->Marker().SetStyle(CHART_MARK_DIAMOND);
  // A dashed fitted curve of group 2 across the whole plot, under the new
  // points: its dashes keep their places where the added points are drawn.
  CChartData& fits = m.SeriesGroup(2)->Data();
  fits.SetLayout(CHART_DATA_OWN_X);
  fits.SetCapacity(1, 1024);
  for (LONG p = 1; p <= 1024; ++p) {
    const double x = (p - 1) * 20.0 / 1023;
    fits.SetXValue(1, p, x);
    fits.SetYValue(1, p, 0.05 * x - 0.4);
  }
  fits.SetPointCount(1, 1024);
  fits.Series(1)->Line().SetStyle(CHART_LINE_DASHED);
  fits.Series(1)->Line().SetColor(RGB(0, 0, 0));
  m.Plot().Cursor("x")->SetVisible(TRUE);
  m.Plot().Cursor("x")->SetPosition(3.2);
  // Titles in measured margins and the zero line of X inside the plot: the
  // part drawing leaves out what cannot reach into its part.
  CChartMargins& margins = m.Plot().Margins();
  margins.SetAutoBottom(TRUE);
  margins.SetAutoLeft(TRUE);
  m.Plot().AxisX().SetTitle("时间 t (s)");
  m.Plot().AxisY().SetTitle("F (N)");
  Settle();
  const unsigned long fullBefore = m_panel->GetFullDrawCount();
  const unsigned long appendBefore = m_panel->GetAppendDrawCount();

  // The refresh tick: values behind the count, then the last n points.
  d.SetDrawingSuspended(TRUE);
  d.SetCapacity(1, 2350);
  fill(301, 350);
  d.DrawLastPoints(1, 50);
  d.SetDrawingSuspended(FALSE);
  d.SetPointCount(1, 350);
  m_panel->RedrawNow();
  ASSERT_TRUE(WaitFor([&] { return m_panel->GetAppendDrawCount() > appendBefore; }));
  wxTheApp->Yield(true);
  EXPECT_EQ(m_panel->GetFullDrawCount(), fullBefore);
  EXPECT_EQ(m_panel->GetAppendDrawCount(), appendBefore + 1);
  const wxImage added = m_panel->BackBuffer().ConvertToImage();

  m.Invalidate();
  Settle();
  EXPECT_EQ(m_panel->GetFullDrawCount(), fullBefore + 1);
  const wxImage full = m_panel->BackBuffer().ConvertToImage();
  ASSERT_EQ(added.GetSize(), full.GetSize());
  int differing = 0;
  for (int y = 0; y < full.GetHeight(); ++y)
    for (int x = 0; x < full.GetWidth(); ++x)
      if (!Near(added, x, y, RGB(full.GetRed(x, y), full.GetGreen(x, y), full.GetBlue(x, y)), 8))
        ++differing;
  EXPECT_EQ(differing, 0);
}

// A long recording shown in part (a chart that scrolls shows its end): the
// points left and right of the plot are not visited, and the picture is
// the one of the shown points and their neighbours alone (too few to be
// looked up by X: every one of them visited).
TEST_F(ChartWindowTest, PointsBesideTheShownRangeChangeNoPixel) {
  CChartModel& m = m_panel->Model();
  m.Plot().AxisY().SetRange(-1.5, 1.5);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetSeriesCount(1);
  d.Series(1)->Line().SetWidth(2);
  auto y = [](LONG p) { return std::sin(p * 0.01) + 0.2 * std::sin(p * 1.7); };
  auto picture = [&](LONG first, LONG last) {
    d.SetCapacity(1, last - first + 1);
    for (LONG p = first; p <= last; ++p) {
      d.SetXValue(1, p - first + 1, (p - 1) * 0.01);
      d.SetYValue(1, p - first + 1, y(p));
    }
    d.SetPointCount(1, last - first + 1);
    m.Invalidate();
    Settle();
    return m_panel->BackBuffer().ConvertToImage();
  };
  m.Plot().AxisX().SetRange(15.0, 15.5);  // points 1501 to 1551
  const wxImage recording = picture(1, 4000);
  const wxImage shown = picture(1498, 1554);
  ASSERT_EQ(recording.GetSize(), shown.GetSize());
  int differing = 0;
  for (int py = 0; py < shown.GetHeight(); ++py)
    for (int px = 0; px < shown.GetWidth(); ++px)
      if (!Near(recording, px, py, RGB(shown.GetRed(px, py), shown.GetGreen(px, py), shown.GetBlue(px, py)), 0))
        ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(ChartWindowTest, MouseLayoutDrawingAndAxisEvents) {
  struct Mouse {
    char kind;
    short button, shift;
    LONG x, y;
  };
  std::vector<Mouse> seen;
  CChartPanel::TEvents& ev = m_panel->Events();
  ev.mouseDown = [&](short b, short s, LONG x, LONG y) { seen.push_back({'d', b, s, x, y}); };
  ev.mouseMove = [&](short b, short s, LONG x, LONG y) { seen.push_back({'m', b, s, x, y}); };
  ev.mouseUp = [&](short b, short s, LONG x, LONG y) { seen.push_back({'u', b, s, x, y}); };

  auto send = [&](wxEventType type, int x, int y, std::function<void(wxMouseEvent&)> set) {
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(x, y));
    e.SetEventObject(m_panel);
    if (set) set(e);
    m_panel->GetEventHandler()->ProcessEvent(e);
  };
  send(wxEVT_LEFT_DOWN, 120, 130, [](wxMouseEvent& e) {
    e.SetLeftDown(true);
    e.SetShiftDown(true);
  });
  send(wxEVT_MOTION, 121, 131, [](wxMouseEvent& e) { e.SetRightDown(true); });
  send(wxEVT_MIDDLE_UP, 122, 132, [](wxMouseEvent& e) {
    e.SetControlDown(true);
    e.SetAltDown(true);
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, 'd');
  EXPECT_EQ(seen[0].button, CHART_BUTTON_LEFT);
  EXPECT_EQ(seen[0].shift, CHART_SHIFT);
  EXPECT_EQ(seen[0].x, 120);
  EXPECT_EQ(seen[0].y, 130);
  EXPECT_EQ(seen[1].kind, 'm');
  EXPECT_EQ(seen[1].button, CHART_BUTTON_RIGHT);
  EXPECT_EQ(seen[2].kind, 'u');
  EXPECT_EQ(seen[2].button, CHART_BUTTON_MIDDLE);
  EXPECT_EQ(seen[2].shift, CHART_CONTROL | CHART_ALT);
  // A double click: GTK sends the second press as a down and a double
  // click, other toolkits as a double click only; either way one down per up.
  for (const std::vector<wxEventType>& clicks :
       {std::vector<wxEventType>{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DOWN,
                                 wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP},
        std::vector<wxEventType>{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                                 wxEVT_LEFT_UP}}) {
    seen.clear();
    for (wxEventType t : clicks) send(t, 50, 60, nullptr);
    std::string kinds;
    for (const Mouse& m : seen) kinds += m.kind;
    EXPECT_EQ(kinds, "dudu");
  }

  // Layout: the area fills the new size less the inset; the owner may
  // change it in the event, as the chart window sets the area's height.
  std::vector<std::pair<LONG, LONG>> layouts;
  ev.layout = [&](LONG w, LONG h) {
    layouts.push_back({w, h});
    CChartArea& a = m_panel->Plot().Area();
    a.SetHeight(h - a.GetLeft() - a.GetTop());
  };
  m_frame->SetClientSize(600, 300);
  ASSERT_TRUE(WaitFor([&] { return !layouts.empty() && layouts.back() == std::pair<LONG, LONG>(600, 300); }));
  const CChartArea& a = m_panel->Plot().Area();
  EXPECT_EQ(a.GetWidth(), 592);
  EXPECT_EQ(a.GetHeight(), 292);

  // After drawing: the paint's context, with the client rectangle.
  int drawn = 0;
  TChartRect drawnRect;
  ev.afterDraw = [&](wxDC& dc, const TChartRect& r) {
    ++drawn;
    drawnRect = r;
    dc.SetPen(*wxRED_PEN);
    dc.DrawLine(r.left, r.top, r.right, r.bottom);
  };
  m_panel->RedrawNow();
  ASSERT_TRUE(WaitFor([&] { return drawn > 0; }));
  EXPECT_EQ(drawnRect, (TChartRect{0, 0, 600, 300}));

  // Every change of an axis limit.
  std::vector<TChartAxesChange> axes;
  ev.axesChanged = [&](const TChartAxesChange& c) { axes.push_back(c); };
  m_panel->Plot().AxisX().SetMax(20);
  m_panel->Plot().AxisY2().SetMin(-3);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].xMax, 20);
  EXPECT_TRUE(axes[0].bXChanged);
  EXPECT_EQ(axes[1].y2Min, -3);
  EXPECT_FALSE(axes[1].bXChanged);
}

TEST_F(ChartWindowTest, PointStylesFilledAndOpen) {
  TChartSettings s;
  s.gridVisible = FALSE;
  CChartModel& m = m_panel->Model();
  m.ApplySettings(s);
  m.Plot().AxisX().SetRange(0, 10);
  m.Plot().AxisY().SetRange(0, 10);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetCapacity(1, 1);
  d.SetXValue(1, 1, 5);
  d.SetYValue(1, 1, 5);
  d.SetPointCount(1, 1);
  CChartSeries& look = *d.Series(1);
  look.Line().SetStyle(CHART_LINE_NONE);
  look.Marker().SetColor(kRed);
  look.Marker().SetSize(11);
  const CChartGeometry g = CChartGeometry::ForControl(m);
  const int cx = RoundPixel(g.XToPixel(5)), cy = RoundPixel(g.YToPixel(5));
  // Whether the marker's centre is painted, style by style (1 is none).
  const bool centre[17] = {false, false, true,  true, true,  true,  true,  true, true,
                           true,  false, false, true, true, false, false, false};
  for (short style = CHART_MARK_NONE; style <= CHART_MARK_TRIANGLE_DOWN_OPEN; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    look.Marker().SetStyle(style);
    const wxImage img = m_panel->RenderBitmap().ConvertToImage();
    EXPECT_EQ(Near(img, cx, cy, kRed, 60), centre[style]) << PixelText(img, cx, cy);
    // Something of the marker within its size, nothing far outside it.
    int painted = 0;
    for (int y = cy - 6; y <= cy + 6; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x) painted += Near(img, x, y, kRed, 100);
    if (style == CHART_MARK_NONE) {
      EXPECT_EQ(painted, 0);
    } else {
      EXPECT_GT(painted, 4);
    }
    for (int x : {cx - 9, cx + 9}) EXPECT_FALSE(Near(img, x, cy, kRed, 100));
  }
}

TEST_F(ChartWindowTest, LabelsAndTitlesFollowTheAxes) {
  TChartSettings s;
  s.text = RGB(0, 0, 255);
  s.axis = RGB(200, 200, 200);
  s.gridVisible = FALSE;
  CChartModel& m = m_panel->Model();
  m.ApplySettings(s);
  m.Plot().AxisX().SetRange(0, 10);
  m.Plot().AxisY().SetRange(0, 10);
  auto blueIn = [&](const wxImage& img, const TChartRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += img.GetBlue(x, y) > 150 && img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100;
    return n;
  };
  const CChartGeometry g = CChartGeometry::ForControl(m);
  const TChartRect& a = g.Area();
  const TChartRect& p = g.Plot();
  // Clear of the Y axes' lowest labels (they end 7 pixels off the plot).
  const TChartRect below{p.left - 6, p.bottom + 1, p.right + 6, a.bottom};
  const TChartRect left{a.left, p.top - 8, p.left, p.bottom + 8};
  const TChartRect right{p.right + 1, p.top, a.right, p.bottom};
  wxImage img = m_panel->RenderBitmap().ConvertToImage();
  const int xLabels = blueIn(img, below), yLabels = blueIn(img, left);
  EXPECT_GT(xLabels, 20);
  EXPECT_GT(yLabels, 20);
  EXPECT_EQ(blueIn(img, right), 0);
  // Titles add text; a hidden axis takes its labels and title away; the
  // second Y axis shows on the right.
  m.Plot().AxisX().SetTitle("时间 (s)");
  m.Plot().AxisY().SetTitle("F (N)");
  img = m_panel->RenderBitmap().ConvertToImage();
  EXPECT_GT(blueIn(img, below), xLabels + 20);
  EXPECT_GT(blueIn(img, left), yLabels + 20);
  m.Plot().AxisX().SetVisible(FALSE);
  m.Plot().AxisY2().SetVisible(TRUE);
  img = m_panel->RenderBitmap().ConvertToImage();
  EXPECT_EQ(blueIn(img, below), 0);
  EXPECT_GT(blueIn(img, right), 20);
  // Long labels in exponent form ("-2.5e-6") stay clear of the strip at
  // the area's left edge where the rotated Y title goes.
  m.Plot().AxisY().SetTitle("");
  m.Plot().AxisY().SetRange(-4e-6, 4e-6);
  img = m_panel->RenderBitmap().ConvertToImage();
  EXPECT_GT(blueIn(img, left), yLabels);
  EXPECT_EQ(blueIn(img, TChartRect{a.left, p.top - 8, a.left + 20, p.bottom + 8}), 0);
}

// Pixels of a colour within a tolerance, inside `r` (edges included).
int CountNear(const wxImage& img, const TChartRect& r, COLORREF c, int tolerance = 60) {
  int n = 0;
  for (int y = std::max<LONG>(0, r.top); y <= std::min<LONG>(img.GetHeight() - 1, r.bottom); ++y)
    for (int x = std::max<LONG>(0, r.left); x <= std::min<LONG>(img.GetWidth() - 1, r.right); ++x)
      n += Near(img, x, y, c, tolerance);
  return n;
}

constexpr COLORREF kLabel = RGB(0, 0, 255);   // tick labels and titles in the tests
constexpr COLORREF kAxis = RGB(0, 200, 0);    // axis lines, ticks, plot frame

// Settings with labels and axes in colours of their own (the shipped file
// draws both black).
TChartSettings LabelSettings(bool automatic) {
  TChartSettings s;
  s.text = kLabel;
  s.axis = kAxis;
  s.gridVisible = FALSE;
  s.marginLeftAuto = s.marginRightAuto = s.marginTopAuto = s.marginBottomAuto =
      automatic ? TRUE : FALSE;
  return s;
}

// A sample that exists is visible: lone points (also the first and the
// last) are dots of the line's colour, and a curve of alternating gaps shows
// every sample with the gaps still open.
TEST_F(ChartWindowTest, LonePointsShowAndGapsStayOpen) {
  TChartSettings s;
  s.gridVisible = FALSE;
  CChartModel& m = m_panel->Model();
  m.ApplySettings(s);
  m.Plot().AxisX().SetRange(0, 20);
  m.Plot().AxisY().SetRange(0, 10);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetSeriesCount(2);
  d.SetCapacity(1, 21);
  for (LONG p = 1; p <= 21; ++p) {
    d.SetXValue(1, p, p - 1);
    // Curve 1: every other value missing (points at even X).
    d.SetYValue(1, p, p % 2 == 1 ? 3 : kChartMissing);
    // Curve 2: lone points at X 0, 10 and 20, a line from 4 to 6.
    const bool shown = p == 1 || p == 11 || p == 21 || (p >= 5 && p <= 7);
    d.SetYValue(2, p, shown ? 7 : kChartMissing);
  }
  d.SetPointCount(1, 21);
  d.Series(1)->Line().SetColor(kRed);
  d.Series(2)->Line().SetColor(kGreen);
  for (LONG w : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "line width " << w);
    d.Series(1)->Line().SetWidth(w);
    d.Series(2)->Line().SetWidth(w);
    Settle();
    const wxImage img = m_panel->BackBuffer().ConvertToImage();
    const CChartGeometry g = CChartGeometry::ForControl(m);
    auto at = [&](double x, double y) {
      const LONG px = RoundPixel(g.XToPixel(x)), py = RoundPixel(g.YToPixel(y));
      return TChartRect{px - 3, py - 3, px + 3, py + 3};
    };
    for (int x = 0; x <= 20; x += 2) {
      EXPECT_GE(CountNear(img, at(x, 3), kRed), 2) << "sample at X " << x;
      // Between two samples nothing of the curve.
      if (x < 20) {
        EXPECT_EQ(CountNear(img, at(x + 1, 3), kRed, 120), 0) << "gap at X " << x + 1;
      }
    }
    for (double x : {0.0, 10.0, 20.0, 4.0, 5.0, 6.0})
      EXPECT_GE(CountNear(img, at(x, 7), kGreen, 130), 2) << "point at X " << x;
    for (double x : {2.0, 8.0, 12.0, 18.0}) EXPECT_EQ(CountNear(img, at(x, 7), kGreen, 120), 0);
    // The dots are small: a lone point covers no more than its disc of 3
    // pixels across.
    EXPECT_LE(CountNear(img, at(10, 7), kGreen, 120), 16);
  }
}

// Full pixels of a colour (within 30) in `r`: their count, and the widest
// row and tallest column they make.
struct TInk {
  int count = 0, wide = 0, tall = 0;
};
TInk InkOf(const wxImage& img, const TChartRect& r, COLORREF c) {
  TInk ink;
  for (LONG y = r.top; y <= r.bottom; ++y) {
    int n = 0;
    for (LONG x = r.left; x <= r.right; ++x) n += Near(img, x, y, c, 30);
    ink.count += n;
    ink.wide = std::max(ink.wide, n);
  }
  for (LONG x = r.left; x <= r.right; ++x) {
    int n = 0;
    for (LONG y = r.top; y <= r.bottom; ++y) n += Near(img, x, y, c, 30);
    ink.tall = std::max(ink.tall, n);
  }
  return ink;
}

// A lone point is a dot at least 3 full pixels across at the drawn scale,
// wherever it falls between pixels, and one on the plot's edge lies inside
// the plot's frame, whole.
TEST_F(ChartWindowTest, LonePointsAreThreePixelsAndInsideTheFrame) {
  TChartSettings s;
  s.gridVisible = FALSE;
  s.plotBackground = kPlot;
  s.axis = kAxis;
  CChartModel& m = m_panel->Model();
  m.ApplySettings(s);
  m.Plot().AxisX().SetRange(0, 20);
  m.Plot().AxisY().SetRange(0, 10);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetSeriesCount(1);
  d.SetCapacity(1, 7);
  // Lone points at the first and last X, a corner, and between pixels.
  const double xs[] = {0, 1, 20, 2, 7.37, 8, 20};
  const double ys[] = {5, kChartMissing, 3, kChartMissing, 6.61, kChartMissing, 10};
  for (LONG p = 1; p <= 7; ++p) {
    d.SetXValue(1, p, xs[p - 1]);
    d.SetYValue(1, p, ys[p - 1]);
  }
  d.SetPointCount(1, 7);
  d.Series(1)->Line().SetColor(kRed);
  d.Series(1)->Line().SetWidth(1);
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    wxBitmap page(1100, 900, 24);
    TChartRect target{0, 0, 500, 400};
    if (scale == 2.0) target = {0, 0, 1000, 800};
    {
      wxMemoryDC dc(page);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      CChartRenderer::Draw(dc, m, CChartGeometry::ForTarget(m, target, scale));
    }
    const wxImage img = page.ConvertToImage();
    const CChartGeometry g = CChartGeometry::ForTarget(m, target, scale);
    const TChartRect& p = g.Plot();
    const int least = static_cast<int>(3 * scale);
    for (int k : {0, 2, 4, 6}) {
      SCOPED_TRACE(testing::Message() << "point at " << xs[k] << ", " << ys[k]);
      const LONG px = RoundPixel(g.XToPixel(xs[k])), py = RoundPixel(g.YToPixel(ys[k]));
      const LONG reach = static_cast<LONG>(6 * scale);
      // Inside the frame only: the frame's own pixels are not counted.
      const TChartRect around{std::max(px - reach, p.left + 1), std::max(py - reach, p.top + 1),
                              std::min(px + reach, p.right - 1), std::min(py + reach, p.bottom - 1)};
      const TInk ink = InkOf(img, around, kRed);
      EXPECT_GE(ink.wide, least);
      EXPECT_GE(ink.tall, least);
      EXPECT_GE(ink.count, least * least);
      EXPECT_LE(ink.count, (least + 2) * (least + 2));
    }
    // The frame stays whole over the edge points.
    const LONG edgeY = RoundPixel(g.YToPixel(5));
    EXPECT_TRUE(Near(img, p.left, edgeY, kAxis, 30)) << PixelText(img, p.left, edgeY);
  }
}

// With a range that spans zero, the labels stay at the plot's edges and no
// label pixel lies inside the plot, while the axis line stays on the zero
// line.
TEST_F(ChartWindowTest, LabelsStayOutOfThePlotWhenARangeSpansZero) {
  CChartModel& m = m_panel->Model();
  for (bool automatic : {false, true}) {
    m.ApplySettings(LabelSettings(automatic));
    m.Plot().AxisX().SetTitle("时间 t (s)");
    m.Plot().AxisY().SetTitle("速度 v (m/s)");
    struct Range {
      double x0, x1, y0, y1;
    };
    for (const Range& r : {Range{0, 10, -2, 2}, Range{-5, 5, 0, 100}, Range{-1e-6, 1e-6, -3e7, 2e7}}) {
      SCOPED_TRACE(testing::Message() << "X " << r.x0 << ".." << r.x1 << ", Y " << r.y0 << ".."
                                      << r.y1 << (automatic ? ", automatic margins" : ""));
      m.Plot().AxisX().SetRange(r.x0, r.x1);
      m.Plot().AxisY().SetRange(r.y0, r.y1);
      Settle();
      const wxImage img = m_panel->BackBuffer().ConvertToImage();
      const CChartGeometry g = CChartGeometry::ForControl(m);
      const TChartRect& p = g.Plot();
      const TChartRect inside{p.left + 1, p.top + 1, p.right - 1, p.bottom - 1};
      EXPECT_EQ(CountNear(img, inside, kLabel, 100), 0);
      EXPECT_GT(CountNear(img, TChartRect{p.left, p.bottom + 1, p.right, g.Area().bottom}, kLabel), 20);
      EXPECT_GT(CountNear(img, TChartRect{g.Area().left, p.top, p.left - 1, p.bottom}, kLabel), 20);
      // The axis lines on the zero lines, where a user grabs them.
      const LONG y0 = g.XAxisLine(), x0 = g.YAxisLine();
      if (r.y0 < 0) {
        EXPECT_GT(CountNear(img, TChartRect{p.left + 10, y0, p.right - 10, y0}, kAxis, 30), p.Width() / 2);
      }
      if (r.x0 < 0) {
        EXPECT_GT(CountNear(img, TChartRect{x0, p.top + 10, x0, p.bottom - 10}, kAxis, 30), p.Height() / 2);
      }
    }
  }
}

// A small control with the shipped (automatic) margins: every label and
// title inside the control, and the plot most of it.
TEST_F(ChartWindowTest, SmallControlKeepsEveryLabelInside) {
  CChartModel& m = m_panel->Model();
  ASSERT_TRUE(m_panel->LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/chart.kcfg"));
  TChartSettings s = m.Settings();
  s.text = kLabel;
  s.axis = kAxis;
  m.ApplySettings(s);
  m.SetBorder(FALSE);
  m_frame->SetClientSize(480, 320);
  ASSERT_TRUE(WaitFor([&] { return m_panel->GetClientSize() == wxSize(480, 320); }));
  m.Plot().AxisX().SetTitle("时间 t (s)");
  m.Plot().AxisY().SetTitle("位移 x (m)");
  m.Plot().AxisY2().SetTitle("速度 v (m/s)");
  m.Plot().AxisY2().SetVisible(TRUE);
  struct Range {
    double x0, x1, y0, y1;
  };
  for (const Range& r : {Range{0, 2e7, -2.5e-6, 2.5e-6}, Range{-1.5, 3, 1.2345e7 - 1, 1.2345e7 + 1},
                         Range{0, 10, -20000000, 0}}) {
    SCOPED_TRACE(testing::Message() << "X " << r.x0 << ".." << r.x1 << ", Y " << r.y0 << ".." << r.y1);
    m.Plot().AxisX().SetRange(r.x0, r.x1);
    m.Plot().AxisY().SetRange(r.y0, r.y1);
    m.Plot().AxisY2().SetRange(r.y0, r.y1);
    Settle();
    const wxImage img = m_panel->BackBuffer().ConvertToImage();
    ASSERT_EQ(img.GetSize(), wxSize(480, 320));
    // Nothing of a label in the control's outermost pixels (a cut label
    // would run into them).
    const int edge = CountNear(img, TChartRect{0, 0, 479, 1}, kLabel, 100) +
                     CountNear(img, TChartRect{0, 318, 479, 319}, kLabel, 100) +
                     CountNear(img, TChartRect{0, 0, 1, 319}, kLabel, 100) +
                     CountNear(img, TChartRect{478, 0, 479, 319}, kLabel, 100);
    EXPECT_EQ(edge, 0);
    // The plot rectangle read back is the one drawn: its frame lies there,
    // and no label is inside it.
    const CChartGeometry g = CChartGeometry::ForControl(m);
    const TChartRect& p = g.Plot();
    EXPECT_GT(CountNear(img, TChartRect{p.left, p.top, p.right, p.top}, kAxis, 30), p.Width() - 2);
    EXPECT_EQ(CountNear(img, TChartRect{p.left + 1, p.top + 1, p.right - 1, p.bottom - 1}, kLabel, 100), 0);
  }
  // As the chart window shows it (the second Y axis hidden, two titles),
  // the plot takes two thirds of the control (58 % with the fixed margins).
  m.Plot().AxisY2().SetVisible(FALSE);
  m.Plot().AxisX().SetRange(0, 10);
  m.Plot().AxisY().SetRange(-1.5, 1.5);
  Settle();
  const TChartRect p = CChartGeometry::ForControl(m).Plot();
  const CChartMargins& mm = m.Plot().Margins();
  EXPECT_GT(static_cast<double>(p.Width()) * p.Height(), 0.65 * 480 * 320)
      << mm.GetTop() << " " << mm.GetBottom() << " " << mm.GetLeft() << " " << mm.GetRight();
  // Printing measures at the print's scale: twice the size, everything
  // inside the printed rectangle.
  wxBitmap page(1100, 760, 24);
  {
    wxMemoryDC dc(page);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    wxFont big(wxFontInfo(18).FaceName("Sans"));
    ASSERT_TRUE(m_panel->Print(dc, 50, 50, 960, 640, 2.0));
  }
  const wxImage printed = page.ConvertToImage();
  EXPECT_GT(CountNear(printed, TChartRect{50, 50, 1009, 689}, kLabel, 100), 100);
  EXPECT_EQ(CountNear(printed, TChartRect{50, 50, 1009, 51}, kLabel, 100) +
                CountNear(printed, TChartRect{50, 688, 1009, 689}, kLabel, 100) +
                CountNear(printed, TChartRect{50, 50, 51, 689}, kLabel, 100) +
                CountNear(printed, TChartRect{1008, 50, 1009, 689}, kLabel, 100),
            0);
  // A margin set by number stays as set.
  m.Plot().Margins().SetLeft(70);
  Settle();
  EXPECT_EQ(m.Plot().Margins().GetLeft(), 70);
  EXPECT_FALSE(m.Plot().Margins().GetAutoLeft());
  EXPECT_TRUE(m.Plot().Margins().GetAutoRight());
}

// The control at many sizes and X ranges with the shipped fonts and its own
// measured margins: drawn into a larger bitmap with the control's picture
// in its middle, no label pixel lies outside the control's rectangle, and
// the labels as drawn leave each other alone.
TEST_F(ChartWindowTest, LabelsStayInsideTheControlAndApartAtEverySize) {
  CChartModel& m = m_panel->Model();
  ASSERT_TRUE(m_panel->LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/chart.kcfg"));
  TChartSettings s = m.Settings();
  s.text = kLabel;
  s.axis = kAxis;
  s.gridVisible = FALSE;
  s.background = kPlot;
  m.ApplySettings(s);
  m.SetBorder(FALSE);
  m.Plot().AxisX().SetTitle("t (s)");
  m.Plot().AxisY().SetTitle("x (m)");
  m.Plot().AxisY().SetRange(-2.5e-6, 2.5e-6);
  struct Range {
    double min, max;
  };
  const wxSize sizes[] = {{180, 130}, {260, 170}, {333, 211}, {480, 320}, {641, 419}};
  const Range ranges[] = {{0, 1e7}, {0, 2e7}, {1.2345e7 - 1, 1.2345e7 + 1}, {-1e-6, 1e-6},
                          {0, 99999}, {-5e5, 1e6}, {1234567, 1234667}};
  constexpr int kOut = 40;
  for (const wxSize& size : sizes) {
    m_frame->SetClientSize(size);
    ASSERT_TRUE(WaitFor([&] { return m_panel->GetClientSize() == size; }));
    for (const Range& r : ranges) {
      SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << ", X " << r.min << ".." << r.max);
      m.Plot().AxisX().SetRange(r.min, r.max);
      Settle();
      // The screen's margins, measured by the control; the same picture
      // kOut pixels into a larger bitmap, without measuring again.
      wxBitmap big(size.x + 2 * kOut, size.y + 2 * kOut, 24);
      const CChartGeometry g = CChartGeometry::ForTarget(
          m, TChartRect{kOut, kOut, kOut + size.x, kOut + size.y}, 1.0);
      std::vector<TChartLabel> labels;
      {
        wxMemoryDC dc(big);
        dc.SetBackground(wxBrush(wxColour(0, 0, 0)));
        dc.Clear();
        CChartRenderer::Draw(dc, m, g);
        labels = CChartRenderer::Labels(dc, m, g);
      }
      const wxImage img = big.ConvertToImage();
      int outside = 0;
      for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
          const bool in = x >= kOut && x < kOut + size.x && y >= kOut && y < kOut + size.y;
          if (!in && Near(img, x, y, kLabel, 100)) ++outside;
        }
      EXPECT_EQ(outside, 0) << "label pixels outside the control";
      ASSERT_GE(labels.size(), 2u);
      for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
          const TChartRect& a = labels[i].box;
          const TChartRect& b = labels[j].box;
          EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
              << "\"" << labels[i].text << "\" over \"" << labels[j].text << "\"";
        }
      // Every label pixel drawn lies in one of the label boxes or in a title.
      const TChartRect& p = g.Plot();
      int stray = 0;
      for (int y = p.bottom + 1; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
          if (!Near(img, x, y, kLabel, 100)) continue;
          bool boxed = y >= g.Area().bottom - 20;  // the X title's row
          for (const TChartLabel& l : labels) boxed = boxed || l.box.Contains(x, y);
          if (x < p.left - 7 - 1 && x < g.Area().left + 22) boxed = true;  // the Y title
          stray += !boxed;
        }
      EXPECT_EQ(stray, 0);
    }
  }
}

// With both Y axes shown only the first draws its horizontal grid lines;
// the second has them while the first is hidden.
TEST_F(ChartWindowTest, TwoYAxesDrawTheFirstGridOnly) {
  CChartModel& m = m_panel->Model();
  TChartSettings s = LabelSettings(false);
  s.gridVisible = TRUE;
  s.grid = RGB(255, 0, 255);
  s.gridStyle = CHART_GRID_SOLID;
  m.ApplySettings(s);
  m.Plot().AxisX().SetGridVisible(FALSE);
  m.Plot().AxisY().SetRange(0, 10);
  m.Plot().AxisY().SetTickStep(2);  // rows at 0, 2, ..., 10
  m.Plot().AxisY2().SetVisible(TRUE);
  m.Plot().AxisY2().SetRange(0, 7);
  m.Plot().AxisY2().SetTickStep(1);  // rows at 1/7, 2/7, ... of the height
  auto gridRows = [&] {
    Settle();
    const wxImage img = m_panel->BackBuffer().ConvertToImage();
    const CChartGeometry g = CChartGeometry::ForControl(m);
    const TChartRect& p = g.Plot();
    std::vector<LONG> rows;
    const LONG x = (p.left + p.right) / 2;
    for (LONG y = p.top + 1; y < p.bottom; ++y)
      if (Near(img, x, y, RGB(255, 0, 255), 60)) rows.push_back(y);
    return std::make_pair(rows, g);
  };
  auto [rows, g] = gridRows();
  std::vector<LONG> expected;
  for (double v : {8.0, 6.0, 4.0, 2.0}) expected.push_back(RoundPixel(g.YToPixel(v)));
  EXPECT_EQ(rows, expected);
  m.Plot().AxisY().SetVisible(FALSE);
  auto [rows2, g2] = gridRows();
  expected.clear();
  for (double v = 6; v >= 1; --v) expected.push_back(RoundPixel(g2.Y2ToPixel(v)));
  EXPECT_EQ(rows2, expected);
}

// Points lie at their unrounded positions: a thin line half-way between two
// pixel rows colours both rows alike; one on a row's centre colours it.
TEST_F(ChartWindowTest, CurvesArePlacedBetweenPixels) {
  TChartSettings s;
  s.gridVisible = FALSE;
  CChartModel& m = m_panel->Model();
  m.ApplySettings(s);
  m.Plot().AxisX().SetRange(0, 10);
  CChartData& d = m.SeriesGroup(1)->Data();
  d.SetCapacity(1, 2);
  d.SetXValue(1, 1, 1);
  d.SetXValue(1, 2, 9);
  d.SetPointCount(1, 2);
  d.Series(1)->Line().SetColor(RGB(0, 0, 0));
  // Y from 0 to the plot's height in pixels: one Y unit is one pixel.
  m.Plot().AxisY().SetRange(0, CChartGeometry::ForControl(m).Plot().Height());
  const CChartGeometry g = CChartGeometry::ForControl(m);
  const LONG x = RoundPixel(g.XToPixel(5));
  for (double y : {100.0, 100.5}) {
    d.SetYValue(1, 1, y);
    d.SetYValue(1, 2, y);
    const wxImage img = m_panel->RenderBitmap().ConvertToImage();
    const int row = RoundPixel(g.YToPixel(100));  // the pixel of y 100
    const int above = img.GetRed(x, row - 1), on = img.GetRed(x, row);
    if (y == 100.0) {
      EXPECT_LT(on, 60) << "a line on a pixel's centre fills it";
      EXPECT_GT(above, 200);
    } else {
      EXPECT_NEAR(on, above, 40) << "half-way: both rows half covered";
      EXPECT_GT(on, 60);
      EXPECT_LT(on, 200);
    }
  }
}

TEST_F(ChartWindowTest, SuspendedDrawingKeepsTheLastPicture) {
  TwoCurvesWithGaps();
  Settle();
  const unsigned long full = m_panel->GetFullDrawCount();
  m_panel->SetDrawingSuspended(TRUE);
  m_panel->Plot().AxisY().SetRange(0, 20);
  m_panel->RedrawNow();
  wxTheApp->Yield(true);
  EXPECT_EQ(m_panel->GetFullDrawCount(), full);
  m_panel->SetDrawingSuspended(FALSE);
  Settle();
  EXPECT_EQ(m_panel->GetFullDrawCount(), full + 1);
  EXPECT_TRUE(m_panel->CopyToClipboard());
}

}  // namespace
