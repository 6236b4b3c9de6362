// The generate-data, number-panel and hand-entry dialogs in real windows:
// filled through their controls, accepted and cancelled, with the column
// and the profile checked afterwards.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>

#include "WxTestSupport.h"
#include "base/MessageService.h"
#include "data/DataTestSupport.h"
#include "data/DataDialogRules.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/gui/DataEntryDialogs.h"
#include "platform/win/Profile.h"
#include "support/FrameTest.h"
#include "app/TempDir.h"

namespace {

// Runs the dialogs against an emptied live group and a profile file in a temporary directory, so
// that entries remembered by a dialog are the test's own. Messages are collected in m_messages.
class DataEntryDialogsTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    // Comes first so that a skip leaves before a group, profile or frame is set up; TearDown asks
    // the matching question and then has nothing to undo.
    START_WINDOW_SIDE_OR_SKIP();
    datatest::DataTest::SetUp();
    std::filesystem::remove_all(m_dir);
    SetProfilePath((m_dir / "vantrel.ini").string());
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    theDataManager.GetLiveGroup()->RemoveAll(FALSE);
    m_frame = wxtest::ShowFrame("frame", wxDefaultSize, 20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    // The columns go after the frame whose dialogs refer to them and before the base TearDown.
    theDataManager.RemoveAll();
    SetProfilePath("");
    std::filesystem::remove_all(m_dir);
    datatest::DataTest::TearDown();
  }
  // The group owns the column. The prompt flag decides whether the hand-entry dialog asks for it.
  CDataItem* Add(int type, const char* symbol, bool prompt) {
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto* item = new CDataItem(live, type);
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    item->SetPromptInput(prompt);
    return item;
  }
  static void Click(wxDialog& dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(e);
  }
  TempDir m_tmp;
  // Initialised from m_tmp, so it must stay declared below it.
  std::filesystem::path m_dir = m_tmp.path();
  wxFrame* m_frame = nullptr;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(DataEntryDialogsTest, GenerateDataRefusesThenFillsAndRemembers) {
  CDataItem* x = Add(DT_NUMBER, "x", false);
  x->SetDecimals(2);
  {
    CDlgCreateData dlg(x, m_frame);
    dlg.Show();
    wxtest::RunLoop(20);
    EXPECT_EQ(dlg.GetRule()->GetSelection(), CREATE_SEQUENCE);
    EXPECT_EQ(dlg.GetEdit(0)->GetDecimals(), 2);
    EXPECT_TRUE(dlg.GetEdit(2)->IsShown());
    // Start 5, end 1 and step 1 contradict each other: a positive step needs an end above the
    // start. The dialog stays open with the entries in place.
    dlg.GetEdit(0)->ChangeValue("5");
    dlg.GetEdit(1)->ChangeValue("1");
    dlg.GetEdit(2)->ChangeValue("1");
    Click(dlg, wxID_OK);
    ASSERT_EQ(m_messages.GetShown().size(), 1u);
    EXPECT_EQ(m_messages.GetShown()[0].text, "递增数值大于0时，终止值必须大于开始值！");
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(GetProfileString("CreateData", "item1", "none"), "none");  // nothing stored yet
    // With step -1 the same bounds give 5, 4, 3, 2, 1: five rows, the last at index 4 holding 1.
    dlg.GetEdit(2)->ChangeValue("-1");
    Click(dlg, wxID_OK);
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    // The dialog only hands over mode and numbers; filling the column is left to its caller.
    EXPECT_TRUE(x->FillValues(dlg.m_nMode, dlg.m_dStart, dlg.m_dEnd, dlg.m_dStep));
    ASSERT_EQ(x->GetCount(), 5);
    EXPECT_DOUBLE_EQ(x->GetDataType()->GetValue(x, 4), 1);
  }
  {
    // It opens with the last valid entries; the constant rule hides the step
    // and takes a count without decimals.
    CDlgCreateData dlg(x, m_frame);
    dlg.Show();
    EXPECT_EQ(dlg.GetEdit(0)->GetValue(), "5");
    EXPECT_EQ(dlg.GetEdit(2)->GetValue(), "-1");
    dlg.GetRule()->SetSelection(CREATE_CONSTANT);
    // Called by hand after the selection is set, so that the fields are rearranged for the new
    // rule: the second one now takes a row count.
    dlg.OnRuleChanged();
    EXPECT_FALSE(dlg.GetEdit(2)->IsShown());
    EXPECT_EQ(dlg.GetEdit(1)->GetDecimals(), 0);
    EXPECT_EQ(dlg.GetLabel(1)->GetLabel(), wxString::FromUTF8("行数:"));
    // Above the row limit, so it is refused like the bad step; 3 is accepted and stored.
    dlg.GetEdit(1)->ChangeValue("40001");
    m_messages.Clear();
    Click(dlg, wxID_OK);
    ASSERT_EQ(m_messages.GetShown().size(), 1u);
    EXPECT_EQ(m_messages.GetShown()[0].text, "行数必须大于1，并且小于40000！");
    dlg.GetEdit(1)->ChangeValue("3");
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg.m_nMode, CREATE_CONSTANT);
    EXPECT_EQ(GetProfileInt("CreateData", "type", -1), 1);
    EXPECT_EQ(GetProfileString("CreateData", "item2"), "3");
  }
  {
    // Cancel stores nothing.
    CDlgCreateData dlg(x, m_frame);
    dlg.Show();
    dlg.GetEdit(1)->ChangeValue("7");
    Click(dlg, wxID_CANCEL);
    EXPECT_EQ(GetProfileString("CreateData", "item2"), "3");
  }
}

TEST_F(DataEntryDialogsTest, NumberPanelDecimals) {
  CDlgDINumber panel(m_frame);
  EXPECT_EQ(panel.GetDecimals()->GetCount(), 8u);
  // Automatic decimals, -1, sit in the last of the eight entries, index 7, and must come back as
  // -1 and not as 7.
  panel.SetDecimalsValue(-1);
  EXPECT_EQ(panel.GetDecimals()->GetSelection(), 7);
  EXPECT_EQ(panel.GetDecimalsValue(), -1);
  panel.SetDecimalsValue(3);
  EXPECT_EQ(panel.GetDecimalsValue(), 3);
}

TEST_F(DataEntryDialogsTest, HandEntryStartsWithTheValuesAndRefusesNoNumber) {
  CDataItem* x = Add(DT_NUMBER, "x", true);
  CDataItem* note = Add(DT_TEXT, "note", true);
  Add(DT_NUMBER, "y", false);
  x->SetDecimals(1);
  x->GetDataType()->SetTextAt(x, 0, "2.5");
  // Leaves row 0 of the text column empty, which gives the dialog something to ask for although x
  // already has its 2.5.
  note->GetDataType()->SetTextAt(note, 0, "");
  {
    CDlgInputItem dlg(0, m_frame);
    // Called directly because the test shows the dialog modelessly and does not go through
    // ShowModal. The two prompted columns are listed; y is not.
    ASSERT_TRUE(dlg.Prepare());
    dlg.Show();
    wxtest::RunLoop(20);
    ASSERT_EQ(dlg.GetColumns().size(), 2u);
    EXPECT_EQ(dlg.GetEdit(0)->GetValue(), "2.5");
    EXPECT_EQ(dlg.GetEdit(1)->GetValue(), "");
    dlg.GetEdit(1)->ChangeValue("windy");
    Click(dlg, wxID_OK);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_DOUBLE_EQ(x->GetDataType()->GetValue(x, 0), 2.5);  // untouched: kept
    EXPECT_EQ(HandEntryText(note, 0), "windy");
  }
  {
    // Every prompted column has a value: not shown at all.
    CDlgInputItem dlg(0, m_frame);
    // Row 0 now holds 2.5 and "windy", so ShowModal returns OK at once; otherwise it would wait
    // here for an answer.
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_FALSE(dlg.IsShown());
  }
  {
    // Empty text in a number column makes a missing value, so row 1 exists but still has to be
    // asked for.
    x->GetDataType()->SetTextAt(x, 1, "");
    CDlgInputItem dlg(1, m_frame);
    ASSERT_TRUE(dlg.Prepare());
    dlg.Show();
    // No number, so OK is refused: the dialog stays open and the cell is still missing.
    dlg.GetEdit(0)->ChangeValue("abc");
    Click(dlg, wxID_OK);
    ASSERT_EQ(m_messages.GetShown().size(), 1u);
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_TRUE(IsMissingValue(x->GetDataType()->GetValue(x, 1)));
    // Both entries are valid now, so only the cancel can keep them out of the columns.
    dlg.GetEdit(0)->ChangeValue("4");
    dlg.GetEdit(1)->ChangeValue("calm");
    Click(dlg, wxID_CANCEL);  // cancel writes nothing
    EXPECT_TRUE(IsMissingValue(x->GetDataType()->GetValue(x, 1)));
    EXPECT_EQ(HandEntryText(note, 1), "");
  }
}

}  // namespace
