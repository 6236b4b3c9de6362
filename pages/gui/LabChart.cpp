/*
 * Shows one X column against several Y columns as curves and keeps them in step with the data.
 * Columns enter through SetXItem and ShowYItem, which observe them and copy their values; later
 * changes come back through OnDataChanged. New rows of a recording come through OnAppendData and
 * those of a replay through OnReplayStep, after OnStartSampling or OnReplayGroup has set the flags
 * they test. The curves share one X array, so its capacity limits how many rows a Y column can
 * show. Rows count from 0 and chart points and series from 1, hence the + 1 throughout. A chart
 * read from a document holds its columns until Create puts them on the control.
 */
#include "pages/gui/LabChart.h"

#include <wx/filedlg.h>

#include <algorithm>

#include "base/MessageService.h"
#include "widgets/SelectedFlag.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "widgets/gui/GuiText.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/gui/FitCurve.h"
#include "pages/gui/ChartPropertiesDlg.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

namespace {

// Spare rows added when the point storage grows, so that it need not grow at each append: if 501
// rows are needed and 500 fit, room is made for 2501.
constexpr LONG kCapacityAhead = 2000;

// Holds theDataLock for a scope.
struct TDataLockHold {
  TDataLockHold() { theDataLock.Lock(); }
  ~TDataLockHold() { theDataLock.Unlock(); }
  // A copy would unlock a second time for a single lock.
  TDataLockHold(const TDataLockHold&) = delete;
  TDataLockHold& operator=(const TDataLockHold&) = delete;
};

}  // namespace

VANTREL_IMPLEMENT_SERIAL(CLabChart, CLabWnd, 1)

void CLabChartControl::OnControlLayout(LONG width, LONG height) {
  m_pOwner->OnControlLayout(width, height);
}

void CLabChartControl::OnControlAxesChanged(const TChartAxesChange& change) {
  m_pOwner->OnControlRangeChanged(change.xMin, change.xMax);
}

CLabChart::CLabChart(int nAttr) : CLabWnd(nAttr) {
  m_nMenuId = IDR_MENU_CHART;
  m_readout.SetCloseCallback(&CLabChart::ExamineCloseHandler);
}

// The cleanup runs once: if the window was already taken down, the flag in OnDestroyWindow makes
// this call do nothing.
CLabChart::~CLabChart() { OnDestroyWindow(); }

// The data of series group 1, which holds the columns' curves; group 2 is for fit curves. It is
// null until the control exists, and the methods below use that as their test for a chart that can
// be drawn on.
CChartData* CLabChart::Data() {
  if (!m_chart.IsCreated()) return nullptr;
  CChartSeriesGroup* group = m_chart.GetSeriesGroup(1);
  return group != nullptr ? &group->Data() : nullptr;
}

// ---- creation and destruction ---------------------------------------------

BOOL CLabChart::Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) {
  if (!CLabWnd::Create(rect, pParentWnd, nID)) return FALSE;
  const BOOL created =
      m_chart.Create("chart", 0, wxRect(0, 0, rect.width, rect.height), this, IDC_CHART);
  if (created) {
    m_chart.PostCreate();
    std::string error;
    // A settings file that cannot be loaded is logged and does not stop the creation.
    if (!m_chart.LoadSettings(DisplaySettingsPath(IDS_CHART_SETTINGS_FILE), &error))
      LogDisplaySettingsFailure(error);
    m_chart.SetBorder(FALSE);
    // These calls come after the settings are loaded, so they have the last word. Curves of
    // columns share their X values, while the two series of a fit cover different X ranges and
    // need their own.
    m_chart.GetSeriesGroup(1)->Data().SetLayout(CHART_DATA_SHARED_X);
    m_chart.GetSeriesGroup(2)->Data().SetLayout(CHART_DATA_OWN_X);
    m_chart.GetAxisY2()->SetVisible(FALSE);
    m_chart.GetActions().Clear();
    m_chart.GetActions().Add(514, 0, 0, 12);
    UpdateSelectionBorder();
    BindMouseOf(m_chart.GetControl());
  }
  if (m_bViewPending) {
    // The members already name the columns read from the document, and SetXItem and ShowYItem
    // return at once for a column they find there. So the lists are copied and emptied first, and
    // each column then goes through the full path of titles, styles and values.
    CDataItem* x = m_pXItem;
    std::vector<CDataItem*> ys = m_arrYItems;
    m_pXItem = nullptr;
    m_arrYItems.clear();
    SetXItem(x);
    for (CDataItem* y : ys) ShowYItem(y, TRUE);
    // Must follow the columns: showing them sets ranges from their values, and the saved view has
    // to replace those.
    SaveRestoreView(FALSE);
    m_bViewPending = FALSE;
  } else {
    AssignDefaultItems();
  }
  if (created) {
    m_chart.GetCursorX()->SetStyle(CHART_CURSOR_DASHED);
    m_chart.GetControl()->SetSize(GetContentRect());
    m_chart.GetControl()->Show();
    // The control covers the whole client area but the selection border
    // (also after every resize): the window's own background is never
    // erased, which under each repaint of the control (every replay step,
    // every refresh tick) would cost a drawing context and the toolkit's
    // default font and colours.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
  }
  // Works on the series that exist, so it comes after the columns have been shown.
  SetDisplayStyle(m_bLines, m_bPoints);
  Bind(wxEVT_SIZE, &CLabChart::OnSizeEvent, this);
  return created;
}

// The order matters. The view is read while the control still has its axes, the columns are let go
// before the windows and the control's objects are released, and the flag makes a second call
// harmless.
void CLabChart::OnDestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = TRUE;
  SaveRestoreView(TRUE);
  ReleaseColumns();
  DeleteAnalysisWindows();
  FreeClosed();
  m_readout.SetOwnerChart(nullptr);  // closing it now changes no mode
  m_readout.Close();
  m_chart.ReleaseObjects();
  if (GetHandle() != nullptr) {
    WriteProfileInt("Chart", "DefYProportion", 1);
    WriteProfileInt("Chart", "DefXProportion", 1);
    WriteProfileInt("Chart", "DefXTitle", 0);
  }
}

void CLabChart::ShowProperties() {
  CLabChartDlg dlg(this, wxGetTopLevelParent(this));
  if (dlg.ShowModal() == wxID_OK) SetModifiedFlag(TRUE);
}

// Empties the members before the observer is removed, so a notice that arrives meanwhile matches
// no column. The curves are not updated, as this is used when the whole chart goes.
void CLabChart::ReleaseColumns() {
  CDataItem* x = m_pXItem;
  std::vector<CDataItem*> ys;
  ys.swap(m_arrYItems);
  m_pXItem = nullptr;
  if (x != nullptr) x->RemoveObserver(this);
  for (CDataItem* y : ys) y->RemoveObserver(this);
}

void CLabChart::OnSizeEvent(wxSizeEvent& event) {
  // Lets the base class handle the size event as well.
  event.Skip();
  PlaceContent();
}

void CLabChart::PlaceContent() {
  if (!m_chart.IsCreated()) return;
  m_chart.GetControl()->SetSize(GetContentRect());
  m_chart.GetControl()->Refresh();
}

void CLabChart::OnControlLayout(LONG width, LONG height) {
  if (!m_chart.IsCreated()) return;
  CChartArea* area = m_chart.GetArea();
  // Leaves a strip below the area as high as its left margin is wide: at a height of 300 with left
  // 5 and top 10 the area becomes 285 high.
  area->SetHeight(height - area->GetLeft() - area->GetTop());
}

// ---- columns ---------------------------------------------------------------

void CLabChart::Observe(CDataItem* item) {
  if (item != nullptr) item->AddObserver(this);
}

// Call it only after the column has left its role in m_pXItem or m_arrYItems, because those
// members decide whether it is still needed.
void CLabChart::Unobserve(CDataItem* item) {
  // A column can be the X column and a Y column at once; the subject keeps
  // one entry for both, so it stays observed until it holds neither role.
  if (item == nullptr || item == m_pXItem || HasYItem(item)) return;
  item->RemoveObserver(this);
}

int CLabChart::IndexOfY(const CDataItem* item) const {
  auto it = std::find(m_arrYItems.begin(), m_arrYItems.end(), item);
  return it == m_arrYItems.end() ? -1 : static_cast<int>(it - m_arrYItems.begin());
}

BOOL CLabChart::HasYItem(const CDataItem* item) const { return IndexOfY(item) >= 0; }

// The member changes before the old column is released, since Unobserve looks at it. Without a
// control the column is only stored and observed. A null item empties the X axis but leaves the Y
// columns in place.
void CLabChart::SetXItem(CDataItem* item) {
  if (item == m_pXItem) return;
  CDataItem* old = m_pXItem;
  m_pXItem = item;
  Unobserve(old);
  Observe(item);
  CChartData* data = Data();
  if (data == nullptr) return;
  data->SetDrawingSuspended(TRUE);
  if (item != nullptr) {
    ApplyXAttributes(DA_ALL);
    // Also sizes the shared storage to the column, and fills the Y values of rows that did not fit
    // before.
    LoadPoints(-1, 0, item->GetCount());
    SetXTitle();
    SetXRange(item->GetMin(), item->GetMax());
  } else {
    // The storage is never taken below one point; LoadPoints reads a capacity of 1 as empty.
    data->SetCapacity(1, 1);
    data->SetPointCount(1, 0);
    m_chart.GetAxisX()->SetTitle(std::string());
  }
  data->SetDrawingSuspended(FALSE);
}

// Adds or removes one Y column. Showing a column that is already there, or hiding one that is not,
// changes nothing. Column i of m_arrYItems always belongs to series i + 1, and both branches keep
// that rule.
void CLabChart::ShowYItem(CDataItem* item, BOOL bShow) {
  if (item == nullptr) return;
  CChartData* data = Data();
  if (bShow) {
    if (HasYItem(item)) return;
    Observe(item);
    if (data == nullptr) {
      m_arrYItems.push_back(item);
      return;
    }
    m_chart.SetDrawingSuspended(TRUE);
    // The control keeps one series even without columns, so the first column takes series 1 over
    // and later ones are added behind: with two columns shown, the third gets series 3.
    const LONG d = m_arrYItems.empty() ? 1 : data->GetSeriesCount() + 1;
    m_arrYItems.push_back(item);
    data->SetSeriesCount(d);
    data->SetHitFirst(1);
    data->SetHitLast(d);
    ApplySeriesStyle(d - 1, DA_ALL);
    LoadPoints(d - 1, 0, data->GetCapacity(1));
    m_chart.SetDrawingSuspended(FALSE);
    // Needed for series 1, which is hidden when the last column leaves.
    data->SetDisplay(d, CHART_SERIES_SHOWN);
  } else {
    const int c = IndexOfY(item);
    if (c < 0) return;
    m_arrYItems.erase(m_arrYItems.begin() + c);
    Unobserve(item);
    if (data == nullptr) return;
    m_chart.SetDrawingSuspended(TRUE);
    // The columns behind the removed one move down by one series. With A, B and C shown and B
    // removed, C goes from series 3 to series 2, so its style and values are written again there
    // before the last series is cut off.
    for (int i = c; i < static_cast<int>(m_arrYItems.size()); ++i) {
      ApplySeriesStyle(i, DA_ALL);
      int n = data->GetCapacity(i + 1);
      if (m_arrYItems[i]->GetCount() >= n) n = m_arrYItems[i]->GetCount();
      LoadPoints(i, 0, n);
    }
    if (!m_arrYItems.empty()) {
      data->SetSeriesCount(static_cast<LONG>(m_arrYItems.size()));
    } else {
      // With no column left, the remaining series is hidden rather than removed.
      data->SetSeriesCount(1);
      data->SetDisplay(1, CHART_SERIES_HIDDEN);
    }
    m_chart.SetDrawingSuspended(FALSE);
  }
  UpdateYRangeAndTitle();
}

// Runs after the series styles are applied, because those set the range to a single column's
// limits. Here the range is made to cover the columns together, and the title is built again from
// their captions.
void CLabChart::UpdateYRangeAndTitle() {
  std::vector<TChartRange> ranges;
  for (CDataItem* y : m_arrYItems) ranges.push_back({y->GetMin(), y->GetMax()});
  const TChartRange r = ChartUnionYRange(ranges);
  SetYTitle(nullptr);
  SetYRange(r.min, r.max);
}

// Takes columns from the back, so none has to move to another series on the way.
void CLabChart::RemoveAllYItems() {
  while (!m_arrYItems.empty()) ShowYItem(m_arrYItems.back(), FALSE);
}

void CLabChart::RemoveAllItems() {
  SetXItem(nullptr);
  RemoveAllYItems();
}

void CLabChart::AssignDefaultItems() {
  if (theDataManager.GetGroupCount() == 0) return;  // no live group yet
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* x = nullptr;
  CDataItem* y = nullptr;
  if (!live->GetDefaultXYItems(x, y)) return;
  SetXItem(x);
  ShowYItem(y, TRUE);
}

// ---- axes and look ---------------------------------------------------------

BOOL CLabChart::SetXRange(double min, double max) {
  if (m_chart.IsCreated()) m_chart.GetAxisX()->SetRange(min, max);
  // The thin fit line spans the visible X range, so the fits are drawn again for the new one.
  RecalcFitCurves(min, max);
  return TRUE;
}

void CLabChart::SetYRange(double min, double max) {
  if (!m_chart.IsCreated()) return;
  m_chart.GetAxisY()->SetRange(min, max);
  // The second Y axis is hidden but is kept on the same range.
  m_chart.GetAxisY2()->SetRange(min, max);
}

double CLabChart::GetXMin() const { return m_chart.IsCreated() ? m_chart.GetAxisX()->GetMin() : 0.0; }
double CLabChart::GetXMax() const { return m_chart.IsCreated() ? m_chart.GetAxisX()->GetMax() : 0.0; }
double CLabChart::GetYMin() const { return m_chart.IsCreated() ? m_chart.GetAxisY()->GetMin() : 0.0; }
double CLabChart::GetYMax() const { return m_chart.IsCreated() ? m_chart.GetAxisY()->GetMax() : 0.0; }

void CLabChart::SetDisplayStyle(BOOL bLines, BOOL bPoints) {
  m_bLines = bLines ? TRUE : FALSE;
  m_bPoints = bPoints ? TRUE : FALSE;
  CChartData* data = Data();
  if (data == nullptr) return;
  // Bounded by both counts, because series 1 exists even when there is no column to ask for its
  // point style.
  for (LONG k = 1; k <= data->GetSeriesCount() && k <= static_cast<LONG>(m_arrYItems.size()); ++k) {
    CChartSeries* s = data->Series(k);
    s->Line().SetStyle(m_bLines ? CHART_LINE_SOLID : CHART_LINE_NONE);
    s->Marker().SetStyle(m_bPoints ? static_cast<short>(m_arrYItems[k - 1]->GetPointStyle())
                                   : static_cast<short>(CHART_MARK_NONE));
  }
}

void CLabChart::SetXTitle() {
  if (!m_chart.IsCreated()) return;
  m_chart.GetAxisX()->SetTitle(m_pXItem != nullptr ? m_pXItem->GetCaption() : std::string());
}

// A null text keeps the stored title and only rebuilds the axis text, as is needed when the
// columns or their names change.
void CLabChart::SetYTitle(const char* text) {
  if (text != nullptr) m_strYTitle = text;
  if (!m_chart.IsCreated()) return;
  std::vector<std::string> captions;
  for (CDataItem* y : m_arrYItems) captions.push_back(y->GetCaption());
  m_chart.GetAxisY()->SetTitle(ChartYTitle(m_strYTitle, captions));
}

// ---- copying values --------------------------------------------------------

void CLabChart::LoadPoints(int index, int first, int count) {
  // Copies count rows from first on, for the X column when index is negative and otherwise for
  // that Y column. A negative first is ignored. Drawing is suspended around the whole copy.
  CChartData* data = Data();
  if (data == nullptr || first < 0) return;
  data->SetDrawingSuspended(TRUE);
  if (index < 0) {
    if (m_pXItem != nullptr) {
      LONG c = data->GetCapacity(1);
      // A single point is the placeholder of an empty chart and holds no row worth keeping, so row
      // 0 counts as new.
      if (c == 1) c = 0;
      const LONG n = std::max(1, m_pXItem->GetValidCount());
      data->SetCapacity(1, n);
      data->SetFirstPoint(1, 1);
      data->SetPointCount(1, n);
      // When the storage was large enough, the requested rows suffice. When it grew, X is copied
      // up to its end, and the Y columns get the rows that had no room before: growing from 100 to
      // 150 fills rows 100 to 149 of each Y column.
      if (c >= n) {
        const LONG end = std::min<LONG>(static_cast<LONG>(first) + count, n);
        for (LONG r = first; r < end; ++r) data->SetXValue(1, r + 1, ColumnValueAt(m_pXItem, r));
      } else {
        for (LONG r = first; r < n; ++r) data->SetXValue(1, r + 1, ColumnValueAt(m_pXItem, r));
        for (LONG r = c; r < n; ++r)
          for (std::size_t i = 0; i < m_arrYItems.size(); ++i)
            data->SetYValue(static_cast<LONG>(i) + 1, r + 1, ColumnValueAt(m_arrYItems[i], r));
      }
    }
  } else if (index < static_cast<int>(m_arrYItems.size())) {
    CDataItem* y = m_arrYItems[index];
    // Rows beyond the shared X storage have no position and are left out; they are filled in when
    // the X column grows.
    const LONG end = std::min<LONG>(static_cast<LONG>(first) + count, data->GetCapacity(1));
    for (LONG r = first; r < end; ++r) data->SetYValue(index + 1, r + 1, ColumnValueAt(y, r));
  }
  data->SetDrawingSuspended(FALSE);
}

// Used after rows were removed: the rows behind the gap have moved up, so everything from first on
// is copied again. With room for 100 points, 70 rows left and first at 40, the storage shrinks to
// 70 and X rows 40 to 69 are rewritten.
void CLabChart::ReloadFrom(int index, int first) {
  CChartData* data = Data();
  if (data == nullptr || first < 0) return;
  data->SetDrawingSuspended(TRUE);
  const LONG c = data->GetCapacity(1);
  if (index < 0) {
    if (m_pXItem != nullptr) {
      LONG n = m_pXItem->GetValidCount();
      if (first < c) {
        // The last row is gone but one point has to stay, so its Y values are marked missing and
        // nothing is drawn for it.
        if (n <= 0) {
          for (std::size_t i = 0; i < m_arrYItems.size(); ++i)
            data->SetYValue(static_cast<LONG>(i) + 1, 1, MISSING_VALUE);
          n = 1;
        }
        if (n < c) {
          data->SetCapacity(1, n);
          data->SetFirstPoint(1, 1);
          data->SetPointCount(1, n);
        }
        for (LONG r = first; r < n; ++r) data->SetXValue(1, r + 1, ColumnValueAt(m_pXItem, r));
      } else if (c < n) {
        // The column is longer than the storage, so LoadPoints makes room and fills the Y values
        // too.
        LoadPoints(-1, first, n - first);
      }
    }
  } else if (index < static_cast<int>(m_arrYItems.size())) {
    CDataItem* y = m_arrYItems[index];
    for (LONG r = first; r < c; ++r) data->SetYValue(index + 1, r + 1, ColumnValueAt(y, r));
  }
  data->SetDrawingSuspended(FALSE);
}

// The mask says which attributes changed; the others are left alone. The range depends on whether
// this is a time column and goes through SetXRange, so the fits follow.
void CLabChart::ApplyXAttributes(UINT mask) {
  if (mask & DA_NAMES) SetXTitle();
  if ((mask & DA_RANGE) && m_pXItem != nullptr) {
    double lo = 0, hi = 0;
    ChartXRange(m_pXItem->GetType() == DT_TIME, m_pXItem->GetMin(), m_pXItem->GetMax(), lo, hi);
    SetXRange(lo, hi);
  }
}

// Brings the changed attributes of one Y column to its series. The range part sets the axis to
// this column alone, so callers that show several columns set the common or saved range
// afterwards.
void CLabChart::ApplySeriesStyle(int index, UINT mask) {
  CChartData* data = Data();
  if (data == nullptr || index < 0 || index >= static_cast<int>(m_arrYItems.size())) return;
  CDataItem* y = m_arrYItems[index];
  CChartSeries* s = data->Series(index + 1);
  if (mask & DA_NAMES) SetYTitle(nullptr);
  if (s != nullptr && (mask & DA_COLOR)) {
    s->Marker().SetColor(y->GetColor());
    s->Line().SetColor(y->GetColor());
    s->Line().SetWidth(2);
  }
  if (mask & DA_RANGE) SetYRange(y->GetMin(), y->GetMax());
  if (s != nullptr && (mask & DA_POINT)) {
    s->Line().SetStyle(m_bLines ? CHART_LINE_SOLID : CHART_LINE_NONE);
    s->Marker().SetStyle(m_bPoints ? static_cast<short>(y->GetPointStyle())
                                   : static_cast<short>(CHART_MARK_NONE));
    s->Marker().SetSize(y->GetPointSize());
  }
}

// Copies the axis limits into m_dSavedView, or applies them again. The order there is Y minimum, Y
// maximum, X minimum, X maximum, and Serialize relies on it. Without a control both directions do
// nothing, so limits read from a document survive until a window exists.
void CLabChart::SaveRestoreView(BOOL bSave) {
  CChartData* data = Data();
  if (data == nullptr) return;
  if (bSave) {
    m_dSavedView[0] = GetYMin();
    m_dSavedView[1] = GetYMax();
    m_dSavedView[2] = GetXMin();
    m_dSavedView[3] = GetXMax();
    return;
  }
  // A view without extent is not applied. Written as a negated test so that limits that are no
  // numbers are turned away too.
  if (!(m_dSavedView[1] > m_dSavedView[0] && m_dSavedView[3] > m_dSavedView[2])) return;
  data->SetSeriesCount(std::max<LONG>(1, static_cast<LONG>(m_arrYItems.size())));
  if (m_pXItem != nullptr) ApplyXAttributes(DA_ALL);
  for (std::size_t i = 0; i < m_arrYItems.size(); ++i) ApplySeriesStyle(static_cast<int>(i), DA_ALL);
  ReloadAllPoints();
  // The ranges come last because applying the attributes above has already set others.
  SetXRange(m_dSavedView[2], m_dSavedView[3]);
  SetYRange(m_dSavedView[0], m_dSavedView[1]);
}

void CLabChart::ReloadAllPoints() {
  if (m_pXItem == nullptr) return;
  // X goes first: it sets the capacity that cuts off the Y copies.
  LoadPoints(-1, 0, m_pXItem->GetCount());
  for (std::size_t i = 0; i < m_arrYItems.size(); ++i)
    LoadPoints(static_cast<int>(i), 0, m_arrYItems[i]->GetCount());
}

// ---- column events ---------------------------------------------------------

void CLabChart::OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) {
  if (source == nullptr) return;
  const bool isX = m_pXItem != nullptr && source == static_cast<CDataSubject*>(m_pXItem);
  CDataItem* yItem = nullptr;
  for (CDataItem* y : m_arrYItems)
    if (source == static_cast<CDataSubject*>(y)) yItem = y;
  if (!isX && yItem == nullptr) return;
  // One column can hold both roles, so the cases test each separately. A column that is only X
  // gives -1 here.
  const int yIndex = IndexOfY(yItem);
  // The parameters depend on the code: for attributes param1 is the mask, for values it is the
  // first row and param2 the row count, for removed rows it is the first row affected.
  switch (code) {
    case DC_ATTRIBUTES:
      if (isX) ApplyXAttributes(static_cast<UINT>(param1));
      if (yIndex >= 0) ApplySeriesStyle(yIndex, static_cast<UINT>(param1));
      break;
    case DC_VALUES:
      if (isX) LoadPoints(-1, static_cast<int>(param1), param2);
      if (yIndex >= 0) LoadPoints(yIndex, static_cast<int>(param1), param2);
      break;
    case DC_REMOVED:
      if (isX) ReloadFrom(-1, static_cast<int>(param1));
      if (yIndex >= 0) ReloadFrom(yIndex, static_cast<int>(param1));
      break;
    case DC_ITEMREMOVED:
      // Without X the curves have no positions, so the whole chart goes. The columns are released
      // first, and the return keeps the code from touching members after Remove.
      if (isX) {
        SetXItem(nullptr);
        RemoveAllYItems();
        Remove();  // this chart is gone afterwards
        return;
      }
      ShowYItem(yItem, FALSE);
      // A chart that lost its last Y column has nothing to show and goes as well.
      if (m_arrYItems.empty()) {
        SetXItem(nullptr);
        Remove();
      }
      return;
    default:
      break;  // DC_APPEND among them: live rows come through OnAppendData
  }
}

// ---- the document record ---------------------------------------------------

void CLabChart::Serialize(CArchive& ar) {
  TChartRecord record;
  if (ar.IsStoring()) {
    // Takes the current axis limits first. A chart that was loaded but never shown has no axes and
    // so writes back the limits it was read with.
    SaveRestoreView(TRUE);
    CLabWnd::Serialize(ar);
    record.strYTitle = m_strYTitle;
    record.bLines = m_bLines;
    record.bPoints = m_bPoints;
    record.dXMin = m_dSavedView[2];
    record.dXMax = m_dSavedView[3];
    record.dYMin = m_dSavedView[0];
    record.dYMax = m_dSavedView[1];
    record.nAutoMode = m_nAutoMode;
    record.bHasX = m_pXItem != nullptr;
    // Columns are stored by identity, as pointers mean nothing in a later run. They are looked up
    // by the same bytes when the record is read.
    if (m_pXItem != nullptr) record.xId = ColumnIdBytes(m_pXItem);
    for (CDataItem* y : m_arrYItems) record.yIds.push_back(ColumnIdBytes(y));
    record.Serialize(ar);
    return;
  }
  CLabWnd::Serialize(ar);
  record.nAutoMode = m_nAutoMode;
  record.Serialize(ar);
  m_strYTitle = record.strYTitle;
  m_bLines = record.bLines;
  m_bPoints = record.bPoints;
  m_dSavedView[0] = record.dYMin;
  m_dSavedView[1] = record.dYMax;
  m_dSavedView[2] = record.dXMin;
  m_dSavedView[3] = record.dXMax;
  m_nAutoMode = record.nAutoMode;
  // An identity that matches no column leaves the chart without X, which Observe accepts.
  m_pXItem = record.bHasX ? FindColumnByIdBytes(record.xId) : nullptr;
  // Kept observed so that a removal notice reaches the chart even before
  // its window exists.
  Observe(m_pXItem);
  m_arrYItems.clear();
  for (const std::vector<BYTE>& id : record.yIds) {
    CDataItem* y = FindColumnByIdBytes(id);
    if (y == nullptr || HasYItem(y)) continue;  // identities of no column are dropped
    m_arrYItems.push_back(y);
    Observe(y);
  }
  // Tells Create to put these columns and limits on the control instead of choosing default
  // columns.
  m_bViewPending = TRUE;
}

// ---- pictures and the report -----------------------------------------------

BOOL CLabChart::SavePictureTo(const std::string& path) {
  if (!m_chart.IsCreated()) return FALSE;
  if (m_chart.SavePicture(path)) return TRUE;
  // A full disk or a folder without write permission must not pass as saved.
  ShowMessageText(FormatString(LoadStr(IDS_PICTURE_SAVE_FAILED).c_str(), path.c_str()),
                  MB_OK | MB_ICONWARNING);
  return FALSE;
}

namespace {

// Fills path only when the dialog is confirmed, so after a cancel the caller's string is
// unchanged.
BOOL RunPictureDialog(wxWindow* parent, const std::string& title, const std::string& name,
                      const std::string& filter, std::string* path) {
  wxFileDialog dialog(parent, ToWx(title), wxString(), ToWx(name), ToWx(filter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  *path = FromWx(dialog.GetPath());
  return TRUE;
}

// A static inside a function is built at its first use, so a dialog can be installed whatever the
// order in which other statics are built.
CLabChart::PictureDialog& PictureDlg() {
  static CLabChart::PictureDialog dialog;
  return dialog;
}

}  // namespace

// Replaces the built-in file dialog for all charts; an empty function brings it back.
void CLabChart::SetPictureDialog(PictureDialog dialog) { PictureDlg() = std::move(dialog); }

void CLabChart::SavePicture() {
  if (!m_chart.IsCreated()) return;
  const std::string name = ChartPictureFileName(m_pOwnerPage != nullptr ? m_pOwnerPage->GetDocumentTitle() : std::string());
  // The closing bars are cut off below, because the toolkit expects plain pairs: the text becomes
  // "text|*.bmp".
  std::string filter = LoadStr(IDS_BMP_FILTER);  // "text|*.bmp||"
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  const PictureDialog& installed = PictureDlg();
  std::string path;
  const std::string title = LoadStr(IDS_SPEC_SAVE_PICTURE);
  const BOOL chosen = installed ? installed(this, title, name, filter, &path)
                                : RunPictureDialog(this, title, name, filter, &path);
  if (!chosen || path.empty()) return;
  SavePictureTo(PicturePathWithExtension(path));
}

void CLabChart::ExportToReport() {
  if (!m_chart.IsCreated()) return;
  ILabReport* report = GetLabReport();
  // Copied before the report is asked to paste. Without a report the picture still ends up on the
  // clipboard.
  m_chart.CopyToClipboard();
  if (report != nullptr) report->PasteAtPlaceholder(LoadStr(IDS_REPORT_PLACEHOLDER));
}

// ---- the menu --------------------------------------------------------------

BOOL CLabChart::GetChartMenuState(TChartMenuState& state) {
  state.bLines = m_bLines;
  state.bPoints = m_bPoints;
  state.bCoordHint = m_bCoordHint;
  state.nAutoMode = m_nAutoMode;
  return TRUE;
}

BOOL CLabChart::OnChartCommand(UINT nCommand) {
  switch (nCommand) {
    case ID_CHART_POINTS: SetDisplayStyle(FALSE, TRUE); return TRUE;
    case ID_CHART_LINES: SetDisplayStyle(TRUE, FALSE); return TRUE;
    case ID_CHART_LINESPOINTS: SetDisplayStyle(TRUE, TRUE); return TRUE;
    case ID_CHART_COORDHINT: SetCoordHint(!m_bCoordHint); return TRUE;
    // Choosing the mode that is on turns it off, choosing the other replaces it, so scrolling and
    // growing are never on together.
    case ID_CHART_AUTOSCROLL: m_nAutoMode = m_nAutoMode == AUTO_SCROLL ? AUTO_NONE : AUTO_SCROLL; return TRUE;
    case ID_CHART_AUTOGROW: m_nAutoMode = m_nAutoMode == AUTO_GROW ? AUTO_NONE : AUTO_GROW; return TRUE;
    case ID_CHART_REPORT: ExportToReport(); return TRUE;
    // Tells the caller that the command is not one of the chart's.
    default: return FALSE;
  }
}

// ---- selection -------------------------------------------------------------

void CLabChart::UpdateSelectionBorder() {
  if (m_bHosted) return;
  CLabWnd::UpdateSelectionBorder();
}

void CLabChart::ShowSelectionFlag(BOOL bShow) {
  // The text windows of the fits appear and disappear with the selection.
  for (auto& fit : m_fitCurves)
    if (wxWindow* w = fit->GetWnd().GetWindow()) w->Show(bShow ? true : false);
  if (bShow && m_bSelected && m_chart.IsCreated()) theSelectedFlag.ShowIn(m_chart.GetControl(), FALSE);
}

// ---- live display ----------------------------------------------------------

void CLabChart::StartTimeAxis() {
  // Applies only to a time column that is being sampled; other X columns keep their view.
  if (m_pXItem == nullptr || m_pXItem->GetType() != DT_TIME || !m_pXItem->GetDataType()->IsSampled(m_pXItem))
    return;
  const TChartRange axis = RecordingTimeAxis(GetXMin(), GetXMax(), m_pXItem->GetMax());
  // An unchanged range is not set again, which would redraw the fits for nothing.
  if (axis.min != GetXMin() || axis.max != GetXMax()) SetXRange(axis.min, axis.max);
}

void CLabChart::OnStartSampling() {
  CLabWnd::OnStartSampling();
  m_bDerivLast = FALSE;
  // Before the first rows: scrolled to them from a view an earlier
  // recording, a replay or the user left elsewhere, the axis was centred on
  // 0 s, half of it before the recording, and stayed so for every later
  // recording that fitted into it. In every sampling mode, as the rows of
  // the slow modes come through column events.
  if (!m_bHosted) StartTimeAxis();
  // In the slow modes the rows come as column events, so OnAppendData has to stay idle; otherwise
  // rows would be copied twice. A hosted chart follows in either mode.
  if (!m_bHosted && !IsFastSamplingModeNow()) {
    m_bFollows = FALSE;
    m_bXLive = FALSE;
    return;
  }
  m_bXLive = m_pXItem != nullptr && m_pXItem->GetDataType()->IsSampled(m_pXItem) &&
             !m_arrYItems.empty();
  // The chart follows when X is sampled and there are Y columns, or when at least one Y column is
  // sampled. In the second case the X positions stay and only values are replaced.
  m_bFollows = m_bXLive;
  // Searches from the back and stops at the first sampled column, so a derivative matters only if
  // it is the last sampled one.
  for (auto it = m_arrYItems.rbegin(); it != m_arrYItems.rend(); ++it) {
    CDataItem* y = *it;
    if (y->GetDataType()->IsSampled(y)) {
      m_bFollows = TRUE;
      m_bDerivLast = y->IsDerivative();
      break;
    }
  }
  CChartData* data = Data();
  if (m_bXLive && data != nullptr) {
    data->SetFirstPoint(1, 1);
    // One placeholder point stands until the first rows arrive; m_bFirstAppend tells OnAppendData
    // to clear it.
    data->SetPointCount(1, 1);
    m_bFirstAppend = TRUE;
  }
  if (m_bFollows) DeleteAnalysisWindows();
}

// Copies rows start to end - 1 of X and of each Y column, and nothing when start is not below end.
// There must be an X column and enough capacity. It takes no lock itself; OnAppendData holds the
// data lock around it.
void CLabChart::CopyRows(CChartData* data, int start, int end) {
  for (int r = start; r < end; ++r) data->SetXValue(1, r + 1, ColumnValueAt(m_pXItem, r));
  for (std::size_t i = 0; i < m_arrYItems.size(); ++i) {
    CDataItem* y = m_arrYItems[i];
    for (int r = start; r < end; ++r) data->SetYValue(static_cast<LONG>(i) + 1, r + 1, ColumnValueAt(y, r));
  }
}

// Lets the automatic mode move the X axis to the new rows and then shows them. There must be at
// least one new row, as the first and the last are read. The lock covers only those two reads and
// is free again before anything is drawn.
void CLabChart::ApplyAutoMode(CChartData* data, int start, int end) {
  double first = 0, last = 0;
  {
    TDataLockHold lock;
    first = ColumnValueAt(m_pXItem, start);
    last = ColumnValueAt(m_pXItem, end - 1);
  }
  const TAutoModeResult r =
      ChartAutoMode(m_nAutoMode, m_pXItem->GetType() == DT_TIME, GetXMin(), GetXMax(), first, last);
  if (r.bMoveAxis) SetXRange(r.newMin, r.newMax);
  // Either just the newly added points are drawn over what is there, or the point count is raised
  // to take in the new rows.
  if (r.bDraw)
    data->DrawLastPoints(1, end - start);
  else
    data->SetPointCount(1, end);
}

void CLabChart::OnAppendData(long lNewCount, BOOL bSlowMode) {
  if (!m_bFollows) return;
  CChartData* data = Data();
  if (data == nullptr) return;
  // With m_bDerivLast off, the pass with 0 takes the count from the placeholder's 1 down to 0, so
  // the next pass starts at row 0. The flag is cleared first, or the inner calls would come back
  // here. Afterwards the code below finds no rows left to copy.
  if (m_bFirstAppend) {
    if (lNewCount == 0) return;
    m_bFirstAppend = FALSE;
    OnAppendData(0, bSlowMode);
    OnAppendData(lNewCount, bSlowMode);
  }
  long end = lNewCount;
  // Holds the newest row back until the next append: with 10 rows, rows 0 to 8 are copied now and
  // row 9 next time.
  if (m_bDerivLast) {
    end = lNewCount - 1;
    if (end < 0) return;
  }
  if (m_bXLive) {
    const LONG start = data->GetPointCount(1);
    data->SetDrawingSuspended(TRUE);
    // A calculated X column may have fewer rows than were recorded, so its own count limits the
    // copy.
    if (m_pXItem->GetType() == DT_EXPR) {
      TDataLockHold lock;
      end = std::min<long>(end, m_pXItem->GetCount());
    }
    if (data->GetCapacity(1) < end) data->SetCapacity(1, end + kCapacityAhead);
    // Set back to the old count after the storage may have grown, so that the new rows are not
    // shown before they are filled.
    data->SetPointCount(1, start);
    {
      TDataLockHold lock;
      CopyRows(data, start, end);
    }
    // Without a new row there is no last value to move the axis to.
    if (end > start) ApplyAutoMode(data, start, end);
    data->SetDrawingSuspended(FALSE);
    data->SetPointCount(1, end);
  } else {
    // X is not being recorded, so the chart's point count says nothing about progress and
    // m_nShownCount takes its place. Rows beyond the existing X positions cannot be shown.
    const int start = m_nShownCount;
    end = std::min<long>(end, data->GetCapacity(1));
    data->SetDrawingSuspended(TRUE);
    for (std::size_t i = 0; i < m_arrYItems.size(); ++i) {
      CDataItem* y = m_arrYItems[i];
      if (!y->GetDataType()->IsSampled(y)) continue;
      // Locked for one column at a time, not for the whole loop.
      TDataLockHold lock;
      for (long r = start; r < end; ++r)
        data->SetYValue(static_cast<LONG>(i) + 1, r + 1, ColumnValueAt(y, static_cast<int>(r)));
    }
    data->SetDrawingSuspended(FALSE);
    m_nShownCount = static_cast<int>(end);
  }
}

// ---- replay ----------------------------------------------------------------

void CLabChart::OnReplayGroup(CDataGroup* pGroup) {
  // A null group ends the replay: the rows the steps did not show are loaded. When X was replayed,
  // m_nShownCount was not advanced by the steps, so the columns are loaded from row 0.
  if (pGroup == nullptr) {
    if (!m_bReplaying) return;
    if (m_bXReplayed && m_pXItem != nullptr)
      LoadPoints(-1, m_nShownCount, m_pXItem->GetCount() - m_nShownCount);
    for (std::size_t i = 0; i < m_arrYItems.size(); ++i)
      LoadPoints(static_cast<int>(i), m_nShownCount, m_arrYItems[i]->GetCount() - m_nShownCount);
    // The view the replay moved along is put back: left where the replay
    // ended, the next recording scrolled from there.
    if (m_bReplayViewKept) {
      m_bReplayViewKept = FALSE;
      SetXRange(m_dReplayView[0], m_dReplayView[1]);
    }
    return;
  }
  m_nShownCount = 0;
  m_bReplaying = FALSE;
  m_bXReplayed = m_pXItem != nullptr && m_pXItem->GetGroup() == pGroup;
  // A replayed X column alone moves nothing; it needs a Y column to draw.
  if (m_bXReplayed && !m_arrYItems.empty()) m_bReplaying = TRUE;
  for (CDataItem* y : m_arrYItems)
    if (y->GetGroup() == pGroup) m_bReplaying = TRUE;
  if (!m_bReplaying) return;
  DeleteAnalysisWindows();
  m_nShownCount = 0;
  // A replay started over one that did not end keeps the first one's view.
  if (m_bXReplayed && !m_bReplayViewKept) {
    m_bReplayViewKept = TRUE;
    m_dReplayView[0] = GetXMin();
    m_dReplayView[1] = GetXMax();
  }
  CChartData* data = Data();
  if (m_bXReplayed && data != nullptr) {
    data->SetFirstPoint(1, 1);
    // Clears the curves, so the first step starts at row 0.
    data->SetPointCount(1, 0);
  }
}

// Works like OnAppendData but without the lock and without holding a row back. The first row to
// copy comes from the chart's own point count, or from m_nShownCount when X belongs to another
// group.
void CLabChart::OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) {
  if (!m_bReplaying) return;
  CChartData* data = Data();
  if (data == nullptr) return;
  if (m_bXReplayed) {
    const LONG start = data->GetPointCount(1);
    long end = lNewLastPoint;
    data->SetDrawingSuspended(TRUE);
    if (m_pXItem->GetType() == DT_EXPR) end = std::min<long>(end, m_pXItem->GetCount());
    if (data->GetCapacity(1) < end) data->SetCapacity(1, end + kCapacityAhead);
    data->SetPointCount(1, start);
    CopyRows(data, start, end);
    if (end > start) ApplyAutoMode(data, start, end);
    data->SetDrawingSuspended(FALSE);
    data->SetPointCount(1, end);
  } else {
    const int start = m_nShownCount;
    const long end = std::min<long>(lNewLastPoint, data->GetCapacity(1));
    data->SetDrawingSuspended(TRUE);
    for (std::size_t i = 0; i < m_arrYItems.size(); ++i) {
      CDataItem* y = m_arrYItems[i];
      // Columns of other groups keep the values they show.
      if (y->GetGroup() != pGroup) continue;
      for (long r = start; r < end; ++r)
        data->SetYValue(static_cast<LONG>(i) + 1, r + 1, ColumnValueAt(y, static_cast<int>(r)));
    }
    data->SetDrawingSuspended(FALSE);
    // Remembers how far the Y values have come, both for the next step and for the loading at the
    // end of the replay.
    m_nShownCount = static_cast<int>(end);
  }
}
