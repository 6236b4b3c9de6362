// The dialogs' layout builders: where a label, its control, a row of
// buttons and a group box's controls land, and what hiding one does.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "WxTestSupport.h"
#include "support/FrameTest.h"
#include "widgets/gui/DialogLayout.h"

namespace {

class DialogLayoutTest : public wxtest::FrameTest {
 protected:
  DialogLayoutTest() : FrameTest(wxSize(400, 300)) {}

  // A dialog of `width` laid out around `sizer` with a 10-pixel margin.
  static void LayOut(wxDialog& dlg, wxSizer* sizer, int width) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(sizer, 0, wxEXPAND | wxALL, 10);
    dlg.SetSizerAndFit(top);
    dlg.SetClientSize(width, dlg.GetClientSize().y);
    dlg.Layout();
  }
  static int CentreY(const wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2; }
};

TEST_F(DialogLayoutTest, LabelSitsBeforeItsControlCentred) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  auto* label = new wxStaticText(&dlg, wxID_ANY, "Exponent:");
  auto* edit = new wxTextCtrl(&dlg, wxID_ANY, "2");
  auto* other = new wxTextCtrl(&dlg, wxID_ANY, "3");
  wxBoxSizer* line = LabelAndControl(label, edit);
  line->Add(other, 0, wxALIGN_CENTER_VERTICAL);
  other->Hide();
  LayOut(dlg, line, 300);

  EXPECT_EQ(label->GetPosition().x, 10);
  EXPECT_EQ(edit->GetPosition().x - label->GetRect().GetRight() - 1, kLabelGap);
  EXPECT_LE(std::abs(CentreY(label) - CentreY(edit)), 1);

  // The control that takes turns with the first one takes its place.
  const int editX = edit->GetPosition().x;
  edit->Hide();
  other->Show();
  dlg.Layout();
  EXPECT_EQ(other->GetPosition().x, editX);
  // A hidden label keeps its place: the control does not move.
  label->Hide();
  dlg.Layout();
  EXPECT_EQ(other->GetPosition().x, editX);
}

TEST_F(DialogLayoutTest, ButtonRowPutsLeadingLeftAndTrailingRight) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  auto* custom = new wxButton(&dlg, wxID_ANY, "Custom");
  auto* ok = new wxButton(&dlg, wxID_OK, "OK");
  auto* cancel = new wxButton(&dlg, wxID_CANCEL, "Cancel");
  LayOut(dlg, ButtonRow({custom}, {ok, cancel}), 400);

  EXPECT_EQ(custom->GetPosition().x, 10);
  EXPECT_EQ(cancel->GetRect().GetRight(), dlg.GetClientSize().x - 10 - 1);
  EXPECT_EQ(cancel->GetPosition().x - ok->GetRect().GetRight() - 1, kButtonGap);
  EXPECT_GT(ok->GetPosition().x, custom->GetRect().GetRight() + kButtonGap);
  EXPECT_EQ(ok->GetPosition().y, custom->GetPosition().y);

  // Hidden buttons keep their places: the rest of the row stays.
  const wxPoint okAt = ok->GetPosition();
  custom->Hide();
  cancel->Hide();
  dlg.Layout();
  EXPECT_EQ(ok->GetPosition(), okAt);
}

TEST_F(DialogLayoutTest, GroupBoxHoldsItsControlsBelowItsTitle) {
  wxDialog dlg(m_frame, wxID_ANY, "dialog");
  wxStaticBoxSizer* group = GroupBox(&dlg, "Range");
  wxStaticBox* box = group->GetStaticBox();
  EXPECT_EQ(box->GetLabel(), "Range");
  auto* first = new wxTextCtrl(box, wxID_ANY, "1");
  auto* second = new wxTextCtrl(box, wxID_ANY, "2");
  group->Add(first, 0, wxEXPAND | wxALL, 4);
  group->Add(second, 0, wxEXPAND | wxALL, 4);
  LayOut(dlg, group, 300);

  // The controls are the box's children, inside it, one under the other.
  EXPECT_EQ(first->GetParent(), box);
  const wxRect inside(wxPoint(0, 0), box->GetClientSize());
  for (wxWindow* w : {static_cast<wxWindow*>(first), static_cast<wxWindow*>(second)}) {
    EXPECT_TRUE(inside.Contains(w->GetRect())) << w->GetRect().x << "," << w->GetRect().y;
  }
  EXPECT_GT(second->GetPosition().y, first->GetRect().GetBottom());
  EXPECT_EQ(box->GetSize().x, 300 - 20);
}

}  // namespace
