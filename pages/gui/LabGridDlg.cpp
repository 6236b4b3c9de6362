/*
 * Shows a tree of data columns with tick boxes and carries the ticks back to a table. The
 * constructor builds the controls and ticks what the table shows now; from then on the tree alone
 * holds the choice, until the OK handler reads every column node and hands its state to the table.
 */
#include "pages/gui/LabGridDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/gui/DataManagerTree.h"
#include "pages/gui/LabGrid.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiText.h"

CLabGridDlg::CLabGridDlg(CLabGrid* pGrid, wxWindow* pParent)
    : wxDialog(pParent, IDD, ToWx(LoadStr(IDS_TABLE_DLG_CAPTION)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pGrid(pGrid) {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, ToWx(LoadStr(IDS_TABLE_DLG_SHOWN))), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  // Proportion 1 gives the tree all extra height when the dialog is resized.
  m_tree = new CDataManagerTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(280, 320)),
                                    TREE_CHECK_COLUMNS_CLICKED);
  top->Add(m_tree, 1, wxEXPAND | wxALL, 10);
  wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
  wxButton* ok = new wxButton(this, wxID_OK, ToWx(LoadStr(IDS_BUTTON_OK)));
  wxButton* cancel = new wxButton(this, wxID_CANCEL, ToWx(LoadStr(IDS_BUTTON_CANCEL)));
  buttons->AddButton(ok);
  buttons->AddButton(cancel);
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  ok->SetDefault();
  ok->Bind(wxEVT_BUTTON, &CLabGridDlg::OnOK, this);
  // The init step: the table's columns ticked.
  if (m_pGrid != nullptr)
    for (CDataItem* item : m_pGrid->GetItems()) m_tree->CheckItem(item);
}

// Unticked nodes are passed as well, with FALSE: this is how a column leaves the table. With a
// null table the dialog only closes.
void CLabGridDlg::OnOK(wxCommandEvent& event) {
  if (m_pGrid != nullptr)
    for (const wxTreeItemId& group : m_tree->GetGroupNodes())
      for (const wxTreeItemId& node : m_tree->GetColumnNodes(group))
        m_pGrid->ShowItem(m_tree->GetNodeItem(node), m_tree->IsNodeChecked(node) ? TRUE : FALSE);
  CloseWith(this, wxID_OK);
}
