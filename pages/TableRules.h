// The window-free rules of the table window (CLabGrid in gui/): which rows a
// fill writes, the header texts, where a shown column goes, the selected
// block, the selection statistics and their texts, the pendulum period, the
// print preview's command states and the table's document record.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CArchive;
class CDataItem;

// The pendulum command: no menu item carries it.
constexpr UINT ID_GRID_PENDULUM = 33154;

// Rows a table always has, and how many around the top visible row are
// written: 20 above, 60 from the top on.
constexpr int kTableMinRows = 60;
constexpr int kTableRowsAbove = 20;
constexpr int kTableRowsBelow = 60;
// Bit 0 of a row's user word: the row's cells hold the current texts.
constexpr DWORD kTableRowFilled = 1;

// The value indexes [first, end) a fill writes with the (1-based) top row
// `topRow`. During fast acquisition while collecting the rows stop at the
// shown count, else at the sheet's row count. `bMark`: the written rows get
// bit 0 (never while acquisition runs, so they are written again next time).
struct TTableFillRange {
  int first = 0;
  int end = 0;
  BOOL bMark = TRUE;
};
TTableFillRange TableFillRange(int topRow, int shownCount, int rowCount, BOOL bFastCollecting,
                               BOOL bCollecting);
// The rows a replay step writes: from 20 above the top to the smallest of
// 60 below it, the row count and the last replayed index + 1.
TTableFillRange TableReplayRange(int topRow, int rowCount, long lastPoint);
// The row count the shown columns need: the longest, at least 60.
int TableNeededRows(int longestCount);

// The second header row's text of a column: the caption, a line break and
// the description when there is one, then the channel: "\n(内部)" (string
// 591) for channel 4, "\n(CHn)" for channels 0 to 3, nothing otherwise.
std::string TableHeaderText(const std::string& caption, const std::string& description,
                            int channel);
// The same for a column (its bound sensor's channel, -1 without one).
std::string TableHeaderText(CDataItem* item);

// Where a column that is to be shown goes among the shown columns: the index
// of the anchor it is inserted before, or shown.size() to append. A text
// column goes before the first shown non-text column of its group (or the
// last of its group's columns when all are text); otherwise before the next
// shown column that follows it in the data manager's order from its group on.
std::size_t TableInsertPosition(const std::vector<CDataItem*>& shown, CDataItem* item);

// The selected block as the commands use it: the selection, else the active
// cell; whole columns span rows 1 … rowCount, whole rows columns 1 …
// colCount; every corner at least 1. FALSE when there is neither.
struct TTableBlock {
  LONG col1 = 0, row1 = 0, col2 = 0, row2 = 0;
};
BOOL TableResolveBlock(BOOL bHasSelection, LONG selCol1, LONG selRow1, LONG selCol2, LONG selRow2,
                       BOOL bHasActive, LONG activeCol, LONG activeRow, LONG rowCount,
                       LONG colCount, TTableBlock& block);

// Whether the table's cell commands, its pastes and typed edits write into
// a column of value type `type`: a formula column (2) shows its formula's
// values, so clearing, deleting, inserting, pasting, typing and storing a
// result leave it to its formula.
BOOL TableWritesColumnType(int type);

// What the table does with a key-down before the sheet sees it (`vk` a
// Windows key code; `bEditing` while a cell's editor is open): Enter opens
// the editor, Delete clears the cells of the block, Ctrl+C and Ctrl+V copy
// and paste; everything else passes. A typed character starts an edit
// with that character in the sheet itself, Enter in the editor stores and
// moves down, Escape cancels.
enum ETableKey : int {
  TABLE_KEY_PASS = 0,
  TABLE_KEY_OPEN_EDITOR,
  TABLE_KEY_CLEAR,  // the key goes no further
  TABLE_KEY_COPY,   // the key then goes on as usual
  TABLE_KEY_PASTE,  // likewise
};
int TableKeyAction(LONG vk, BOOL bEditing, BOOL bCtrl);

// The values "删除格子" removes from a column of `count` values for the
// block rows [row1, row2]: first index and how many, cut to the column;
// FALSE when the column ends above the block (nothing to delete there).
BOOL TableDeleteRange(int count, LONG row1, LONG row2, int& first, int& n);

// Kinds of the selection statistics.
enum : int { TABLE_STAT_SUM = 1, TABLE_STAT_MEAN = 2, TABLE_STAT_MAX = 4, TABLE_STAT_MIN = 8 };
struct TTableStats {
  int count = 0;       // valid (non-missing) cells
  double value = 0;    // the result of the kind
};
// Over the values, missing ones skipped; FALSE when none is valid.
BOOL TableComputeStats(int kind, const std::vector<double>& values, TTableStats& stats);
// The result message of the kind (strings 598, 600, 601, 602) with the count
// and the value in the stream's default notation; string 599 appended when
// `bOfferStore`.
std::string TableStatsMessage(int kind, const TTableStats& stats, BOOL bOfferStore);

// The pendulum period from a time column and a gate column (values 0 and 1):
// rising edges (exactly 1.0 after exactly 0.0) from index 1; every second
// edge after a start edge closes a period. FALSE when no period closes.
BOOL TablePendulumPeriod(const std::vector<double>& times, const std::vector<double>& gate,
                         double& period);
// String 596 with the period.
std::string TablePendulumMessage(double period);

// The print preview of a table: its view state and its commands.
enum : UINT {
  ID_PREVIEW_CLOSE = 58112,
  ID_PREVIEW_NUMPAGE = 58113,
  ID_PREVIEW_NEXT = 58114,
  ID_PREVIEW_PREV = 58115,
  ID_PREVIEW_PRINT = 58116,
  ID_PREVIEW_ZOOMIN = 58117,
  ID_PREVIEW_ZOOMOUT = 58118,
};
struct TTablePreviewState {
  int nZoom = 0;        // 0 whole page, 2 zoomed to 100 %
  int nPages = 1;       // pages shown: 1 or 2
  LONG nCurrent = 1;    // the first page shown
  LONG nPageCount = 1;  // pages the table prints on
};
// Enabled state and (for 58113) the text of a preview command.
struct TTablePreviewCommandUI {
  BOOL bEnabled = TRUE;
  std::string text;  // empty: unchanged
};
TTablePreviewCommandUI TablePreviewCommandUI(const TTablePreviewState& state, UINT nCommand);
// The status text of the pages shown: string 9512 "Page %u" for one page,
// 9513 "Page %u\nPages %u-%u\n" for two (its first line for one page of a
// two-page view), as the preview writes it.
std::string TablePreviewPageText(const TTablePreviewState& state);

// The table's record after the base record: the shown columns' identities
// (16 bytes each) and the column widths. Reading checks both counts against
// the bytes left, and a width count above the identity count (more widths
// than the columns the record names) fails the load with the archive error.
struct TTableRecord {
  std::vector<std::vector<BYTE>> ids;
  std::vector<double> widths;
  void Serialize(CArchive& ar);
};
