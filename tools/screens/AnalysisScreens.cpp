// The chart's analysis tools and result windows: a chart with a selected
// region, the examine cursor and a tangent; a chart with a fitted curve;
// the readout, integral, statistics and fitted-curve windows.
#include <cmath>
#include <memory>

#include "ScreenCase.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/StyleSlots.h"
#include "fit/FitModel.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/LabChart.h"

namespace {

// A chart over a new group: time 0 .. 4 s and a falling body's distance
// (or a damped swing), 41 rows.
CLabChart* MakeAnalysisChart(wxFrame* frame, bool swing) {
  RegisterSerialClasses();
  ResetStyleSlots();
  LoadFitModelNames();  // the model names follow the interface language
  CDataGroup* group = NewScreenGroup();
  // Adds one column to the group and returns a raw pointer for filling it. The group owns the item
  // from AddItem on, so the pointer must not be deleted here.
  auto add = [group](int type, const char* symbol, const char* unit) {
    CDataItem* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    if (*unit) item->SetUnit(unit);
    return item;
  };
  CDataItem* time = add(DT_TIME, "t", "s");
  CDataItem* y = swing ? add(DT_SENSOR, "x", "cm") : add(DT_SENSOR, "s", "m");
  // Held over the whole loop, so that code taking the same lock finds both columns with all 41
  // rows and never a time without its value.
  theDataLock.Lock();
  for (int r = 0; r <= 40; ++r) {
    const double t = r * 0.1;
    time->AppendValue(t);
    const double noise = 0.15 * std::sin(r * 7.3);  // a measured curve is not smooth
    // The swing stays within about -2.65 .. 3.65 cm; the fall ends near 0.2 + 2 + 19.6 = 21.8 m at
    // t = 4, with noise of at most 0.3 m.
    y->AppendValue(swing ? 3.0 * std::sin(2.4 * t + 0.3) + 0.5 + noise : 0.2 + 0.5 * t + 1.225 * t * t + 2 * noise);
  }
  theDataLock.Unlock();
  time->SetValueRange(0, 4);
  double lo = 0, hi = 0;
  // The noise moves the extremes, so the Y range is taken from the stored values and has to follow
  // the loop; X is known to be 0 .. 4.
  y->GetMinMax(lo, hi);
  y->SetValueRange(lo, hi);
  CLabChart* chart = new CLabChart(0);
  const wxSize size = frame->GetClientSize();
  chart->Create(wxRect(0, 0, size.x, size.y), frame, 1000);
  chart->RemoveAllItems();
  chart->SetXItem(time);
  chart->ShowYItem(y, TRUE);
  chart->ZoomToData(3);
  chart->Show();
  chart->GetChart().GetControl()->Update();
  return chart;
}

// A band over X a..b (data units) through the mouse handlers.
void SelectRegion(CLabChart* chart, double a, double b, double ya, double yb) {
  // The modes come before the mouse calls, which act by them. They stay set on return: FitChart
  // puts them back itself.
  chart->SetDragMode(FALSE);
  chart->SetRegionMode(TRUE);
  CChartSeriesGroup* group = chart->GetChart().GetSeriesGroup(1);
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The handlers take pixels, so both corners are converted first, at the axis ranges of the
  // moment; the chart must already have its size and ranges.
  group->DataToPixel(a, ya, x1, y1);
  group->DataToPixel(b, yb, x2, y2);
  chart->OnControlMouseDown(x1, y1);
  chart->OnControlMouseMove(x2, y2);
  chart->OnControlMouseUp(x2, y2);
}

// Makes the chart, selects a band and fits it through FitCurve, with the model answered in code
// rather than by a user.
CLabChart* FitChart(wxFrame* frame, bool swing) {
  CLabChart* chart = MakeAnalysisChart(frame, swing);
  const double h = chart->GetYMax() - chart->GetYMin();
  // The X edges fall midway between samples, so pixel rounding cannot move a row in or out: 0.55
  // .. 3.45 covers t = 0.6 to 3.4, 29 rows. The Y corners lie a tenth of the height inside the
  // axis.
  SelectRegion(chart, 0.55, 3.45, chart->GetYMax() - 0.1 * h, chart->GetYMin() + 0.1 * h);
  const int model = swing ? FIT_SINE : FIT_QUADRATIC;
  CLabChart::SetFitDialog([model](CLabChart*, int, int, int, CLabChart::TFitChoice& c) {
    c.nModel = model;
    return TRUE;
  });
  chart->FitCurve();
  // The hook is static and shared by all charts; left in place it would answer for later cases
  // too.
  CLabChart::SetFitDialog({});
  chart->SetDragMode(TRUE);
  chart->SetRegionMode(FALSE);
  // One second wider than the data on each side, set only after the band has been picked and
  // fitted.
  chart->SetXRange(-1, 5);
  return chart;
}

const CScreenCaseRegistrar g_tools("chart-analysis-tools", wxSize(720, 480), [](wxFrame* frame) -> wxWindow* {
  CLabChart* chart = MakeAnalysisChart(frame, true);
  SelectRegion(chart, 0.8, 2.6, 3.0, -2.0);
  chart->SetTangentMode(TRUE);
  chart->ToggleExamine();
  chart->ExaminePoint(12);
  return chart;
});

const CScreenCaseRegistrar g_fitted("chart-fit-curves", wxSize(720, 480), [](wxFrame* frame) -> wxWindow* {
  return FitChart(frame, false);
});

const CScreenCaseRegistrar g_readout("chart-readout", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CLabChart* chart = MakeAnalysisChart(frame, true);
  chart->ToggleExamine();
  chart->SetTangentMode(TRUE);
  chart->ExaminePoint(12);
  // The pictured window is the readout, not the chart that feeds it.
  return chart->GetReadout().GetWindow();
});

const CScreenCaseRegistrar g_integral("chart-integral", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CLabChart* chart = MakeAnalysisChart(frame, true);
  SelectRegion(chart, 0.45, 2.05, 3.0, -2.0);
  chart->ShowIntegral();
  // back() on an empty list is undefined, so a chart that made no window gives null; otherwise the
  // newest one is pictured.
  return chart->GetInfoWindows().empty() ? nullptr : chart->GetInfoWindows().back()->GetWindow();
});

const CScreenCaseRegistrar g_statistics("chart-statistics", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CLabChart* chart = MakeAnalysisChart(frame, true);
  chart->ShowStatistics();
  return chart->GetInfoWindows().empty() ? nullptr : chart->GetInfoWindows().back()->GetWindow();
});

const CScreenCaseRegistrar g_fitText("chart-fit-text", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  CLabChart* chart = FitChart(frame, true);
  return chart->GetFitCurves().empty() ? nullptr : chart->GetFitCurves().back()->GetWnd().GetWindow();
});

}  // namespace
