// The unlock dialog of a locked experiment document: a hidden-character
// entry (1084), OK and Cancel. OK decides with DecideUnlock; when the dialog
// stays, the entry gets the focus with all its text selected.
#pragma once
#include <wx/dialog.h>

#include <string>

class IDocumentLock;
class wxTextCtrl;

class CLoginDlg : public wxDialog {
 public:
  enum { IDD = 297, IDC_PASSWORD = 1084 };

  CLoginDlg(wxWindow* parent, IDocumentLock* lock);

  const std::string& GetPassword() const { return m_strPassword; }
  wxTextCtrl* GetEdit() const { return m_edit; }
  // The OK button's handler (tests press it through this).
  void OnOK(wxCommandEvent& event);

 private:
  IDocumentLock* m_lock;
  wxTextCtrl* m_edit = nullptr;
  std::string m_strPassword;
};
