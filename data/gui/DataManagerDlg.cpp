/*
 * Lays out the data manager dialog and the group properties dialog. The first one only arranges a
 * tree and its buttons: each data button calls a command of the tree, which does the work and
 * updates its own nodes. The second one edits a group's name and shows its creation time, and
 * closes on OK only if the rename is accepted. Both ask IsDataEditable once, in the constructor,
 * and disable their changing controls when it says no.
 */
#include "data/gui/DataManagerDlg.h"

#include <wx/sizer.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataManagerRules.h"
#include "data/gui/DataManagerTree.h"
#include "data/gui/DataSheets.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

// ---- CDataManagerDlg ----

CDataManagerDlg::CDataManagerDlg(wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_DATA_MANAGER_CAPTION), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  SetFont(DialogFont());
  m_tree = new CDataManagerTreeCtrl(this, IDC_TREE, wxDefaultPosition, DluToPixels(this, 150, 160));
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  // The buttons from top to bottom; the stretch spacer before OK pushes it to the lower end of the
  // column.
  const struct {
    int id;
    UINT text;
  } rows[] = {{IDC_SAVE, IDS_DATA_MANAGER_SAVE},
              {IDC_NEW_COLUMN, IDS_NEW_COLUMN},
              {IDC_DELETE, IDS_DATA_MANAGER_DELETE},
              {wxID_OK, IDS_BUTTON_OK}};
  for (const auto& row : rows) {
    if (row.id == wxID_OK) buttons->AddStretchSpacer();
    auto* button = new wxButton(this, row.id, WxStr(row.text));
    buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 6);
  }
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_tree, 1, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  const bool editable = IsDataEditable();
  // Works only after the loop above has created the buttons, since GetButton looks them up by id.
  // OK stays enabled, so the dialog can be closed when the data is locked.
  for (int id : {IDC_SAVE, IDC_NEW_COLUMN, IDC_DELETE}) GetButton(id)->Enable(editable);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_tree->SaveCollected(); }, IDC_SAVE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_tree->NewColumn(); }, IDC_NEW_COLUMN);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_tree->DeleteSelected(); }, IDC_DELETE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWith(this, wxID_OK); }, wxID_OK);
  CentreOnParent();
}

wxButton* CDataManagerDlg::GetButton(int id) const {
  // Gives null for an id that belongs to no button, such as IDC_TREE.
  return dynamic_cast<wxButton*>(FindWindow(id));
}

// ---- CDataGroupAttributeDlg ----

CDataGroupAttributeDlg::CDataGroupAttributeDlg(CDataGroup* group, wxWindow* parent)
    : wxDialog(parent, IDD, WxStr(IDS_GROUP_DLG_CAPTION)), m_group(group) {
  SetFont(DialogFont());
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_GROUP_DLG_NAME)), 0, wxALIGN_CENTER_VERTICAL);
  m_name = new wxTextCtrl(this, IDC_NAME, ToWx(group->GetName()), wxDefaultPosition,
                          wxSize(DluToPixels(this, 120, 0).x, -1));
  // Limits what can be typed; RenameGroup still decides on OK whether the name is accepted.
  m_name->SetMaxLength(kMaxGroupNameChars);
  grid->Add(m_name, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_GROUP_DLG_CREATED)), 0, wxALIGN_CENTER_VERTICAL);
  m_created = new wxStaticText(this, IDC_CREATED,
                               ToWx(FormatGroupCreated(group->GetCreated(), IsInterfaceEnglish())));
  grid->Add(m_created, 0, wxALIGN_CENTER_VERTICAL);
  wxButton* ok = nullptr;
  wxSizer* buttons = OkCancelButtons(this, &ok);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);

  const bool editable = IsDataEditable();
  // With locked data the name can be read but not edited, and Cancel is the way out.
  m_name->Enable(editable);
  ok->Enable(editable);
  m_name->SetFocus();
  m_name->SelectAll();
  Bind(wxEVT_BUTTON, &CDataGroupAttributeDlg::OnOK, this, wxID_OK);
  CentreOnParent();
}

void CDataGroupAttributeDlg::OnOK(wxCommandEvent&) {
  // The group is renamed here, not by the caller. A stringId other than 0 names the message for a
  // refused name; the dialog then stays open with the text selected for retyping.
  const TGroupRename result = RenameGroup(*m_group, FromWx(m_name->GetValue()));
  if (result.stringId != 0) {
    ShowMessage(result.stringId, MB_OK | MB_ICONERROR);
    m_name->SetFocus();
    m_name->SelectAll();
    return;
  }
  CloseWith(this, wxID_OK);
}

BOOL ShowGroupProperties(CDataGroup* group, wxWindow* parent) {
  // No group gives FALSE without a dialog, the same answer as Cancel; TRUE means that OK was
  // accepted.
  if (group == nullptr) return FALSE;
  CDataGroupAttributeDlg dialog(group, parent);
  return dialog.ShowModal() == wxID_OK ? TRUE : FALSE;
}
