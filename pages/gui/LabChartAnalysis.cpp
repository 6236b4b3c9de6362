// The chart's result windows: the integral and statistics windows, the
// fitted curves with their text windows, and the series pairs of series
// group 2 that fitted curves and tangents draw in.
#include <algorithm>
#include <cmath>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/ColumnAnalysis.h"
#include "data/DataItem.h"
#include "fit/FitModel.h"
#include "pages/gui/CurveFitDlg.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/LabChart.h"

namespace {

// One chooser is shared by every chart and lives until the program ends. While it tests false,
// ChooseCurve asks with CFitSelectDlg instead.
CLabChart::CurveChooser& Chooser() {
  static CLabChart::CurveChooser chooser;
  return chooser;
}

// The same arrangement for the fit dialog: Fit calls the stored function if there is one, else
// RunFitDialog.
CLabChart::FitDialog& FitDlg() {
  static CLabChart::FitDialog dialog;
  return dialog;
}

// Right and bottom are position plus size: a window at 100, 50 that is 300 wide and 200 high gives
// 100, 50, 400, 250. A wrapper without a window gives a default rectangle.
TScreenRect ScreenRectOf(CMiniWnd& wnd) {
  wxWindow* w = wnd.GetWindow();
  if (w == nullptr) return TScreenRect();
  const wxRect r = w->GetScreenRect();
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace

void CLabChart::SetCurveChooser(CurveChooser chooser) { Chooser() = std::move(chooser); }
void CLabChart::SetFitDialog(FitDialog dialog) { FitDlg() = std::move(dialog); }

// Null until the control is created, or when it has no group 2. Callers have to test the result
// each time, as fits and tangents may be set up without a control.
CChartData* CLabChart::FitData() {
  if (!m_chart.IsCreated()) return nullptr;
  CChartSeriesGroup* group = m_chart.GetSeriesGroup(2);
  return group != nullptr ? &group->Data() : nullptr;
}

// ---- analysis windows ------------------------------------------------------

void CLabChart::FreeClosed() {
  // Both lists hold objects parked by the close handlers, which could not delete them while their
  // windows were being destroyed. Each new command calls this first, so the parked objects go from
  // an ordinary call and not from inside a close callback.
  m_closedInfo.clear();
  m_closedFits.clear();
}

void CLabChart::DeleteAnalysisWindows() {
  FreeClosed();
  // Each fit frees its series pair and closes its window without calling
  // back; each info window loses its owner first, so its hook does nothing.
  std::vector<std::unique_ptr<CFitCurve>> fits = std::move(m_fitCurves);
  // The member list is empty before the local one is destroyed, so nothing can reach a
  // half-destroyed fit through the chart.
  m_fitCurves.clear();
  fits.clear();
  std::vector<std::unique_ptr<CChartInfoWnd>> infos = std::move(m_infoWnds);
  m_infoWnds.clear();
  for (auto& info : infos) {
    info->SetOwnerChart(nullptr);
    info->Close();
  }
}

// With fewer than two curves there is nothing to ask and the answer is 0. Any answer outside the
// list becomes -1, which callers take as a cancel: with 3 curves, 3 gives -1 and 2 is accepted.
int CLabChart::ChooseCurve() {
  if (m_arrYItems.size() < 2) return 0;
  const int c = Chooser() ? Chooser()(this) : CFitSelectDlg::ChooseCurveIndex(m_arrYItems, this);
  return c >= 0 && c < static_cast<int>(m_arrYItems.size()) ? c : -1;
}

// Only the newest window of each list is passed on, together with the chart's own corner. When
// both lists are empty, any is false and both rectangles keep their defaults.
wxPoint CLabChart::GetNextInfoWindowPos() {
  const bool any = !m_fitCurves.empty() || !m_infoWnds.empty();
  TScreenRect info, fit;
  if (!m_infoWnds.empty()) info = ScreenRectOf(*m_infoWnds.back());
  if (!m_fitCurves.empty()) fit = ScreenRectOf(m_fitCurves.back()->GetWnd());
  TScreenPoint chart;
  if (GetHandle() != nullptr) {
    const wxPoint p = GetScreenPosition();
    chart = {p.x, p.y};
  }
  const TScreenPoint p = NextInfoWindowPos(any, info, fit, chart);
  return wxPoint(p.x, p.y);
}

void CLabChart::ShowResultWindow(UINT nTitle, const std::string& text) {
  auto wnd = std::make_unique<CChartInfoWnd>(this);
  wnd->SetCloseCallback(&CLabChart::InfoCloseHandler);
  wnd->SetTitle(LoadStr(nTitle).c_str());
  // The position is asked for before the window joins m_infoWnds; otherwise the new window would
  // count as its own predecessor.
  wnd->ShowAt(GetNextInfoWindowPos(), text.c_str());
  m_infoWnds.push_back(std::move(wnd));
}

void CLabChart::InfoCloseHandler(CChartInfoWnd* wnd) {
  CLabChart* chart = wnd->GetOwnerChart();
  if (chart == nullptr) return;
  // With the owner cleared, a second report from the same window returns at the test above.
  wnd->SetOwnerChart(nullptr);
  auto& list = chart->m_infoWnds;
  auto it = std::find_if(list.begin(), list.end(), [wnd](const auto& p) { return p.get() == wnd; });
  if (it == list.end()) return;
  // Still inside the window's own destruction: the object goes once that
  // call has returned.
  chart->m_closedInfo.push_back(std::move(*it));
  // The slot holds a null pointer after the move and must leave the list, since
  // GetNextInfoWindowPos dereferences the last entry.
  list.erase(it);
}

void CLabChart::ShowIntegral() {
  FreeClosed();
  if (IsEmpty()) {
    ShowMessage(IDS_INTEGRAL_NO_CURVE, MB_OK);
    return;
  }
  // Indexing the first Y column relies on the IsEmpty test above; the order of the two checks
  // matters.
  if (m_pXItem->GetCount() == 0 || m_arrYItems[0]->GetCount() == 0) {
    ShowMessage(IDS_INTEGRAL_NO_DATA, MB_OK);
    return;
  }
  const int c = ChooseCurve();
  // A cancelled choice ends the command without a message.
  if (c < 0) return;
  int first = 0, last = 0;
  if (!GetSelectionRange(first, last)) {
    ShowMessage(IDS_INTEGRAL_NO_RANGE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CDataItem* y = m_arrYItems[c];
  // Both row numbers are zero-based and inclusive, as GetSelectionRange delivers them.
  const double area = CalcArea(m_pXItem, y, first, last);
  ShowResultWindow(IDS_INTEGRAL_TITLE,
                   IntegralText(first, last, y->GetSymbol(), m_pXItem->GetSymbol(), area));
}

void CLabChart::ShowStatistics() {
  FreeClosed();
  if (IsEmpty()) {
    ShowMessage(IDS_STATS_NO_CURVE, MB_OK);
    return;
  }
  if (m_pXItem->GetCount() == 0 || m_arrYItems[0]->GetCount() == 0) {
    ShowMessage(IDS_STATS_NO_DATA, MB_OK);
    return;
  }
  const int c = ChooseCurve();
  if (c < 0) return;
  int first = 0, last = 0;
  int minRow = 0, maxRow = 0;
  double mean = 0, mean2 = 0, reserved = 0;
  CDataItem* y = m_arrYItems[c];
  // A range whose rows all miss a value has no statistics either.
  if (!GetSelectionRange(first, last) ||
      !CalcStatistics(m_pXItem, y, first, last, minRow, maxRow, mean, mean2, reserved)) {
    ShowMessage(IDS_STATS_NO_RANGE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  TStatisticsTexts t;
  t.first = first;
  t.last = last;
  t.ySymbol = y->GetSymbol();
  t.xSymbol = m_pXItem->GetSymbol();
  // The X and Y texts of an extreme are read from the same row, so each pair shown is a recorded
  // point. The mean belongs to no row and is formatted by the Y column instead.
  m_pXItem->GetText(minRow, t.minX);
  y->GetText(minRow, t.minY);
  t.minRow = minRow;
  m_pXItem->GetText(maxRow, t.maxX);
  y->GetText(maxRow, t.maxY);
  t.maxRow = maxRow;
  y->FormatValue(mean, t.mean);
  ShowResultWindow(IDS_STATS_TITLE, StatisticsText(t));
}

// ---- series pairs ----------------------------------------------------------

int CLabChart::AllocSeriesPair(BOOL bShowFirst, int capacity) {
  // The slot is taken before the control is looked at, so the caller gets a pair number it can
  // free later even when there is nothing to draw in.
  const CSeriesPairSlots::TAlloc a = m_slots.Alloc();
  CChartData* data = FitData();
  if (data == nullptr) return a.first;
  const LONG thin = a.first, thick = a.first + 1;
  // Styles are set only when the pair is new to the control; a reused pair keeps the ones from its
  // first use. The first series is the thin dashed red line, the second the thick solid black one.
  if (a.appended) {
    data->SetSeriesCount(m_slots.SeriesCount());
    CChartSeries* s1 = data->Series(thin);
    s1->Marker().SetStyle(CHART_MARK_NONE);
    s1->Line().SetStyle(CHART_LINE_DASHED);
    s1->Line().SetWidth(1);
    s1->Line().SetColor(RGB(255, 0, 0));
    CChartSeries* s2 = data->Series(thick);
    s2->Marker().SetStyle(CHART_MARK_NONE);
    s2->Line().SetStyle(CHART_LINE_SOLID);
    s2->Line().SetWidth(4);
    s2->Line().SetColor(RGB(0, 0, 0));
  }
  for (LONG s : {thin, thick}) {
    data->SetCapacity(s, capacity);
    // Points are numbered from 1, unlike the columns' rows, which start at 0.
    data->SetFirstPoint(s, 1);
    data->SetPointCount(s, capacity);
    // A reused pair starts empty: nothing of its last use is drawn.
    for (LONG p = 1; p <= capacity; ++p) {
      data->SetXValue(s, p, kChartMissing);
      data->SetYValue(s, p, kChartMissing);
    }
  }
  // Fitted curves show both lines. Tangents pass FALSE and draw in the thick series alone.
  data->SetDisplay(thin, bShowFirst ? CHART_SERIES_SHOWN : CHART_SERIES_HIDDEN);
  data->SetDisplay(thick, CHART_SERIES_SHOWN);
  return a.first;
}

void CLabChart::FreeSeriesPair(int firstSeries) {
  // A pair the slots do not accept for freeing is left alone, so the control is not touched for
  // it.
  if (!m_slots.Free(firstSeries)) return;
  CChartData* data = FitData();
  if (data == nullptr) return;
  // Hiding is needed besides the new count: a pair freed from the middle may still lie below
  // SeriesCount and would stay on screen.
  data->SetDisplay(firstSeries, CHART_SERIES_HIDDEN);
  data->SetDisplay(firstSeries + 1, CHART_SERIES_HIDDEN);
  data->SetSeriesCount(m_slots.SeriesCount());
}

// ---- fitted curves ---------------------------------------------------------

BOOL CLabChart::CalcFit(int index, int first, int last, int nModel, double dN, double* coeffs) {
  if (m_pXItem == nullptr || index < 0 || index >= static_cast<int>(m_arrYItems.size())) return FALSE;
  std::string error;
  // CurveFit takes a number of points, not a last row: rows 4 to 9 are 6 points.
  if (CurveFit(m_pXItem, m_arrYItems[index], first, last - first + 1, coeffs, nModel, dN, &error))
    return TRUE;
  // The failure is reported here, so callers only have to stop.
  ShowMessageText(error, MB_OK | MB_ICONWARNING);
  return FALSE;
}

// A negative nModel means that the user picks the model in the dialog; any other value is fitted
// directly with the given dN.
void CLabChart::Fit(int nModel, double dN) {
  FreeClosed();
  if (IsEmpty()) {
    ShowMessage(IDS_FIT_NO_CURVE, MB_OK);
    return;
  }
  if (m_pXItem->GetCount() == 0 || m_arrYItems[0]->GetCount() == 0) {
    ShowMessage(IDS_FIT_NO_DATA, MB_OK);
    return;
  }
  const int c = ChooseCurve();
  if (c < 0) return;
  int first = 0, last = 0;
  if (!GetSelectionRange(first, last)) {
    ShowMessage(IDS_FIT_NO_RANGE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Ten is the fixed coefficient count throughout: the dialog, TFitChoice and CFitCurve::Setup all
  // copy exactly ten values.
  double coeffs[10] = {};
  bool custom = false;
  if (nModel < 0) {
    TFitChoice choice;
    if (!(FitDlg() ? FitDlg()(this, c, first, last, choice) : RunFitDialog(c, first, last, choice)))
      return;
    nModel = choice.nModel;
    dN = choice.dN;
    // Custom coefficients are drawn as entered. For any other choice only the model and dN are
    // taken over, and CalcFit below computes the coefficients.
    if (choice.bCustom) {
      std::copy(choice.coeffs, choice.coeffs + 10, coeffs);
      custom = true;
    }
  }
  if (!custom && !CalcFit(c, first, last, nModel, dN, coeffs)) return;
  auto fit = std::make_unique<CFitCurve>(this);
  // Setup places the text window by the windows already listed, so the fit joins m_fitCurves only
  // afterwards.
  fit->Setup(c, first, last, nModel, dN, coeffs);
  m_fitCurves.push_back(std::move(fit));
}

BOOL CLabChart::RunFitDialog(int index, int first, int last, TFitChoice& choice) {
  CCurveFitDlg dlg(this);
  // The dialog calculates through the chart with the curve and rows fixed here. The captured
  // pointer is good for the whole modal loop, as the dialog is local to this call.
  dlg.SetCalcFit([this, index, first, last](int model, double dN, double* coeffs) {
    return CalcFit(index, first, last, model, dN, coeffs);
  });
  if (dlg.ShowModal() != wxID_OK) return FALSE;
  choice.nModel = dlg.GetModel();
  choice.dN = dlg.GetN();
  choice.bCustom = dlg.IsCustomShown();
  std::copy(dlg.GetCustomCoeffs(), dlg.GetCustomCoeffs() + 10, choice.coeffs);
  return TRUE;
}

void CLabChart::OnFitWindowClosed(CFitCurve* fit) {
  auto it = std::find_if(m_fitCurves.begin(), m_fitCurves.end(),
                         [fit](const auto& p) { return p.get() == fit; });
  if (it == m_fitCurves.end()) return;
  // The curve disappears at once, although the object lives on until the next FreeClosed. Its
  // destructor calls ReleaseSeries again, which then does nothing.
  fit->ReleaseSeries();
  // The fit holds the window whose destruction is reporting: it goes once
  // that call has returned.
  m_closedFits.push_back(std::move(*it));
  m_fitCurves.erase(it);
}

void CLabChart::RecalcFitCurves(double a, double b) {
  // The redraw is skipped only if both ends moved by less than 1e-10 of their size: at a = 100 a
  // change below 1e-8 is ignored. An end at exactly 0 makes the left side 0, so the test fails and
  // the curves are redrawn.
  if (std::fabs(a) * 1e-10 > std::fabs(a - m_dFitRange[0]) &&
      std::fabs(b) * 1e-10 > std::fabs(b - m_dFitRange[1]))
    return;
  CChartData* data = FitData();
  if (data == nullptr) return;
  data->SetDrawingSuspended(TRUE);
  for (auto& fit : m_fitCurves) fit->Redraw(data, a, b);
  data->SetDrawingSuspended(FALSE);
  // The range is remembered only after drawing. A call that found no chart data leaves the old
  // one, so the next call tries again.
  m_dFitRange[0] = a;
  m_dFitRange[1] = b;
}

void CFitCurveWnd::OnMiniWndDestroy() {
  if (m_pOwnerChart == nullptr || m_pFit == nullptr) return;
  // Both pointers are copied before ClearBackPointers wipes them. Clearing comes first so that a
  // repeated destroy report ends at the test above.
  CLabChart* chart = m_pOwnerChart;
  CFitCurve* fit = m_pFit;
  ClearBackPointers();
  chart->OnFitWindowClosed(fit);
}

// The parser is tied to the address of m_x, and Evaluate passes its argument through that field.
// The object must therefore stay where it was built; the chart's lists move only the pointers to
// it.
CFitCurve::CFitCurve(CLabChart* pChart)
    : m_pChart(pChart), m_wnd(pChart, this), m_parser(std::make_unique<CExprParser>()) {
  m_parser->DefineVariable("x", &m_x);
}

CFitCurve::~CFitCurve() {
  // The series go first, while the chart pointer is still used. The back pointers are cleared
  // before Close so that the window's destruction does not call OnFitWindowClosed for an object
  // already being destroyed.
  ReleaseSeries();
  m_wnd.ClearBackPointers();
  m_wnd.Close();
}

void CFitCurve::Setup(int index, int first, int last, int nModel, double dN, const double* coeffs) {
  CDataItem* x = m_pChart->GetXItem();
  m_nIndex = index;
  m_nFirst = first;
  m_nLast = last;
  // The X values at the ends of the fitted rows are kept, so later redraws do not need the column.
  // They are in row order and may be descending.
  m_dFitX[0] = x != nullptr ? x->GetValue(first) : 0.0;
  m_dFitX[1] = x != nullptr ? x->GetValue(last) : 0.0;
  m_dN = dN;
  m_nModel = nModel;
  std::copy(coeffs, coeffs + 10, m_coeffs);
  std::string error;
  if (!m_parser->SetItemExpr(FormatFitFunction(nModel, dN, m_coeffs), &error))
    theSyslog.WriteLog(1, TRUE, "%s", error.c_str());
  // Two points are enough for a straight line; for other models Redraw raises the capacity to
  // kCurvePoints.
  m_nSeries = m_pChart->AllocSeriesPair(TRUE, 2);
  CChartData* data = m_pChart->FitData();
  // Set before the drawing below, because Redraw returns at once while the flag is off.
  m_bDrawn = TRUE;
  if (data != nullptr) {
    data->SetDrawingSuspended(TRUE);
    if (IsLinearFitModel(nModel)) {
      const LONG thin = m_nSeries, thick = m_nSeries + 1;
      for (LONG s : {thin, thick}) {
        data->SetCapacity(s, 2);
        data->SetPointCount(s, 2);
      }
      // The thick line joins the ends of the fitted range, the thin one runs across the whole X
      // axis.
      data->SetXValue(thick, 1, m_dFitX[0]);
      data->SetYValue(thick, 1, Evaluate(m_dFitX[0]));
      data->SetXValue(thick, 2, m_dFitX[1]);
      data->SetYValue(thick, 2, Evaluate(m_dFitX[1]));
      const double a = m_pChart->GetXMin(), b = m_pChart->GetXMax();
      data->SetXValue(thin, 1, a);
      data->SetYValue(thin, 1, Evaluate(a));
      data->SetXValue(thin, 2, b);
      data->SetYValue(thin, 2, Evaluate(b));
    } else {
      Redraw(data, m_pChart->GetXMin(), m_pChart->GetXMax());
    }
    data->SetDisplay(m_nSeries, CHART_SERIES_SHOWN);
    data->SetDrawingSuspended(FALSE);
  }
  ShowText(m_pChart->GetNextInfoWindowPos());
}

void CFitCurve::ReleaseSeries() {
  // The flag makes the release happen once, whether the window closes first or the destructor runs
  // first.
  if (!m_bDrawn) return;
  m_bDrawn = FALSE;
  m_pChart->FreeSeriesPair(m_nSeries);
}

// The formula reads x from m_x. An evaluation error is logged and gives MISSING_VALUE.
double CFitCurve::Evaluate(double x) {
  m_x = x;
  std::string error;
  const double v = m_parser->Evaluate(&error);
  if (!error.empty()) {
    theSyslog.WriteLog(1, TRUE, "%s", error.c_str());
    return MISSING_VALUE;
  }
  return v;
}

void CFitCurve::Redraw(CChartData* data, double a, double b) {
  if (!m_bDrawn || data == nullptr) return;
  const LONG thin = m_nSeries, thick = m_nSeries + 1;
  // Only the thin line follows the axis. The thick one keeps the end points from Setup, which
  // depend on the fitted rows alone.
  if (IsLinearFitModel(m_nModel)) {
    data->SetXValue(thin, 1, a);
    data->SetYValue(thin, 1, Evaluate(a));
    data->SetXValue(thin, 2, b);
    data->SetYValue(thin, 2, Evaluate(b));
    return;
  }
  for (LONG s : {thin, thick}) {
    // The capacity only grows; the point count is set on each redraw.
    if (data->GetCapacity(s) < kCurvePoints) data->SetCapacity(s, kCurvePoints);
    data->SetPointCount(s, kCurvePoints);
  }
  // Sorting the ends keeps the test below valid for a column whose X values fall.
  const double lo = std::min(m_dFitX[0], m_dFitX[1]), hi = std::max(m_dFitX[0], m_dFitX[1]);
  for (int i = 1; i <= kCurvePoints; ++i) {
    // The points are evenly spaced from a at i = 1 to b at i = kCurvePoints, hence the divisor of
    // one less than the count.
    const double xi = a + (i - 1) * (b - a) / (kCurvePoints - 1);
    const double f = Evaluate(xi);
    data->SetXValue(thin, i, xi);
    data->SetXValue(thick, i, xi);
    data->SetYValue(thin, i, f);
    // Outside the fitted range the thick series has no value: with a fit from 2 to 5, the point at
    // x = 1 is on the thin line only.
    data->SetYValue(thick, i, lo <= xi && xi <= hi ? f : MISSING_VALUE);
  }
}

void CFitCurve::ShowText(const wxPoint& pos) {
  CDataItem* x = m_pChart->GetXItem();
  const auto& ys = m_pChart->GetYItems();
  // An index outside the present columns gives an empty symbol instead of reading past the list.
  const std::string ySymbol =
      m_nIndex >= 0 && m_nIndex < static_cast<int>(ys.size()) ? ys[m_nIndex]->GetSymbol() : std::string();
  const std::string text = FitCurveText(m_nFirst, m_nLast, ySymbol,
                                        x != nullptr ? x->GetSymbol() : std::string(), m_nModel, m_dN,
                                        m_coeffs);
  m_wnd.SetTitle(LoadStr(IDS_FIT_TITLE).c_str());
  m_wnd.ShowAt(pos, text.c_str());
}
