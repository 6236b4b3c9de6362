// The formula panel in a real frame: function and column insertion through
// its menus, the check of the typed formula and the formula reaching the
// column; the symbol picker choosing a cell and inserting it at a caret.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include "data/FormulaTestSupport.h"
#include "WxTestSupport.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "widgets/gui/DataWidgets.h"
#include "data/DataType.h"
#include "data/gui/FormulaDialogs.h"
#include "support/FrameTest.h"

namespace {

class FormulaDialogsTest : public formulatest::FormulaTest {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    formulatest::FormulaTest::SetUp();
    m_frame = wxtest::ShowFrame("frame", wxSize(600, 400), 20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    formulatest::FormulaTest::TearDown();
  }
  wxFrame* m_frame = nullptr;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(FormulaDialogsTest, MenusInsertAndTheCheckedFormulaReachesTheColumn) {
  CDataItem* a = AddColumn(Live(), "a", {1, 2, 3});
  CDataItem* f = AddFormula(Live(), "f", "\"a\"*2");
  auto* panel = new CDlgDICalc(m_frame, f);
  wxtest::RunLoop(20);
  EXPECT_EQ(panel->GetFormula()->GetValue(), "\"a\"*2");

  // Function entry "sum": inserted, its dots selected for overtyping.
  panel->GetFormula()->SetValue("");
  wxMenu* functions = panel->GetFunctionMenu();
  int sumId = -1;
  for (size_t i = 0; i < functions->GetMenuItemCount(); ++i) {
    wxMenuItem* item = functions->FindItemByPosition(i);
    if (item->GetItemLabelText().StartsWith("sum(")) sumId = item->GetId();
  }
  ASSERT_NE(sumId, -1);
  panel->OnMenuCommand(sumId);
  EXPECT_TRUE(panel->GetFormula()->GetValue().StartsWith("sum(...)"));
  long from = 0, to = 0;
  panel->GetFormula()->GetSelection(&from, &to);
  EXPECT_EQ(from, 4);
  EXPECT_EQ(to, 7);
  // Column entry: replaces the selected dots with the quoted name; the
  // edited column is not offered.
  wxMenu menu;
  const auto& entries = panel->BuildColumnMenu(menu);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].column, a);
  panel->OnMenuCommand(entries[0].id);
  EXPECT_TRUE(panel->GetFormula()->GetValue().StartsWith("sum(\"a\")"));

  // A refused formula: the parser's text, the edit's text selected, the
  // column keeps its formula.
  panel->GetFormula()->SetValue("\"nobody\"+1");
  EXPECT_FALSE(panel->CheckExpression());
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_NE(m_messages.GetShown()[0].text.find("表达式不正确"), std::string::npos);
  panel->GetFormula()->GetSelection(&from, &to);
  EXPECT_EQ(to - from, panel->GetFormula()->GetLastPosition());
  EXPECT_EQ(f->GetExpression(), "\"a\"*2");

  // An accepted formula reaches the column as the page applies it.
  panel->GetFormula()->SetValue(" \"a\" + 10 ");
  ASSERT_TRUE(panel->CheckExpression());
  std::string error;
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, FromWx(panel->GetFormula()->GetValue()), &error)) << error;
  EXPECT_DOUBLE_EQ(f->GetDataType()->GetValue(f, 2), 13);

  panel->GetFormula()->SetValue("2*derivate(\"a\",\"a\")");
  EXPECT_FALSE(panel->CheckExpression());
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_DERIVATIVE_FORM));
}

// A formula pasted into the edit is cut at what the parser takes, and the
// user is told; the text kept is checked as any other.
TEST_F(FormulaDialogsTest, APastedFormulaIsCutAtTheLengthTheParserTakes) {
  AddColumn(Live(), "a", {1, 2, 3});
  CDataItem* f = AddFormula(Live(), "f", "\"a\"*2");
  auto* panel = new CDlgDICalc(m_frame, f);
  wxtest::RunLoop(20);
  panel->GetFormula()->SetValue("");
  std::string pasted;
  while (pasted.size() < 100000) pasted += "1+";
  pasted += "1";
  panel->GetFormula()->SetFocus();
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject(pasted));
  wxTheClipboard->Close();
  panel->GetFormula()->Paste();
  wxtest::RunLoop(20);
  EXPECT_EQ(panel->GetFormula()->GetLastPosition(), 10000);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_FORMULA_CUT).c_str(), 10000));
  // 5,000 ones, the last "+" cut: refused as it ends, not as too long.
  EXPECT_FALSE(panel->CheckExpression());
  ASSERT_EQ(m_messages.GetShown().size(), 2u);
  EXPECT_NE(m_messages.GetShown()[1].text.find("错误代码：2"), std::string::npos);

  // A text that comes in another way (dropped on the edit) is cut after it
  // came.
  panel->GetFormula()->SetValue("");
  panel->GetFormula()->WriteText(std::string(10100, '2'));
  wxtest::RunLoop(20);
  EXPECT_EQ(panel->GetFormula()->GetLastPosition(), 10000);
  ASSERT_EQ(m_messages.GetShown().size(), 3u);
  EXPECT_EQ(m_messages.GetShown()[2].text, m_messages.GetShown()[0].text);
}

TEST_F(FormulaDialogsTest, SymbolPickerInsertsTheChosenCharacterAtTheCaret) {
  auto* edit = new wxTextCtrl(m_frame, wxID_ANY, "ab");
  edit->SetInsertionPoint(1);
  CDlgInsertSymbol dlg(m_frame);
  dlg.Show();
  wxtest::RunLoop(30);
  ASSERT_EQ(dlg.GetSubset()->GetCount(), 9u);
  dlg.GetSubset()->SetSelection(4);  // 希腊语
  wxCommandEvent change(wxEVT_CHOICE, CDlgInsertSymbol::IDC_SUBSET);
  change.SetEventObject(dlg.GetSubset());
  dlg.GetSubset()->GetEventHandler()->ProcessEvent(change);
  EXPECT_EQ(dlg.GetGrid()->GetTopRow(), 23);
  // Cell (row 23, column 8) is 0xA6A1, "Α": shown on the grid's top row.
  dlg.GetGrid()->MouseDown(wxPoint(8 * CSymbolGrid::kCell + 4, 4));
  wxtest::RunLoop(30);
  EXPECT_EQ(dlg.GetCode()->GetValue(), "A6A1");
  EXPECT_EQ(dlg.GetChosen(), "Α");
  // An empty cell (0xA8BC) clears the choice.
  dlg.GetGrid()->ScrollToRow((525 + 27) / 14);  // clamped to the last page
  const int y = ((525 + 27) / 14 - dlg.GetGrid()->GetTopRow()) * CSymbolGrid::kCell + 4;
  dlg.GetGrid()->MouseDown(wxPoint(((525 + 27) % 14) * CSymbolGrid::kCell + 4, y));
  wxtest::RunLoop(30);
  EXPECT_EQ(dlg.GetCode()->GetValue(), "");
  EXPECT_EQ(dlg.GetChosen(), "");
  dlg.GetGrid()->ScrollToRow(23);
  dlg.GetGrid()->MouseDown(wxPoint(9 * CSymbolGrid::kCell + 4, 4));
  wxtest::RunLoop(30);
  edit->WriteText(ToWx(dlg.GetChosen()));
  EXPECT_EQ(edit->GetValue(), wxString::FromUTF8("aΒb"));
}

}  // namespace
