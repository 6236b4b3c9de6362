/*
 * Shows a chart's scales, ranges, columns and curve style for editing and applies them on OK. The
 * constructor builds the controls, fills them from the chart and the saved profile, and keeps the
 * range texts as first shown. The scale handlers enable the range edits and record the scale in
 * use. OnOK validates before it changes anything, then applies the columns, the ranges and the
 * style in that order, comparing with the opening state to decide what each axis needs.
 */
#include "pages/gui/ChartPropertiesDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "data/DataItem.h"
#include "data/gui/DataManagerTree.h"
#include "pages/gui/LabChart.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

namespace {

// One function object shared by all dialogs; being a local static, it is built on first use and
// can be installed before any dialog exists.
CLabChartDlg::TZoomToData& ZoomToData() {
  static CLabChartDlg::TZoomToData zoom;
  return zoom;
}

// The lines of a string that holds one text a line.
wxArrayString Lines(UINT id) { return wxSplit(WxStr(id), '\n', '\0'); }

// A line past the end gives an empty text, so a string with too few lines leaves a label blank.
wxString LineOf(UINT id, std::size_t n) {
  const wxArrayString lines = Lines(id);
  return n < lines.size() ? lines[n] : wxString();
}

}  // namespace

// An empty function brings back the chart's own ZoomToData, because OnOK tests it before each
// call.
void CLabChartDlg::SetZoomToData(TZoomToData zoom) { ZoomToData() = std::move(zoom); }

// pChart must not be null and has to outlive the dialog: it is read here and again in OnOK without
// a check.
CLabChartDlg::CLabChartDlg(CLabChart* pChart, wxWindow* pParent)
    : wxDialog(pParent, IDD_CHART_PROPERTIES, WxStr(IDS_CHARTDLG_CAPTION)), m_pChart(pChart) {
  // Dialog units depend on the window's font, so it is set before the widths are converted to
  // pixels.
  SetFont(DialogFont());
  const int editWidth = DluToPixels(this, 60, 0).x;
  const int listWidth = DluToPixels(this, 150, 0).x;

  // An axis group: the scale list and its two range edits.
  auto axisGroup = [&](UINT title, int listId, UINT labels, int firstId, int secondId,
                       wxChoice*& list, wxTextCtrl*& first, wxTextCtrl*& second) {
    // The three controls come back through the reference parameters, which are the dialog's
    // members. The labels string holds two lines, one for each edit.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, WxStr(title));
    wxWindow* parent = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(parent, wxID_STATIC, WxStr(IDS_CHARTDLG_SCALE)), 0,
              wxALIGN_CENTER_VERTICAL);
    list = new wxChoice(parent, listId, wxDefaultPosition, wxSize(editWidth, -1),
                        Lines(IDS_CHARTDLG_SCALE_ITEMS));
    grid->Add(list, 0, wxEXPAND);
    grid->Add(new wxStaticText(parent, wxID_STATIC, LineOf(labels, 0)), 0, wxALIGN_CENTER_VERTICAL);
    first = new wxTextCtrl(parent, firstId, wxEmptyString, wxDefaultPosition, wxSize(editWidth, -1));
    grid->Add(first, 0, wxEXPAND);
    grid->Add(new wxStaticText(parent, wxID_STATIC, LineOf(labels, 1)), 0, wxALIGN_CENTER_VERTICAL);
    second = new wxTextCtrl(parent, secondId, wxEmptyString, wxDefaultPosition, wxSize(editWidth, -1));
    grid->Add(second, 0, wxEXPAND);
    box->Add(grid, 1, wxEXPAND | wxALL, 6);
    return box;
  };
  auto* axes = new wxBoxSizer(wxHORIZONTAL);
  axes->Add(axisGroup(IDS_CHARTDLG_XSCALE, IDC_CHART_XSCALE, IDS_CHARTDLG_LEFT_RIGHT, IDC_CHART_XLEFT,
                      IDC_CHART_XRIGHT, m_xScale, m_left, m_right),
            1, wxEXPAND | wxRIGHT, 8);
  axes->Add(axisGroup(IDS_CHARTDLG_YSCALE, IDC_CHART_YSCALE, IDS_CHARTDLG_TOP_BOTTOM, IDC_CHART_YTOP,
                      IDC_CHART_YBOTTOM, m_yScale, m_top, m_bottom),
            1, wxEXPAND);

  auto* columns = new wxFlexGridSizer(2, 8, 8);
  columns->AddGrowableCol(1);
  columns->AddGrowableRow(1);
  columns->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_CHARTDLG_XCOLUMN)), 0,
               wxALIGN_CENTER_VERTICAL);
  m_xColumn = new wxChoice(this, IDC_CHART_XCOLUMN, wxDefaultPosition, wxSize(listWidth, -1));
  columns->Add(m_xColumn, 0, wxEXPAND);
  columns->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_CHARTDLG_YCOLUMNS)), 0, wxALIGN_TOP | wxTOP, 2);
  m_yColumns = new CDataManagerTreeCtrl(this, IDC_CHART_YCOLUMNS, wxDefaultPosition,
                                        wxSize(listWidth, DluToPixels(this, 0, 80).y),
                                        TREE_CHECK_COLUMNS_CLICKED);
  columns->Add(m_yColumns, 1, wxEXPAND);

  auto* style = new wxStaticBoxSizer(wxHORIZONTAL, this, WxStr(IDS_CHARTDLG_STYLE));
  m_points = new wxCheckBox(style->GetStaticBox(), IDC_CHART_POINTS, WxStr(IDS_CHARTDLG_POINTS));
  m_lines = new wxCheckBox(style->GetStaticBox(), IDC_CHART_LINES, WxStr(IDS_CHARTDLG_LINES));
  style->Add(m_points, 0, wxALL, 6);
  style->Add(m_lines, 0, wxALL, 6);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(axes, 0, wxEXPAND | wxALL, 12);
  top->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
  top->Add(style, 0, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);

  // Opening: the lists, the remembered scale choices, the chart's state.
  const std::vector<TColumnEntry> entries = ListAllColumns();
  // Each entry carries its column as plain client data, which the list does not delete and
  // GetXColumnAt casts back. Entries are added in order, so an index into the vector is also an
  // index into the list.
  for (const TColumnEntry& e : entries) m_xColumn->Append(ToWx(e.name), e.item);
  const TChartDlgProfile profile = ReadChartDlgProfile();
  m_yScale->SetSelection(ChartScaleSelection(profile.nYScale));
  m_xScale->SetSelection(ChartScaleSelection(profile.nXScale));
  m_points->SetValue(m_pChart->IsPointsShown() != FALSE);
  m_lines->SetValue(m_pChart->IsLinesShown() != FALSE);
  // ChangeValue, unlike SetValue, sends no text event while the dialog fills itself.
  m_top->ChangeValue(ToWx(ChartAxisText(m_pChart->GetYMax())));
  m_bottom->ChangeValue(ToWx(ChartAxisText(m_pChart->GetYMin())));
  m_left->ChangeValue(ToWx(ChartAxisText(m_pChart->GetXMin())));
  m_right->ChangeValue(ToWx(ChartAxisText(m_pChart->GetXMax())));
  // Read back from the edits, so OnOK compares like with like: the texts, not the chart's numbers.
  m_shown = {FromWx(m_top->GetValue()), FromWx(m_bottom->GetValue()), FromWx(m_left->GetValue()),
             FromWx(m_right->GetValue())};
  // The entry whose column is the X column: selecting by the beginning of
  // the full name picked an earlier column whose name the X column's
  // begins ("v" in "v1"), and OK then made that one the X column.
  m_xColumn->SetSelection(FindColumnEntry(entries, m_pChart->GetXItem()));
  for (CDataItem* y : m_pChart->GetYItems()) m_yColumns->CheckItem(y);
  // SetSelection sends no choice event, so both handlers are run by hand to set the edits' state
  // and the recorded scales.
  OnXScaleChanged();
  OnYScaleChanged();

  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnXScaleChanged(); }, IDC_CHART_XSCALE);
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnYScaleChanged(); }, IDC_CHART_YSCALE);
  // The handler does not skip the event, so returning early from OnOK keeps the dialog open.
  Bind(wxEVT_BUTTON, &CLabChartDlg::OnOK, this, wxID_OK);
}

// An index outside the list gives null; this includes the -1 of a list with nothing selected.
CDataItem* CLabChartDlg::GetXColumnAt(int n) const {
  if (n < 0 || n >= static_cast<int>(m_xColumn->GetCount())) return nullptr;
  return static_cast<CDataItem*>(m_xColumn->GetClientData(static_cast<unsigned>(n)));
}

wxTextCtrl* CLabChartDlg::GetEdit(int id) const {
  switch (id) {
    case IDC_CHART_XLEFT: return m_left;
    case IDC_CHART_XRIGHT: return m_right;
    case IDC_CHART_YTOP: return m_top;
    case IDC_CHART_YBOTTOM: return m_bottom;
    default: return nullptr;
  }
}

void CLabChartDlg::OnXScaleChanged() {
  const int selection = m_xScale->GetSelection();
  BOOL enabled = TRUE;
  // A selection that is turned down leaves the recorded scale and the edits as they were.
  if (!ChartScaleEditsEnabled(selection, enabled)) return;
  m_nXScale = selection;
  m_left->Enable(enabled != FALSE);
  m_right->Enable(enabled != FALSE);
}

void CLabChartDlg::OnYScaleChanged() {
  const int selection = m_yScale->GetSelection();
  BOOL enabled = TRUE;
  if (!ChartScaleEditsEnabled(selection, enabled)) return;
  m_nYScale = selection;
  m_top->Enable(enabled != FALSE);
  m_bottom->Enable(enabled != FALSE);
}

void CLabChartDlg::OnOK(wxCommandEvent&) {
  TChartDlgFields fields;
  fields.strTop = FromWx(m_top->GetValue());
  fields.strBottom = FromWx(m_bottom->GetValue());
  fields.strLeft = FromWx(m_left->GetValue());
  fields.strRight = FromWx(m_right->GetValue());
  fields.nXScale = m_nXScale;
  fields.nYScale = m_nYScale;
  const TChartDlgCheck check = ValidateChartDialog(fields);
  if (!check.bOk) {
    ShowMessage(check.nMessage, MB_OK | MB_ICONERROR);
    // GetEdit gives null for an id that is none of the four range edits; the focus then stays
    // where it is.
    if (wxTextCtrl* edit = GetEdit(check.nFocus)) {
      edit->SetFocus();
      edit->SelectAll();
    }
    return;
  }
  // Reached only with valid fields, so a rejected entry does not alter the remembered scales. The
  // Y scale goes first.
  WriteChartDlgProfile(m_yScale->GetSelection(), m_xScale->GetSelection());
  const TZoomToData& installed = ZoomToData();
  const auto zoom = [&](int axes) {
    if (installed)
      installed(m_pChart, axes);
    else
      m_pChart->ZoomToData(static_cast<UINT>(axes));
  };
  // The columns first: a new column brings its own range, and what was
  // typed in the same visit then still reaches the axis.
  CDataItem* x = GetXColumnAt(m_xColumn->GetSelection());
  const BOOL xChanged = x != m_pChart->GetXItem() ? TRUE : FALSE;
  // With no column selected, SetXItem is called even if the chart had none before.
  if (x == nullptr || xChanged) m_pChart->SetXItem(x);
  // A copy, taken before ShowYItem changes the chart's list, so that the two can be compared
  // afterwards.
  const std::vector<CDataItem*> ysBefore = m_pChart->GetYItems();
  for (const wxTreeItemId& group : m_yColumns->GetGroupNodes()) {
    for (const wxTreeItemId& node : m_yColumns->GetColumnNodes(group)) {
      // Nodes without a column are passed over. Unchecked columns are passed on too, which is how
      // a cleared mark takes a curve away.
      if (CDataItem* item = m_yColumns->GetNodeItem(node))
        m_pChart->ShowYItem(item, m_yColumns->IsNodeChecked(node) ? TRUE : FALSE);
    }
  }
  // The vectors are compared element by element, so a different order also counts as a change.
  const BOOL yChanged = m_pChart->GetYItems() != ysBefore ? TRUE : FALSE;
  // Texts are compared, not values: if "10" was shown, typing "10" again counts as untouched,
  // while "10.0" counts as typed.
  const BOOL xTyped = fields.strLeft != m_shown.strLeft || fields.strRight != m_shown.strRight;
  const BOOL yTyped = fields.strTop != m_shown.strTop || fields.strBottom != m_shown.strBottom;
  // Each axis gets one of three outcomes: the typed range, a zoom to the data on that axis alone,
  // or nothing more, which leaves the range as the column changes above left it.
  switch (ChartAxisAfterOk(m_nXScale, xChanged, xTyped)) {
    case CHART_AXIS_TYPED: m_pChart->SetXRange(ChartAxisNumber(fields.strLeft), ChartAxisNumber(fields.strRight)); break;
    case CHART_AXIS_DATA: zoom(1); break;
    case CHART_AXIS_COLUMNS: break;
  }
  switch (ChartAxisAfterOk(m_nYScale, yChanged, yTyped)) {
    // The lower end goes first, unlike the dialog's top and bottom order: top 5 and bottom -5
    // become SetYRange(-5, 5).
    case CHART_AXIS_TYPED: m_pChart->SetYRange(ChartAxisNumber(fields.strBottom), ChartAxisNumber(fields.strTop)); break;
    case CHART_AXIS_DATA: zoom(2); break;
    case CHART_AXIS_COLUMNS: break;
  }
  // Without a marked column there are no curves: the style is only stored
  // (the chart styles only the curves it has).
  m_pChart->SetDisplayStyle(m_lines->GetValue() ? TRUE : FALSE, m_points->GetValue() ? TRUE : FALSE);
  CloseWith(this, wxID_OK);
}
