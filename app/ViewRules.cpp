/*
 * Answers questions about the page view's commands from plain values, so the rules can be used
 * without a window. ViewStateOfApp supplies the application's three flags and the caller adds what
 * it knows of the page. With that state ViewCommandUpdate tells how a command looks, and
 * ViewCommandStep tells what running it leads to. Both take the analysis commands out first and
 * then go through a switch of their own, and an id known to neither comes back with handled false.
 * The print functions at the end need no state: one maps a command to its print mode, the others
 * compute rectangles.
 */
#include "app/ViewRules.h"

#include <cstdint>

#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "pages/ChartToolRules.h"
#include "pages/LabWndRules.h"

namespace {

// The log lines of a command run on a page without what it needs.
constexpr const char* kNoChartExamine = "在没有Chart的Page上执行了Examine。";
constexpr const char* kNoChartLineFit = "在没有Chart的Page上执行了LineFit。";
constexpr const char* kNoGridCopy = "在没有Grid的Page上执行了Copy。";
constexpr const char* kNoGridPaste = "在没有Grid的Page上执行了Plaster。";
constexpr const char* kNoGridExport = "在没有Grid的Page上执行了Educe。";

// The analysis commands that also need no recording to run: fits, the
// integral and the statistics read the columns as a whole.
bool IsWholeDataCommand(UINT id) {
  // Used in two places: it blocks the command during a recording in ViewCommandUpdate and picks
  // the LineFit log line in NoChartLine.
  return id == ID_ANALYSIS_FITLINE || id == ID_ANALYSIS_FITCURVE || id == ID_ANALYSIS_INTEGRAL ||
         id == ID_ANALYSIS_STATISTICS;
}

bool IsAnalysisCommand(UINT id) {
  // An analysis id left out here would reach the switches of the two command functions, which do
  // not list it, and come back as not handled.
  switch (id) {
    case ID_ANALYSIS_EXAMINE:
    case ID_ANALYSIS_FITLINE:
    case ID_ANALYSIS_FITCURVE:
    case ID_ANALYSIS_TANGENT:
    case ID_ANALYSIS_ZOOMIN:
    case ID_ANALYSIS_ZOOMOUT:
    case ID_ANALYSIS_ZOOMALL:
    case ID_ANALYSIS_REGION:
    case ID_ANALYSIS_INTEGRAL:
    case ID_ANALYSIS_STATISTICS:
      return true;
    default:
      return false;
  }
}

// The log line of an analysis command without a chart (none for tangent).
const char* NoChartLine(UINT id) {
  if (IsWholeDataCommand(id)) return kNoChartLineFit;
  // The empty line makes tangent without a chart a handled command that neither acts nor logs.
  if (id == ID_ANALYSIS_TANGENT) return "";
  return kNoChartExamine;
}

// Rounded a × b / c for non-negative values, c > 0.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  // Adding half the divisor turns the truncating division into rounding to the nearest: 100 × 2 /
  // 3 gives (200 + 1) / 3 = 67, not 66. The product of two int values fits in 64 bits.
  return static_cast<int>((a * b + c / 2) / c);
}

}  // namespace

TViewState ViewStateOfApp() {
  // The page's fields keep their defaults (no chart, no table, no windows), so the caller must
  // fill them before asking, or the window limit would not be seen.
  TViewState state;
  state.unlocked = theApp.IsDocUnlocked() != FALSE;
  state.idle = theApp.IsIdle() != FALSE;
  state.recording = theApp.IsCollecting() != FALSE;
  return state;
}

TViewCommandUpdate ViewCommandUpdate(UINT id, const TViewState& s) {
  TViewCommandUpdate u;
  u.handled = true;
  if (IsAnalysisCommand(id)) {
    // Tangent is named apart because it also waits for the recording to end but has its own answer
    // in NoChartLine.
    const bool needsNoRecording = IsWholeDataCommand(id) || id == ID_ANALYSIS_TANGENT;
    // chartEnabled is true by default, so hasChart has to be tested as well. During a recording,
    // with a chart that agrees, a line fit is disabled while zooming in stays enabled.
    u.enabled = s.hasChart && s.chartEnabled && !(needsNoRecording && s.recording);
    u.checked = s.hasChart && s.chartChecked;
    return u;
  }
  switch (id) {
    case ID_ADD_TABLE:
    case ID_ADD_CHART:
    case ID_ADD_METER:
      // The window limit is not part of this rule: the command stays enabled on a full page, and
      // running it brings the message that explains the refusal.
      u.enabled = s.unlocked && s.idle;
      break;
    case ID_VIEW_AUTOSCROLL:
      u.enabled = s.hasChart;
      // Scroll and grow are two values of one mode, so at most one of the two commands is checked.
      u.checked = s.hasChart && s.chartAutoMode == 1;
      break;
    case ID_CHART_AUTOGROW:
      u.enabled = s.hasChart;
      u.checked = s.hasChart && s.chartAutoMode == 2;
      break;
    // Without an update rule of their own these are enabled, as a command
    // with a handler is.
    case ID_LAB_COPY:
    case ID_LAB_PASTE:
    case ID_LAB_EXPORTEXCEL:
    case ID_FILE_PRINT:
      u.enabled = true;
      break;
    case ID_FRAME_PREVIEWCHART:
    case ID_FRAME_PRINTCHART:
      u.enabled = s.idle && s.hasChart;
      break;
    case ID_FRAME_PREVIEWGRID:
    case ID_FRAME_PRINTGRID:
      u.enabled = s.idle && s.hasTable;
      break;
    case ID_PREVIEW_PAGE:
      // The page preview shows the snapshot of the page, so it asks for neither a chart nor a
      // table.
      u.enabled = s.idle;
      break;
    default:
      u.handled = false;
      break;
  }
  return u;
}

TViewCommandStep ViewCommandStep(UINT id, const TViewState& s) {
  TViewCommandStep step;
  step.handled = true;
  if (IsAnalysisCommand(id)) {
    if (s.hasChart)
      step.action = EViewAction::Chart;
    else
      step.logLine = NoChartLine(id);
    return step;
  }
  switch (id) {
    case ID_ADD_TABLE:
    case ID_ADD_CHART:
    case ID_ADD_METER: {
      // Leaving here keeps handled true with the action None: the command counts as dealt with,
      // and nothing happens.
      if (s.recording || !s.idle) break;
      const int count = id == ID_ADD_TABLE ? s.tableCount : id == ID_ADD_CHART ? s.chartCount : s.meterCount;
      // The count is taken before the new window exists, so the last one allowed is added at
      // kMaxWindowsOfKind - 1.
      if (count >= kMaxWindowsOfKind) {
        step.action = EViewAction::TooMany;
        step.messageId = id == ID_ADD_TABLE   ? IDS_PAGE_GRID_LIMIT
                         : id == ID_ADD_CHART ? IDS_PAGE_CHART_LIMIT
                                              : IDS_PAGE_METER_LIMIT;
      } else {
        step.action = id == ID_ADD_TABLE   ? EViewAction::AddTable
                      : id == ID_ADD_CHART ? EViewAction::AddChart
                                           : EViewAction::AddMeter;
      }
      break;
    }
    case ID_VIEW_AUTOSCROLL:
      if (!s.hasChart) break;
      step.action = EViewAction::SetAutoMode;
      // Modes 0 and 2 go to 1, and 1 goes back to 0, so turning on scrolling replaces growing in
      // one step.
      step.autoMode = s.chartAutoMode != 1 ? 1 : 0;
      break;
    case ID_CHART_AUTOGROW:
      if (!s.hasChart) break;
      step.action = EViewAction::SetAutoMode;
      // The mirror of auto scroll: modes 0 and 1 go to 2, and 2 goes back to 0.
      step.autoMode = s.chartAutoMode == 2 ? 0 : 2;
      break;
    case ID_LAB_COPY:
      if (s.hasTable)
        step.action = EViewAction::TableCopy;
      else
        step.logLine = kNoGridCopy;
      break;
    case ID_LAB_PASTE:
      if (s.hasTable)
        step.action = EViewAction::TablePaste;
      else
        step.logLine = kNoGridPaste;
      break;
    case ID_LAB_EXPORTEXCEL:
      if (s.hasTable)
        step.action = EViewAction::TableExport;
      else
        step.logLine = kNoGridExport;
      break;
    // The print and preview steps carry only the action; the mode that belongs to each comes from
    // PrintModeOfCommand.
    case ID_FRAME_PREVIEWCHART: step.action = EViewAction::PreviewChart; break;
    case ID_FRAME_PREVIEWGRID: step.action = EViewAction::PreviewTable; break;
    case ID_PREVIEW_PAGE: step.action = EViewAction::PreviewPage; break;
    case ID_FRAME_PRINTCHART: step.action = EViewAction::PrintChart; break;
    case ID_FRAME_PRINTGRID: step.action = EViewAction::PrintTable; break;
    case ID_FILE_PRINT: step.action = EViewAction::Print; break;
    default:
      step.handled = false;
      break;
  }
  return step;
}

int PrintModeOfCommand(UINT id) {
  switch (id) {
    case ID_FRAME_PREVIEWCHART:
    case ID_FRAME_PRINTCHART:
      return PRINT_MODE_CHART;
    case ID_FRAME_PREVIEWGRID:
    case ID_FRAME_PRINTGRID:
      return PRINT_MODE_TABLE;
    case ID_PREVIEW_PAGE:
      return PRINT_MODE_PAGE;
    default:
      // ID_FILE_PRINT ends here too, since it prints in whatever mode is current.
      return -1;
  }
}

TPrintRect ShrinkPrintRect(const TPrintRect& rect) {
  // The division truncates and both sides lose the same amount, so the centre stays. A width of
  // 210 loses 10 on each side and leaves 190; below 20 there is no margin at all.
  const int dx = rect.Width() / 20;
  const int dy = rect.Height() / 20;
  return {rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}

// For a drawing of 1000 × 2000 at the origin the area is 900 × 1800 from (50, 100). A snapshot of
// 800 × 600 fills the width: its height is 900 × 600 / 800 = 675 and its top 100 + 1125 / 2 = 662.
TPrintRect PlaceSnapshot(const TPrintRect& drawing, int snapshotWidth, int snapshotHeight) {
  const TPrintRect area = ShrinkPrintRect(drawing);
  const std::int64_t w = snapshotWidth;
  const std::int64_t h = snapshotHeight;
  const std::int64_t aw = area.Width();
  const std::int64_t ah = area.Height();
  // This also keeps zero out of the divisions by w and h below.
  if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0) return {area.left, area.top, area.left, area.top};
  TPrintRect place;
  // Compares w / h with aw / ah multiplied out, so no rounding can pick the wrong side.
  if (w * ah >= h * aw) {
    // At least as wide as the area, for its height: the width fills.
    const int height = MulDivRound(aw, h, w);
    place.left = area.left;
    place.right = area.right;
    // The height is at most ah in this branch, so the offset is not negative; an odd rest leaves
    // the extra unit at the bottom.
    place.top = area.top + static_cast<int>((ah - height) / 2);
    place.bottom = place.top + height;
  } else {
    // A 600 × 2400 snapshot in the 900 × 1800 area gets the width 1800 × 600 / 2400 = 450 and
    // starts 225 right of the area's left edge.
    const int width = MulDivRound(ah, w, h);
    place.top = area.top;
    place.bottom = area.bottom;
    place.left = area.left + static_cast<int>((aw - width) / 2);
    place.right = place.left + width;
  }
  return place;
}
