// The chart's analysis tools, result windows and fitted curves in a real
// frame: mouse events reach the chart control as the toolkit sends them.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "pages/gui/ChartCommands.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/LabChart.h"
#include "platform/win/Profile.h"
#include "support/LabWindowTest.h"
#include "support/PageStandIns.h"

namespace {

class CStubPage : public standin::CPage {
 public:
  void RemoveWindow(CLabWnd* pWnd) override { pWnd->Destroy(); }
  CStubPage() { m_title = "test"; }
};

class CRecordingMessages : public IMessageService {
 public:
  int Show(const std::string& text, UINT type) override {
    m_texts.push_back(text);
    m_types.push_back(type);
    return IDOK;
  }
  std::vector<std::string> m_texts;
  std::vector<UINT> m_types;
};

class ChartAnalysisTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    if (IsSkipped()) return;
    ResetStringTable();
    UseProfile("chart_analysis_profile.ini");
    SetMessageService(&m_messages);
    theApp.SetRunState(0);
    UseLiveGroup();
    m_frame = wxtest::ShowFrame("chart", wxSize(800, 600));
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    CLabChart::SetCurveChooser({});
    CLabChart::SetFitDialog({});
    LabWindowTest::TearDown();
  }

  // A recorded column of `n` rows, value f(row).
  CDataItem* Record(const char* symbol, const char* unit, int n, const std::function<double(int)>& f) {
    CDataItem* item = AddColumn(DT_SENSOR, symbol, unit, TRUE);
    theDataLock.Lock();
    for (int r = 0; r < n; ++r) item->AppendValue(f(r));
    theDataLock.Unlock();
    double lo = 0, hi = 0;
    item->GetMinMax(lo, hi);
    item->SetValueRange(lo, hi);
    return item;
  }

  CLabChart* MakeChart(CDataItem* x, const std::vector<CDataItem*>& ys) {
    CLabChart* chart = new CLabChart(0);
    chart->SetOwnerPage(&m_page);
    EXPECT_TRUE(chart->Create(wxRect(0, 0, 800, 600), m_frame, 1000));
    chart->Show();
    chart->RemoveAllItems();
    if (x != nullptr) chart->SetXItem(x);
    for (CDataItem* y : ys) chart->ShowYItem(y, TRUE);
    wxtest::RunLoop(30);
    chart->GetChart().GetControl()->Update();
    return chart;
  }

  // Mouse events as the toolkit delivers them to the control.
  void Mouse(CLabChart* chart, wxEventType type, LONG x, LONG y, bool down) {
    CChartPanel* control = chart->GetChart().GetControl();
    wxMouseEvent e(type);
    e.SetEventObject(control);
    e.SetPosition(wxPoint(x, y));
    e.m_leftDown = down;
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP) e.SetId(control->GetId());
    control->GetEventHandler()->ProcessEvent(e);
  }
  void Drag(CLabChart* chart, LONG x0, LONG y0, LONG x1, LONG y1) {
    Mouse(chart, wxEVT_LEFT_DOWN, x0, y0, true);
    Mouse(chart, wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2, true);
    Mouse(chart, wxEVT_MOTION, x1, y1, true);
    Mouse(chart, wxEVT_LEFT_UP, x1, y1, false);
  }
  // One motion only: with the shipped settings the margins are measured
  // from the tick labels, so a pan's first step can move the plot's edges
  // and the second step would scale by the new width.
  void DragInOneStep(CLabChart* chart, LONG x0, LONG y0, LONG x1, LONG y1) {
    Mouse(chart, wxEVT_LEFT_DOWN, x0, y0, true);
    Mouse(chart, wxEVT_MOTION, x1, y1, true);
    Mouse(chart, wxEVT_LEFT_UP, x1, y1, false);
  }

  TChartRect Plot(CLabChart* chart) { return chart->GetChart().GetPlotRect(); }
  CChartData& Fits(CLabChart* chart) { return chart->GetChart().GetSeriesGroup(2)->Data(); }

  CStubPage m_page;
  CRecordingMessages m_messages;
};

TEST_F(ChartAnalysisTest, ADragPansAndAnAxisDragStretches) {
  CDataItem* x = Record("x", "", 11, [](int r) { return r * 10.0; });
  CDataItem* y = Record("y", "", 11, [](int r) { return r * 1.0; });
  CLabChart* chart = MakeChart(x, {y});
  // Selected by an earlier click: the first press on a chart selects it,
  // and its control moves inside the selection border.
  chart->SetSelected(TRUE);
  wxtest::RunLoop(20);
  chart->GetChart().GetControl()->Update();
  chart->SetXRange(0, 100);
  chart->SetYRange(0, 10);
  const TChartRect p = Plot(chart);
  const LONG cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
  DragInOneStep(chart, cx, cy, cx + 50, cy - 40);
  const double dx = 50.0 * 100 / p.Width(), dy = 40.0 * 10 / p.Height();
  EXPECT_NEAR(chart->GetXMin(), -dx, 1e-9);
  EXPECT_NEAR(chart->GetXMax(), 100 - dx, 1e-9);
  EXPECT_NEAR(chart->GetYMin(), -dy, 1e-9);
  EXPECT_NEAR(chart->GetYMax(), 10 - dy, 1e-9);

  // A press within 7 pixels of the X axis line stretches instead; dragging
  // toward the left edge enlarges X max, X min stays.
  chart->SetXRange(0, 100);
  chart->SetYRange(0, 10);
  const LONG start = p.left + p.Width() / 2;
  Drag(chart, start, p.bottom - 5, p.left + p.Width() / 4, p.bottom - 5);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), 0);
  EXPECT_NEAR(chart->GetXMax(), 200, 1.0);
  EXPECT_DOUBLE_EQ(chart->GetYMin(), 0);
  // Dragging past the left edge and back never collapses the axis.
  Drag(chart, start, p.bottom - 5, p.left - 30, p.bottom - 5);
  Drag(chart, p.left + 1, p.bottom - 5, p.right, p.bottom - 5);
  EXPECT_GT(chart->GetXMax(), chart->GetXMin());
}

TEST_F(ChartAnalysisTest, ABandAndZoomInSetTheSelectedLimitsAndGiveTheRows) {
  CDataItem* x = Record("x", "", 11, [](int r) { return r * 1.0; });
  CDataItem* y = Record("y", "", 11, [](int r) { return r * r * 0.1; });
  CLabChart* chart = MakeChart(x, {y});
  chart->SetXRange(0, 10);
  chart->SetYRange(0, 10);
  ASSERT_TRUE(RouteChartCommand(chart, ID_ANALYSIS_REGION));
  EXPECT_TRUE(chart->IsRegionMode());
  EXPECT_FALSE(chart->IsDragMode());
  BOOL enable = FALSE, check = FALSE;
  UpdateChartCommand(chart, ID_ANALYSIS_REGION, enable, check);
  EXPECT_TRUE(check);

  const TChartRect p = Plot(chart);
  auto px = [&](double v) { return static_cast<LONG>(std::lround(p.left + v * p.Width() / 10.0)); };
  auto py = [&](double v) { return static_cast<LONG>(std::lround(p.bottom - v * p.Height() / 10.0)); };
  // Drawn from right to left: the band from X 6.5 to 2.5.
  Drag(chart, px(6.5), py(8), px(2.5), py(2));
  const TChartSelection& sel = chart->GetSelection();
  ASSERT_TRUE(sel.Exists());
  EXPECT_NEAR(sel.x1, 6.5, 0.05);
  EXPECT_NEAR(sel.x2, 2.5, 0.05);
  int first = -1, last = -1;
  ASSERT_TRUE(chart->GetSelectionRange(first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 6);

  const TChartSelection kept = sel;
  RouteChartCommand(chart, ID_ANALYSIS_ZOOMIN);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), kept.x2);
  EXPECT_DOUBLE_EQ(chart->GetXMax(), kept.x1);
  EXPECT_DOUBLE_EQ(chart->GetYMin(), kept.y2);
  EXPECT_DOUBLE_EQ(chart->GetYMax(), kept.y1);
  EXPECT_FALSE(chart->GetSelection().Exists());

  // Without a selection the visible X range gives the rows; zoom to the data.
  RouteChartCommand(chart, ID_ANALYSIS_ZOOMALL);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), -1);
  EXPECT_DOUBLE_EQ(chart->GetXMax(), 11);
  EXPECT_DOUBLE_EQ(chart->GetYMin(), -1);
  EXPECT_DOUBLE_EQ(chart->GetYMax(), 11);
  ASSERT_TRUE(chart->GetSelectionRange(first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 10);
  RouteChartCommand(chart, ID_ANALYSIS_ZOOMOUT);
  EXPECT_DOUBLE_EQ(chart->GetXMin(), -7);
  EXPECT_DOUBLE_EQ(chart->GetXMax(), 17);

  // Back to drag mode: the selection is cleared.
  RouteChartCommand(chart, ID_ANALYSIS_REGION);
  UpdateChartCommand(chart, ID_ANALYSIS_REGION, enable, check);
  EXPECT_FALSE(check);
  EXPECT_FALSE(chart->IsRegionMode());
}

TEST_F(ChartAnalysisTest, TheExamineCursorFollowsTheNearestPointAndTheTangentItsSlope) {
  CDataItem* x = Record("t", "s", 50, [](int r) { return r * 0.1; });
  CDataItem* y = Record("F", "N", 50, [](int r) { return 2.0 * r * 0.1; });
  CLabChart* chart = MakeChart(x, {y});
  chart->SetXRange(0, 4.9);
  RouteChartCommand(chart, ID_ANALYSIS_EXAMINE);
  ASSERT_TRUE(chart->IsExamineMode());
  ASSERT_NE(chart->GetReadout().GetWindow(), nullptr);
  EXPECT_EQ(chart->GetReadout().GetTitle(), "查看");
  EXPECT_TRUE(chart->GetChart().GetCursorX()->GetVisible());

  LONG px = 0, py = 0;
  ASSERT_TRUE(chart->GetChart().GetSeriesGroup(1)->DataToPixel(1.1, 2.2, px, py));
  Mouse(chart, wxEVT_MOTION, px + 1, py - 20, false);
  EXPECT_EQ(chart->GetReadout().GetText().rfind("序号：12\r\nF: ", 0), 0u) << chart->GetReadout().GetText();
  ASSERT_FALSE(m_page.m_highlights.empty());
  EXPECT_EQ(m_page.m_highlights.back(), 11);
  EXPECT_DOUBLE_EQ(chart->GetChart().GetCursorX()->GetPosition(), x->GetValue(11));

  // Tangent mode: one pair per Y column, the segment through the point
  // with the curve's slope; at the first row no slope.
  RouteChartCommand(chart, ID_ANALYSIS_TANGENT);
  ASSERT_TRUE(chart->IsTangentMode());
  EXPECT_EQ(chart->GetReadout().GetTitle(), "查看 & 切线");
  ASSERT_EQ(chart->GetTangentSeries().size(), 1u);
  const LONG s = chart->GetTangentSeries()[0];
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 2);
  chart->ExaminePoint(20);
  CChartData& fit = Fits(chart);
  const double sx1 = fit.GetXValue(s, 1), sy1 = fit.GetYValue(s, 1);
  const double sx2 = fit.GetXValue(s, 2), sy2 = fit.GetYValue(s, 2);
  EXPECT_NEAR((sy2 - sy1) / (sx2 - sx1), 2.0, 1e-9);
  EXPECT_NEAR((sx1 + sx2) / 2, x->GetValue(20), 1e-12);
  EXPECT_NE(chart->GetReadout().GetText().find("斜率"), std::string::npos);
  chart->ExaminePoint(0);
  EXPECT_NE(chart->GetReadout().GetText().find("斜率    (N/s)"), std::string::npos)
      << chart->GetReadout().GetText();
  EXPECT_DOUBLE_EQ(fit.GetXValue(s, 1), fit.GetXValue(s, 2));

  // The user closes the readout: both modes end, the pair is given back.
  chart->GetReadout().Close();
  wxtest::RunLoop(20);
  EXPECT_FALSE(chart->IsExamineMode());
  EXPECT_FALSE(chart->IsTangentMode());
  EXPECT_EQ(chart->GetReadout().GetWindow(), nullptr);
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 0);
  EXPECT_EQ(m_page.m_highlights.back(), -1);
  EXPECT_FALSE(chart->GetChart().GetCursorX()->GetVisible());
}

TEST_F(ChartAnalysisTest, IntegralAndStatisticsWindowsCheckTheChartAndStack) {
  CLabChart* empty = MakeChart(nullptr, {});
  empty->ShowIntegral();
  empty->ShowStatistics();
  ASSERT_EQ(m_messages.m_texts.size(), 2u);
  EXPECT_EQ(m_messages.m_texts[0], LoadStr(IDS_INTEGRAL_NO_CURVE));
  EXPECT_EQ(m_messages.m_texts[1], LoadStr(IDS_STATS_NO_CURVE));
  empty->Destroy();

  CDataItem* x = Record("t", "s", 11, [](int r) { return r * 1.0; });
  CDataItem* y = Record("v", "", 11, [](int r) { return r < 5 ? -1.0 : 2.0; });
  CDataItem* y2 = Record("p", "", 11, [](int r) { return r * 0.5; });
  CLabChart* chart = MakeChart(x, {y});
  chart->ShowIntegral();
  ASSERT_EQ(chart->GetInfoWindows().size(), 1u);
  CChartInfoWnd* first = chart->GetInfoWindows()[0].get();
  EXPECT_EQ(first->GetTitle(), "积分");
  EXPECT_EQ(first->GetText().rfind("区域：从第1个点到第11个点\r\n曲线：v t\r\n积分：", 0), 0u) << first->GetText();
  chart->ShowStatistics();
  ASSERT_EQ(chart->GetInfoWindows().size(), 2u);
  CChartInfoWnd* second = chart->GetInfoWindows()[1].get();
  EXPECT_EQ(second->GetTitle(), "统计");
  EXPECT_NE(second->GetText().find("\r\n平均："), std::string::npos);
  wxtest::RunLoop(30);
  const wxRect r1 = first->GetWindow()->GetScreenRect();
  const wxRect r2 = second->GetWindow()->GetScreenRect();
  EXPECT_EQ(r2.x, r1.x);
  EXPECT_GE(r2.y, r1.y + r1.height - 2) << "the second opens below the first";

  // The user closes the first: it leaves the list; the next goes below the
  // remaining last one.
  first->Close();
  wxtest::RunLoop(20);
  ASSERT_EQ(chart->GetInfoWindows().size(), 1u);
  EXPECT_EQ(chart->GetInfoWindows()[0].get(), second);
  const wxPoint next = chart->GetNextInfoWindowPos();
  EXPECT_EQ(next.y, second->GetWindow()->GetScreenRect().GetBottom() + 1);

  // Two curves: the choice is asked; cancelling shows nothing.
  chart->ShowYItem(y2, TRUE);
  int asked = 0;
  CLabChart::SetCurveChooser([&](CLabChart*) { ++asked; return -1; });
  chart->ShowIntegral();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(chart->GetInfoWindows().size(), 1u);
  CLabChart::SetCurveChooser([&](CLabChart*) { return 1; });
  chart->ShowIntegral();
  ASSERT_EQ(chart->GetInfoWindows().size(), 2u);
  EXPECT_NE(chart->GetInfoWindows()[1]->GetText().find("曲线：p t"), std::string::npos);

  // Starting an acquisition the chart follows closes them all.
  theApp.SetRunState(1);
  chart->OnStartSampling();
  theApp.SetRunState(0);
  EXPECT_TRUE(chart->GetInfoWindows().empty());
}

TEST_F(ChartAnalysisTest, AFitOfARecordedCurveDrawsItsCurveOverTheData) {
  CDataItem* x = Record("t", "s", 41, [](int r) { return r * 0.1; });
  CDataItem* y = Record("s", "m", 41, [](int r) { const double t = r * 0.1; return 1 + 0.5 * t + 4.9 * t * t; });
  CLabChart* chart = MakeChart(x, {y});
  chart->ZoomToData(3);
  // The quadratic through the fit dialog's seam.
  CLabChart::SetFitDialog([](CLabChart*, int, int, int, CLabChart::TFitChoice& c) {
    c.nModel = FIT_QUADRATIC;
    return TRUE;
  });
  RouteChartCommand(chart, ID_ANALYSIS_FITCURVE);
  ASSERT_EQ(chart->GetFitCurves().size(), 1u);
  CFitCurve* fit = chart->GetFitCurves()[0].get();
  EXPECT_NEAR(fit->GetCoeffs()[2], 4.9, 1e-9);
  const std::string& text = fit->GetWnd().GetText();
  EXPECT_EQ(text.substr(text.size() - 15), "\r\ng=2C: 9.80000");
  CChartData& data = Fits(chart);
  EXPECT_EQ(data.GetSeriesCount(), 2);
  EXPECT_EQ(data.GetPointCount(1), CFitCurve::kCurvePoints);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 1), chart->GetXMin());
  EXPECT_DOUBLE_EQ(data.GetXValue(1, CFitCurve::kCurvePoints), chart->GetXMax());
  // The thick part stays within the fitted X range.
  for (LONG i = 1; i <= CFitCurve::kCurvePoints; ++i) {
    const double xi = data.GetXValue(2, i);
    if (xi < 0 || xi > 4) {
      EXPECT_TRUE(IsChartMissing(data.GetYValue(2, i))) << xi;
    }
  }

  // Pixels of the thin curve's red along the curve, outside the data.
  CChartPanel* control = chart->GetChart().GetControl();
  control->Refresh();
  control->Update();
  wxtest::RunLoop(30);
  const wxImage image = control->BackBuffer().ConvertToImage();
  CChartSeriesGroup* group = chart->GetChart().GetSeriesGroup(1);
  int columns = 0, red = 0;
  for (double xv = -0.35; xv <= -0.05; xv += 0.01) {
    LONG px = 0, py = 0;
    group->DataToPixel(xv, fit->Evaluate(xv), px, py);
    ++columns;
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy) {
      const int yy = py + dy;
      if (yy < 0 || yy >= image.GetHeight() || px < 0 || px >= image.GetWidth()) continue;
      found = image.GetRed(px, yy) > 200 && image.GetGreen(px, yy) < 80 && image.GetBlue(px, yy) < 80;
    }
    red += found;
  }
  // The thin curve is dashed: about a third of the columns fall on a dash,
  // depending on where the plot starts; none would mean no curve.
  EXPECT_GT(red, columns / 4) << red << " of " << columns;
  // Black over the data: the thick part at the middle of the range.
  LONG mx = 0, my = 0;
  group->DataToPixel(2.0, fit->Evaluate(2.0), mx, my);
  bool black = false;
  for (int dy = -2; dy <= 2; ++dy)
    black = black || (image.GetRed(mx, my + dy) < 60 && image.GetGreen(mx, my + dy) < 60 &&
                      image.GetBlue(mx, my + dy) < 60);
  EXPECT_TRUE(black);

  // Zooming the X axis redraws the thin curve across the new range.
  chart->SetXRange(-10, 20);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 1), -10);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, CFitCurve::kCurvePoints), 20);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 1), fit->Evaluate(-10));
  // Changed data are not fitted again.
  y->SetValue(3, 100);
  EXPECT_NEAR(fit->GetCoeffs()[2], 4.9, 1e-9);
}

// Seven pH readings every 2 mL: the sine fit once returned A = 1.9e14 and
// drew vertical lines across the chart without a word. It is refused with
// the fit's failure text and leaves no curve.
TEST_F(ChartAnalysisTest, ASineFitThatCannotDescribeTheDataIsRefusedAndDrawsNothing) {
  const double pH[] = {2.5, 2.44, 2.49, 2.38, 2.5, 2.57, 2.32};
  CDataItem* v = Record("V", "mL", 7, [](int r) { return 2.0 * r; });
  CDataItem* y = Record("pH", "", 7, [&](int r) { return pH[r]; });
  CLabChart* chart = MakeChart(v, {y});
  CLabChart::SetFitDialog([](CLabChart*, int, int, int, CLabChart::TFitChoice& c) {
    c.nModel = FIT_SINE;
    return TRUE;
  });
  RouteChartCommand(chart, ID_ANALYSIS_FITCURVE);
  EXPECT_TRUE(chart->GetFitCurves().empty());
  ASSERT_EQ(m_messages.m_texts.size(), 1u);
  EXPECT_EQ(m_messages.m_texts[0], LoadStr(IDS_FIT_UNSUITABLE));
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 1);
  EXPECT_EQ(Fits(chart).GetPointCount(1), 0);
}

TEST_F(ChartAnalysisTest, AStraightLineFitCoversTheVisibleRangeThinAndTheRowsThick) {
  CDataItem* x = Record("t", "s", 30, [](int r) { return r * 1.0; });
  CDataItem* y = Record("F", "N", 30, [](int r) { return 3.0 - 0.5 * r; });
  CLabChart* chart = MakeChart(x, {y});
  chart->SetXRange(0, 29);
  ASSERT_TRUE(RouteChartCommand(chart, ID_ANALYSIS_REGION));
  const TChartRect p = Plot(chart);
  LONG x10 = 0, x20 = 0, yy = 0;
  CChartSeriesGroup* group = chart->GetChart().GetSeriesGroup(1);
  group->DataToPixel(9.8, 0, x10, yy);
  group->DataToPixel(20.2, 0, x20, yy);
  Drag(chart, x10, p.top + 10, x20, p.bottom - 10);
  RouteChartCommand(chart, ID_ANALYSIS_FITLINE);
  ASSERT_EQ(chart->GetFitCurves().size(), 1u);
  CFitCurve* fit = chart->GetFitCurves()[0].get();
  EXPECT_EQ(fit->GetWnd().GetText().rfind("区域：从第11个点到第21个点", 0), 0u) << fit->GetWnd().GetText();
  CChartData& data = Fits(chart);
  EXPECT_EQ(data.GetPointCount(1), 2);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 1), chart->GetXMin());
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 2), chart->GetXMax());
  EXPECT_DOUBLE_EQ(data.GetXValue(2, 1), 10);
  EXPECT_DOUBLE_EQ(data.GetXValue(2, 2), 20);
  EXPECT_NEAR(data.GetYValue(2, 2), 3.0 - 0.5 * 20, 1e-9);
  EXPECT_EQ(data.Series(1)->Line().GetColor(), RGB(255, 0, 0));
  EXPECT_EQ(data.Series(1)->Line().GetStyle(), CHART_LINE_DASHED);
  EXPECT_EQ(data.Series(2)->Line().GetWidth(), 4);
}

TEST_F(ChartAnalysisTest, WindowsClosedInEveryOrderAreDestroyedOnce) {
  CDataItem* x = Record("t", "s", 20, [](int r) { return r * 1.0; });
  CDataItem* y = Record("F", "N", 20, [](int r) { return std::sin(r * 0.3); });
  CLabChart* chart = MakeChart(x, {y});
  // Two fits: closing the first and fitting again reuses its pair, shown.
  chart->FitLine();
  chart->FitLine();
  ASSERT_EQ(chart->GetFitCurves().size(), 2u);
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 4);
  chart->GetFitCurves()[0]->GetWnd().Close();  // the user closes it
  wxtest::RunLoop(20);
  ASSERT_EQ(chart->GetFitCurves().size(), 1u);
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 4);
  EXPECT_EQ(Fits(chart).GetDisplay(1), CHART_SERIES_HIDDEN);
  chart->FitLine();
  ASSERT_EQ(chart->GetFitCurves().size(), 2u);
  EXPECT_EQ(chart->GetFitCurves()[1]->GetSeries(), 1);
  EXPECT_EQ(Fits(chart).GetDisplay(1), CHART_SERIES_SHOWN);
  EXPECT_EQ(Fits(chart).GetDisplay(2), CHART_SERIES_SHOWN);
  // Closing the last-slot fit drops its pair: the series count shrinks.
  chart->GetFitCurves()[0]->GetWnd().Close();
  wxtest::RunLoop(20);
  EXPECT_EQ(Fits(chart).GetSeriesCount(), 2);

  // Hiding the selection flag hides the fit windows.
  chart->ShowSelectionFlag(FALSE);
  EXPECT_FALSE(chart->GetFitCurves()[0]->GetWnd().GetWindow()->IsShown());
  chart->ShowSelectionFlag(TRUE);
  EXPECT_TRUE(chart->GetFitCurves()[0]->GetWnd().GetWindow()->IsShown());

  // Info windows, the readout and a fit open; the toolkit destroys one of
  // them itself, then the chart goes with the rest.
  chart->ShowIntegral();
  chart->ShowStatistics();
  chart->ToggleExamine();
  chart->SetTangentMode(TRUE);
  ASSERT_EQ(chart->GetInfoWindows().size(), 2u);
  chart->GetInfoWindows()[1]->GetWindow()->Destroy();
  wxtest::RunLoop(30);
  EXPECT_EQ(chart->GetInfoWindows().size(), 1u);
  chart->GetFitCurves()[0]->GetWnd().GetWindow()->Destroy();
  wxtest::RunLoop(30);
  EXPECT_TRUE(chart->GetFitCurves().empty());
  chart->FitLine();
  chart->Destroy();
  wxtest::RunLoop(30);

  // A chart whose frame goes with all its windows open.
  CLabChart* other = MakeChart(x, {y});
  other->FitLine();
  other->ShowIntegral();
  other->ToggleExamine();
}

// Tangent mode switched off after every curve was removed gives its
// segments back, so the next switch-on has one segment a curve.
TEST_F(ChartAnalysisTest, TangentSegmentsFollowTheCurvesAcrossRemoval) {
  CDataItem* x = Record("t", "s", 10, [](int r) { return r * 1.0; });
  CDataItem* y = Record("F", "N", 10, [](int r) { return r * 2.0; });
  CLabChart* chart = MakeChart(x, {y});
  chart->ToggleExamine();
  chart->SetTangentMode(TRUE);
  EXPECT_EQ(chart->GetTangentSeries().size(), 1u);
  chart->RemoveAllYItems();
  chart->SetTangentMode(FALSE);
  EXPECT_TRUE(chart->GetTangentSeries().empty());
  chart->ShowYItem(y, TRUE);
  chart->SetTangentMode(TRUE);
  EXPECT_EQ(chart->GetTangentSeries().size(), 1u);
}

TEST_F(ChartAnalysisTest, TheMenuReachesTheChartThroughTheRoutingFunction) {
  CDataItem* x = Record("t", "s", 10, [](int r) { return r * 1.0; });
  CDataItem* y = Record("F", "N", 10, [](int r) { return r * 1.0; });
  CLabChart* chart = MakeChart(x, {y});
  auto* bar = new wxMenuBar;
  auto* menu = new wxMenu;
  const UINT commands[] = {ID_ANALYSIS_EXAMINE, ID_ANALYSIS_TANGENT, ID_ANALYSIS_INTEGRAL};
  for (UINT c : commands) menu->Append(CLabWnd::ToMenuItemId(c), "x");
  bar->Append(menu, "A");
  m_frame->SetMenuBar(bar);
  m_frame->Bind(wxEVT_MENU, [chart](wxCommandEvent& e) {
    RouteChartCommand(chart, CLabWnd::FromMenuItemId(e.GetId()));
  });
  for (UINT c : commands) {
    wxCommandEvent e(wxEVT_MENU, CLabWnd::ToMenuItemId(c));
    m_frame->GetEventHandler()->ProcessEvent(e);
  }
  EXPECT_TRUE(chart->IsExamineMode());
  EXPECT_TRUE(chart->IsTangentMode());
  EXPECT_EQ(chart->GetInfoWindows().size(), 1u);
  EXPECT_FALSE(RouteChartCommand(chart, 12345));

  // The coordinate tip: the pointer's data with the spans' decimals inside
  // the plot, none outside.
  chart->SetXRange(0, 1000);
  chart->SetYRange(0, 1);
  chart->ExecuteCommand(ID_CHART_COORDHINT);
  ASSERT_TRUE(chart->IsCoordHint());
  const TChartRect p = Plot(chart);
  Mouse(chart, wxEVT_MOTION, (p.left + p.right) / 2, (p.top + p.bottom) / 2, false);
  double dx = 0, dy = 0;
  chart->GetChart().GetSeriesGroup(1)->PixelToData((p.left + p.right) / 2, (p.top + p.bottom) / 2, dx, dy);
  CChartPanel* control = chart->GetChart().GetControl();
  EXPECT_EQ(control->GetToolTipText().utf8_string(), CoordHintText(dx, dy, 1000, 1));
  EXPECT_EQ(control->GetToolTipText().utf8_string().find(','), control->GetToolTipText().utf8_string().size() - 6)
      << "no X decimals, two Y decimals";
  Mouse(chart, wxEVT_MOTION, p.left - 20, p.top - 5, false);
  EXPECT_TRUE(control->GetToolTipText().empty());

  // While an acquisition runs the tangent command is refused.
  theCollectManager.SetCollectingForTest(TRUE);
  BOOL enable = TRUE, check = FALSE;
  UpdateChartCommand(chart, ID_ANALYSIS_TANGENT, enable, check);
  EXPECT_FALSE(enable);
  EXPECT_TRUE(RouteChartCommand(chart, ID_ANALYSIS_TANGENT));
  EXPECT_TRUE(chart->IsTangentMode());
  theCollectManager.SetCollectingForTest(FALSE);
  RouteChartCommand(chart, ID_ANALYSIS_TANGENT);
  EXPECT_FALSE(chart->IsTangentMode());
}

}  // namespace
