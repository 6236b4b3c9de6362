/*
 * Holds the state of a spreadsheet without drawing it: texts, fonts, cell types, locks, sizes,
 * colours, selection, active cell and scroll position. Callers count columns and rows from 1,
 * while each column's text store counts rows from 0 and keeps them in pages that exist only while
 * one of their cells has text. A typical setter checks its cell or block, changes the state and
 * then tells the listener what changed, and lookups fall back from a narrow entry to wider
 * defaults. Methods that shrink the sheet also pull the selection, the active cell and the
 * top-left cell back inside. Blocks leave and enter as tab-separated lines.
 */
#include "platform/sheet/SheetModel.h"

#include <algorithm>
#include <cstring>

namespace {

// Lookups that return a reference hand this out for a cell with no stored text, so it must outlive
// every caller.
const std::string kEmpty;

// The three types below apply when ResolveAttr finds no type set at any level; they are never
// entered in m_types.
const TSheetCellType kDataType = MakeEditCellType(SS_STYLE_HCENTER, 0, SS_CHARS_ANY, SS_CASE_AS_TYPED);
const TSheetCellType kHeaderType =
    MakeStaticCellType(SS_STYLE_HCENTER | SS_STYLE_VCENTER | SS_STYLE_MULTILINE);
const TSheetCellType kRowHeaderType = MakeStaticCellType(SS_STYLE_HCENTER);

const TSheetBlock kEverything{SS_ALL, SS_ALL, SS_ALL, SS_ALL};

// Any row other than SS_HEADER gives 1, so callers test IsHeaderRow first.
int HeaderIndex(LONG row) { return row == SS_HEADER ? 0 : 1; }

// Cuts at a whole UTF-8 character at most `limit` bytes in.
size_t WholeCharacters(const std::string& s, size_t limit) {
  // Returning here also keeps s[n] below inside the string.
  if (limit >= s.size()) return s.size();
  // Steps back while the first byte left out is a continuation byte. For the bytes 61 C3 A9 and
  // limit 2, s[2] is A9, so n drops to 1; s[1] is C3, a lead byte, and the cut keeps one byte.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

// ---- the data texts of a column

CSheetModel::CColumnTexts::CColumnTexts(const CColumnTexts& other) { *this = other; }

// The entries own their pages, so a copy needs new pages; afterwards a change in one column's
// texts does not show in the other. The hint restarts at 0 because it is only an index into this
// object's own list.
CSheetModel::CColumnTexts& CSheetModel::CColumnTexts::operator=(const CColumnTexts& other) {
  if (this == &other) return *this;
  m_pages.clear();
  m_pages.reserve(other.m_pages.size());
  for (const TEntry& e : other.m_pages) m_pages.push_back(TEntry{e.first, std::make_unique<TPage>(*e.page)});
  m_hint = 0;
  return *this;
}

// Returns the index of the page starting at `first`, or the place where it would have to be
// inserted, which may be the end of the list. Callers must therefore compare the entry's `first`
// themselves. Pages stay sorted by `first`, which the binary search relies on.
std::size_t CSheetModel::CColumnTexts::Find(LONG first) const {
  const std::size_t n = m_pages.size();
  // Reading down a column hits the same page or the next one, so these two are tried before the
  // search. The hint may equal n after a search past the end; the bound on i covers that.
  for (std::size_t i = m_hint; i < n && i <= m_hint + 1; ++i)
    if (m_pages[i].first == first) return m_hint = i;
  const auto it = std::lower_bound(m_pages.begin(), m_pages.end(), first,
                                   [](const TEntry& e, LONG f) { return e.first < f; });
  return m_hint = static_cast<std::size_t>(it - m_pages.begin());
}

// The row counts from 0. With P for kPageRows, row P + 3 lies in the page whose first row is P, at
// index 3. The reference points into the page and holds only until that text or its page changes.
const std::string& CSheetModel::CColumnTexts::Get(LONG row) const {
  const LONG first = row - row % kPageRows;
  const std::size_t i = Find(first);
  if (i == m_pages.size() || m_pages[i].first != first) return kEmpty;
  return m_pages[i].page->texts[static_cast<size_t>(row - first)];
}

// Returns TRUE only when the stored text really changed, which lets SetText skip the notice
// otherwise.
bool CSheetModel::CColumnTexts::Set(LONG row, const std::string& text) {
  const LONG first = row - row % kPageRows;
  std::size_t i = Find(first);
  if (i == m_pages.size() || m_pages[i].first != first) {
    // Clearing a cell that has no page must not create one.
    if (text.empty()) return false;
    m_pages.insert(m_pages.begin() + static_cast<std::ptrdiff_t>(i), TEntry{first, std::make_unique<TPage>()});
  }
  TPage& page = *m_pages[i].page;
  std::string& cell = page.texts[static_cast<size_t>(row - first)];
  if (cell == text) return false;
  if (!text.empty()) {
    // `used` counts the non-empty texts of the page; only a change from empty to filled raises it,
    // not one text replacing another.
    if (cell.empty()) ++page.used;
    cell = text;
    return true;
  }
  // Here the cell had a text and the new one is empty, since equal texts returned above. The page
  // goes with its last text, and erasing it shifts later entries, so the hint is reset.
  if (--page.used == 0) {
    m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(i));
    m_hint = 0;
    return true;
  }
  // Its room too: a long text that goes leaves nothing behind.
  std::string().swap(cell);
  return true;
}

// Clears rows first to end - 1, counted from 0. Starting at the page that contains `first`
// matters, because a range may begin or end in the middle of a page whose other texts must stay.
void CSheetModel::CColumnTexts::Clear(LONG first, LONG end) {
  if (first >= end) return;
  // The pages that keep a text move up over those that go, in one pass.
  const std::size_t begin = Find(first - first % kPageRows);
  std::size_t kept = begin, i = begin;
  for (; i < m_pages.size() && m_pages[i].first < end; ++i) {
    TPage& page = *m_pages[i].page;
    const LONG pageFirst = m_pages[i].first;
    const LONG from = std::max(first, pageFirst), to = std::min(end, pageFirst + kPageRows);
    // Stops early once the page has no text left, so a sparse page is not walked to its end.
    for (LONG r = from; r < to && page.used > 0; ++r) {
      std::string& cell = page.texts[static_cast<size_t>(r - pageFirst)];
      if (cell.empty()) continue;
      std::string().swap(cell);
      --page.used;
    }
    if (page.used == 0) continue;
    // `kept` is the next free place in the list, and it falls behind i as soon as one page has
    // been emptied.
    if (kept != i) m_pages[kept] = std::move(m_pages[i]);
    ++kept;
  }
  // Entries from kept up to i are now emptied pages or moved-out leftovers; the pages from i on
  // close the gap in order.
  m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(kept), m_pages.begin() + static_cast<std::ptrdiff_t>(i));
  m_hint = 0;
}

// ---- the model

CSheetModel::CSheetModel() {
  // A plain spreadsheet until the owner switches options of its own.
  for (int option : {SS_OPT_GRID_LINES, SS_OPT_ENTER_MOVES_DOWN, SS_OPT_COL_RESIZE,
                     SS_OPT_TYPE_TO_EDIT, SS_OPT_TAB_MOVES, SS_OPT_SHOW_SELECTION})
    m_options[option] = TRUE;
  // Gives sizes, fonts and colours their defaults, which NewColumn and the fallbacks of the
  // lookups read from m_settings.
  ApplySettings(TSheetSettings{});
}

// Called after the state has changed, so a listener that reads the model back sees the new values.
// It runs inside the setter, before that returns to its caller.
void CSheetModel::Notify(DWORD what, const TSheetBlock& where) {
  if (m_listener) m_listener->OnSheetChanged(what, where);
}

BOOL CSheetModel::LoadSettings(const std::string& path, std::string* error) {
  // The file is read into a copy, so a failed load leaves the model as it was.
  TSheetSettings s = m_settings;
  std::string reason;
  if (!LoadSheetSettings(path, s, reason)) {
    if (error) *error = reason;
    return FALSE;
  }
  if (error) error->clear();
  ApplySettings(s);
  return TRUE;
}

// Sizes set by hand for single rows, columns and headers are lost here, but row colours and the
// fonts, types and locks given through SetAttr stay.
void CSheetModel::ApplySettings(const TSheetSettings& settings) {
  m_settings = settings;
  m_defaultRowHeight = settings.rowHeight;
  m_rowHeights.clear();
  m_headerHeights[0] = m_headerHeights[1] = settings.headerRowHeight;
  m_rowHeaderWidth = settings.rowHeaderWidth;
  for (TColumn& c : m_columns) c.width = settings.columnWidth;
  Notify(SHEET_CHANGED_LOOK | SHEET_CHANGED_SIZES);
}

CSheetModel::TColumn CSheetModel::NewColumn() const {
  TColumn c;
  c.width = m_settings.columnWidth;
  return c;
}

void CSheetModel::ClipSelection() {
  // Column 0 means there is no active cell, which is what GetActiveCell tests. One coordinate
  // outside is enough to drop both.
  if (m_activeCol > GetMaxCols() || m_activeRow > m_rowCount) m_activeCol = m_activeRow = 0;
  LONG c1, r1, c2, r2;
  // A selection wholly outside the sheet is dropped; one partly outside is trimmed below. Rows 5
  // to 20 become 5 to 10 when 10 rows are left.
  if (m_hasSelection && !ResolveBlock(m_selection, c1, r1, c2, r2)) m_hasSelection = false;
  if (m_hasSelection) {
    // Corners past the end move back to it.
    for (LONG* c : {&m_selection.col1, &m_selection.col2})
      if (*c > GetMaxCols()) *c = GetMaxCols();
    for (LONG* r : {&m_selection.row1, &m_selection.row2})
      if (*r > m_rowCount) *r = m_rowCount;
  }
  // The upper bound is at least 1 even for an empty sheet, because std::clamp needs its low bound
  // not to exceed the high one.
  m_topCol = std::clamp<LONG>(m_topCol, 1, std::max<LONG>(1, GetMaxCols()));
  m_topRow = std::clamp<LONG>(m_topRow, 1, std::max<LONG>(1, m_rowCount));
}

void CSheetModel::SetMaxCols(LONG count) {
  count = std::max<LONG>(0, count);
  if (count == GetMaxCols()) return;
  if (count < GetMaxCols()) {
    m_columns.resize(static_cast<size_t>(count));
  } else {
    m_columns.reserve(static_cast<size_t>(count));
    while (GetMaxCols() < count) m_columns.push_back(NewColumn());
  }
  ClipSelection();
  Notify(SHEET_CHANGED_SHAPE);
}

void CSheetModel::SetMaxRows(LONG count) {
  count = std::max<LONG>(0, count);
  if (count == m_rowCount) return;
  const bool shrink = count < m_rowCount;
  // Clear needs the former count, which the next line overwrites.
  const LONG old = m_rowCount;
  m_rowCount = count;
  if (shrink) {
    for (TColumn& c : m_columns) {
      // Rows count + 1 to old, counted from 1, are count to old - 1 in the store. Going from 10
      // rows to 6 calls Clear(6, 10), which empties rows 7 to 10.
      c.cells.Clear(count, old);
      // The maps are keyed by row from 1, so upper_bound(count) is the first row that goes.
      // Without these erasures, rows added later would come back with old attributes.
      c.cellAttrs.erase(c.cellAttrs.upper_bound(count), c.cellAttrs.end());
    }
  }
  // Keeps one word for each row, which the user-data methods index without a further check; new
  // rows start at 0.
  m_userWords.resize(static_cast<size_t>(count), 0);
  if (shrink) {
    m_rowColors.erase(m_rowColors.upper_bound(count), m_rowColors.end());
    m_rowHeights.erase(m_rowHeights.upper_bound(count), m_rowHeights.end());
    m_rowAttrs.erase(m_rowAttrs.upper_bound(count), m_rowAttrs.end());
    m_rowHeaderTexts.erase(m_rowHeaderTexts.upper_bound(count), m_rowHeaderTexts.end());
  }
  ClipSelection();
  Notify(SHEET_CHANGED_SHAPE);
}

void CSheetModel::SetColHeaderRows(LONG count) {
  // Only the number of rows changes; header texts, attributes and heights are kept for when a row
  // is switched on again.
  m_headerRows = std::clamp<LONG>(count, 0, 2);
  Notify(SHEET_CHANGED_SHAPE | SHEET_CHANGED_HEADERS);
}

void CSheetModel::SetRowHeaderCols(LONG count) {
  m_rowHeaderCols = std::clamp<LONG>(count, 0, 1);
  Notify(SHEET_CHANGED_SHAPE | SHEET_CHANGED_HEADERS);
}

BOOL CSheetModel::SetRowMerge(LONG headerRow, BOOL merge) {
  if (!IsHeaderRow(headerRow)) return FALSE;
  m_merge[HeaderIndex(headerRow)] = merge ? TRUE : FALSE;
  Notify(SHEET_CHANGED_HEADERS);
  return TRUE;
}

BOOL CSheetModel::GetRowMerge(LONG headerRow) const {
  return IsHeaderRow(headerRow) ? m_merge[HeaderIndex(headerRow)] : FALSE;
}

void CSheetModel::GetHeaderSpan(LONG col, LONG headerRow, LONG& first, LONG& last) const {
  // Each check that fails leaves the column as a span of its own.
  first = last = col;
  if (!IsColumn(col) || !IsHeaderRow(headerRow) || !m_merge[HeaderIndex(headerRow)]) return;
  const int h = HeaderIndex(headerRow);
  const std::string& text = m_columns[static_cast<size_t>(col - 1)].header[h];
  // With the headers A, B, B, B, C and col 3, the loops below move first to 2, where A stops it,
  // and last to 4, where C stops it.
  if (text.empty()) return;  // empty cells stay apart
  while (first > 1 && m_columns[static_cast<size_t>(first - 2)].header[h] == text) --first;
  while (last < GetMaxCols() && m_columns[static_cast<size_t>(last)].header[h] == text) ++last;
}

// Stores the text as given: neither the cell type nor the lock is applied here. FALSE means that
// no such cell exists.
BOOL CSheetModel::SetText(LONG col, LONG row, const std::string& text) {
  if (IsColumn(col) && IsRow(row)) {
    // An unchanged text still counts as success, but the listener is not told.
    if (!m_columns[static_cast<size_t>(col - 1)].cells.Set(row - 1, text)) return TRUE;
    Notify(SHEET_CHANGED_CELLS, TSheetBlock{col, row, col, row});
    return TRUE;
  }
  if (IsColumn(col) && IsHeaderRow(row)) {
    m_columns[static_cast<size_t>(col - 1)].header[HeaderIndex(row)] = text;
  } else if (col == SS_HEADER && IsRow(row)) {
    // Removing the entry, rather than storing an empty text, lets GetText show the row number
    // again.
    if (text.empty())
      m_rowHeaderTexts.erase(row);
    else
      m_rowHeaderTexts[row] = text;
  } else if (col == SS_HEADER && row == SS_HEADER) {
    m_cornerText = text;
  } else {
    return FALSE;
  }
  Notify(SHEET_CHANGED_HEADERS);
  return TRUE;
}

// Gives the stored text only, so a row header that merely shows its number reads as empty. The
// reference is into the model; copy it before changing the cell.
const std::string& CSheetModel::CellText(LONG col, LONG row) const {
  if (IsColumn(col) && IsRow(row))
    return m_columns[static_cast<size_t>(col - 1)].cells.Get(row - 1);
  if (IsColumn(col) && IsHeaderRow(row))
    return m_columns[static_cast<size_t>(col - 1)].header[HeaderIndex(row)];
  if (col == SS_HEADER && row == SS_HEADER) return m_cornerText;
  if (col == SS_HEADER) {
    auto it = m_rowHeaderTexts.find(row);
    if (it != m_rowHeaderTexts.end()) return it->second;
  }
  return kEmpty;
}

// A row header without its own text is made up here: row 12 gives "12" when numbers are shown,
// else an empty string.
std::string CSheetModel::GetText(LONG col, LONG row) const {
  if (col == SS_HEADER && IsRow(row) && !m_rowHeaderTexts.count(row))
    return m_rowHeaderDisplay == SS_ROWHEADER_NUMBERS ? std::to_string(row) : std::string();
  return CellText(col, row);
}

// `size` includes the closing zero byte, and the result does not count it. A null buffer or a size
// below 1 writes nothing and returns 0.
int CSheetModel::GetText(LONG col, LONG row, char* buffer, int size) const {
  if (!buffer || size < 1) return 0;
  const std::string text = GetText(col, row);
  const size_t n = WholeCharacters(text, static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// SS_ALL clears the texts of all columns. On a sheet without rows the answer is FALSE, because the
// block resolves to nothing.
BOOL CSheetModel::ClearColumn(LONG col) {
  if (!IsColumn(col) && col != SS_ALL) return FALSE;
  return ClearBlock(TSheetBlock{col, SS_ALL, col, SS_ALL});
}

BOOL CSheetModel::ClearBlock(const TSheetBlock& block) {
  LONG c1, r1, c2, r2;
  if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
  // The store takes a start from 0 and an end that is left out: rows 3 to 5 become Clear(2, 5).
  // Attributes of the cells are not touched.
  for (LONG c = c1; c <= c2; ++c) m_columns[static_cast<size_t>(c - 1)].cells.Clear(r1 - 1, r2);
  Notify(SHEET_CHANGED_CELLS, TSheetBlock{c1, r1, c2, r2});
  return TRUE;
}

// Equal fonts share one entry. Attributes store the index, so entries may only be appended;
// removing or reordering them would change the font of other cells.
int CSheetModel::FontIndex(const TSheetFont& font) {
  for (size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i] == font) return static_cast<int>(i);
  m_fonts.push_back(font);
  return static_cast<int>(m_fonts.size() - 1);
}

int CSheetModel::TypeIndex(const TSheetCellType& type) {
  for (size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i] == type) return static_cast<int>(i);
  m_types.push_back(type);
  return static_cast<int>(m_types.size() - 1);
}

// A value of -1 in any field means that nothing is set at this level; Get hands it back in the
// same way.
void CSheetModel::Put(TAttr& a, Field f, int value) {
  switch (f) {
    case Field::Font: a.font = value; break;
    case Field::Type: a.type = value; break;
    case Field::Lock: a.lock = static_cast<signed char>(value); break;
  }
}

int CSheetModel::Get(const TAttr& a, Field f) {
  switch (f) {
    case Field::Font: return a.font;
    case Field::Type: return a.type;
    case Field::Lock: return a.lock;
  }
  return -1;
}

// Stores one field at the level that (col, row) names: cell, column, row, sheet or header. Setting
// a wider level also removes that field from the cells it covers, as their older entries would
// otherwise hide the new value.
BOOL CSheetModel::SetAttr(LONG col, LONG row, Field f, int value) {
  // Unsets field f in the cells of a column, in all rows when onlyRow is 0. An entry with nothing
  // left in its three fields is erased, and erase supplies the next iterator.
  auto dropCells = [&](TColumn& c, LONG onlyRow) {
    for (auto it = c.cellAttrs.begin(); it != c.cellAttrs.end();) {
      if (onlyRow == 0 || it->first == onlyRow) Put(it->second, f, -1);
      const TAttr& a = it->second;
      if (a.font < 0 && a.type < 0 && a.lock < 0)
        it = c.cellAttrs.erase(it);
      else
        ++it;
    }
  };
  DWORD what = SHEET_CHANGED_CELLS;
  TSheetBlock where = kEverything;
  if (IsColumn(col) && IsRow(row)) {
    // The index operator creates the entry if needed, with the other fields as a new TAttr has
    // them.
    Put(m_columns[static_cast<size_t>(col - 1)].cellAttrs[row], f, value);
    where = TSheetBlock{col, row, col, row};
  } else if (IsColumn(col) && row == SS_ALL) {
    TColumn& c = m_columns[static_cast<size_t>(col - 1)];
    Put(c.attr, f, value);
    dropCells(c, 0);
    where = TSheetBlock{col, SS_ALL, col, SS_ALL};
  } else if (col == SS_ALL && IsRow(row)) {
    Put(m_rowAttrs[row], f, value);
    for (TColumn& c : m_columns) dropCells(c, row);
    where = TSheetBlock{SS_ALL, row, SS_ALL, row};
  } else if (col == SS_ALL && row == SS_ALL) {
    Put(m_sheetAttr, f, value);
    // Columns, cells and rows all lose this field, so the sheet's value shows everywhere in the
    // data. Header cells keep theirs, as they have separate attributes.
    for (TColumn& c : m_columns) {
      Put(c.attr, f, -1);
      dropCells(c, 0);
    }
    for (auto& [r, a] : m_rowAttrs) Put(a, f, -1);
  } else if (IsHeaderRow(row) && (IsColumn(col) || col == SS_ALL)) {
    const int h = HeaderIndex(row);
    for (LONG c = col == SS_ALL ? 1 : col; c <= (col == SS_ALL ? GetMaxCols() : col); ++c)
      Put(m_columns[static_cast<size_t>(c - 1)].headerAttr[h], f, value);
    what = SHEET_CHANGED_HEADERS;
  } else if (col == SS_HEADER && row == SS_ALL) {
    // The row headers share a single attribute, so a font or type for one row header alone is
    // refused.
    Put(m_rowHeaderAttr, f, value);
    what = SHEET_CHANGED_HEADERS;
  } else {
    return FALSE;
  }
  Notify(what, where);
  return TRUE;
}

// The first level with a value wins: cell, column, row, then sheet. A column's value therefore
// outranks a row's, whichever was set last. A lock of 0 counts as set: with the sheet locked and
// column 3 set to 0, cell (3, 5) is unlocked.
int CSheetModel::ResolveAttr(LONG col, LONG row, Field f) const {
  if (IsColumn(col) && IsRow(row)) {
    const TColumn& c = m_columns[static_cast<size_t>(col - 1)];
    auto cell = c.cellAttrs.find(row);
    if (cell != c.cellAttrs.end() && Get(cell->second, f) >= 0) return Get(cell->second, f);
    if (Get(c.attr, f) >= 0) return Get(c.attr, f);
    auto r = m_rowAttrs.find(row);
    if (r != m_rowAttrs.end() && Get(r->second, f) >= 0) return Get(r->second, f);
    return Get(m_sheetAttr, f);
  }
  // Headers do not fall back to the sheet's value; -1 here makes GetFont and GetCellType use the
  // header defaults.
  if (IsColumn(col) && IsHeaderRow(row))
    return Get(m_columns[static_cast<size_t>(col - 1)].headerAttr[HeaderIndex(row)], f);
  if (col == SS_HEADER) return Get(m_rowHeaderAttr, f);
  return -1;
}

BOOL CSheetModel::SetLock(LONG col, LONG row, BOOL lock) {
  return SetAttr(col, row, Field::Lock, lock ? 1 : 0);
}

BOOL CSheetModel::IsCellLocked(LONG col, LONG row) const {
  if (!(IsColumn(col) && IsRow(row))) return TRUE;  // headers and cells outside are never edited
  // A lock that was never set is -1 and reads as unlocked.
  return ResolveAttr(col, row, Field::Lock) == 1 ? TRUE : FALSE;
}

BOOL CSheetModel::SetRowColor(LONG row, COLORREF background, COLORREF text) {
  if (row == SS_ALL) {
    m_rowColors.clear();
    // The sheet's colours live in the settings, so a later LoadSettings starts from these values.
    m_settings.background = background;
    m_settings.text = text;
  } else if (IsRow(row)) {
    // The sheet's own colours need no entry: a highlight taken back costs nothing.
    if (background == m_settings.background && text == m_settings.text)
      m_rowColors.erase(row);
    else
      m_rowColors[row] = {background, text};
  } else {
    return FALSE;
  }
  Notify(SHEET_CHANGED_CELLS, TSheetBlock{SS_ALL, row, SS_ALL, row});
  return TRUE;
}

void CSheetModel::GetRowColor(LONG row, COLORREF& background, COLORREF& text) const {
  auto it = m_rowColors.find(row);
  background = it != m_rowColors.end() ? it->second.first : m_settings.background;
  text = it != m_rowColors.end() ? it->second.second : m_settings.text;
}

BOOL CSheetModel::SetFont(LONG col, LONG row, const TSheetFont& font) {
  return SetAttr(col, row, Field::Font, FontIndex(font));
}

BOOL CSheetModel::SetFontRange(const TSheetBlock& block, const TSheetFont& font) {
  LONG c1, r1, c2, r2;
  // Whole columns get a column attribute instead of one entry per cell, so rows added later have
  // the font too.
  if (block.row1 == SS_ALL && block.row2 == SS_ALL && block.col1 != SS_ALL) {
    if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
    for (LONG c = c1; c <= c2; ++c) SetFont(c, SS_ALL, font);
    return TRUE;
  }
  if (block.col1 == SS_ALL && block.col2 == SS_ALL) {
    // Needs no ResolveBlock, so the font can be set while the sheet is still empty.
    if (block.row1 == SS_ALL) return SetFont(SS_ALL, SS_ALL, font);
    if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
    for (LONG r = r1; r <= r2; ++r) SetFont(SS_ALL, r, font);
    return TRUE;
  }
  if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
  // Looked up once for the block; writing the entries directly also gives one notice instead of
  // one per cell.
  const int index = FontIndex(font);
  for (LONG c = c1; c <= c2; ++c)
    for (LONG r = r1; r <= r2; ++r)
      Put(m_columns[static_cast<size_t>(c - 1)].cellAttrs[r], Field::Font, index);
  Notify(SHEET_CHANGED_CELLS, TSheetBlock{c1, r1, c2, r2});
  return TRUE;
}

TSheetFont CSheetModel::GetFont(LONG col, LONG row) const {
  const int i = ResolveAttr(col, row, Field::Font);
  if (i >= 0) return m_fonts[static_cast<size_t>(i)];
  // The default is read from the settings at each call, so cells without a font of their own
  // follow newly loaded settings.
  return IsColumn(col) && IsRow(row) ? m_settings.cellFont : m_settings.headerFont;
}

BOOL CSheetModel::SetCellType(LONG col, LONG row, const TSheetCellType& type) {
  return SetAttr(col, row, Field::Type, TypeIndex(type));
}

BOOL CSheetModel::SetCellTypeRange(const TSheetBlock& block, const TSheetCellType& type) {
  LONG c1, r1, c2, r2;
  if (block.row1 == SS_ALL && block.row2 == SS_ALL) {
    if (block.col1 == SS_ALL) return SetCellType(SS_ALL, SS_ALL, type);
    if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
    for (LONG c = c1; c <= c2; ++c) SetCellType(c, SS_ALL, type);
    return TRUE;
  }
  // Whole rows are not special here, unlike in SetFontRange: each of their cells gets an entry,
  // which outranks a type set on its column.
  if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
  const int index = TypeIndex(type);
  for (LONG c = c1; c <= c2; ++c)
    for (LONG r = r1; r <= r2; ++r)
      Put(m_columns[static_cast<size_t>(c - 1)].cellAttrs[r], Field::Type, index);
  Notify(SHEET_CHANGED_CELLS, TSheetBlock{c1, r1, c2, r2});
  return TRUE;
}

TSheetCellType CSheetModel::GetCellType(LONG col, LONG row) const {
  const int i = ResolveAttr(col, row, Field::Type);
  if (i >= 0) return m_types[static_cast<size_t>(i)];
  if (IsColumn(col) && IsRow(row)) return kDataType;
  return col == SS_HEADER ? kRowHeaderType : kHeaderType;
}

BOOL CSheetModel::SetRowUserData(LONG row, DWORD value) {
  if (!IsRow(row)) return FALSE;
  m_userWords[static_cast<size_t>(row - 1)] = value;
  return TRUE;
}

DWORD CSheetModel::GetRowUserData(LONG row) const {
  return IsRow(row) ? m_userWords[static_cast<size_t>(row - 1)] : 0;
}

// Counts the room in allocated pages, not the filled cells: a single text in a column accounts for
// kPageRows slots.
std::size_t CSheetModel::GetCellSlotCount() const {
  std::size_t pages = 0;
  for (const TColumn& c : m_columns) pages += c.cells.PageCount();
  return pages * static_cast<std::size_t>(CColumnTexts::kPageRows);
}

BOOL CSheetModel::DeleteColumns(LONG col, LONG count) {
  if (!IsColumn(col) || count < 1) return FALSE;
  // A count past the end is cut: with 10 columns, deleting 3 from column 9 gives last = 10 and
  // removes columns 9 and 10.
  const LONG last = std::min(GetMaxCols(), col + count - 1);
  // Texts, width, header and attributes are all in TColumn and go with it; columns to the right
  // take lower numbers.
  m_columns.erase(m_columns.begin() + (col - 1), m_columns.begin() + last);
  ClipSelection();
  Notify(SHEET_CHANGED_SHAPE);
  return TRUE;
}

BOOL CSheetModel::InsertColumns(LONG col, LONG count) {
  // The position one past the last column is allowed and appends.
  if (col < 1 || col > GetMaxCols() + 1 || count < 1) return FALSE;
  std::vector<TColumn> added(static_cast<size_t>(count), NewColumn());
  m_columns.insert(m_columns.begin() + (col - 1), std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
  Notify(SHEET_CHANGED_SHAPE);
  return TRUE;
}

// A move to the left makes the block start at target, a move to the right makes it end there. With
// A B C D E, moving 2 to 3 to target 5 gives A D E B C. A target inside the block changes nothing
// and still returns TRUE.
BOOL CSheetModel::MoveColumns(LONG first, LONG last, LONG target) {
  if (!IsColumn(first) || !IsColumn(last) || first > last || !IsColumn(target)) return FALSE;
  auto at = [&](LONG c) { return m_columns.begin() + (c - 1); };
  if (target < first)
    std::rotate(at(target), at(first), at(last + 1));
  else if (target > last)
    std::rotate(at(first), at(last + 1), at(target + 1));
  else
    return TRUE;
  Notify(SHEET_CHANGED_SHAPE);
  return TRUE;
}

BOOL CSheetModel::SetColWidth(LONG col, double width) {
  // Written as a negation so that NaN is refused along with negative widths; 0 is accepted.
  if (!(width >= 0)) return FALSE;
  if (IsColumn(col))
    m_columns[static_cast<size_t>(col - 1)].width = width;
  else if (col == SS_ALL)
    for (TColumn& c : m_columns) c.width = width;
  else if (col == SS_HEADER)
    m_rowHeaderWidth = width;
  else
    return FALSE;
  Notify(SHEET_CHANGED_SIZES);
  return TRUE;
}

double CSheetModel::GetColWidth(LONG col) const {
  if (IsColumn(col)) return m_columns[static_cast<size_t>(col - 1)].width;
  if (col == SS_HEADER) return m_rowHeaderWidth;
  return 0;
}

BOOL CSheetModel::SetRowHeight(LONG row, double height) {
  if (!(height >= 0)) return FALSE;
  if (row == SS_ALL) {
    m_defaultRowHeight = height;
    m_rowHeights.clear();
  } else if (IsRow(row)) {
    // Only heights that differ from the default take an entry.
    if (height == m_defaultRowHeight)
      m_rowHeights.erase(row);
    else
      m_rowHeights[row] = height;
  } else if (IsHeaderRow(row)) {
    m_headerHeights[HeaderIndex(row)] = height;
  } else {
    return FALSE;
  }
  Notify(SHEET_CHANGED_SIZES);
  return TRUE;
}

double CSheetModel::GetRowHeight(LONG row) const {
  if (IsHeaderRow(row)) return m_headerHeights[HeaderIndex(row)];
  if (IsRow(row)) {
    auto it = m_rowHeights.find(row);
    return it != m_rowHeights.end() ? it->second : m_defaultRowHeight;
  }
  return row == SS_ALL ? m_defaultRowHeight : 0;
}

void CSheetModel::SetRowHeaderDisplay(int display) {
  // Any value other than SS_ROWHEADER_BLANK means numbers.
  m_rowHeaderDisplay = display == SS_ROWHEADER_BLANK ? SS_ROWHEADER_BLANK : SS_ROWHEADER_NUMBERS;
  Notify(SHEET_CHANGED_HEADERS);
}

void CSheetModel::SetTopLeft(LONG col, LONG row) {
  m_topCol = std::clamp<LONG>(col, 1, std::max<LONG>(1, GetMaxCols()));
  m_topRow = std::clamp<LONG>(row, 1, std::max<LONG>(1, m_rowCount));
  Notify(SHEET_CHANGED_TOPLEFT);
}

BOOL CSheetModel::SetActiveCell(LONG col, LONG row) {
  if (!IsColumn(col) || !IsRow(row)) return FALSE;
  m_activeCol = col;
  m_activeRow = row;
  Notify(SHEET_CHANGED_ACTIVE, TSheetBlock{col, row, col, row});
  return TRUE;
}

BOOL CSheetModel::GetActiveCell(LONG& col, LONG& row) const {
  // The outputs stay untouched when there is no active cell.
  if (m_activeCol < 1) return FALSE;
  col = m_activeCol;
  row = m_activeRow;
  return TRUE;
}

BOOL CSheetModel::SetSelection(const TSheetBlock& block) {
  LONG c1, r1, c2, r2;
  if (!ResolveBlock(block, c1, r1, c2, r2)) return FALSE;
  // ResolveBlock only tests that the block meets the sheet. What is stored keeps SS_ALL, so a
  // whole-column selection goes on covering rows added later. Otherwise the corners are put in
  // order: columns 4 to 2 become 2 to 4.
  TSheetBlock b = block;
  if (b.col1 != SS_ALL && b.col2 != SS_ALL && b.col1 > b.col2) std::swap(b.col1, b.col2);
  if (b.row1 != SS_ALL && b.row2 != SS_ALL && b.row1 > b.row2) std::swap(b.row1, b.row2);
  m_selection = b;
  m_hasSelection = true;
  Notify(SHEET_CHANGED_SELECTION, b);
  return TRUE;
}

BOOL CSheetModel::GetSelection(TSheetBlock& block) const {
  if (!m_hasSelection) return FALSE;
  block = m_selection;
  return TRUE;
}

void CSheetModel::ClearSelection() {
  if (!m_hasSelection) return;
  m_hasSelection = false;
  Notify(SHEET_CHANGED_SELECTION);
}

void CSheetModel::SetEditMode(BOOL edit) {
  // Reduced to TRUE or FALSE first, so that the comparison below works for any non-zero value.
  // Setting the current mode again gives no notice.
  edit = edit ? TRUE : FALSE;
  if (edit == m_editMode) return;
  m_editMode = edit;
  Notify(SHEET_CHANGED_EDITMODE);
}

void CSheetModel::SetBool(int option, BOOL value) {
  m_options[option] = value ? TRUE : FALSE;
  Notify(SHEET_CHANGED_LOOK);
}

BOOL CSheetModel::GetBool(int option) const {
  auto it = m_options.find(option);
  // An option that was never set reads as FALSE.
  return it != m_options.end() ? it->second : FALSE;
}

// Turns a block into ordered corners inside the sheet. With 20 rows, rows 30 to 15 become 15 to
// 20, while rows 25 to 30 give row1 = 25 and row2 = 20, hence FALSE. The outputs are written even
// then, so callers must check the result before using them.
BOOL CSheetModel::ResolveBlock(const TSheetBlock& b, LONG& col1, LONG& row1, LONG& col2,
                               LONG& row2) const {
  const bool allRows = b.row1 == SS_ALL && b.row2 == SS_ALL;
  const bool allCols = b.col1 == SS_ALL && b.col2 == SS_ALL;
  if (allCols) {
    col1 = 1;
    col2 = GetMaxCols();
  } else {
    col1 = std::max<LONG>(1, std::min(b.col1, b.col2));
    col2 = std::min(GetMaxCols(), std::max(b.col1, b.col2));
  }
  if (allRows) {
    row1 = 1;
    row2 = m_rowCount;
  } else {
    row1 = std::max<LONG>(1, std::min(b.row1, b.row2));
    row2 = std::min(m_rowCount, std::max(b.row1, b.row2));
  }
  return col1 <= col2 && row1 <= row2 ? TRUE : FALSE;
}

// The selection comes back as stored, possibly with SS_ALL or corners outside, so it still has to
// go through ResolveBlock.
BOOL CSheetModel::GetWorkBlock(TSheetBlock& block) const {
  if (GetSelection(block)) return TRUE;
  LONG col, row;
  if (!GetActiveCell(col, row)) return FALSE;
  block = TSheetBlock{col, row, col, row};
  return TRUE;
}

std::string CSheetModel::GetBlockText(const TSheetBlock& block) const {
  LONG c1, r1, c2, r2;
  if (!ResolveBlock(block, c1, r1, c2, r2)) return std::string();
  std::string out;
  for (LONG r = r1; r <= r2; ++r) {
    for (LONG c = c1; c <= c2; ++c) {
      if (c > c1) out += '\t';
      // A tab or line end inside a cell becomes a space, else it would read as a new cell or row
      // on pasting. Two rows a, b and c, empty give "a\tb\nc\t\n".
      for (char ch : m_columns[static_cast<size_t>(c - 1)].cells.Get(r - 1))
        out += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
    }
    out += '\n';
  }
  return out;
}

// Writes from the top left of the work block; the size of the text, not of the block, decides how
// far it reaches. Returns the number of accepted cells, 0 for an empty text and -1 without a work
// block.
int CSheetModel::PasteText(const std::string& text,
                           const std::function<BOOL(LONG col, LONG row)>& commit, int* cutCells) {
  if (cutCells != nullptr) *cutCells = 0;
  TSheetBlock block;
  LONG c1, r1, c2, r2;
  if (!GetWorkBlock(block) || !ResolveBlock(block, c1, r1, c2, r2)) return -1;
  // Lines at LF, a CR before it belongs to the line end; no line after a
  // final line end.
  std::vector<std::vector<std::string>> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t f = 0;
    // Every line yields at least one field, so a blank line puts an empty text into the first
    // column.
    for (;;) {
      size_t tab = line.find('\t', f);
      fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
      if (tab == std::string::npos) break;
      f = tab + 1;
    }
    lines.push_back(std::move(fields));
    // For "a\tb\r\nc\n" start goes 0, 5, 7 and ends the loop at the text's size with two lines. A
    // last line without LF sets start past the size.
    start = end + 1;
  }
  if (lines.empty()) return 0;
  const LONG lastRow = r1 + static_cast<LONG>(lines.size()) - 1;
  // Rows are added to fit the text, whereas columns past the right edge are dropped by the loop
  // below.
  if (lastRow > m_rowCount) SetMaxRows(lastRow);
  int committed = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LONG row = r1 + static_cast<LONG>(i);
    for (size_t j = 0; j < lines[i].size(); ++j) {
      const LONG col = c1 + static_cast<LONG>(j);
      if (col > GetMaxCols()) break;
      if (IsCellLocked(col, row)) continue;
      // A copy is needed, since CellText returns a reference into the cell that SetText is about
      // to overwrite.
      const std::string old = CellText(col, row);
      BOOL cut = FALSE;
      SetText(col, row, ApplyCellTypeToText(GetCellType(col, row), lines[i][j], &cut));
      // The new text is already stored when commit runs, so the callback can read it from the
      // model. Without a callback every unlocked cell is accepted.
      if (commit && !commit(col, row)) {
        SetText(col, row, old);
      } else {
        ++committed;
        // Counted only after acceptance, so a cut text that was refused and put back does not
        // appear in the total.
        if (cut && cutCells != nullptr) ++*cutCells;
      }
    }
  }
  return committed;
}
