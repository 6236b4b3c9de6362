// CDlgSpecFHLJ: the spirometer window (sensor type 56). A hosted chart of
// the breath pressure over time, the current pressure, a start button, an
// operation hint and, after each test, the vital capacity: the area under
// the pressure curve. A 100 ms timer follows the acquisition.
//
// The window observes the pressure column it keeps: when that column is
// removed the pointer is cleared instead of left dangling.
#pragma once
#include <wx/timer.h>

#include "data/DataSubject.h"
#include "pages/gui/SpecialWnd.h"
#include "pages/special/SpecialRules.h"

class CDataItem;
class CLabChart;
class wxButton;
class wxStaticText;

class CDlgSpecFHLJ : public CDlgSpecBase, public CDataObserver {
 public:
  enum {
    IDC_CHART_AREA = 1180,
    IDC_PRESSURE = 1181,
    IDC_CAPACITY = 1182,
    IDC_HINT = 1185,
    IDC_START = 1105,
    IDC_CHART = 3,
  };

  ~CDlgSpecFHLJ() override;

  BOOL Create(wxWindow* parent) override;
  void OnStartSampling() override;
  void OnAppendData(long lNewCount, BOOL bSlowMode) override;
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;

  // "开始测试".
  void OnStartTest();
  // One tick of the 100 ms timer.
  void OnTimerTick();

  CLabChart* GetChart() const { return m_pChart; }
  CDataItem* GetPressureItem() const { return m_pPressure; }
  int GetHint() const { return m_steps.GetHint(); }
  wxString GetPressureText() const;
  wxString GetCapacityText() const;
  wxString GetHintText() const;
  BOOL IsStartEnabled() const;

 protected:
  void DrawContent(wxDC& dc) override;

 private:
  void SetHint(int hint);
  void ReleasePressure();

  CLabChart* m_pChart = nullptr;  // a child window: destroyed with this one
  CDataItem* m_pPressure = nullptr;
  CSpirometerSteps m_steps;
  wxTimer m_timer;
  wxStaticText* m_pPressureText = nullptr;
  wxStaticText* m_pCapacityText = nullptr;
  wxStaticText* m_pHintText = nullptr;
  wxButton* m_pStart = nullptr;
};
