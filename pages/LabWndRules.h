// The window-free parts of the display windows (CLabWnd and CLabChart in
// gui/): the report as the windows see it (their owner page is
// pages/LabPageFace.h), the fast acquisition test, the right-button menus
// 172 to 174 with their enabling,
// the base and chart records, and the chart's title, range, auto-mode and
// file-name rules; the column identities of the records, a column's value
// at a row and the path of a window's settings file.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CArchive;
class CDataID;
class CDataItem;
class CLabWnd;

// The experiment report the chart's picture is pasted into.
class ILabReport {
 public:
  virtual ~ILabReport() = default;
  virtual BOOL PasteAtPlaceholder(const std::string& placeholder) = 0;
};
// The active document's report, opened when needed; null when none could be
// opened. Until the report exists no source is installed and there is none.
class ILabReportSource {
 public:
  virtual ~ILabReportSource() = default;
  virtual ILabReport* GetReport() = 0;
};
void SetLabReportSource(ILabReportSource* source);
ILabReport* GetLabReport();

// The sampling modes whose handler streams rows on the refresh tick: mode 0
// (fixed frequency), 1 (trigger), or 3 (photogate) with sub-mode 1.
BOOL IsFastSamplingMode(int nMode, int nGateSubMode);
// The same for the current sampling parameters of theCollectManager. The
// sub-mode is the parameters' own (TCollectParam::nGDMSubMode), not the
// photogate settings record's: it belongs to the mode that is current (0
// outside the photogate mode) and is the one the handler was chosen by,
// while the settings record keeps its sub-mode when another mode is current.
BOOL IsFastSamplingModeNow();
// Fast acquisition: the program is not idle and samples in a fast mode.
BOOL IsFastAcquisition(BOOL bIdle, int nMode, int nGateSubMode);
// The same from the application's run state and theCollectManager.
BOOL IsFastAcquisitionNow();

// Menu resources and commands of the display windows.
enum {
  IDR_MENU_CHART = 172,
  IDR_MENU_GRID = 173,
  IDR_MENU_METER = 174,

  ID_LAB_PROPERTIES = 32967,
  ID_LAB_DELETE = 32968,
  ID_LAB_ZOOMALL = 32848,
  ID_LAB_ZOOMIN = 32845,
  ID_LAB_ZOOMOUT = 32846,
  ID_LAB_SAVEPICTURE = 33105,
  ID_LAB_COPY = 32956,
  ID_LAB_EXPORTEXCEL = 33028,
  ID_LAB_PASTE = 32960,
  ID_LAB_PREVIEWCHART = 33112,
  ID_LAB_PRINTCHART = 33113,
  ID_LAB_PREVIEWGRID = 33108,
  ID_LAB_PRINTGRID = 33109,
  ID_CHART_POINTS = 33129,
  ID_CHART_LINES = 33133,
  ID_CHART_LINESPOINTS = 33132,
  ID_CHART_COORDHINT = 33135,
  ID_CHART_AUTOSCROLL = 33171,
  ID_CHART_AUTOGROW = 33173,
  ID_CHART_REPORT = 33139,
  ID_GRID_MOVELEFT = 33141,
  ID_GRID_MOVERIGHT = 33142,
  ID_GRID_ADDCOLUMN = 33145,
  ID_GRID_GENERATE = 33140,
  ID_GRID_CLEARCELLS = 33102,
  ID_GRID_DELETECELLS = 33103,
  ID_GRID_INSERTROW = 33104,
  ID_GRID_SUM = 33156,
  ID_GRID_AVERAGE = 33157,
  ID_GRID_MAX = 33158,
  ID_GRID_MIN = 33159,

  // Commands the windows send to their frame.
  ID_FRAME_PREVIEWCHART = 32790,
  ID_FRAME_PREVIEWGRID = 32791,
  ID_FRAME_PRINTCHART = 32793,
  ID_FRAME_PRINTGRID = 32794,
};

// The frame command a print or preview command of a window stands for; 0
// for any other command.
UINT LabFrameCommand(UINT nCommand);

// One entry of a menu's first popup: a separator (id 0, no text, no
// children), a command, or a sub-menu (id 0, text, children).
struct TLabMenuItem {
  UINT id = 0;
  std::string text;
  BOOL bEnabled = TRUE;
  BOOL bChecked = FALSE;
  std::vector<TLabMenuItem> children;
  BOOL IsSeparator() const { return id == 0 && children.empty(); }
};

// The chart state the chart menu shows with check marks.
struct TChartMenuState {
  BOOL bLines = TRUE;
  BOOL bPoints = FALSE;
  BOOL bCoordHint = FALSE;
  int nAutoMode = 1;
};

// The first popup of menu resource `menuId` (172, 173, 174) in the language
// (0 Chinese, 1 English), all enabled and unchecked; empty for any other
// number.
std::vector<TLabMenuItem> LoadLabMenu(int menuId, int language);
// Greys and checks the items as the right-button handler does: in fast
// acquisition "删除" (and for the table menu its copy, paste, export and
// cell items); for the chart menu the check marks of `chart`.
void ApplyLabMenuState(int menuId, std::vector<TLabMenuItem>& items, BOOL bFast,
                       const TChartMenuState* chart);
// The item with command `id` (searching sub-menus), null when absent.
TLabMenuItem* FindLabMenuItem(std::vector<TLabMenuItem>& items, UINT id);

// The base record of every display window: creation attribute, extra-data
// length and bytes. Reading fails with the archive error when the length is
// negative or larger than the bytes left.
struct TLabWndRecord {
  int nAttr = 0;
  std::vector<BYTE> extra;
  void Serialize(CArchive& ar);
};

// The chart's record after the base record. The column identities are kept
// as read; the chart resolves them.
struct TChartRecord {
  std::string strYTitle;
  int bLines = 1;
  int bPoints = 0;
  double dXMin = 0, dXMax = 0, dYMin = 0, dYMax = 0;
  int nAutoMode = 1;
  BOOL bHasX = FALSE;
  std::vector<BYTE> xId;                 // 16 bytes when bHasX
  std::vector<std::vector<BYTE>> yIds;   // 16 bytes each, in curve order
  // The auto mode is read only from documents of version 0x02000104 or
  // later (the archive's file version); otherwise it stays as it was. A
  // negative Y count or identities beyond the bytes left fail with the
  // archive error.
  void Serialize(CArchive& ar);
};

// A column's identity as the records keep it (the 16 bytes of its GUID),
// and the data manager's column of a kept identity: null when no column has
// it. Fewer than 16 bytes are read as far as they go.
std::vector<BYTE> ColumnIdBytes(const CDataItem* item);
CDataItem* FindColumnByIdBytes(const std::vector<BYTE>& bytes);

// The value at `row` of `item`; missing outside its rows.
double ColumnValueAt(CDataItem* item, int row);

// A display window's settings file: the relative path of string `id` (its
// backslashes made slashes) under the program folder.
std::string DisplaySettingsPath(UINT id);
// A settings file that could not be used leaves the control's defaults: the
// log says so once per reason (the load's error, which names the file and
// the line), however many windows are made.
void LogDisplaySettingsFailure(const std::string& error);

// The Y-axis title: the stored title when not empty, else the captions in
// curve order joined with nothing between them.
std::string ChartYTitle(const std::string& stored, const std::vector<std::string>& captions);
// The X range for a column's minimum and maximum: for a time column a span
// above 10 is cut to min + 10.
void ChartXRange(BOOL bTime, double min, double max, double& outMin, double& outMax);
// The union of the Y columns' ranges (smallest minimum, largest maximum);
// 0 to 100 with none.
struct TChartRange {
  double min;
  double max;
};
TChartRange ChartUnionYRange(const std::vector<TChartRange>& ranges);
// The proposed picture name: the document title without the part from its
// last "." (when that "." exists and is not the first character), or string
// 561 for an empty title; then string 562 and ".bmp".
std::string ChartPictureFileName(const std::string& title);

// One tick's auto-mode decision with the X axis at xmin..xmax and the new
// points' first and last X values.
struct TAutoModeResult {
  BOOL bMoveAxis = FALSE;   // set the X axis to newMin..newMax
  double newMin = 0, newMax = 0;
  BOOL bDraw = TRUE;        // draw the new points (else they are off screen)
};
TAutoModeResult ChartAutoMode(int nMode, BOOL bTimeX, double xmin, double xmax, double first,
                              double last);
// The X axis of a chart over the live time column when a recording starts,
// in every auto mode: from the recording's start, 0 s, and as wide as the
// view xmin..xmax was, wherever an earlier recording, a replay or the user
// left that view (the width in whole nanoseconds, so that the rounding a
// dragged view's limits picked up makes it no narrower). A view without a
// finite width takes the time column's own window up to `columnMax`, cut
// as ChartXRange cuts it.
TChartRange RecordingTimeAxis(double xmin, double xmax, double columnMax);
