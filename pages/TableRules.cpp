/*
 * Holds the table's decisions apart from its window: which rows to fill, where a column goes,
 * which cells a command covers, what a key does, and the texts and figures shown. Most functions
 * work from the plain values passed in and hand back a result, a BOOL telling whether there is
 * one. TableInsertPosition also reads the order of columns in theDataManager, and the message
 * functions take their wording from the string table. TTableRecord stores the column ids and
 * widths through an archive and checks both counts when loading.
 */
#include "pages/TableRules.h"

#include <algorithm>
#include <cstdint>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/BoundSensor.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

namespace {

// The fixed size of one column id in the archive; writing, reading and the check of the column
// count must agree on it.
constexpr std::size_t kIdBytes = 16;

// Line `index` (from 0) of a text whose lines end with "\n".
std::string Line(const std::string& text, int index) {
  // Steps past one line end per skipped line; a text with too few lines gives an empty string.
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) return std::string();
    start = nl + 1;
  }
  const std::size_t nl = text.find('\n', start);
  return text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
}

}  // namespace

TTableFillRange TableFillRange(int topRow, int shownCount, int rowCount, BOOL bFastCollecting,
                               BOOL bCollecting) {
  TTableFillRange r;
  r.first = std::max(topRow - kTableRowsAbove, 0);
  // During fast collecting the rows end at the shown count, otherwise at the full row count.
  const int limit = bFastCollecting ? shownCount : rowCount;
  r.end = std::min(topRow + kTableRowsBelow, limit);
  // The end is exclusive. A top row far beyond the limit would put it before the start, so the
  // range becomes empty instead of negative.
  if (r.end < r.first) r.end = r.first;
  r.bMark = bCollecting ? FALSE : TRUE;
  return r;
}

TTableFillRange TableReplayRange(int topRow, int rowCount, long lastPoint) {
  TTableFillRange r;
  r.first = std::max(topRow - kTableRowsAbove, 0);
  // lastPoint is an index and the end is exclusive, hence the + 1: a last point of 9 allows rows 0
  // to 9. With -1 the range comes out empty.
  const long end = std::min<long>({static_cast<long>(topRow) + kTableRowsBelow, rowCount, lastPoint + 1});
  r.end = static_cast<int>(std::max<long>(end, r.first));
  r.bMark = FALSE;
  return r;
}

int TableNeededRows(int longestCount) { return std::max(longestCount, kTableMinRows); }

std::string TableHeaderText(const std::string& caption, const std::string& description,
                            int channel) {
  std::string text = caption;
  if (!description.empty()) text += "\n" + description;
  // Channels 0 to 3 are shown counted from 1, so channel 0 reads "(CH1)". Other values except 4
  // add nothing, which is how -1 stands for a column without a sensor.
  if (channel == 4)
    text += LoadStr(IDS_TABLE_INTERNAL_CHANNEL);
  else if (channel >= 0 && channel <= 3)
    text += FormatString("\n(CH%d)", channel + 1);
  return text;
}

std::string TableHeaderText(CDataItem* item) {
  const IBoundSensor* sensor = item->GetSensor();
  return TableHeaderText(item->GetCaption(), item->GetDescription(),
                         sensor != nullptr ? sensor->GetChannelIndex() : -1);
}

std::size_t TableInsertPosition(const std::vector<CDataItem*>& shown, CDataItem* item) {
  auto indexOf = [&shown](CDataItem* c) {
    return static_cast<std::size_t>(std::find(shown.begin(), shown.end(), c) - shown.begin());
  };
  // A text column is placed by its own group first: the group's first shown column of another type
  // gives the position. When the group has no column shown, the search below decides.
  if (item->GetType() == DT_TEXT) {
    CDataItem* lastText = nullptr;
    for (CDataItem* c : shown) {
      if (c->GetGroup() != item->GetGroup()) continue;
      if (c->GetType() != DT_TEXT) return indexOf(c);
      lastText = c;
    }
    if (lastText != nullptr) return indexOf(lastText);
  }
  // The data manager's columns from the item's own group on; after the item
  // itself, the first one shown is the anchor.
  const int groups = theDataManager.GetGroupCount();
  int start = 0;
  for (int g = 0; g < groups; ++g)
    if (theDataManager.GetGroup(g) == item->GetGroup()) start = g;
  // Stays set across groups, so a shown column of a later group can be the anchor too. With the
  // manager's order A, B, C, D and A and D shown, B passes over the hidden C and gets D's
  // position, 1.
  bool passed = false;
  for (int g = start; g < groups; ++g) {
    CDataGroup* group = theDataManager.GetGroup(g);
    for (int i = 0; i < group->GetItemCount(); ++i) {
      CDataItem* c = group->GetItem(i);
      if (c == item) {
        passed = true;
        continue;
      }
      if (passed) {
        const std::size_t at = indexOf(c);
        if (at < shown.size()) return at;
      }
    }
  }
  return shown.size();
}

BOOL TableResolveBlock(BOOL bHasSelection, LONG selCol1, LONG selRow1, LONG selCol2, LONG selRow2,
                       BOOL bHasActive, LONG activeCol, LONG activeRow, LONG rowCount,
                       LONG colCount, TTableBlock& block) {
  if (bHasSelection) {
    block = {selCol1, selRow1, selCol2, selRow2};
  } else if (bHasActive) {
    block = {activeCol, activeRow, activeCol, activeRow};
  } else {
    return FALSE;
  }
  // A pair of -1 rows stands for whole columns: columns 2 to 3 of a table with 50 rows become rows
  // 1 to 50. A pair of -1 columns does the same for whole rows.
  if (block.row1 == -1 && block.row2 == -1) {
    block.row1 = 1;
    block.row2 = rowCount;
  } else if (block.col1 == -1 && block.col2 == -1) {
    block.col1 = 1;
    block.col2 = colCount;
  }
  // Sheet cells count from 1, so lower values are raised to it; an empty table's row count of 0
  // also gives row 1. The upper ends are not limited here, and callers have to allow for rows past
  // the data.
  block.col1 = std::max<LONG>(block.col1, 1);
  block.row1 = std::max<LONG>(block.row1, 1);
  block.col2 = std::max<LONG>(block.col2, 1);
  block.row2 = std::max<LONG>(block.row2, 1);
  return TRUE;
}

BOOL TableWritesColumnType(int type) { return type != DT_EXPR; }

// Windows key codes, as the sheet reports keys.
constexpr LONG kTableVkReturn = 13;
constexpr LONG kTableVkDelete = 46;

int TableKeyAction(LONG vk, BOOL bEditing, BOOL bCtrl) {
  // Tested before the editing state, so copy and paste are reported even while a cell is edited.
  // Ctrl with another key passes through, Return and Delete included.
  if (bCtrl) {
    if (vk == 'C') return TABLE_KEY_COPY;
    if (vk == 'V') return TABLE_KEY_PASTE;
    return TABLE_KEY_PASS;
  }
  if (bEditing) return TABLE_KEY_PASS;  // the editor's own keys
  if (vk == kTableVkReturn) return TABLE_KEY_OPEN_EDITOR;
  if (vk == kTableVkDelete) return TABLE_KEY_CLEAR;
  return TABLE_KEY_PASS;
}

// Turns sheet rows, counted from 1, into a start index and a number of values cut off at the
// column's end. With 10 values, rows 8 to 15 give first 7 and n 3. On FALSE n is left unset,
// though first has been written.
BOOL TableDeleteRange(int count, LONG row1, LONG row2, int& first, int& n) {
  first = static_cast<int>(row1 - 1);
  if (first < 0 || first >= count || row2 < row1) return FALSE;
  n = static_cast<int>(std::min<LONG>(row2 - row1 + 1, count - first));
  return TRUE;
}

BOOL TableComputeStats(int kind, const std::vector<double>& values, TTableStats& stats) {
  stats = TTableStats{};
  double sum = 0, lo = 0, hi = 0;
  for (double v : values) {
    if (IsMissingValue(v)) continue;
    // The first present value sets both extremes, so the initial zeros never count as data. For 3,
    // a missing value and 5 the count is 2, the minimum 3 and the mean 4.
    if (stats.count == 0) {
      lo = hi = v;
    } else {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    sum += v;
    ++stats.count;
  }
  if (stats.count == 0) return FALSE;
  switch (kind) {
    case TABLE_STAT_SUM: stats.value = sum; break;
    case TABLE_STAT_MEAN: stats.value = sum / stats.count; break;
    case TABLE_STAT_MAX: stats.value = hi; break;
    case TABLE_STAT_MIN: stats.value = lo; break;
    default: return FALSE;
  }
  return TRUE;
}

std::string TableStatsMessage(int kind, const TTableStats& stats, BOOL bOfferStore) {
  UINT id = IDS_TABLE_STAT_SUM;
  switch (kind) {
    case TABLE_STAT_MEAN: id = IDS_TABLE_STAT_MEAN; break;
    case TABLE_STAT_MAX: id = IDS_TABLE_STAT_MAX; break;
    case TABLE_STAT_MIN: id = IDS_TABLE_STAT_MIN; break;
    default: break;
  }
  std::string text =
      FormatString(LoadStr(id).c_str(), stats.count, FormatStreamDefault(stats.value).c_str());
  if (bOfferStore) text += LoadStr(IDS_TABLE_STAT_OFFER);
  return text;
}

// Averages the periods found from the gate's rises, a rise being an exact 0 followed by an exact
// 1. The first rise starts a period, the second is passed over and the third ends it; the next
// period starts with a fresh rise. Rises at 1, 2, 3, 4, 5 and 6.2 give periods of 2 and 2.2, so
// 2.1. Without a complete period the result is FALSE and period stays unchanged.
BOOL TablePendulumPeriod(const std::vector<double>& times, const std::vector<double>& gate,
                         double& period) {
  const std::size_t n = std::min(times.size(), gate.size());
  int state = 0, periods = 0;
  double start = 0, sum = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!(gate[i] == 1.0 && gate[i - 1] == 0.0)) continue;
    if (state == 0) {
      start = times[i];
      state = 1;
    } else if (state == 1) {
      state = 2;
    } else {
      sum += times[i] - start;
      ++periods;
      state = 0;
    }
  }
  if (periods == 0) return FALSE;
  period = sum / periods;
  return TRUE;
}

std::string TablePendulumMessage(double period) {
  return FormatString(LoadStr(IDS_TABLE_PENDULUM).c_str(), period);
}

TTablePreviewCommandUI TablePreviewCommandUI(const TTablePreviewState& state, UINT nCommand) {
  TTablePreviewCommandUI ui;
  switch (nCommand) {
    case ID_PREVIEW_NUMPAGE:
      ui.bEnabled = state.nPageCount > 1;
      // The text names the layout the button switches to, not the current one.
      ui.text = LoadStr(state.nPages == 1 ? IDS_PREVIEW_TWOPAGE : IDS_PREVIEW_ONEPAGE);
      break;
    case ID_PREVIEW_NEXT:
      // The left side is the last page on display: two pages from page 4 reach page 5, so with
      // five pages there is no next one.
      ui.bEnabled = state.nCurrent + state.nPages - 1 < state.nPageCount;
      break;
    case ID_PREVIEW_PREV:
      ui.bEnabled = state.nCurrent > 1;
      break;
    case ID_PREVIEW_ZOOMIN:
      ui.bEnabled = state.nZoom != 2;
      break;
    case ID_PREVIEW_ZOOMOUT:
      ui.bEnabled = state.nZoom != 0;
      break;
    default:
      break;
  }
  return ui;
}

std::string TablePreviewPageText(const TTablePreviewState& state) {
  const unsigned cur = static_cast<unsigned>(state.nCurrent);
  // On the last page there is no second page to name, so even the two-page layout falls back to
  // the single page text.
  if (state.nPages == 2 && state.nCurrent < state.nPageCount)
    return FormatString(Line(LoadStr(IDS_PREVIEW_PAGES), 1).c_str(), cur, cur + 1);
  return FormatString(LoadStr(IDS_PREVIEW_PAGE).c_str(), cur);
}

// The archive holds the number of columns, their ids, the number of widths and the widths, and
// both directions must keep this order.
void TTableRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(ids.size());
    // Each id must hold at least 16 bytes, since that many are written whatever its size.
    for (const std::vector<BYTE>& id : ids) ar.Write(id.data(), kIdBytes);
    // Never more widths than columns: a reader refuses that as damage.
    const std::size_t m = std::min(widths.size(), ids.size());
    ar.WriteCount(static_cast<std::uint32_t>(m));
    for (std::size_t i = 0; i < m; ++i) ar << widths[i];
    return;
  }
  std::int32_t n = 0;
  ar >> n;
  // The count is checked against the bytes left before memory is taken for it: 40 remaining bytes
  // allow at most 2 ids.
  if (n < 0 || static_cast<std::size_t>(n) > ar.Remaining() / kIdBytes)
    AfxThrowArchiveException(CArchiveException::badValue, "table column count " + std::to_string(n));
  ids.assign(static_cast<std::size_t>(n), std::vector<BYTE>(kIdBytes));
  for (std::vector<BYTE>& id : ids) ar.Read(id.data(), kIdBytes);
  const std::uint32_t m = ar.ReadCount(sizeof(double));
  // Widths belong to the record's columns; more of them than columns is a
  // damaged record, not something to apply past the last column.
  if (m > static_cast<std::uint32_t>(n)) {
    AfxThrowArchiveException(CArchiveException::badValue, "table column width count " + std::to_string(m) +
                                                              " for " + std::to_string(n) + " columns");
  }
  // There may be fewer widths than columns, so users of the record must not expect one for each
  // id.
  widths.assign(m, 0.0);
  for (double& w : widths) ar >> w;
}
