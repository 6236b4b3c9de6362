// The page view's rules without a window: which of its commands are enabled
// and checked, what each one does (or which log line it writes on a page
// without the chart or table it needs), the limit of the add commands, and
// where the page's snapshot goes on a printed page. The view fills a
// TViewState from the application and its page, asks here, and acts.
#pragma once
#include <string>

#include "pages/PageLayout.h"
#include "platform/afx/WinTypes.h"

// The view's own command numbers (menu 128); the others are the chart's
// analysis commands (pages/ChartToolRules.h: 32839 … 33119), the windows'
// commands to their frame (32790, 32791, 32793, 32794), the windows'
// copy, paste and export (32956, 32960, 33028) and the chart menu's auto
// grow (33173) of pages/LabWndRules.h.
enum : UINT {
  ID_ADD_TABLE = 32885,
  ID_ADD_CHART = 32886,
  ID_ADD_METER = 32887,
  ID_VIEW_AUTOSCROLL = 33169,
  ID_PREVIEW_PAGE = 32792,
  ID_FILE_PRINT = 57607,
};

// Print modes: the selected chart, the selected table, the page snapshot.
enum { PRINT_MODE_CHART = 0, PRINT_MODE_TABLE = 1, PRINT_MODE_PAGE = 2 };

// The add commands refuse at kMaxWindowsOfKind (pages/PageLayout.h), the
// most windows of a kind a page holds.

// What the view's commands depend on.
struct TViewState {
  bool unlocked = false;   // the document's unlocked flag
  bool idle = false;       // CZubApp::IsIdle: not recording, not replaying, mode not 4
  bool recording = false;  // CZubApp::IsCollecting
  bool hasChart = false;   // the page's active chart (GetActiveChart (TRUE))
  bool hasTable = false;   // the page's active table (GetActiveGrid (TRUE))
  // The chart's own answer for the asked analysis command (32839 … 33119,
  // UpdateChartCommand), and its auto mode (0 none, 1 scroll, 2 grow).
  bool chartEnabled = true;
  bool chartChecked = false;
  int chartAutoMode = 0;
  // The page's windows by kind: meters, tables, charts.
  int meterCount = 0;
  int tableCount = 0;
  int chartCount = 0;
};

// The unlocked flag, idle and recording of the application; the rest is
// the page's.
TViewState ViewStateOfApp();

struct TViewCommandUpdate {
  bool handled = false;  // a command of the view
  bool enabled = false;
  bool checked = false;
};
// The view's update request for command `id`.
TViewCommandUpdate ViewCommandUpdate(UINT id, const TViewState& state);

// What running a command does.
enum class EViewAction {
  None,          // nothing (refused, or a log line only)
  AddTable,      // CLabPage::AddGrid (0), the document marked modified
  AddChart,      // CLabPage::AddChart (0), likewise
  AddMeter,      // CLabPage::AddMeter (0), likewise
  TooMany,       // the information box `messageId`, nothing else
  Chart,         // RouteChartCommand on the active chart
  SetAutoMode,   // the chart's auto mode becomes `autoMode`
  TableCopy,     // the active table's CLabWnd::Copy
  TablePaste,    // CLabWnd::Paste
  TableExport,   // CLabWnd::ExportToExcel
  PreviewChart,  // print mode 0, preview
  PreviewTable,  // print mode 1, preview (the table filled first)
  PreviewPage,   // print mode 2, snapshot, preview
  PrintChart,    // print mode 0, the print command
  PrintTable,    // print mode 1, the table's own print dialog
  Print,         // the print command in the current print mode
};

struct TViewCommandStep {
  bool handled = false;
  EViewAction action = EViewAction::None;
  // Written to the log (enabled) when the chart or table is missing; empty
  // otherwise.
  std::string logLine;
  UINT messageId = 0;  // TooMany: 445, 446 or 447
  int autoMode = 0;    // SetAutoMode
};
// The view running command `id`.
TViewCommandStep ViewCommandStep(UINT id, const TViewState& state);

// The print mode a print or preview command leaves (-1: it leaves the mode
// as it was).
int PrintModeOfCommand(UINT id);

struct TPrintRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TPrintRect&) const = default;
};
// The drawing rectangle less 1/20 of its width on the left and the right
// and 1/20 of its height at the top and the bottom.
TPrintRect ShrinkPrintRect(const TPrintRect& rect);
// The snapshot's place on a printed page: the largest rectangle of the
// snapshot's proportions inside the shrunk drawing rectangle, centred on
// the side it does not fill (the exact ratios decide which side fills).
// Empty for an empty snapshot or rectangle.
TPrintRect PlaceSnapshot(const TPrintRect& drawing, int snapshotWidth, int snapshotHeight);
