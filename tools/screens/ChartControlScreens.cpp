// The chart control with the shipped settings, in the cases a user meets:
// gaps and lone samples, ranges that change sign on either axis, tiny and
// huge ranges, a small control, and a long live run of four curves.
#include <cmath>
#include <string>

#include "ScreenCase.h"
#include "platform/chart/ChartPanel.h"
#include "vantrel_source_dir.h"

namespace {

constexpr COLORREF kColours[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0),
                                  RGB(160, 0, 160)};

CChartPanel* MakePanel(wxFrame* frame) {
  auto* panel = new CChartPanel(frame);
  panel->LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/chart.kcfg");
  // As the chart window sets it up: no frame, the second Y axis hidden.
  panel->SetBorder(FALSE);
  panel->Plot().AxisY2().SetVisible(FALSE);
  return panel;
}

// Curves of `count` points with X from x0 in steps of dx; value(curve, x)
// gives Y (kChartMissing for a gap).
template <class F>
void Fill(CChartPanel* panel, int curves, LONG count, double x0, double dx, F value) {
  CChartData& d = panel->SeriesGroup(1)->Data();
  d.SetDrawingSuspended(TRUE);
  d.SetSeriesCount(curves);
  d.SetCapacity(1, count);
  for (LONG i = 1; i <= count; ++i) {
    const double x = x0 + (i - 1) * dx;
    d.SetXValue(1, i, x);
    for (int c = 1; c <= curves; ++c) d.SetYValue(c, i, value(c, i, x));
  }
  d.SetPointCount(1, count);
  for (int c = 1; c <= curves; ++c) {
    d.Series(c)->Line().SetColor(kColours[(c - 1) % 4]);
    d.Series(c)->Line().SetWidth(2);
  }
  d.SetDrawingSuspended(FALSE);
}

// A cart: position and velocity over 10 s (the velocity changes sign).
wxWindow* Cart(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("位移 x (m), 速度 v (m/s)");
  plot.AxisX().SetRange(0, 10);
  plot.AxisY().SetRange(-1.5, 1.5);
  Fill(panel, 2, 201, 0, 0.05, [](int c, LONG, double t) {
    return c == 1 ? std::sin(t * 0.9) : 0.9 * std::cos(t * 0.9);
  });
  return panel;
}

// Time before a trigger: X from -2 s, so the Y axis line stands at zero.
wxWindow* BeforeTrigger(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("力 F (N)");
  plot.AxisX().SetRange(-2, 8);
  plot.AxisY().SetRange(-5, 25);
  Fill(panel, 1, 101, -2, 0.1, [](int, LONG, double t) { return t < 0 ? 0.0 : 20 * (1 - std::exp(-t)); });
  return panel;
}

// A curve of alternating gaps, and lone samples: the first, one in the
// middle and the last, each between missing values.
wxWindow* GapsAndLonePoints(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("电压 U (V)");
  plot.AxisX().SetRange(0, 20);
  plot.AxisY().SetRange(0, 10);
  Fill(panel, 2, 21, 0, 1, [](int c, LONG i, double) {
    if (c == 1) return i % 2 == 1 ? 3.0 : kChartMissing;
    return i == 1 || i == 11 || i == 21 || (i >= 5 && i <= 7) ? 7.0 : kChartMissing;
  });
  CChartData& d = panel->SeriesGroup(1)->Data();
  d.Series(2)->Line().SetWidth(1);
  return panel;
}

// Tiny ranges: micro-seconds against micro-volts, both changing sign on Y.
wxWindow* TinyRanges(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("t (s)");
  plot.AxisY().SetTitle("U (V)");
  plot.AxisX().SetRange(0, 1e-6);
  plot.AxisY().SetRange(-1e-6, 1e-6);
  Fill(panel, 1, 201, 0, 5e-9, [](int, LONG, double t) { return 8e-7 * std::sin(t * 2e7); });
  return panel;
}

// Huge values: X to ten million, Y near 1.2345e7 over a span of 2.
wxWindow* HugeRanges(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("n");
  plot.AxisY().SetTitle("f (Hz)");
  plot.AxisX().SetRange(0, 1e7);
  plot.AxisY().SetRange(1.2345e7 - 1, 1.2345e7 + 1);
  Fill(panel, 1, 101, 0, 1e5, [](int, LONG, double x) { return 1.2345e7 + 0.8 * std::sin(x * 1e-6); });
  return panel;
}

// A small control with both Y axes shown, long labels and three titles.
wxWindow* SmallControl(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("位移 x (m)");
  plot.AxisY2().SetTitle("速度 v (m/s)");
  plot.AxisY2().SetVisible(TRUE);
  plot.AxisX().SetRange(-1.5, 3);
  plot.AxisY().SetRange(-2e7, 2e7);
  plot.AxisY2().SetRange(-2.5e-6, 2.5e-6);
  Fill(panel, 1, 91, -1.5, 0.05, [](int, LONG, double t) { return 1.5e7 * std::sin(t * 2); });
  return panel;
}

// A live run: four curves of 40000 points, as the redraw benchmark draws.
wxWindow* LiveRun(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("x (m)");
  plot.AxisX().SetRange(0, 450);
  plot.AxisY().SetRange(-2, 2);
  Fill(panel, 4, 40000, 0, 0.01, [](int c, LONG i, double t) {
    return std::sin(t * (0.3 + 0.2 * c)) * (1 + 0.1 * c) + 0.05 * std::sin((i - 1) * 1.7);
  });
  return panel;
}

// A smooth steep curve with few points: drawn at sub-pixel positions.
wxWindow* SteepCurve(wxFrame* frame) {
  CChartPanel* panel = MakePanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetTitle("时间 t (s)");
  plot.AxisY().SetTitle("x (m)");
  plot.AxisX().SetRange(0, 10);
  plot.AxisY().SetRange(-1.2, 1.2);
  Fill(panel, 2, 401, 0, 0.025, [](int c, LONG, double t) {
    return c == 1 ? std::sin(t * 3) : 0.5 * std::sin(t * 12);
  });
  panel->SeriesGroup(1)->Series(2)->Line().SetWidth(1);
  return panel;
}

const CScreenCaseRegistrar g_cart("chart-control-cart", wxSize(1000, 700), &Cart);
const CScreenCaseRegistrar g_trigger("chart-control-before-trigger", wxSize(640, 420), &BeforeTrigger);
const CScreenCaseRegistrar g_gaps("chart-control-gaps-lone-points", wxSize(640, 420), &GapsAndLonePoints);
const CScreenCaseRegistrar g_tiny("chart-control-tiny-ranges", wxSize(640, 420), &TinyRanges);
const CScreenCaseRegistrar g_huge("chart-control-huge-ranges", wxSize(640, 420), &HugeRanges);
const CScreenCaseRegistrar g_small("chart-control-480x320", wxSize(480, 320), &SmallControl);
const CScreenCaseRegistrar g_live("chart-control-live-4x40000", wxSize(800, 600), &LiveRun);
const CScreenCaseRegistrar g_steep("chart-control-steep-curves", wxSize(640, 420), &SteepCurve);

}  // namespace
