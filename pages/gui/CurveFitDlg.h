// The chart's two fit dialogs.
//
// CFitSelectDlg asks which Y column to fit when a chart shows several:
//
//   int index = CFitSelectDlg::ChooseCurveIndex(chart->GetYItems(), chart);
//   // 0 for fewer than two columns (no dialog), -1 when cancelled
//
// or by hand: fill m_arrItems, ShowModal(), then m_pSelected on wxID_OK.
//
// CCurveFitDlg lets the user choose one of the fifteen fit models, its
// degree (model 3) or exponent (models 5 and 8), and either leave the
// coefficients to the chart or enter them (the coefficient panel):
//
//   CCurveFitDlg dlg(chart);                 // any parent window
//   dlg.SetFitSource(xItem, yItem, first, last);  // rows of "自动系数"
//   // or dlg.SetCalcFit([&](int m, double n, double* c) { return chart->CalcFit(...); });
//   dlg.SetModel(model);                     // optional, 0 by default
//   if (dlg.ShowModal() == wxID_OK) {
//     dlg.GetModel();                        // 0 .. 14
//     dlg.GetN();                            // degree or exponent
//     if (dlg.IsCustomShown())               // panel open: use as typed
//       dlg.GetCustomCoeffs();               // 10 doubles, A..F typed, rest 0
//     else
//       ... the chart fits GetModel() / GetN() itself
//   }
//
// Inputs: the fit rows (x and y columns, first and last row) or a function
// computing the coefficients; outputs: model, N, whether the panel was open
// and the coefficients typed. The rules behind the controls are in
// pages/FitDialogRules.h.
#pragma once
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;
class CNumberEdit;

class CFitSelectDlg : public wxDialog {
 public:
  enum { IDD = 169, IDC_LIST = 1059 };
  explicit CFitSelectDlg(wxWindow* parent);

  // The candidates (filled before showing) and, after OK, the choice.
  std::vector<CDataItem*> m_arrItems;
  CDataItem* m_pSelected = nullptr;

  // Fills the list from m_arrItems (ShowModal does; tests and pictures call
  // it): each column by its full name, the first one selected.
  void Prepare();
  int ShowModal() override;
  wxListBox* GetList() const { return m_list; }
  void OnOK(wxCommandEvent& event);

  // The chart's curve choice: 0 with fewer than two Y columns (no dialog
  // shown), else the index of the column chosen, -1 when cancelled.
  static int ChooseCurveIndex(const std::vector<CDataItem*>& yItems, wxWindow* parent);

 private:
  wxListBox* m_list;
  bool m_bPrepared = false;
};

class CCurveFitDlg : public wxDialog {
 public:
  enum {
    IDD = 231,
    IDC_PANEL_TOGGLE = 3,
    IDC_AUTO = 4,
    IDC_OK_PANEL = 1,
    IDC_OK_LIST = 5,
    IDC_CANCEL_PANEL = 2,
    IDC_CANCEL_LIST = 6,
    IDC_MODELS = 1021,
    IDC_N_LABEL = 1079,
    IDC_DEGREE = 1051,
    IDC_EXPONENT = 1080,
    IDC_FORMULA = 1023,
    IDC_LINE = 1017,
  };
  static constexpr int kRows = 6;
  static const int kLabelIds[kRows];  // 1024, 1025, 1026, 1027, 1029, 1031
  static const int kEditIds[kRows];   // 1074, 1047, 1048, 1049, 1050, 1052
  static const int kSpinIds[kRows];   // 1019, 1020, 1022, 1028, 1030, 1032

  // Computes the coefficients of a model over the chart's rows into
  // coeffs (10 doubles); FALSE when the fit failed (the function has told
  // the user why).
  using TCalcFit = std::function<BOOL(int model, double dN, double* coeffs)>;

  explicit CCurveFitDlg(wxWindow* parent);

  // ---- set by the chart before showing ----
  // The rows "自动系数" fits: CurveFit over x and y, rows first .. last;
  // a failure shows CurveFit's text.
  void SetFitSource(CDataItem* x, CDataItem* y, int first, int last);
  void SetCalcFit(TCalcFit calc);
  // The model selected when the dialog opens (0 by default).
  void SetModel(int model) { m_nModel = model; }

  // ---- results after OK ----
  int GetModel() const { return m_nModel; }
  double GetN() const { return m_dN; }
  BOOL IsCustomShown() const { return m_bCustomShown; }
  const double* GetCustomCoeffs() const { return m_dCustom; }
  const double* GetComputedCoeffs() const { return m_dComputed; }

  // Builds the opening state (ShowModal does; tests and pictures call it).
  void Prepare();
  int ShowModal() override;

  // ---- the handlers (tests drive them) ----
  void OnModelSelected(int model);
  void OnDegreeChanged();
  void OnExponentChanged();
  void TogglePanel();
  void OnAutoCoefficients();
  void StepCoefficient(int row, bool up);
  void OnOK();
  void OnCancel();

  // ---- controls ----
  wxListCtrl* GetModelList() const { return m_models; }
  wxStaticText* GetNLabel() const { return m_nLabel; }
  wxChoice* GetDegreeList() const { return m_degree; }
  wxTextCtrl* GetExponentEdit() const;
  wxStaticText* GetFormula() const { return m_formula; }
  wxTextCtrl* GetCoefficientEdit(int row) const { return m_edits[row]; }
  wxStaticText* GetCoefficientLabel(int row) const { return m_labels[row]; }
  wxSpinButton* GetCoefficientSpin(int row) const { return m_spins[row]; }
  wxPanel* GetCoefficientPanel() const { return m_panel; }
  wxStaticLine* GetBorderLine() const { return m_line; }
  wxSize GetFullSize() const { return m_fullSize; }

 private:
  // The constructor's parts: the model list with its inputs and buttons
  // (returned as the left side), the coefficient panel, the handlers.
  wxBoxSizer* MakeModelSide();
  void MakeCoefficientPanel();
  void BindHandlers();
  void RefreshDisplay();
  void SetAllCoefficients(const char* text);

  int m_nModel = 0;
  double m_dN = 0;
  BOOL m_bCustomShown = FALSE;
  double m_dCustom[10] = {};
  double m_dComputed[10] = {};
  TCalcFit m_calc;
  bool m_bPrepared = false;
  wxSize m_fullSize;

  wxListCtrl* m_models;
  wxStaticText* m_nLabel;
  wxChoice* m_degree;
  CNumberEdit* m_exponent;
  wxButton* m_toggle;
  wxButton* m_okList;
  wxButton* m_cancelList;
  wxStaticLine* m_line;
  wxPanel* m_panel;
  wxStaticText* m_formula;
  wxStaticText* m_labels[kRows];
  wxTextCtrl* m_edits[kRows];
  wxSpinButton* m_spins[kRows];
  wxButton* m_auto;
  wxButton* m_okPanel;
};
