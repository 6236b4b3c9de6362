// The data manager dialog (103): every data group and its columns in the
// tree, with saving the collected data, a new column and deleting; and the
// group properties dialog (228).
#pragma once
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class CDataGroup;
class CDataManagerTreeCtrl;

class CDataManagerDlg : public wxDialog {
 public:
  enum { IDD = 103, IDC_TREE = 1020, IDC_SAVE = 1021, IDC_NEW_COLUMN = 1022, IDC_DELETE = 1024 };
  explicit CDataManagerDlg(wxWindow* parent);
  CDataManagerTreeCtrl* GetTree() const { return m_tree; }
  wxButton* GetButton(int id) const;

 private:
  CDataManagerTreeCtrl* m_tree;
};

class CDataGroupAttributeDlg : public wxDialog {
 public:
  enum { IDD = 228, IDC_NAME = 1072, IDC_CREATED = 1088 };
  CDataGroupAttributeDlg(CDataGroup* group, wxWindow* parent);
  wxTextCtrl* GetNameEdit() const { return m_name; }
  wxStaticText* GetCreated() const { return m_created; }
  // OK: the name checks; closes only with an accepted name.
  void OnOK(wxCommandEvent& event);

 private:
  CDataGroup* m_group;
  wxTextCtrl* m_name;
  wxStaticText* m_created;
};
