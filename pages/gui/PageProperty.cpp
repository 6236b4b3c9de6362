/*
 * Shows one name field and carries m_strName into it when the dialog opens and back out, as UTF-8,
 * only on OK.
 */
#include "pages/gui/PageProperty.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiText.h"

CPageProperty::CPageProperty(wxWindow* parent)
    : wxDialog(parent, IDD, ToWx(LoadStr(IDS_PAGE_NAME_CAPTION))) {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, ToWx(LoadStr(IDS_PAGE_NAME_LABEL))), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  m_edit = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
  row->Add(m_edit, 1, wxEXPAND);
  top->Add(row, 0, wxEXPAND | wxALL, 12);
  wxButton* ok = nullptr;
  top->Add(OkCancelButtons(this, &ok), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  ok->Bind(wxEVT_BUTTON, &CPageProperty::OnOK, this);
}

// The dialog's initialisation calls this, so m_strName must be filled before the dialog is shown;
// ChangeValue sends no text event.
bool CPageProperty::TransferDataToWindow() {
  m_edit->ChangeValue(ToWx(m_strName));
  return true;
}

// Cancel does not come here, so m_strName then keeps the caller's text. An empty name is accepted.
void CPageProperty::OnOK(wxCommandEvent&) {
  m_strName = m_edit->GetValue().ToStdString(wxConvUTF8);
  CloseWith(this, wxID_OK);
}
