// CDlgSpecGMJSQ: the Geiger-counter window (sensor type 16). Turns the
// sensor's running 16-bit pulse counter into counts per minute, keeps the
// last nine complete minutes and draws them as bars over coloured dose
// bands (yellow, red above 79 counts, green up to 20), with the totals line
// and a beep for every counted batch (the picture beside the buttons
// switches the beep on and off).
#pragma once
#include <wx/font.h>

#include "pages/gui/SpecialWnd.h"
#include "pages/special/SpecialRules.h"

class wxStaticText;
class wxButton;

class CDlgSpecGMJSQ : public CDlgSpecBase {
 public:
  enum {
    IDC_CHART_AREA = 1166,
    IDC_TOTALS = 1161,
    IDC_BEEP = 1162,
    IDC_WARNING = 1163,
    IDC_COUNT_AGAIN = 1168,
    IDC_SAVE_PICTURE = 1169,
  };

  BOOL Create(wxWindow* parent) override;
  void OnRecvSpecData(int nLen, const BYTE* pData) override;

  // "重新计数".
  void CountAgain();
  // A click on the beep picture.
  void ToggleBeep();
  BOOL IsBeepOn() const { return m_bBeep; }
  const CGeigerTimeline& GetTimeline() const { return m_timeline; }
  wxString GetTotalsText() const;
  const wxRect& GetChartArea() const { return m_rcChart; }
  const wxRect& GetWarningArea() const { return m_rcWarning; }
  // Redraws of the chart area asked for (tests).
  int GetRedrawCount() const { return m_nRedraws; }
  // Draws the chart into `dc` over the chart area.
  void DrawChart(wxDC& dc) const;

 protected:
  void DrawContent(wxDC& dc) override;

 private:
  void OnPaint(wxPaintEvent& event);
  void InvalidateChart();
  void UpdateBeepPicture();

  BOOL m_bBeep = TRUE;
  CGeigerTimeline m_timeline;
  wxRect m_rcChart;
  wxRect m_rcWarning;
  wxBitmap m_warning;
  wxFont m_boldFont;
  wxStaticText* m_pTotals = nullptr;
  wxWindow* m_pBeep = nullptr;
  int m_nRedraws = 0;
};
