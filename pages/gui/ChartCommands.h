// The one way the analysis commands reach a chart: the page view calls
// these with its active chart (the test frames' menus do the same).
#pragma once
#include "platform/afx/WinTypes.h"

class CLabChart;

// Runs command `nCommand` on `chart`; FALSE when it is not an analysis
// command. The tangent command is refused while an acquisition runs; the
// zoom and region commands need the chart's window.
BOOL RouteChartCommand(CLabChart* chart, UINT nCommand);
// The enabling pass: whether the command is enabled and checked. For the
// region command this also keeps the chart's region mode opposite to its
// drag mode and, in drag mode, clears the selection.
BOOL UpdateChartCommand(CLabChart* chart, UINT nCommand, BOOL& bEnable, BOOL& bCheck);
