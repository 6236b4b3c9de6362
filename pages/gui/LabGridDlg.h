// The table's options dialog "表格属性": the data manager's tree with a box
// on every column node; the table's columns are ticked. OK shows and hides
// the columns one by one in tree order (each at once, through
// CLabGrid::ShowItem); Cancel changes nothing.
#pragma once
#include <wx/dialog.h>

class CDataManagerTreeCtrl;
class CLabGrid;

class CLabGridDlg : public wxDialog {
 public:
  enum { IDD = 229, IDC_TREE = 1073 };
  CLabGridDlg(CLabGrid* pGrid, wxWindow* pParent);

  CDataManagerTreeCtrl* GetTree() const { return m_tree; }
  // OK: every column node's box goes to the table, then the dialog closes.
  void OnOK(wxCommandEvent& event);

 private:
  CLabGrid* m_pGrid;
  CDataManagerTreeCtrl* m_tree = nullptr;
};
