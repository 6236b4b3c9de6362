// The Windows faces made with the CJK sans face, and dialog units.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "WxTestSupport.h"
#include "widgets/gui/GuiFont.h"

// Checks face substitution and dialog-unit arithmetic as plain calculations, then uses both on a
// real font and frame, which need the window side started.
TEST(GuiFontTest, WindowsFacesMapToTheCjkSansFace) {
  for (const char* face : {"MS Shell Dlg", "MS Sans Serif", "宋体", "Arial"}) {
    EXPECT_EQ(MapFaceName(face), CjkSansFace()) << face;
  }
  EXPECT_EQ(MapFaceName("DejaVu Serif"), "DejaVu Serif");  // any other face as it is
  EXPECT_EQ(MapFaceName(""), "");
}

TEST(GuiFontTest, DialogUnitsRoundAsMulDiv) {
  struct Row { int units, base, x, y; };
  // Horizontal units are quarters of the base and vertical ones eighths, rounded to nearest with
  // halves up: 1 * 6 / 4 = 1.5 gives 2, while 221 * 7 / 8 = 193.375 gives 193.
  const Row rows[] = {{4, 6, 6, 3}, {221, 7, 387, 193}, {49, 13, 159, 80}, {0, 9, 0, 0}, {1, 6, 2, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(DluXToPixels(r.units, r.base), r.x) << r.units << " " << r.base;
    EXPECT_EQ(DluYToPixels(r.units, r.base), r.y) << r.units << " " << r.base;
  }
}

TEST(GuiFontTest, FontsAreMadeWithTheMappedFace) {
  START_WINDOW_SIDE_OR_SKIP();
  const wxFont font = MakeFont(12, 700, "MS Shell Dlg");
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(font.GetFaceName(), CjkSansFace());
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
  frame->SetFont(DialogFont());
  const wxSize base = DialogBaseUnits(frame);
  EXPECT_GT(base.x, 3);
  EXPECT_GT(base.y, 8);
  // 4 by 8 units span exactly one base unit each way, so no rounding can hide a mismatch.
  EXPECT_EQ(DluToPixels(frame, 4, 8), base);
  frame->Destroy();
}
