// CLabChartDlg: the chart properties dialog (232, "图表设定"): the X and Y
// axis scales (automatic or manual, the choices remembered in the profile
// section "Chart"), the X column, the Y columns with their check marks and
// the drawing style. It works directly on the chart, and only in OK:
// Cancel changes neither the chart nor the profile.
#pragma once
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "pages/ChartDialogRules.h"

class CDataItem;
class CDataManagerTreeCtrl;
class CLabChart;

class CLabChartDlg : public wxDialog {
 public:
  CLabChartDlg(CLabChart* pChart, wxWindow* pParent);

  // Fits the chart's axes to its data (1 the X axis, 2 the Y axis). Without
  // one installed (the program) the chart's own zoom to the data runs;
  // tests install one to see the calls.
  using TZoomToData = std::function<void(CLabChart* chart, int axes)>;
  static void SetZoomToData(TZoomToData zoom);

  // Selection change of the X or Y scale list: the mode follows the list
  // and the range edits are enabled for "手动" only.
  void OnXScaleChanged();
  void OnYScaleChanged();
  // Validation, then the profile, the columns, the axes (ChartAxisAfterOk)
  // and the style; the dialog ends with OK. A failed check shows its message and puts the
  // focus into the edit it names, with its text selected.
  void OnOK(wxCommandEvent& event);

  wxChoice* GetXScale() const { return m_xScale; }
  wxChoice* GetYScale() const { return m_yScale; }
  wxTextCtrl* GetLeft() const { return m_left; }
  wxTextCtrl* GetRight() const { return m_right; }
  wxTextCtrl* GetTop() const { return m_top; }
  wxTextCtrl* GetBottom() const { return m_bottom; }
  wxChoice* GetXColumn() const { return m_xColumn; }
  CDataManagerTreeCtrl* GetYColumns() const { return m_yColumns; }
  wxCheckBox* GetPoints() const { return m_points; }
  wxCheckBox* GetLines() const { return m_lines; }
  // The column of X list entry n (null outside).
  CDataItem* GetXColumnAt(int n) const;
  // The edit with control number id (1075, 1047, 1048, 1052), else null.
  wxTextCtrl* GetEdit(int id) const;
  int GetXScaleMode() const { return m_nXScale; }
  int GetYScaleMode() const { return m_nYScale; }

 private:
  CLabChart* m_pChart;
  wxChoice* m_xScale;
  wxChoice* m_yScale;
  wxTextCtrl* m_left;
  wxTextCtrl* m_right;
  wxTextCtrl* m_top;
  wxTextCtrl* m_bottom;
  wxChoice* m_xColumn;
  // The Y columns: the data manager's tree with boxes on the column nodes.
  CDataManagerTreeCtrl* m_yColumns;
  wxCheckBox* m_points;
  wxCheckBox* m_lines;
  int m_nXScale = CHART_SCALE_MANUAL;
  int m_nYScale = CHART_SCALE_MANUAL;
  // The range texts as the dialog opened with them: a range left so is not
  // one the user typed.
  TChartDlgFields m_shown;
};
