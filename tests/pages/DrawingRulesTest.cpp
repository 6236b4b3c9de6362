// The grey bar's sample range and the cursor graph's message parameter.
#include <gtest/gtest.h>

#include "pages/DrawingRules.h"

TEST(DrawingRulesTest, GrayBarShowsTheMiddleSamples) {
  struct Row { int zoom, first, count; };
  // Each count is 512 / zoom rounded down, and centred: zoom 3 gives 170 samples from (512 - 170)
  // / 2 = 171. Zoom 0 gives all 512, as zoom 1 does.
  const Row rows[] = {{1, 0, 512}, {2, 128, 256}, {3, 171, 170}, {4, 192, 128}, {0, 0, 512}};
  for (const Row& r : rows) {
    const TGrayBarRange range = GrayBarRange(r.zoom);
    EXPECT_EQ(range.first, r.first) << r.zoom;
    EXPECT_EQ(range.count, r.count) << r.zoom;
  }
}

TEST(DrawingRulesTest, CursorDistanceIsTruncatedThousandths) {
  EXPECT_EQ(CursorDistanceParam(3.0, 3.25), 250u);
  EXPECT_EQ(CursorDistanceParam(3.25, 3.0), 250u);
  EXPECT_EQ(CursorDistanceParam(3.0, 3.0), 0u);
  // 1.9 thousandths give 1; rounding to nearest would give 2.
  EXPECT_EQ(CursorDistanceParam(0.0, 0.0019), 1u);
  EXPECT_EQ(WM_CURSOR_DISTANCE, 1025u);
}
