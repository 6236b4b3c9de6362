// CPageProperty: the page-name dialog (template 309): one edit 1041 for the
// name, OK and Cancel. The caller fills m_strName and reads it back after
// OK; IsPageRenamed (pages/PageDialogRules.h) says whether to store it.
#pragma once
#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class CPageProperty : public wxDialog {
 public:
  enum { IDD = 309, IDC_NAME = 1041 };
  explicit CPageProperty(wxWindow* parent);

  // The name exchanged with the edit: into it when the dialog is shown,
  // back at OK.
  std::string m_strName;
  bool TransferDataToWindow() override;
  wxTextCtrl* GetNameEdit() const { return m_edit; }

 private:
  void OnOK(wxCommandEvent& event);
  wxTextCtrl* m_edit = nullptr;
};
