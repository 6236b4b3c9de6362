// The table window in a real frame: following a recording, edits and paste
// reaching the columns, the context menu's commands, the export read back,
// printing into a bitmap, the preview's pages and the table's record.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "app/TempDir.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "pages/LabWndRules.h"
#include "pages/TableExport.h"
#include "data/gui/DataManagerTree.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/LabGridDlg.h"
#include "pages/gui/SpreadPreview.h"
#include "pages/gui/TableExportChooser.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "platform/sheet/SheetPreview.h"
#include "platform/win/Profile.h"
#include "support/PageStandIns.h"

namespace {

class CStubPage : public standin::CPage {
 public:
  void RemoveWindow(CLabWnd* pWnd) override {
    CPage::RemoveWindow(pWnd);
    pWnd->Destroy();
  }
  CStubPage() { m_title = "doc"; }
};

class CDocument : public datatest::CFakeDocument {
 public:
  void AddColumnCommand() override { ++m_nAddColumn; }
  int m_nAddColumn = 0;
};

class LabGridTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    ResetStyleSlots();
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    m_scope = std::make_unique<CMessageServiceScope>(&m_messages);
    theApp.SetActiveDocument(&m_doc);
    theApp.SetRunState(0);
    SetMode(0);
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    m_group = theDataManager.GetLiveGroup();
    m_group->RemoveAll(FALSE);
    m_frame = new wxFrame(nullptr, wxID_ANY, "table");
    m_frame->SetClientSize(800, 600);
    m_frame->Show();
    wxtest::RunLoop(20);
    CLabGrid::SetRememberedColumn(0);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    theCollectManager.SetCollectingForTest(FALSE);
    theApp.SetRunState(0);
    SetMode(0);
    if (m_frame != nullptr) m_frame->Destroy();
    wxtest::RunLoop(20);
    theDataManager.RemoveAll();
    theApp.SetActiveDocument(nullptr);
    m_scope.reset();
  }

  static void SetMode(int mode) {
    TCollectParam param = theCollectManager.GetCollectParam();
    param.nMode = mode;
    theCollectManager.SetCollectParam(&param);
  }
  CDataItem* Add(int type, const char* symbol, const std::vector<double>& values = {}) {
    CDataItem* item = new CDataItem(m_group, type);
    m_group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    item->SetDescription("");
    if (!values.empty()) item->AssignValues(values);
    return item;
  }
  CLabGrid* MakeGrid() {
    CLabGrid* grid = new CLabGrid(0);
    grid->SetOwnerPage(&m_page);
    EXPECT_TRUE(grid->Create(wxRect(0, 0, 800, 600), m_frame, 1000));
    wxtest::RunLoop(20);
    return grid;
  }
  static CSheetModel& Model(CLabGrid* grid) { return grid->GetSheet()->Model(); }
  static std::string Cell(CLabGrid* grid, LONG col, LONG row) { return Model(grid).GetText(col, row); }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& s : m_messages.GetShown()) texts.push_back(s.text);
    return texts;
  }

  wxFrame* m_frame = nullptr;
  CStubPage m_page;
  CScriptedMessages m_messages;
  std::unique_ptr<CMessageServiceScope> m_scope;
  CDocument m_doc;
  CDataGroup* m_group = nullptr;
  datatest::CStubTimeSettings m_timeSettings;
  CTimeSettingsScope m_timeScope{&m_timeSettings};
};

TEST_F(LabGridTest, ShowsAllColumnsWithMergedGroupNamesAndCaptions) {
  CDataItem* x = Add(DT_NUMBER, "X", {1, 2});
  x->SetUnit("m");
  x->SetDescription("位移");
  Add(DT_NUMBER, "Y", {3});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CLabGrid* grid = MakeGrid();
  ASSERT_EQ(grid->GetItems().size(), 4u);
  EXPECT_EQ(Model(grid).GetMaxCols(), 4);
  EXPECT_EQ(Model(grid).GetMaxRows(), 60);
  EXPECT_EQ(Cell(grid, 1, SS_HEADER), "当前");
  EXPECT_EQ(Cell(grid, 3, SS_HEADER), "历史1");
  LONG first = 0, last = 0;
  Model(grid).GetHeaderSpan(2, SS_HEADER, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(Cell(grid, 1, SS_HEADER2), "X(m) \n位移");
  EXPECT_EQ(Cell(grid, 3, 1), "1");  // the history copy, in its automatic decimals
  EXPECT_EQ(Cell(grid, 1, 1), "1");
}

TEST_F(LabGridTest, FollowsARecordingOfFourSensorsWritingOnlyTheVisibleRows) {
  CDataItem* t = Add(DT_TIME, "t");
  std::vector<CDataItem*> sensors;
  for (const char* name : {"F", "v", "p", "T"}) sensors.push_back(Add(DT_SENSOR, name));
  CLabGrid* grid = MakeGrid();
  ASSERT_EQ(grid->GetItems().size(), 5u);
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  grid->OnStartSampling();
  int rows = 0;
  for (int tick = 0; tick < 40; ++tick) {
    theDataLock.Lock();
    for (int k = 0; k < 50; ++k, ++rows) {
      t->AppendValue(rows * 0.01);
      for (std::size_t i = 0; i < sensors.size(); ++i) sensors[i]->AppendValue(rows + 0.25 * i);
    }
    theDataLock.Unlock();
    const unsigned long before = grid->GetCellWrites();
    grid->OnAppendData(rows, FALSE);
    // Never more than the window of rows around the top: 61 rows here.
    EXPECT_LE(grid->GetCellWrites() - before, 61u * 5u) << tick;
  }
  EXPECT_EQ(Model(grid).GetMaxRows(), 2000);
  std::string text;
  sensors[0]->GetText(60, text);
  EXPECT_EQ(Cell(grid, 2, 61), text);
  sensors[3]->GetText(10, text);
  EXPECT_EQ(Cell(grid, 5, 11), text);
  EXPECT_EQ(Cell(grid, 2, 62), "");  // below the window: not written
  EXPECT_EQ(Cell(grid, 2, 1500), "");
  EXPECT_EQ(Model(grid).GetRowUserData(1) & kTableRowFilled, 0u);  // rewritten next tick

  // After the recording the next fill writes the rows once and marks them.
  theCollectManager.SetCollectingForTest(FALSE);
  theApp.SetRunState(0);
  grid->FillVisibleRows();
  EXPECT_EQ(Model(grid).GetRowUserData(1) & kTableRowFilled, kTableRowFilled);
  const unsigned long before = grid->GetCellWrites();
  grid->FillVisibleRows();
  EXPECT_EQ(grid->GetCellWrites(), before);
  // Scrolling far down writes the rows there.
  Model(grid).SetTopLeft(1, 1500);
  grid->FillVisibleRows();
  sensors[0]->GetText(1499, text);
  EXPECT_EQ(Cell(grid, 2, 1500), text);
  EXPECT_EQ(Cell(grid, 2, 1479), "");
  // Printing fills everything.
  grid->FillAllCells();
  sensors[0]->GetText(999, text);
  EXPECT_EQ(Cell(grid, 2, 1000), text);
}

// A replay of the table's group, 100 rows a step: the window of rows around
// the top shows the rows that are due and nothing after them, also where it
// was scrolled away while rows came due and back again; the end shows all.
TEST_F(LabGridTest, ReplayShowsTheDueRowsAlsoAfterScrolling) {
  std::vector<double> times, forces;
  for (int i = 0; i < 3000; ++i) {
    times.push_back(i * 0.01);
    forces.push_back(i * 0.5);
  }
  CDataItem* t = Add(DT_NUMBER, "t", times);
  CDataItem* f = Add(DT_NUMBER, "F", forces);
  CLabGrid* grid = MakeGrid();
  ASSERT_EQ(Model(grid).GetMaxRows(), 3000);
  auto text = [](CDataItem* item, int row) {
    std::string s;
    item->GetText(row, s);
    return s;
  };
  // The top row becomes `top` (from 1), and the sheet fills what came into
  // view, as on scrolling: rows top - 20 .. top + 59 (from 0).
  auto scroll = [&](LONG top) {
    Model(grid).SetTopLeft(1, top);
    grid->FillVisibleRows();
  };
  // Rows first .. last (from 0) of both columns: shown when due, else empty.
  auto expectRows = [&](int first, int last, int shownLast) {
    for (int r = first; r <= last; ++r)
      for (CDataItem* item : {t, f}) {
        const LONG col = item == t ? 1 : 2;
        ASSERT_EQ(Cell(grid, col, r + 1), r <= shownLast ? text(item, r) : "") << "row " << r << " at " << shownLast;
      }
  };
  theApp.SetRunState(2);
  grid->OnReplayGroup(m_group);
  EXPECT_TRUE(grid->IsReplayingGroup());
  expectRows(0, 60, -1);
  long last = -1;
  auto step = [&](long to) {
    grid->OnReplayStep(m_group, last, to);
    last = to;
  };

  step(30);
  expectRows(0, 60, 30);
  step(30);  // no row due
  expectRows(0, 60, 30);
  step(299);
  expectRows(0, 60, 299);
  // Scrolled down while rows 481 .. 560 are not due: the fill leaves them
  // empty; they show as they come due.
  scroll(501);
  expectRows(481, 560, 299);
  step(499);
  expectRows(481, 560, 499);
  step(519);
  expectRows(481, 560, 519);
  // Back to the top, the rows below come due out of sight; scrolled there
  // again they show.
  scroll(1);
  expectRows(0, 60, 519);
  const unsigned long before = grid->GetCellWrites();
  step(899);
  EXPECT_EQ(grid->GetCellWrites(), before);  // nothing due in the window
  scroll(501);
  expectRows(481, 560, 899);
  scroll(1001);
  expectRows(981, 1060, 899);
  step(1019);
  expectRows(981, 1060, 1019);

  // The end: every row of the window, then of the table, shows its text.
  theApp.SetRunState(0);
  grid->OnReplayGroup(nullptr);
  EXPECT_FALSE(grid->IsReplayingGroup());
  expectRows(981, 1060, 2999);
  scroll(2901);
  expectRows(2881, 2960, 2999);
}

// Many columns of many rows, as after recorded groups are kept: making the
// table, showing one more column and a change of one column's values each
// write the rows around the top once, of the columns they concern; the
// sheet keeps the texts of about those rows wherever the table was
// scrolled, and printing's fill is given back at the next scroll.
TEST_F(LabGridTest, WritesAndKeepsTheRowsAroundTheTopOfTheColumnsConcerned) {
  constexpr int kRows = 3000, kWindow = 61;  // rows 1 .. 61 around the top row 1
  std::vector<double> values(kRows);
  for (int i = 0; i < kRows; ++i) values[static_cast<std::size_t>(i)] = i * 0.5;
  auto text = [](CDataItem* item, int row) {
    std::string s;
    item->GetText(row, s);
    return s;
  };
  for (int columns : {4, 40}) {
    SCOPED_TRACE(testing::Message() << columns << " columns");
    m_group->RemoveAll(FALSE);
    std::vector<CDataItem*> items;
    for (int c = 0; c < columns; ++c) {
      std::string symbol = "X";
      symbol += std::to_string(c);
      items.push_back(Add(DT_NUMBER, symbol.c_str(), values));
    }
    CLabGrid* grid = new CLabGrid(0);
    grid->SetOwnerPage(&m_page);
    ASSERT_TRUE(grid->Create(wxRect(0, 0, 800, 600), m_frame, 1000));
    CSheetModel& m = Model(grid);
    EXPECT_EQ(grid->GetCellWrites(), static_cast<unsigned long>(kWindow * columns));
    EXPECT_EQ(Cell(grid, columns, kWindow), text(items.back(), kWindow - 1));
    EXPECT_EQ(Cell(grid, columns, kWindow + 1), "");
    // Room for a page or so of rows per column, not for 3000.
    const std::size_t bound = static_cast<std::size_t>(columns + 1) * 200u;
    EXPECT_LE(m.GetCellSlotCount(), bound);

    unsigned long before = grid->GetCellWrites();
    CDataItem* more = Add(DT_NUMBER, "M", values);
    grid->ShowItem(more, TRUE);
    EXPECT_EQ(grid->GetCellWrites() - before, static_cast<unsigned long>(kWindow));
    EXPECT_EQ(Cell(grid, columns + 1, 1), text(more, 0));
    EXPECT_EQ(Cell(grid, 1, kWindow), text(items[0], kWindow - 1));

    before = grid->GetCellWrites();
    items[1]->GetDataType()->SetValueAt(items[1], 5, 1234.5);
    EXPECT_EQ(grid->GetCellWrites() - before, 1u);
    EXPECT_EQ(Cell(grid, 2, 6), text(items[1], 5));

    for (LONG top : {1500, 2900, 700, 1}) {
      m.SetTopLeft(1, top);
      grid->FillVisibleRows();
      EXPECT_EQ(Cell(grid, 1, top), text(items[0], static_cast<int>(top - 1))) << top;
      EXPECT_LE(m.GetCellSlotCount(), bound) << top;
    }
    EXPECT_EQ(Cell(grid, 1, 1500), "");  // given back when the top moved on
    grid->FillAllCells();
    EXPECT_EQ(Cell(grid, columns + 1, 2000), text(more, 1999));
    m.SetTopLeft(1, 300);
    grid->FillVisibleRows();
    EXPECT_LE(m.GetCellSlotCount(), bound);
    EXPECT_EQ(Cell(grid, 1, 300), text(items[0], 299));
    EXPECT_EQ(Cell(grid, 1, 2000), "");
    grid->Destroy();
    wxtest::RunLoop(20);
  }
}

// Copy takes what the selected rows hold, also where the table never
// showed them.
TEST_F(LabGridTest, CopyHoldsTheRowsOutOfView) {
  std::vector<double> values(3000);
  for (int i = 0; i < 3000; ++i) values[static_cast<std::size_t>(i)] = i * 0.5;
  CDataItem* x = Add(DT_NUMBER, "X", values);
  CLabGrid* grid = MakeGrid();
  Model(grid).SetSelection(TSheetBlock{1, 1999, 1, 2001});
  grid->Copy();
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject data;
  EXPECT_TRUE(wxTheClipboard->GetData(data));
  wxTheClipboard->Close();
  std::string expected, line;
  for (int row = 1998; row <= 2000; ++row) {
    x->GetText(row, line);
    expected += line + "\n";
  }
  EXPECT_EQ(data.GetText().utf8_string(), expected);
}

TEST_F(LabGridTest, TypedEditAndPasteReachTheColumnsAndAreRefusedDuringFastAcquisition) {
  CDataItem* x = Add(DT_NUMBER, "X", {1, 2, 3});
  CDataItem* y = Add(DT_NUMBER, "Y", {4, 5, 6});
  CLabGrid* grid = MakeGrid();
  Model(grid).SetText(1, 2, "7.5");
  EXPECT_EQ(grid->CommitCellText(1, 2), 0);
  EXPECT_DOUBLE_EQ(x->GetValue(1), 7.5);
  EXPECT_EQ(Cell(grid, 1, 2), "7.5");
  EXPECT_TRUE(m_doc.m_bModified);

  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("10\t20\n30\t40\n50\t60\n"));
  wxTheClipboard->Close();
  Model(grid).SetActiveCell(1, 3);
  Model(grid).ClearSelection();
  grid->Paste();
  EXPECT_EQ(x->GetCount(), 5);
  EXPECT_DOUBLE_EQ(x->GetValue(2), 10);
  EXPECT_DOUBLE_EQ(y->GetValue(3), 40);
  EXPECT_DOUBLE_EQ(y->GetValue(4), 60);

  // Trigger mode while recording: the edit and the whole paste are refused.
  SetMode(1);
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  Model(grid).SetActiveCell(1, 1);
  grid->Paste();
  EXPECT_DOUBLE_EQ(x->GetValue(0), 1);
  EXPECT_DOUBLE_EQ(y->GetValue(0), 4);
  Model(grid).SetText(2, 1, "9");
  EXPECT_NE(grid->CommitCellText(2, 1), 0);
  EXPECT_DOUBLE_EQ(y->GetValue(0), 4);
  EXPECT_EQ(Shown(), (std::vector<std::string>{LoadStr(IDS_TABLE_EDIT_FAST), LoadStr(IDS_TABLE_EDIT_FAST)}));
  // Manual mode while recording: stored.
  SetMode(2);
  Model(grid).SetText(2, 1, "9");
  EXPECT_EQ(grid->CommitCellText(2, 1), 0);
  EXPECT_DOUBLE_EQ(y->GetValue(0), 9);
}

// A column holds the rows 0 to MAX_DATA_COUNT: a paste running past them is
// cut there with one message, the table keeps no row its columns do not
// hold, and a value typed past them is refused with the same message.
TEST_F(LabGridTest, PasteAndEntryPastTheRowLimitAreCutThereWithAMessage) {
  CDataItem* x = Add(DT_NUMBER, "X", {1, 2, 3});
  CLabGrid* grid = MakeGrid();
  const int held = MAX_DATA_COUNT + 1;
  std::string lines;
  for (int i = 0; i < held + 500; ++i) lines += std::to_string(i % 97) + "\n";
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject(lines));
  wxTheClipboard->Close();
  Model(grid).SetActiveCell(1, 1);
  Model(grid).ClearSelection();
  grid->Paste();
  wxtest::RunLoop(5);
  EXPECT_EQ(x->GetCount(), held);
  EXPECT_DOUBLE_EQ(x->GetValue(held - 1), (held - 1) % 97);
  EXPECT_LE(Model(grid).GetMaxRows(), held);
  EXPECT_EQ(Cell(grid, 1, held + 1), "");
  const std::string cut = FormatString(LoadStr(IDS_TABLE_ROWS_CUT).c_str(), held);
  EXPECT_EQ(Shown(), (std::vector<std::string>{cut}));

  // Typed into the last row held: stored, and no row below it is offered.
  Model(grid).SetText(1, held, "5");
  EXPECT_EQ(grid->CommitCellText(1, held), 0);
  EXPECT_DOUBLE_EQ(x->GetValue(held - 1), 5);
  EXPECT_LE(Model(grid).GetMaxRows(), held);
  // Typed past it: refused with the message; the column stays as it was.
  Model(grid).SetMaxRows(held + 1);
  Model(grid).SetText(1, held + 1, "6");
  EXPECT_NE(grid->CommitCellText(1, held + 1), 0);
  EXPECT_EQ(x->GetCount(), held);
  EXPECT_EQ(Shown(), (std::vector<std::string>{cut, cut}));
}

// A cell takes 50 characters: a longer pasted text is cut there with one
// message for the paste; whatever the cell holds reaches the column whole.
TEST_F(LabGridTest, LongTextsAreKeptWholeUpToTheCellsLengthAndACutIsTold) {
  CDataItem* t = Add(DT_TEXT, "T");
  CLabGrid* grid = MakeGrid();
  // Fifty characters of three bytes each: more than any fixed byte buffer.
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "\xE6\xB5\x8B";
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(fifty + "xyz\nshort\n" + fifty + "\n")));
  wxTheClipboard->Close();
  Model(grid).SetActiveCell(1, 1);
  Model(grid).ClearSelection();
  grid->Paste();
  std::string text;
  t->GetText(0, text);
  EXPECT_EQ(text, fifty);
  t->GetText(1, text);
  EXPECT_EQ(text, "short");
  t->GetText(2, text);
  EXPECT_EQ(text, fifty);
  EXPECT_EQ(Cell(grid, 1, 1), fifty);
  EXPECT_EQ(Shown(), (std::vector<std::string>{FormatString(LoadStr(IDS_TABLE_TEXT_CUT).c_str(), 50)}));

  // Nothing more is cut on the way from the cell to the column.
  const std::string longer = fifty + fifty;
  Model(grid).SetText(1, 4, longer);
  EXPECT_EQ(grid->CommitCellText(1, 4), 0);
  t->GetText(3, text);
  EXPECT_EQ(text, longer);
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(LabGridTest, CellCommandsChangeTheColumns) {
  CDataItem* a = Add(DT_NUMBER, "A", {1, 2, 3, 4, 5});
  CDataItem* b = Add(DT_NUMBER, "B", {6, 7});
  CLabGrid* grid = MakeGrid();
  CSheetModel& m = Model(grid);

  // Deleting rows 2 … 4 over a short column: it loses only what it has.
  m.SetSelection(TSheetBlock{1, 2, 2, 4});
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_DELETECELLS));
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 5}));
  EXPECT_EQ(b->GetValues(), (std::vector<double>{6}));
  EXPECT_EQ(Cell(grid, 1, 2), "5");
  EXPECT_EQ(Cell(grid, 1, 3), "");
  // Insert and clear.
  m.SetSelection(TSheetBlock{1, 1, 2, 1});
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_INSERTROW));
  EXPECT_EQ(a->GetCount(), 3);
  EXPECT_TRUE(IsMissingValue(a->GetValue(0)));
  EXPECT_DOUBLE_EQ(b->GetValue(1), 6);
  m.SetSelection(TSheetBlock{1, 2, 1, 2});
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_CLEARCELLS));
  EXPECT_TRUE(IsMissingValue(a->GetValue(1)));

  // A formula column in the block keeps its values.
  CDataItem* f = Add(DT_EXPR, "f");
  grid->ShowItem(f, TRUE);
  ASSERT_EQ(grid->GetItems().size(), 3u);
  m.SetSelection(TSheetBlock{1, 1, 3, 1});
  grid->ExecuteCommand(ID_GRID_DELETECELLS);
  EXPECT_EQ(a->GetCount(), 2);
}

// A formula column shows what its formula makes of its sources: inserting,
// clearing, pasting, typing and storing a sum leave it to its formula.
TEST_F(LabGridTest, CellCommandsLeaveFormulaColumnsToTheirFormula) {
  CDataItem* a = Add(DT_NUMBER, "A", {1, 2, 3});
  CDataItem* f = Add(DT_EXPR, "F");
  std::string error;
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "\"A\"*10", &error)) << error;
  ASSERT_EQ(f->GetValues(), (std::vector<double>{10, 20, 30}));
  CLabGrid* grid = MakeGrid();
  CSheetModel& m = Model(grid);
  const double M = MISSING_VALUE;

  // "插入行" over both columns at row 1: the source's new row is the
  // formula's new row, each row still showing F = 10 × A.
  m.SetSelection(TSheetBlock{1, 1, 2, 1});
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_INSERTROW));
  EXPECT_EQ(a->GetValues(), (std::vector<double>{M, 1, 2, 3}));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, 20, 30}));
  EXPECT_EQ(Cell(grid, 1, 2), "1");
  EXPECT_EQ(Cell(grid, 2, 2), "10");
  // The formula column alone: nothing to insert into.
  m.SetSelection(TSheetBlock{2, 2, 2, 2});
  grid->ExecuteCommand(ID_GRID_INSERTROW);
  EXPECT_EQ(a->GetValues(), (std::vector<double>{M, 1, 2, 3}));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, 20, 30}));

  // Clearing its cell keeps the formula's value; clearing the source's
  // cell too leaves the formula nothing to compute there.
  m.SetSelection(TSheetBlock{2, 2, 2, 2});
  grid->ExecuteCommand(ID_GRID_CLEARCELLS);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, 20, 30}));
  EXPECT_EQ(Cell(grid, 2, 2), "10");
  m.SetSelection(TSheetBlock{1, 3, 2, 3});
  grid->ExecuteCommand(ID_GRID_CLEARCELLS);
  EXPECT_EQ(a->GetValues(), (std::vector<double>{M, 1, M, 3}));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, M, 30}));

  // A sum over the formula column with an empty cell below: the result
  // is told, not offered for storing there.
  m_messages.Answer(IDYES);
  m.SetSelection(TSheetBlock{2, 1, 2, 4});
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_SUM));
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, "对选择区域(2个有效格子)求和的结果是: 40.");
  EXPECT_EQ(m_messages.GetShown()[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, M, 30}));

  // A text that reaches its cell (a paste, an edit) is refused (the sheet
  // then gives the cell its old text back).
  m.SetText(2, 2, "5");
  EXPECT_NE(grid->CommitCellText(2, 2), 0);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, M, 30}));
  // The number column beside it takes its text, and the formula follows.
  m.SetText(1, 3, "7");
  EXPECT_EQ(grid->CommitCellText(1, 3), 0);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{M, 10, 70, 30}));
  EXPECT_EQ(Cell(grid, 2, 3), "70");
}

// The Delete key is an edit of the block: the cells a user may type into
// become empty; locked columns and formula columns keep theirs, and during
// fast acquisition nothing changes (590).
TEST_F(LabGridTest, DeleteKeyEmptiesTheCellsOfTheBlockThatMayBeEdited) {
  CDataItem* a = Add(DT_NUMBER, "A", {1, 2, 3});
  CDataItem* locked = Add(DT_NUMBER, "L", {4, 5, 6});
  locked->SetLocked(TRUE);
  CDataItem* f = Add(DT_EXPR, "F");
  std::string error;
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "\"A\"+\"L\"", &error)) << error;
  CLabGrid* grid = MakeGrid();
  CSheetGrid* sheet = grid->GetSheet();
  auto pressDelete = [&] {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(sheet);
    sheet->GetEventHandler()->ProcessEvent(key);
  };
  const double M = MISSING_VALUE;
  Model(grid).SetActiveCell(1, 2);
  Model(grid).SetSelection(TSheetBlock{1, 2, 3, 3});
  pressDelete();
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, M, M}));
  EXPECT_EQ(locked->GetValues(), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(f->GetValues(), (std::vector<double>{5, M, M}));
  EXPECT_FALSE(sheet->IsCellEditControlEnabled());
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_TRUE(m_doc.m_bModified);

  SetMode(0);
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  Model(grid).SetSelection(TSheetBlock{1, 1, 1, 1});
  pressDelete();
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, M, M}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{LoadStr(IDS_TABLE_EDIT_FAST)}));
}

TEST_F(LabGridTest, StatisticsOfferToStoreTheResultBelowTheBlock) {
  CDataItem* a = Add(DT_NUMBER, "A", {1, 2, MISSING_VALUE});
  CLabGrid* grid = MakeGrid();
  Model(grid).SetSelection(TSheetBlock{1, 1, 1, 3});
  m_messages.Answer(IDYES);
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_SUM));
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text,
            "对选择区域(2个有效格子)求和的结果是: 3.\n你可以把此值添加到后面的空格子，请问是否添加？");
  EXPECT_EQ(m_messages.GetShown()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(a->GetCount(), 4);
  EXPECT_DOUBLE_EQ(a->GetValue(3), 3);

  m_messages.Clear();
  Model(grid).SetSelection(TSheetBlock{1, 1, 1, 4});  // row 5 is past the end: missing too
  m_messages.Answer(IDNO);
  grid->ExecuteCommand(ID_GRID_MAX);
  EXPECT_EQ(a->GetCount(), 4);
  m_messages.Clear();
  Model(grid).SetSelection(TSheetBlock{1, 3, 1, 3});  // only the empty cell
  grid->ExecuteCommand(ID_GRID_MIN);
  EXPECT_EQ(Shown(), (std::vector<std::string>{LoadStr(IDS_TABLE_STAT_NONE)}));
}

TEST_F(LabGridTest, PendulumPeriodOfTheLiveGroup) {
  datatest::CStubSensor gate;
  gate.m_nType = 2;
  CDataItem* t = Add(DT_TIME, "t", {0, 1, 2, 3, 4, 5});
  CDataItem* s = Add(DT_SENSOR, "G", {0, 1, 0, 1, 0, 1});
  s->BindSensor(&gate);
  CLabGrid* grid = MakeGrid();
  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_PENDULUM));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"单摆周期是: 4.0000秒."}));
  s->BindSensor(nullptr);
  (void)t;
}

TEST_F(LabGridTest, MovingColumnsAndTheMenusGreying) {
  CDataItem* a = Add(DT_NUMBER, "A", {1});
  CDataItem* b = Add(DT_NUMBER, "B", {2});
  CDataItem* c = Add(DT_TEXT, "C");
  CLabGrid* grid = MakeGrid();
  CSheetModel& m = Model(grid);
  m.SetSelection(TSheetBlock{3, 1, 3, 1});
  grid->ExecuteCommand(ID_GRID_MOVELEFT);
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{a, c, b}));
  TSheetBlock sel;
  ASSERT_TRUE(m.GetSelection(sel));
  EXPECT_EQ(sel.col1, 2);
  EXPECT_EQ(Cell(grid, 3, 1), "2");
  EXPECT_EQ(Cell(grid, 2, SS_HEADER2), "C");
  m.SetSelection(TSheetBlock{1, 1, 1, 1});
  grid->ExecuteCommand(ID_GRID_MOVELEFT);
  grid->ExecuteCommand(ID_GRID_MOVERIGHT);
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{c, a, b}));
  m.SetSelection(TSheetBlock{3, 1, 3, 1});
  grid->ExecuteCommand(ID_GRID_MOVERIGHT);
  EXPECT_EQ(Shown(), (std::vector<std::string>{LoadStr(IDS_TABLE_MOVE_FIRST), LoadStr(IDS_TABLE_MOVE_LAST)}));

  // "生成数据" needs a remembered number column.
  std::unique_ptr<wxMenu> menu(grid->MakeContextMenu());
  EXPECT_FALSE(menu->FindItem(CLabWnd::ToMenuItemId(ID_GRID_GENERATE))->IsEnabled());
  CLabGrid::SetRememberedColumn(2);  // A
  menu.reset(grid->MakeContextMenu());
  EXPECT_TRUE(menu->FindItem(CLabWnd::ToMenuItemId(ID_GRID_GENERATE))->IsEnabled());
  EXPECT_TRUE(menu->FindItem(CLabWnd::ToMenuItemId(ID_GRID_ADDCOLUMN))->IsEnabled());
  CLabGrid::SetRememberedColumn(1);  // the text column
  menu.reset(grid->MakeContextMenu());
  EXPECT_FALSE(menu->FindItem(CLabWnd::ToMenuItemId(ID_GRID_GENERATE))->IsEnabled());
  // Fast acquisition greys the add-column item with the base's items.
  theCollectManager.SetCollectingForTest(TRUE);
  theApp.SetRunState(1);
  menu.reset(grid->MakeContextMenu());
  for (UINT id : {ID_GRID_ADDCOLUMN, ID_LAB_DELETE, ID_LAB_COPY, ID_LAB_PASTE, ID_GRID_DELETECELLS})
    EXPECT_FALSE(menu->FindItem(CLabWnd::ToMenuItemId(id))->IsEnabled()) << id;
  theCollectManager.SetCollectingForTest(FALSE);
  theApp.SetRunState(0);

  EXPECT_TRUE(grid->ExecuteCommand(ID_GRID_ADDCOLUMN));
  EXPECT_EQ(m_doc.m_nAddColumn, 1);
  EXPECT_TRUE(grid->ExecuteCommand(ID_LAB_PRINTGRID));
  EXPECT_TRUE(grid->ExecuteCommand(ID_LAB_PREVIEWGRID));
  EXPECT_EQ(m_page.m_commands, (std::vector<UINT>{32794, 32791}));
}

TEST_F(LabGridTest, ShowItemPutsATextColumnBeforeTheNumbersAndFollowsRemoval) {
  CDataItem* x = Add(DT_NUMBER, "X", {1});
  CDataItem* y = Add(DT_NUMBER, "Y", {2});
  CDataItem* note = Add(DT_TEXT, "N");
  CLabGrid* grid = MakeGrid();
  grid->ShowItem(note, FALSE);
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{x, y}));
  grid->ShowItem(note, TRUE);
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{note, x, y}));
  EXPECT_EQ(Cell(grid, 2, 1), "1");
  EXPECT_EQ(Cell(grid, 1, SS_HEADER2), "N");
  m_group->RemoveItem(x, TRUE);
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{note, y}));
  EXPECT_EQ(Model(grid).GetMaxCols(), 2);
  EXPECT_EQ(Cell(grid, 2, 1), "2");
}

TEST_F(LabGridTest, ExportReadsBack) {
  CDataItem* x = Add(DT_NUMBER, "X", {1, 2, 3, 4, 5});
  Add(DT_NUMBER, "Y", {1, 2, 3});
  CLabGrid* grid = MakeGrid();
  const std::string path = testing::TempDir() + "lab_grid_export.xls";
  std::remove(path.c_str());
  ASSERT_TRUE(grid->ExportToFile(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, TableExportBytes(grid->GetItems()));
  EXPECT_NE(bytes.find("\r\n5\t5\t\r\n"), std::string::npos);
  std::remove(path.c_str());
  (void)x;
}

// The export's file dialog starts with the experiment's name. A pattern
// given as the name ("*.xls", which filters on another system) writes
// nothing and the dialog comes again; so does a typed name that the added
// ".xls" makes an existing file's, when the user does not replace it.
TEST_F(LabGridTest, ExportStartsWithTheExperimentsNameAndWritesNoPattern) {
  namespace fs = std::filesystem;
  std::string dir = testing::TempDir() + "grid-export-XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  // A desktop with a program for ".xls" files, or the export is refused.
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::ofstream(dir + "/mimeapps.list") << "[Default Applications]\napplication/vnd.ms-excel=sheet.desktop\n";
  std::ofstream(dir + "/old.xls") << "keep";

  Add(DT_NUMBER, "X", {1, 2, 3});
  CLabGrid* grid = MakeGrid();
  m_page.m_title = "单摆.kavo";
  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<std::string> answers = {dir + "/*.xls", dir + "/old", dir + "/new"};
  SetTableExportDialog([&](const std::string& folder, const std::string& name) {
    asked.emplace_back(folder, name);
    return asked.size() <= answers.size() ? answers[asked.size() - 1] : std::string();
  });
  m_messages.Answer(IDOK);
  m_messages.Answer(IDNO);  // old.xls is not replaced
  grid->ExportToExcel();
  SetTableExportDialog(nullptr);
  if (oldConfig != nullptr)
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");

  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                       {"", "单摆.xls"}, {dir, "单摆.xls"}, {dir, "old.xls"}}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{FormatString(LoadStr(IDS_TABLE_EXPORT_PATTERN).c_str(), "*.xls"),
                                               FormatString(LoadStr(IDS_TABLE_EXPORT_REPLACE).c_str(), "old.xls")}));
  EXPECT_FALSE(fs::exists(dir + "/*.xls"));
  std::ifstream old(dir + "/old.xls", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()), "keep");
  std::ifstream made(dir + "/new.xls", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()),
            TableExportBytes(grid->GetItems()));
  fs::remove_all(dir);
}

TEST_F(LabGridTest, PrintsIntoABitmapAndPreviewsItsPages) {
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back(i * 1.5);
  Add(DT_NUMBER, "X", values);
  Add(DT_NUMBER, "Y", values);
  CLabGrid* grid = MakeGrid();
  grid->FillAllCells();
  EXPECT_EQ(Cell(grid, 1, 200), "298.5");

  wxBitmap bitmap(400, 560);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    ASSERT_TRUE(grid->GetSheet()->PrintPage(dc, 1, wxRect(0, 0, 400, 560)));
  }
  const wxImage image = bitmap.ConvertToImage();
  int dark = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) dark += image.GetRed(x, y) < 128;
  EXPECT_GT(dark, 500);

  CSpreadPreviewView* view = new CSpreadPreviewView;
  std::vector<std::string> status;
  int closed = 0;
  ASSERT_TRUE(view->Create(
      m_frame, grid, [&closed](CSpreadPreviewView* v) { ++closed; v->Hide(); },
      [&status](const std::string& s) { status.push_back(s); }));
  view->SetSize(m_frame->GetClientSize());
  wxtest::RunLoop(20);
  const LONG pages = view->GetState().nPageCount;
  EXPECT_GE(pages, 4);
  EXPECT_EQ(pages, grid->GetSheet()->GetPrintPageCount());
  TSheetPrintOptions options;
  grid->GetSheet()->GetPrintOptions(options);
  EXPECT_DOUBLE_EQ(options.marginLeft, 0.5);
  EXPECT_FALSE(options.printColor);
  EXPECT_EQ(status.back(), "第 1 页");
  EXPECT_TRUE(view->GetButton(ID_PREVIEW_NUMPAGE)->IsEnabled());
  EXPECT_FALSE(view->GetButton(ID_PREVIEW_PREV)->IsEnabled());

  view->ExecuteCommand(ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(view->GetPreview()->GetPageViewType(), SPV_VIEW_MULTIPLE);
  EXPECT_EQ(view->GetPreview()->GetLastPageShown(), 2);
  EXPECT_EQ(view->GetButton(ID_PREVIEW_NUMPAGE)->GetLabel(), wxString::FromUTF8("单页(&O)"));
  EXPECT_EQ(status.back(), "第 1-2 页");
  view->ExecuteCommand(ID_PREVIEW_NEXT);
  EXPECT_EQ(view->GetPreview()->GetPageCurrent(), 2);
  EXPECT_EQ(status.back(), "第 2-3 页");
  view->ExecuteCommand(ID_PREVIEW_ZOOMIN);
  EXPECT_FALSE(view->GetButton(ID_PREVIEW_ZOOMIN)->IsEnabled());
  EXPECT_TRUE(view->GetButton(ID_PREVIEW_ZOOMOUT)->IsEnabled());
  EXPECT_EQ(view->GetPreview()->GetPageViewType(), SPV_VIEW_PERCENT);
  view->ExecuteCommand(ID_PREVIEW_ZOOMOUT);
  EXPECT_EQ(view->GetPreview()->GetPageViewType(), SPV_VIEW_PAGE);
  view->ExecuteCommand(ID_PREVIEW_PRINT);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(m_page.m_commands, (std::vector<UINT>{32794}));

  // No table: no preview.
  CSpreadPreviewView none;
  EXPECT_FALSE(none.Create(m_frame, nullptr, {}));
}

TEST_F(LabGridTest, RecordRestoresColumnsAndWidths) {
  Add(DT_NUMBER, "A", {1});
  Add(DT_NUMBER, "B", {2});
  Add(DT_NUMBER, "C", {3});
  Add(DT_NUMBER, "D", {4});
  CLabGrid* grid = MakeGrid();
  grid->ShowItem(m_group->GetItem(1), FALSE);
  Model(grid).SetColWidth(1, 91);
  Model(grid).SetColWidth(3, 133);
  CArchive out;
  grid->Serialize(out);
  const std::vector<BYTE> bytes = out.GetBuffer();

  CLabGrid* back = new CLabGrid(0);
  CArchive in(bytes.data(), bytes.size());
  back->Serialize(in);
  EXPECT_EQ(back->GetItems(), grid->GetItems());
  back->SetOwnerPage(&m_page);
  ASSERT_TRUE(back->Create(wxRect(0, 0, 400, 300), m_frame, 1001));
  EXPECT_EQ(Model(back).GetMaxCols(), 3);
  EXPECT_DOUBLE_EQ(Model(back).GetColWidth(1), 91);
  EXPECT_DOUBLE_EQ(Model(back).GetColWidth(3), 133);
  EXPECT_EQ(Cell(back, 3, 1), "4");
}

}  // namespace

namespace {

TEST_F(LabGridTest, OptionsDialogShowsAndHidesTheTickedColumns) {
  CDataItem* x = Add(DT_NUMBER, "X", {1});
  CDataItem* y = Add(DT_NUMBER, "Y", {2});
  CDataItem* z = Add(DT_NUMBER, "Z", {3});
  CLabGrid* grid = MakeGrid();
  grid->ShowItem(y, FALSE);
  {
    CLabGridDlg dialog(grid, m_frame);
    CDataManagerTreeCtrl* tree = dialog.GetTree();
    EXPECT_TRUE(tree->IsItemChecked(x));
    EXPECT_FALSE(tree->IsItemChecked(y));
    EXPECT_TRUE(tree->IsItemChecked(z));
    // Cancel: nothing changes.
  }
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{x, z}));
  CLabGridDlg dialog(grid, m_frame);
  CDataManagerTreeCtrl* tree = dialog.GetTree();
  tree->SetNodeChecked(tree->FindItemNode(x), false);
  tree->SetNodeChecked(tree->FindItemNode(y), true);
  dialog.Show();
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  dialog.OnOK(ok);
  // Y comes back at its place among the shown columns.
  EXPECT_EQ(grid->GetItems(), (std::vector<CDataItem*>{y, z}));
  EXPECT_EQ(Model(grid).GetText(1, 1), "2");
  EXPECT_TRUE(m_doc.m_bModified);
}

// A damaged chart.kcfg or table.kcfg leaves the window with the defaults and
// puts a line in the log naming the file and the line, as each window is
// made (the load's result was dropped). The settings paths are moved to
// files of this test through the English string table: the program folder
// is the test program's, and the log takes each reason only once a process.
TEST_F(LabGridTest, DamagedDisplaySettingsFilesAreLoggedWhenAWindowIsMade) {
  TempDir dir;
  SetProfilePath(dir / "vantrel.ini");
  WriteProfileString("Log", "FileName", dir / "zub.log");
  theSyslog.Open();
  const std::string chartText = LoadStr(IDS_CHART_SETTINGS_FILE);
  const std::string tableText = LoadStr(IDS_TABLE_SETTINGS_FILE);
  // From the program folder up to the root, then down to the test's folder.
  std::string up = "/";
  for (int i = 0; i < 64; ++i) up += "../";
  up += dir.path().substr(1);
  WriteFileBytes(dir / "strings.txt", "148\t" + up + "/chart.kcfg\n147\t" + up + "/table.kcfg\n");
  ASSERT_EQ(LoadEnglishStrings(dir / "strings.txt"), 2);
  WriteFileBytes(dir / "chart.kcfg", "[grid]\nx\n");
  WriteFileBytes(dir / "table.kcfg", "no settings\n");

  CLabChart* chart = new CLabChart(0);
  chart->SetOwnerPage(&m_page);
  EXPECT_TRUE(chart->Create(wxRect(0, 0, 400, 300), m_frame, 1001));
  MakeGrid();
  theSyslog.Flush();
  const std::string log = ReadFileBytes(dir / "zub.log");
  theSyslog.Close();
  SetProfilePath(std::string());
  // The texts as they were, their backslashes escaped as the table reads them.
  auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  };
  WriteFileBytes(dir / "strings.txt", "148\t" + escaped(chartText) + "\n147\t" + escaped(tableText) + "\n");
  LoadEnglishStrings(dir / "strings.txt");
  EXPECT_EQ(LoadStr(IDS_CHART_SETTINGS_FILE), chartText);
  EXPECT_EQ(LoadStr(IDS_TABLE_SETTINGS_FILE), tableText);

  EXPECT_NE(log.find(dir.path().substr(1) + "/chart.kcfg: line 2"), std::string::npos) << log;
  EXPECT_NE(log.find(dir.path().substr(1) + "/table.kcfg: line 1"), std::string::npos) << log;
}

}  // namespace
