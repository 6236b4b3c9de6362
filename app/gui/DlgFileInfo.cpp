/*
 * Lets the user view and edit an experiment's texts and lock password, and writes them back only
 * after OK. EditFileInfo copies the document's texts into the dialog's members, ShowModal moves
 * them into the controls, and OK moves them back before ApplyFileInfo gets the result. FitEdit
 * guards the way in: it runs on each text event and again over all six entries at each transfer
 * out of the controls. The unlocked flag given at construction decides whether anything can be
 * changed.
 */
#include "app/gui/DlgFileInfo.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

CDlgFileInfo::CDlgFileInfo(wxWindow* parent, BOOL unlocked)
    : wxDialog(parent, IDD, WxStr(IDS_FILEINFO_CAPTION)), m_bUnlocked(unlocked) {
  // The font comes before the sizes and the controls: dialog units are measured from it and child
  // windows take it over when they are made.
  SetFont(DialogFont());
  const int editWidth = DluToPixels(this, 170, 0).x;
  auto edit = [&](int id, long style = 0, int height = -1) {
    return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(editWidth, height), style);
  };
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->AddGrowableCol(1);
  auto label = [&](UINT text, int id = wxID_STATIC) {
    auto* l = new wxStaticText(this, id, WxStr(text));
    grid->Add(l, 0, wxALIGN_CENTER_VERTICAL);
    return l;
  };
  label(IDS_FILEINFO_NAME);
  grid->Add(m_name = edit(IDC_NAME), 1, wxEXPAND);
  label(IDS_FILEINFO_EXPERIMENTER);
  grid->Add(m_experimenter = edit(IDC_EXPERIMENTER), 1, wxEXPAND);
  label(IDS_FILEINFO_CLASS);
  grid->Add(m_class = edit(IDC_CLASS), 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_STATIC, WxStr(IDS_FILEINFO_EQUIPMENT)), 0, wxTOP, 4);
  auto* equipment = new wxBoxSizer(wxVERTICAL);
  m_equipment = edit(IDC_EQUIPMENT, wxTE_MULTILINE, DluToPixels(this, 0, 48).y);
  equipment->Add(m_equipment, 1, wxEXPAND);
  // What the button should offer (equipment from a list) is not settled;
  // it does nothing.
  equipment->Add(new wxButton(this, IDC_FROM_LIST, WxStr(IDS_FILEINFO_FROM_LIST)), 0,
                 wxALIGN_RIGHT | wxTOP, 6);
  grid->Add(equipment, 1, wxEXPAND);
  // Fills the label column so that the check box stands under the entries. The four rows above use
  // 8 cells of the two-column grid, this spacer is the 9th and the box the 10th; without it the
  // box would slip to the left and every later label and entry would change columns.
  grid->AddSpacer(0);
  grid->Add(m_change = new wxCheckBox(this, IDC_CHANGE_PASSWORD, WxStr(IDS_FILEINFO_CHANGE_PASSWORD)), 0,
            wxTOP, 4);
  wxStaticText* passwordLabel = label(IDS_FILEINFO_NEW_PASSWORD, IDC_PASSWORD_LABEL);
  grid->Add(m_password = edit(IDC_PASSWORD, wxTE_PASSWORD), 1, wxEXPAND);
  wxStaticText* confirmLabel = label(IDS_FILEINFO_CONFIRM, IDC_CONFIRM_LABEL);
  grid->Add(m_confirm = edit(IDC_CONFIRM, wxTE_PASSWORD), 1, wxEXPAND);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);

  // The password entries and their labels start disabled; ticking the box
  // enables the entries.
  for (wxWindow* w : {static_cast<wxWindow*>(passwordLabel), static_cast<wxWindow*>(m_password),
                      static_cast<wxWindow*>(confirmLabel), static_cast<wxWindow*>(m_confirm)})
    w->Disable();
  // A locked document also loses the check box, so the user has no way to enable the password
  // entries disabled above.
  if (!m_bUnlocked) {
    for (wxWindow* w : {static_cast<wxWindow*>(m_name), static_cast<wxWindow*>(m_experimenter),
                        static_cast<wxWindow*>(m_class), static_cast<wxWindow*>(m_equipment),
                        static_cast<wxWindow*>(m_change)})
      w->Disable();
  }
  for (wxTextCtrl* e : {m_name, m_experimenter, m_class, m_equipment, m_password, m_confirm})
    e->Bind(wxEVT_TEXT, &CDlgFileInfo::OnText, this);
  // OnOK does not skip the event, so wxDialog's own OK handling does not run after it and the
  // dialog closes only when OnOK says so.
  Bind(wxEVT_BUTTON, &CDlgFileInfo::OnOK, this, wxID_OK);
  Bind(wxEVT_CHECKBOX, &CDlgFileInfo::OnChangePassword, this, IDC_CHANGE_PASSWORD);
}

// Both password entries share one limit. Any id not named here gets the equipment limit, so a new
// edit needs its own case.
std::size_t CDlgFileInfo::LimitOf(int id) {
  switch (id) {
    case IDC_NAME: return kFileInfoNameLimit;
    case IDC_EXPERIMENTER: return kFileInfoExperimenterLimit;
    case IDC_CLASS: return kFileInfoClassLimit;
    case IDC_PASSWORD:
    case IDC_CONFIRM: return kFileInfoPasswordLimit;
    default: return kFileInfoEquipmentLimit;
  }
}

// Gives null for ids that are not text entries, such as the check box or the two password labels.
wxTextCtrl* CDlgFileInfo::GetEdit(int id) const {
  switch (id) {
    case IDC_NAME: return m_name;
    case IDC_EXPERIMENTER: return m_experimenter;
    case IDC_CLASS: return m_class;
    case IDC_EQUIPMENT: return m_equipment;
    case IDC_PASSWORD: return m_password;
    case IDC_CONFIRM: return m_confirm;
    default: return nullptr;
  }
}

// Compares the text with what FitFieldText leaves of it and touches the control only when they
// differ, so ordinary typing does not disturb the caret.
BOOL CDlgFileInfo::FitEdit(wxTextCtrl* edit) {
  const std::string text = FromWx(edit->GetValue());
  const TFittedText fitted = FitFieldText(text, LimitOf(edit->GetId()));
  if (fitted.strText == text) return FALSE;
  // The caret stays where it was, as far as the shorter text allows.
  const long caret = edit->GetInsertionPoint();
  const wxString kept = ToWx(fitted.strText);
  // ChangeValue sends no text event; SetValue would send one and call this method again through
  // OnText.
  edit->ChangeValue(kept);
  // With the caret at 12 and 10 characters kept it goes to 10; with the caret at 4 it stays at 4.
  edit->SetInsertionPoint(std::min<long>(caret, static_cast<long>(kept.length())));
  if (fitted.bCut) wxBell();
  if (!fitted.strRefused.empty()) {
    // After the text event: a box inside it would interrupt the input
    // method that sent it.
    const std::string message =
        FormatString(LoadStr(IDS_TEXT_NOT_SAVABLE).c_str(), fitted.strRefused.c_str());
    // The message is captured by copy because the box opens after this method has returned and its
    // locals are gone.
    CallAfter([message] { ShowMessageText(message, MB_OK | MB_ICONWARNING); });
  }
  return TRUE;
}

void CDlgFileInfo::OnText(wxCommandEvent& event) {
  auto* edit = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
  if (edit != nullptr) FitEdit(edit);
  event.Skip();
}

// The toolkit calls this when the dialog is initialised, at the start of ShowModal, so members set
// after that do not reach the controls.
bool CDlgFileInfo::TransferDataToWindow() {
  // ChangeValue sends no text event: a member longer than its field is
  // caught by OK's validation.
  m_name->ChangeValue(ToWx(m_strName));
  m_experimenter->ChangeValue(ToWx(m_strExperimenter));
  m_class->ChangeValue(ToWx(m_strClass));
  m_equipment->ChangeValue(ToWx(m_strEquipment));
  m_password->ChangeValue(ToWx(m_strPassword));
  m_confirm->ChangeValue(ToWx(m_strConfirm));
  // A locked document cannot start with the box ticked, whatever the caller put in the member.
  if (!m_bUnlocked) m_bChangePassword = FALSE;
  m_change->SetValue(m_bChangePassword != FALSE);
  return true;
}

// All six entries are checked before the first member is written, so a refused transfer leaves the
// members as they were. The shortened text stays in its entry for the user to see before pressing
// OK again.
bool CDlgFileInfo::TransferDataFromWindow() {
  for (wxTextCtrl* e : {m_name, m_experimenter, m_class, m_equipment, m_password, m_confirm}) {
    if (FitEdit(e)) {
      e->SetFocus();
      return false;
    }
  }
  m_strName = FromWx(m_name->GetValue());
  m_strExperimenter = FromWx(m_experimenter->GetValue());
  m_strClass = FromWx(m_class->GetValue());
  m_strEquipment = FromWx(m_equipment->GetValue());
  m_strPassword = FromWx(m_password->GetValue());
  m_strConfirm = FromWx(m_confirm->GetValue());
  m_bChangePassword = m_bUnlocked && m_change->GetValue() ? TRUE : FALSE;
  return true;
}

TFileInfoResult CDlgFileInfo::GetResult() const {
  TFileInfoResult result;
  // The texts are given by position, so their order here matters.
  result.texts = {m_strName, m_strExperimenter, m_strClass, m_strEquipment};
  result.bChangePassword = m_bChangePassword;
  result.strPassword = m_strPassword;
  result.strConfirm = m_strConfirm;
  return result;
}

void CDlgFileInfo::OnChangePassword(wxCommandEvent&) {
  // The transfer comes first because the test below reads the member, not the box.
  TransferDataFromWindow();
  // Clearing the box leaves the entries enabled; their texts only count
  // while it is ticked.
  if (m_bChangePassword) {
    m_password->Enable();
    m_confirm->Enable();
  }
}

void CDlgFileInfo::OnOK(wxCommandEvent&) {
  if (!TransferDataFromWindow()) return;
  // The comparison works on the members just transferred, so it has to follow the transfer. On a
  // mismatch the dialog stays open with the first password selected, ready to be typed over.
  if (!PasswordsAgree(GetResult())) {
    ShowMessage(IDS_PASSWORD_MISMATCH, MB_OK | MB_ICONWARNING);
    m_password->SetFocus();
    m_password->SelectAll();
    return;
  }
  CloseWith(this, wxID_OK);
}

// The password members stay empty, so the stored password is never shown. Any ending other than OK
// returns wxID_CANCEL and leaves the document unchanged.
int EditFileInfo(wxWindow* parent, IFileInfoDocument& doc) {
  CDlgFileInfo dlg(parent, doc.IsUnlocked());
  const TFileInfoTexts texts = doc.GetFileInfo();
  dlg.m_strName = texts.strName;
  dlg.m_strExperimenter = texts.strExperimenter;
  dlg.m_strClass = texts.strClass;
  dlg.m_strEquipment = texts.strEquipment;
  dlg.m_bChangePassword = FALSE;
  if (dlg.ShowModal() != wxID_OK) return wxID_CANCEL;
  ApplyFileInfo(doc, dlg.GetResult());
  return wxID_OK;
}
