/*
 * Holds the meters, tables and charts of a page in one list per kind and lays them out in nested
 * splitters. Adding, removing and reading windows change the lists; RecalcLayout then makes a
 * fresh arrangement from the counts, while RestoreLayout rebuilds the stored one from splitter
 * records. Both first move the windows out of the old splitters, since a destroyed splitter takes
 * its children with it, and both end in FinishLayout. Sampling and replay events are passed on to
 * the windows in the lists, and new data columns find a place in a suitable window or get a new
 * one. Windows and splitters can exist as objects before the page itself has a window; Create then
 * gives them theirs.
 */
#include "pages/gui/LabPage.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "base/DocVersions.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataSubject.h"
#include "pages/PageRecord.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/LabSplitterWnd.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace {

// The sampling modes that work without a time column: manual recording
// and photogate.
constexpr int kModeManual = 2;
constexpr int kModePhotogate = 3;
bool WorksWithoutTime(int mode) { return mode == kModeManual || mode == kModePhotogate; }

const char* KindName(int kind) {
  return kind == PAGE_KIND_METER ? "meter" : kind == PAGE_KIND_GRID ? "table" : "chart";
}

// These casts are unchecked. They hold because each list takes objects of its own class only, so a
// window must be cast by the list it came from.
CLabChart* AsChart(CLabWnd* w) { return static_cast<CLabChart*>(w); }
CLabGrid* AsGrid(CLabWnd* w) { return static_cast<CLabGrid*>(w); }
CLabMeter* AsMeter(CLabWnd* w) { return static_cast<CLabMeter*>(w); }

// The window and every parent below its top-level window shown: the
// document hides the view of a page that is not current, not the page in
// it. The top-level window is left out: the current page is the current
// one whether or not the main window is on the screen yet.
bool IsShownInTopLevel(const wxWindow* w) {
  for (; w != nullptr && !w->IsTopLevel(); w = w->GetParent())
    if (!w->IsShown()) return false;
  return true;
}

}  // namespace

VANTREL_IMPLEMENT_SERIAL(CLabPage, CPage, 1)

CLabPage::CLabPage() { m_nReserved = 1; }

CLabPage::~CLabPage() {
  // Destruction of the window takes its children (windows, splitters) with
  // it, after this page part is gone: they must not call back into it.
  // Objects never given a window are deleted here.
  for (auto& list : m_wnds)
    for (CLabWnd* w : list) {
      w->SetOwnerPage(nullptr);
      if (w->GetHandle() == nullptr) delete w;
    }
  for (CLabSplitterWnd* s : m_splitters)
    if (s->GetHandle() == nullptr) delete s;
}

BOOL CLabPage::Create(wxWindow* parent, const wxRect& rect, long style, long exStyle) {
  if (!CPage::Create(parent, rect, style, exStyle)) return FALSE;
  Bind(wxEVT_SIZE, &CLabPage::OnSizeEvent, this);
  // Objects added or read before this moment have no windows yet; they get them here.
  RestoreLayout();
  return TRUE;
}

BOOL CLabPage::CreatePage(wxWindow* parent, const wxRect& rect, long style) {
  return Create(parent, rect, style, 0);
}

// The first splitter is the root and passes its size down to the others. Without splitters, a
// window that is a direct child of the page fills it.
void CLabPage::OnSizeEvent(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  if (!m_splitters.empty()) {
    m_splitters.front()->SetSize(0, 0, size.x, size.y);
  } else {
    for (const auto& list : m_wnds)
      for (CLabWnd* w : list)
        if (w->GetHandle() != nullptr && w->GetParent() == this) w->SetSize(0, 0, size.x, size.y);
  }
  event.Skip(false);
}

void CLabPage::SetLocked(BOOL bLocked) {
  // Brought to TRUE or FALSE first, so that another non-zero value does not count as a change in
  // the comparison.
  bLocked = bLocked ? TRUE : FALSE;
  if (bLocked == m_bLocked) return;
  m_bLocked = bLocked;
  for (CLabSplitterWnd* s : m_splitters) s->SetLocked(bLocked);
}

template <class T>
T* CLabPage::AddWindow(int kind, int nAttr) {
  auto& list = m_wnds[static_cast<std::size_t>(kind)];
  // A full list is logged and gives null, which callers have to test before they use the window.
  if (static_cast<int>(list.size()) >= kMaxWindowsOfKind) {
    theSyslog.WriteLog(1, TRUE, "page \"%s\": a seventh %s was not added", m_strName.c_str(), KindName(kind));
    return nullptr;
  }
  T* wnd = new T(nAttr);
  list.push_back(wnd);
  wnd->SetOwnerPage(this);
  if (GetHandle() != nullptr) {
    // The id is the kind plus the position in the list: the third window of a kind gets kind + 2.
    // DestroySplitters hands out the same numbers after windows were removed.
    wnd->Create(wxRect(0, 0, 100, 100), this, static_cast<UINT>(kind + static_cast<int>(list.size()) - 1));
    RecalcLayout();
  }
  return wnd;
}

CLabMeter* CLabPage::AddMeter(int nAttr) { return AddWindow<CLabMeter>(PAGE_KIND_METER, nAttr); }
CLabGrid* CLabPage::AddGrid(int nAttr) { return AddWindow<CLabGrid>(PAGE_KIND_GRID, nAttr); }
CLabChart* CLabPage::AddChart(int nAttr) { return AddWindow<CLabChart>(PAGE_KIND_CHART, nAttr); }

// The caller takes the pointer out of its list; this method only ends the object. One without a
// window is deleted directly. With `deferred` the deletion waits, so a handler of the window that
// is still running can return; otherwise the window is destroyed at once.
void CLabPage::DestroyWindowObject(CLabWnd* wnd, bool deferred) {
  wnd->SetOwnerPage(nullptr);
  // Off the page it shows nothing: from now on a column is deleted without
  // telling it, as the emptying of the experiment does.
  wnd->ReleaseColumns();
  if (wnd->GetHandle() == nullptr) {
    delete wnd;
    return;
  }
  if (!deferred || wxTheApp == nullptr) {
    wnd->Destroy();
    return;
  }
  // Out of the splitters (which the next layout destroys at once) and out
  // of sight; deleted when the toolkit is idle again.
  wnd->Hide();
  // Left in its pane, it would be destroyed together with the splitter and the scheduled deletion
  // would meet a dead pointer.
  if (wnd->GetParent() != this) wnd->Reparent(this);
  wxTheApp->ScheduleForDestruction(wnd);
}

// Throws on a kind or index out of range. The layout is not rebuilt here, so a caller can remove
// several windows and run RecalcLayout once.
void CLabPage::RemoveWindowAt(int kind, int index) {
  if (kind < 0 || kind >= kPageWindowKinds) throw CInvalidArgException("window kind");
  auto& list = m_wnds[static_cast<std::size_t>(kind)];
  if (index < 0 || index >= static_cast<int>(list.size())) throw CInvalidArgException("window index");
  CLabWnd* wnd = list[static_cast<std::size_t>(index)];
  list.erase(list.begin() + index);
  DestroyWindowObject(wnd, true);
}

// Unlike RemoveWindowAt, this passes over a window of an unknown kind or one that is not on the
// page.
void CLabPage::RemoveWindow(CLabWnd* pWnd) {
  const int kind = pWnd->GetKind();
  if (kind < 0 || kind >= kPageWindowKinds) return;
  auto& list = m_wnds[static_cast<std::size_t>(kind)];
  auto it = std::find(list.begin(), list.end(), pWnd);
  if (it != list.end()) RemoveWindowAt(kind, static_cast<int>(it - list.begin()));
}

// Meters without a column and charts lacking either axis go; tables stay, even without columns.
// The loops run from the end because each removal shifts the later indexes: with charts 1 and 2
// empty, 2 goes first and 1 still names the right one.
void CLabPage::RemoveEmptyWindows() {
  bool removed = false;
  auto& meters = m_wnds[PAGE_KIND_METER];
  for (int i = static_cast<int>(meters.size()) - 1; i >= 0; --i)
    if (AsMeter(meters[static_cast<std::size_t>(i)])->GetDataItem() == nullptr) {
      RemoveWindowAt(PAGE_KIND_METER, i);
      removed = true;
    }
  auto& charts = m_wnds[PAGE_KIND_CHART];
  for (int i = static_cast<int>(charts.size()) - 1; i >= 0; --i) {
    CLabChart* chart = AsChart(charts[static_cast<std::size_t>(i)]);
    if (chart->GetXItem() == nullptr || chart->GetYItems().empty()) {
      RemoveWindowAt(PAGE_KIND_CHART, i);
      removed = true;
    }
  }
  if (removed) RecalcLayout();
}

void CLabPage::DestroyAllWindows() {
  for (auto& list : m_wnds) {
    for (CLabWnd* w : list) DestroyWindowObject(w, false);
    list.clear();
  }
  // From the last to the first: a nested splitter is made after its parent, so it is destroyed
  // before it. The other way round the parent would take it along and leave its pointer in the
  // list.
  for (auto it = m_splitters.rbegin(); it != m_splitters.rend(); ++it) {
    if ((*it)->GetHandle() != nullptr) (*it)->Destroy();
    else delete *it;
  }
  m_splitters.clear();
}

// Only clears the selection of the other windows; pWnd's own state is left to the caller.
void CLabPage::SelectWindow(CLabWnd* pWnd) {
  for (auto& list : m_wnds)
    for (CLabWnd* w : list)
      if (w != pWnd && w->IsSelected()) w->SetSelected(FALSE);
}

// The first selected chart, or the first of the list when none is selected; null without charts,
// or when a visible page is asked for and this one is not shown.
CLabChart* CLabPage::GetActiveChart(BOOL bVisibleOnly) {
  if (bVisibleOnly && (GetHandle() == nullptr || !IsShown())) return nullptr;
  const auto& charts = m_wnds[PAGE_KIND_CHART];
  if (charts.empty()) return nullptr;
  for (CLabWnd* w : charts)
    if (w->IsSelected()) return AsChart(w);
  return AsChart(charts.front());
}

CLabGrid* CLabPage::GetActiveGrid(BOOL bVisibleOnly) {
  if (bVisibleOnly && (GetHandle() == nullptr || !IsShown())) return nullptr;
  const auto& grids = m_wnds[PAGE_KIND_GRID];
  if (grids.empty()) return nullptr;
  for (CLabWnd* w : grids)
    if (w->IsSelected()) return AsGrid(w);
  return AsGrid(grids.front());
}

void CLabPage::SendFrameCommand(UINT nCommand) {
  if (m_frameCommand) m_frameCommand(nCommand);
}

std::string CLabPage::GetDocumentTitle() { return m_documentTitle ? m_documentTitle() : std::string(); }

void CLabPage::HighlightGridRow(int row) {
  for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) AsGrid(w)->HighlightRow(row);
}

void CLabPage::OnStartSampling() {
  for (const auto& list : m_wnds)
    for (CLabWnd* w : list) w->OnStartSampling();
}

// Meters are left out because they read the live value on their own timer.
void CLabPage::OnAppendData(long lNewCount, BOOL bSlowMode) {
  for (CLabWnd* w : m_wnds[PAGE_KIND_CHART]) w->OnAppendData(lNewCount, bSlowMode);
  for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) w->OnAppendData(lNewCount, bSlowMode);
}

void CLabPage::OnReplayGroup(CDataGroup* pGroup) {
  for (const auto& list : m_wnds)
    for (CLabWnd* w : list) w->OnReplayGroup(pGroup);
}

void CLabPage::OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) {
  for (const auto& list : m_wnds)
    for (CLabWnd* w : list) w->OnReplayStep(pGroup, lOldLastPoint, lNewLastPoint);
}

// The sender is no data subject; a table that set the row itself knows it
// (its own guard) and does not move again.
void CLabPage::NotifyCurrentRow(int nOldRow, int nNewRow, CLabWnd*) {
  for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) w->OnDataChanged(nullptr, DC_CURRENTROW, nOldRow, nNewRow);
  for (CLabWnd* w : m_wnds[PAGE_KIND_METER]) w->OnDataChanged(nullptr, DC_CURRENTROW, nOldRow, nNewRow);
}

// The tables take the column first, then the empty meters. A new meter and everything about charts
// require that the page is visible, so a hidden page does not gain windows by itself.
void CLabPage::OnNewDataItem(CDataItem* item, INT_PTR) {
  if (item == nullptr) return;
  for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) AsGrid(w)->ShowItem(item, TRUE);
  bool taken = false;
  // There is no break: every meter without a column takes this one, whereas AddDataItem stops at
  // the first.
  for (CLabWnd* w : m_wnds[PAGE_KIND_METER])
    if (AsMeter(w)->GetDataItem() == nullptr) {
      AsMeter(w)->SetDataItem(item);
      taken = true;
    }
  const bool visible = GetHandle() != nullptr && IsShownInTopLevel(this);
  const bool sensor = item->GetType() == DT_SENSOR;
  if (!taken && visible && (sensor || (item->GetType() == DT_EXPR && item->GetOrigin() == 3))) {
    if (CLabMeter* meter = AddMeter(1)) meter->SetDataItem(item);
  }
  if (!sensor || !visible) return;
  CDataGroup* live = theDataManager.GetLiveGroup();
  // A chart needs a time column for its X axis; without one in the live group the charts stay as
  // they are.
  CDataItem* time = live != nullptr ? live->FindLastItemOfType(DT_TIME) : nullptr;
  if (time == nullptr) return;
  // The first suitable chart in list order wins: an empty one, or one over time whose first Y
  // column has the same sensor type. With a temperature chart followed by an empty one, a second
  // temperature sensor joins the first chart and a pressure sensor starts the empty one.
  for (CLabWnd* w : m_wnds[PAGE_KIND_CHART]) {
    CLabChart* chart = AsChart(w);
    if (chart->IsEmpty()) {
      chart->RemoveAllItems();
      chart->SetXItem(time);
      chart->ShowYItem(item, TRUE);
      return;
    }
    CDataItem* x = chart->GetXItem();
    // The test for an empty list has to stand before front(), which is undefined without elements.
    if (x != nullptr && x->GetType() == DT_TIME && !chart->GetYItems().empty() &&
        chart->GetYItems().front()->GetSensorType() == item->GetSensorType()) {
      chart->ShowYItem(item, TRUE);
      return;
    }
  }
  // Reached only when no chart took the column, as both branches above return.
  if (CLabChart* chart = AddChart(1)) {
    chart->SetXItem(time);
    chart->ShowYItem(item, TRUE);
  }
}

// The flags choose the kinds of window and can be combined: 1 a chart, 2 a meter, 4 the tables.
// With 3 the column goes to a chart and a meter but to no table. A null column is ignored.
void CLabPage::AddDataItem(CDataItem* item, UINT flags) {
  if (item == nullptr) return;
  if (flags & 4)
    for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) AsGrid(w)->ShowItem(item, TRUE);
  if (flags & 1) {
    bool done = false;
    for (CLabWnd* w : m_wnds[PAGE_KIND_CHART]) {
      CLabChart* chart = AsChart(w);
      if (chart->IsEmpty()) {
        chart->RemoveAllItems();
        chart->SetXItem(item->GetTimeItem());
        chart->ShowYItem(item, TRUE);
        done = true;
        break;
      }
      CDataItem* x = chart->GetXItem();
      // Only sensor columns join a chart by their sensor type. Other columns need an empty chart,
      // one that already shows them, or a new one.
      if (item->GetType() == DT_SENSOR && x != nullptr && x->GetType() == DT_TIME &&
          chart->GetYItems().front()->GetSensorType() == item->GetSensorType()) {
        chart->ShowYItem(item, TRUE);
        done = true;
        break;
      }
      // A chart that already shows the column ends the search, so no second chart is made for it.
      if (chart->HasYItem(item)) {
        done = true;
        break;
      }
    }
    if (!done) {
      if (CLabChart* chart = AddChart(1)) {
        chart->RemoveAllYItems();
        chart->SetXItem(item->GetTimeItem());
        chart->ShowYItem(item, TRUE);
      }
    }
  }
  if (flags & 2) {
    bool done = false;
    for (CLabWnd* w : m_wnds[PAGE_KIND_METER]) {
      CLabMeter* meter = AsMeter(w);
      // The search ends at the first meter that is empty or already shows the column; a new meter
      // is added only when neither is found.
      if (meter->GetDataItem() == nullptr) {
        meter->SetDataItem(item);
        done = true;
        break;
      }
      if (meter->GetDataItem() == item) {
        done = true;
        break;
      }
    }
    if (!done)
      if (CLabMeter* meter = AddMeter(1)) meter->SetDataItem(item);
  }
}

// Leaving a mode without time brings in the time column and the sensors' charts and meters;
// entering one takes the time column and the charts over it away. Between the two such modes both
// parts run: from 2 to 3 charts over time can be added and are then removed again, while meters
// added on the way stay.
void CLabPage::OnSamplingModeChanged(int nOldMode, int nNewMode) {
  if (nOldMode == nNewMode) return;
  CDataGroup* live = theDataManager.GetLiveGroup();
  if (live == nullptr) return;
  if (WorksWithoutTime(nOldMode)) {
    AddDataItem(live->GetTimeItem(), 4);
    for (CDataItem* item : live->GetItems())
      if (item->GetType() == DT_SENSOR) AddDataItem(item, 3);
    RecalcLayout();
  }
  if (WorksWithoutTime(nNewMode)) {
    if (CDataItem* time = live->GetTimeItem()) {
      for (CLabWnd* w : m_wnds[PAGE_KIND_GRID]) AsGrid(w)->ShowItem(time, FALSE);
      auto& charts = m_wnds[PAGE_KIND_CHART];
      // Backwards, since RemoveWindowAt shortens this very list.
      for (int i = static_cast<int>(charts.size()) - 1; i >= 0; --i)
        if (AsChart(charts[static_cast<std::size_t>(i)])->GetXItem() == time) RemoveWindowAt(PAGE_KIND_CHART, i);
    }
    RecalcLayout();
  }
}

// Without the leading :: the name would find this method, which takes no argument.
TExtent CLabPage::GetMeterAreaSize() const { return ::GetMeterAreaSize(GetCount(PAGE_KIND_METER)); }
int CLabPage::GetGridAreaWidth() const { return ::GetGridAreaWidth(GetCount(PAGE_KIND_GRID)); }

// The windows move to the page before their splitters go, or they would be destroyed as children.
// They stay hidden until FinishLayout shows them. The sizes held in the splitters are lost here,
// so whoever needs them copies the records first, as RestoreLayout does.
void CLabPage::DestroySplitters() {
  for (int kind = 0; kind < kPageWindowKinds; ++kind) {
    const auto& list = m_wnds[static_cast<std::size_t>(kind)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      CLabWnd* w = list[i];
      if (w->GetHandle() == nullptr) continue;
      w->Hide();
      w->SetId(kind + static_cast<int>(i));
      if (w->GetParent() != this) w->Reparent(this);
    }
  }
  for (auto it = m_splitters.rbegin(); it != m_splitters.rend(); ++it) {
    if ((*it)->GetHandle() != nullptr) (*it)->Destroy();
    else delete *it;
  }
  m_splitters.clear();
}

// The parent index points into m_splitters, so records have to come with parents before children;
// at() throws when the parent is not there yet. An index below 0 makes a splitter directly on the
// page.
CLabSplitterWnd* CLabPage::MakeSplitter(const TSplitterRecord& record) {
  auto* s = new CLabSplitterWnd(record.nFlags);
  s->Record() = record;
  wxWindow* parent = record.nParentIndex < 0 ? static_cast<wxWindow*>(this)
                                             : m_splitters.at(static_cast<std::size_t>(record.nParentIndex));
  const UINT id = record.nParentIndex < 0 ? kFirstPaneId : record.GetParentPaneId();
  s->CreateStatic(parent, record.nRows, record.nCols, id);
  // Put into the parent's pane only after CreateStatic, when the splitter has a window.
  if (record.nParentIndex >= 0)
    m_splitters[static_cast<std::size_t>(record.nParentIndex)]->SetPane(record.nParentRow, record.nParentCol, s);
  m_splitters.push_back(s);
  return s;
}

// Makes the arrangement anew from the number of windows of each kind and the client size, so sizes
// set by dragging are given up. Splitter objects are dropped even when the page has no window; the
// arrangement itself then waits for Create.
void CLabPage::RecalcLayout() {
  DestroySplitters();
  if (GetHandle() == nullptr) return;
  TPageCounts counts{};
  for (int k = 0; k < kPageWindowKinds; ++k) counts[static_cast<std::size_t>(k)] = GetCount(k);
  const wxSize client = GetClientSize();
  const TPageLayout layout = BuildPageLayout(counts, client.x, client.y);
  for (const TSplitterRecord& record : layout.splitters) {
    CLabSplitterWnd* s = MakeSplitter(record);
    for (int r = 0; r < record.nRows; ++r)
      s->SetRowInfo(r, record.rowInfo[static_cast<std::size_t>(r)].nIdealSize, 0);
    for (int c = 0; c < record.nCols; ++c)
      s->SetColumnInfo(c, record.colInfo[static_cast<std::size_t>(c)].nIdealSize, 0);
    // The meters under the tables keep the meter area's height.
    if (record.nFlags == SPLIT_STACK && record.nRows > 1) s->KeepLowerRowHeight(record.rowInfo[1].nIdealSize);
  }
  for (const TWindowPlace& place : layout.windows) {
    CLabWnd* w = m_wnds[static_cast<std::size_t>(place.kind)][static_cast<std::size_t>(place.index)];
    if (w->GetHandle() == nullptr) continue;
    // A window without a splitter needs no pane: DestroySplitters left it as a child of the page,
    // and FinishLayout gives it the whole area.
    if (place.splitter < 0) {
      w->SetId(0);  // alone on the page
      continue;
    }
    CLabSplitterWnd* parent = m_splitters[static_cast<std::size_t>(place.splitter)];
    if (w->GetParent() != parent) w->Reparent(parent);
    parent->SetPane(place.row, place.col, w);
  }
  FinishLayout();
}

// Rebuilds the page from its splitter records, whether they come from a file or from splitters now
// on the screen. First each object without a window gets one, with the id its list position gives.
void CLabPage::RestoreLayout() {
  if (GetHandle() == nullptr) return;
  for (int kind = 0; kind < kPageWindowKinds; ++kind) {
    const auto& list = m_wnds[static_cast<std::size_t>(kind)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      CLabWnd* w = list[i];
      w->SetOwnerPage(this);
      if (w->GetHandle() == nullptr) w->Create(wxRect(0, 0, 100, 100), this, static_cast<UINT>(kind + static_cast<int>(i)));
    }
  }
  // Splitters read from a file arrive as objects without windows.
  std::vector<TSplitterRecord> stored;
  for (CLabSplitterWnd* s : m_splitters) {
    // A splitter on the screen may have been dragged since its record was filled, so its sizes are
    // taken over first. One without a window still carries the record it was read with.
    if (s->GetHandle() != nullptr) {
      s->SyncSizeInfo();
    }
    stored.push_back(s->Record());
  }
  // The records are copies by now, so the old splitters can go, those without windows included.
  DestroySplitters();
  // Without records there is no arrangement to restore, and the one for the present counts is
  // built.
  if (stored.empty()) {
    RecalcLayout();
    return;
  }
  for (const TSplitterRecord& record : stored) {
    CLabSplitterWnd* s = MakeSplitter(record);
    // Each row and column is laid out at its stored current size. The last
    // takes the rest whatever its ideal size, so it keeps the stored one:
    // a page read back then writes the bytes it was read from.
    for (int r = 0; r < record.nRows; ++r) {
      const TRowColInfo& info = record.rowInfo[static_cast<std::size_t>(r)];
      // With two rows of current sizes 300 and 150 and ideal sizes 250 and 200, the first is set
      // to 300 and the last to 200, though it is given whatever height remains. A negative stored
      // size counts as 0.
      s->SetRowInfo(r, r + 1 < record.nRows ? std::max(info.nCurSize, 0) : info.nIdealSize, info.nMinSize);
    }
    for (int c = 0; c < record.nCols; ++c) {
      const TRowColInfo& info = record.colInfo[static_cast<std::size_t>(c)];
      s->SetColumnInfo(c, c + 1 < record.nCols ? std::max(info.nCurSize, 0) : info.nIdealSize, info.nMinSize);
    }
    // The meters under the tables keep the height they were written with,
    // whatever size the page passes through while the window settles.
    if (record.nFlags == SPLIT_STACK && record.nRows > 1) s->KeepLowerRowHeight(record.rowInfo[1].nCurSize);
  }
  for (const TWindowPlace& place : StoredWindowPlaces(stored)) {
    CLabWnd* w = m_wnds[static_cast<std::size_t>(place.kind)][static_cast<std::size_t>(place.index)];
    CLabSplitterWnd* parent = m_splitters[static_cast<std::size_t>(place.splitter)];
    if (w->GetParent() != parent) w->Reparent(parent);
    parent->SetPane(place.row, place.col, w);
  }
  FinishLayout();
}

// The common end of both layouts: shows the windows, gives the root the client area and has the
// sizes worked out from the outside in.
void CLabPage::FinishLayout() {
  for (const auto& list : m_wnds)
    for (CLabWnd* w : list)
      if (w->GetHandle() != nullptr) w->Show();
  const wxSize client = GetClientSize();
  if (!m_splitters.empty()) {
    m_splitters.front()->SetSize(0, 0, client.x, client.y);
    // Parents before children: each lays out its panes, nested splitters
    // among them, before those lay out their own.
    for (CLabSplitterWnd* s : m_splitters) s->RecalcLayout();
  } else {
    for (const auto& list : m_wnds)
      for (CLabWnd* w : list)
        if (w->GetHandle() != nullptr && w->GetParent() == this) w->SetSize(0, 0, client.x, client.y);
  }
  // A fresh layout starts unlocked. SetLocked would return early when the flag is already FALSE,
  // so the flag has to agree with the new splitters.
  m_bLocked = FALSE;
  // The host draws its border only around a page without splitters.
  if (m_pHost != nullptr) m_pHost->UpdatePageBorder(HasSplitters() ? FALSE : TRUE);
}

// Writing brings each splitter's record up to date before it is stored. Reading fills a separate
// TPagePartRead first, so an exception from ReadPagePart leaves the page with the windows it had.
void CLabPage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    TPageBase base;
    base.nReserved = m_nReserved;
    base.nLocked = m_bLocked;
    base.strName = m_strName;
    std::array<std::vector<const CObject*>, kPageWindowKinds> lists;
    for (int k = 0; k < kPageWindowKinds; ++k)
      for (CLabWnd* w : m_wnds[static_cast<std::size_t>(k)]) lists[static_cast<std::size_t>(k)].push_back(w);
    std::vector<TSplitterRecord> records;
    for (CLabSplitterWnd* s : m_splitters) {
      s->SyncSizeInfo();
      records.push_back(s->Record());
    }
    WritePagePart(ar, base, lists, records);
    return;
  }
  TPagePartRead read;
  ReadPagePart(
      ar,
      [](CArchive& in, int kind) -> std::unique_ptr<CObject> {
        switch (kind) {
          case PAGE_KIND_METER: return std::unique_ptr<CObject>(ReadObjectAs<CLabMeter>(in));
          case PAGE_KIND_GRID: return std::unique_ptr<CObject>(ReadObjectAs<CLabGrid>(in));
          default: return std::unique_ptr<CObject>(ReadObjectAs<CLabChart>(in));
        }
      },
      read);
  for (const std::string& note : read.notes) theSyslog.WriteLog(1, TRUE, "%s", note.c_str());
  // The read is complete: the page takes it.
  DestroyAllWindows();
  m_nReserved = read.base.nReserved;
  m_bLocked = read.base.nLocked ? TRUE : FALSE;
  m_strName = read.base.strName;
  for (int k = 0; k < kPageWindowKinds; ++k)
    for (auto& object : read.windows[static_cast<std::size_t>(k)]) {
      // release() gives up the reader's ownership; from here on the page's list is what keeps the
      // object.
      auto* w = dynamic_cast<CLabWnd*>(object.release());
      w->SetOwnerPage(this);
      m_wnds[static_cast<std::size_t>(k)].push_back(w);
    }
  for (const TSplitterRecord& record : read.splitters) {
    // Only a carrier for the record: RestoreLayout copies the record and makes the real splitter
    // in its place.
    auto* s = new CLabSplitterWnd(record.nFlags);
    s->Record() = record;
    m_splitters.push_back(s);
  }
  // A page without a window keeps the objects as they are until Create runs RestoreLayout.
  if (GetHandle() != nullptr) RestoreLayout();
}

// Copies by writing this page into memory and reading it into the target, so exactly what
// Serialize stores is copied, the name included, and the target's former windows are replaced.
// Meters store the identity of their column, so the copy looks up the same column instead of
// duplicating its data.
BOOL CLabPage::CopyTo(CLabPage* pTarget) {
  wxBusyCursor wait;
  std::vector<BYTE> bytes;
  try {
    CArchive out;
    // Both archives are set to the same version, so the reader expects the layout the writer
    // produced.
    out.SetFileVersion(kDocVersionCurrent);
    Serialize(out);
    bytes = out.GetBuffer();
  } catch (const CException& e) {
    theSyslog.WriteLog(1, TRUE, "page copy: writing failed (%s)", e.what());
    return FALSE;
  }
  // A separate block, so the log tells a failed write from a failed read. Only CException is
  // turned into FALSE; other exceptions pass through to the caller.
  try {
    CArchive in(bytes.data(), bytes.size());
    in.SetFileVersion(kDocVersionCurrent);
    pTarget->Serialize(in);
  } catch (const CException& e) {
    theSyslog.WriteLog(1, TRUE, "page copy: reading failed (%s)", e.what());
    return FALSE;
  }
  return TRUE;
}
