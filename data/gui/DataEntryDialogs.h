// The data side's small dialogs: generate data for a number column, the
// number panel of the column property page, and the hand entry of the
// manual recording mode. Their checks are in data/DataDialogRules.h.
#pragma once
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// Sets the label broken into lines no wider than `width` pixels: at blanks
// where a line has one, otherwise between characters (Chinese text has no
// blanks to break at).
void SetWrappedLabel(wxStaticText* label, const wxString& text, int width);

// The line of the number and formula panels: the label `labelId` and the
// decimals choice `choiceId` (0 to 6, then "自动"), made into `*choice`.
wxSizer* DecimalsLine(wxWindow* parent, UINT labelId, int choiceId, wxChoice** choice);

// An edit for numbers that accepts a set number of decimals as typed.
class CDecimalEdit : public wxTextCtrl {
 public:
  CDecimalEdit(wxWindow* parent, wxWindowID id, int decimals, const wxSize& size = wxDefaultSize,
               long style = 0);
  void SetDecimals(int decimals);
  int GetDecimals() const { return m_nDecimals; }
  double GetNumber() const;  // the value typed (1e308 for no number)

 private:
  int m_nDecimals;
};

class CDlgCreateData : public wxDialog {
 public:
  enum { IDD = 364, IDC_FIRST = 1052, IDC_SECOND = 1053, IDC_STEP = 1054, IDC_RULE = 1055,
         IDC_FIRST_LABEL = 1056, IDC_SECOND_LABEL = 1057, IDC_STEP_LABEL = 1058 };
  CDlgCreateData(CDataItem* target, wxWindow* parent);
  // Results after OK.
  int m_nMode = 0;
  double m_dStart = 0, m_dEnd = 0, m_dStep = 0;

  wxChoice* GetRule() const { return m_rule; }
  CDecimalEdit* GetEdit(int i) const { return m_edits[i]; }
  using wxDialog::GetLabel;  // the dialog's own title stays reachable
  wxStaticText* GetLabel(int i) const { return m_labels[i]; }
  // The rule switch (also run on every change of the rule).
  void OnRuleChanged();
  // OK: the checks; closes only with valid entries.
  void OnOK(wxCommandEvent& event);

 private:
  CDataItem* m_target;
  wxChoice* m_rule;
  CDecimalEdit* m_edits[3];
  wxStaticText* m_labels[3];
};

// The number panel: the decimals choice (0 to 6, automatic) and the text.
class CDlgDINumber : public wxPanel {
 public:
  enum { IDD = 362, IDC_DECIMALS = 1145 };
  explicit CDlgDINumber(wxWindow* parent);
  wxChoice* GetDecimals() const { return m_decimals; }
  // -1 (automatic) or 0 to 6 to and from the choice.
  void SetDecimalsValue(int decimals);
  int GetDecimalsValue() const;

 private:
  wxChoice* m_decimals;
};

class CDlgInputItem : public wxDialog {
 public:
  enum { IDD = 351, IDC_TEMPLATE_LABEL = 1139, IDC_TEMPLATE_EDIT = 1046 };
  CDlgInputItem(int row, wxWindow* parent);
  // IDOK at once without showing anything when no prompted column of the
  // live group lacks a value at the row.
  int ShowModal() override;
  // Builds the lines (ShowModal does; tests and pictures call it).
  bool Prepare();
  const std::vector<CDataItem*>& GetColumns() const { return m_columns; }
  wxTextCtrl* GetEdit(int i) const { return m_edits[i]; }
  void OnOK(wxCommandEvent& event);

 private:
  int m_nRow;
  std::vector<CDataItem*> m_columns;
  std::vector<wxTextCtrl*> m_edits;
};
