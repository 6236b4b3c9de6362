// The page's table in the real main window, typed into as a user types:
// the keys go through the display (wxUIActionSimulator), a Chinese input
// method's word arrives as the commit of the table's input context. A typed
// character starts the cell's edit with itself, Enter stores and moves one
// row down, Escape leaves the cell as it was, Delete empties the block; the
// table's insert over a formula column keeps every row's formula value.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "app/gui/DocumentClasses.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/gui/LabGrid.h"
#include "platform/sheet/SheetGrid.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "support/FrameTest.h"
#include "support/MainFrameTest.h"
#include "app/TempDir.h"

namespace {

class MainWindowTableTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    RegisterWindowClasses();
    SetProfilePath(m_dir / "vantrel.ini");
    SetMessageService(&m_messages);
    ASSERT_NO_FATAL_FAILURE(wxtest::MakeMainWindow(m_shell, m_frame));
    ASSERT_TRUE(Menu(ID_NEW_EMPTY));
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    wxtest::DropMainWindow(m_shell, m_frame);
    theDataManager.RemoveAll();
    SetMessageService(nullptr);
    SetProfilePath("");
  }

  // The menu's update pass over the item's popup, then its click.
  BOOL Menu(UINT id) { return wxtest::ClickMenu(*m_frame, id); }
  // A column of the live group, as the data manager's new-column command
  // adds it: the page's table shows it.
  CDataItem* AddColumn(int type, const char* symbol) {
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto owned = std::make_unique<CDataItem>(live, type);
    CDataItem* item = owned.get();
    item->SetSymbol(symbol, FALSE);
    live->AddItem(std::move(owned));
    wxtest::RunLoop(20);
    return item;
  }
  CLabGrid* Grid() { return m_frame->GetActiveView()->GetPage().GetActiveGrid(TRUE); }
  LONG ColumnOf(CDataItem* item) { return Grid()->IndexOf(item) + 1; }
  // A mouse click into cell (col, row) of the table.
  void ClickCell(LONG col, LONG row) {
    CSheetGrid* sheet = Grid()->GetSheet();
    sheet->MakeCellVisible(static_cast<int>(row - 1), static_cast<int>(col - 1));
    wxtest::RunLoop(20);
    const wxRect cell = sheet->CellToRect(static_cast<int>(row - 1), static_cast<int>(col - 1));
    const wxPoint at = sheet->CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    m_frame->Raise();
    m_sim.MouseMove(sheet->GetGridWindow()->ClientToScreen(at));
    wxtest::RunLoop(40);
    m_sim.MouseClick();
    wxtest::RunLoop(60);
  }
  void Key(int key) {
    m_sim.Char(key);
    wxtest::RunLoop(40);
  }
  std::string Cell(LONG col, LONG row) { return Grid()->GetSheet()->Model().GetText(col, row); }

  TempDir m_dir;
  CScriptedMessages m_messages;
  CWindowShell m_shell;
  CMainFrame* m_frame = nullptr;
  wxUIActionSimulator m_sim;
};

TEST_F(MainWindowTableTest, TypedValuesGoDownAColumnEscapeKeepsACellAndDeleteEmptiesTheBlock) {
  CDataItem* a = AddColumn(DT_NUMBER, "A");
  ASSERT_NE(Grid(), nullptr);
  const LONG col = ColumnOf(a);
  ASSERT_GE(col, 1);

  // "1 Enter 2 Enter 3 Enter 4 Enter" from row 1 down.
  ClickCell(col, 1);
  for (int digit : {'1', '2', '3', '4'}) {
    Key(digit);
    Key(WXK_RETURN);
  }
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Cell(col, 4), "4");
  EXPECT_FALSE(Grid()->GetSheet()->IsCellEditControlEnabled());
  EXPECT_EQ(Grid()->GetSheet()->GetGridCursorRow(), 4);  // row 5, the next to type into

  // A typed value replaces the cell's text; Escape gives the old one back.
  ClickCell(col, 2);
  Key('9');
  EXPECT_TRUE(Grid()->GetSheet()->IsCellEditControlEnabled());
  Key(WXK_ESCAPE);
  EXPECT_FALSE(Grid()->GetSheet()->IsCellEditControlEnabled());
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Cell(col, 2), "2");
  Key('8');
  Key(WXK_RETURN);
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 8, 3, 4}));

  // Delete on rows 2 and 3: both cells empty, nothing else changed.
  ClickCell(col, 2);
  Grid()->GetSheet()->Model().SetSelection(TSheetBlock{col, 2, col, 3});
  wxtest::RunLoop(20);
  Key(WXK_DELETE);
  EXPECT_FALSE(Grid()->GetSheet()->IsCellEditControlEnabled());
  const double M = MISSING_VALUE;
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, M, M, 4}));
  EXPECT_EQ(Cell(col, 2), "");
  EXPECT_EQ(Cell(col, 4), "4");
  EXPECT_TRUE(m_frame->GetDocument()->IsModified());
}

// Values typed down past the table's last row: the row typed into is
// needed, so the table grows by one and Enter moves into the new row; no
// value is typed over the one before.
TEST_F(MainWindowTableTest, TypingDownPastTheLastRowGrowsTheTable) {
  CDataItem* a = AddColumn(DT_NUMBER, "A");
  ASSERT_NE(Grid(), nullptr);
  const LONG col = ColumnOf(a);
  ASSERT_GE(col, 1);
  CSheetModel& m = Grid()->GetSheet()->Model();
  const LONG last = m.GetMaxRows();
  ASSERT_GE(last, 2);
  std::vector<double> filled(static_cast<std::size_t>(last - 2), 0.5);
  a->AssignValues(filled);
  wxtest::RunLoop(20);

  ClickCell(col, last - 1);
  for (int digit : {'1', '2', '3'}) {
    Key(digit);
    Key(WXK_RETURN);
  }
  filled.insert(filled.end(), {1, 2, 3});
  EXPECT_EQ(a->GetValues(), filled);
  EXPECT_EQ(m.GetMaxRows(), last + 2);
  EXPECT_EQ(Cell(col, last + 1), "3");
  EXPECT_EQ(Grid()->GetSheet()->GetGridCursorRow(), last + 1);  // the next row to type into
}

// Ctrl+V of more lines than a column holds, from row 1 of a user column:
// the column takes its rows, the table ends with them, and one message says
// the rest was not stored.
TEST_F(MainWindowTableTest, APastePastTheRowLimitIsCutThereWithAMessage) {
  CDataItem* a = AddColumn(DT_NUMBER, "A");
  ASSERT_NE(Grid(), nullptr);
  const LONG col = ColumnOf(a);
  ASSERT_GE(col, 1);
  const int held = MAX_DATA_COUNT + 1;
  std::string lines;
  for (int i = 0; i < held + 2000; ++i) lines += std::to_string(i % 89) + "\n";
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject(lines));
  wxTheClipboard->Close();
  ClickCell(col, 1);
  m_sim.Char('v', wxMOD_CONTROL);
  wxtest::RunLoop(100);
  EXPECT_EQ(a->GetCount(), held);
  EXPECT_DOUBLE_EQ(a->GetValue(held - 1), (held - 1) % 89);
  CSheetModel& m = Grid()->GetSheet()->Model();
  EXPECT_LE(m.GetMaxRows(), held);
  EXPECT_EQ(Cell(col, held + 1), "");
  std::vector<std::string> shown;
  for (const auto& s : m_messages.GetShown()) shown.push_back(s.text);
  EXPECT_EQ(shown, (std::vector<std::string>{FormatString(LoadStr(IDS_TABLE_ROWS_CUT).c_str(), held)}));
}

TEST_F(MainWindowTableTest, AChineseInputMethodsWordStartsTheEditWithTheWholeWord) {
  CDataItem* note = AddColumn(DT_TEXT, "N");
  const LONG col = ColumnOf(note);
  ASSERT_GE(col, 1);
  ClickCell(col, 1);
  // The word the input method commits after the user chose it: it reaches
  // the table's own input context, as every key typed on it does.
  CSheetGrid* sheet = Grid()->GetSheet();
  GtkIMContext* im = sheet->GetGridWindow()->m_imContext;
  ASSERT_NE(im, nullptr);
  g_signal_emit_by_name(im, "commit", "电压");
  wxtest::RunLoop(40);
  EXPECT_TRUE(sheet->IsCellEditControlEnabled());
  Key(WXK_RETURN);
  std::string text;
  note->GetText(0, text);
  EXPECT_EQ(text, "电压");
  EXPECT_EQ(Cell(col, 1), "电压");
  // The next word goes into the next row.
  g_signal_emit_by_name(im, "commit", "电流");
  wxtest::RunLoop(40);
  Key(WXK_RETURN);
  note->GetText(1, text);
  EXPECT_EQ(text, "电流");
}

TEST_F(MainWindowTableTest, InsertingARowOverAFormulaColumnKeepsEachRowsFormulaValue) {
  CDataItem* a = AddColumn(DT_NUMBER, "A");
  a->AssignValues({1, 2, 3});
  CDataItem* f = AddColumn(DT_EXPR, "F");
  std::string error;
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "\"A\"*10", &error)) << error;
  const LONG ca = ColumnOf(a), cf = ColumnOf(f);
  ASSERT_GE(ca, 1);
  ASSERT_GE(cf, 1);
  ClickCell(ca, 1);
  Grid()->GetSheet()->Model().SetSelection(TSheetBlock{std::min(ca, cf), 1, std::max(ca, cf), 1});
  ASSERT_TRUE(Grid()->ExecuteCommand(ID_GRID_INSERTROW));
  wxtest::RunLoop(30);
  const double M = MISSING_VALUE;
  EXPECT_EQ(a->GetValues(), (std::vector<double>{M, 1, 2, 3}));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, 20, 30}));
  Grid()->FillAllCells();
  EXPECT_EQ(Cell(ca, 3), "2");
  EXPECT_EQ(Cell(cf, 3), "20");
}

}  // namespace
