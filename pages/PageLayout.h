// The experiment page's layout without a window: the splitter record as the
// page part of a document keeps it, the rule that builds the splitter tree
// from the number of meters, tables and charts, the check a stored tree
// passes before it is rebuilt, and the sizes of a splitter's rows and
// columns for a given extent. The page's window code (pages/gui/LabPage,
// pages/gui/LabSplitterWnd) only realises what these give.
//
// Pane ids: the pane in row r and column c of a splitter has the control id
// 0xE900 + 16·r + c; the root splitter of a page has the id 0xE900, a window
// placed directly on the page the id 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CArchive;

// Window kinds as CLabWnd::GetKind reports them, and the pane-map kind of a
// nested splitter.
enum : int { PAGE_KIND_METER = 0, PAGE_KIND_GRID = 1, PAGE_KIND_CHART = 2, PAGE_KIND_SPLITTER = 16 };
constexpr int kPageWindowKinds = 3;

// The pane map has 6 rows and 6 columns, so a page holds at most 6 windows
// of a kind and no splitter more than 6 rows or columns.
constexpr int kMaxPaneRows = 6;
constexpr int kMaxPaneCols = 6;
constexpr int kMaxWindowsOfKind = 6;

constexpr UINT kFirstPaneId = 0xE900;
// The room one splitter bar takes between two panes: what the rule below
// subtracts per bar and what CLabSplitterWnd::GetBarOverhead reports.
constexpr int kSplitterBar = 9;

inline UINT PaneId(int row, int col) { return kFirstPaneId + 16 * row + col; }
inline int PaneRowOf(UINT paneId) { return static_cast<int>((paneId - kFirstPaneId) / 16); }
inline int PaneColOf(UINT paneId) { return static_cast<int>(paneId % 16); }

// A pane-map entry: −1 an empty pane, else index · 65536 + kind.
constexpr std::int32_t kEmptyPane = -1;
inline std::int32_t MakePaneEntry(int kind, int index) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) * 65536u +
                                   static_cast<std::uint32_t>(kind));
}
inline int PaneEntryKind(std::int32_t entry) { return static_cast<int>(entry & 0xFFFF); }
inline int PaneEntryIndex(std::int32_t entry) {
  return static_cast<int>((static_cast<std::uint32_t>(entry) >> 16) & 0xFFFF);
}

// One row or column of a splitter, in pixels.
struct TRowColInfo {
  std::int32_t nMinSize = 0;
  std::int32_t nIdealSize = 0;
  std::int32_t nCurSize = 0;
  bool operator==(const TRowColInfo&) const = default;
};

// Splitter flags: 0 the outer splitter of a layout of two or three kinds, 1
// tables above meters (and the outer splitter of meters with tables), 2 a
// grid of meters or tables, 3 a grid of charts.
enum : int { SPLIT_OUTER = 0, SPLIT_STACK = 1, SPLIT_GRID = 2, SPLIT_CHART_GRID = 3 };

// The splitter record, little-endian, 172 + 12·(rows + columns) bytes:
// flags, own index, parent index (−1 the page), parent row, parent column,
// rows, columns (int32 each), the row triplets, the column triplets, then
// the 6 × 6 pane map row by row.
struct TSplitterRecord {
  std::int32_t nFlags = 0;
  std::int32_t nOwnIndex = 0;
  std::int32_t nParentIndex = -1;
  std::int32_t nParentRow = 0;
  std::int32_t nParentCol = 0;
  std::int32_t nRows = 1;
  std::int32_t nCols = 1;
  std::vector<TRowColInfo> rowInfo;  // nRows entries once a grid is set or read
  std::vector<TRowColInfo> colInfo;
  std::array<std::array<std::int32_t, kMaxPaneCols>, kMaxPaneRows> paneMap;

  TSplitterRecord() { ClearPaneMap(); }
  explicit TSplitterRecord(int flags) : nFlags(flags) { ClearPaneMap(); }

  void ClearPaneMap();
  // Stores the counts and zero-filled triplets for them.
  void SetGridSize(int rows, int cols);
  void SetPaneEntry(int col, int row, int kind, int index);
  void SetPaneEntryById(UINT paneId, int kind, int index);
  // The pane id of the parent pane (0xE900 for the root).
  UINT GetParentPaneId() const;

  // Writes or reads the record. Reading: the counts come before the size
  // arrays; a negative count, or sizes that do not fit the bytes left, give
  // the archive error. Counts above 6 read whole (the tree check refuses
  // them); stored sizes are clamped to 0..32767, so six rows never overflow
  // a sum.
  void Serialize(CArchive& ar);
  bool operator==(const TSplitterRecord&) const = default;
};

// A width and a height in pixels.
struct TExtent {
  int cx = 0;
  int cy = 0;
};

// The counts of the three window lists, by kind.
using TPageCounts = std::array<int, kPageWindowKinds>;

// Preferred space of n meters and of n tables.
TExtent GetMeterAreaSize(int nMeters);
int GetGridAreaWidth(int nGrids);

// Where one window goes: into pane (row, col) of splitter `splitter` with
// control id `paneId`, or, with splitter −1, directly onto the page with
// control id 0.
struct TWindowPlace {
  int kind = 0;
  int index = 0;
  int splitter = -1;
  int row = 0;
  int col = 0;
  UINT paneId = 0;
  bool operator==(const TWindowPlace&) const = default;
};

// A splitter tree: the records in creation order (own index = position, a
// parent always before its children) and the place of every window.
struct TPageLayout {
  std::vector<TSplitterRecord> splitters;
  std::vector<TWindowPlace> windows;  // by kind, then list order
};

// The layout rule: the tree for `counts` windows of each kind (0 to 6 each)
// on a client area of width × height. Row and column triplets carry the
// ideal sizes (minimum 0); current sizes stay 0 until the splitter lays out.
TPageLayout BuildPageLayout(const TPageCounts& counts, int width, int height);

// The mask of a page's window counts: 16 meters, 256 tables, 1 charts.
int LayoutMask(const TPageCounts& counts);

// What a stored tree is worth. Entries naming no window and parent indexes
// naming no splitter throw CInvalidArgException (the load fails); a tree the
// rule could not have made gives kRebuild, with the reason.
enum class ELayoutCheck { kValid, kRebuild };
ELayoutCheck CheckStoredLayout(const std::vector<TSplitterRecord>& splitters,
                               const TPageCounts& counts, std::string* reason);

// The window places of a stored tree that passed CheckStoredLayout.
std::vector<TWindowPlace> StoredWindowPlaces(const std::vector<TSplitterRecord>& splitters);

// The sizes of a splitter's rows (or columns) in an extent of `total`
// pixels with a bar between neighbours: every row but the last gets its
// ideal size (0 when below its minimum) while room is left, the last the
// rest. Returns the current sizes; infos[i].nCurSize is set as well.
std::vector<int> LayoutRowCol(std::vector<TRowColInfo>& infos, int total, int bar = kSplitterBar);

// The ideal size a splitter of flags 1 gives its row 0 when resized to
// height cy, keeping row 1 at its current height h1; −1 when the rule does
// not apply (not flags 1, a single row, an extent of 100 or less, h1 ≤ 0).
int StackedTopRowHeight(int flags, int rows, int cx, int cy, int h1);

// The page part's window count of one kind: a negative count, or more
// objects than bytes left (an object takes at least two), give the archive
// error before anything is made.
int ReadWindowCount(CArchive& ar);
