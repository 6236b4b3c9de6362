// The fits' lane kernels against the library: log and exp four at a time
// within their units in the last place, and the lanes they leave to the
// library refused as a whole; the power models' transform built on them.
#include "fit/FitLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fit/FitSolvers.h"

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

// The power of every value (and its reciprocal) within a few units in the
// last place of the library's where both are positive normal numbers
// (|e| + 1 for whole and half-whole exponents up to 8.5, products of the
// value and its root; elsewhere about 2 |e ln x|, the error of e ln x
// carried through the exponential), the library's own result elsewhere:
// 0, negative values, infinities, NaN and powers beyond the doubles'
// range, wherever they fall among the lanes.
TEST(FitLanes, PowerFollowsTheLibrary) {
  const double exponents[] = {2.5, 1.5, 0.5, 2.0, 1.0,      3.0,  -2.5, -0.5,
                              8.5, 9.5, 0.333333, -1.25, 0.1, 0.0, 2.000001, -3.7};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double special[] = {0.0, -0.0, -1.0, -2.5, 1e-310, HUGE_VAL, -HUGE_VAL, nan,
                            1e200, 1e-200, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min()};
  fittest::Noise noise(1.0, 5);
  std::vector<double> values;
  for (int i = 0; i < 4001; ++i) values.push_back(std::exp(6.0 * noise.Next()));
  // Every special value once in each lane (position 16 i + 5 lane lies in
  // that lane), among normal ones.
  for (std::size_t i = 0; i < std::size(special); ++i) {
    for (std::size_t lane = 0; lane < 4; ++lane) values[16 * i + 5 * lane] = special[i];
  }
  for (double e : exponents) {
    const bool halfWhole = 2.0 * e == std::floor(2.0 * e) && std::fabs(e) <= 8.5;
    for (bool reciprocal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "e " << e << (reciprocal ? ", reciprocal" : ""));
      std::vector<double> v = values;
      PowerInPlace(v.data(), static_cast<int>(v.size()), e, reciprocal);
      for (std::size_t i = 0; i < v.size(); ++i) {
        const double x = values[i];
        const double library = std::pow(x, e);
        const double expected = reciprocal ? 1.0 / library : library;
        if (std::isnormal(expected) && x > 0.0 && std::isnormal(x)) {
          const double allowed = (halfWhole ? std::fabs(e) + 1.0 : 2.0 + 2.0 * std::fabs(e * std::log(x))) +
                                 (reciprocal ? 1.0 : 0.0);
          ASSERT_LE(UlpsApart(v[i], expected), allowed) << x;
        } else if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(v[i])) << x;
        } else {
          EXPECT_EQ(v[i], expected) << x;
          EXPECT_EQ(std::signbit(v[i]), std::signbit(expected)) << x;
        }
      }
    }
  }
}

}  // namespace
