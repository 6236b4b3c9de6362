// The drawing helpers and small controls in real frames: the memory
// surface's copy, the colour box's items and selection, the grey bar's
// pixels, and the cursor graph following a drag and telling its parent.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <vector>

#include "WxTestSupport.h"
#include "support/FrameTest.h"
#include "base/ColorNames.h"
#include "widgets/gui/WindowMessage.h"
#include "widgets/gui/ColorComboBox.h"
#include "pages/gui/CtrlGraph.h"
#include "pages/gui/CtrlGrayBar.h"
#include "widgets/gui/MemoryDC.h"

namespace {

// Brings up the frame through its base class, so every test here can parent its controls to
// m_frame, a window of 600 by 400.
class DrawingControlsTest : public wxtest::FrameTest {
 protected:
  DrawingControlsTest() : FrameTest(wxSize(600, 400)) {}
};

// A black start makes painting visible: a channel that later reads 255 must have been drawn by the
// test.
wxImage Black(int w, int h) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), 0, 0, 0);
  return image;
}

TEST_F(DrawingControlsTest, MemoryDCPaintsItsRectangleWhenItGoes) {
  wxBitmap target(Black(120, 70));
  {
    // Each surface lives in its own braces because the copy to the target happens in its
    // destructor. The memory DC must end as well before the bitmap is read, as a bitmap still
    // selected into a DC should not be converted.
    wxMemoryDC dc(target);
    { CMemoryDC mem(&dc, wxRect(0, 0, 100, 50), RGB(255, 255, 255)); }
    { CMemoryDC mem(&dc, wxRect(100, 50, 20, 20), RGB(255, 0, 0));  // drawn in target coordinates
      // Without a pen the rectangle is pure fill, covering 110 to 114 across and 60 to 64 down, so
      // (112, 62) is blue while (105, 55) keeps the red background.
      mem.SetPen(*wxTRANSPARENT_PEN);
      mem.SetBrush(*wxBLUE_BRUSH);
      mem.DrawRectangle(110, 60, 5, 5);
    }
  }
  const wxImage img = target.ConvertToImage();
  EXPECT_EQ(img.GetRed(0, 0), 255);
  EXPECT_EQ(img.GetBlue(99, 49), 255);
  EXPECT_EQ(img.GetRed(100, 20), 0);  // outside: untouched
  EXPECT_EQ(img.GetRed(105, 55), 255);
  EXPECT_EQ(img.GetBlue(105, 55), 0);
  EXPECT_EQ(img.GetBlue(112, 62), 255);
}

TEST_F(DrawingControlsTest, ColorBoxListsTheTableAndSelectsTheLastMatch) {
  // The entry named "-" ends the table and is not listed, so four entries give three items. Red
  // stands at 0 and 2 to show that the last match wins.
  TColorName table[] = {{RGB(255, 0, 0), "red"}, {RGB(0, 255, 0), "green"},
                        {RGB(255, 0, 0), "red again"}, {0, "-"}};
  CColorComboBox combo(m_frame, wxID_ANY, table);
  EXPECT_EQ(combo.GetCount(), 3u);
  EXPECT_EQ(combo.GetSelection(), 0);
  combo.SelectColor(RGB(255, 0, 0));
  EXPECT_EQ(combo.GetSelection(), 2);
  COLORREF value = 0;
  combo.SetSelection(1);
  // TRUE reads the control into the value, FALSE selects the value's item. With nothing selected,
  // reading stores 0.
  DDX_ColorCombo(true, combo, value);
  EXPECT_EQ(value, RGB(0, 255, 0));
  value = RGB(255, 0, 0);
  DDX_ColorCombo(false, combo, value);
  EXPECT_EQ(combo.GetSelection(), 2);
  combo.SetSelection(wxNOT_FOUND);
  DDX_ColorCombo(true, combo, value);
  EXPECT_EQ(value, 0u);

  CColorComboBox meter(m_frame, wxID_ANY, g_colorNamesEx);
  EXPECT_EQ(meter.GetCount(), 16u);
  CColorComboBox plain(m_frame, wxID_ANY);  // the default table
  EXPECT_EQ(plain.GetCount(), 13u);
}

// Makes the drawing method callable from the test, so an item can be drawn into a bitmap without
// opening the list.
class CDrawnColorCombo : public CColorComboBox {
 public:
  using CColorComboBox::CColorComboBox;
  using CColorComboBox::OnDrawItem;
};

// A wide item: the swatch at the left, the name just after it (not against
// the drop button at the right end).
TEST_F(DrawingControlsTest, ColorBoxNameFollowsTheSwatch) {
  TColorName table[] = {{RGB(0, 0, 255), "blue"}, {0, "-"}};
  CDrawnColorCombo combo(m_frame, wxID_ANY, table, wxDefaultPosition, wxSize(240, -1));
  wxBitmap bitmap(240, 20, 24);
  {
    wxMemoryDC dc(bitmap);
    combo.OnDrawItem(dc, wxRect(0, 0, 240, 20), 0, 0);
  }
  const wxImage img = bitmap.ConvertToImage();
  EXPECT_EQ(img.GetBlue(12, 10), 255);  // the swatch
  EXPECT_EQ(img.GetRed(12, 10), 0);
  // Scans the columns right of the swatch for dark text pixels. The break leaves only the row
  // loop, so first and last become the outermost columns with any ink. The name must start by
  // column 34 and end before the middle.
  int first = -1, last = -1;
  for (int x = 26; x < 240; ++x)
    for (int y = 0; y < 20; ++y)
      if (img.GetRed(x, y) < 128 && img.GetGreen(x, y) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  ASSERT_GE(first, 0) << "no name drawn";
  EXPECT_LE(first, 24 + 10);
  EXPECT_LT(last, 120);
}

TEST_F(DrawingControlsTest, GrayBarDrawsTheMiddleSamplesAtZoomTwo) {
  // The frame owns the bar as its child window, so the test does not delete it.
  auto* bar = new CCtrlGrayBar(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(514, 30));
  auto draw = [&] {
    wxBitmap bitmap(514, 30, 24);
    {
      wxMemoryDC dc(bitmap);
      bar->Draw(dc, wxRect(0, 0, 514, 30));
    }
    return bitmap.ConvertToImage();
  };
  wxImage empty = draw();  // before any data: white inside a black frame
  EXPECT_EQ(empty.GetRed(0, 0), 0);
  EXPECT_EQ(empty.GetRed(513, 29), 0);
  EXPECT_EQ(empty.GetRed(200, 15), 255);
  EXPECT_EQ(empty.GetRed(1, 1), 255);

  BYTE samples[512];
  // The values run from 20 to 219 and can be confused neither with the black frame (0) nor with
  // the white background (255).
  for (int i = 0; i < 512; ++i) samples[i] = static_cast<BYTE>(i % 200 + 20);
  bar->SetData(samples);
  bar->SetZoom(2);
  const wxImage img = draw();
  // At zoom 2 sample 128 + k fills columns 2k and 2k + 1. For k = 100 that is sample 228, value
  // 228 % 200 + 20 = 48, in columns 200 and 201. The last, k = 255, ends at column 511.
  for (int k : {1, 2, 100, 200, 255}) {
    const int v = samples[128 + k];
    EXPECT_EQ(img.GetRed(2 * k, 15), v) << k;
    EXPECT_EQ(img.GetRed(2 * k + 1, 15), v) << k;
    EXPECT_EQ(img.GetGreen(2 * k, 15), v) << k;
  }
  EXPECT_EQ(img.GetRed(512, 15), 255);  // right of the last line: background
  EXPECT_EQ(img.GetRed(0, 0), 0);      // the frame
}

class GraphTest : public DrawingControlsTest {
 protected:
  void SetUp() override {
    DrawingControlsTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be asked for here
    // before the frame is used.
    if (IsSkipped()) return;
    ASSERT_TRUE(m_graph.Create("graph", 0, wxRect(0, 0, 600, 400), m_frame, 77));
    m_frame->Bind(EVT_WINDOW_MESSAGE, [this](CWindowMessageEvent& e) {
      if (e.GetMessage() == 1025) m_posted.push_back(e.GetWParam());
    });
    wxtest::RunLoop(50);
    const TChartRect plot = m_graph.GetPlotRect();
    // 64 pixels to one X unit, so the pixels of 3.0 and 3.25 are exact.
    m_left = plot.left;
    // The range is chosen from the plot's width so that one unit is 64 pixels; 3.25 is then 208
    // pixels from the left edge, with no rounding. The loop above must have laid the chart out
    // first.
    m_graph.SetXRange(0, plot.Width() / 64.0);
    m_graph.SetYRange(0, 10);
    wxtest::RunLoop(30);
  }
  LONG PixelOf(double x) const { return m_left + static_cast<LONG>(x * 64); }

  CCtrlGraph m_graph;
  std::vector<WPARAM> m_posted;
  LONG m_left = 0;
};

TEST_F(GraphTest, CreatedAsTheDoubleSlitWindowExpects) {
  ASSERT_NE(m_graph.GetControl(), nullptr);
  EXPECT_EQ(m_graph.GetControl()->GetId(), 1066);
  EXPECT_FALSE(m_graph.GetControl()->Model().GetBorder());
  CChartData& data = m_graph.GetSeriesGroup(1)->Data();
  EXPECT_EQ(data.GetSeriesCount(), 2);
  EXPECT_EQ(data.GetPointCount(1), 5);
  EXPECT_EQ(data.GetXValue(1, 5), 5.0);
  EXPECT_TRUE(IsChartMissing(data.GetYValue(1, 3)));
  EXPECT_EQ(m_graph.GetAxisY2()->GetMax(), 10.0);
  // The first argument is not a series number: 0 restyles series 2 as marks without a line, 3
  // restyles series 1 as a solid line of width 3.
  m_graph.SetSeriesStyle(0, CHART_MARK_SQUARE);
  EXPECT_EQ(m_graph.GetSeriesGroup(1)->Series(2)->Line().GetStyle(), CHART_LINE_NONE);
  EXPECT_EQ(m_graph.GetSeriesGroup(1)->Series(2)->Marker().GetStyle(), CHART_MARK_SQUARE);
  m_graph.SetSeriesStyle(3, CHART_MARK_NONE);
  EXPECT_EQ(m_graph.GetSeriesGroup(1)->Series(1)->Line().GetStyle(), CHART_LINE_SOLID);
  EXPECT_EQ(m_graph.GetSeriesGroup(1)->Series(1)->Line().GetWidth(), 3);
}

TEST_F(GraphTest, DragMovesTheSecondCursorAndPostsTheDistance) {
  const LONG y = m_graph.GetPlotRect().top + 50;
  m_graph.GetControl()->Events().mouseDown(CHART_BUTTON_LEFT, 0, PixelOf(3.0), y);
  EXPECT_TRUE(m_graph.IsDragging());
  m_graph.GetControl()->Events().mouseMove(CHART_BUTTON_LEFT, 0, PixelOf(3.1), y);
  m_graph.GetControl()->Events().mouseMove(CHART_BUTTON_LEFT, 0, PixelOf(3.25), y);
  m_graph.GetControl()->Events().mouseUp(CHART_BUTTON_LEFT, 0, PixelOf(3.25), y);
  EXPECT_FALSE(m_graph.IsDragging());
  EXPECT_EQ(m_graph.GetX1(), 3.0);
  EXPECT_EQ(m_graph.GetX2(), 3.25);
  // The messages are posted, so they arrive only when the loop runs. Four mouse events give three
  // posts, the last being (3.25 - 3.0) * 1000 = 250.
  wxtest::RunLoop(30);
  ASSERT_EQ(m_posted.size(), 3u);
  EXPECT_EQ(m_posted.front(), 0u);  // the press puts both cursors together
  EXPECT_EQ(m_posted.back(), 250u);

  // The lines stand where the cursors are, over the plot's height.
  wxBitmap bitmap(600, 400, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    m_graph.DrawCursors(dc);
  }
  const wxImage img = bitmap.ConvertToImage();
  // Counts plot rows with a blue pixel within one column of x. The break counts a row once however
  // wide the line is.
  auto blueColumn = [&](LONG x) {
    int blue = 0;
    for (LONG row = m_graph.GetPlotRect().top; row <= m_graph.GetPlotRect().bottom; ++row) {
      for (LONG dx = -1; dx <= 1; ++dx) {
        if (img.GetBlue(x + dx, row) > 200 && img.GetRed(x + dx, row) < 100) {
          ++blue;
          break;
        }
      }
    }
    return blue;
  };
  EXPECT_GT(blueColumn(PixelOf(3.0)), 20);
  EXPECT_GT(blueColumn(PixelOf(3.25)), 20);
  EXPECT_EQ(blueColumn(PixelOf(2.0)), 0);
}

TEST_F(GraphTest, ClickWithoutMovementPostsZeroAndDisabledCursorsIgnoreIt) {
  const LONG y = m_graph.GetPlotRect().top + 50;
  m_graph.GetControl()->Events().mouseDown(CHART_BUTTON_LEFT, 0, PixelOf(2.0), y);
  m_graph.GetControl()->Events().mouseUp(CHART_BUTTON_LEFT, 0, PixelOf(2.0), y);
  wxtest::RunLoop(30);
  EXPECT_EQ(m_posted, (std::vector<WPARAM>{0}));
  // Disabled cursors ignore the press: no further post, and the first cursor stays at 2.0.
  m_graph.EnableCursors(FALSE);
  m_graph.GetControl()->Events().mouseDown(CHART_BUTTON_LEFT, 0, PixelOf(1.0), y);
  wxtest::RunLoop(30);
  EXPECT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_graph.GetX1(), 2.0);
}

TEST_F(GraphTest, ParentDestroyingTheControlReleasesTheSubObjects) {
  m_frame->Destroy();
  // The frame deletes itself later, in the loop below; clearing the pointer keeps the fixture from
  // using it again. m_graph outlives its control and must answer with nulls and an empty
  // rectangle.
  m_frame = nullptr;
  wxtest::RunLoop(50);
  EXPECT_EQ(m_graph.GetControl(), nullptr);
  EXPECT_EQ(m_graph.GetAxisX(), nullptr);
  EXPECT_EQ(m_graph.GetPlotRect(), TChartRect());
}

}  // namespace
