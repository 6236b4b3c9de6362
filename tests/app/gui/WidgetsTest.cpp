// The shell's widgets in real frames: the image button's drawing and
// command, the file list over a folder, the selection marker moving between
// windows, and the packed bitmaps of a bitmap and of a drawn surface.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "WxTestSupport.h"
#include "support/FrameTest.h"
#include "widgets/SelectedFlag.h"
#include "widgets/gui/BitmapDib.h"
#include "widgets/gui/FileListCtrl.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/ImageButton.h"

namespace {

class WidgetsTest : public wxtest::FrameTest {
 protected:
  WidgetsTest() : FrameTest(wxSize(600, 400)) {}
};

wxBitmap Square(int side, const wxColour& c) {
  wxImage image(side, side);
  image.SetRGB(wxRect(0, 0, side, side), c.Red(), c.Green(), c.Blue());
  return wxBitmap(image);
}

wxImage DrawButton(CImageButton& b) {
  wxBitmap bitmap(b.GetClientSize().x, b.GetClientSize().y, 24);
  {
    wxMemoryDC dc(bitmap);
    b.Draw(dc);
  }
  return bitmap.ConvertToImage();
}

TEST_F(WidgetsTest, ImageButtonDrawsItsIconAndColoursByState) {
  auto* b = new CImageButton(m_frame, 1105, wxEmptyString, wxPoint(0, 0), wxSize(40, 40));
  b->SetIcons(Square(10, *wxRED), Square(10, *wxBLUE));
  b->SetColor(0, RGB(0, 255, 0));
  b->SetColor(2, RGB(255, 255, 0));
  EXPECT_EQ(b->SetColor(6, RGB(1, 2, 3)), 3);
  wxImage img = DrawButton(*b);
  // Not hovered: the second icon, centred, on fill colour 2, no border.
  EXPECT_EQ(img.GetBlue(15, 15), 255);
  EXPECT_EQ(img.GetRed(14, 14), 255);
  EXPECT_EQ(img.GetBlue(14, 14), 0);  // yellow fill at the icon's corner outside
  EXPECT_EQ(img.GetGreen(0, 0), 255);
  b->SetHover(true);
  img = DrawButton(*b);
  EXPECT_EQ(img.GetRed(15, 15), 255);  // the first icon
  EXPECT_EQ(img.GetRed(5, 5), 0);      // fill colour 0 (green)
  EXPECT_EQ(img.GetGreen(5, 5), 255);
  // Pressed: the icon one pixel lower and further right.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(20, 20));
  b->GetEventHandler()->ProcessEvent(down);
  EXPECT_TRUE(b->IsPressed());
  img = DrawButton(*b);
  EXPECT_EQ(img.GetRed(15, 15), 0);
  EXPECT_EQ(img.GetRed(16, 16), 255);
  EXPECT_EQ(img.GetRed(25, 25), 255);
  int clicks = 0;
  m_frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 1105; });
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(wxPoint(20, 20));
  b->GetEventHandler()->ProcessEvent(up);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(clicks, 1);
  b->Disable();
  EXPECT_FALSE(b->IsHover());
}

class FileListTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    if (IsSkipped()) return;
    m_dir = std::filesystem::temp_directory_path() / ("vantrel-filelist-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "sub.kavo");  // a folder is never listed
    Write("zero.kavo", 0);
    Write("k1024.kavo", 1024);
    Write("k1025.kavo", 1025);
    Write("a.b.kavo", 2048);
    Write("other.txt", 10);
  }
  void TearDown() override {
    std::filesystem::remove_all(m_dir);
    WidgetsTest::TearDown();
  }
  void Write(const char* name, std::size_t size) {
    std::ofstream(m_dir / name, std::ios::binary) << std::string(size, 'x');
  }
  std::filesystem::path m_dir;
};

TEST_F(FileListTest, ListsTheFolderOnceWithSizesAndNames) {
  auto* list = new CFileListCtrl(m_frame, 1059, wxDefaultPosition, wxSize(500, 300), wxLC_REPORT);
  ASSERT_TRUE(list->Init());
  EXPECT_EQ(list->GetColumnCount(), 4);
  list->Fill(m_dir.string(), "kavo");
  EXPECT_EQ(list->GetFolder(), m_dir.string());
  ASSERT_EQ(list->GetItemCount(), 4);
  std::map<std::string, std::string> sizes;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    sizes[FromWx(list->GetItemText(i, 0))] = FromWx(list->GetItemText(i, 1));
    EXPECT_FALSE(list->GetItemText(i, 3).empty());
  }
  EXPECT_EQ(sizes, (std::map<std::string, std::string>{
                       {"zero", "1KB"}, {"k1024", "1KB"}, {"k1025", "1KB"}, {"a.b", "2KB"}}));
  Write("late.kavo", 5);
  list->Fill(m_dir.string(), "kavo");  // the same folder and extension: not read again
  EXPECT_EQ(list->GetReadCount(), 1);
  EXPECT_EQ(list->GetItemCount(), 4);
  list->Fill(m_dir.string(), "txt");
  EXPECT_EQ(list->GetReadCount(), 2);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 0), "other");
  list->SetView(wxLC_ICON);  // the view changes: the same files again
  EXPECT_EQ(list->GetItemCount(), 1);
  list->SetView(wxLC_REPORT);
  EXPECT_EQ(list->GetColumnCount(), 4);
  EXPECT_EQ(list->GetItemText(0, 1), "1KB");
}

TEST_F(WidgetsTest, ShellIconsHaveTheSystemSizes) {
  EXPECT_EQ(CShellFileInfo::GetFileIcon("/nowhere/x.kavo", true).GetSize(), wxSize(16, 16));
  EXPECT_EQ(CShellFileInfo::GetFileIcon("/nowhere/x.txt", false).GetSize(), wxSize(32, 32));
}

TEST_F(WidgetsTest, SelectionMarkerMovesBetweenWindows) {
  auto* a = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
  auto* b = new wxPanel(m_frame, wxID_ANY, wxPoint(200, 0), wxSize(100, 100));
  CSelectedFlag flag;
  flag.ShowIn(a, TRUE);
  ASSERT_NE(flag.GetWindow(), nullptr);
  EXPECT_EQ(flag.GetWindow()->GetParent(), a);
  EXPECT_TRUE(flag.IsShowingSelected());
  EXPECT_FALSE(flag.GetWindow()->IsEnabled());
  EXPECT_EQ(flag.GetWindow()->GetRect(), wxRect(3, 3, 11, 9));
  flag.ShowIn(b, FALSE);
  EXPECT_EQ(flag.GetWindow()->GetParent(), b);
  EXPECT_FALSE(flag.IsShowingSelected());
  b->Destroy();  // the marker goes with its window
  wxtest::RunLoop(20);
  EXPECT_EQ(flag.GetWindow(), nullptr);
  flag.ShowIn(a, TRUE);  // made again on the next use
  EXPECT_EQ(flag.GetWindow()->GetParent(), a);
  EXPECT_TRUE(flag.GetWindow()->IsShown());
}

// Made by the first display window under the main window, the marker
// stays hidden there until a display window shows it.
TEST_F(WidgetsTest, SelectionMarkerIsMadeHidden) {
  CSelectedFlag flag;
  ASSERT_TRUE(flag.Create(m_frame));
  ASSERT_NE(flag.GetWindow(), nullptr);
  EXPECT_EQ(flag.GetWindow()->GetParent(), m_frame);
  EXPECT_FALSE(flag.GetWindow()->IsShown());
  auto* a = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
  flag.ShowIn(a, FALSE);
  EXPECT_TRUE(flag.GetWindow()->IsShown());
}

TEST_F(WidgetsTest, PackedBitmapsOfABitmapAndOfADrawnSurface) {
  wxImage image(3, 2);
  image.SetRGB(0, 0, 10, 20, 30);  // top left
  image.SetRGB(2, 1, 200, 100, 50);  // bottom right
  const std::vector<BYTE> dib = BitmapToDIB(wxBitmap(image));
  const TBitmapInfoHeader h = ReadDibHeader(dib);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  ASSERT_EQ(dib.size(), 40u + 2 * 12);  // no colour table; rows of 12 bytes
  // Bottom-up rows of blue, green, red: the bottom row first.
  EXPECT_EQ(dib[40 + 6], 50);
  EXPECT_EQ(dib[40 + 7], 100);
  EXPECT_EQ(dib[40 + 8], 200);
  EXPECT_EQ(dib[40 + 12], 30);
  EXPECT_EQ(dib[40 + 14], 10);
  EXPECT_TRUE(BitmapToDIB(wxBitmap()).empty());
  EXPECT_TRUE(BitmapToDIB(wxBitmap(image), BI_BITFIELDS).empty());

  wxBitmap surface(50, 40, 24);
  wxMemoryDC dc(surface);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxRED_BRUSH);
  dc.DrawRectangle(10, 10, 5, 5);
  const std::vector<BYTE> part = CaptureRectToDIB(dc, wxRect(10, 10, 8, 6));
  const TBitmapInfoHeader ph = ReadDibHeader(part);
  EXPECT_EQ(ph.biWidth, 8);
  EXPECT_EQ(ph.biHeight, 6);
  const std::size_t row = DibRowBytes(8, 24);
  const BYTE* top = part.data() + 40 + 5 * row;  // the top row is stored last
  EXPECT_EQ(top[2], 255);  // red
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[3 * 6 + 0], 255);  // white beyond the square
}

}  // namespace
