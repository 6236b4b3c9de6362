/*
 * Runs the column chooser and the fit dialog with its fold-out coefficient panel. In the fit
 * dialog, selecting a model decides which N input is visible and resets the coefficient texts, and
 * RefreshDisplay then shows the formula and as many rows as the model and N need. The automatic
 * coefficients come from one stored function, m_calc, which either setter replaces. OnOK reads the
 * controls afresh into the result fields and closes only if the check passes. Both dialogs build
 * their opening state once, in Prepare, so their inputs must be set before it runs.
 */
#include "pages/gui/CurveFitDlg.h"

#include <wx/sizer.h>

#include <algorithm>
#include <string>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "data/ColumnAnalysis.h"
#include "data/DataItem.h"
#include "fit/FitModel.h"
#include "pages/FitDialogRules.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/DialogLayout.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"

namespace {

// The widest of `texts` in `window`'s font.
int WidestText(const wxWindow* window, const std::vector<wxString>& texts) {
  int width = 0;
  for (const wxString& t : texts) width = std::max(width, window->GetTextExtent(t).x);
  return width;
}

}  // namespace

// ---- CFitSelectDlg ----

CFitSelectDlg::CFitSelectDlg(wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_FIT_SELECT_CAPTION)) {
  SetFont(DialogFont());
  m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, DluToPixels(this, 120, 80), 0, nullptr,
                         wxLB_SINGLE);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizer(top);
  Bind(wxEVT_BUTTON, &CFitSelectDlg::OnOK, this, wxID_OK);
}

// Runs once per dialog: columns added to m_arrItems after the first call do not reach the list.
void CFitSelectDlg::Prepare() {
  if (m_bPrepared) return;
  m_bPrepared = true;
  m_list->Clear();
  std::vector<wxString> names;
  for (CDataItem* item : m_arrItems) {
    const wxString name = ToWx(item->GetFullName());
    // The item pointer travels as untyped client data, which the list does not own or delete. OnOK
    // casts it back to CDataItem*, so nothing else may be stored here.
    m_list->Append(name, static_cast<void*>(item));
    names.push_back(name);
  }
  if (!m_arrItems.empty()) m_list->SetSelection(0);
  // Long column names widen the list instead of being cut.
  const int wanted = WidestText(m_list, names) + 40;
  // The minimum width only grows, so short names leave the list at its dialog-unit size.
  if (wanted > m_list->GetMinSize().x) m_list->SetMinSize(wxSize(wanted, m_list->GetMinSize().y));
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
  m_list->SetFocus();
}

int CFitSelectDlg::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

void CFitSelectDlg::OnOK(wxCommandEvent&) {
  const int sel = m_list->GetSelection();
  // With no row selected the dialog stays open and m_pSelected is unchanged.
  if (sel == wxNOT_FOUND) return;
  m_pSelected = static_cast<CDataItem*>(m_list->GetClientData(static_cast<unsigned>(sel)));
  CloseWith(this, wxID_OK);
}

int CFitSelectDlg::ChooseCurveIndex(const std::vector<CDataItem*>& yItems, wxWindow* parent) {
  if (yItems.size() < 2) return 0;
  CFitSelectDlg dlg(parent);
  dlg.m_arrItems = yItems;
  if (dlg.ShowModal() != wxID_OK) return -1;
  return FitCurveIndex(yItems, dlg.m_pSelected);
}

// ---- CCurveFitDlg ----

const int CCurveFitDlg::kLabelIds[kRows] = {1024, 1025, 1026, 1027, 1029, 1031};
// The three id tables run in parallel, indexed by coefficient row: row 0 (A) has label 1024, edit
// 1074 and spin button 1019.
const int CCurveFitDlg::kEditIds[kRows] = {1074, 1047, 1048, 1049, 1050, 1052};
const int CCurveFitDlg::kSpinIds[kRows] = {1019, 1020, 1022, 1028, 1030, 1032};

CCurveFitDlg::CCurveFitDlg(wxWindow* parent) : wxDialog(parent, IDD, WxStr(IDS_FIT_CAPTION)) {
  SetFont(DialogFont());
  SetEscapeId(wxID_NONE);  // both Cancel buttons and Escape end with wxID_CANCEL below

  wxBoxSizer* left = MakeModelSide();
  // The border between the two sides: not drawn, only measured.
  m_line = new wxStaticLine(this, IDC_LINE, wxDefaultPosition, wxSize(2, -1), wxLI_VERTICAL);
  // TogglePanel reads this hidden line's position to find the width of the closed dialog. Its
  // sizer entry therefore reserves space even while hidden; without that flag the sizer would skip
  // it and its rectangle would not mark the border.
  m_line->Hide();
  MakeCoefficientPanel();

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(left, 0, wxEXPAND | wxALL, 10);
  top->Add(m_line, 0, wxEXPAND | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
  top->Add(m_panel, 1, wxEXPAND | wxALL, 10);
  SetSizer(top);

  // The full size: both sides with every coefficient row.
  top->Fit(this);
  // Measured while the panel and all six rows are still visible. TogglePanel returns to this size,
  // so it must be taken before Prepare closes the panel.
  m_fullSize = GetSize();
  BindHandlers();
}

wxBoxSizer* CCurveFitDlg::MakeModelSide() {
  std::vector<wxString> names, formulas;
  for (int i = 0; i < GetFitModelCount(); ++i) {
    names.push_back(ToWx(GetFitModelName(i)));
    formulas.push_back(ToWx(GetFitModelFormula(i)));
  }
  const int pad = 40;  // the toolkit's cell margins, so no text ends in an ellipsis
  const int col0 = std::max(ScaleWindowsPixels(this, 100), WidestText(this, names) + pad);
  const int col1 = std::max(ScaleWindowsPixels(this, 175), WidestText(this, formulas) + pad);
  m_models = new wxListCtrl(this, IDC_MODELS, wxDefaultPosition, wxSize(col0 + col1 + 6, -1),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
  m_models->InsertColumn(0, WxStr(IDS_FIT_COLUMN_FUNCTION), wxLIST_FORMAT_LEFT, col0);
  m_models->InsertColumn(1, WxStr(IDS_TYPE_EXPR), wxLIST_FORMAT_LEFT, col1);
  // The list is as tall as its fifteen rows and the header, measured on a
  // row the toolkit has laid out.
  for (int i = 0; i < GetFitModelCount(); ++i) {
    const long row = m_models->InsertItem(i, names[i]);
    m_models->SetItem(row, 1, formulas[i]);
  }
  wxRect rowRect;
  // If the toolkit gives no usable row rectangle, the character height plus 6 stands in for it.
  const int rowHeight = m_models->GetItemRect(0, rowRect) && rowRect.height > 0 ? rowRect.height
                                                                                : GetCharHeight() + 6;
  // The extra row is for the header: with 15 models and rows 20 pixels high the list gets 20 × 16
  // + 16 = 336 pixels.
  m_models->SetMinSize(wxSize(col0 + col1 + 6, rowHeight * (GetFitModelCount() + 1) + 16));

  m_nLabel = new wxStaticText(this, IDC_N_LABEL, wxEmptyString);
  // The label takes the longer of its two captions, so neither is cut.
  m_nLabel->SetMinSize(
      wxSize(WidestText(this, {WxStr(IDS_FIT_DEGREE_LABEL), WxStr(IDS_FIT_EXPONENT_LABEL)}) + 4, -1));
  m_degree = new wxChoice(this, IDC_DEGREE);
  m_exponent = new CNumberEdit(this, IDC_EXPONENT, wxEmptyString, wxDefaultPosition,
                               wxSize(DluToPixels(this, 50, 0).x, -1));
  // The exponent edit sits where the degree list is; only one is shown.
  m_degree->SetMinSize(wxSize(m_exponent->GetSize().x, -1));
  // Degree list and exponent edit share this line. A hidden one takes no room, so the visible one
  // sits directly after the label.
  wxBoxSizer* nLine = LabelAndControl(m_nLabel, m_degree);
  nLine->Add(m_exponent, 0, wxALIGN_CENTER_VERTICAL);
  // The line keeps its height while both inputs are hidden.
  nLine->SetMinSize(wxSize(-1, std::max(m_degree->GetBestSize().y, m_exponent->GetBestSize().y)));

  m_toggle = new wxButton(this, IDC_PANEL_TOGGLE, WxStr(IDS_FIT_CUSTOM));
  // This OK and Cancel pair serves the closed dialog; the panel has its own pair, and TogglePanel
  // hides this one while the panel is open.
  m_okList = new wxButton(this, IDC_OK_LIST, WxStr(IDS_BUTTON_OK));
  m_cancelList = new wxButton(this, IDC_CANCEL_LIST, WxStr(IDS_BUTTON_CANCEL));

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(m_models, 1, wxEXPAND);
  left->Add(nLine, 0, wxTOP, 8);
  left->Add(ButtonRow({m_toggle}, {m_okList, m_cancelList}), 0, wxEXPAND | wxTOP, 8);
  return left;
}

void CCurveFitDlg::MakeCoefficientPanel() {
  m_panel = new wxPanel(this, wxID_ANY);
  m_panel->SetFont(GetFont());
  std::vector<wxString> longest;
  // The formula label does not resize itself to its text, so its width is reserved here from two
  // long samples: the polynomial of degree 5 and an exponent with many digits.
  longest.push_back("y=" + ToWx(GetFitModelDisplay(FIT_POLYNOMIAL, 5)));
  longest.push_back("y=" + ToWx(GetFitModelDisplay(FIT_INVERSE_NTH, -1.2345e-100)));
  m_formula = new wxStaticText(m_panel, IDC_FORMULA, wxEmptyString, wxDefaultPosition,
                               wxSize(WidestText(m_panel, longest) + 8, -1), wxST_NO_AUTORESIZE);
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  grid->AddGrowableCol(1);
  const int editWidth = std::max(DluToPixels(this, 70, 0).x, m_panel->GetTextExtent("-1.23456E-123").x + 16);
  for (int i = 0; i < kRows; ++i) {
    // Row 0 becomes "A = " and row 5 "F = ".
    m_labels[i] = new wxStaticText(m_panel, kLabelIds[i], wxString::Format("%c = ", 'A' + i));
    m_edits[i] = new wxTextCtrl(m_panel, kEditIds[i], "1", wxDefaultPosition, wxSize(editWidth, -1));
    m_spins[i] = new wxSpinButton(m_panel, kSpinIds[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // Starting at 0 in a wide range leaves 32767 clicks in either direction before the control
    // reaches an end and stops reporting steps.
    m_spins[i]->SetRange(-32767, 32767);
    m_spins[i]->SetValue(0);
    grid->Add(m_labels[i], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_edits[i], 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_spins[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  m_auto = new wxButton(m_panel, IDC_AUTO, WxStr(IDS_FIT_AUTO));
  m_okPanel = new wxButton(m_panel, IDC_OK_PANEL, WxStr(IDS_BUTTON_OK));
  auto* cancelPanel = new wxButton(m_panel, IDC_CANCEL_PANEL, WxStr(IDS_BUTTON_CANCEL));
  auto* panelSizer = new wxBoxSizer(wxVERTICAL);
  panelSizer->Add(m_formula, 0, wxEXPAND | wxBOTTOM, 8);
  panelSizer->Add(grid, 0, wxEXPAND);
  panelSizer->AddStretchSpacer();
  panelSizer->Add(ButtonRow({m_auto}, {m_okPanel, cancelPanel}), 0, wxEXPAND | wxTOP, 8);
  m_panel->SetSizer(panelSizer);
}

void CCurveFitDlg::BindHandlers() {
  // Command events from the panel's children travel up to the dialog, so its buttons can be bound
  // here by id. The spin buttons are bound one by one because each handler needs its own row
  // number.
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnModelSelected(static_cast<int>(e.GetIndex())); },
       IDC_MODELS);
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnDegreeChanged(); }, IDC_DEGREE);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnExponentChanged(); }, IDC_EXPONENT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TogglePanel(); }, IDC_PANEL_TOGGLE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAutoCoefficients(); }, IDC_AUTO);
  for (int id : {IDC_OK_PANEL, IDC_OK_LIST}) Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, id);
  for (int id : {IDC_CANCEL_PANEL, IDC_CANCEL_LIST})
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, id);
  for (int i = 0; i < kRows; ++i) {
    m_spins[i]->Bind(wxEVT_SPIN_UP, [this, i](wxSpinEvent&) { StepCoefficient(i, true); });
    m_spins[i]->Bind(wxEVT_SPIN_DOWN, [this, i](wxSpinEvent&) { StepCoefficient(i, false); });
  }
  // Escape is caught before the focused control sees it. Every other key must be skipped on, or
  // the edits and the list would receive no typing.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) {
      OnCancel();
      return;
    }
    e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

wxTextCtrl* CCurveFitDlg::GetExponentEdit() const { return m_exponent; }

void CCurveFitDlg::SetFitSource(CDataItem* x, CDataItem* y, int first, int last) {
  // The lambda holds the two item pointers, not the columns' data, so both items must stay alive
  // as long as the automatic button can be pressed.
  m_calc = [x, y, first, last](int model, double dN, double* coeffs) -> BOOL {
    std::string error;
    if (x == nullptr || y == nullptr || last < first) {
      // Nothing to fit over is the same failure as rows that do not suit.
      ShowMessage(IDS_FIT_UNSUITABLE, MB_OK | MB_ICONWARNING);
      return FALSE;
    }
    // CurveFit takes a row count, not a last row: rows 3 to 7 are passed as first 3, count 5.
    if (!CurveFit(x, y, first, last - first + 1, coeffs, model, dN, &error)) {
      ShowMessageText(error, MB_OK | MB_ICONWARNING);
      return FALSE;
    }
    return TRUE;
  };
}

void CCurveFitDlg::SetCalcFit(TCalcFit calc) { m_calc = std::move(calc); }

void CCurveFitDlg::Prepare() {
  if (m_bPrepared) return;
  m_bPrepared = true;
  m_nLabel->Hide();
  m_degree->Hide();
  // A model number outside the list, set through SetModel, opens the dialog on model 0.
  const int model = m_nModel >= 0 && m_nModel < GetFitModelCount() ? m_nModel : 0;
  m_models->SetItemState(model, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_models->EnsureVisible(model);
  m_models->SetFocus();  // the exponent edit takes it from here for models 5 and 8
  // The toolkit may or may not report a selection made by the program; the
  // model's inputs are set up here either way (doing it twice is harmless).
  OnModelSelected(model);
  // Opens narrow: the panel is closed from its open state.
  m_bCustomShown = TRUE;
  TogglePanel();
}

int CCurveFitDlg::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

// Switches the N input to suit the model. An index outside the model list is ignored and leaves
// the current model in place.
void CCurveFitDlg::OnModelSelected(int model) {
  if (model < 0 || model >= GetFitModelCount()) return;
  m_nModel = model;
  const TFitNInput input = FitNInputFor(model);
  switch (input.input) {
    case EFitNInput::Degree:
      m_nLabel->SetLabel(WxStr(input.labelId));
      m_degree->Clear();
      for (const char* d : {"3", "4", "5"}) m_degree->Append(d);
      m_degree->SetSelection(0);
      // Selecting a list entry from code sends no choice event, so OnDegreeChanged does not run
      // and m_dN has to be set here.
      m_dN = input.defaultN;
      m_degree->Show();
      m_nLabel->Show();
      m_exponent->Hide();
      break;
    case EFitNInput::Exponent:
      m_nLabel->SetLabel(WxStr(input.labelId));
      m_degree->Hide();
      m_exponent->Show();
      m_nLabel->Show();
      // ChangeValue sends no text event, so OnExponentChanged does not run for this preset; m_dN
      // is set on the next line instead.
      m_exponent->ChangeValue("2");
      m_dN = input.defaultN;
      m_exponent->SetFocus();
      m_exponent->SelectAll();
      break;
    case EFitNInput::None:
      m_degree->Hide();
      m_exponent->Hide();
      m_nLabel->Hide();
      break;
  }
  Layout();
  // Coefficients typed or computed for the former model are dropped, in hidden rows too.
  SetAllCoefficients("1");
  // A closed panel needs no refresh now, because TogglePanel refreshes it on opening.
  if (m_bCustomShown) RefreshDisplay();
}

void CCurveFitDlg::OnDegreeChanged() {
  const int sel = m_degree->GetSelection();
  if (sel == wxNOT_FOUND) return;
  m_dN = FitDegreeFromPosition(sel);
  if (m_dN >= 3 && m_bCustomShown) RefreshDisplay();
}

void CCurveFitDlg::OnExponentChanged() {
  m_dN = ReadFitCoefficient(FromWx(m_exponent->GetValue()));
  // While the exponent reads as 0, for instance halfway through typing 0.5, the former formula and
  // rows stay on display, though m_dN already holds the 0.
  if (m_dN != 0 && m_bCustomShown) RefreshDisplay();
}

void CCurveFitDlg::RefreshDisplay() {
  // Only the first k rows are visible: k = 3 shows A to C. Hidden edits keep their text, and OnOK
  // reads all six.
  const int k = FitVisibleCoefficientRows(m_nModel, m_dN);
  m_formula->SetLabel("y=" + ToWx(GetFitModelDisplay(m_nModel, m_dN)));
  for (int i = 0; i < kRows; ++i) {
    m_labels[i]->Show(i < k);
    m_edits[i]->Show(i < k);
    m_spins[i]->Show(i < k);
  }
  m_panel->Layout();
}

void CCurveFitDlg::SetAllCoefficients(const char* text) {
  for (wxTextCtrl* e : m_edits) e->ChangeValue(text);
}

// Opens or closes the coefficient panel, resizes the dialog to match and sets all coefficients
// back to "1", so values typed before closing are gone on reopening.
void CCurveFitDlg::TogglePanel() {
  m_bCustomShown = !m_bCustomShown;
  wxSizer* top = GetSizer();
  if (m_bCustomShown) {
    m_panel->Show();
    m_okList->Hide();
    m_cancelList->Hide();
    SetSize(m_fullSize);
    // The default button moves with the visible pair, so that Enter does not point at a hidden OK.
    m_okPanel->SetDefault();
  } else {
    m_panel->Hide();
    m_okList->Show();
    m_cancelList->Show();
    // Keeps its height, reaches just to the border line.
    SetSize(m_fullSize);
    // The layout must run at full size before the line is measured; otherwise its rectangle could
    // date from the previous arrangement.
    top->Layout();
    const wxSize client = GetClientSize();
    const wxRect line = m_line->GetRect();
    const int fullClient = client.x;
    // The width is computed from the line's place and the full client width, both taken before
    // this call shrinks the dialog.
    SetClientSize(ClosedFitDialogWidth(line.x, line.width, fullClient), client.y);
    m_okList->SetDefault();
  }
  top->Layout();
  CentreOnParent();
  SetAllCoefficients("1");
  RefreshDisplay();
}

void CCurveFitDlg::OnAutoCoefficients() {
  if (!m_calc) return;
  // Cleared first, so entries the fit does not write read as 0 and not as leftovers of an earlier
  // fit.
  std::fill(std::begin(m_dComputed), std::end(m_dComputed), 0.0);
  // After a failed fit the edits keep their texts; m_calc has already told the user why.
  if (!m_calc(m_nModel, m_dN, m_dComputed)) return;
  const int k = FitVisibleCoefficientRows(m_nModel, m_dN);
  // Only the rows in use are filled; the hidden ones keep their text.
  for (int i = 0; i < k; ++i) m_edits[i]->ChangeValue(ToWx(FormatFitCoefficient(m_dComputed[i])));
}

void CCurveFitDlg::StepCoefficient(int row, bool up) {
  if (row < 0 || row >= kRows) return;
  // Only the direction of the up-down control counts; its own position is
  // not used (putting it back would be reported as a click of its own).
  m_edits[row]->ChangeValue(ToWx(StepFitCoefficientText(FromWx(m_edits[row]->GetValue()), up)));
}

void CCurveFitDlg::OnOK() {
  // Ten entries are cleared but only six have edits, so entries 6 to 9 stay 0.
  std::fill(std::begin(m_dCustom), std::end(m_dCustom), 0.0);
  for (int i = 0; i < kRows; ++i) m_dCustom[i] = ReadFitCoefficient(FromWx(m_edits[i]->GetValue()));
  // The exponent edit's visibility tells which input belongs to the model. N is read again from
  // that control, so it matches what the user sees.
  m_dN = ReadFitCoefficient(FromWx(m_exponent->IsShown() ? m_exponent->GetValue()
                                                          : m_degree->GetStringSelection()));
  // m_nModel keeps the last model even when the list has no selected row, so the list itself is
  // asked.
  const bool hasModel = m_models->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) != -1;
  const UINT message = CheckFitDialog(hasModel, m_nModel, m_dN);
  // Any result other than 0 is the id of the message to show, and the dialog stays open for a
  // correction.
  if (message != 0) {
    ShowMessage(message, MB_OK | MB_ICONWARNING);
    return;
  }
  CloseWith(this, wxID_OK);
}

// Both Cancel buttons, Escape and the window's close box end here. The model and N fields are not
// put back, so callers should use them only after wxID_OK.
void CCurveFitDlg::OnCancel() { CloseWith(this, wxID_CANCEL); }
