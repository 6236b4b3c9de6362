// CLabPageAddDlg: the add-page dialog (template 161): the new page's name
// (edit 1041), where it goes (radios 1094, 1048, 1049), what it starts with
// (radios 1042 empty, 1043 a copy, 1044 chosen counts) and the counts of
// tables, charts and meters (lists 1045, 1046, 1047, "0" to "6"). OK is
// enabled only while the document is unlocked and the program idle; the
// copy radio by the copy-allowed field; the counts only with content 2
// (PageAddEnabling, pages/PageDialogRules.h).
#pragma once
#include <wx/dialog.h>

#include "pages/PageDialogRules.h"

class wxButton;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CLabPageAddDlg : public wxDialog {
 public:
  enum {
    IDD = 161,
    IDC_NAME = 1041,
    IDC_EMPTY = 1042,
    IDC_COPY = 1043,
    IDC_CUSTOM = 1044,
    IDC_GRIDS = 1045,
    IDC_CHARTS = 1046,
    IDC_METERS = 1047,
    IDC_BEFORE = 1048,
    IDC_AFTER = 1049,
    IDC_LAST = 1094,
  };
  explicit CLabPageAddDlg(wxWindow* parent);

  // The fields; the caller fills the name and the copy-allowed flag before
  // showing the dialog and reads them after OK.
  TPageAddFields m_fields;

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  wxButton* GetOk() const { return m_ok; }

 private:
  void ApplyEnabling();
  void OnContent(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* m_name = nullptr;
  wxRadioButton* m_position[3] = {};
  wxRadioButton* m_content[3] = {};
  wxChoice* m_counts[3] = {};  // tables, charts, meters
  wxButton* m_ok = nullptr;
};
