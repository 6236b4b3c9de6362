// CLabChart: the chart among the display windows of a page. One X column and
// any number of Y columns drawn as curves against it in series group 1 of
// the hosted chart control (CChart2DEx, filling the window). The chart owns
// no data: it observes its columns and copies their values into the
// control. While an acquisition runs it follows the live group on the
// refresh tick (only the new rows, drawn through the control's added-points
// path); during a replay it shows a recorded group step by step.
#pragma once
#include <string>
#include <vector>

#include "pages/gui/Chart2D.h"
#include "pages/gui/LabWnd.h"

class CDataItem;
class CLabChart;

// The hosted control, handing its layout and axis events to the chart.
class CLabChartControl : public CChart2DEx {
 public:
  explicit CLabChartControl(CLabChart* owner) : m_pOwner(owner) {}

 protected:
  void OnControlLayout(LONG width, LONG height) override;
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
  void Remove() override;
  void ShowProperties() override {}
  void ZoomAll() override {}
  void ZoomIn() override {}
  void ZoomOut() override {}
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
  // The fitted curves and the integral and statistics windows (none exist
  // yet in this build: the lists stay empty).
  void DeleteAnalysisWindows();
  void RecalcFitCurves(double min, double max) {}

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
  // Auto mode over the rows start..end-1 of the X column; values read under
  // theDataLock when bLock.
  void ApplyAutoMode(CChartData* data, int start, int end, BOOL bLock);
  // X and Y values of rows start..end-1 into the points start+1..end.
  void CopyRows(CChartData* data, int start, int end);
  void OnSizeEvent(wxSizeEvent& event);
  void OnDestroyWindow();

  double m_dFitRange[2] = {0, 0};
  CLabChartControl m_chart{this};
  BOOL m_bFollows = FALSE;
  BOOL m_bXLive = FALSE;
  BOOL m_bXReplayed = FALSE;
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
