// The window-free parts of the chart properties dialog (CLabChartDlg in
// gui/) and of the column lists it shares with the meter dialog: the
// controls, the profile section "Chart", the axis texts, the enabling of
// the range edits, the validation on OK and the choice of the list entry
// that shows a column.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// Controls of dialog 232.
enum {
  IDD_CHART_PROPERTIES = 232,
  IDC_CHART_XSCALE = 1013,
  IDC_CHART_XLEFT = 1075,
  IDC_CHART_XRIGHT = 1047,
  IDC_CHART_YSCALE = 1014,
  IDC_CHART_YTOP = 1048,
  IDC_CHART_YBOTTOM = 1052,
  IDC_CHART_XCOLUMN = 1001,
  IDC_CHART_YCOLUMNS = 1077,
  IDC_CHART_POINTS = 1049,
  IDC_CHART_LINES = 1050,
};

// Scale list entries.
enum { CHART_SCALE_AUTO = 0, CHART_SCALE_MANUAL = 1 };

// The scale choices the dialog opens with, from the profile section
// "Chart": "DefYProportion" (default 0), "DefXProportion" (default 1);
// "DefXTitle" (default 2) is read and not used.
struct TChartDlgProfile {
  int nYScale = CHART_SCALE_AUTO;
  int nXScale = CHART_SCALE_MANUAL;
  int nXTitle = 2;
};
TChartDlgProfile ReadChartDlgProfile();
// OK stores the two list selections.
void WriteChartDlgProfile(int nYScale, int nXScale);
// A profile value as a list selection: 0 or 1, anything else none (-1).
int ChartScaleSelection(int value);

// An axis limit as the edits show it: 10 significant digits in the
// runtime's general format.
std::string ChartAxisText(double value);
// A text of the edits as a number: 0 when it is not one.
double ChartAxisNumber(const std::string& text);

// The range edits of a scale list are enabled for "手动" (1) and disabled
// for "自动比例" (0); no selection (-1) leaves them as they are (FALSE).
BOOL ChartScaleEditsEnabled(int selection, BOOL& bEnabled);

// The validation on OK, in order, stopping at the first failure: an empty
// top, bottom, left or right (message 588, in both scale modes); manual X
// with left >= right (589, on the left edit); manual Y with top <= bottom
// (589, on the bottom edit).
struct TChartDlgFields {
  std::string strTop, strBottom, strLeft, strRight;
  int nXScale = CHART_SCALE_MANUAL;
  int nYScale = CHART_SCALE_AUTO;
};
struct TChartDlgCheck {
  BOOL bOk = TRUE;
  UINT nMessage = 0;  // string number
  int nFocus = 0;     // the edit that takes the focus with its text selected
};
TChartDlgCheck ValidateChartDialog(const TChartDlgFields& fields);

// What OK does with an axis, once the columns are set: the range typed for
// it (manual scale, its columns unchanged or its range typed anew), the
// range the columns brought with them (manual scale, other columns, the
// range left as the dialog showed it: the old columns' range), or the
// data's range ("自动比例").
enum TChartAxisAfterOk { CHART_AXIS_TYPED, CHART_AXIS_COLUMNS, CHART_AXIS_DATA };
TChartAxisAfterOk ChartAxisAfterOk(int scale, BOOL bColumnsChanged, BOOL bRangeTyped);

// One entry of a column list: the column's full name and the column.
struct TColumnEntry {
  std::string name;
  CDataItem* item = nullptr;
};
// Every column of every group of theDataManager, in group order.
std::vector<TColumnEntry> ListAllColumns();
// The entry that shows `item`: the one whose column it is, -1 for none or
// a null item. A column whose full name begins another's ("v" and "v1")
// is found by itself, not by the earlier entry whose name it begins.
int FindColumnEntry(const std::vector<TColumnEntry>& entries, const CDataItem* item);
