// CLabChart: the chart among the display windows of a page. One X column and
// any number of Y columns drawn as curves against it in series group 1 of
// the hosted chart control (CChart2DEx, filling the window). The chart owns
// no data: it observes its columns and copies their values into the
// control. While an acquisition runs it follows the live group on the
// refresh tick (only the new rows, drawn through the control's added-points
// path); during a replay it shows a recorded group step by step.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/ChartToolRules.h"
#include "pages/gui/Chart2D.h"
#include "pages/gui/ChartInfoWnd.h"
#include "pages/gui/LabWnd.h"

class CDataItem;
class CFitCurve;
class CLabChart;
class wxToolTip;

// The hosted control, handing its layout and axis events to the chart.
class CLabChartControl : public CChart2DEx {
 public:
  explicit CLabChartControl(CLabChart* owner) : m_pOwner(owner) {}

 protected:
  void OnControlMouseDown(short button, short shift, LONG x, LONG y) override;
  void OnControlMouseMove(short button, short shift, LONG x, LONG y) override;
  void OnControlMouseUp(short button, short shift, LONG x, LONG y) override;
  void OnControlLayout(LONG width, LONG height) override;
  void OnControlAfterDraw(wxDC& dc, const TChartRect& rect) override;
  void OnControlAxesChanged(const TChartAxesChange& change) override;

 private:
  CLabChart* m_pOwner;
};

class CLabChart : public CLabWnd {
  VANTREL_DECLARE_SERIAL(CLabChart)

 public:
  enum { IDC_CHART = 100 };
  enum { AUTO_NONE = 0, AUTO_SCROLL = 1, AUTO_GROW = 2 };

  explicit CLabChart(int nAttr = 0);
  ~CLabChart() override;

  // CLabWnd.
  BOOL Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) override;
  // The X column and every Y column: no longer observed, forgotten.
  void ReleaseColumns() override;
  // The properties dialog; OK marks the document modified.
  void ShowProperties() override;
  void ZoomAll() override { ZoomToData(3); }
  void ZoomIn() override;
  void ZoomOut() override;
  void SavePicture() override;
  int GetKind() override { return 2; }
  void OnReplayGroup(CDataGroup* pGroup) override;
  void OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) override;
  void OnStartSampling() override;
  void OnAppendData(long lNewCount, BOOL bSlowMode) override;
  void UpdateSelectionBorder() override;
  void ShowSelectionFlag(BOOL bShow) override;
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;
  void Serialize(CArchive& ar) override;

  // Columns.
  BOOL IsEmpty() const { return m_pXItem == nullptr || m_arrYItems.empty(); }
  BOOL HasYItem(const CDataItem* item) const;
  CDataItem* GetXItem() const { return m_pXItem; }
  const std::vector<CDataItem*>& GetYItems() const { return m_arrYItems; }
  void SetXItem(CDataItem* item);
  void ShowYItem(CDataItem* item, BOOL bShow);
  void RemoveAllYItems();
  void RemoveAllItems();
  void AssignDefaultItems();

  // Axes and look.
  BOOL SetXRange(double min, double max);
  void SetYRange(double min, double max);
  double GetXMin() const;
  double GetXMax() const;
  double GetYMin() const;
  double GetYMax() const;
  void SetDisplayStyle(BOOL bLines, BOOL bPoints);
  BOOL IsLinesShown() const { return m_bLines; }
  BOOL IsPointsShown() const { return m_bPoints; }
  void SetXTitle();
  void SetYTitle(const char* text);
  int GetAutoMode() const { return m_nAutoMode; }
  void SetAutoMode(int mode) { m_nAutoMode = mode; }
  BOOL IsCoordHint() const { return m_bCoordHint; }
  void SetHosted(BOOL bHosted) { m_bHosted = bHosted; }

  // Copying values into series group 1; index -1 is the X column.
  void LoadPoints(int index, int first, int count);
  void ReloadFrom(int index, int first);
  void ApplyXAttributes(UINT mask);
  void ApplySeriesStyle(int index, UINT mask);
  void SaveRestoreView(BOOL bSave);
  void ReloadAllPoints();
  // Deletes every fitted curve and every integral or statistics window.
  void DeleteAnalysisWindows();

  // ---- analysis tools (LabChartTools.cpp) ----
  void SetDragMode(BOOL bDrag);
  BOOL IsDragMode() const { return m_bDragMode; }
  BOOL IsRegionMode() const { return m_bRegionMode; }
  void SetRegionMode(BOOL bRegion) { m_bRegionMode = bRegion; }
  // The view's enabling pass of command 32850: the check mark, and in drag
  // mode the selection cleared.
  BOOL UpdateRegionCommand();
  void ZoomToData(UINT nAxes);
  // The rows of the selected region, or of the visible X range without one.
  BOOL GetSelectionRange(int& first, int& last);
  const TChartSelection& GetSelection() const { return m_selection; }
  void ToggleExamine();
  void SetTangentMode(BOOL bOn);
  BOOL IsExamineMode() const { return m_bExamine; }
  BOOL IsTangentMode() const { return m_bTangent; }
  void UpdateExamineWindow();
  void ExaminePoint(int row);
  double GetTangentSlope(int index, int row);
  BOOL GetTangentSegment(int index, int row, double slope, double width, double& x1, double& y1,
                         double& x2, double& y2);
  const std::vector<int>& GetTangentSeries() const { return m_arrTangent; }
  CChartInfoWnd& GetReadout() { return m_readout; }
  void SetCoordHint(BOOL bOn);
  void OnControlMouseDown(LONG x, LONG y);
  void OnControlMouseMove(LONG x, LONG y);
  void OnControlMouseUp(LONG x, LONG y);
  void OnControlAfterDraw(wxDC& dc);
  void PanTo(LONG x, LONG y);
  void StretchXAxis(LONG x, LONG y);
  void StretchYAxis(LONG x, LONG y);
  void TrackSelection(LONG x, LONG y);
  void UpdateCoordHint(LONG x, LONG y);
  // Window message 0x541 (no control sends it; kept for one that does).
  LRESULT OnScrollKey(WPARAM wParam);
  TChartLimits GetLimits() const;
  void SetLimits(const TChartLimits& lim);

  // ---- integral, statistics, fitted curves (LabChartAnalysis.cpp) ----
  void ShowIntegral();
  void ShowStatistics();
  // The Y column to analyse: 0 with one; −1 when the user cancelled.
  int ChooseCurve();
  wxPoint GetNextInfoWindowPos();
  const std::vector<std::unique_ptr<CChartInfoWnd>>& GetInfoWindows() const { return m_infoWnds; }
  // The window's own sizing (wxWindow::Fit) stays reachable beside the curve fit.
  using CLabWnd::Fit;
  void Fit(int nModel, double dN);
  void FitCurve() { Fit(-1, 0.0); }
  void FitLine() { Fit(1, 0.0); }
  BOOL CalcFit(int index, int first, int last, int nModel, double dN, double* coeffs);
  int AllocSeriesPair(BOOL bShowFirst, int capacity);
  void FreeSeriesPair(int firstSeries);
  int GetSeriesPairCount() const { return m_slots.SlotCount(); }
  // The fit's window went away: the fit is removed now and freed after the
  // window's own call returned.
  void OnFitWindowClosed(CFitCurve* fit);
  void RecalcFitCurves(double min, double max);
  const std::vector<std::unique_ptr<CFitCurve>>& GetFitCurves() const { return m_fitCurves; }
  CChartData* FitData();  // series group 2's data, null without a control

  // The dialogs the analysis commands ask (the curve choice and the fit
  // dialog); tests and the screens program put their own.
  struct TFitChoice {
    int nModel = 0;
    double dN = 0;
    BOOL bCustom = FALSE;
    double coeffs[10] = {};
  };
  using CurveChooser = std::function<int(CLabChart* chart)>;
  using FitDialog = std::function<BOOL(CLabChart* chart, int index, int first, int last, TFitChoice& choice)>;
  static void SetCurveChooser(CurveChooser chooser);
  static void SetFitDialog(FitDialog dialog);
  // The save-file dialog of "存储图..." (title, proposed name, filter);
  // FALSE when cancelled. Tests put their own; empty: the toolkit's.
  using PictureDialog = std::function<BOOL(wxWindow* parent, const std::string& title, const std::string& name,
                                           const std::string& filter, std::string* path)>;
  static void SetPictureDialog(PictureDialog dialog);

  // Saves the picture to `path` (BMP); a failed write is reported with a
  // message and gives FALSE.
  BOOL SavePictureTo(const std::string& path);
  // Puts the picture on the clipboard and, when the report source gives a
  // report, pastes it at the report's placeholder.
  void ExportToReport();

  CLabChartControl& GetChart() { return m_chart; }
  BOOL IsFollowing() const { return m_bFollows; }
  BOOL IsXLive() const { return m_bXLive; }
  BOOL IsReplaying() const { return m_bReplaying; }

  // Control events.
  void OnControlLayout(LONG width, LONG height);
  void OnControlRangeChanged(double xmin, double xmax) { RecalcFitCurves(xmin, xmax); }

  static void InfoCloseHandler(CChartInfoWnd* wnd);
  static void ExamineCloseHandler(CChartInfoWnd* wnd);

 protected:
  BOOL GetChartMenuState(TChartMenuState& state) override;
  BOOL OnChartCommand(UINT nCommand) override;

 private:
  CChartData* Data();  // series group 1's data, null without a control
  void Observe(CDataItem* item);
  // Stops observing a column that holds neither role any more.
  void Unobserve(CDataItem* item);
  int IndexOfY(const CDataItem* item) const;
  void UpdateYRangeAndTitle();
  // Auto mode over the rows start..end-1 of the X column, its first and
  // last values read under theDataLock.
  void ApplyAutoMode(CChartData* data, int start, int end);
  // X and Y values of rows start..end-1 into the points start+1..end.
  void CopyRows(CChartData* data, int start, int end);
  // A recording starts: a chart over the live time column shows it from
  // its start (RecordingTimeAxis).
  void StartTimeAxis();
  void OnSizeEvent(wxSizeEvent& event);
  void PlaceContent() override;
  void OnDestroyWindow();
  void ShowResultWindow(UINT nTitle, const std::string& text);
  // CCurveFitDlg for the curve and rows; FALSE when cancelled.
  BOOL RunFitDialog(int index, int first, int last, TFitChoice& choice);
  void FreeClosed();
  void RedrawControl();
  void SetToolCursor(int kind);  // 0 default, 1 hand, 2 cross
  void DrawBand(wxDC& dc, LONG x1, LONG y1, LONG x2, LONG y2);

  double m_dFitRange[2] = {0, 0};
  CLabChartControl m_chart{this};
  LONG m_ptDrag[2] = {0, 0};
  LONG m_ptAxisDrag[2] = {0, 0};
  TChartRect m_rcXZone, m_rcYZone;
  BOOL m_bFollows = FALSE;
  BOOL m_bXLive = FALSE;
  std::vector<std::unique_ptr<CFitCurve>> m_fitCurves;
  CSeriesPairSlots m_slots;
  std::vector<int> m_arrTangent;
  BOOL m_bXReplayed = FALSE;
  // The X view a replay found, put back when it ends (the replay's auto
  // mode moves the view along its rows).
  BOOL m_bReplayViewKept = FALSE;
  double m_dReplayView[2] = {0, 0};
  LONG m_selPixels[4] = {0, 0, 0, 0};
  TChartSelection m_selection;
  BOOL m_bExamine = FALSE;
  BOOL m_bTangent = FALSE;
  CChartInfoWnd m_readout{this};
  std::vector<std::unique_ptr<CChartInfoWnd>> m_infoWnds;
  // Windows closed by the user, freed once their own calls have returned.
  std::vector<std::unique_ptr<CChartInfoWnd>> m_closedInfo;
  std::vector<std::unique_ptr<CFitCurve>> m_closedFits;
  BOOL m_bDragMode = TRUE;
  BOOL m_bDragging = FALSE, m_bOverX = FALSE, m_bOverY = FALSE, m_bStretchX = FALSE,
       m_bStretchY = FALSE;
  BOOL m_bRegionMode = FALSE;
  BOOL m_bSelecting = FALSE;
  std::string m_strTip;  // the coordinate tip shown, empty when hidden
  CDataItem* m_pXItem = nullptr;
  std::vector<CDataItem*> m_arrYItems;
  BOOL m_bLines = TRUE;
  BOOL m_bPoints = FALSE;
  std::string m_strYTitle;
  double m_dSavedView[4] = {0, 0, 0, 0};  // Y min, Y max, X min, X max
  BOOL m_bViewPending = FALSE;
  BOOL m_bDerivLast = FALSE;
  BOOL m_bFirstAppend = FALSE;
  BOOL m_bCoordHint = FALSE;
  int m_nAutoMode = AUTO_SCROLL;
  BOOL m_bHosted = FALSE;
  BOOL m_bDestroyed = FALSE;
};
