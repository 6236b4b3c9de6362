/*
 * Turns window counts into a tree of splitters and window places, moves such trees through an
 * archive, and judges whether a stored one can be used. BuildPageLayout drives a local builder
 * that appends records parent first and enters windows in their pane maps. A tree read by
 * Serialize has to pass CheckStoredLayout before StoredWindowPlaces turns it back into places;
 * both routes deliver the places by kind, then index. A built tree carries ideal sizes, which
 * LayoutRowCol later spreads over a real extent.
 */
#include "pages/PageLayout.h"

#include <algorithm>

#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

namespace {

constexpr std::int32_t kMaxStoredSize = 32767;

// Forces a stored size into range instead of failing the load: −5 becomes 0 and 40000 becomes
// 32767.
std::int32_t ClampSize(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, kMaxStoredSize); }

void WriteInfo(CArchive& ar, const TRowColInfo& info) {
  ar << info.nMinSize << info.nIdealSize << info.nCurSize;
}

TRowColInfo ReadInfo(CArchive& ar) {
  TRowColInfo info;
  ar >> info.nMinSize >> info.nIdealSize >> info.nCurSize;
  info.nMinSize = ClampSize(info.nMinSize);
  info.nIdealSize = ClampSize(info.nIdealSize);
  info.nCurSize = ClampSize(info.nCurSize);
  return info;
}

// The layout under construction: splitters appended as they are made.
class CLayoutBuilder {
 public:
  CLayoutBuilder(const TPageCounts& counts) : m_counts(counts) {}

  // The new record's index is its position in the vector, so a parent has to be added before its
  // children. The parent's pane map is left alone; a caller that wants the nested splitter entered
  // there does so itself.
  int AddSplitter(int flags, int parent, UINT paneId, int rows, int cols) {
    TSplitterRecord s(flags);
    s.nOwnIndex = static_cast<int>(m_layout.splitters.size());
    s.nParentIndex = parent;
    s.nParentRow = parent < 0 ? 0 : PaneRowOf(paneId);
    s.nParentCol = parent < 0 ? 0 : PaneColOf(paneId);
    s.SetGridSize(rows, cols);
    m_layout.splitters.push_back(s);
    return s.nOwnIndex;
  }
  // The reference points into the vector, so the next AddSplitter can invalidate it; fetch it
  // again after adding.
  TSplitterRecord& At(int splitter) { return m_layout.splitters[static_cast<std::size_t>(splitter)]; }

  // Records the window twice, in the places list and in the splitter's pane map, which keeps the
  // two in agreement. Splitter −1 has no map and gives control id 0.
  void Place(int kind, int index, int splitter, int row, int col) {
    const UINT id = splitter < 0 ? 0 : PaneId(row, col);
    m_layout.windows.push_back({kind, index, splitter, row, col, id});
    if (splitter >= 0) At(splitter).SetPaneEntry(col, row, kind, index);
  }

  // All windows of one kind into one pane: the parent splitter's pane
  // `paneId`, or the whole page with paneId 0 and parent −1.
  void PlaceWindows(int kind, int parent, UINT paneId, TExtent extent) {
    const int n = m_counts[static_cast<std::size_t>(kind)];
    if (n <= 0) return;
    // A single window needs no grid of its own and goes straight into the parent's pane or onto
    // the page.
    if (n == 1) {
      if (parent < 0) Place(kind, 0, -1, 0, 0);
      else Place(kind, 0, parent, PaneRowOf(paneId), PaneColOf(paneId));
      return;
    }
    // Only even counts from 4 up are folded in two. Six charts make 3 rows of 2 and six tables 2
    // rows of 3, while 2, 3 or 5 windows stay in one line.
    const bool paired = n % 2 == 0 && n > 2;
    int rows, cols;
    if (kind == PAGE_KIND_CHART) {
      rows = paired ? n / 2 : n;
      cols = paired ? 2 : 1;
    } else {
      rows = paired ? 2 : 1;
      cols = paired ? n / 2 : n;
    }
    const int grid = AddSplitter(kind == PAGE_KIND_CHART ? SPLIT_CHART_GRID : SPLIT_GRID,
                                 paneId == 0 ? -1 : parent, paneId, rows, cols);
    // Charts fill row by row, the other kinds column by column: with six windows, index 3 lands in
    // row 1, column 1 either way, but index 2 is row 1, column 0 for charts and row 0, column 1
    // for tables.
    for (int i = 0; i < n; ++i) {
      int row, col;
      if (kind == PAGE_KIND_CHART) {
        row = paired ? i / 2 : i;
        col = paired ? i % 2 : 0;
      } else {
        row = paired ? i % 2 : 0;
        col = paired ? i / 2 : i;
      }
      Place(kind, i, grid, row, col);
    }
    // Takes out the rows − 1 bars before dividing: a height of 609 over 2 rows gives (609 − 18 +
    // 9) / 2 = 300.
    const int hr = (extent.cy - kSplitterBar * rows + kSplitterBar) / rows;
    const int wc = (extent.cx - kSplitterBar * cols + kSplitterBar) / cols;
    TSplitterRecord& s = At(grid);
    // The last row and column keep ideal size 0, because LayoutRowCol gives them whatever is left.
    // A negative share from a page too small for the layout becomes 0.
    for (int r = 0; r + 1 < rows; ++r) s.rowInfo[static_cast<std::size_t>(r)].nIdealSize = std::max(hr, 0);
    for (int c = 0; c + 1 < cols; ++c) s.colInfo[static_cast<std::size_t>(c)].nIdealSize = std::max(wc, 0);
  }

  TPageLayout Take() {
    // The rule appends windows kind by kind in the order the steps place
    // them; callers look them up by kind and index.
    std::stable_sort(m_layout.windows.begin(), m_layout.windows.end(),
                     [](const TWindowPlace& a, const TWindowPlace& b) {
                       return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
                     });
    // Moves the layout out of the builder, so this is the last call made on it.
    return std::move(m_layout);
  }

 private:
  TPageCounts m_counts;
  TPageLayout m_layout;
};

}  // namespace

void TSplitterRecord::ClearPaneMap() {
  for (auto& row : paneMap) row.fill(kEmptyPane);
}

// Discards earlier sizes, so ideal sizes have to be set after this call.
void TSplitterRecord::SetGridSize(int rows, int cols) {
  nRows = rows;
  nCols = cols;
  rowInfo.assign(static_cast<std::size_t>(std::max(rows, 0)), TRowColInfo{});
  colInfo.assign(static_cast<std::size_t>(std::max(cols, 0)), TRowColInfo{});
}

// Column comes before row here, unlike in PaneId. The limits are those of the 6 × 6 map, not this
// splitter's own row and column counts.
void TSplitterRecord::SetPaneEntry(int col, int row, int kind, int index) {
  if (row < 0 || row >= kMaxPaneRows || col < 0 || col >= kMaxPaneCols)
    throw CInvalidArgException("pane outside the pane map");
  paneMap[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = MakePaneEntry(kind, index);
}

void TSplitterRecord::SetPaneEntryById(UINT paneId, int kind, int index) {
  SetPaneEntry(PaneColOf(paneId), PaneRowOf(paneId), kind, index);
}

UINT TSplitterRecord::GetParentPaneId() const {
  return nParentIndex < 0 ? kFirstPaneId : PaneId(nParentRow, nParentCol);
}

void TSplitterRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << nFlags << nOwnIndex << nParentIndex << nParentRow << nParentCol << nRows << nCols;
    // Writes exactly nRows and nCols triplets, zeros where an array is shorter, since a reader
    // takes the number of triplets from the counts.
    for (int r = 0; r < nRows; ++r)
      WriteInfo(ar, r < static_cast<int>(rowInfo.size()) ? rowInfo[static_cast<std::size_t>(r)] : TRowColInfo{});
    for (int c = 0; c < nCols; ++c)
      WriteInfo(ar, c < static_cast<int>(colInfo.size()) ? colInfo[static_cast<std::size_t>(c)] : TRowColInfo{});
    for (const auto& row : paneMap)
      for (std::int32_t entry : row) ar << entry;
    return;
  }
  // Read into locals first, so a refused count leaves the record as it was.
  std::int32_t flags, own, parent, prow, pcol, rows, cols;
  ar >> flags >> own >> parent >> prow >> pcol >> rows >> cols;
  if (rows < 0 || cols < 0)
    AfxThrowArchiveException(CArchiveException::badValue, "negative splitter grid");
  // Three int32 values make 12 bytes per row or column. With 2 rows and 3 columns, 60 bytes of
  // triplets and 144 of pane map must still be there before any triplet is stored.
  const std::size_t sizes = (static_cast<std::size_t>(rows) + static_cast<std::size_t>(cols)) * 12;
  ar.EnsureAvailable(sizes + sizeof(std::int32_t) * kMaxPaneRows * kMaxPaneCols);
  nFlags = flags;
  nOwnIndex = own;
  nParentIndex = parent;
  nParentRow = prow;
  nParentCol = pcol;
  nRows = rows;
  nCols = cols;
  rowInfo.clear();
  colInfo.clear();
  for (int r = 0; r < rows; ++r) rowInfo.push_back(ReadInfo(ar));
  for (int c = 0; c < cols; ++c) colInfo.push_back(ReadInfo(ar));
  for (auto& row : paneMap)
    for (std::int32_t& entry : row) ar >> entry;
}

// Each meter counts as 100 × 100, arranged as PlaceWindows does it: 4 as 2 × 2, 6 as 2 rows of 3,
// other counts in one row, so 5 need 500 × 100. Bars are not included.
TExtent GetMeterAreaSize(int n) {
  if (n <= 0) return TExtent{0, 0};
  if (n == 4) return TExtent{200, 200};
  if (n == 6) return TExtent{300, 200};
  return TExtent{100 * n, 100};
}

// Allows 200 per column of tables: 4 tables form two columns and need 400, 5 stay in one row and
// need 1000.
int GetGridAreaWidth(int n) {
  if (n <= 0) return 0;
  if (n == 4) return 400;
  if (n == 6) return 600;
  return 200 * n;
}

// Each kind has its own bit, so every combination has a distinct sum; meters with tables give 16 +
// 256 = 272.
int LayoutMask(const TPageCounts& counts) {
  return (counts[PAGE_KIND_METER] > 0 ? 16 : 0) + (counts[PAGE_KIND_GRID] > 0 ? 256 : 0) +
         (counts[PAGE_KIND_CHART] > 0 ? 1 : 0);
}

TPageLayout BuildPageLayout(const TPageCounts& counts, int W, int H) {
  CLayoutBuilder b(counts);
  const int bar = kSplitterBar;
  const TExtent meters = GetMeterAreaSize(counts[PAGE_KIND_METER]);
  const int g = GetGridAreaWidth(counts[PAGE_KIND_GRID]);
  const UINT pane00 = PaneId(0, 0), pane01 = PaneId(0, 1), pane10 = PaneId(1, 0);
  switch (LayoutMask(counts)) {
    // All three kinds: tables above meters in the left column, charts on the right. For 4 meters,
    // 1 table and 1 chart on 1000 × 700, the left column is 200 wide, the charts get 1000 − 200 −
    // 9 = 791, and the table row is 700 − 9 − 200 = 491 high.
    case 273: {
      const int s0 = b.AddSplitter(SPLIT_OUTER, -1, 0, 1, 2);
      const int e = g > meters.cx ? g : meters.cx;
      b.At(s0).colInfo[0].nIdealSize = std::max(e, 0);
      // Created before the chart grid, which fixes the indexes: with two windows of each kind the
      // outer splitter is 0, this one 1, and the chart, table and meter grids are 2, 3 and 4.
      const int s1 = b.AddSplitter(SPLIT_STACK, s0, pane00, 2, 1);
      b.PlaceWindows(PAGE_KIND_CHART, s0, pane01, TExtent{W - e - bar, H});
      // The nested splitter is entered by index, here 1 · 65536 + 16 = 65552. Grids made by
      // PlaceWindows get no such entry.
      b.At(s0).SetPaneEntry(0, 0, PAGE_KIND_SPLITTER, s1);
      const int th = std::max(0, H - bar - meters.cy);
      b.At(s1).rowInfo[0].nIdealSize = th;
      b.At(s1).rowInfo[1].nIdealSize = std::max(meters.cy, 0);
      b.PlaceWindows(PAGE_KIND_GRID, s1, pane00, TExtent{e, th});
      b.PlaceWindows(PAGE_KIND_METER, s1, pane10, TExtent{e, meters.cy});
      break;
    }
    // Tables left, meters right. The flag is SPLIT_STACK although there is one row, so
    // StackedTopRowHeight has to test the row count too.
    case 272: {
      const int s0 = b.AddSplitter(SPLIT_STACK, -1, 0, 1, 2);
      b.At(s0).colInfo[0].nIdealSize = g;
      b.PlaceWindows(PAGE_KIND_GRID, s0, pane00, TExtent{g, H});
      b.PlaceWindows(PAGE_KIND_METER, s0, pane01, TExtent{W - bar - g, H});
      break;
    }
    case 257: {
      const int s0 = b.AddSplitter(SPLIT_OUTER, -1, 0, 1, 2);
      b.At(s0).colInfo[0].nIdealSize = g;
      b.PlaceWindows(PAGE_KIND_GRID, s0, pane00, TExtent{g, H});
      b.PlaceWindows(PAGE_KIND_CHART, s0, pane01, TExtent{W - bar - g, H});
      break;
    }
    case 17: {
      const int s0 = b.AddSplitter(SPLIT_OUTER, -1, 0, 1, 2);
      b.At(s0).colInfo[0].nIdealSize = meters.cx;
      b.PlaceWindows(PAGE_KIND_METER, s0, pane00, TExtent{meters.cx, H});
      b.PlaceWindows(PAGE_KIND_CHART, s0, pane01, TExtent{W - meters.cx - bar, H});
      break;
    }
    // With one kind there is no outer splitter: a single window sits on the page itself, and
    // several share a grid that becomes the root.
    case 16: b.PlaceWindows(PAGE_KIND_METER, -1, 0, TExtent{W, H}); break;
    case 256: b.PlaceWindows(PAGE_KIND_GRID, -1, 0, TExtent{W, H}); break;
    case 1: b.PlaceWindows(PAGE_KIND_CHART, -1, 0, TExtent{W, H}); break;
    default: break;
  }
  (void)pane10;
  return b.Take();
}

// Works in two passes over the tree, throwing before any rebuild verdict is given. The second pass
// indexes by kind and window number without testing them, relying on the first.
ELayoutCheck CheckStoredLayout(const std::vector<TSplitterRecord>& s, const TPageCounts& counts,
                               std::string* reason) {
  auto rebuild = [reason](const std::string& why) {
    if (reason) *reason = why;
    return ELayoutCheck::kRebuild;
  };
  if (reason) reason->clear();
  const int n = static_cast<int>(s.size());
  // The class library's errors first: they fail the load whatever else is
  // wrong with the tree.
  for (int i = 0; i < n; ++i) {
    const TSplitterRecord& r = s[static_cast<std::size_t>(i)];
    if (r.nParentIndex >= n) throw CInvalidArgException("splitter parent names no splitter");
    // The counts are still unchecked here, so the loops stop at the map's edge.
    for (int row = 0; row < std::min<int>(r.nRows, kMaxPaneRows); ++row)
      for (int col = 0; col < std::min<int>(r.nCols, kMaxPaneCols); ++col) {
        const std::int32_t entry = r.paneMap[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        if (entry == kEmptyPane || PaneEntryKind(entry) >= PAGE_KIND_SPLITTER) continue;
        const int kind = PaneEntryKind(entry);
        // Kinds 3 to 15 are refused before the kind is used as an index into counts.
        if (kind >= kPageWindowKinds || PaneEntryIndex(entry) >= counts[static_cast<std::size_t>(kind)])
          throw CInvalidArgException("pane entry names no window");
      }
  }
  // No splitters is valid whatever the counts are, and window coverage is not checked then.
  if (n == 0) return ELayoutCheck::kValid;
  int roots = 0;
  std::array<std::vector<int>, kPageWindowKinds> seen;
  for (int k = 0; k < kPageWindowKinds; ++k) seen[static_cast<std::size_t>(k)].assign(
      static_cast<std::size_t>(std::max(counts[static_cast<std::size_t>(k)], 0)), 0);
  // Which child occupies each parent pane.
  std::vector<std::array<std::array<int, kMaxPaneCols>, kMaxPaneRows>> child(static_cast<std::size_t>(n));
  for (auto& m : child)
    for (auto& row : m) row.fill(-1);
  for (int i = 0; i < n; ++i) {
    const TSplitterRecord& r = s[static_cast<std::size_t>(i)];
    if (r.nOwnIndex != i) return rebuild(FormatString("splitter %d keeps index %d", i, r.nOwnIndex));
    if (r.nRows < 1 || r.nRows > kMaxPaneRows || r.nCols < 1 || r.nCols > kMaxPaneCols)
      return rebuild(FormatString("splitter %d has %d x %d panes", i, r.nRows, r.nCols));
    if (r.nParentIndex < 0) {
      if (++roots > 1) return rebuild("more than one root splitter");
      continue;
    }
    // Requiring an earlier parent rules out cycles and self-parents, and means the parent's own
    // row and column counts have already passed the range check.
    if (r.nParentIndex >= i) return rebuild(FormatString("splitter %d comes before its parent", i));
    const TSplitterRecord& p = s[static_cast<std::size_t>(r.nParentIndex)];
    if (r.nParentRow < 0 || r.nParentRow >= p.nRows || r.nParentCol < 0 || r.nParentCol >= p.nCols)
      return rebuild(FormatString("splitter %d lies outside its parent", i));
    int& occupant = child[static_cast<std::size_t>(r.nParentIndex)][static_cast<std::size_t>(r.nParentRow)]
                         [static_cast<std::size_t>(r.nParentCol)];
    if (occupant >= 0) return rebuild(FormatString("splitters %d and %d share a pane", occupant, i));
    occupant = i;
  }
  if (roots != 1) return rebuild("no root splitter");
  for (int i = 0; i < n; ++i) {
    const TSplitterRecord& r = s[static_cast<std::size_t>(i)];
    for (int row = 0; row < r.nRows; ++row)
      for (int col = 0; col < r.nCols; ++col) {
        const std::int32_t entry = r.paneMap[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        const int occupant = child[static_cast<std::size_t>(i)][static_cast<std::size_t>(row)]
                                  [static_cast<std::size_t>(col)];
        // An empty entry is accepted even where a child splitter sits, because BuildPageLayout
        // leaves it empty for window grids.
        if (entry == kEmptyPane) continue;
        const int kind = PaneEntryKind(entry);
        if (kind >= PAGE_KIND_SPLITTER) {
          // Without a child the occupant is −1, which no entry index can equal, so a splitter
          // entry for a vacant pane is refused too.
          if (kind != PAGE_KIND_SPLITTER || PaneEntryIndex(entry) != occupant)
            return rebuild(FormatString("splitter %d names a splitter not in its pane", i));
          continue;
        }
        if (occupant >= 0) return rebuild(FormatString("splitter %d holds a window and a splitter in one pane", i));
        if (++seen[static_cast<std::size_t>(kind)][static_cast<std::size_t>(PaneEntryIndex(entry))] > 1)
          return rebuild(FormatString("window %d of kind %d in two panes", PaneEntryIndex(entry), kind));
      }
  }
  // Duplicates have already returned above, so what this finds is a window that was never placed.
  for (int k = 0; k < kPageWindowKinds; ++k)
    for (int count : seen[static_cast<std::size_t>(k)])
      if (count != 1) return rebuild(FormatString("a window of kind %d in no pane", k));
  return ELayoutCheck::kValid;
}

std::vector<TWindowPlace> StoredWindowPlaces(const std::vector<TSplitterRecord>& s) {
  std::vector<TWindowPlace> out;
  for (const TSplitterRecord& r : s)
    for (int row = 0; row < std::min<int>(r.nRows, kMaxPaneRows); ++row)
      for (int col = 0; col < std::min<int>(r.nCols, kMaxPaneCols); ++col) {
        const std::int32_t entry = r.paneMap[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        // Nested splitters are skipped along with empty panes; only windows have places.
        if (entry == kEmptyPane || PaneEntryKind(entry) >= kPageWindowKinds) continue;
        out.push_back({PaneEntryKind(entry), PaneEntryIndex(entry), r.nOwnIndex, row, col, PaneId(row, col)});
      }
  std::stable_sort(out.begin(), out.end(), [](const TWindowPlace& a, const TWindowPlace& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
  });
  return out;
}

// For a total of 700 and ideals 491 and 200, the first gets 491, the bar takes 9 and the last gets
// 200. The last entry's ideal is never consulted.
std::vector<int> LayoutRowCol(std::vector<TRowColInfo>& infos, int total, int bar) {
  std::vector<int> sizes(infos.size(), 0);
  int left = std::max(total, 0);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    TRowColInfo& info = infos[i];
    int size;
    if (i + 1 == infos.size()) {
      size = left;
    } else {
      const int ideal = info.nIdealSize < info.nMinSize ? 0 : info.nIdealSize;
      size = std::min(ideal, left);
    }
    info.nCurSize = size;
    sizes[i] = size;
    // A bar is deducted even after a row of size 0. Stopping at 0 keeps later sizes from going
    // negative when room runs out.
    left = std::max(left - size - bar, 0);
  }
  return sizes;
}

// With cy 700 and h1 200 the top row becomes 700 − 9 − 200 = 491. A result of 0 means no room is
// left, distinct from −1.
int StackedTopRowHeight(int flags, int rows, int cx, int cy, int h1) {
  if (flags != SPLIT_STACK || rows < 2 || cx <= 100 || cy <= 100 || h1 <= 0) return -1;
  return std::max(0, cy - kSplitterBar - h1);
}

int ReadWindowCount(CArchive& ar) {
  std::int32_t count;
  ar >> count;
  // Tested before the cast below, which would turn −1 into a huge size and report it as end of
  // file.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badValue, "negative window count");
  // An object takes at least its two-byte tag.
  if (static_cast<std::size_t>(count) > ar.Remaining() / 2)
    AfxThrowArchiveException(CArchiveException::endOfFile, "more windows than bytes");
  return count;
}
