// The chart's floating result windows: CChartInfoWnd (the examine and
// tangent readout, the integral and statistics windows) and CFitCurveWnd
// (the text of a fitted curve), both on CMiniWnd. Each keeps its owner
// chart; when its window goes away (closed by the user or by the program)
// it tells the chart through its hook, once.
#pragma once
#include "widgets/gui/MiniWnd.h"

class CLabChart;
class CFitCurve;

class CChartInfoWnd : public CMiniWnd {
 public:
  using TCloseCallback = void (*)(CChartInfoWnd* wnd);

  // No parent window; callback null; owner pChart.
  explicit CChartInfoWnd(CLabChart* pChart) : CMiniWnd(nullptr), m_pChart(pChart) {}

  void SetCloseCallback(TCloseCallback callback) { m_pfnClose = callback; }
  CLabChart* GetOwnerChart() const { return m_pChart; }
  void SetOwnerChart(CLabChart* pChart) { m_pChart = pChart; }

  // Calls the callback with the window when both it and the owner are set.
  void OnMiniWndDestroy() override {
    if (m_pfnClose != nullptr && m_pChart != nullptr) m_pfnClose(this);
  }

 private:
  TCloseCallback m_pfnClose = nullptr;
  CLabChart* m_pChart;
};

class CFitCurveWnd : public CMiniWnd {
 public:
  CFitCurveWnd(CLabChart* pChart, CFitCurve* pFit)
      : CMiniWnd(nullptr), m_pOwnerChart(pChart), m_pFit(pFit), m_pChart(pChart) {}

  // The fit deletes itself: the window no longer reports back.
  void ClearBackPointers() {
    m_pOwnerChart = nullptr;
    m_pFit = nullptr;
  }
  CLabChart* GetChart() const { return m_pChart; }

  // Closing the window deletes the fit (the chart frees it afterwards,
  // outside this call).
  void OnMiniWndDestroy() override;

 private:
  CLabChart* m_pOwnerChart;
  CFitCurve* m_pFit;
  CLabChart* m_pChart;  // how the fit reaches its chart
};
