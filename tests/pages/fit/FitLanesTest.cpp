// The fits' lane kernels against the library: log and exp four at a time
// within their units in the last place, and the lanes they leave to the
// library refused as a whole.
#include "pages/fit/FitLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pages/fit/FitTestData.h"

namespace {

using fitlanes::ExpQuad;
using fitlanes::LogQuad;
using fitlanes::Quad;

// |a - b| in units in the last place of b.
double UlpsApart(double a, double b) {
  if (a == b) return 0.0;
  const double ulp = std::nextafter(std::fabs(b), HUGE_VAL) - std::fabs(b);
  return std::fabs(a - b) / ulp;
}

TEST(FitLanes, LogAndExpFollowTheLibrary) {
  struct Range { const char* name; double low, high; bool logarithmic; };
  const Range ranges[] = {
      {"around 1", 0.999, 1.001, false},
      {"one octave either side", 0.5, 2.0, false},
      {"near the square root of 2", 1.41421, 1.41422, false},
      {"tiny to huge", -690.0, 690.0, true},  // exp of the bounds
  };
  fittest::Noise noise(1.0, 31);
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    double worstLog = 0.0, worstExp = 0.0;
    for (int i = 0; i < 20000; ++i) {
      Quad x;
      for (int lane = 0; lane < 4; ++lane) {
        const double t = r.low + (r.high - r.low) * 0.5 * (noise.Next() + 1.0);
        x[lane] = r.logarithmic ? std::exp(t) : t;
      }
      Quad l, e;
      ASSERT_TRUE(LogQuad(x, l));
      ASSERT_TRUE(ExpQuad(l, e));
      for (int lane = 0; lane < 4; ++lane) {
        worstLog = std::max(worstLog, UlpsApart(l[lane], std::log(x[lane])));
        worstExp = std::max(worstExp, UlpsApart(e[lane], std::exp(l[lane])));
      }
    }
    EXPECT_LE(worstLog, 1.0);
    EXPECT_LE(worstExp, 2.0);
  }
  // Exact where the library is.
  Quad l;
  ASSERT_TRUE(LogQuad(Quad{1.0, 2.0, 0.5, 1024.0}, l));
  EXPECT_EQ(l[0], 0.0);
  EXPECT_EQ(l[1], std::log(2.0));
  EXPECT_EQ(l[2], std::log(0.5));
  EXPECT_EQ(l[3], std::log(1024.0));
}

// One lane that is not a positive normal number sends all four to the
// library (the kernels write nothing then).
TEST(FitLanes, LogRefusesWhatItCannotTake) {
  const double refused[] = {0.0, -0.0, -1.0, 1e-310, HUGE_VAL,
                            std::numeric_limits<double>::quiet_NaN()};
  for (double v : refused) {
    Quad l = {7.0, 7.0, 7.0, 7.0};
    EXPECT_FALSE(LogQuad(Quad{1.0, v, 2.0, 3.0}, l)) << v;
    EXPECT_EQ(l[0], 7.0) << v;
  }
  Quad l;
  EXPECT_TRUE(LogQuad(Quad{std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(), 1.0, 1.0}, l));
  EXPECT_EQ(l[0], std::log(std::numeric_limits<double>::min()));
  EXPECT_LE(UlpsApart(l[1], std::log(std::numeric_limits<double>::max())), 1.0);
}

}  // namespace
