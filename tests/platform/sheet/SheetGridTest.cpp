// The spreadsheet control in a real window (run under xvfb-run): 40000 rows
// scrolled to the end and back with their visible-cells notices, typed edits
// reaching the owner, copy and a paste the owner refuses in part, the two
// header rows drawn with merged neighbours, printing into a bitmap and the
// preview's pages.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/sheet/SheetGrid.h"
#include "platform/sheet/SheetPreview.h"
#include "support/WxTestEnv.h"
#include "vantrel_source_dir.h"

namespace {

// The toolkit through the shared start: without a display every test here
// is skipped with the reason.
void StartWindowSide() {
  static bool handlers = false;
  if (handlers) return;
  handlers = true;
  wxInitAllImageHandlers();
}

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

// Counts pixels in `r` darker than mid grey (text, lines).
int DarkPixels(const wxImage& img, const wxRect& r) {
  int n = 0;
  for (int y = std::max(0, r.y); y < std::min(img.GetHeight(), r.GetBottom() + 1); ++y)
    for (int x = std::max(0, r.x); x < std::min(img.GetWidth(), r.GetRight() + 1); ++x)
      n += img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 3 * 110;
  return n;
}

// An owner like the table window: it fills the rows that come into view
// (row user word bit 0 for "filled"), switches edit mode on with Enter and
// answers commits; unless told otherwise it cancels edits started by a
// typed character, and it may take keys.
class Owner : public ISheetOwner {
 public:
  struct Note {
    UINT message;
    LONG col, row;
    std::string text;  // the cell's text when the notice came
  };

  LRESULT OnSheetNotify(UINT message, LPARAM lParam) override {
    if (message == SSM_KEYDOWN) {
      keys.push_back(static_cast<LONG>(lParam));
      if (lParam == SS_VK_RETURN && !grid->Model().GetEditMode()) grid->Model().SetEditMode(TRUE);
      return takeKey && takeKey(static_cast<LONG>(lParam)) ? 1 : 0;
    }
    if (message == SSM_EDITSTART) {
      auto* start = reinterpret_cast<TSheetEditStart*>(lParam);
      starts.push_back(*start);
      if (start->how == SS_EDIT_BY_KEY && !allowTyping) start->cancel = 1;
      return 0;
    }
    const auto* cell = reinterpret_cast<const TSheetCellNotify*>(lParam);
    notes.push_back({message, cell->col, cell->row, grid->Model().GetText(cell->col, cell->row)});
    return refuse && refuse(message, cell->col, cell->row) ? 1 : 0;
  }

  void OnSheetCommand(WORD code) override {
    if (code != SSN_VISIBLECHANGED) return;
    TSheetBlock v;
    if (!grid->GetVisibleCells(v)) return;
    visible.push_back(v);
    CSheetModel& m = grid->Model();
    for (LONG r = v.row1; r <= v.row2; ++r) {
      if (m.GetRowUserData(r) & 1) continue;
      for (LONG c = m.GetMaxCols(); c >= 1; --c) m.SetText(c, r, std::to_string(r * 10 + c));
      m.SetRowUserData(r, 1);
    }
  }

  std::vector<UINT> Messages() const {
    std::vector<UINT> v;
    for (const Note& n : notes) v.push_back(n.message);
    return v;
  }

  CSheetGrid* grid = nullptr;
  std::vector<Note> notes;
  std::vector<LONG> keys;
  std::vector<TSheetEditStart> starts;
  std::vector<TSheetBlock> visible;
  std::function<bool(UINT, LONG, LONG)> refuse;
  std::function<bool(LONG)> takeKey;
  bool allowTyping = false;
};

// Exposes the label drawing for a look at the header pixels.
class ProbeGrid : public CSheetGrid {
 public:
  using CSheetGrid::CSheetGrid;
  using CSheetGrid::DrawColLabel;
  using CSheetGrid::GetCellAttrPtr;
};

class SheetWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    VANTREL_START_WX_OR_SKIP();
    StartWindowSide();
    m_frame = new wxFrame(nullptr, wxID_ANY, "sheet");
    m_grid = new ProbeGrid(m_frame);
    m_owner.grid = m_grid;
    m_grid->SetOwner(&m_owner);
    std::string error;
    ASSERT_TRUE(m_grid->LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/table.kcfg", &error))
        << error;
    m_frame->SetClientSize(600, 400);
    m_frame->Show();
  }

  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    if (m_frame) {
      m_grid->SetOwner(nullptr);
      m_frame->Destroy();
    }
    wxTheApp->ProcessIdle();
  }

  // Printing in black and white without shadows, half-inch margins: the
  // options as set.
  TSheetPrintOptions PlainPrintOptions() {
    TSheetPrintOptions o;
    m_grid->GetPrintOptions(o);
    o.marginLeft = o.marginTop = o.marginRight = o.marginBottom = 0.5;
    o.printColor = FALSE;
    o.printShadows = FALSE;
    m_grid->SetPrintOptions(o);
    return o;
  }

  // The table window's layout: two header rows, the first merged.
  void TableLayout(LONG cols, LONG rows) {
    CSheetModel& m = m_grid->Model();
    m.SetColHeaderRows(2);
    m.SetRowHeaderCols(1);
    m.SetRowMerge(SS_HEADER, TRUE);
    m.SetHeaderSize(48);
    m.SetBool(SS_OPT_THICK_CURSOR, TRUE);
    const double h = m.GetRowHeight(SS_HEADER);
    m.SetRowHeight(SS_ALL, static_cast<int>(h * 1.2));
    m.SetRowHeight(SS_HEADER2, 3 * h);
    m.SetMaxCols(cols);
    m.SetMaxRows(rows);
    for (LONG c = 1; c <= cols; ++c) {
      m.SetText(c, SS_HEADER, c <= 2 ? "当前" : "实验1");
      m.SetText(c, SS_HEADER2, "X" + std::to_string(c) + "(m)\n位移\n(CH" + std::to_string(c) + ")");
      m.SetCellType(c, SS_ALL, MakeEditCellType(0x420080, 50, SS_CHARS_NUMERIC, SS_CASE_LOWER));
    }
    m.SetEditMode(FALSE);
  }

  void Settle() {
    m_grid->Refresh();
    m_grid->Update();
    wxTheApp->Yield(true);
  }

  void SendKey(wxEventType type, int code, wxChar unicode = 0) {
    wxKeyEvent e(type);
    e.m_keyCode = code;
    e.m_uniChar = unicode ? unicode : static_cast<wxChar>(code < 128 ? code : 0);
    e.SetEventObject(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(e);
  }

  wxFrame* m_frame = nullptr;
  ProbeGrid* m_grid = nullptr;
  Owner m_owner;
};

TEST_F(SheetWindowTest, FortyThousandRowsScrolledToTheEndAndBackWithVisibleNotices) {
  TableLayout(5, 40000);
  ASSERT_TRUE(WaitFor([&] { return !m_owner.visible.empty(); })) << "no visible-cells notice";
  CSheetModel& m = m_grid->Model();
  TSheetBlock v = m_owner.visible.back();
  EXPECT_EQ(v.row1, 1);
  EXPECT_EQ(v.col1, 1);
  EXPECT_EQ(v.col2, 5);
  const LONG shown = v.row2 - v.row1 + 1;
  EXPECT_GT(shown, 5);
  EXPECT_LT(shown, 40);
  // The owner filled what became visible before it was drawn; nothing else.
  EXPECT_EQ(m.GetText(3, v.row2), std::to_string(v.row2 * 10 + 3));
  EXPECT_EQ(m.GetText(3, v.row2 + 1), "");

  // To the last row.
  size_t before = m_owner.visible.size();
  ASSERT_TRUE(m_grid->ScrollCellIntoView(1, 40000, SS_SHOW_BOTTOM | SS_SHOW_LEFT));
  ASSERT_TRUE(WaitFor([&] { return m_owner.visible.size() > before && m_owner.visible.back().row2 == 40000; }));
  v = m_owner.visible.back();
  EXPECT_EQ(v.row2 - v.row1 + 1, shown);
  EXPECT_EQ(m.GetTopRow(), v.row1);
  EXPECT_EQ(m.GetText(5, 40000), "400005");
  EXPECT_EQ(m.GetText(5, v.row1 - 1), "");

  // Back to the top through the top-left cell.
  before = m_owner.visible.size();
  m.SetTopLeft(1, 1);
  ASSERT_TRUE(WaitFor([&] { return m_owner.visible.size() > before && m_owner.visible.back().row1 == 1; }));
  EXPECT_EQ(m.GetTopRow(), 1);
  // A row at the top with position code 9 (top left).
  before = m_owner.visible.size();
  ASSERT_TRUE(m_grid->ScrollCellIntoView(1, 500, SS_SHOW_TOP | SS_SHOW_LEFT));
  ASSERT_TRUE(WaitFor([&] { return m_owner.visible.size() > before; }));
  EXPECT_EQ(m_owner.visible.back().row1, 500);
  EXPECT_FALSE(m_grid->ScrollCellIntoView(1, 40001, SS_SHOW_TOP));

  // A taller window shows more rows: a notice too.
  before = m_owner.visible.size();
  m_frame->SetClientSize(600, 600);
  ASSERT_TRUE(WaitFor([&] { return m_owner.visible.size() > before; }));
  EXPECT_GT(m_owner.visible.back().row2 - m_owner.visible.back().row1 + 1, shown);
  // Nothing moves, nothing is announced.
  Settle();
  before = m_owner.visible.size();
  Settle();
  EXPECT_EQ(m_owner.visible.size(), before);
  // The rows share one height: the grid keeps no per-row entries.
  EXPECT_TRUE(m.RowHeightOverrides().empty());
  EXPECT_EQ(m_grid->GetRowSize(39999), static_cast<int>(m.GetDefaultRowHeight()));
}

TEST_F(SheetWindowTest, TypedEditsReachTheOwnerWhoMayRefuseThem) {
  TableLayout(3, 60);
  m_grid->Model().SetColumnLock(3, TRUE);
  ASSERT_TRUE(WaitFor([&] { return !m_owner.visible.empty(); }));
  CSheetModel& m = m_grid->Model();
  m_owner.notes.clear();
  ASSERT_TRUE(m.SetActiveCell(2, 3));

  // A typed character while edit mode is off: the owner cancels the edit.
  SendKey(wxEVT_CHAR, '7', '7');
  ASSERT_EQ(m_owner.starts.size(), 1u);
  EXPECT_EQ(m_owner.starts[0].how, SS_EDIT_BY_KEY);
  EXPECT_EQ(m_owner.starts[0].col, 2);
  EXPECT_EQ(m_owner.starts[0].row, 3);
  EXPECT_FALSE(m_grid->IsCellEditControlEnabled());

  // So does Delete, which would start an edit of the emptied cell.
  SendKey(wxEVT_KEY_DOWN, WXK_DELETE);
  ASSERT_EQ(m_owner.starts.size(), 2u);
  EXPECT_EQ(m_owner.starts[1].how, SS_EDIT_BY_KEY);
  EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
  EXPECT_EQ(m_owner.keys.back(), SS_VK_DELETE);

  // Enter: the owner switches edit mode on; the key does nothing more.
  SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  ASSERT_EQ(m_owner.keys.back(), SS_VK_RETURN);
  ASSERT_TRUE(m_grid->IsCellEditControlEnabled());
  EXPECT_TRUE(m.GetEditMode());
  EXPECT_EQ(m_grid->GetGridCursorRow(), 2);  // still row 3

  auto type = [&](const wxString& text) {
    wxGridCellEditor* editor = m_grid->GetCellEditor(m_grid->GetGridCursorRow(), m_grid->GetGridCursorCol());
    auto* ctrl = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    ASSERT_NE(ctrl, nullptr);
    ctrl->SetValue(text);
    editor->DecRef();
    SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  };
  // The number cell keeps what its type allows ("2.5E3 m" -> "2.5e3").
  type("2.5E3 m");
  EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
  EXPECT_FALSE(m.GetEditMode());
  EXPECT_EQ(m.GetText(2, 3), "2.5e3");
  // The commit, with the stored text, then the change notice.
  auto at = [&](UINT message) {
    for (size_t i = 0; i < m_owner.notes.size(); ++i)
      if (m_owner.notes[i].message == message) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at(SSM_EDITCOMMIT), 0);
  const Owner::Note& commit = m_owner.notes[at(SSM_EDITCOMMIT)];
  EXPECT_EQ(commit.col, 2);
  EXPECT_EQ(commit.row, 3);
  EXPECT_EQ(commit.text, "2.5e3");  // stored when the owner is told
  EXPECT_EQ(at(SSM_CHANGED), at(SSM_EDITCOMMIT) + 1);
  // Enter after the edit moved the active cell down, and said so.
  LONG col, row;
  ASSERT_TRUE(m.GetActiveCell(col, row));
  EXPECT_EQ(row, 4);

  // The owner refuses the next edit: the cell gets its old text back.
  m_owner.refuse = [](UINT message, LONG, LONG) { return message == SSM_EDITCOMMIT; };
  const std::string old = m.GetText(2, 4);
  m_owner.notes.clear();
  SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  ASSERT_TRUE(m_grid->IsCellEditControlEnabled());
  type("99");
  EXPECT_EQ(m.GetText(2, 4), old);
  ASSERT_FALSE(m_owner.notes.empty());
  const std::vector<UINT> refused = m_owner.Messages();
  EXPECT_EQ(std::count(refused.begin(), refused.end(), SSM_EDITCOMMIT), 1);
  EXPECT_EQ(std::count(refused.begin(), refused.end(), SSM_CHANGED), 0);

  // A locked cell never opens its editor.
  m.SetActiveCell(3, 2);
  SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
  EXPECT_FALSE(m.GetEditMode());
}

// An owner that lets typing start an edit: the typed character, or every
// character an input method commits at once, begins the cell's new text. A
// key the owner takes goes no further.
TEST_F(SheetWindowTest, TypingStartsTheEditWithTheTypedTextAndAKeyTheOwnerTakesStops) {
  TableLayout(2, 60);
  m_grid->Model().SetCellType(2, SS_ALL, MakeEditCellType(0x920080, 50, SS_CHARS_ANY, SS_CASE_AS_TYPED));
  ASSERT_TRUE(WaitFor([&] { return !m_owner.visible.empty(); }));
  CSheetModel& m = m_grid->Model();
  m_owner.allowTyping = true;
  ASSERT_TRUE(m.SetActiveCell(1, 3));
  SendKey(wxEVT_CHAR, '7', '7');
  ASSERT_TRUE(m_grid->IsCellEditControlEnabled());
  SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  EXPECT_EQ(m.GetText(1, 3), "7");  // the old "31" replaced

  // Two characters of one commit, both at the grid: one text.
  ASSERT_TRUE(m.SetActiveCell(2, 3));
  SendKey(wxEVT_CHAR, 0, L'电');
  SendKey(wxEVT_CHAR, 0, L'压');
  SendKey(wxEVT_KEY_DOWN, WXK_RETURN);
  EXPECT_EQ(m.GetText(2, 3), "电压");

  // Delete taken by the owner: no edit is asked for or started.
  m_owner.takeKey = [](LONG key) { return key == SS_VK_DELETE; };
  const std::size_t starts = m_owner.starts.size();
  SendKey(wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_EQ(m_owner.keys.back(), SS_VK_DELETE);
  EXPECT_EQ(m_owner.starts.size(), starts);
  EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
}

TEST_F(SheetWindowTest, ClicksAndActiveCellsAreReported) {
  TableLayout(3, 60);
  ASSERT_TRUE(WaitFor([&] { return !m_owner.visible.empty(); }));
  m_owner.notes.clear();
  auto send = [&](wxEventType type, int row, int col, int y = 0) {
    wxGridEvent e(m_grid->GetId(), type, m_grid, row, col, -1, y);
    m_grid->GetEventHandler()->ProcessEvent(e);
  };
  send(wxEVT_GRID_CELL_LEFT_CLICK, 4, 1);
  send(wxEVT_GRID_LABEL_LEFT_DCLICK, -1, 2, 70);  // in the second header row
  send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 0, 5);    // in the first
  send(wxEVT_GRID_LABEL_LEFT_CLICK, 9, -1);       // a row header
  m_grid->SetGridCursor(6, 2);                    // as a click moves it
  const std::vector<Owner::Note>& n = m_owner.notes;
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[0].message, SSM_CLICK);
  EXPECT_EQ((std::pair(n[0].col, n[0].row)), std::pair(2, 5));
  EXPECT_EQ(n[1].message, SSM_DBLCLK);
  EXPECT_EQ((std::pair(n[1].col, n[1].row)), std::pair(3, SS_HEADER2));
  EXPECT_EQ((std::pair(n[2].col, n[2].row)), std::pair(1, SS_HEADER));
  EXPECT_EQ((std::pair(n[3].col, n[3].row)), std::pair(SS_HEADER, 10));
  EXPECT_EQ(n[4].message, SSM_ACTIVECELL);
  EXPECT_EQ((std::pair(n[4].col, n[4].row)), std::pair(3, 7));
  LONG col, row;
  ASSERT_TRUE(m_grid->Model().GetActiveCell(col, row));
  EXPECT_EQ((std::pair(col, row)), std::pair(3, 7));
  // A selection made in the grid is the model's block; whole columns read -1.
  m_grid->SelectBlock(0, 1, 59, 2);
  TSheetBlock b;
  ASSERT_TRUE(m_grid->Model().GetSelection(b));
  EXPECT_EQ(b, (TSheetBlock{2, -1, 3, -1}));
  // Rows added under whole columns are selected with them.
  m_grid->Model().SetMaxRows(80);
  EXPECT_TRUE(m_grid->IsInSelection(79, 2));
  EXPECT_FALSE(m_grid->IsInSelection(79, 0));
  // And the model's block is the grid's.
  m_grid->Model().SetSelection({1, 2, 2, 4});
  EXPECT_TRUE(m_grid->IsInSelection(3, 1));
  EXPECT_FALSE(m_grid->IsInSelection(4, 1));
}

TEST_F(SheetWindowTest, RowColoursLocksFontsAndTypesReachTheGrid) {
  TableLayout(3, 60);
  CSheetModel& m = m_grid->Model();
  m.SetRowColor(5, RGB(0, 0, 255), RGB(255, 255, 255));
  m.SetColumnLock(2, TRUE);
  m.SetCellType(3, SS_ALL, MakeStaticCellType(0));
  m.SetFont(1, SS_ALL, TSheetFont{"Sans", 14, 700, FALSE, SS_FF_SWISS});
  EXPECT_EQ(m_grid->GetCellBackgroundColour(4, 0), *wxBLUE);
  EXPECT_EQ(m_grid->GetCellTextColour(4, 2), *wxWHITE);
  EXPECT_EQ(m_grid->GetCellBackgroundColour(3, 0), *wxWHITE);
  EXPECT_FALSE(m_grid->IsReadOnly(0, 0));
  EXPECT_TRUE(m_grid->IsReadOnly(0, 1));
  EXPECT_TRUE(m_grid->IsReadOnly(0, 2));  // static text
  EXPECT_EQ(m_grid->GetCellFont(0, 0).GetPointSize(), 14);
  EXPECT_EQ(m_grid->GetCellFont(0, 0).GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(m_grid->GetCellFont(0, 1).GetPointSize(), m.GetSettings().cellFont.height);
  int h = 0, v = 0;
  m_grid->GetCellAlignment(0, 0, &h, &v);
  EXPECT_EQ(h, wxALIGN_CENTRE);  // style 0x420080
  m_grid->GetCellAlignment(0, 2, &h, &v);
  EXPECT_EQ(h, wxALIGN_LEFT);
  // The highlight taken back: the row is plain again.
  m.SetRowColor(5, RGB(255, 255, 255), RGB(0, 0, 0));
  EXPECT_FALSE(m.HasRowColor(5));
  EXPECT_EQ(m_grid->GetCellBackgroundColour(4, 0), *wxWHITE);
}

TEST_F(SheetWindowTest, CopyAndAPasteOfThreeRowsWhereTheOwnerRefusesOneCell) {
  TableLayout(3, 60);
  CSheetModel& m = m_grid->Model();
  for (LONG r = 1; r <= 4; ++r)
    for (LONG c = 1; c <= 3; ++c) m.SetText(c, r, std::to_string(r * 10 + c));
  m.SetText(2, 1, "铜");
  ASSERT_TRUE(m.SetSelection({1, 1, 2, 2}));
  ASSERT_TRUE(m_grid->Copy());
  {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText().utf8_string(), "11\t铜\n21\t22\n");
  }
  // Three rows from another program, with CR LF, pasted at (2, 2); the owner
  // refuses (3, 3).
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("1.5\t2.5\r\n3.5\t4.5\r\n5.5\t6.5\r\n"));
  wxTheClipboard->Close();
  m.ClearSelection();
  m.SetActiveCell(2, 2);
  m_owner.notes.clear();
  m_owner.refuse = [](UINT message, LONG col, LONG row) {
    return message == SSM_PASTECOMMIT && col == 3 && row == 3;
  };
  EXPECT_EQ(m_grid->Paste(), 5);
  EXPECT_EQ(m.GetText(2, 2), "1.5");
  EXPECT_EQ(m.GetText(3, 2), "2.5");
  EXPECT_EQ(m.GetText(2, 3), "3.5");
  EXPECT_EQ(m.GetText(3, 3), "33");  // refused: the old text
  EXPECT_EQ(m.GetText(2, 4), "5.5");
  EXPECT_EQ(m.GetText(3, 4), "6.5");
  EXPECT_EQ(m.GetText(1, 3), "31");
  std::vector<UINT> msgs = m_owner.Messages();
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), SSM_PASTECOMMIT), 6);
  EXPECT_EQ(msgs.back(), SSM_CHANGED);
  // Each commit saw its cell's new text.
  EXPECT_EQ(m_owner.notes[5].text, "6.5");
  // Nothing to paste into without an active cell or a selection.
  CSheetGrid* other = new CSheetGrid(m_frame);
  other->Model().SetMaxCols(1);
  other->Model().SetMaxRows(1);
  EXPECT_EQ(other->Paste(), -1);
  EXPECT_FALSE(other->Copy());
  other->Destroy();
}

TEST_F(SheetWindowTest, BothHeaderRowsDrawnInTheLabelRowWithMergedGroups) {
  TableLayout(4, 60);
  CSheetModel& m = m_grid->Model();
  m.SetColWidth(SS_ALL, 100);
  const int h1 = static_cast<int>(m.GetRowHeight(SS_HEADER));
  const int h = m_grid->GetColLabelSize();
  EXPECT_EQ(h, h1 * 4);  // the first header row and three times it
  wxBitmap bitmap(400, h, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (int c = 0; c < 4; ++c) m_grid->DrawColLabel(dc, c);
  }
  const wxImage img = bitmap.ConvertToImage();
  // Columns 1 and 2 share "当前": no line between them in the first row,
  // but in the second; columns 2 and 3 differ: a line in both.
  // A line: pixels clearly darker than the header's background.
  auto lineAt = [&](int x, int y0, int y1) {
    int n = 0;
    for (int y = y0 + 3; y < y1 - 3; ++y)
      for (int dx = -1; dx <= 1; ++dx) n += img.GetRed(x + dx, y) < 200;
    return n >= y1 - y0 - 6;
  };
  EXPECT_FALSE(lineAt(99, 0, h1));
  EXPECT_TRUE(lineAt(99, h1, h));
  EXPECT_TRUE(lineAt(199, 0, h1));
  // The merged text sits across the join of its two columns.
  EXPECT_GT(DarkPixels(img, wxRect(80, 2, 40, h1 - 4)), 10);
  // Three lines of the caption in the second row.
  EXPECT_GT(DarkPixels(img, wxRect(10, h1 + 2, 80, h / 3)), 10);
  EXPECT_GT(DarkPixels(img, wxRect(10, h - h1 - 2, 80, h1)), 10);
}

TEST_F(SheetWindowTest, PrintsIntoABitmapRectangleAndThePreviewShowsItsPages) {
  TableLayout(3, 200);
  CSheetModel& m = m_grid->Model();
  for (LONG r = 1; r <= 200; ++r)
    for (LONG c = 1; c <= 3; ++c) m.SetText(c, r, std::to_string(r) + "." + std::to_string(c));
  m.SetRowColor(1, RGB(0, 0, 255), RGB(255, 255, 255));
  TSheetPrintOptions o = PlainPrintOptions();
  const std::vector<TSheetPage> pages = m_grid->GetPrintPages();
  const LONG count = m_grid->GetPrintPageCount();
  ASSERT_EQ(count, static_cast<LONG>(pages.size()));
  // 24-pixel rows under 80 pixels of headers on 1026 pixels of A4: 39 a page.
  ASSERT_EQ(count, 6);
  EXPECT_EQ(pages[1].row1, 40);

  // Page 2 into the rectangle (100, 50, 698 × 1026) of a black bitmap.
  wxBitmap page(900, 1200, 24);
  const wxRect rect(100, 50, 698, 1026);
  {
    wxMemoryDC dc(page);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    ASSERT_TRUE(m_grid->PrintPage(dc, 2, rect));
    EXPECT_FALSE(m_grid->PrintPage(dc, 7, rect));
    EXPECT_FALSE(m_grid->PrintPage(dc, 0, rect));
  }
  wxImage img = page.ConvertToImage();
  // Outside the rectangle: untouched.
  EXPECT_EQ(DarkPixels(img, wxRect(0, 0, 900, 49)), 900 * 49);
  EXPECT_EQ(DarkPixels(img, wxRect(0, 1077, 900, 100)), 900 * 100);
  // Inside: white paper under the cells and their lines, text in the cells
  // of rows 40 ... 78 and in the headers, nothing below the last row.
  const int cellsTop = rect.y + 80, rowH = 24;
  EXPECT_EQ(img.GetRed(rect.x + 48 + 50, cellsTop + 3), 255);
  EXPECT_GT(DarkPixels(img, wxRect(rect.x + 50, rect.y + 2, 80, 16)), 10);         // "当前"
  EXPECT_GT(DarkPixels(img, wxRect(rect.x + 60, cellsTop + 3, 70, rowH - 6)), 5);  // "40.1"
  EXPECT_GT(DarkPixels(img, wxRect(rect.x + 60, cellsTop + 38 * rowH + 3, 70, rowH - 6)), 5);
  // Below the last row the page is left as it was (black here).
  EXPECT_EQ(DarkPixels(img, wxRect(rect.x + 60, cellsTop + 39 * rowH + 3, 70, rowH - 6)), 70 * 18);
  // Without colour the blue row 1 prints black on white (page 1).
  {
    wxMemoryDC dc(page);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    ASSERT_TRUE(m_grid->PrintPage(dc, 1, rect));
  }
  img = page.ConvertToImage();
  EXPECT_EQ(img.GetBlue(rect.x + 48 + 5, cellsTop + 3), 255);
  EXPECT_EQ(img.GetRed(rect.x + 48 + 5, cellsTop + 3), 255);

  // The print command through a printer context: a page-sized memory bitmap.
  wxBitmap paper(827, 1169, 24);  // A4 at 100 pixels to the inch
  {
    wxMemoryDC dc(paper);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    o.printerDC = &dc;
    o.pageFrom = o.pageTo = 6;
    m_grid->SetPrintOptions(o);
    EXPECT_TRUE(m_grid->Print("Print Grid"));
    o.printerDC = nullptr;
    m_grid->SetPrintOptions(o);
  }
  img = paper.ConvertToImage();
  EXPECT_GT(DarkPixels(img, wxRect(0, 0, 827, 1169)), 0);
  EXPECT_LT(DarkPixels(img, wxRect(100, 100, 600, 200)), 600 * 200);  // the page was drawn

  // The preview: one whole page, then two across, then the next page.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "preview");
  auto* preview = new CSheetPreview(frame);
  frame->SetClientSize(800, 600);
  frame->Show();
  preview->SetSheet(m_grid);
  preview->SetPageViewType(SPV_VIEW_PAGE);
  EXPECT_EQ(preview->GetPageCount(), 6);
  EXPECT_EQ(preview->GetPageCurrent(), 1);
  EXPECT_EQ(preview->GetLastPageShown(), 1);
  ASSERT_TRUE(WaitFor([&] { return preview->GetClientSize() == wxSize(800, 600); }));
  wxRect one = preview->GetPageRect(1);
  EXPECT_FALSE(one.IsEmpty());
  EXPECT_LE(one.GetBottom(), 600);
  EXPECT_NEAR(static_cast<double>(one.width) / one.height, 8.27 / 11.69, 0.01);
  preview->SetPageViewType(SPV_VIEW_MULTIPLE);
  preview->SetPageMultiCntH(2);
  preview->SetPageMultiCntV(1);
  EXPECT_EQ(preview->GetLastPageShown(), 2);
  const wxRect left = preview->GetPageRect(1), right = preview->GetPageRect(2);
  EXPECT_LT(left.GetRight(), right.x);
  EXPECT_EQ(left.y, right.y);
  preview->SetPageCurrent(2);
  EXPECT_EQ(preview->GetLastPageShown(), 3);
  preview->SetPageCurrent(6);
  EXPECT_EQ(preview->GetLastPageShown(), 6);
  preview->SetPageCurrent(9);
  EXPECT_EQ(preview->GetPageCurrent(), 6);
  // Zoomed to 100 %: one page at its size, larger than the window.
  preview->SetPageViewType(SPV_VIEW_PERCENT);
  preview->SetPageViewPercentage(100);
  EXPECT_EQ(preview->GetLastPageShown(), 6);
  EXPECT_EQ(preview->GetPageRect(6).width, static_cast<int>(8.27 * 96));
  // A rendered page holds the printed cells.
  const wxImage shown = preview->RenderPage(1, 414, 585).ConvertToImage();
  EXPECT_GT(DarkPixels(shown, wxRect(0, 0, 414, 585)), 100);
  frame->Destroy();
}

// A full page drawn at a preview's scales ends where the page's layout
// puts it: the line under its last row and the right edge of its last
// column are the scaled totals of the rows and columns (rounding each
// size on its own added up, and at a scale where every row gained half a
// pixel the last row ran past the page's bottom and was cut off).
TEST_F(SheetWindowTest, APageAtAPreviewsScaleEndsWhereItsLayoutPutsIt) {
  TableLayout(3, 200);
  CSheetModel& m = m_grid->Model();
  PlainPrintOptions();
  const TSheetPage first = m_grid->GetPrintPages().front();
  ASSERT_EQ(first.row1, 1);
  const TSheetPaper paper = m_grid->GetPaper();
  double tableHeight = SheetHeaderHeight(m), tableWidth = SheetRowHeaderWidth(m);
  for (LONG r = first.row1; r <= first.row2; ++r) tableHeight += m.GetRowHeight(r);
  for (LONG c = first.col1; c <= first.col2; ++c) tableWidth += m.GetColWidth(c);
  ASSERT_LE(tableHeight, paper.ContentHeight());
  // Scales at which a row's scaled height is just under, at and just over
  // a half pixel from a whole one.
  for (double scale : {0.3, 0.4792, 0.48, 0.5208, 0.61}) {
    SCOPED_TRACE(scale);
    const wxRect rect(10, 10, static_cast<int>(paper.ContentWidth() * scale) + 1,
                      static_cast<int>(paper.ContentHeight() * scale) + 1);
    const double k = std::min(rect.width / paper.ContentWidth(), rect.height / paper.ContentHeight());
    wxBitmap bitmap(rect.GetRight() + 20, rect.GetBottom() + 20, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      ASSERT_TRUE(m_grid->PrintPage(dc, 1, rect));
    }
    const wxImage img = bitmap.ConvertToImage();
    const int bottom = rect.y + static_cast<int>(std::lround(tableHeight * k));
    const int right = rect.x + static_cast<int>(std::lround(tableWidth * k));
    ASSERT_LE(bottom, rect.GetBottom());
    // The line under the last row runs across the table; nothing below it.
    const int across = right - rect.x - 4;
    int line = -1;
    for (int y = bottom - 1; y <= bottom + 1 && line < 0; ++y)
      if (DarkPixels(img, wxRect(rect.x + 2, y, across, 1)) >= across * 9 / 10) line = y;
    EXPECT_GE(line, 0) << "no line across the table at " << bottom;
    EXPECT_EQ(DarkPixels(img, wxRect(rect.x, bottom + 2, rect.width, rect.GetBottom() + 10 - bottom)), 0);
    // The right edge of the last column runs down the table.
    const int down = bottom - rect.y - 4;
    int edge = -1;
    for (int x = right - 1; x <= right + 1 && edge < 0; ++x)
      if (DarkPixels(img, wxRect(x, rect.y + 2, 1, down)) >= down * 9 / 10) edge = x;
    EXPECT_GE(edge, 0) << "no edge down the table at " << right;
  }
}

// A cell's text as the cell renderer draws it: digits from glyphs placed by
// the renderer itself land where the toolkit's own text drawing puts the
// same text (its ink box within a pixel, about as much ink), in the cell's
// colour; a text of other characters is drawn by the toolkit.
TEST_F(SheetWindowTest, CellTextsInkWhereTheToolkitDrawsThem) {
  TableLayout(2, 3);
  CSheetModel& m = m_grid->Model();
  m.SetColWidth(SS_ALL, 120);
  m.SetText(1, 1, "-12.345e7");
  m.SetText(2, 1, "中文 1.5");
  Settle();
  const wxRect rect(0, 0, 120, 30);
  // The ink of `draw` on white: its box and the dark pixels in it.
  auto ink = [&](const std::function<void(wxDC&)>& draw, wxRect* box) {
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      draw(dc);
    }
    const wxImage img = bitmap.ConvertToImage();
    int n = 0, x0 = rect.width, y0 = rect.height, x1 = -1, y1 = -1;
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x)
        if (img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 3 * 110) {
          ++n;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    *box = wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
    return n;
  };
  for (int col : {0, 1}) {
    SCOPED_TRACE(col);
    const wxGridCellAttrPtr attr = m_grid->GetCellAttrPtr(0, col);
    const wxGridCellRendererPtr renderer = attr->GetRendererPtr(m_grid, 0, col);
    ASSERT_TRUE(renderer);
    wxRect drawn, expected;
    const int drawnInk = ink([&](wxDC& dc) {
      renderer->Draw(*m_grid, *attr, dc, rect, 0, col, false);
    }, &drawn);
    const wxString text = wxString::FromUTF8(m.CellText(col + 1, 1));
    const int expectedInk = ink([&](wxDC& dc) {
      dc.SetBrush(wxBrush(attr->GetBackgroundColour()));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(rect);
      dc.SetFont(attr->GetFont());
      dc.SetTextForeground(attr->GetTextColour());
      wxCoord w = 0, h = 0;
      dc.GetTextExtent(text, &w, &h);
      dc.DrawText(text, (rect.width - w) / 2, (rect.height - h) / 2);
    }, &expected);
    ASSERT_GT(expectedInk, 20);
    EXPECT_NEAR(drawnInk, expectedInk, expectedInk / 10 + 2);
    EXPECT_NEAR(drawn.x, expected.x, 1);
    EXPECT_NEAR(drawn.GetRight(), expected.GetRight(), 1);
    EXPECT_NEAR(drawn.y, expected.y, 1);
    EXPECT_NEAR(drawn.GetBottom(), expected.GetBottom(), 1);
  }
}

}  // namespace
