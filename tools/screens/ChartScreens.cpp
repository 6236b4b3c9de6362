// The chart control on its own, with two curves and a fitted line.
#include <cmath>

#include "ScreenCase.h"
#include "platform/chart/ChartPanel.h"

namespace {

wxWindow* MakeChart(wxFrame* frame) {
  auto* panel = new CChartPanel(frame);
  CChartPlot& plot = panel->Plot();
  plot.AxisX().SetRange(0, 10);
  plot.AxisY().SetRange(-1.5, 1.5);
  plot.AxisX().SetTitle("t(s)");
  plot.AxisY().SetTitle("U(V)");
  CChartData& data = panel->SeriesGroup(1)->Data();
  data.SetSeriesCount(2);
  data.SetCapacity(1, 101);
  // Point numbers start at 1, so x is (i - 1) * 0.1: i = 1 gives 0 and i = 101 gives 10, the two
  // ends of the X axis range. The capacity, the loop bound and the point count all hold the same
  // 101 and must change together.
  for (LONG i = 1; i <= 101; ++i) {
    const double x = (i - 1) * 0.1;
    data.SetXValue(1, i, x);
    data.SetYValue(1, i, std::sin(x));
    data.SetYValue(2, i, 0.5 * std::cos(x));
  }
  data.SetPointCount(1, 101);
  panel->SeriesGroup(1)->Series(1)->Line().SetColor(RGB(255, 0, 0));
  panel->SeriesGroup(1)->Series(2)->Line().SetColor(RGB(0, 0, 255));
  panel->SeriesGroup(1)->Series(2)->Marker().SetStyle(CHART_MARK_SQUARE);
  return panel;
}

const CScreenCaseRegistrar g_chart("chart-panel", wxSize(500, 360), &MakeChart);

}  // namespace
