// The experiment's information dialog (296): the experiment name,
// experimenter, school and class, the equipment text and the lock
// password. The caller fills the public members before the modal run and
// reads them after OK. The fields' limits count code-page bytes: every text
// change (a key, an input method's commit, a paste) is cut back to the last
// whole character that fits, with a bell, and characters the file cannot
// hold are taken out with a message. Its rules are in app/FileInfoRules.h.
#pragma once
#include <wx/dialog.h>

#include <string>

#include "app/FileInfoRules.h"
#include "platform/afx/WinTypes.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CDlgFileInfo : public wxDialog {
 public:
  enum {
    IDD = 296,
    IDC_NAME = 1046,
    IDC_PASSWORD = 1047,
    IDC_CONFIRM = 1048,
    IDC_CHANGE_PASSWORD = 1049,
    IDC_EXPERIMENTER = 1050,
    IDC_EQUIPMENT = 1051,
    IDC_CLASS = 1052,
    IDC_FROM_LIST = 1105,
    IDC_PASSWORD_LABEL = 1121,
    IDC_CONFIRM_LABEL = 1122,
  };

  // `unlocked`: the document's unlocked flag; a locked document's texts can
  // be read, not changed, and its password not changed.
  CDlgFileInfo(wxWindow* parent, BOOL unlocked);

  // The members, exchanged with the controls when the dialog starts and on
  // OK and on ticking the box.
  std::string m_strName;
  std::string m_strExperimenter;
  std::string m_strClass;
  std::string m_strEquipment;
  std::string m_strPassword;
  std::string m_strConfirm;
  BOOL m_bChangePassword = FALSE;

  // The members as one result (after OK).
  TFileInfoResult GetResult() const;

  bool TransferDataToWindow() override;
  // Reads the controls into the members; FALSE (the edit focused) when a
  // text did not fit its field and was cut back.
  bool TransferDataFromWindow() override;

  wxTextCtrl* GetEdit(int id) const;
  wxCheckBox* GetChangePasswordBox() const { return m_change; }
  // The handlers (tests call them).
  void OnOK(wxCommandEvent& event);
  void OnChangePassword(wxCommandEvent& event);

 private:
  void OnText(wxCommandEvent& event);
  // Fits the edit's text to its field; TRUE when it had to be changed.
  BOOL FitEdit(wxTextCtrl* edit);
  static std::size_t LimitOf(int id);

  wxTextCtrl* m_name = nullptr;
  wxTextCtrl* m_experimenter = nullptr;
  wxTextCtrl* m_class = nullptr;
  wxTextCtrl* m_equipment = nullptr;
  wxTextCtrl* m_password = nullptr;
  wxTextCtrl* m_confirm = nullptr;
  wxCheckBox* m_change = nullptr;
  BOOL m_bUnlocked;
};

// The document's property command on the window side: the dialog filled
// from `doc`, run modally, and on OK the result copied back. The result is
// wxID_OK or wxID_CANCEL.
int EditFileInfo(wxWindow* parent, IFileInfoDocument& doc);
