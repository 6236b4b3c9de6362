// CDlgSpecLss: the double-slit interference window (sensor type 10). The
// line-scan sensor's 512 intensity samples come in eight packets; a scan is
// shown when its last packet arrives, as a curve over the 6.4 mm strip on
// the cursor graph and as the grey bar under it. The two cursors mark the
// fringe spacing, from which, with the slit spacing and the slit-to-screen
// distance, the window computes the wavelength. The zoom and the scan
// buffer belong to the process (SpecialRules.h).
#pragma once
#include "pages/gui/CtrlGraph.h"
#include "pages/gui/SpecialWnd.h"
#include "pages/special/SpecialRules.h"

class CCtrlGrayBar;
class CNumberEdit;
class CWindowMessageEvent;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;

class CDlgSpecLss : public CDlgSpecBase {
 public:
  enum {
    IDC_GRAYBAR = 1161,
    IDC_GRAPH_AREA = 1162,
    IDC_WAVELENGTH = 1173,
    IDC_FRINGE = 1176,
    IDC_ZOOM_1 = 1177,
    IDC_ZOOM_4 = 1178,
    IDC_ZOOM_8 = 1179,
    IDC_SPACING = 1046,
    IDC_DISTANCE = 1047,
    IDC_SELECT = 1049,
    IDC_SAVE_PICTURE = 1169,
    IDC_REFRESH = 1171,
  };

  // Zeroes the process's scan buffer.
  CDlgSpecLss();

  BOOL Create(wxWindow* parent) override;
  void OnRecvSpecData(int nLen, const BYTE* pData) override;

  // A zoom radio (0, 1, 2) was chosen.
  void OnZoomRadio(int radio);
  // The cursor graph's distance (thousandths of a mm).
  void OnCursorDistance(WPARAM wParam);
  // The edits' values (as typed).
  void OnSpacingEdited(double value);
  void OnDistanceEdited(double value);
  // "选择条纹" and "停止刷新".
  void OnSelectFringes(BOOL checked);
  void OnToggleRefresh();

  CCtrlGraph& GetGraph() { return m_graph; }
  CCtrlGrayBar* GetGrayBar() const { return m_pGrayBar; }
  BOOL IsRefreshOn() const { return m_bRefresh; }
  int GetShownScans() const { return m_nShownScans; }
  double GetFringeWidth() const { return m_dFringeWidth; }
  wxString GetFringeText() const;
  wxString GetWavelengthText() const;
  wxString GetRefreshText() const;
  int GetZoomRadio() const;

 protected:
  void DrawContent(wxDC& dc) override;

 private:
  void ApplyZoom();
  void UpdateWavelength();
  void OnWindowMessage(CWindowMessageEvent& event);

  CCtrlGraph m_graph;
  CCtrlGrayBar* m_pGrayBar = nullptr;
  BOOL m_bRefresh = TRUE;
  double m_dFringeWidth = 0;
  double m_dSlitSpacing = 0;
  double m_dDistance = 0;
  int m_nShownScans = 0;
  wxRect m_rcGraph;
  wxRadioButton* m_pZoom[3] = {nullptr, nullptr, nullptr};
  wxStaticText* m_pFringe = nullptr;
  wxStaticText* m_pWavelength = nullptr;
  CNumberEdit* m_pSpacing = nullptr;
  CNumberEdit* m_pDistance = nullptr;
  wxCheckBox* m_pSelect = nullptr;
  wxButton* m_pRefresh = nullptr;
};
