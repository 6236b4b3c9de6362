// The column property sheet in real windows: the general page loaded from
// the column, its type list and type switch, the name checks and the
// formula errors shown, the display page, and the new-column sheet opened
// from the data manager's tree.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "app/FrameLink.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/ColumnPageRules.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "data/gui/ColumnPages.h"
#include "data/gui/DataEntryDialogs.h"
#include "data/gui/DataManagerTree.h"
#include "data/gui/DataSheets.h"
#include "data/gui/FormulaDialogs.h"
#include "platform/afx/Format.h"
#include "support/DataWindowTest.h"
#include "widgets/gui/DataWidgets.h"

namespace {

// Gives the tests the live group's columns X and Y, with X holding 1, 2, 3, and a frame as parent
// for the sheets. Messages go to m_messages, so a refusal can be read back and no box waits for an
// answer.
class ColumnPagesTest : public datatest::DataWindowTest {
 protected:
  void SetUp() override {
    datatest::DataWindowTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here;
    // otherwise the lines below would use a group and a window side that may not be there.
    if (IsSkipped()) return;
    m_live = theDataManager.GetLiveGroup();
    m_x = m_live->GetItem(0);
    m_y = m_live->GetItem(1);
    for (int i = 0; i < 3; ++i) m_x->GetDataType()->SetValueAt(m_x, i, i + 1);
    m_frame = wxtest::ShowFrame("frame", wxDefaultSize, 20);
  }
  // Shows the sheet modelessly and lets the event loop run briefly, so the test goes on while the
  // sheet is open. The caller owns the sheet; the column must outlive it.
  std::unique_ptr<CColumnPropertySheet> Open(CDataItem* item, BOOL allowGroupChange = FALSE) {
    auto sheet = std::make_unique<CColumnPropertySheet>(m_frame, "sheet", item, allowGroupChange);
    sheet->Show();
    wxtest::RunLoop(20);
    return sheet;
  }
  // Sends the OK command straight to the dialog's handler. ProcessEvent returns after the handlers
  // have run, so messages and column values can be checked on the next line.
  static void Ok(wxDialog& dialog) {
    wxCommandEvent e(wxEVT_BUTTON, wxID_OK);
    e.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(e);
  }
  // The selection is set first because the page's handler works from it; the handler is called by
  // hand in place of a user's click.
  static void SelectType(CDataItemPage* page, int entry) {
    page->GetTypeList()->SetSelection(entry);
    page->OnTypeChanged();
  }
  CDataGroup* m_live = nullptr;
  CDataItem* m_x = nullptr;
  CDataItem* m_y = nullptr;
  CScriptedMessages m_messages;
  // Declared after m_messages and so destroyed before it: the scope ends while the object it
  // points to still exists.
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(ColumnPagesTest, NumberColumnLoadsRefusesNamesAndApplies) {
  m_y->SetUnit("cm");
  m_y->SetDescription("位移");
  // -1 means automatic decimals, which the panels show as an entry of their own.
  m_y->SetDecimals(-1);
  auto sheet = Open(m_y);
  CDataItemPage* page = sheet->GetGeneralPage();
  EXPECT_EQ(FromWx(page->GetSymbolEdit()->GetValue()), "Y");
  EXPECT_EQ(FromWx(page->GetUnitEdit()->GetValue()), "cm");
  EXPECT_EQ(FromWx(page->GetGroupCombo()->GetStringSelection()), "当前");
  EXPECT_FALSE(page->GetGroupCombo()->IsEnabled());  // the column's own sheet
  EXPECT_TRUE(page->GetSymbolEdit()->IsEnabled());
  // The type list: number, text, formula; time and sensor drawn disabled.
  CIconListBox* types = page->GetTypeList();
  ASSERT_EQ(types->GetEntryCount(), 5);
  EXPECT_EQ(types->GetEntry(2).text, "表达式");
  EXPECT_FALSE(types->IsEntryDisabled(2));
  EXPECT_TRUE(types->IsEntryDisabled(3));
  EXPECT_TRUE(types->IsEntryDisabled(4));
  EXPECT_EQ(types->GetSelection(), 0);
  EXPECT_TRUE(page->GetNumberPanel()->IsShown());
  EXPECT_FALSE(page->GetFormulaPanel()->IsShown());
  // Automatic decimals show "自动" in both panels.
  EXPECT_EQ(FromWx(page->GetNumberPanel()->GetDecimals()->GetStringSelection()), "自动");
  EXPECT_EQ(FromWx(page->GetFormulaPanel()->GetDecimals()->GetStringSelection()), "自动");
  // Time jumps back to the entry before it.
  SelectType(page, 1);
  EXPECT_TRUE(page->GetExplanation()->IsShown());
  EXPECT_EQ(FromWx(page->GetExplanation()->GetLabel()), LoadStr(IDS_TYPE_TEXT_EXPLAIN));
  // Entry 3 is disabled, so the handler puts the selection back to 1, the entry chosen just
  // before, and not to 0, the column's own type.
  SelectType(page, 3);
  EXPECT_EQ(types->GetSelection(), 1);
  SelectType(page, 0);

  struct Row { const char* symbol; UINT id; };
  // Three refusals with a message each: a name held by the other column, one of blanks only, and
  // an empty one.
  const Row refused[] = {{"X", IDS_NAME_TAKEN}, {"   ", IDS_NAME_BLANK}, {"", IDS_NAME_EMPTY}};
  for (const Row& r : refused) {
    page->GetSymbolEdit()->SetValue(r.symbol);
    Ok(*sheet);
    ASSERT_FALSE(m_messages.GetShown().empty());
    EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(r.id)) << r.symbol;
    EXPECT_EQ(m_messages.GetShown().back().type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(sheet->IsShown());
    // After a refusal the whole name is selected, ready to be typed over. For the empty name both
    // sides of the comparison are 0.
    long from = 0, to = 0;
    page->GetSymbolEdit()->GetSelection(&from, &to);
    EXPECT_EQ(to - from, page->GetSymbolEdit()->GetLastPosition());
  }
  EXPECT_EQ(m_y->GetSymbol(), "Y");

  // Blanks around name and unit are cut off when applied, so " s " arrives as "s" and " m " as
  // "m". Decimals entry 3 means three places.
  page->GetSymbolEdit()->SetValue(" s ");
  page->GetUnitEdit()->SetValue(" m ");
  page->GetNumberPanel()->GetDecimals()->SetSelection(3);
  page->GetPromptBox()->SetValue(true);
  page->GetLockBox()->SetValue(true);
  Ok(*sheet);
  EXPECT_FALSE(sheet->IsShown());
  EXPECT_EQ(m_y->GetSymbol(), "s");
  EXPECT_EQ(m_y->GetUnit(), "m");
  EXPECT_EQ(m_y->GetDescription(), "位移");
  EXPECT_EQ(m_y->GetDecimals(), 3);
  EXPECT_TRUE(m_y->IsPromptInput());
  EXPECT_TRUE(m_y->IsLocked());
}

TEST_F(ColumnPagesTest, FormulaTypedReachesTheColumnAndARefusedOneKeepsIt) {
  auto sheet = Open(m_y);
  CDataItemPage* page = sheet->GetGeneralPage();
  // Choosing the formula type swaps the panels, ticks the lock box and disables it, so the lock
  // cannot be taken off on this page.
  SelectType(page, 2);
  EXPECT_TRUE(page->GetFormulaPanel()->IsShown());
  EXPECT_FALSE(page->GetNumberPanel()->IsShown());
  EXPECT_TRUE(page->GetLockBox()->GetValue());
  EXPECT_FALSE(page->GetLockBox()->IsEnabled());
  // No column is called "nobody", so the formula does not compile. The refusal must come before
  // the type switch is applied: Y is still a number column afterwards.
  page->GetFormulaPanel()->GetFormula()->SetValue("\"nobody\"*2");
  Ok(*sheet);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_NE(m_messages.GetShown()[0].text.find("表达式不正确"), std::string::npos);
  EXPECT_TRUE(sheet->IsShown());
  EXPECT_EQ(m_y->GetType(), DT_NUMBER);

  page->GetFormulaPanel()->GetFormula()->SetValue("\"X\"*10");
  page->GetFormulaPanel()->GetDecimals()->SetSelection(1);
  Ok(*sheet);
  EXPECT_FALSE(sheet->IsShown());
  EXPECT_EQ(m_y->GetType(), DT_EXPR);
  EXPECT_EQ(m_y->GetDecimals(), 1);
  // Row 2 of X holds 3, and 3 * 10 gives 30.
  EXPECT_DOUBLE_EQ(m_y->GetDataType()->GetValue(m_y, 2), 30);

  // Reopened: the formula and its decimals; a refused change keeps the old.
  auto again = Open(m_y);
  CDataItemPage* p = again->GetGeneralPage();
  EXPECT_EQ(p->GetTypeList()->GetSelection(), 2);
  EXPECT_EQ(FromWx(p->GetFormulaPanel()->GetFormula()->GetValue()), "\"X\"*10");
  // A derivative used as a factor is refused with a message of its own; the column keeps the
  // formula it had.
  p->GetFormulaPanel()->GetFormula()->SetValue("2*derivate(\"X\",\"X\")");
  Ok(*again);
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_DERIVATIVE_FORM));
  EXPECT_EQ(m_y->GetExpression(), "\"X\"*10");
  // Cancel changes nothing.
  p->GetSymbolEdit()->SetValue("q");
  again->Close();
  EXPECT_EQ(m_y->GetSymbol(), "Y");
}

TEST_F(ColumnPagesTest, LockedDocumentLeavesOnlyDisplayAndLock) {
  // The flag the page asks for is turned off before the sheet opens, because the controls are
  // checked as they stand once it is shown.
  m_unlocked.m_bUnlocked = FALSE;
  auto sheet = Open(m_y);
  CDataItemPage* page = sheet->GetGeneralPage();
  EXPECT_FALSE(page->GetSymbolEdit()->IsEnabled());
  EXPECT_FALSE(page->GetUnitEdit()->IsEnabled());
  EXPECT_FALSE(page->GetDescriptionEdit()->IsEnabled());
  EXPECT_FALSE(page->GetTypeList()->IsEnabled());
  EXPECT_TRUE(page->GetLockBox()->IsEnabled());

  CDataItemViewPage* view = sheet->GetViewPage();
  EXPECT_EQ(view->GetPointStyle()->GetCount(), 16u);
  // List entries count from 0 and point styles from 1, so style s is entry s - 1; choosing entry 9
  // below gives style 10.
  EXPECT_EQ(view->GetPointStyle()->GetSelection(), m_y->GetPointStyle() - 1);
  EXPECT_TRUE(view->GetPointStyle()->HasItemIcon(9));
  view->GetForeground()->SetColour(wxColour(0x12, 0x34, 0x56));
  view->GetPointStyle()->SetSelection(9);
  view->GetPointSize()->SetStringSelection("9");
  // The font is not touched on the display page, so OK must write back the same face while colour,
  // style and size change.
  const std::string face = m_y->GetFontFace();
  Ok(*sheet);
  EXPECT_FALSE(sheet->IsShown());
  // A COLORREF keeps red in the lowest byte: red 0x12, green 0x34 and blue 0x56 make 0x563412.
  EXPECT_EQ(m_y->GetColor(), 0x563412u);
  EXPECT_EQ(m_y->GetPointStyle(), 10);
  EXPECT_EQ(m_y->GetPointSize(), 9);
  EXPECT_EQ(m_y->GetFontFace(), face);
}

// Locked, or while a recording runs (the acquisition worker computes the
// formula's rows then), the formula, its decimals and the number panel's
// decimals are read-only like the names; OK applies the display page and
// leaves the formula compiled as it was.
TEST_F(ColumnPagesTest, LockedOrRecordingLeavesTheFormulaAndDecimalsReadOnly) {
  auto* f = new CDataItem(m_live, DT_EXPR);
  m_live->AddItem(std::unique_ptr<CDataItem>(f));
  f->SetSymbol("F", FALSE);
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "2*\"X\"", nullptr));
  // Each round has one cause only: first the document is locked and nothing records, then it is
  // unlocked and a recording runs, so the second round shows that recording alone makes the
  // controls read-only.
  for (bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "recording" : "locked");
    m_unlocked.m_bUnlocked = recording ? TRUE : FALSE;
    theCollectManager.SetCollectingForTest(recording ? TRUE : FALSE);
    // The address of the source cell in the compiled formula is kept as a mark; finding it
    // unchanged after OK is the test's sign that the formula was not compiled again.
    const double* cell = f->GetSources().at(0).cell;
    {
      auto sheet = Open(f);
      CDataItemPage* page = sheet->GetGeneralPage();
      ASSERT_TRUE(page->GetFormulaPanel()->IsShown());
      EXPECT_FALSE(page->GetFormulaPanel()->GetFormula()->IsEnabled());
      EXPECT_FALSE(page->GetFormulaPanel()->GetDecimals()->IsEnabled());
      EXPECT_FALSE(page->GetPromptBox()->IsEnabled());
      // Whatever the controls hold, OK applies none of it.
      page->GetFormulaPanel()->GetFormula()->ChangeValue("3*\"X\"");
      page->GetFormulaPanel()->GetDecimals()->SetSelection(3);
      sheet->GetViewPage()->GetPointSize()->SetStringSelection("9");
      Ok(*sheet);
      EXPECT_FALSE(sheet->IsShown());
      EXPECT_TRUE(m_messages.GetShown().empty());
    }
    EXPECT_EQ(f->GetExpression(), "2*\"X\"");
    EXPECT_EQ(f->GetDecimals(), -1);
    EXPECT_EQ(f->GetSources().at(0).cell, cell);  // not compiled again
    EXPECT_EQ(f->GetPointSize(), 9);
    // The old formula still computes: row 2 of X is 3, so 2 * 3 gives 6, where the text left in
    // the control would have given 9.
    EXPECT_DOUBLE_EQ(f->GetValue(2), 6);

    // The same check for a number column: an entry set in the disabled decimals list must not
    // reach Y, which stays at automatic.
    ASSERT_EQ(m_y->GetDecimals(), -1);
    auto sheet = Open(m_y);
    CDataItemPage* page = sheet->GetGeneralPage();
    ASSERT_TRUE(page->GetNumberPanel()->IsShown());
    EXPECT_FALSE(page->GetNumberPanel()->GetDecimals()->IsEnabled());
    EXPECT_FALSE(page->GetPromptBox()->IsEnabled());
    page->GetNumberPanel()->GetDecimals()->SetSelection(3);
    Ok(*sheet);
    EXPECT_EQ(m_y->GetDecimals(), -1);
    // Puts the size back to 5, so that finding 9 in the next round again proves that OK applied
    // the display page.
    f->SetPointStyle(f->GetPointStyle(), 5);
  }
}

// A formula that would make formula columns compute each other is refused
// by the page's check before anything is applied: after Cancel the column
// is what it was, and the formula reading it still reads it.
TEST_F(ColumnPagesTest, ACircularFormulaIsRefusedAndCancelLeavesTheColumnAsItWas) {
  auto* f = new CDataItem(m_live, DT_EXPR);
  m_live->AddItem(std::unique_ptr<CDataItem>(f));
  f->SetSymbol("F", FALSE);
  // F reads X, so giving X a formula that reads F would close the circle.
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "2*\"X\"", nullptr));
  auto sheet = Open(m_x);
  CDataItemPage* page = sheet->GetGeneralPage();
  SelectType(page, 2);
  // The new name is valid by itself. It is changed together with the formula to show that a
  // refusal applies neither of them.
  page->GetSymbolEdit()->SetValue("X2");
  page->GetFormulaPanel()->GetFormula()->SetValue("\"F\"+1");
  Ok(*sheet);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  // The message names F, the column through which the circle would run.
  EXPECT_EQ(m_messages.GetShown()[0].text, FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(), "F"));
  EXPECT_TRUE(sheet->IsShown());
  sheet->Close();
  EXPECT_EQ(m_x->GetSymbol(), "X");
  EXPECT_EQ(m_x->GetType(), DT_NUMBER);
  EXPECT_FALSE(m_x->IsLocked());
  EXPECT_EQ(m_x->GetValues(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(f->GetExpression(), "2*\"X\"");
  ASSERT_EQ(f->GetSources().size(), 1u);
  // F must still point to the same column object and not merely to one with the same name; its
  // values 2, 4, 6 are twice those of X.
  EXPECT_EQ(f->GetSources()[0].source, m_x);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{2, 4, 6}));
}

TEST_F(ColumnPagesTest, SensorAndTimeColumnsExplainTheirType) {
  datatest::CStubSensor sensor;
  sensor.m_nType = 1;
  sensor.m_nChannel = 2;
  auto* s = new CDataItem(m_live, DT_SENSOR);
  m_live->AddItem(std::unique_ptr<CDataItem>(s));
  s->BindSensor(&sensor);
  auto sheet = Open(s);
  CDataItemPage* page = sheet->GetGeneralPage();
  EXPECT_EQ(page->GetTypeList()->GetSelection(), 4);
  EXPECT_FALSE(page->GetTypeList()->IsEnabled());
  const std::string text = FromWx(page->GetExplanation()->GetLabel());
  EXPECT_NE(text.find("电压传感器"), std::string::npos);
  // The channel is stored from 0 and shown from 1, so channel 2 appears as ":3".
  EXPECT_NE(text.find(":3"), std::string::npos);
  // For a bound sensor column even its own entry is disabled: the type can be read here but not
  // changed.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(page->GetTypeList()->IsEntryDisabled(i));
  EXPECT_FALSE(page->GetPromptBox()->IsEnabled());
  sheet.reset();
  // The column lives on in the live group while the sensor is a local of this test, so the binding
  // is cut before the sensor goes. The sheet showing the column is closed first.
  s->BindSensor(nullptr);
}

TEST_F(ColumnPagesTest, NewColumnSheetChecksTheGroupItEndsUpIn) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  auto* s = new CDataItem(history, DT_NUMBER);
  history->AddItem(std::unique_ptr<CDataItem>(s));
  s->SetSymbol("s", FALSE);
  // A local column with the live group as its group but never added to it, as a new column is
  // while its sheet is open.
  CDataItem item(m_live, DT_NUMBER);
  item.SetSymbol("s", FALSE);   // free in the live group
  auto sheet = Open(&item, TRUE);
  CDataItemPage* page = sheet->GetGeneralPage();
  EXPECT_TRUE(page->GetGroupCombo()->IsEnabled());
  // Moves the choice to the history group, where "s" exists. The refusal shows that the name is
  // checked against the chosen group and not the one the column started in.
  page->GetGroupCombo()->SetSelection(1);
  Ok(*sheet);
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_NAME_TAKEN));
  page->GetSymbolEdit()->SetValue("s2");
  Ok(*sheet);
  EXPECT_FALSE(sheet->IsShown());
  EXPECT_EQ(item.GetGroup(), history);
  EXPECT_EQ(item.GetSymbol(), "s2");
}

TEST_F(ColumnPagesTest, SpecialCharacterReplacesTheSelection) {
  auto sheet = Open(m_y);
  CDataItemPage* page = sheet->GetGeneralPage();
  page->GetUnitEdit()->SetValue("um/s");
  // Selects the first character, "u", which the insertion replaces: "um/s" becomes "μm/s".
  page->GetUnitEdit()->SetSelection(0, 1);
  page->InsertSpecialChar(page->GetUnitEdit(), "μ");
  EXPECT_EQ(FromWx(page->GetUnitEdit()->GetValue()), "μm/s");
}

// The tree's new-column command through the modal sheet: with an empty
// history group selected, the column goes into that group.
TEST_F(ColumnPagesTest, TreeNewColumnGoesIntoTheSelectedGroup) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  history->RemoveAll(TRUE);
  // The frame is the tree's parent and deletes it, so the test holds a plain pointer.
  auto* tree = new CDataManagerTreeCtrl(m_frame, 1020, wxDefaultPosition, wxSize(200, 200));
  tree->SelectItem(tree->GetGroupNodes()[1]);
  bool seen = false;
  // NewColumn does not return while its modal sheet is open, so the answer is queued beforehand
  // and runs inside the sheet's own event loop.
  wxTheApp->CallAfter([&seen] {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* sheet = dynamic_cast<CColumnPropertySheet*>(w);
      // Other top-level windows, such as the test frame, are passed over; only a column sheet
      // running modally is answered.
      if (sheet == nullptr || !sheet->IsModal()) continue;
      seen = true;
      EXPECT_EQ(sheet->GetTitle(), "新增数据列");
      EXPECT_EQ(sheet->GetGeneralPage()->GetChosenGroup(), theDataManager.GetGroup(1));
      Ok(*sheet);
    }
  });
  tree->NewColumn();
  // The checks in the queued function prove nothing if it found no sheet, so the test also
  // requires that it did.
  EXPECT_TRUE(seen);
  ASSERT_EQ(history->GetItemCount(), 1);
  // The tree must show the new column under its group without being rebuilt by the test.
  EXPECT_EQ(tree->GetColumnNodes(tree->GetGroupNodes()[1]).size(), 1u);
}

}  // namespace
