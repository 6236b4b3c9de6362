// One fitted curve on a chart: the fitted function of one Y column over a
// row range, drawn in a pair of series of the chart control's series group
// 2 (thin and dashed red over the visible X range, thick and black over the
// fitted X range) and described in its floating text window. The curve
// evaluates its formula with its own parser; it is drawn again when the X
// axis changes, the coefficients stay as fitted.
#pragma once
#include <memory>

#include "data/ExprParser.h"
#include "pages/gui/ChartInfoWnd.h"
#include "platform/afx/WinTypes.h"

class CChartData;
class CLabChart;
class wxPoint;

class CFitCurve {
 public:
  static constexpr int kCurvePoints = 1024;

  explicit CFitCurve(CLabChart* pChart);
  ~CFitCurve();
  CFitCurve(const CFitCurve&) = delete;
  CFitCurve& operator=(const CFitCurve&) = delete;

  void Setup(int index, int first, int last, int nModel, double dN, const double* coeffs);
  // f(x); 1e308 (and the parser's message in the log) where the formula
  // cannot be evaluated.
  double Evaluate(double x);
  void Redraw(CChartData* data, double xmin, double xmax);
  void ShowText(const wxPoint& pos);
  // Gives the series pair back (once): the fit is no longer drawn.
  void ReleaseSeries();

  CFitCurveWnd& GetWnd() { return m_wnd; }
  int GetCurveIndex() const { return m_nIndex; }
  int GetFirst() const { return m_nFirst; }
  int GetLast() const { return m_nLast; }
  int GetModel() const { return m_nModel; }
  double GetN() const { return m_dN; }
  const double* GetCoeffs() const { return m_coeffs; }
  double GetFitXMin() const { return m_dFitX[0]; }
  double GetFitXMax() const { return m_dFitX[1]; }
  int GetSeries() const { return m_nSeries; }
  BOOL IsDrawn() const { return m_bDrawn; }

 private:
  CLabChart* m_pChart;
  CFitCurveWnd m_wnd;
  int m_nIndex = 0;
  int m_nFirst = 0, m_nLast = 0;
  double m_dFitX[2] = {0, 0};
  double m_dN = 0;
  int m_nModel = 0;
  double m_coeffs[10] = {};
  std::unique_ptr<CExprParser> m_parser;
  double m_x = 0;
  BOOL m_bDrawn = FALSE;
  int m_nSeries = -1;
};
