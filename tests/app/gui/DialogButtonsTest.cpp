// The dialogs' shared foot and close: the OK and Cancel row in a real
// dialog (ids, texts, default button, order on screen and in the tab
// order) and CloseWith ending a modal run or hiding a modeless dialog with
// its code kept.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "WxTestSupport.h"
#include "app/StringIds.h"
#include "app/gui/DialogButtons.h"

namespace {

class DialogButtonsTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    m_frame = new wxFrame(nullptr, wxID_ANY, "frame");
    m_frame->Show();
    wxtest::RunLoop(30);
  }
  void TearDown() override {
    if (m_frame != nullptr) m_frame->Destroy();
    wxtest::RunLoop(20);
  }
  wxFrame* m_frame = nullptr;
};

TEST_F(DialogButtonsTest, OkCancelRowFollowsTheControlsBeforeIt) {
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

TEST_F(DialogButtonsTest, CloseWithEndsAModalRun) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  dlg.CallAfter([&] { CloseWith(&dlg, wxID_CANCEL); });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dlg.IsShown());
}

TEST_F(DialogButtonsTest, CloseWithHidesAModelessDialogKeepingTheCode) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  dlg.Show();
  wxtest::RunLoop(20);
  CloseWith(&dlg, wxID_OK);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
}

}  // namespace
