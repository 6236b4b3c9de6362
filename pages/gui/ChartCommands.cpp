/*
 * Maps analysis command ids to calls on one chart in two switches: one runs a command, the other
 * reports how to show it. The returned value says whether the id belongs here, not whether
 * anything happened, so a tangent refused during recording or a zoom without a window still gives
 * TRUE. A new command needs a case in both.
 */
#include "pages/gui/ChartCommands.h"

#include "data/DocumentSide.h"
#include "pages/ChartToolRules.h"
#include "pages/gui/LabChart.h"

BOOL RouteChartCommand(CLabChart* chart, UINT nCommand) {
  if (chart == nullptr) return FALSE;
  const bool hasWindow = chart->GetHandle() != nullptr;
  switch (nCommand) {
    case ID_ANALYSIS_EXAMINE: chart->ToggleExamine(); return TRUE;
    case ID_ANALYSIS_TANGENT:
      if (!IsAppRecording()) chart->SetTangentMode(!chart->IsTangentMode());
      return TRUE;
    case ID_ANALYSIS_ZOOMIN: if (hasWindow) chart->ZoomIn(); return TRUE;
    case ID_ANALYSIS_ZOOMOUT: if (hasWindow) chart->ZoomOut(); return TRUE;
    // 3 asks for both axes: the properties dialog passes 1 for X and 2 for Y.
    case ID_ANALYSIS_ZOOMALL: if (hasWindow) chart->ZoomToData(3); return TRUE;
    case ID_ANALYSIS_REGION:
      if (hasWindow) {
        chart->SetDragMode(!chart->IsDragMode());
        chart->SetRegionMode(!chart->IsRegionMode());
      }
      return TRUE;
    case ID_ANALYSIS_INTEGRAL: chart->ShowIntegral(); return TRUE;
    case ID_ANALYSIS_STATISTICS: chart->ShowStatistics(); return TRUE;
    case ID_ANALYSIS_FITLINE: chart->FitLine(); return TRUE;
    case ID_ANALYSIS_FITCURVE: chart->FitCurve(); return TRUE;
    default: return FALSE;
  }
}

BOOL UpdateChartCommand(CLabChart* chart, UINT nCommand, BOOL& bEnable, BOOL& bCheck) {
  // Both outputs are written even for a null chart; the cases that only return TRUE, such as zoom
  // and fit, rely on these defaults.
  bEnable = chart != nullptr;
  bCheck = FALSE;
  if (chart == nullptr) return FALSE;
  switch (nCommand) {
    case ID_ANALYSIS_EXAMINE: bCheck = chart->IsExamineMode(); return TRUE;
    case ID_ANALYSIS_TANGENT:
      bEnable = !IsAppRecording();
      bCheck = chart->IsTangentMode();
      return TRUE;
    case ID_ANALYSIS_REGION: bCheck = chart->UpdateRegionCommand(); return TRUE;
    case ID_ANALYSIS_ZOOMIN:
    case ID_ANALYSIS_ZOOMOUT:
    case ID_ANALYSIS_ZOOMALL:
    case ID_ANALYSIS_INTEGRAL:
    case ID_ANALYSIS_STATISTICS:
    case ID_ANALYSIS_FITLINE:
    case ID_ANALYSIS_FITCURVE:
      return TRUE;
    default:
      bEnable = FALSE;
      return FALSE;
  }
}
