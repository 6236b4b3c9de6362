// The shell's small windows in real frames: the unlock dialog staying open
// on a wrong password with its text selected, the About box's copy reaching
// the clipboard, the floating window's size after SetText, the number edit
// filtering typed keys, the message dialog answering with buttons in the
// interface language, and the dialogs' shared OK and Cancel row and close.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "support/FrameTest.h"
#include "base/StringIds.h"
#include "app/DocumentLock.h"
#include "base/MessageService.h"
#include "app/SmallWindowRules.h"
#include "base/StringTable.h"
#include "app/gui/AboutDlg.h"
#include "widgets/gui/DialogButtons.h"
#include "widgets/gui/GuiFont.h"
#include "app/gui/LoginDlg.h"
#include "app/gui/MessageDialogService.h"
#include "widgets/gui/MiniWnd.h"
#include "widgets/gui/NumberEdit.h"
#include "vantrel_source_dir.h"

namespace {

class CTestLock : public IDocumentLock {
 public:
  BOOL MatchPassword(const std::string& password) override { return password == "open"; }
  void SetUnlocked(BOOL unlocked) override { flag = unlocked; }
  int flag = -1;
};

class SmallWindowsTest : public wxtest::FrameTest {
 protected:
  SmallWindowsTest() : FrameTest(wxSize(400, 300)) {}
  static wxString ClipboardText() {
    wxString text;
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->GetData(data)) text = data.GetText();
      wxTheClipboard->Close();
    }
    return text;
  }
};

TEST_F(SmallWindowsTest, UnlockStaysOpenOnWrongPasswordWithTextSelected) {
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  CTestLock lock;
  CLoginDlg dlg(m_frame, &lock);
  bool stayed = false;
  long from = -1, to = -1;
  dlg.CallAfter([&] {
    dlg.GetEdit()->SetValue("wrong");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg.OnOK(ok);
    stayed = dlg.IsModal();
    dlg.GetEdit()->GetSelection(&from, &to);
    dlg.GetEdit()->SetValue("open");
    dlg.OnOK(ok);  // closes the dialog
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  ASSERT_EQ(messages.GetShown().size(), 1u);
  EXPECT_EQ(messages.GetShown()[0].text, LoadStr(IDS_WRONG_PASSWORD));
  EXPECT_EQ(lock.flag, TRUE);
  EXPECT_EQ(dlg.GetPassword(), "open");
}

TEST_F(SmallWindowsTest, UnlockEmptyAnsweredNoStaysAndYesCloses) {
  CScriptedMessages messages;
  CMessageServiceScope scope(&messages);
  messages.Answer(IDNO);
  messages.Answer(IDYES);
  CTestLock lock;
  CLoginDlg dlg(m_frame, &lock);
  bool stayed = false;
  dlg.CallAfter([&] {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg.OnOK(ok);
    stayed = dlg.IsModal();
    dlg.OnOK(ok);
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(messages.GetShown().size(), 2u);
  EXPECT_EQ(lock.flag, FALSE);  // stays locked
}

TEST_F(SmallWindowsTest, AboutCopiesItsTextToTheClipboard) {
  CAboutDlg dlg(m_frame, VANTREL_SOURCE_DIR "/resource/bitmaps/logo.bmp");
  dlg.Show();
  wxtest::RunLoop(50);
  EXPECT_TRUE(dlg.GetLogo().IsOk());
  EXPECT_EQ(dlg.GetLogoFrame()->GetSize(), DluToPixels(&dlg, 221, 49));
  wxCommandEvent copy(wxEVT_BUTTON, CAboutDlg::IDC_COPY);
  dlg.OnCopy(copy);
  wxString text = ClipboardText();
  text.Replace("\r\n", "\n");
  wxString want = ToWx(BuildAboutText(__DATE__, __TIME__).substr(0, 14));  // "Compile Time: "
  EXPECT_TRUE(text.StartsWith(want)) << text;
  EXPECT_NE(text.Find("Supported Sensor Type:  80 and Extended.(ID Ver1.0)"), wxNOT_FOUND);
  long from = 0, to = 0;
  dlg.GetInfoEdit()->GetSelection(&from, &to);
  EXPECT_EQ(from, to);  // the selection is removed again
}

TEST_F(SmallWindowsTest, AboutWithoutLogoLeavesTheFrameEmpty) {
  CAboutDlg dlg(m_frame, "/nonexistent/logo.bmp");
  EXPECT_FALSE(dlg.GetLogo().IsOk());
}

class CCountingMiniWnd : public CMiniWnd {
 public:
  using CMiniWnd::CMiniWnd;
  void OnMiniWndDestroy() override { ++destroyed; }
  int destroyed = 0;
};

TEST_F(SmallWindowsTest, MiniWndSizeFollowsItsWidestText) {
  CCountingMiniWnd mini(m_frame);
  mini.SetText("x");  // no window yet: only stored
  EXPECT_EQ(mini.GetWindow(), nullptr);
  EXPECT_EQ(mini.ShowAt(wxPoint(20, 20), nullptr), 0);
  ASSERT_NE(mini.GetWindow(), nullptr);
  EXPECT_EQ(mini.GetText(), "x");  // the earlier text
  wxtest::RunLoop(30);
  EXPECT_EQ(mini.GetWindow()->GetClientSize().x, 220);
  const std::string wide(60, 'W');
  mini.SetText(wide.c_str());
  wxtest::RunLoop(30);
  const int widest = mini.GetWidest();
  EXPECT_GT(widest, 200);
  EXPECT_EQ(mini.GetWindow()->GetClientSize().x, (widest + 49) / 50 * 50 + 20);
  mini.SetText("a\nb\nc");
  wxtest::RunLoop(30);
  EXPECT_EQ(mini.GetWindow()->GetClientSize().x, (widest + 49) / 50 * 50 + 20);  // never narrower
  mini.SetTitle("积分");
  EXPECT_EQ(static_cast<wxTopLevelWindow*>(mini.GetWindow())->GetTitle(), wxString::FromUTF8("积分"));
  mini.CopyText();
  EXPECT_EQ(ClipboardText(), "a\nb\nc");
  EXPECT_TRUE(mini.Close());
  EXPECT_EQ(mini.destroyed, 1);
  EXPECT_FALSE(mini.Close());
  wxtest::RunLoop(30);
  EXPECT_EQ(mini.destroyed, 1);
}

// The chart's result windows open under each other from the chart: on a
// screen of 768 rows the lower ones ran off its foot, and a window whose
// text grew while shown grew off it. The window is placed by the program
// (without a window manager nothing else would).
TEST_F(SmallWindowsTest, AFloatingWindowOpensAndGrowsInsideTheScreen) {
  const wxRect screen = wxDisplay(0u).GetClientArea();
  CCountingMiniWnd mini(m_frame);
  mini.SetText("平均值\n最大值\n最小值");
  ASSERT_EQ(mini.ShowAt(wxPoint(screen.GetRight() - 60, screen.GetBottom() - 30), nullptr), 0);
  wxtest::RunLoop(50);
  wxRect shown = mini.GetWindow()->GetScreenRect();
  EXPECT_TRUE(screen.Contains(shown)) << shown.x << ", " << shown.y << " " << shown.width << " x " << shown.height;
  // Nearest to where it was asked: flush with the corner.
  EXPECT_EQ(mini.GetWindow()->GetRect().GetRight(), screen.GetRight());
  EXPECT_EQ(mini.GetWindow()->GetRect().GetBottom(), screen.GetBottom());
  // A text of thirty lines while shown.
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "第 " + std::to_string(i + 1) + " 行\n";
  mini.SetText(lines.c_str());
  wxtest::RunLoop(50);
  shown = mini.GetWindow()->GetScreenRect();
  EXPECT_GT(shown.height, 300);
  EXPECT_TRUE(screen.Contains(shown)) << shown.x << ", " << shown.y << " " << shown.width << " x " << shown.height;
  // Inside already: where asked.
  mini.Close();
  mini.SetText("x");
  mini.ShowAt(wxPoint(screen.x + 40, screen.y + 50), nullptr);
  wxtest::RunLoop(50);
  EXPECT_EQ(mini.GetWindow()->GetPosition(), wxPoint(screen.x + 40, screen.y + 50));
}

TEST_F(SmallWindowsTest, NumberEditTakesOnlyNumberKeys) {
  auto* edit = new CNumberEdit(m_frame, wxID_ANY);
  edit->SetSize(10, 10, 200, 30);
  m_frame->Raise();
  edit->SetFocus();
  wxtest::RunLoop(100);
  wxUIActionSimulator sim;
  sim.Text("1e5");
  ASSERT_TRUE(wxtest::WaitFor([&] { return edit->GetValue().length() >= 2; }, 2000))
      << "typed keys did not arrive: " << edit->GetValue();
  wxtest::RunLoop(50);
  EXPECT_EQ(edit->GetValue(), "15");
  edit->SetValue("");
  edit->WriteText("1e5");  // text put in, as by pasting, is not filtered
  EXPECT_EQ(edit->GetValue(), "1e5");
}

TEST(MessageDialogStyleTest, ButtonsIconsAndAnswers) {
  EXPECT_EQ(MessageDialogStyle(MB_YESNO | MB_ICONQUESTION) & (wxYES_NO | wxICON_QUESTION),
            wxYES_NO | wxICON_QUESTION);
  EXPECT_TRUE(MessageDialogStyle(MB_YESNO | MB_DEFBUTTON2) & wxNO_DEFAULT);
  EXPECT_TRUE(MessageDialogStyle(MB_OKCANCEL) & wxCANCEL);
  EXPECT_TRUE(MessageDialogStyle(MB_OK | MB_ICONERROR) & wxICON_ERROR);
  EXPECT_FALSE(MessageDialogStyle(MB_OK) & wxCANCEL);
  EXPECT_EQ(MessageDialogAnswer(wxID_YES), IDYES);
  EXPECT_EQ(MessageDialogAnswer(wxID_NO), IDNO);
  EXPECT_EQ(MessageDialogAnswer(wxID_CANCEL), IDCANCEL);
  EXPECT_EQ(MessageDialogAnswer(wxID_OK), IDOK);
}

TEST_F(SmallWindowsTest, MessageDialogServiceReturnsTheButtonPressed) {
  CMessageDialogService service;
  CMessageServiceScope scope(&service);
  wxString shownText;
  service.onShown = [&](wxMessageDialog& dialog) {
    shownText = dialog.GetMessage();
    gtk_dialog_response(GTK_DIALOG(dialog.GetHandle()), GTK_RESPONSE_NO);
  };
  EXPECT_EQ(ShowMessage(IDS_UNLOCK_WITHOUT_PASSWORD, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(shownText, ToWx(LoadStr(IDS_UNLOCK_WITHOUT_PASSWORD)));
}

// The buttons of the message boxes as the toolkit shows them, left to
// right as the toolkit orders its response codes, for each box type in
// both interface languages: the program's own texts, never the toolkit's
// ("OK", "Yes" in the Chinese interface).
struct TButtonCase {
  const char* name;
  UINT type;
  std::vector<const char*> zh;
  std::vector<const char*> en;
};
void PrintTo(const TButtonCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxButtonsTest : public testing::TestWithParam<TButtonCase> {
 protected:
  void SetUp() override { START_WINDOW_SIDE_OR_SKIP(); }
  void TearDown() override { ResetStringTable(); }
  // The texts of the open box's buttons (mnemonic marks taken out).
  static std::vector<std::string> ButtonTexts(wxMessageDialog& dialog) {
    std::vector<std::string> texts;
    for (GtkResponseType response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL}) {
      GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog.GetHandle()), response);
      if (button == nullptr || !GTK_IS_BUTTON(button)) continue;
      const gchar* label = gtk_button_get_label(GTK_BUTTON(button));
      std::string text = label != nullptr ? label : "";
      text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
      texts.push_back(text);
    }
    return texts;
  }
  std::vector<std::string> Shown(UINT type) {
    CMessageDialogService service;
    CMessageServiceScope scope(&service);
    std::vector<std::string> texts;
    service.onShown = [&](wxMessageDialog& dialog) {
      texts = ButtonTexts(dialog);
      gtk_dialog_response(GTK_DIALOG(dialog.GetHandle()), GTK_RESPONSE_CANCEL);
    };
    ShowMessageText("text", type);
    return texts;
  }
};

TEST_P(MessageBoxButtonsTest, FollowTheInterfaceLanguage) {
  const TButtonCase& c = GetParam();
  ResetStringTable();
  EXPECT_EQ(Shown(c.type), std::vector<std::string>(c.zh.begin(), c.zh.end()));
  ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
  EXPECT_EQ(Shown(c.type), std::vector<std::string>(c.en.begin(), c.en.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxButtonsTest,
    testing::Values(TButtonCase{"Ok", MB_OK | MB_ICONINFORMATION, {"确定"}, {"OK"}},
                    TButtonCase{"OkCancel", MB_OKCANCEL, {"确定", "取消"}, {"OK", "Cancel"}},
                    TButtonCase{"YesNo", MB_YESNO | MB_ICONQUESTION, {"是", "否"}, {"Yes", "No"}},
                    TButtonCase{"YesNoCancel", MB_YESNOCANCEL, {"是", "否", "取消"}, {"Yes", "No", "Cancel"}},
                    TButtonCase{"RetryCancel", MB_RETRYCANCEL, {"重试", "取消"}, {"Retry", "Cancel"}}),
    [](const testing::TestParamInfo<TButtonCase>& info) { return std::string(info.param.name); });

TEST_F(SmallWindowsTest, OkCancelRowFollowsTheControlsBeforeIt) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  auto* edit = new wxTextCtrl(&dlg, wxID_ANY);
  wxButton* ok = nullptr;
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(edit, 0, wxEXPAND | wxALL, 12);
  top->Add(OkCancelButtons(&dlg, &ok), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  dlg.SetSizerAndFit(top);
  dlg.SetSize(400, -1);
  dlg.Layout();

  ASSERT_NE(ok, nullptr);
  auto* cancel = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_CANCEL));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(dlg.FindWindow(wxID_OK), ok);
  EXPECT_EQ(ok->GetLabel(), WxStr(IDS_BUTTON_OK));
  EXPECT_EQ(cancel->GetLabel(), WxStr(IDS_BUTTON_CANCEL));
  EXPECT_EQ(dlg.GetDefaultItem(), ok);
  // Tab order is the order the children were made in.
  const wxWindowList& children = dlg.GetChildren();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], edit);
  EXPECT_EQ(children[1], ok);
  EXPECT_EQ(children[2], cancel);
  // Pushed to the right edge, OK 8 pixels before Cancel.
  EXPECT_EQ(cancel->GetRect().GetRight(), dlg.GetClientSize().x - 12 - 1);
  EXPECT_EQ(cancel->GetPosition().x - ok->GetRect().GetRight() - 1, 8);
}

TEST_F(SmallWindowsTest, CloseWithEndsAModalRun) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  dlg.CallAfter([&] { CloseWith(&dlg, wxID_CANCEL); });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dlg.IsShown());
}

TEST_F(SmallWindowsTest, CloseWithHidesAModelessDialogKeepingTheCode) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  dlg.Show();
  wxtest::RunLoop(20);
  CloseWith(&dlg, wxID_OK);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
}

}  // namespace
