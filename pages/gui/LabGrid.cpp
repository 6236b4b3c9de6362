/*
 * Shows data items as the columns of a sheet and keeps its texts in step while values are
 * measured, replayed, edited or removed. The item list sets the column order: list index i is
 * sheet column i + 1, and value index r is sheet row r + 1. Texts are written for a window of rows
 * around the top; a mark in a row's user data says it needs no refill, and a held span bounds the
 * rows written so far. Item events and scrolling drop marks and refill the window, while edits go
 * from the sheet to the item's data type.
 */
#include "pages/gui/LabGrid.h"

#include <wx/arrstr.h>
#include <wx/utils.h>

#include <algorithm>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "widgets/gui/GuiText.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DocumentSide.h"
#include "data/gui/DataEntryDialogs.h"
#include "data/gui/DataSheets.h"
#include "acquisition/CollectManager.h"
#include "pages/PageSide.h"
#include "pages/TableExport.h"
#include "pages/gui/LabGridDlg.h"
#include "pages/gui/TableExportChooser.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "platform/sheet/SheetPainter.h"

// One-based sheet column of the last click on an unlocked cell. It is static, so the tables share
// it, and its users check it against their own column count first; the starting 0 fails that
// check.
int CLabGrid::s_nRememberedCol = 0;

namespace {

// The rows a column holds: a value write takes the indices 0 to
// MAX_DATA_COUNT and drops any other.
constexpr LONG kTableHeldRows = MAX_DATA_COUNT + 1;
// The characters a table cell takes.
constexpr LONG kTableCellChars = 50;

// An id that the menu does not contain is passed over.
void GreyItem(std::vector<TLabMenuItem>& items, UINT id) {
  if (TLabMenuItem* item = FindLabMenuItem(items, id)) item->bEnabled = FALSE;
}

}  // namespace

// ---- TSpread ----------------------------------------------------------------

BOOL TSpread::Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) {
  // The base window has to exist first, because the sheet is created as its child.
  if (!CLabWnd::Create(rect, pParentWnd, nID)) return FALSE;
  // As a child window the sheet is destroyed by wxWidgets together with its parent, so the pointer
  // is not deleted here.
  m_pSheet = new CSheetGrid(this, IDC_SHEET, wxPoint(0, 0), rect.GetSize());
  BindMouseOf(m_pSheet->GetGridWindow());
  Bind(wxEVT_SIZE, &TSpread::OnSizeEvent, this);
  Show();
  return TRUE;
}

void TSpread::OnSizeEvent(wxSizeEvent& event) {
  // Skipping lets the other size handlers run as well.
  event.Skip();
  PlaceContent();
}

void TSpread::PlaceContent() {
  // The pointer is null until Create has made the sheet, and a layout call before that does
  // nothing.
  if (m_pSheet != nullptr) m_pSheet->SetSize(GetContentRect());
}

// ---- creation ----------------------------------------------------------------

// TSpread is only the sheet's wrapper and has no class record; the table's
// record names the display-window base as its base.
VANTREL_IMPLEMENT_SERIAL(CLabGrid, CLabWnd, 1)

CLabGrid::CLabGrid(int nAttr) : TSpread(nAttr) { m_nMenuId = IDR_MENU_GRID; }

// The flag inside OnDestroyWindow turns this call into a no-op when the window has been torn down
// already.
CLabGrid::~CLabGrid() { OnDestroyWindow(); }

// The widths are taken first, because ReleaseColumns cuts the sheet to zero columns and the width
// list would then be stored empty. The sheet is released from its owner last.
void CLabGrid::OnDestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = TRUE;
  SyncColumnWidths(TRUE);
  ReleaseColumns();
  if (m_pSheet != nullptr) m_pSheet->SetOwner(nullptr);
}

BOOL CLabGrid::Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) {
  if (!TSpread::Create(rect, pParentWnd, nID)) {
    theSyslog.WriteLog(1, TRUE, "%s", "创建CLagGrid窗口失败！");
    return FALSE;
  }
  // From here the sheet has this table as its owner, so the setup below runs with the link in
  // place.
  m_pSheet->SetOwner(this);
  SetupSheet();
  CSheetModel& m = m_pSheet->Model();
  m.SetMaxRows(kTableMinRows);
  // A list that is already filled, as after loading a record, is kept with its order; an empty one
  // gets the columns of all groups.
  if (m_arrItems.empty()) AddAllColumns();
  m.SetMaxCols(static_cast<LONG>(m_arrItems.size()));
  // The rows are written once, when every column is set up: a fill per
  // column would write the rows of all columns before it again.
  m_bDeferFill = TRUE;
  for (std::size_t i = 0; i < m_arrItems.size(); ++i) {
    ApplyColumnAttributes(static_cast<int>(i), DA_ALL);
    // Only columns beyond the stored widths are fitted to their header. With 3 stored widths and 5
    // columns, indices 3 and 4 are fitted and the first three get their stored widths below.
    if (i >= m_arrWidths.size()) FitHeaderWidth(static_cast<int>(i));
  }
  SyncColumnWidths(FALSE);
  // The flag has to be cleared before the reset, since FillVisibleRows returns at once while it is
  // set.
  m_bDeferFill = FALSE;
  ResetAllRows();
  UpdateSelectionBorder();
  return TRUE;
}

// Loads the display settings first and then sets the table's own options, so that the latter win
// where both touch the same setting. A failed load is logged and the setup goes on.
void CLabGrid::SetupSheet() {
  CSheetModel& m = m_pSheet->Model();
  std::string error;
  if (!m_pSheet->LoadSettings(DisplaySettingsPath(IDS_TABLE_SETTINGS_FILE), &error))
    LogDisplaySettingsFailure(error);
  // Provisional counts: Create sets the real row and column counts after this call.
  m.SetMaxCols(2);
  m.SetMaxRows(10);
  m.SetColHeaderRows(2);
  m.SetRowHeaderCols(1);
  m.SetRowMerge(SS_HEADER, TRUE);
  for (int option : {SS_OPT_GRID_LINES, SS_OPT_COL_RESIZE, SS_OPT_TYPE_TO_EDIT,
                     SS_OPT_ENTER_MOVES_DOWN, SS_OPT_THICK_CURSOR, SS_OPT_TAB_MOVES})
    m.SetBool(option, TRUE);
  m.SetHeaderSize(48);
  m.SetCellType(SS_HEADER, SS_ALL, MakeStaticCellType(0x420080));
  m.SetEditMode(FALSE);
  m.SetBool(SS_OPT_SHOW_SELECTION, TRUE);
  // The height is read before any is changed, so both results come from the same figure. A height
  // of 18 gives data rows of 21 (21.6 cut to a whole number) and a second header row of 54.
  const double h = m.GetRowHeight(SS_HEADER);
  m.SetRowHeight(SS_ALL, static_cast<int>(h * 1.2));
  m.SetRowHeight(SS_HEADER2, 3 * h);
}

void CLabGrid::ReleaseColumns() {
  // The list is emptied before the observers are removed, so anything that calls back during the
  // loop finds no columns.
  std::vector<CDataItem*> items;
  items.swap(m_arrItems);
  for (CDataItem* item : items) item->RemoveObserver(this);
  // The sheet's columns are those of the list, which every cell and
  // command of the table reads by column number.
  if (m_pSheet != nullptr && !items.empty()) m_pSheet->Model().SetMaxCols(0);
}

// ---- columns -------------------------------------------------------------------

int CLabGrid::IndexOf(const CDataItem* item) const {
  // Returns the zero-based list index, or -1 for an item the table does not show.
  auto it = std::find(m_arrItems.begin(), m_arrItems.end(), item);
  return it == m_arrItems.end() ? -1 : static_cast<int>(it - m_arrItems.begin());
}

// Goes through the groups in manager order and through each group's items in their order.
void CLabGrid::AddAllColumns() {
  for (int g = 0; g < theDataManager.GetGroupCount(); ++g) {
    CDataGroup* group = theDataManager.GetGroup(g);
    for (int i = 0; i < group->GetItemCount(); ++i) {
      CDataItem* item = group->GetItem(i);
      // An item is listed once, which also keeps its observer registration single.
      if (IndexOf(item) >= 0) continue;
      m_arrItems.push_back(item);
      item->AddObserver(this);
    }
  }
}

// Adds or removes one column and keeps the item list, the observer and the sheet in step. It also
// works before the sheet exists, in which case Create sets up the columns from the list.
void CLabGrid::ShowItem(CDataItem* item, BOOL bShow) {
  if (item == nullptr) return;
  const int index = IndexOf(item);
  // Returns when the item is already in the wanted state: an index of -1 with bShow FALSE compares
  // false with false, and a listed item with bShow TRUE compares true with true.
  if ((index >= 0) == (bShow != FALSE)) return;
  MarkModified();
  if (!bShow) {
    item->RemoveObserver(this);
    m_arrItems.erase(m_arrItems.begin() + index);
    if (m_pSheet != nullptr) {
      m_pSheet->Model().DeleteColumns(index + 1);
      // The widths are stored by position, so the removed column's entry goes too; otherwise the
      // columns after it would take their left neighbour's width.
      if (index < static_cast<int>(m_arrWidths.size())) m_arrWidths.erase(m_arrWidths.begin() + index);
    }
    return;
  }
  item->AddObserver(this);
  // The position is worked out from the list before the item is in it.
  const std::size_t at = TableInsertPosition(m_arrItems, item);
  m_arrItems.insert(m_arrItems.begin() + static_cast<std::ptrdiff_t>(at), item);
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  m.InsertColumns(static_cast<LONG>(at) + 1);
  // Brings the sheet to the list's column count if the insert left it different.
  if (m.GetMaxCols() != static_cast<LONG>(m_arrItems.size())) m.SetMaxCols(static_cast<LONG>(m_arrItems.size()));
  // The other columns' texts moved with their sheet columns: only the new
  // one is written.
  ApplyColumnAttributes(static_cast<int>(at), DA_ALL);
  FitHeaderWidth(static_cast<int>(at));
  // A long new column can need more rows. The sheet is only made larger here, never smaller.
  const int needed = TableNeededRows(LongestCount());
  if (m.GetMaxRows() < needed) m.SetMaxRows(needed);
}

// Writes the attributes named in the mask to one sheet column. The group name, the header cell
// type and the bold header fonts are set for any mask.
void CLabGrid::ApplyColumnAttributes(int index, UINT mask) {
  // Events from a source that is not a column arrive with index -1 and end here.
  if (m_pSheet == nullptr || index < 0 || index >= static_cast<int>(m_arrItems.size())) return;
  CSheetModel& m = m_pSheet->Model();
  CDataItem* item = m_arrItems[static_cast<std::size_t>(index)];
  const LONG c = index + 1;
  m.SetText(c, SS_HEADER, item->GetGroup() != nullptr ? item->GetGroup()->GetName() : std::string());
  m.SetCellType(c, SS_HEADER2, MakeStaticCellType(0xC4));
  TSheetFont bold = m.GetFont(c, SS_HEADER);
  bold.weight = 700;
  m.SetFont(c, SS_HEADER, bold);
  m.SetFont(c, SS_HEADER2, bold);
  if (mask & DA_NAMES) m.SetText(c, SS_HEADER2, TableHeaderText(item));
  // Only text columns accept any character; the other types get the numeric character set.
  if (mask & DA_TYPE) {
    const BOOL text = item->GetType() == DT_TEXT;
    m.SetCellType(c, SS_ALL,
                  text ? MakeEditCellType(0x920080, kTableCellChars, SS_CHARS_ANY, SS_CASE_AS_TYPED)
                       : MakeEditCellType(0x420080, kTableCellChars, SS_CHARS_NUMERIC, SS_CASE_LOWER));
  }
  // A new type or number of decimals changes how the values read although the values are the same,
  // so the column's texts are written again.
  if (mask & (DA_TYPE | DA_DECIMALS)) InvalidateRows(index, 0, item->GetCount());
  if (mask & DA_LOCK) m.SetColumnLock(c, item->IsLocked());
  if (mask & DA_FONT) {
    TSheetFont font;
    // An empty face or a size of zero or less leaves the default of TSheetFont in place.
    font.face = item->GetFontFace().empty() ? font.face : item->GetFontFace();
    font.height = item->GetFontSize() > 0 ? item->GetFontSize() : font.height;
    font.weight = item->IsBold() ? 700 : 400;
    font.family = SS_FF_SWISS;
    m.SetFont(c, SS_ALL, font);
  }
}

void CLabGrid::FitHeaderWidth(int index) {
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  const LONG c = index + 1;
  if (c < 1 || c > m.GetMaxCols()) return;
  // Header lines are not broken to fit: a new column is made wide enough
  // for its longest caption or description line.
  const wxFont font = MakeSheetFont(m.GetFont(c, SS_HEADER2));
  int widest = 0;
  // The '\0' switches off wxSplit's escape character, so a backslash in a caption is measured like
  // any other character.
  for (const wxString& line : wxSplit(ToWx(m.GetText(c, SS_HEADER2)), '\n', '\0')) {
    int w = 0, h = 0;
    m_pSheet->GetTextExtent(line, &w, &h, nullptr, nullptr, &font);
    widest = std::max(widest, w);
  }
  // The column is only widened. With a longest line of 90 the width must be at least 102: a column
  // of 80 grows to 102 and one of 120 stays.
  if (widest + 12 > m.GetColWidth(c)) m.SetColWidth(c, widest + 12);
}

// With bTake the sheet's widths are copied into the list, otherwise the list's widths are put on
// the sheet. The list is zero-based and the sheet columns start at 1.
void CLabGrid::SyncColumnWidths(BOOL bTake) {
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  if (bTake) {
    m_arrWidths.resize(static_cast<std::size_t>(m.GetMaxCols()));
    for (LONG c = 1; c <= m.GetMaxCols(); ++c) m_arrWidths[static_cast<std::size_t>(c - 1)] = m.GetColWidth(c);
    return;
  }
  // Only as many widths as the sheet has columns (a stored column that no
  // longer resolves left the list shorter than the record).
  const LONG n = std::min<LONG>(static_cast<LONG>(m_arrWidths.size()), m.GetMaxCols());
  for (LONG c = 1; c <= n; ++c) m.SetColWidth(c, m_arrWidths[static_cast<std::size_t>(c - 1)]);
}

// ---- rows ------------------------------------------------------------------------

int CLabGrid::LongestCount() const {
  // The result is 0 when the table has no columns.
  int n = 0;
  for (CDataItem* item : m_arrItems) n = std::max(n, item->GetCount());
  return n;
}

BOOL CLabGrid::IsFastCollecting() const { return IsAppRecording() && IsFastAcquisitionNow(); }

// Writes one cell from zero-based indices. The caller guarantees a valid column index and an
// existing sheet; the row may lie past the column's end.
void CLabGrid::WriteCell(int index, int row, BOOL bLock) {
  CDataItem* item = m_arrItems[static_cast<std::size_t>(index)];
  // The buffer is a member used for every cell. Without clearing it, a row past the end of a short
  // column would show the text of the cell written before.
  m_text.clear();
  if (bLock) {
    // The worker appends under the lock: held for this one value only,
    // never across the sheet's call.
    theDataLock.Lock();
    if (row < item->GetCount()) item->GetText(row, m_text);
    theDataLock.Unlock();
  } else if (row < item->GetCount()) {
    item->GetText(row, m_text);
  }
  m_pSheet->Model().SetText(index + 1, row + 1, m_text);
  ++m_nCellWrites;
  // Each written row enters the held span, which is how ReleaseRowsOutside later finds it.
  HoldRows(row, row + 1);
}

// Widens the held span, a half-open range of zero-based rows, to take in another one. It is a
// single span, so gaps are included: holding row 60 while 10 to 40 is held gives 10 to 61.
void CLabGrid::HoldRows(int first, int end) {
  if (first >= end) return;
  // An empty span has no meaningful bounds and is replaced, not merged.
  if (m_nHeldFirst >= m_nHeldEnd) {
    m_nHeldFirst = first;
    m_nHeldEnd = end;
    return;
  }
  m_nHeldFirst = std::min(m_nHeldFirst, first);
  m_nHeldEnd = std::max(m_nHeldEnd, end);
}

// Sets the filled bit and leaves the other bits of the row's user data as they are. A marked row
// is passed over by the fills until its mark is cleared.
void CLabGrid::MarkRowFilled(int row) {
  CSheetModel& m = m_pSheet->Model();
  m.SetRowUserData(row + 1, m.GetRowUserData(row + 1) | kTableRowFilled);
  HoldRows(row, row + 1);
}

// Drops the marks in a half-open row range without touching the texts, so that the next fill
// writes those rows again.
void CLabGrid::ClearRowMarks(int first, int end) {
  CSheetModel& m = m_pSheet->Model();
  // Setting a mark also holds its row, so no row outside the held span has one. Cutting the range
  // to the span keeps the loop short in a long table.
  first = std::max(first, m_nHeldFirst);
  end = std::min({end, m_nHeldEnd, static_cast<int>(m.GetMaxRows())});
  for (int r = first; r < end; ++r) {
    const DWORD word = m.GetRowUserData(r + 1);
    if (word & kTableRowFilled) m.SetRowUserData(r + 1, word & ~kTableRowFilled);
  }
}

// Clears the texts and marks of held rows outside the range to keep. With 0 to 60 held and 40 to
// 100 kept, rows 0 to 39 are released and the span becomes 40 to 60. With 100 to 160 kept, all of
// 0 to 59 goes and the span becomes 100 to 60, which counts as empty.
void CLabGrid::ReleaseRowsOutside(int first, int end) {
  if (m_nHeldFirst >= m_nHeldEnd) return;
  CSheetModel& m = m_pSheet->Model();
  auto release = [&](int from, int to) {
    // The sheet may have lost rows since they were held.
    to = std::min(to, static_cast<int>(m.GetMaxRows()));
    if (from >= to) return;
    ClearRowMarks(from, to);
    // The half-open zero-based range becomes an inclusive one-based block: 0 to 40 clears sheet
    // rows 1 to 40.
    m.ClearBlock(TSheetBlock{SS_ALL, from + 1, SS_ALL, to});
  };
  release(m_nHeldFirst, std::min(m_nHeldEnd, first));
  release(std::max(m_nHeldFirst, end), m_nHeldEnd);
  m_nHeldFirst = std::max(m_nHeldFirst, first);
  m_nHeldEnd = std::min(m_nHeldEnd, end);
}

// Works out which rows should hold texts now, from the sheet's top row, the shown count and the
// acquisition state. The end is cut to the sheet's rows, so callers can use it as a loop bound.
TTableFillRange CLabGrid::CurrentFillRange() const {
  const CSheetModel& m = m_pSheet->Model();
  const BOOL collecting = IsAppRecording();
  TTableFillRange range = TableFillRange(static_cast<int>(m.GetTopRow()), m_nShownCount,
                                         static_cast<int>(m.GetMaxRows()), collecting && IsFastAcquisitionNow(),
                                         collecting);
  range.end = std::min(range.end, static_cast<int>(m.GetMaxRows()));
  return range;
}

// Rewrites one column in the rows that are already filled, which spares the other columns of those
// rows. Rows without a mark are left to FillVisibleRows, which writes them whole.
void CLabGrid::RewriteColumn(int index, int first, int end) {
  CSheetModel& m = m_pSheet->Model();
  const TTableFillRange range = CurrentFillRange();
  CDataItem* item = m_arrItems[static_cast<std::size_t>(index)];
  // During replay, the replayed group's rows after the replay position must stay blank, so an
  // event must not write them early.
  const BOOL skipUndue = GetAppRunState() == RUN_REPLAYING && item->GetGroup() == m_pReplayGroup;
  const BOOL collecting = IsAppRecording();
  first = std::max(first, m_nHeldFirst);
  end = std::min({end, m_nHeldEnd, static_cast<int>(m.GetMaxRows())});
  for (int r = first; r < end; ++r) {
    const DWORD word = m.GetRowUserData(r + 1);
    if (!(word & kTableRowFilled)) continue;
    if (r < range.first || r >= range.end) {
      // Outside the window the text is not rewritten. Dropping the mark makes a later scroll to
      // the row write it.
      m.SetRowUserData(r + 1, word & ~kTableRowFilled);
    } else if (!(skipUndue && r > m_nReplayPos)) {
      WriteCell(index, r, collecting);
    }
  }
}

// Writes the unmarked rows of the current window and marks them. Scrolling, resets and value
// events all end here, so a caller that changes what a row shows has to clear its mark first.
void CLabGrid::FillVisibleRows() {
  if (m_pSheet == nullptr || m_bDeferFill) return;
  CSheetModel& m = m_pSheet->Model();
  const BOOL collecting = IsAppRecording();
  const TTableFillRange range = CurrentFillRange();
  // Scrolled: the rows left behind give their texts back (scrolling to
  // them writes them again), so the sheet keeps the rows around the top,
  // however many rows the columns have and the window has passed.
  const int top = static_cast<int>(m.GetTopRow());
  // Rows are released only when the top row has moved; a refill in place keeps what it holds.
  if (top != m_nFillTop) {
    ReleaseRowsOutside(range.first, range.end);
    m_nFillTop = top;
  }
  const int columns = static_cast<int>(m_arrItems.size());
  const BOOL replaying = GetAppRunState() == RUN_REPLAYING;
  for (int r = range.first; r < range.end; ++r) {
    if (m.GetRowUserData(r + 1) & kTableRowFilled) continue;
    if (replaying) {
      for (int i = columns - 1; i >= 0; --i) {
        // A row still to come in the replay keeps this column blank, while the columns of other
        // groups are written.
        if (m_arrItems[static_cast<std::size_t>(i)]->GetGroup() == m_pReplayGroup && r > m_nReplayPos) continue;
        WriteCell(i, r, FALSE);
      }
      // The row is marked even if its undue cells were skipped, because OnReplayStep writes those
      // cells itself when they become due.
      MarkRowFilled(r);
      continue;
    }
    for (int i = columns - 1; i >= 0; --i) WriteCell(i, r, collecting);
    // Without bMark the row stays unmarked and is written again by the next fill.
    if (range.bMark) MarkRowFilled(r);
  }
}

// Fills a given range of rows wherever the window is, for copying and printing. Both bounds are
// cut to the sheet, and rows already marked are not written twice.
void CLabGrid::FillRows(int first, int end) {
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(m.GetMaxRows()));
  for (int r = first; r < end; ++r) {
    if (m.GetRowUserData(r + 1) & kTableRowFilled) continue;
    for (int i = static_cast<int>(m_arrItems.size()) - 1; i >= 0; --i) WriteCell(i, r, FALSE);
    MarkRowFilled(r);
  }
}

void CLabGrid::FillAllCells() {
  if (m_pSheet != nullptr) FillRows(0, static_cast<int>(m_pSheet->Model().GetMaxRows()));
}

// Makes room for the longest column, drops every mark and fills the window again. This is the way
// to refresh after a change that affects more than one column.
void CLabGrid::ResetAllRows() {
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  const int needed = TableNeededRows(LongestCount());
  if (m.GetMaxRows() < needed) m.SetMaxRows(needed);
  ClearRowMarks(0, static_cast<int>(m.GetMaxRows()));
  FillVisibleRows();
}

// Handles changed values in count rows from first. With first 100 and count 5 the sheet gets at
// least 105 rows and indices 100 to 104 are rewritten. An index that names no column drops the
// marks of those rows instead, so all their columns are written again.
void CLabGrid::InvalidateRows(int index, int first, int count) {
  if (m_pSheet == nullptr || first < 0 || count < 0) return;
  CSheetModel& m = m_pSheet->Model();
  if (m.GetMaxRows() < first + count) m.SetMaxRows(first + count);
  // The row count above is still raised while fills are deferred, because Create relies on it;
  // only the writing waits.
  if (m_bDeferFill) return;
  // The texts of one column changed: that column is written again, not
  // every column of its rows.
  if (index >= 0 && index < static_cast<int>(m_arrItems.size()))
    RewriteColumn(index, first, first + count);
  else
    ClearRowMarks(first, first + count);
  FillVisibleRows();
}

// Handles a removal after which the column has newCount values. If a removal at index 3 leaves 7
// values, indices 3 to 6 have new contents and are rewritten, and sheet rows from 8 down are
// cleared in this column.
void CLabGrid::OnValuesRemoved(int index, int first, int newCount) {
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  const int longest = LongestCount();
  // The longest column may have become shorter, so unlike the other paths this one can also reduce
  // the row count.
  if (longest != m.GetMaxRows()) m.SetMaxRows(TableNeededRows(longest));
  if (index >= 0 && newCount < m.GetMaxRows())
    m.ClearBlock(TSheetBlock{index + 1, newCount + 1, index + 1, m.GetMaxRows()});
  if (index >= 0 && index < static_cast<int>(m_arrItems.size()))
    RewriteColumn(index, std::max(first, 0), newCount);
  else
    ClearRowMarks(std::max(first, 0), newCount);
  FillVisibleRows();
}

// Moves the highlight to a zero-based row; a negative row just removes it. The row highlighted
// before goes back to black and white first, so at most one row is coloured by this method.
void CLabGrid::HighlightRow(int row) {
  if (row == m_nHighlightRow) return;
  if (m_pSheet != nullptr) {
    CSheetModel& m = m_pSheet->Model();
    if (m_nHighlightRow >= 0) m.SetRowColor(m_nHighlightRow + 1, RGB(255, 255, 255), RGB(0, 0, 0));
    if (row >= 0) {
      m.SetRowColor(row + 1, 0xFF0000, 0xFFFFFF);
      m.SetSelection(TSheetBlock{1, row + 1, m.GetMaxCols(), row + 1});
    }
  }
  m_nHighlightRow = row;
}

// Scrolls to a row only if the table is selected and the keyboard focus is in it, so a change of
// the current row elsewhere does not move a table the user is not working in.
void CLabGrid::GoToRow(int row) {
  if (m_pSheet == nullptr || row < 0 || !m_bSelected) return;
  wxWindow* focus = wxWindow::FindFocus();
  if (focus == nullptr || (focus != this && !IsDescendant(focus))) return;
  CSheetModel& m = m_pSheet->Model();
  // The row may not exist in the sheet yet and has to be there before it can be selected.
  if (m.GetMaxRows() < row + 1) m.SetMaxRows(row + 1);
  m.SetSelection(TSheetBlock{-1, row + 1, -1, row + 1});
  m_pSheet->ScrollCellIntoView(1, row + 1, 9);
}

void CLabGrid::Redraw() {
  if (m_pSheet != nullptr) m_pSheet->Refresh();
}

// ---- acquisition and replay ------------------------------------------------------

void CLabGrid::OnStartSampling() {
  // Outside fast acquisition the shown count and the marks are left as they are.
  if (!IsFastAcquisition(FALSE, theCollectManager.GetCollectParam().nMode,
                         theCollectManager.GetCollectParam().nGDMSubMode))
    return;
  m_nShownCount = 0;
  m_nShownCount = 1;
  ResetAllRows();
}

// Takes in new points during fast acquisition. The rows must exist before their marks are cleared,
// and the shown count must be updated before the fill, which derives its window from it.
void CLabGrid::OnAppendData(long lNewCount, BOOL bSlowMode) {
  if (m_pSheet == nullptr) return;
  if (!IsFastAcquisition(FALSE, theCollectManager.GetCollectParam().nMode,
                         theCollectManager.GetCollectParam().nGDMSubMode))
    return;
  CSheetModel& m = m_pSheet->Model();
  if (m.GetMaxRows() < lNewCount) m.SetMaxRows(static_cast<LONG>(lNewCount));
  // Starts at the last row shown before, so that this row is written again too: going from 10 to
  // 14 points resets sheet rows 10 to 14. The lower bound of 1 covers a shown count of 0, as sheet
  // rows start at 1.
  for (long r = std::max(m_nShownCount, 1); r <= lNewCount; ++r) m.SetRowUserData(static_cast<LONG>(r), 0);
  m_nShownCount = static_cast<int>(lNewCount);
  FillVisibleRows();
}

// Starts the replay of a group, or ends it when the group is null. The start blanks just the
// group's own columns; the end refills the window with everything.
void CLabGrid::OnReplayGroup(CDataGroup* pGroup) {
  if (pGroup == nullptr) {
    // An end without a start before it changes nothing.
    if (!m_bReplaying) return;
    m_bReplaying = FALSE;
    ResetAllRows();
    return;
  }
  if (m_pSheet != nullptr)
    for (std::size_t i = 0; i < m_arrItems.size(); ++i)
      if (m_arrItems[i]->GetGroup() == pGroup) m_pSheet->Model().ClearColumn(static_cast<LONG>(i) + 1);
  m_pReplayGroup = pGroup;
  m_bReplaying = TRUE;
  // The fills hold back rows greater than this position, so row 0 counts as due from the start.
  m_nReplayPos = 0;
}

void CLabGrid::OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) {
  // Recorded even without a sheet, since the fills compare rows with it to decide what is due.
  m_nReplayPos = static_cast<int>(lNewLastPoint);
  if (m_pSheet == nullptr) return;
  CSheetModel& m = m_pSheet->Model();
  const TTableFillRange range =
      TableReplayRange(static_cast<int>(m.GetTopRow()), static_cast<int>(m.GetMaxRows()), lNewLastPoint);
  // The rows of the window up to lOldLastPoint already show their texts
  // (written by an earlier step, or by the fill when scrolled into view):
  // only the rows that became due are written. Those outside the window
  // lose their filled mark, so scrolling to them writes them.
  const long firstDue = std::max<long>(lOldLastPoint + 1, 0);
  // The step does not add rows; points past the end of the sheet are left out.
  const long lastDue = std::min<long>(lNewLastPoint, m.GetMaxRows() - 1);
  for (long r = firstDue; r <= lastDue; ++r) {
    const LONG row = static_cast<LONG>(r) + 1;
    if (r < range.first || r >= range.end) {
      m.SetRowUserData(row, m.GetRowUserData(row) & ~kTableRowFilled);
      continue;
    }
    for (int i = static_cast<int>(m_arrItems.size()) - 1; i >= 0; --i)
      if (m_arrItems[static_cast<std::size_t>(i)]->GetGroup() == pGroup) WriteCell(i, static_cast<int>(r), FALSE);
  }
}

// ---- column events ---------------------------------------------------------------

void CLabGrid::OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) {
  // Finds the column that sent the event. The index stays -1 for any other source; the attribute
  // update then does nothing, and the value updates treat it as a change to the rows of all
  // columns.
  int index = -1;
  CDataItem* item = nullptr;
  for (std::size_t i = 0; i < m_arrItems.size(); ++i)
    if (static_cast<CDataSubject*>(m_arrItems[i]) == source) {
      index = static_cast<int>(i);
      item = m_arrItems[i];
    }
  switch (code) {
    case DC_ATTRIBUTES:
      ApplyColumnAttributes(index, static_cast<UINT>(param1));
      Redraw();
      break;
    case DC_VALUES:
      // Here param1 is the first changed row and param2 the number of rows. For DC_REMOVED below,
      // param2 is the number of values left instead.
      InvalidateRows(index, static_cast<int>(param1), param2);
      Redraw();
      break;
    case DC_REMOVED:
      OnValuesRemoved(index, static_cast<int>(param1), param2);
      Redraw();
      break;
    case DC_ITEMREMOVED:
      // The item is dropped from the list and its observer removed, so the table keeps no pointer
      // to it.
      if (item != nullptr) ShowItem(item, FALSE);
      Redraw();
      break;
    case DC_CURRENTROW:
      // The flag is set while the table itself changes the current record; the event that comes
      // back must not move the selection the user has just made.
      if (!m_bSettingRecord) GoToRow(param2);
      break;
    default:
      break;
  }
}

// ---- editing -----------------------------------------------------------------------

LRESULT CLabGrid::CommitCellText(LONG col, LONG row) {
  // Writes an edited or pasted cell to its column. Returns 0 when the value was taken and 1 when
  // it was refused, which is the case during fast acquisition, outside the data cells, for columns
  // that take no edits and for rows past the limit.
  if (IsFastCollecting()) {
    ShowMessage(IDS_TABLE_EDIT_FAST, MB_OK | MB_ICONWARNING);
    return 1;
  }
  if (m_pSheet == nullptr || col < 1 || col > static_cast<LONG>(m_arrItems.size()) || row < 1) return 1;
  CDataItem* item = m_arrItems[static_cast<std::size_t>(col - 1)];
  if (!TableWritesColumnType(item->GetType())) return 1;
  // A row the column cannot hold is refused, so that the sheet never shows
  // a value the document would not keep; a paste counts them for its one
  // message.
  if (row > kTableHeldRows) {
    if (m_bPasting)
      ++m_nPasteRowsRefused;
    else
      ShowRowsCut();
    return 1;
  }
  // The cell's whole text: its cell type already bounds it.
  item->GetDataType()->SetTextAt(item, static_cast<int>(row - 1), m_pSheet->Model().GetText(col, row));
  // A value typed into the last row needs the row below for the next one:
  // without it Enter stays put and the next value is typed over this one.
  // There is none below the last row a column holds.
  CSheetModel& m = m_pSheet->Model();
  if (row >= m.GetMaxRows() && row < kTableHeldRows) m.SetMaxRows(row + 1);
  MarkModified();
  return 0;
}

LRESULT CLabGrid::OnSheetNotify(UINT message, LPARAM lParam) {
  if (m_pSheet == nullptr) return 0;
  CSheetModel& m = m_pSheet->Model();
  // Valid only for the messages that carry a cell. For SSM_KEYDOWN the same parameter is the key
  // code, so this pointer must not be read there.
  const TSheetCellNotify* cell = reinterpret_cast<const TSheetCellNotify*>(lParam);
  switch (message) {
    case SSM_CLICK:
      // A click on a locked cell changes neither the selection nor the remembered column.
      if (cell != nullptr && !m.IsCellLocked(cell->col, cell->row)) {
        m.SetSelection(TSheetBlock{cell->col, cell->row, cell->col, cell->row});
        s_nRememberedCol = static_cast<int>(cell->col);
      }
      return 0;
    case SSM_DBLCLK:
      // Rows below 1 are header rows: a double click there opens the column's properties, and one
      // on a data cell does nothing here.
      if (cell != nullptr && cell->row < 1 && cell->col >= 1 &&
          cell->col <= static_cast<LONG>(m_arrItems.size()))
        ShowItemProperties(m_arrItems[static_cast<std::size_t>(cell->col - 1)], this);
      return 0;
    case SSM_KEYDOWN:
      switch (TableKeyAction(static_cast<LONG>(lParam), m.GetEditMode(), wxGetKeyState(WXK_CONTROL))) {
        case TABLE_KEY_OPEN_EDITOR: m.SetEditMode(TRUE); return 0;
        // Passing TRUE applies the rules for typed edits, so locked columns keep their values.
        case TABLE_KEY_CLEAR: ClearBlockValues(TRUE); return 1;
        case TABLE_KEY_COPY: Copy(); return 0;
        case TABLE_KEY_PASTE: Paste(); return 0;
        default: return 0;
      }
    case SSM_EDITCOMMIT:
    case SSM_PASTECOMMIT:
      return cell != nullptr ? CommitCellText(cell->col, cell->row) : 1;
    case SSM_CHANGED:
      MarkModified();
      return 0;
    case SSM_ACTIVECELL: {
      // Moving the active cell chooses the record to measure into, but only while recording in
      // manual mode or in the two photogate sub-modes named here.
      const TCollectParam& p = theCollectManager.GetCollectParam();
      const BOOL manual = p.nMode == SAMPLING_MANUAL ||
                          (p.nMode == SAMPLING_PHOTOGATE &&
                           (p.nGDMSubMode == GDM_SUB_SIGNAL || p.nGDMSubMode == GDM_SUB_PROJECTILE));
      if (cell != nullptr && IsAppRecording() && manual) {
        // The flag surrounds the call because the resulting current-row event can come back to
        // this table through OnDataChanged.
        m_bSettingRecord = TRUE;
        SetCurRecordFrom(static_cast<int>(cell->row - 1), this);
        m_bSettingRecord = FALSE;
      }
      return 0;
    }
    case SSM_EDITSTART:
      // Typing on a cell starts its edit with the typed character, as any
      // other way does (the commit is refused during fast acquisition).
      return 0;
    default:
      return 0;
  }
}

void CLabGrid::OnSheetCommand(WORD code) {
  // Scrolling brings unmarked rows into view, and this is where they get their texts.
  if (code == SSN_VISIBLECHANGED) FillVisibleRows();
}

void CLabGrid::Copy() {
  if (m_pSheet == nullptr) return;
  // The sheet holds the texts of the rows around the top only: the block's
  // rows are written first, as for printing.
  const CSheetModel& m = m_pSheet->Model();
  TSheetBlock block;
  LONG c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (m.GetWorkBlock(block) && m.ResolveBlock(block, c1, r1, c2, r2)) {
    // The inclusive one-based block becomes a half-open zero-based range: sheet rows 3 to 8 give
    // first 2 and end 8.
    const int first = static_cast<int>(r1) - 1, end = static_cast<int>(r2);
    FillRows(first, end);
  }
  m_pSheet->Copy();
}

void CLabGrid::Paste() {
  if (m_pSheet == nullptr) return;
  // Refused whole: a paste during fast acquisition must not land partly.
  if (IsFastCollecting()) {
    ShowMessage(IDS_TABLE_EDIT_FAST, MB_OK | MB_ICONWARNING);
    return;
  }
  CSheetModel& m = m_pSheet->Model();
  // Taken before the paste, which can add rows; the cut below does not go under this count unless
  // it exceeds what a column holds.
  const LONG rowsBefore = m.GetMaxRows();
  // While this is set, CommitCellText counts refused cells in silence, so a long paste ends in one
  // message and not in one for each cell.
  m_bPasting = TRUE;
  m_nPasteRowsRefused = 0;
  m_pSheet->Paste();
  m_bPasting = FALSE;
  // The sheet grew to the pasted lines; rows that no column took are given
  // back, so the table ends where its columns do.
  const LONG keep = std::max<LONG>(std::min(rowsBefore, kTableHeldRows), TableNeededRows(LongestCount()));
  // With 30 rows before the paste and TableNeededRows giving 41, a sheet that grew to 60 is cut
  // back to 41 rows. If TableNeededRows gives 25, it goes back to 30.
  if (m.GetMaxRows() > keep) {
    m.ClearBlock(TSheetBlock{1, keep + 1, m.GetMaxCols(), m.GetMaxRows()});
    m.SetMaxRows(keep);
    FillVisibleRows();
  }
  // The counter goes up once for each refused cell, so it serves as a yes or no and is not shown
  // as a number of rows.
  if (m_nPasteRowsRefused > 0) ShowRowsCut();
  if (m_pSheet->GetPasteCutCells() > 0)
    ShowMessageText(FormatString(LoadStr(IDS_TABLE_TEXT_CUT).c_str(), static_cast<int>(kTableCellChars)),
                    MB_OK | MB_ICONWARNING);
}

void CLabGrid::ShowRowsCut() {
  ShowMessageText(FormatString(LoadStr(IDS_TABLE_ROWS_CUT).c_str(), static_cast<int>(kTableHeldRows)),
                  MB_OK | MB_ICONWARNING);
}

// ---- the menu and its commands ---------------------------------------------------

void CLabGrid::AdjustContextMenu(std::vector<TLabMenuItem>& items) {
  // Columns cannot be added from the menu during fast acquisition.
  if (IsFastAcquisitionNow()) GreyItem(items, ID_GRID_ADDCOLUMN);
  TTableBlock block;
  const int col = s_nRememberedCol;
  // Generating needs a block and a remembered column of type DT_NUMBER. GenerateData checks the
  // column range alone, so the rule about the type is kept here.
  const BOOL generate = GetBlock(block) && col >= 1 && col <= static_cast<int>(m_arrItems.size()) &&
                        m_arrItems[static_cast<std::size_t>(col - 1)]->GetType() == DT_NUMBER;
  if (!generate) GreyItem(items, ID_GRID_GENERATE);
}

// Returns FALSE for a command that is not the table's own, which tells the caller it was not
// handled.
BOOL CLabGrid::OnWindowCommand(UINT nCommand) {
  switch (nCommand) {
    case ID_GRID_CLEARCELLS: ClearCells(); return TRUE;
    case ID_GRID_DELETECELLS: DeleteCells(); return TRUE;
    case ID_GRID_INSERTROW: InsertRow(); return TRUE;
    case ID_GRID_GENERATE: GenerateData(); return TRUE;
    case ID_GRID_MOVELEFT: MoveColumnsLeft(); return TRUE;
    case ID_GRID_MOVERIGHT: MoveColumnsRight(); return TRUE;
    case ID_GRID_ADDCOLUMN: AddColumn(); return TRUE;
    case ID_GRID_SUM: ShowSelectionStats(TABLE_STAT_SUM); return TRUE;
    case ID_GRID_AVERAGE: ShowSelectionStats(TABLE_STAT_MEAN); return TRUE;
    case ID_GRID_MAX: ShowSelectionStats(TABLE_STAT_MAX); return TRUE;
    case ID_GRID_MIN: ShowSelectionStats(TABLE_STAT_MIN); return TRUE;
    case ID_GRID_PENDULUM: ShowPendulumPeriod(); return TRUE;
    default: return FALSE;
  }
}

// Gives the selection or the active cell as one block of one-based columns and rows. The commands
// rely on a FALSE result to mean that there is nothing to work on.
BOOL CLabGrid::GetBlock(TTableBlock& block) const {
  if (m_pSheet == nullptr) return FALSE;
  const CSheetModel& m = m_pSheet->Model();
  TSheetBlock sel;
  LONG col = 0, row = 0;
  const BOOL hasSel = m.GetSelection(sel);
  const BOOL hasActive = m.GetActiveCell(col, row);
  return TableResolveBlock(hasSel, sel.col1, sel.row1, sel.col2, sel.row2, hasActive, col, row,
                           m.GetMaxRows(), m.GetMaxCols(), block);
}

void CLabGrid::ClearCells() { ClearBlockValues(FALSE); }

// Writes MISSING_VALUE into the cells of the block, where DeleteCells takes the values out of the
// column. The menu passes FALSE and so skips the two checks that apply to the Delete key.
void CLabGrid::ClearBlockValues(BOOL bByKey) {
  // The Delete key is an edit: during fast acquisition it is refused as a
  // typed value is, and it leaves the cells no edit may change.
  if (bByKey && IsFastCollecting()) {
    ShowMessage(IDS_TABLE_EDIT_FAST, MB_OK | MB_ICONWARNING);
    return;
  }
  TTableBlock b;
  if (GetBlock(b)) {
    // The block can reach past the last item, so the column is limited before it is used as an
    // index.
    const LONG last = std::min<LONG>(b.col2, static_cast<LONG>(m_arrItems.size()));
    for (LONG c = b.col1; c <= last; ++c) {
      CDataItem* item = m_arrItems[static_cast<std::size_t>(c - 1)];
      if (!TableWritesColumnType(item->GetType())) continue;
      if (bByKey && item->IsLocked()) continue;
      for (LONG r = b.row1; r <= b.row2; ++r) item->GetDataType()->SetValueAt(item, static_cast<int>(r - 1), MISSING_VALUE);
    }
  }
  MarkModified();
}

void CLabGrid::DeleteCells() {
  TTableBlock b;
  if (GetBlock(b)) {
    // The limit also serves as the end of the copied range: block columns 2 to 4 copy the list
    // entries 1 to 3.
    const LONG last = std::min<LONG>(b.col2, static_cast<LONG>(m_arrItems.size()));
    // Copied: a deletion's events may change what the table shows.
    std::vector<CDataItem*> columns(m_arrItems.begin() + (b.col1 - 1), m_arrItems.begin() + last);
    for (CDataItem* item : columns) {
      if (!TableWritesColumnType(item->GetType())) continue;
      int first = 0, n = 0;
      // A column shorter than the block loses only what it holds.
      if (TableDeleteRange(item->GetCount(), b.row1, b.row2, first, n))
        item->GetDataType()->DeleteValues(item, first, n);
    }
  }
  MarkModified();
}

// Inserts one missing value at the top row of the block in each of its writable columns, however
// many rows the block covers.
void CLabGrid::InsertRow() {
  TTableBlock b;
  if (GetBlock(b)) {
    const LONG last = std::min<LONG>(b.col2, static_cast<LONG>(m_arrItems.size()));
    std::vector<CDataItem*> columns(m_arrItems.begin() + (b.col1 - 1), m_arrItems.begin() + last);
    // A formula column gets its new row from its source's insert.
    for (CDataItem* item : columns)
      if (TableWritesColumnType(item->GetType()))
        item->GetDataType()->InsertValue(item, static_cast<int>(b.row1 - 1), MISSING_VALUE);
  }
  MarkModified();
}

void CLabGrid::GenerateData() {
  // The command works on the column clicked last and not on the selected block.
  const int col = s_nRememberedCol;
  if (col >= 1 && col <= static_cast<int>(m_arrItems.size())) {
    CDataItem* item = m_arrItems[static_cast<std::size_t>(col - 1)];
    CDlgCreateData dialog(item, this);
    if (dialog.ShowModal() == wxID_OK)
      item->FillValues(dialog.m_nMode, dialog.m_dStart, dialog.m_dEnd, dialog.m_dStep);
  }
  MarkModified();
}

// Moves the block one place left by taking out its left neighbour and putting it back behind the
// block. For A B C D with columns 2 to 3 selected, A is removed from index 0 and inserted at index
// 2, giving B C A D.
void CLabGrid::MoveColumnsLeft() {
  TTableBlock b;
  if (m_pSheet == nullptr || !GetBlock(b)) return;
  if (b.col1 == 1) {
    ShowMessage(IDS_TABLE_MOVE_FIRST, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const LONG count = static_cast<LONG>(m_arrItems.size());
  // A block reaching past the last item would make the list positions below invalid.
  if (b.col1 < 1 || b.col2 > count) return;
  CDataItem* left = m_arrItems[static_cast<std::size_t>(b.col1 - 2)];
  m_arrItems.erase(m_arrItems.begin() + (b.col1 - 2));
  m_arrItems.insert(m_arrItems.begin() + (b.col2 - 1), left);
  CSheetModel& m = m_pSheet->Model();
  m.MoveColumns(b.col1, b.col2, b.col1 - 1);
  // The attributes belong to the items, so they are applied again to each column that now shows a
  // different one: the block and the neighbour that changed sides.
  for (LONG c = b.col1 - 1; c <= b.col2; ++c) ApplyColumnAttributes(static_cast<int>(c - 1), DA_ALL);
  ResetAllRows();
  TSheetBlock sel;
  if (m.GetSelection(sel)) {
    // The selection follows the moved columns and keeps its rows, so the command can be repeated
    // to move them further.
    sel.col1 = b.col1 - 1;
    sel.col2 = b.col2 - 1;
    m.SetSelection(sel);
  } else {
    m.SetActiveCell(b.col1 - 1, b.row1);
  }
  MarkModified();
}

// The mirror of MoveColumnsLeft: the right neighbour is put in front of the block. For A B C D
// with columns 2 to 3 selected, D is removed from index 3 and inserted at index 1, giving A D B C.
void CLabGrid::MoveColumnsRight() {
  TTableBlock b;
  if (m_pSheet == nullptr || !GetBlock(b)) return;
  const LONG count = static_cast<LONG>(m_arrItems.size());
  if (b.col2 == count) {
    ShowMessage(IDS_TABLE_MOVE_LAST, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (b.col1 < 1 || b.col2 > count) return;
  // The one-based last column of the block is also the zero-based index of its right neighbour.
  CDataItem* right = m_arrItems[static_cast<std::size_t>(b.col2)];
  m_arrItems.erase(m_arrItems.begin() + b.col2);
  m_arrItems.insert(m_arrItems.begin() + (b.col1 - 1), right);
  CSheetModel& m = m_pSheet->Model();
  m.MoveColumns(b.col1, b.col2, b.col2 + 1);
  for (LONG c = b.col1; c <= b.col2 + 1; ++c) ApplyColumnAttributes(static_cast<int>(c - 1), DA_ALL);
  ResetAllRows();
  TSheetBlock sel;
  if (m.GetSelection(sel)) {
    sel.col1 = b.col1 + 1;
    sel.col2 = b.col2 + 1;
    m.SetSelection(sel);
  } else {
    m.SetActiveCell(b.col1 + 1, b.row1);
  }
  MarkModified();
}

void CLabGrid::AddColumn() {
  RunAddColumnCommand();
}

// Computes one statistic over the block and hands the block back for the caller's use. When it
// returns FALSE the message has been shown already, so the caller just stops.
BOOL CLabGrid::GetSelectionStats(int kind, int& count, double& value, TTableBlock& block) {
  count = 0;
  value = 0;
  if (!GetBlock(block)) {
    ShowMessage(IDS_TABLE_STAT_NONE, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  std::vector<double> values;
  // The values are read from the columns and not from the sheet, which may hold texts only for the
  // rows around the top.
  const LONG last = std::min<LONG>(block.col2, static_cast<LONG>(m_arrItems.size()));
  for (LONG c = block.col1; c <= last; ++c)
    for (LONG r = block.row1; r <= block.row2; ++r)
      values.push_back(ColumnValueAt(m_arrItems[static_cast<std::size_t>(c - 1)], static_cast<int>(r - 1)));
  TTableStats stats;
  if (!TableComputeStats(kind, values, stats)) {
    ShowMessage(IDS_TABLE_STAT_NONE, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  count = stats.count;
  value = stats.value;
  return TRUE;
}

// Shows the statistic and, for a block within a single writable column that is not text, offers to
// store it in the cell below if that cell is empty.
void CLabGrid::ShowSelectionStats(int kind) {
  TTableBlock b;
  TTableStats stats;
  if (!GetSelectionStats(kind, stats.count, stats.value, b)) return;
  CDataItem* below = nullptr;
  if (b.col1 == b.col2 && b.col1 >= 1 && b.col1 <= static_cast<LONG>(m_arrItems.size())) {
    CDataItem* item = m_arrItems[static_cast<std::size_t>(b.col1 - 1)];
    // The one-based last row is also the zero-based index of the row below: for sheet rows 1 to 5,
    // index 5 is sheet row 6.
    if (item->GetType() != DT_TEXT && TableWritesColumnType(item->GetType()) &&
        IsMissingValue(ColumnValueAt(item, static_cast<int>(b.row2))))
      below = item;
  }
  const std::string text = TableStatsMessage(kind, stats, below != nullptr);
  if (below == nullptr) {
    ShowMessageText(text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (ShowMessageText(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
    below->GetDataType()->SetValueAt(below, static_cast<int>(b.row2), stats.value);
}

// Works only on a live group of exactly two columns, the time first and then a sensor of type 2;
// with any other layout it returns without a message.
void CLabGrid::ShowPendulumPeriod() {
  CDataGroup* live = theDataManager.GetGroupCount() > 0 ? theDataManager.GetLiveGroup() : nullptr;
  if (live == nullptr || live->GetItemCount() != 2) return;
  CDataItem* time = live->GetItem(0);
  CDataItem* gate = live->GetItem(1);
  if (time->GetType() != DT_TIME || gate->GetType() != DT_SENSOR || gate->GetSensorType() != 2) return;
  std::vector<double> times, values;
  // The gate column sets the length, and one time is added for each of its values, so the two
  // lists stay equally long.
  for (int i = 0; i < gate->GetCount(); ++i) {
    values.push_back(gate->GetValue(i));
    times.push_back(ColumnValueAt(time, i));
  }
  double period = 0;
  if (TablePendulumPeriod(times, values, period))
    ShowMessageText(TablePendulumMessage(period), MB_OK | MB_ICONINFORMATION);
}

// ---- export, printing, options ----------------------------------------------------

BOOL CLabGrid::ExportToFile(const char* path) { return WriteTableExport(path, m_arrItems); }

// The export is made from the column list and not from the sheet, so no rows have to be filled
// before it.
void CLabGrid::ExportToExcel() {
  if (FindSpreadsheetProgram().empty()) {
    ShowMessage(IDS_TABLE_NO_SPREADSHEET, MB_OK | MB_ICONERROR);
    return;
  }
  // An empty path means that there is nothing to write to, and the export ends quietly.
  const std::string path =
      ChooseTableExportPath(this, m_pOwnerPage != nullptr ? m_pOwnerPage->GetDocumentTitle() : std::string());
  if (!path.empty()) ExportToFile(path.c_str());
}

BOOL CLabGrid::PrintTable(wxDC* printerDC, const wxPrintData* printData) {
  if (m_pSheet == nullptr) return FALSE;
  // The sheet prints the texts it holds, and without this the rows away from the window would come
  // out blank.
  FillAllCells();
  TSheetPrintOptions options;
  // The options are read first, so that setting the context and the print data leaves the others
  // unchanged.
  m_pSheet->GetPrintOptions(options);
  options.printerDC = printerDC;
  options.printData = printData;
  m_pSheet->SetPrintOptions(options);
  const BOOL ok = m_pSheet->Print("Print Grid");
  // The context and the data are the caller's and go after the job: the
  // sheet measures its pages from the context while it holds one.
  m_pSheet->GetPrintOptions(options);
  options.printerDC = nullptr;
  options.printData = nullptr;
  m_pSheet->SetPrintOptions(options);
  return ok;
}

void CLabGrid::ShowProperties() {
  CLabGridDlg dialog(this, this);
  dialog.ShowModal();
}

// ---- the document record ------------------------------------------------------------

void CLabGrid::Serialize(CArchive& ar) {
  // Stores or loads the window's part first and then the table's record; both directions have to
  // keep this order. Columns are stored by identity and not by pointer.
  TTableRecord record;
  if (ar.IsStoring()) {
    // The user may have dragged columns since the widths were last taken, so they are read from
    // the sheet again before storing.
    SyncColumnWidths(TRUE);
    CLabWnd::Serialize(ar);
    for (CDataItem* item : m_arrItems) record.ids.push_back(ColumnIdBytes(item));
    record.widths = m_arrWidths;
    record.Serialize(ar);
    return;
  }
  CLabWnd::Serialize(ar);
  record.Serialize(ar);
  // The old columns must stop notifying the table before the list that names them is emptied.
  for (CDataItem* item : m_arrItems) item->RemoveObserver(this);
  m_arrItems.clear();
  for (const std::vector<BYTE>& id : record.ids) {
    CDataItem* item = FindColumnByIdBytes(id);
    if (item == nullptr || IndexOf(item) >= 0) continue;  // identities of no column are left out
    m_arrItems.push_back(item);
    item->AddObserver(this);
  }
  // Loading changes just the list and the widths; Create puts them on the sheet and skips the
  // header fit for columns that have a stored width.
  m_arrWidths = record.widths;
}
