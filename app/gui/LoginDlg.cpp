/*
 * Keeps the typed text on each OK, then lets DecideUnlock judge it: kRetry leaves the dialog open
 * for another try, and any other result closes it with the text still readable through
 * GetPassword.
 */
#include "app/gui/LoginDlg.h"
#include "base/StringIds.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/SmallWindowRules.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

CLoginDlg::CLoginDlg(wxWindow* parent, IDocumentLock* lock)
    : wxDialog(parent, IDD, WxStr(IDS_UNLOCK_CAPTION)), m_lock(lock) {
  SetFont(DialogFont());
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_UNLOCK_PROMPT)), 0, wxLEFT | wxRIGHT | wxTOP, 12);
  m_edit = new wxTextCtrl(this, IDC_PASSWORD, wxEmptyString, wxDefaultPosition,
                          wxSize(DluToPixels(this, 150, 0).x, -1), wxTE_PASSWORD);
  top->Add(m_edit, 0, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CLoginDlg::OnOK, this, wxID_OK);
  m_edit->SetFocus();
}

void CLoginDlg::OnOK(wxCommandEvent&) {
  m_strPassword = FromWx(m_edit->GetValue());
  // Without a lock the answer is kRetry, so OK then never closes the dialog.
  const EUnlock result = m_lock != nullptr ? DecideUnlock(*m_lock, m_strPassword) : EUnlock::kRetry;
  if (result != EUnlock::kRetry) {
    // EndModal is valid only while ShowModal runs; a dialog shown without it is hidden instead,
    // and the object lives on.
    if (IsModal()) {
      EndModal(wxID_OK);
    } else {
      Hide();
    }
    return;
  }
  m_edit->SetFocus();
  // Selecting leaves the caret at the end, in view; moving the caret
  // afterwards would drop the selection.
  m_edit->ShowPosition(m_edit->GetLastPosition());
  m_edit->SelectAll();
}
