// The information and run-mode dialogs in a real frame: a pasted name cut
// back to the whole characters that fit, refused characters taken out with
// a message, the password mismatch keeping the dialog open with the first
// entry focused and selected, the locked state, the copy back into the
// document, and the run-mode dialog's answers.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "app/FileInfoRules.h"
#include "app/gui/DlgFileInfo.h"
#include "app/gui/DlgRunMode.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/TextCodec.h"
#include "support/FrameTest.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiText.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class CTestDoc : public IFileInfoDocument {
 public:
  TFileInfoTexts GetFileInfo() override { return texts; }
  void SetFileInfo(const TFileInfoTexts& t) override { texts = t, ++sets; }
  void SetPassword(const std::string& p) override { password = p, ++passwords; }
  BOOL IsUnlocked() override { return unlocked; }
  TFileInfoTexts texts{"单摆", "李明", "初二(3)班", "秒表"};
  std::string password = "old";
  BOOL unlocked = TRUE;
  int sets = 0;
  int passwords = 0;
};

class StartupDialogsTest : public wxtest::FrameTest {
 protected:
  StartupDialogsTest() : FrameTest(wxSize(300, 200)) {}
  static void Press(wxDialog& dlg, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(&dlg);
    dlg.ProcessWindowEvent(press);
  }
  static void Tick(CDlgFileInfo& dlg) {
    dlg.GetChangePasswordBox()->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, CDlgFileInfo::IDC_CHANGE_PASSWORD);
    dlg.OnChangePassword(tick);
  }
};

// What a paste or an input method's commit puts in arrives as one text
// change: it is cut back to the most whole characters within the field.
TEST_F(StartupDialogsTest, APastedTextIsCutToTheWholeCharactersThatFit) {
  CDlgFileInfo dlg(m_frame, TRUE);
  dlg.Show();
  struct Case {
    int id;
    std::string pasted;
    std::string kept;
  } cases[] = {
      {CDlgFileInfo::IDC_NAME, Repeat("实", 100), Repeat("实", 63)},  // 200 bytes pasted
      {CDlgFileInfo::IDC_NAME, "a" + Repeat("验", 70), "a" + Repeat("验", 63)},
      {CDlgFileInfo::IDC_EXPERIMENTER, Repeat("张", 40), Repeat("张", 31)},
      {CDlgFileInfo::IDC_CLASS, "x" + Repeat("班", 40), "x" + Repeat("班", 31)},
      {CDlgFileInfo::IDC_EQUIPMENT, Repeat("器", 300), Repeat("器", 300)},  // no limit
  };
  for (const Case& c : cases) {
    wxTextCtrl* edit = dlg.GetEdit(c.id);
    edit->ChangeValue("");
    edit->WriteText(ToWx(c.pasted));  // sends the text event, as a paste does
    EXPECT_EQ(FromWx(edit->GetValue()), c.kept) << c.id;
    EXPECT_LE(edit->GetInsertionPoint(), edit->GetLastPosition());
  }
  // A text at the limit stays whole, and so does OK's reading of it.
  dlg.GetEdit(CDlgFileInfo::IDC_NAME)->SetValue(ToWx("a" + Repeat("验", 63)));
  Press(dlg, wxID_OK);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_EQ(Cp936Length(dlg.m_strName), 127u);
}

TEST_F(StartupDialogsTest, CharactersTheFileCannotHoldAreTakenOutWithAMessage) {
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  CDlgFileInfo dlg(m_frame, TRUE);
  dlg.Show();
  wxTextCtrl* edit = dlg.GetEdit(CDlgFileInfo::IDC_EQUIPMENT);
  edit->SetValue(ToWx("量筒 10 cm²"));
  EXPECT_EQ(FromWx(edit->GetValue()), "量筒 10 cm");
  wxtest::RunLoop(30);
  ASSERT_EQ(messages.GetShown().size(), 1u);
  EXPECT_NE(messages.GetShown()[0].text.find("²"), std::string::npos);
}

// A member longer than its field (set before the run) is caught on OK:
// cut back with a bell, the dialog stays, and a second OK accepts it.
TEST_F(StartupDialogsTest, OkValidatesTheTextsAgain) {
  CDlgFileInfo dlg(m_frame, TRUE);
  dlg.m_strName = Repeat("长", 70);
  dlg.Show();
  Press(dlg, wxID_OK);
  EXPECT_TRUE(dlg.IsShown());
  EXPECT_EQ(FromWx(dlg.GetEdit(CDlgFileInfo::IDC_NAME)->GetValue()), Repeat("长", 63));
  Press(dlg, wxID_OK);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.m_strName, Repeat("长", 63));
}

TEST_F(StartupDialogsTest, PasswordMismatchStaysWithTheFirstEntrySelected) {
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  CDlgFileInfo dlg(m_frame, TRUE);
  dlg.Show();
  wxtest::RunLoop(30);
  wxTextCtrl* password = dlg.GetEdit(CDlgFileInfo::IDC_PASSWORD);
  wxTextCtrl* confirm = dlg.GetEdit(CDlgFileInfo::IDC_CONFIRM);
  EXPECT_FALSE(password->IsEnabled());
  EXPECT_FALSE(confirm->IsEnabled());
  Tick(dlg);
  EXPECT_TRUE(password->IsEnabled());
  EXPECT_TRUE(confirm->IsEnabled());
  EXPECT_FALSE(dlg.FindWindow(CDlgFileInfo::IDC_PASSWORD_LABEL)->IsEnabled());
  password->SetValue("first");
  confirm->SetValue("second");
  Press(dlg, wxID_OK);
  wxtest::RunLoop(30);
  EXPECT_TRUE(dlg.IsShown());
  ASSERT_EQ(messages.GetShown().size(), 1u);
  EXPECT_EQ(messages.GetShown()[0].text, LoadStr(IDS_PASSWORD_MISMATCH));
  EXPECT_EQ(wxWindow::FindFocus(), password);
  long from = -1, to = -1;
  password->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  // Clearing the box leaves the entries enabled, and they no longer count.
  dlg.GetChangePasswordBox()->SetValue(false);
  wxCommandEvent untick(wxEVT_CHECKBOX, CDlgFileInfo::IDC_CHANGE_PASSWORD);
  dlg.OnChangePassword(untick);
  EXPECT_TRUE(password->IsEnabled());
  Press(dlg, wxID_OK);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_FALSE(dlg.GetResult().bChangePassword);
}

TEST_F(StartupDialogsTest, LockedDocumentOnlyOkAndCancelWork) {
  CDlgFileInfo dlg(m_frame, FALSE);
  dlg.m_strName = "单摆";
  dlg.m_bChangePassword = TRUE;  // cleared for a locked document
  dlg.Show();
  for (int id : {CDlgFileInfo::IDC_NAME, CDlgFileInfo::IDC_EXPERIMENTER, CDlgFileInfo::IDC_CLASS,
                 CDlgFileInfo::IDC_EQUIPMENT, CDlgFileInfo::IDC_PASSWORD, CDlgFileInfo::IDC_CONFIRM})
    EXPECT_FALSE(dlg.GetEdit(id)->IsEnabled()) << id;
  EXPECT_FALSE(dlg.GetChangePasswordBox()->IsEnabled());
  EXPECT_FALSE(dlg.GetChangePasswordBox()->GetValue());
  EXPECT_TRUE(dlg.FindWindow(wxID_OK)->IsEnabled());
  EXPECT_TRUE(dlg.FindWindow(wxID_CANCEL)->IsEnabled());
  EXPECT_EQ(FromWx(dlg.GetEdit(CDlgFileInfo::IDC_NAME)->GetValue()), "单摆");  // readable
  Press(dlg, wxID_OK);
  EXPECT_EQ(dlg.m_strName, "单摆");
  EXPECT_FALSE(dlg.GetResult().bChangePassword);
}

// The document's command: filled from the document, copied back on OK
// (the password only with the box ticked), nothing on Cancel.
TEST_F(StartupDialogsTest, EditFileInfoCopiesBackOnOk) {
  struct Case {
    const char* name;
    BOOL unlocked;
    bool tick;
    int button;
    int sets, passwords;
    const char* password;
  } cases[] = {
      {"ok with a new password", TRUE, true, wxID_OK, 1, 1, "new"},
      {"ok without the box", TRUE, false, wxID_OK, 1, 0, "old"},
      {"cancel", TRUE, true, wxID_CANCEL, 0, 0, "old"},
      {"locked ok", FALSE, false, wxID_OK, 1, 0, "old"},
  };
  for (const Case& c : cases) {
    CTestDoc doc;
    doc.unlocked = c.unlocked;
    TFileInfoTexts seen;
    m_frame->CallAfter([&] {
      auto* dlg = dynamic_cast<CDlgFileInfo*>(wxWindow::FindWindowById(CDlgFileInfo::IDD));
      ASSERT_NE(dlg, nullptr);
      seen = {dlg->m_strName, dlg->m_strExperimenter, dlg->m_strClass, dlg->m_strEquipment};
      if (c.unlocked) dlg->GetEdit(CDlgFileInfo::IDC_NAME)->SetValue(ToWx("改"));
      if (c.tick) {
        Tick(*dlg);
        dlg->GetEdit(CDlgFileInfo::IDC_PASSWORD)->SetValue("new");
        dlg->GetEdit(CDlgFileInfo::IDC_CONFIRM)->SetValue("new");
      }
      Press(*dlg, c.button);
    });
    EXPECT_EQ(EditFileInfo(m_frame, doc), c.button) << c.name;
    EXPECT_EQ(seen, (TFileInfoTexts{"单摆", "李明", "初二(3)班", "秒表"})) << c.name;
    EXPECT_EQ(doc.sets, c.sets) << c.name;
    EXPECT_EQ(doc.passwords, c.passwords) << c.name;
    EXPECT_EQ(doc.password, c.password) << c.name;
    if (c.sets != 0) {
      EXPECT_EQ(doc.texts.strName, c.unlocked ? "改" : "单摆") << c.name;
    }
  }
}

TEST_F(StartupDialogsTest, RunModeAnswers) {
  for (int button : {wxID_OK, wxID_CANCEL}) {
    CDlgRunMode dlg(m_frame);
    EXPECT_EQ(dlg.GetTitle(), WxStr(IDS_WORK_WITHOUT_HARDWARE));
    EXPECT_TRUE(dlg.GetOkButton()->IsThisEnabled());
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.GetOkButton());
    EXPECT_EQ(dlg.GetEscapeId(), wxID_CANCEL);
    EXPECT_EQ(FromWx(static_cast<wxButton*>(dlg.FindWindow(wxID_CANCEL))->GetLabel()),
              LoadStr(IDS_RUNMODE_CLOSE));
    dlg.CallAfter([&dlg, button] { Press(dlg, button); });
    EXPECT_EQ(dlg.ShowModal(), button);
  }
}

}  // namespace
