// What the least-squares solvers' files share: the thread's work arrays,
// the checks of the points, exact scaling by powers of two and pi in two
// parts. Internal to fit (FitLinear.cpp, FitSineEstimate.cpp,
// FitExponentialEstimate.cpp, FitRefine.cpp); the solvers are declared in
// FitSolvers.h.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "fit/FitSolvers.h"
#include "platform/afx/Exceptions.h"

namespace fitshared {

constexpr double kPivotTolerance = 1e-10;  // every caller's request

// The work arrays of the sine and exponential fits, one set per thread and
// kept between fits: fresh memory for 40000 points costs more than the
// arithmetic of the cheaper fits. Each array has one user at a time.
struct Scratch {
  FitPoints sortedX, sortedY;                       // SineFit's copy in x order
  std::vector<double> angles, values;               // SineEstimate
  std::vector<std::pair<double, int>> candidates;   // SineEstimate
  std::vector<double> nearPhases;                   // its candidates' near values
  std::vector<int> checked;                         // the ones it computes
  std::vector<std::pair<double, int>> pairs2;       // its sorts
  std::vector<std::uint64_t> keys, keys2;
  std::vector<int> order, order2;
  std::vector<std::uint32_t> histogram;             // their digit counts
  std::vector<int> tree;                            // SortByX
  std::vector<double> factors;                      // GrowthSpread
  std::vector<double> growth;                       // EstimateExponential
  std::vector<int> ties;                            // ExponentialEstimate's equal x
  FitPoints logX, logY;                             // ExponentialEstimate
  FitPoints basis;                                  // ExponentialLevelsAt
  std::vector<double> coordinates;                  // the refinements' u
};

// What the two-term PolyFit takes of its points before its sums: the range
// of x and the largest |y|, taken point by point in order from the first
// (min and max keep the first of equals, so the order decides the sign of
// a zero).
struct LineRange {
  double xmin, xmax, yBig;
  [[gnu::always_inline]] static LineRange Of(double x, double y) {
    return {x, x, std::max(0.0, std::fabs(y))};
  }
  [[gnu::always_inline]] void Add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    yBig = std::max(yBig, std::fabs(y));
  }
};

// PolyFit with two terms on plain arrays whose LineRange the caller took
// (in a pass that made the points): the same results as PolyFit.
int LineFitInRange(const double* X, const double* Y, int n, const LineRange& range,
                   double* coeffs);

// a rounded to the nearest integer (|a| below 2^51).
inline double RoundToInteger(double a) {
  constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
  return (a + kShifter) - kShifter;
}

// One set per thread, one definition in the program (an inline function's
// thread_local), shared by the solvers' files.
inline Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

inline void CheckPoints(const FitPoints& X, const FitPoints& Y, int n) {
  if (n > 0 && (static_cast<std::size_t>(n) > X.size() ||
                static_cast<std::size_t>(n) > Y.size())) {
    throw CInvalidArgException("fit: point index beyond the array");
  }
}

// Points that are not numbers have no place in a fit (and no order).
inline BOOL AllPointsFinite(const FitPoints& X, const FitPoints& Y, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) return FALSE;
  }
  return TRUE;
}

// The smallest power of two not below v (v > 0), 1 for 0 or anything that is
// not a positive finite number. Scaling by it is exact.
[[gnu::always_inline]] inline double PowerOfTwoAbove(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  // Normal numbers straight from their bits (the derivatives scale every
  // row's window): a power of two is itself, anything else takes the next
  // exponent (infinity beyond the largest).
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t exponent = bits >> 52;
  if (exponent != 0) {
    if ((bits & ((std::uint64_t{1} << 52) - 1)) == 0) return v;
    return std::bit_cast<double>((exponent + 1) << 52);
  }
  int e = 0;
  double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
  return f == 0.5 ? std::ldexp(1.0, e - 1) : std::ldexp(1.0, e);
}

// Division by a power of two as a product with its reciprocal, which gives
// the same result (both round the same exact value) wherever the reciprocal
// is a normal number; elsewhere the division itself.
class PowerOfTwo {
 public:
  [[gnu::always_inline]] explicit PowerOfTwo(double p) : m_p(p), m_inverse(0.0), m_exact(false) {
    // 2^k with 2^-k normal: the reciprocal's exponent straight from the bits.
    const auto bits = std::bit_cast<std::uint64_t>(p);
    const std::uint64_t exponent = bits >> 52;  // the sign bit included
    if ((bits & ((std::uint64_t{1} << 52) - 1)) == 0 && exponent >= 1 && exponent <= 2045) {
      m_inverse = std::bit_cast<double>((2046 - exponent) << 52);
      m_exact = true;
    }
  }
  double Divide(double v) const { return m_exact ? v * m_inverse : v / m_p; }
  bool Exact() const { return m_exact; }
  double Inverse() const { return m_inverse; }

 private:
  double m_p, m_inverse;
  bool m_exact;
};

inline BOOL AllFinite(const double* v, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return FALSE;
  }
  return TRUE;
}

[[gnu::always_inline]] inline double MaxMagnitude(const double* V, int n) {
  double big = 0.0;
  for (int i = 0; i < n; ++i) big = std::max(big, std::fabs(V[i]));
  return big;
}

// pi/2 in two parts, the first of 33 bits (its product with an integer
// below 2^19 is exact), and 2/pi; doubling and halving them is exact.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 0.63661977236758134308;

}  // namespace fitshared
