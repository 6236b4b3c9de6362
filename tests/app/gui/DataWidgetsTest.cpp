// The data dialogs' controls in a real frame: the symbol grid's cells,
// ranges, scrolling and messages to its owner; the styled label's font
// fall-back and click; the icon list and the font list.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <utility>
#include <vector>

#include "WxTestSupport.h"
#include "support/FrameTest.h"
#include "base/MessageService.h"
#include "widgets/gui/DataWidgets.h"
#include "widgets/gui/WindowMessage.h"

namespace {

// Each test gets a fresh frame that records the grid's messages in arrival order, so a test can
// check their number, order and cell after running the loop.
class DataWidgetsTest : public wxtest::FrameTest {
 protected:
  DataWidgetsTest() : FrameTest(wxSize(640, 400)) {}
  void SetUp() override {
    FrameTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so this check keeps the
    // Bind away from a frame that was not set up.
    if (IsSkipped()) return;
    m_frame->Bind(EVT_WINDOW_MESSAGE, [this](CWindowMessageEvent& e) {
      // LParam carries the row in its low 16 bits and the column in the next 16: row 1, column 2
      // arrives as 0x00020001.
      m_messages.push_back({e.GetMessage(), static_cast<int>(e.GetLParam() & 0xFFFF),
                            static_cast<int>((e.GetLParam() >> 16) & 0xFFFF)});
    });
  }
  struct Message { UINT id; int row, column; };
  std::vector<Message> m_messages;
};

TEST_F(DataWidgetsTest, SymbolGridCellsRangesAndMessages) {
  auto* grid = new CSymbolGrid(-1, -1, m_frame, true);
  ASSERT_TRUE(grid->Create(0, 0, m_frame, 2000));
  wxtest::RunLoop(30);
  EXPECT_GE(grid->GetClientSize().x, 14 * CSymbolGrid::kCell);
  EXPECT_GE(grid->GetClientSize().y, 7 * CSymbolGrid::kCell);
  std::string text;
  std::uint16_t code = 0;
  ASSERT_TRUE(grid->GetCharAt(0, 0, text));
  EXPECT_EQ(text, "!");
  // Rows hold 14 cells, so row 43, column 13 is index 43 * 14 + 13 = 615, the last cell of 44
  // rows, and it has no code.
  EXPECT_FALSE(grid->GetCodeAt(43, 13, code));

  wxChoice combo(m_frame, wxID_ANY);
  grid->FillRangeCombo(combo);
  ASSERT_EQ(combo.GetCount(), 9u);
  EXPECT_EQ(combo.GetString(4), wxString::FromUTF8("希腊语"));

  grid->SelectRange("希腊语");  // code index 330: row 23, column 8
  // The point holds the column in x and the row in y, the reverse of the (row, column) order
  // GetCharAt takes.
  EXPECT_EQ(grid->GetHover(), wxPoint(8, 23));
  EXPECT_EQ(grid->GetTopRow(), 23);
  grid->SelectRange("标点和符号3");  // row 39: the top stops at 44 - 7
  EXPECT_EQ(grid->GetTopRow(), 37);

  // Mouse positions count from the top visible row, so the view goes back to row 0 to make pixel
  // rows and grid rows agree.
  grid->ScrollToRow(0);
  grid->MouseMoved(wxPoint(2 * CSymbolGrid::kCell + 5, CSymbolGrid::kCell + 5));
  grid->MouseDown(wxPoint(2 * CSymbolGrid::kCell + 5, CSymbolGrid::kCell + 5));
  grid->MouseUp(wxPoint(-5, -5));
  wxtest::RunLoop(30);
  // Exactly three: the press lands on the cell already hovered and adds no second hover message.
  ASSERT_EQ(m_messages.size(), 3u);
  EXPECT_EQ(m_messages[0].id, WM_SYMBOL_HOVER);
  EXPECT_EQ(m_messages[1].id, WM_SYMBOL_CHOSEN);
  EXPECT_EQ(m_messages[1].row, 1);
  EXPECT_EQ(m_messages[1].column, 2);
  EXPECT_EQ(m_messages[2].id, WM_SYMBOL_RELEASED_OUTSIDE);
  EXPECT_EQ(grid->GetChosen(), wxPoint(2, 1));

  // Past the last code nothing is chosen.
  grid->ScrollToRow(43);
  m_messages.clear();
  // With the top row stopped at 37 as above, visible row 6 is row 43, and column 13 there is the
  // cell without a code.
  grid->MouseDown(wxPoint(13 * CSymbolGrid::kCell + 5, 6 * CSymbolGrid::kCell + 5));
  wxtest::RunLoop(20);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(DataWidgetsTest, EnglishGridHasOnlyAll) {
  auto* grid = new CSymbolGrid(0, 0, m_frame, false);
  ASSERT_TRUE(grid->Create(0, 0, m_frame, 2000));
  wxChoice combo(m_frame, wxID_ANY);
  grid->FillRangeCombo(combo);
  ASSERT_EQ(combo.GetCount(), 1u);
  EXPECT_EQ(combo.GetString(0), "All");
  std::string text;
  // The index is 7 * 14 + 11 = 109. The call still succeeds because the cell exists; only its text
  // is empty.
  ASSERT_TRUE(grid->GetCharAt(7, 11, text));  // code 0x21 + 109 = 0x8E: no character
  EXPECT_EQ(text, "");
}

TEST_F(DataWidgetsTest, StyledLabelFallsBackWithoutAMessageAndReportsClicks) {
  CScriptedMessages messages;
  // Declared after the service it points to, so it is destroyed first.
  CMessageServiceScope scope(&messages);
  auto* label = new CStyledLabel(m_frame, 1234, "A & B", wxPoint(0, 0), wxSize(200, 30));
  label->SetTextFont("Arial", 0, RGB(0, 0, 255), 0x01 | 0x20);  // a height no font has
  label->SetBackColor(RGB(255, 255, 0));
  // Refresh only marks the label for painting; the loop run does the painting, so a message raised
  // on any of the three paints would be caught.
  for (int i = 0; i < 3; ++i) {
    label->Refresh();
    wxtest::RunLoop(20);
  }
  EXPECT_TRUE(messages.GetShown().empty());
  EXPECT_TRUE(label->GetPaintFont().IsOk());
  EXPECT_TRUE(label->GetTextStyle().bold);
  EXPECT_EQ(label->GetTextStyle().align, ELabelAlign::Centre);

  label->SetTextFont("Arial", 14, RGB(0, 0, 0), 0x02);
  // The second call passes 0x02 without 0x01, so leaving the bold bit out does not clear an
  // earlier bold.
  EXPECT_GE(label->GetPaintFont().GetNumericWeight(), wxFONTWEIGHT_BOLD);  // bold stays set
  EXPECT_TRUE(label->GetPaintFont().GetStyle() == wxFONTSTYLE_ITALIC);

  // The filled background is drawn.
  wxBitmap bitmap(200, 30, 24);
  {
    // The inner block ends the DC, which releases the bitmap before its pixels are read.
    wxMemoryDC dc(bitmap);
    label->Draw(dc);
  }
  const wxImage image = bitmap.ConvertToImage();
  // The bottom right pixel lies away from the centred text. Yellow needs red 255 and blue 0, which
  // neither a white nor a black bitmap gives.
  EXPECT_EQ(image.GetRed(199, 29), 255);
  EXPECT_EQ(image.GetBlue(199, 29), 0);

  int clicks = 0;
  // The frame hears the click because command events travel up from the label to its parent.
  m_frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 1234; }, 1234);
  wxMouseEvent up(wxEVT_LEFT_UP);
  label->GetEventHandler()->ProcessEvent(up);
  wxtest::RunLoop(20);
  EXPECT_EQ(clicks, 1);
}

// The icon list draws its items through the combo's own hook.
class CDrawnIconCombo : public CIconCombo {
 public:
  using CIconCombo::CIconCombo;
  using CIconCombo::OnDrawItem;
};

// The columns of dark pixels (text) in an item picture, right of `from`.
std::pair<int, int> DarkColumns(const wxImage& img, int from) {
  // Both stay -1 when no column is dark. One dark pixel is enough for a column, and the red icon
  // never counts because its red channel is 255.
  int first = -1, last = -1;
  for (int x = from; x < img.GetWidth(); ++x)
    for (int y = 0; y < img.GetHeight(); ++y)
      if (img.GetRed(x, y) < 128 && img.GetGreen(x, y) < 128 && img.GetBlue(x, y) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// A wide item: its text starts just after the icon, far from the right end
// where the drop button sits, with or without an icon.
TEST_F(DataWidgetsTest, IconComboTextFollowsTheIcon) {
  auto* icons = new CDrawnIconCombo(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(240, -1));
  icons->Append("Line");
  icons->Append("Dots");
  wxBitmap red(16, 16, 24);
  {
    wxMemoryDC dc(red);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
  }
  icons->SetItemBitmap(0, red);
  // Item 0 has a bitmap and item 1 has none, yet both must pass the same text bounds.
  for (int item : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "item " << item);
    wxBitmap bitmap(240, 18, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetTextForeground(*wxBLACK);
      icons->OnDrawItem(dc, wxRect(0, 0, 240, 18), item, 0);
    }
    const wxImage img = bitmap.ConvertToImage();
    if (item == 0) {
      EXPECT_EQ(img.GetRed(8, 9), 255);
      EXPECT_EQ(img.GetGreen(8, 9), 0);
    }
    // Starting at column 17 leaves the 16-pixel icon's area out of the search.
    const auto [first, last] = DarkColumns(img, 17);
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_GE(first, CIconCombo::kIconTextLeft);
    EXPECT_LE(first, CIconCombo::kIconTextLeft + 3);
    // 120 is half the item's width, so text pushed towards the right end fails here.
    EXPECT_LT(last, 120);
  }
}

TEST_F(DataWidgetsTest, IconComboAndFontCombo) {
  auto* icons = new CIconCombo(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(120, -1));
  icons->Append("a");
  icons->Append("b");
  icons->SetItemIcon(0, 354);
  icons->SetItemIcon(1, 99999);  // missing: no icon
  EXPECT_TRUE(icons->HasItemIcon(0));
  EXPECT_FALSE(icons->HasItemIcon(1));

  auto* fonts = new CFontCombo(m_frame, wxID_ANY, wxPoint(0, 40), wxSize(300, -1));
  fonts->FillFonts();
  ASSERT_GT(fonts->GetCount(), 0u);
  EXPECT_EQ(fonts->GetSelection(), 0);
  // The client data pointer carries a plain number, so it is cast back and never dereferenced.
  EXPECT_EQ(reinterpret_cast<intptr_t>(fonts->GetClientData(0)), 4);
  wxtest::RunLoop(30);
}

}  // namespace
