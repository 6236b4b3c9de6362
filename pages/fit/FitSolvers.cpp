#include "pages/fit/FitSolvers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/afx/Exceptions.h"

namespace {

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
  FitPoints logX, logY;                             // ExponentialEstimate
  FitPoints basis;                                  // ExponentialLevelsAt
  std::vector<double> coordinates;                  // the refinements' u
};

// a rounded to the nearest integer (|a| below 2^51).
inline double RoundToInteger(double a) {
  constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
  return (a + kShifter) - kShifter;
}

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

void CheckPoints(const FitPoints& X, const FitPoints& Y, int n) {
  if (n > 0 && (static_cast<std::size_t>(n) > X.size() ||
                static_cast<std::size_t>(n) > Y.size())) {
    throw CInvalidArgException("fit: point index beyond the array");
  }
}

// Points that are not numbers have no place in a fit (and no order).
BOOL AllPointsFinite(const FitPoints& X, const FitPoints& Y, int n) {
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

BOOL AllFinite(const double* v, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return FALSE;
  }
  return TRUE;
}

// The normal equations of a polynomial in t = (x - centre) / xScale for
// y / yScale, every sum divided by a power of two near n. With t within
// [-1, 1] and the sums of order one, the solver's fixed pivot threshold
// measures digits lost to cancellation rather than the units of x, so
// finely spaced x (derivatives at high sampling rates) stay solvable and a
// system that is singular in all but rounding is reported as such.
// Fills S(k) for k = 0 .. 2m - 2 and T(k) for k = 0 .. m - 1.
inline void ScaledPowerSums(const double* X, const double* Y, int m, int n,
                     double centre, double xScale, double yScale, double* S,
                     double* T) {
  std::fill(S, S + 2 * m - 1, 0.0);
  std::fill(T, T + m, 0.0);
  const PowerOfTwo x2(xScale), y2(yScale);
  for (int i = 0; i < n; ++i) {
    double t = x2.Divide(X[i] - centre);
    double yt = y2.Divide(Y[i]);
    double p = 1.0;
    for (int k = 0; k < 2 * m - 1; ++k) {
      S[k] += p;
      if (k < m) T[k] += yt * p;
      p *= t;
    }
  }
  const PowerOfTwo count2(PowerOfTwoAbove(static_cast<double>(n)));
  for (int k = 0; k < 2 * m - 1; ++k) S[k] = count2.Divide(S[k]);
  for (int k = 0; k < m; ++k) T[k] = count2.Divide(T[k]);
}

[[gnu::always_inline]] inline double MaxMagnitude(const double* V, int n) {
  double big = 0.0;
  for (int i = 0; i < n; ++i) big = std::max(big, std::fabs(V[i]));
  return big;
}

}  // namespace

int SolveLinearSystem(double (*M)[FIT_MAX_TERMS], int n, double* b, int* work,
                      double tol) {
  if (n < 0 || n > FIT_MAX_TERMS) return -1;
  const double a = tol > 1e-8 ? tol : 1e-8;
  const double a2 = a * a;
  for (int i = 0; i < n; ++i) work[i] = -1;
  for (int j = 0; j < n; ++j) {
    int p = -1;
    double big = 0.0;
    for (int r = 0; r < n; ++r) {
      if (work[r] != -1) continue;
      double v = std::fabs(M[r][j]);
      if (p < 0 || v > big) {
        p = r;
        big = v;
      }
    }
    if (!(big > a)) return -1;  // also for a pivot that is not a number
    const double e = M[p][j];
    work[p] = j;
    for (int l = j + 1; l < n; ++l) {
      double f = -M[p][l] / e;
      if (std::fabs(f) > a2) {
        for (int r = 0; r < n; ++r) M[r][l] += f * M[r][j];
      }
      M[p][l] = -f;
    }
    double f = -b[p] / e;
    if (std::fabs(f) > a2) {
      for (int r = 0; r < n; ++r) b[r] += f * M[r][j];
    }
    b[p] = -f;
  }
  double copy[FIT_MAX_TERMS];
  std::copy(b, b + n, copy);
  for (int i = 0; i < n; ++i) b[work[i]] = copy[i];
  return 0;
}

namespace {

// PolyFit on plain arrays.
inline int LineFitOn(const double* X, const double* Y, int n, double* coeffs);

int PolyFitOn(const double* X, const double* Y, int m, int n, double* coeffs) {
  if (n < m) return -2;
  if (m < 1 || m > FIT_MAX_TERMS) return -1;
  // The line (the sine and exponential fits take several over all their
  // points) by its own steps, which are these to the last bit.
  if (m == 2) return LineFitOn(X, Y, n, coeffs);

  double xmin = X[0], xmax = X[0];
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, X[i]);
    xmax = std::max(xmax, X[i]);
  }
  const double centre = xmin * 0.5 + xmax * 0.5;
  const double xScale = PowerOfTwoAbove((xmax - xmin) * 0.5);
  const double yScale = PowerOfTwoAbove(MaxMagnitude(Y, n));

  double S[2 * FIT_MAX_TERMS - 1];
  double d[FIT_MAX_TERMS];
  ScaledPowerSums(X, Y, m, n, centre, xScale, yScale, S, d);
  double M[FIT_MAX_TERMS][FIT_MAX_TERMS];
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < m; ++c) M[r][c] = S[r + c];
  }
  int work[FIT_MAX_TERMS];
  int result = SolveLinearSystem(M, m, d, work, kPivotTolerance);
  if (result != 0) return result;

  // Back from t to x: undo the scales, then shift the polynomial in
  // (x - centre) to one in x.
  double power = 1.0;
  for (int k = 0; k < m; ++k) {
    d[k] = PowerOfTwo(power).Divide(d[k] * yScale);
    power *= xScale;
  }
  for (int i = 0; i + 1 < m; ++i) {
    for (int j = m - 2; j >= i; --j) d[j] -= centre * d[j + 1];
  }
  if (!AllFinite(d, m)) return -1;
  std::copy(d, d + m, coeffs);
  return 0;
}

}  // namespace

int PolyFit(const FitPoints& X, const FitPoints& Y, int m, int n,
            double* coeffs) {
  CheckPoints(X, Y, n);
  return PolyFitOn(X.data(), Y.data(), m, n, coeffs);
}

namespace {

// PolyFit's steps for two terms written out, operation for operation, so
// the results are PolyFit's: the derivative columns take one per row.
// Inlined into LineFit once for each window size.
[[gnu::always_inline]] inline int LineFitOn(const double* X, const double* Y, int n,
                                            double* coeffs) {
  if (n < 2) return -2;
  double xmin = X[0], xmax = X[0];
#pragma GCC unroll 3
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, X[i]);
    xmax = std::max(xmax, X[i]);
  }
  const double centre = xmin * 0.5 + xmax * 0.5;
  const double xScale = PowerOfTwoAbove((xmax - xmin) * 0.5);
  double yBig = 0.0;
#pragma GCC unroll 3
  for (int i = 0; i < n; ++i) yBig = std::max(yBig, std::fabs(Y[i]));
  const double yScale = PowerOfTwoAbove(yBig);
  const PowerOfTwo x2(xScale), y2(yScale);
  double S0 = 0.0, S1 = 0.0, S2 = 0.0, T0 = 0.0, T1 = 0.0;
#pragma GCC unroll 3
  for (int i = 0; i < n; ++i) {
    const double t = x2.Divide(X[i] - centre);
    const double yt = y2.Divide(Y[i]);
    S0 += 1.0;
    T0 += yt;
    S1 += t;
    T1 += yt * t;
    S2 += t * t;
  }
  const PowerOfTwo count2(PowerOfTwoAbove(static_cast<double>(n)));
  S0 = count2.Divide(S0);
  S1 = count2.Divide(S1);
  S2 = count2.Divide(S2);
  T0 = count2.Divide(T0);
  T1 = count2.Divide(T1);

  // SolveLinearSystem on [[S0, S1], [S1, S2]] (T0, T1), tolerance 1e-10,
  // with the pivot row of column 0 as row P and the other as row Q.
  // (Entries the elimination overwrites are not computed.)
  const double a = 1e-8, a2 = a * a;
  const bool second = std::fabs(S1) > std::fabs(S0);  // the first of equal wins
  const double p0 = second ? S1 : S0, p1init = second ? S2 : S1;
  const double q0 = second ? S0 : S1;
  double q1 = second ? S1 : S2;
  double bp = second ? T1 : T0, bq = second ? T0 : T1;
  if (!(std::fabs(p0) > a)) return -1;
  double f = -p1init / p0;
  if (std::fabs(f) > a2) q1 += f * q0;
  const double p1 = -f;
  f = -bp / p0;
  if (std::fabs(f) > a2) bq += f * q0;
  bp = -f;
  if (!(std::fabs(q1) > a)) return -1;
  f = -bq / q1;
  if (std::fabs(f) > a2) bp += f * p1;
  bq = -f;
  // Row P solved for c0, row Q for c1.
  double d0 = bp * yScale;
  double d1 = x2.Divide(bq * yScale);
  d0 -= centre * d1;
  if (!std::isfinite(d0) || !std::isfinite(d1)) return -1;
  coeffs[0] = d0;
  coeffs[1] = d1;
  return 0;
}

}  // namespace

int LineFit(const double* X, const double* Y, int n, double* coeffs) {
  switch (n) {
    case 2: return LineFitOn(X, Y, 2, coeffs);
    case 3: return LineFitOn(X, Y, 3, coeffs);
    default: return LineFitOn(X, Y, n, coeffs);
  }
}

namespace {

// Present: below the missing marker and a number (not minus infinity).
inline bool PresentValue(double v, double missing) { return v < missing && v > -HUGE_VAL; }

// The slope of LineFit over the present points among n (2 or 3) rows from
// X and Y, or `missing`.
[[gnu::noinline]] double WindowSlope(const double* X, const double* Y, int n, double missing) {
  double c[2];
  double x[3], y[3];
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (!PresentValue(X[i], missing) || !PresentValue(Y[i], missing)) continue;
    x[kept] = X[i];
    y[kept] = Y[i];
    ++kept;
  }
  if (LineFitOn(x, y, kept, c) != 0) return missing;
  return c[1];
}

}  // namespace

namespace {

// Two doubles and their lane masks (GCC's vector extension): every
// operation below is the scalar one in each lane, so two neighbouring
// rows' lines cost one pass (the divisions are most of a line's time).
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

inline Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Pair Abs(Pair v) {
  PairMask bits;
  std::memcpy(&bits, &v, sizeof v);
  bits &= PairMask{0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The slopes of rows row and row + 1, each from its three rows, all of
// them present: LineFitOn's operations for n = 3 in both lanes. FALSE
// (nothing written) where a lane would leave LineFitOn's usual path (a
// scale that is not an exact power of two, the second row as pivot);
// the caller then takes the rows one by one.
inline bool LineSlopePair(const double* X, const double* Y, double* out, double missing) {
  const Pair x0 = LoadPair(X), x1 = LoadPair(X + 1), x2 = LoadPair(X + 2);
  const Pair y0 = LoadPair(Y), y1 = LoadPair(Y + 1), y2 = LoadPair(Y + 2);
  Pair xmin = x0, xmax = x0;
  xmin = x1 < xmin ? x1 : xmin;  // std::min(xmin, x), std::max(xmax, x)
  xmax = xmax < x1 ? x1 : xmax;
  xmin = x2 < xmin ? x2 : xmin;
  xmax = xmax < x2 ? x2 : xmax;
  const Pair centre = xmin * 0.5 + xmax * 0.5;
  const Pair half = (xmax - xmin) * 0.5;
  const Pair zero = {0.0, 0.0};
  Pair yBig = zero;
  Pair a0 = Abs(y0), a1 = Abs(y1), a2 = Abs(y2);
  yBig = yBig < a0 ? a0 : yBig;
  yBig = yBig < a1 ? a1 : yBig;
  yBig = yBig < a2 ? a2 : yBig;
  // The powers of two above half and yBig, and their reciprocals, from the
  // bits (as PowerOfTwoAbove and PowerOfTwo do) where both lanes are
  // normal numbers with a normal reciprocal.
  Pair xInv, yS, yInv;
  {
    PairMask hb, yb;
    std::memcpy(&hb, &half, sizeof hb);
    std::memcpy(&yb, &yBig, sizeof yb);
    const PairMask fraction = {(1LL << 52) - 1, (1LL << 52) - 1};
    // Positive normal numbers have exponents 1 to 2046 (half and yBig are
    // not negative; minus zero has the sign bit and fails here too).
    const PairMask he = hb >> 52, ye = yb >> 52;
    const PairMask hp = he + ((hb & fraction) != 0 ? 1LL : 0LL);
    const PairMask yp = ye + ((yb & fraction) != 0 ? 1LL : 0LL);
    const PairMask ok = (he >= 1) & (hp <= 2045) & (ye >= 1) & (yp <= 2045);
    if (!ok[0] || !ok[1]) return false;
    const PairMask xInvBits = (2046 - hp) << 52, yBits = yp << 52, yInvBits = (2046 - yp) << 52;
    std::memcpy(&xInv, &xInvBits, sizeof xInv);
    std::memcpy(&yS, &yBits, sizeof yS);
    std::memcpy(&yInv, &yInvBits, sizeof yInv);
  }
  const Pair t0 = (x0 - centre) * xInv, t1 = (x1 - centre) * xInv, t2 = (x2 - centre) * xInv;
  const Pair u0 = y0 * yInv, u1 = y1 * yInv, u2 = y2 * yInv;
  // The sums from 0 as LineFitOn adds them, then divided by 4 (the power
  // of two above the count 3).
  const Pair S0 = (((zero + 1.0) + 1.0) + 1.0) * 0.25;
  const Pair S1 = (((zero + t0) + t1) + t2) * 0.25;
  const Pair S2 = (((zero + t0 * t0) + t1 * t1) + t2 * t2) * 0.25;
  const Pair T0 = (((zero + u0) + u1) + u2) * 0.25;
  const Pair T1 = (((zero + u0 * t0) + u1 * t1) + u2 * t2) * 0.25;
  const PairMask second = Abs(S1) > Abs(S0);
  if (second[0] || second[1]) return false;
  const double a = 1e-8, aa = a * a;
  // Row P is row 0 of [[S0, S1], [S1, S2]] (T0, T1), row Q row 1.
  const Pair p0 = S0, q0 = S1;
  Pair q1 = S2, bp = T0, bq = T1;
  Pair f = -S1 / p0;
  q1 = Abs(f) > aa ? q1 + f * q0 : q1;
  const Pair p1 = -f;
  f = -bp / p0;
  bq = Abs(f) > aa ? bq + f * q0 : bq;
  bp = -f;
  const PairMask solvable = Abs(q1) > a;
  f = -bq / q1;
  bp = Abs(f) > aa ? bp + f * p1 : bp;
  bq = -f;
  Pair d0 = bp * yS;
  const Pair d1 = (bq * yS) * xInv;
  d0 -= centre * d1;
  const PairMask finite = ((d0 - d0) == zero) & ((d1 - d1) == zero) & solvable;
  out[0] = finite[0] ? d1[0] : missing;
  out[1] = finite[1] ? d1[1] : missing;
  return true;
}

// One row's slope, as DerivativeSlope chooses its rows.
void DerivativeSlopes1(const double* X, int countX, const double* Y, int countY, int row,
                       double* out, double missing) {
  const int n = row + 1;
  if (row >= 1 && n < countX && n < countY) {
    const double* x = X + row - 1;
    const double* y = Y + row - 1;
    if (PresentValue(x[0], missing) && PresentValue(x[1], missing) &&
        PresentValue(x[2], missing) && PresentValue(y[0], missing) &&
        PresentValue(y[1], missing) && PresentValue(y[2], missing)) {
      double c[2];
      out[row] = LineFitOn(x, y, 3, c) == 0 ? c[1] : missing;
    } else {
      out[row] = WindowSlope(x, y, 3, missing);
    }
  } else if (n >= countX || n >= countY) {
    // Only the last row of both columns has a slope from two rows.
    out[row] = row <= 0 || n != countX || n != countY
                   ? missing
                   : WindowSlope(X + row - 1, Y + row - 1, 2, missing);
  } else {  // row 0
    out[row] = WindowSlope(X, Y, 2, missing);
  }
}

}  // namespace

void DerivativeSlopes(const double* X, int countX, const double* Y, int countY, int first,
                      int end, double* out, double missing) {
  // Rows whose window is the three rows around them: 1 .. min(count) - 2.
  const int innerEnd = std::min(countX, countY) - 1;
  int row = std::max(first, 0);
  // Pairs of such rows whose four rows are all present.
  while (row < end) {
    if (row >= 1 && row + 1 < innerEnd && row + 1 < end) {
      const double* x = X + row - 1;
      const double* y = Y + row - 1;
      bool present = true;
      for (int i = 0; i < 4; ++i) {
        present = present && PresentValue(x[i], missing) && PresentValue(y[i], missing);
      }
      if (present && LineSlopePair(x, y, out + row, missing)) {
        row += 2;
        continue;
      }
    }
    DerivativeSlopes1(X, countX, Y, countY, row, out, missing);
    ++row;
  }
}


int PolyFitNoConstant(const FitPoints& X, const FitPoints& Y, int m, int n,
                      double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < m) return -2;
  if (m < 1 || m > FIT_MAX_TERMS) return -1;
  const int unknowns = m - 1;
  double d[FIT_MAX_TERMS];
  if (unknowns > 0) {
    // Through the origin x can only be scaled, not centred.
    const double xBig = MaxMagnitude(X.data(), n);
    if (xBig == 0.0) return -1;  // every x is 0: nothing to fit a slope on
    const double xScale = PowerOfTwoAbove(xBig);
    const double yScale = PowerOfTwoAbove(MaxMagnitude(Y.data(), n));
    double S[2 * FIT_MAX_TERMS - 1];
    double T[FIT_MAX_TERMS];
    ScaledPowerSums(X.data(), Y.data(), m, n, 0.0, xScale, yScale, S, T);
    double M[FIT_MAX_TERMS][FIT_MAX_TERMS];
    for (int r = 0; r < unknowns; ++r) {
      for (int c = 0; c < unknowns; ++c) M[r][c] = S[r + c + 2];
      d[r] = T[r + 1];
    }
    int work[FIT_MAX_TERMS];
    int result = SolveLinearSystem(M, unknowns, d, work, kPivotTolerance);
    if (result != 0) return result;
    double power = xScale;
    for (int k = 0; k < unknowns; ++k) {
      d[k] = d[k] * yScale / power;
      power *= xScale;
    }
    if (!AllFinite(d, unknowns)) return -1;
  }
  coeffs[0] = 0.0;
  std::copy(d, d + unknowns, coeffs + 1);
  return 0;
}

int ProportionalFit(const FitPoints& X, const FitPoints& Y, int n,
                    double* coeffs) {
  return PolyFitNoConstant(X, Y, 2, n, coeffs);
}

namespace {

// Sort keys of doubles: unsigned integers in the order of the numbers
// (negative numbers' bits reversed, positive ones' sign bit set).
inline std::uint64_t OrderKey(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}
inline double FromOrderKey(std::uint64_t key) {
  return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// Stable least-significant-digit radix sort of keys with their payloads.
// The order is the comparison sort's, equal keys in their first order, in
// linear time: at 40000 points the sorts were a third of the sine estimate.
// The keys are sorted by their high 32 bits first (3 passes of 11 bits);
// the runs that share those bits (rare but for clustered values) are then
// put in order by the low bits, short ones by insertion, long ones by the
// same passes over the low 32 bits. Passes where every key has the same
// digit are skipped. A stable sort by the high half and then, within equal
// high halves, by the low half is the stable sort by the whole key.
template <bool kPayload>
void RadixPasses(std::uint64_t* keys, int* payload, std::uint64_t* keys2, int* payload2,
                 std::size_t n, int lowBit, std::vector<std::uint32_t>& histogram) {
  constexpr int kBits = 11;
  constexpr int kDigits = 3;  // 32 bits
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  histogram.assign(kDigits * kBuckets, 0);
  std::uint32_t* counts = histogram.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Only the 32 bits these passes sort: the bit above them once went into
    // the last digit's count, and with it set, a run of keys sharing their
    // high bits came out with keys lost and others doubled.
    const std::uint64_t k = (keys[i] >> lowBit) & 0xffffffffu;
#pragma GCC unroll 3
    for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((k >> (d * kBits)) & (kBuckets - 1))];
  }
  // The passes alternate between the two buffers; an odd number of them
  // leaves the result in the second, copied back at the end.
  bool inSecond = false;
  for (int d = 0; d < kDigits; ++d) {
    const int shift = lowBit + d * kBits;
    const std::uint64_t mask = d == kDigits - 1 ? (std::uint64_t{1} << (32 - 2 * kBits)) - 1 : kBuckets - 1;
    std::uint32_t* count = counts + d * kBuckets;
    std::uint64_t* from = inSecond ? keys2 : keys;
    std::uint64_t* to = inSecond ? keys : keys2;
    int* pfrom = inSecond ? payload2 : payload;
    int* pto = inSecond ? payload : payload2;
    if (count[(from[0] >> shift) & mask] == n) continue;
    std::uint32_t at = 0;
    for (std::size_t b = 0; b <= mask; ++b) {
      const std::uint32_t here = count[b];
      count[b] = at;
      at += here;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t j = count[(from[i] >> shift) & mask]++;
      to[j] = from[i];
      if constexpr (kPayload) pto[j] = pfrom[i];
    }
    inSecond = !inSecond;
  }
  if (inSecond) {
    std::memcpy(keys, keys2, n * sizeof *keys);
    if constexpr (kPayload) std::memcpy(payload, payload2, n * sizeof *payload);
  }
}

template <bool kPayload>
void RadixSortKeys(std::vector<std::uint64_t>& keys, std::vector<int>& payload,
                   std::vector<std::uint64_t>& keys2, std::vector<int>& payload2,
                   std::vector<std::uint32_t>& histogram) {
  const std::size_t n = keys.size();
  if (n == 0) return;
  keys2.resize(n);
  if constexpr (kPayload) payload2.resize(n);
  int* pay = kPayload ? payload.data() : nullptr;
  int* pay2 = kPayload ? payload2.data() : nullptr;
  std::uint64_t* k = keys.data();
  RadixPasses<kPayload>(k, pay, keys2.data(), pay2, n, 32, histogram);
  constexpr std::size_t kInsertionRun = 32;
  for (std::size_t i = 0; i < n;) {
    const std::uint64_t high = k[i] >> 32;
    std::size_t j = i + 1;
    while (j < n && (k[j] >> 32) == high) ++j;
    if (j - i > kInsertionRun) {
      RadixPasses<kPayload>(k + i, kPayload ? pay + i : nullptr, keys2.data(),
                            kPayload ? pay2 : nullptr, j - i, 0, histogram);
    } else {
      for (std::size_t a = i + 1; a < j; ++a) {
        const std::uint64_t key = k[a];
        int value = 0;
        if constexpr (kPayload) value = pay[a];
        std::size_t b = a;
        for (; b > i && k[b - 1] > key; --b) {
          k[b] = k[b - 1];
          if constexpr (kPayload) pay[b] = pay[b - 1];
        }
        k[b] = key;
        if constexpr (kPayload) pay[b] = value;
      }
    }
    i = j;
  }
}

void RadixSort(std::vector<std::uint64_t>& keys, std::vector<int>& payload,
               std::vector<std::uint64_t>& keys2, std::vector<int>& payload2) {
  RadixSortKeys<true>(keys, payload, keys2, payload2, ThreadScratch().histogram);
}

// Sorts the values ascending as std::sort would (equal values being equal,
// their order does not show).
void SortValues(std::vector<double>& values, Scratch& scratch) {
  if (values.empty()) return;
  for (double v : values) {
    if (std::isnan(v)) {  // no order to speak of: leave it to std::sort
      std::sort(values.begin(), values.end());
      return;
    }
  }
  scratch.keys.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) scratch.keys[i] = OrderKey(values[i]);
  RadixSortKeys<false>(scratch.keys, scratch.order, scratch.keys2, scratch.order2,
                       scratch.histogram);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = FromOrderKey(scratch.keys[i]);
}

// Sorts (value, position) pairs of distinct positions, given in position
// order, by value and then position, as std::sort would. Values are
// finite; 0 and -0 are equal, as the comparison takes them.
void SortCandidates(std::vector<std::pair<double, int>>& pairs, Scratch& scratch) {
  const std::size_t n = pairs.size();
  if (n == 0) return;
  scratch.keys.resize(n);
  scratch.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = pairs[i].first == 0.0 ? 0.0 : pairs[i].first;
    scratch.keys[i] = OrderKey(v);
    scratch.order[i] = static_cast<int>(i);
  }
  RadixSort(scratch.keys, scratch.order, scratch.keys2, scratch.order2);
  // Back through a copy: the pairs are read in their old order.
  scratch.pairs2.assign(pairs.begin(), pairs.end());
  for (std::size_t i = 0; i < n; ++i) pairs[i] = scratch.pairs2[scratch.order[i]];
}

// The candidate phi with the smallest sum of |phi - r| over a set of
// references (sorted), the first in candidate order among equal sums. The plain
// double loop is quadratic; here the references are sorted, the candidates
// visited in ascending order (each with its position in candidate order),
// and the references below each one accumulated as the sweep passes them,
// so that every sum is k phi - (sum below) + (sum above) - (n - k) phi.
// Sums are kept in long double so that they stay the plain loop's to
// rounding.
double BestByDistanceSum(const std::vector<double>& refs,
                         const std::vector<std::pair<double, int>>& ascending,
                         long double& bestSum) {
  long double total = 0.0L;
  for (double r : refs) total += r;
  // Signed counts: they convert to long double in one instruction.
  long long below = 0;
  long double sumBelow = 0.0L;
  const long long n = static_cast<long long>(refs.size());
  const double* ref = refs.data();
  double best = 0.0;
  int bestIndex = -1;
  for (const auto& [phi, index] : ascending) {
    while (below < n && ref[below] <= phi) sumBelow += ref[below++];
    const long double p = phi;
    const long double sum = (p * static_cast<long double>(below) - sumBelow) +
                            ((total - sumBelow) - p * static_cast<long double>(n - below));
    if (bestIndex < 0 || sum < bestSum || (sum == bestSum && index < bestIndex)) {
      bestSum = sum;
      bestIndex = index;
      best = phi;
    }
  }
  return best;
}

// A phase candidate as the estimate computes it: FALSE where the angle's
// cosine is 0 or the result not a number (the candidate does not count).
inline bool PhaseCandidate(double uk, double angle, double& phi) {
  const double c = std::cos(angle);
  if (c == 0.0) return false;
  phi = uk - std::atan(std::sin(angle) / c);
  return std::isfinite(phi);
}

// Every candidate, sorted with its position in candidate order (the sweep's
// input). FALSE when there is none.
bool AllPhaseCandidates(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                        Scratch& scratch) {
  std::vector<std::pair<double, int>>& ascending = scratch.candidates;
  ascending.clear();
  for (int k = 0; k < n; ++k) {
    double angle = omega * X[k];
    double c = std::cos(angle);
    if (c == 0.0) continue;
    double phi = u[k] - std::atan(std::sin(angle) / c);
    if (std::isfinite(phi)) ascending.push_back({phi, static_cast<int>(ascending.size())});
  }
  if (ascending.empty()) return false;
  SortCandidates(ascending, scratch);
  return true;
}

// The shortcut below computes only the candidates that can have the least
// sum. Its bounds:
// - a candidate u - atan(sin a / cos a) equals u - (a - q pi), q the integer
//   nearest a / pi, to within a few units in the last place of pi (the
//   library's sin, cos and atan are within one); kNearError allows six
//   times that. Near a = pi/2 + q pi the two can differ by pi: there every
//   candidate is computed.
// - arguments up to kNearArgument keep q pi exact to the last bits (pi in
//   two parts, the first of 33 bits times q below 2^19).
constexpr double kNearError = 1e-14;
constexpr double kNearArgument = 1e6;
constexpr double kPoleMargin = 1e-6;
constexpr double kPi = 3.14159265358979323846;
// pi/2 in two parts, the first of 33 bits (its product with an integer
// below 2^19 is exact), and 2/pi; doubling and halving them is exact.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 0.63661977236758134308;
constexpr double kPiHigh = 2.0 * kHalfPiHigh;
constexpr double kPiLow = 2.0 * kHalfPiLow;
constexpr double kInversePi = 0.5 * kTwoOverPi;

// The candidates' values to within kNearError, NaN where only computing
// them tells. FALSE when an argument is beyond the bound's reach.
bool NearPhaseCandidates(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                         std::vector<double>& near) {
  near.resize(n);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  bool inReach = true;
  for (int k = 0; k < n; ++k) {
    const double a = omega * X[k];
    inReach &= std::fabs(a) < kNearArgument;
    const double q = RoundToInteger(a * kInversePi);
    const double r = (a - q * kPiHigh) - q * kPiLow;
    near[k] = std::fabs(r) < kPi * 0.5 - kPoleMargin ? u[k] - r : nan;
  }
  return inReach;
}

// The least distance sum over the sorted references, as the sweep finds it,
// from the candidates that can have it. The sum is convex in phi with a
// slope of at least 1 outside the references' median interval, and the
// computed sums are within `bound` of it. So a candidate more than 2 bound
// below one that lies surely below the median interval has the larger sum
// (and likewise above), and only the candidates between the nearest sure
// ones on either side, with that margin, can win. FALSE when they are too
// many for the shortcut to pay (clustered candidates) or none counts: the
// caller sweeps all of them.
bool BestByDistanceSumNear(const std::vector<double>& refs, const std::vector<double>& near,
                           const std::vector<double>& u, const FitPoints& X, double omega,
                           double& best, long double& bestSum, Scratch& scratch) {
  const std::size_t n = refs.size();
  const double lowMedian = refs[(n - 1) / 2], highMedian = refs[n / 2];
  // Every computed sum is within `bound` of the exact one: the running sums
  // (each addition rounds by 2^-64 of a value below q) and six operations
  // on values below q + pi n.
  double absSum = 0.0;
  for (double r : refs) absSum += std::fabs(r);
  const double q = absSum * 1.001 + 1.0;
  const double bound = (2.0 * static_cast<double>(n) + 16.0) * 0x1p-64 *
                       (q + kPi * 1.001 * static_cast<double>(n));
  const double margin = 8.0 * bound;

  double sureLow = -HUGE_VAL, sureHigh = HUGE_VAL;
  for (double v : near) {  // NaN takes no part
    const bool below = v + kNearError < lowMedian;
    const bool above = v - kNearError > highMedian;
    sureLow = below && v - kNearError > sureLow ? v - kNearError : sureLow;
    sureHigh = above && v + kNearError < sureHigh ? v + kNearError : sureHigh;
  }
  const double from = sureLow - margin, to = sureHigh + margin;
  std::vector<int>& checked = scratch.checked;
  checked.clear();
  const std::size_t most = 64 + n / 16;
  for (std::size_t k = 0; k < near.size(); ++k) {
    const double v = near[k];
    if (std::isnan(v) || (v + kNearError >= from && v - kNearError <= to)) {
      if (checked.size() == most) return false;
      checked.push_back(static_cast<int>(k));
    }
  }

  // The chosen candidates with how many references lie at or below each,
  // in that order, so that one pass of the running sum serves them all.
  struct Pick {
    std::size_t below;
    int index;
    double phi;
    long double sumBelow;
  };
  std::vector<std::pair<double, int>>& values = scratch.candidates;
  values.clear();
  for (int k : checked) {
    double phi = 0.0;
    if (PhaseCandidate(u[k], omega * X[k], phi)) values.push_back({phi, k});
  }
  if (values.empty()) return false;
  std::vector<Pick> picks;
  picks.reserve(values.size());
  for (const auto& [phi, k] : values) {
    const auto at = std::upper_bound(refs.begin(), refs.end(), phi);
    picks.push_back({static_cast<std::size_t>(at - refs.begin()), k, phi, 0.0L});
  }
  std::sort(picks.begin(), picks.end(),
            [](const Pick& a, const Pick& b) { return a.below < b.below; });
  // The running sum in reference order, as the sweep accumulates it.
  long double sum = 0.0L;
  std::size_t m = 0;
  for (Pick& pick : picks) {
    while (m < pick.below) sum += refs[m++];
    pick.sumBelow = sum;
  }
  while (m < n) sum += refs[m++];
  const long double total = sum;
  const long long count = static_cast<long long>(n);
  int bestIndex = -1;
  for (const Pick& pick : picks) {
    const long long below = static_cast<long long>(pick.below);
    const long double p = pick.phi;
    const long double s = (p * static_cast<long double>(below) - pick.sumBelow) +
                          ((total - pick.sumBelow) - p * static_cast<long double>(count - below));
    if (bestIndex < 0 || s < bestSum || (s == bestSum && pick.index < bestIndex)) {
      bestSum = s;
      bestIndex = pick.index;
      best = pick.phi;
    }
  }
  return true;
}

// The estimate's two phase searches: for the references F1 = u - omega x
// and F2 = F1 - omega x, the candidate with the least distance sum and that
// sum. FALSE when there is no candidate. `refs` is a work buffer.
bool ChoosePhases(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                  std::vector<double>& refs, double (&best)[2], long double (&sums)[2],
                  bool allCandidates, Scratch& scratch) {
  std::vector<double>& near = scratch.nearPhases;
  bool swept = false;
  auto fillRefs = [&](int which) {
    refs.resize(n);
    if (which == 0) {
      for (int m = 0; m < n; ++m) refs[m] = u[m] - omega * X[m];  // F1
    } else {
      for (int m = 0; m < n; ++m) refs[m] = (u[m] - omega * X[m]) - omega * X[m];  // F2
    }
  };
  const bool nearUsable = !allCandidates && NearPhaseCandidates(u, X, n, omega, near);
  for (int which = 0; which < 2; ++which) {
    fillRefs(which);
    SortValues(refs, scratch);
    if (nearUsable && !swept &&
        BestByDistanceSumNear(refs, near, u, X, omega, best[which], sums[which], scratch)) {
      continue;
    }
    if (!swept) {
      if (!AllPhaseCandidates(u, X, n, omega, scratch)) return false;
      swept = true;
    }
    best[which] = BestByDistanceSum(refs, scratch.candidates, sums[which]);
  }
  return true;
}

BOOL SineEstimateWith(const FitPoints& X, const FitPoints& Y, int n, double* coeffs,
                      bool allCandidates);

}  // namespace

BOOL SineEstimate(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  return SineEstimateWith(X, Y, n, coeffs, false);
}

BOOL SineEstimateAllCandidates(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  return SineEstimateWith(X, Y, n, coeffs, true);
}

namespace {

BOOL SineEstimateWith(const FitPoints& X, const FitPoints& Y, int n, double* coeffs,
                      bool allCandidates) {
  CheckPoints(X, Y, n);
  std::fill(coeffs, coeffs + 4, 0.0);
  if (n < 4 || !AllPointsFinite(X, Y, n)) return FALSE;

  double ymin = Y[0], ymax = Y[0];
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, Y[i]);
    ymax = std::max(ymax, Y[i]);
  }
  const double mid = (ymax + ymin) * 0.5;
  const double amp = (ymax - ymin) * 0.5;
  if (amp == 0.0) {
    coeffs[3] = mid;
    return TRUE;
  }
  if (X[0] == X[n - 1]) return FALSE;

  // Angles of the normalised values; rounding can put the extremes a hair
  // beyond +-1, where arcsin has no value.
  Scratch& scratch = ThreadScratch();
  std::vector<double>& u = scratch.angles;
  u.resize(n);
  for (int k = 0; k < n; ++k) {
    u[k] = std::asin(std::clamp((Y[k] - mid) / amp, -1.0, 1.0));
  }

  // Local angular frequencies between neighbours well inside the band,
  // where arcsin does not fold.
  const double low = mid - 0.9 * amp, high = mid + 0.9 * amp;
  // One buffer serves the frequency estimates and then the references of
  // the phase search (this fit's buffers are few and reused: fresh memory
  // is what costs most at 40000 points).
  // (The loops below take or skip a value without a branch: which way the
  // tests go follows the noise, and the mispredicted branches cost more
  // than the arithmetic. Adding 0.0 leaves these sums of non-negative
  // values as they are.)
  std::vector<double>& work = scratch.values;
  work.resize(n);
  std::vector<double>& h = work;
  std::size_t taken = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double y0 = Y[k], y1 = Y[k + 1];
    const bool keep = X[k] != X[k + 1] && y0 != y1 && !(y0 < low || y0 > high || y1 < low || y1 > high);
    h[taken] = std::fabs((u[k + 1] - u[k]) / (X[k + 1] - X[k]));
    taken += keep;
  }
  h.resize(taken);
  if (h.empty()) return FALSE;

  // Trimmed mean: the estimates between the means of the low and the high
  // half, with the overall mean counted once more.
  double mu = 0.0;
  for (double v : h) mu += v;
  mu /= static_cast<double>(h.size());
  double lowSum = mu, highSum = mu;
  int lowCount = 1, highCount = 1;
  for (double v : h) {
    const bool isLow = v <= mu;
    lowSum += isLow ? v : 0.0;
    highSum += isLow ? 0.0 : v;
    lowCount += isLow;
    highCount += !isLow;
  }
  const double lowMean = lowSum / lowCount, highMean = highSum / highCount;
  double omegaSum = mu;
  int omegaCount = 1;
  for (double v : h) {
    const bool inside = v > lowMean && v < highMean;
    omegaSum += inside ? v : 0.0;
    omegaCount += inside;
  }
  double omega = omegaSum / omegaCount;

  // The phases that best match all points (or, with the frequency's sign
  // turned, the doubled references).
  double best[2];
  long double sums[2] = {0.0L, 0.0L};
  if (!ChoosePhases(u, X, n, omega, work, best, sums, allCandidates, scratch)) return FALSE;
  double phase = best[0];
  if (!(sums[0] <= sums[1])) {
    omega = -omega;
    phase = -best[1];
  }

  std::vector<double>& s = u;  // the angles are done with
  for (int k = 0; k < n; ++k) s[k] = std::sin(omega * X[k] + phase);
  double line[2];
  double A = amp, D = mid;
  if (PolyFit(s, Y, 2, n, line) == 0) {
    A = line[1];
    D = line[0];
  }
  coeffs[0] = A;
  coeffs[1] = omega;
  coeffs[2] = phase;
  coeffs[3] = D;
  return TRUE;
}

}  // namespace

void SortByX(FitPoints& X, FitPoints& Y, int n) {
  CheckPoints(X, Y, n);
  if (n < 2) return;
  if (std::is_sorted(X.begin(), X.begin() + n)) return;  // the usual case

  // A selection sort takes, for each position, the first smallest x of the
  // rest and swaps it in. A tournament tree over the positions not yet
  // placed finds that same point in log n, so the order (equal x included)
  // is the selection sort's.
  int size = 1;
  while (size < n) size *= 2;
  std::vector<int>& tree = ThreadScratch().tree;  // winner position, -1 for none
  tree.assign(2 * size, -1);
  auto better = [&](int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (X[b] < X[a]) return b;
    if (X[a] < X[b]) return a;
    return std::min(a, b);
  };
  for (int i = 0; i < n; ++i) tree[size + i] = i;
  for (int i = size - 1; i >= 1; --i) tree[i] = better(tree[2 * i], tree[2 * i + 1]);
  auto update = [&](int pos, int value) {
    int node = size + pos;
    tree[node] = value;
    for (node /= 2; node >= 1; node /= 2) {
      tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    }
  };
  for (int i = 0; i + 1 < n; ++i) {
    int p = tree[1];
    if (p != i) {
      std::swap(X[i], X[p]);
      std::swap(Y[i], Y[p]);
      update(p, p);  // position p now holds the old point of i
    }
    update(i, -1);  // position i is placed
  }
}

BOOL EstimateExponential(const FitPoints& X, const FitPoints& Y, int n,
                         double* coeffs, double& step) {
  CheckPoints(X, Y, n);
  if (n < 2) return FALSE;
  // Slopes and midpoints are used only in consecutive pairs, so they are
  // taken as they come.
  double total = 0.0;
  int slopes = 0;
  double rateSum = 0.0;
  int rateCount = 0;
  double p = 0.0, pMid = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    double dy = Y[k + 1] - Y[k];
    total += dy;
    if (X[k] == X[k + 1]) continue;
    double q = dy / (X[k + 1] - X[k]);
    double qMid = (X[k] + X[k + 1]) * 0.5;
    if (slopes > 0 && qMid != pMid && p != 0.0 && q / p > 0.0) {
      rateSum += std::log(q / p) / (qMid - pMid);
      ++rateCount;
    }
    p = q;
    pMid = qMid;
    ++slopes;
  }
  if (slopes < 3) return FALSE;
  step = total / (n - 1);
  if (rateCount == 0) return FALSE;
  const double g = rateSum / rateCount;
  coeffs[1] = g;

  // E(k) once, for both passes.
  std::vector<double>& E = ThreadScratch().growth;
  if (E.size() < static_cast<std::size_t>(n)) E.resize(n);
  for (int k = 0; k < n; ++k) E[k] = std::exp(g * X[k]);
  double aSum = 0.0;
  int aCount = 0;
  for (int k = 0; k + 1 < n; ++k) {
    if (E[k + 1] != E[k]) {
      aSum += (Y[k + 1] - Y[k]) / (E[k + 1] - E[k]);
      ++aCount;
    }
  }
  if (aCount == 0) return FALSE;
  const double a = aSum / aCount;
  coeffs[0] = a;

  double offset = 0.0;
  for (int k = 0; k < n; ++k) offset += Y[k] - a * E[k];
  coeffs[2] = offset / n;
  return TRUE;
}

namespace {

struct Span {
  double low, high;
  // Neighbouring values bracket every value between the smallest and the
  // largest, so "between some neighbours" is "within the span".
  bool Holds(double s) const { return s >= low && s <= high; }
};

Span SpanOf(const FitPoints& Y, int n) {
  Span span{Y[0], Y[0]};
  for (int i = 1; i < n; ++i) {
    span.low = std::min(span.low, Y[i]);
    span.high = std::max(span.high, Y[i]);
  }
  return span;
}

}  // namespace

BOOL IsOutsideRange(const FitPoints& Y, int n, double s) {
  if (n > 0 && static_cast<std::size_t>(n) > Y.size()) {
    throw CInvalidArgException("fit: point index beyond the array");
  }
  if (n < 2) return TRUE;
  return SpanOf(Y, n).Holds(s) ? FALSE : TRUE;
}

namespace {

// GrowthSpread with the local factors kept in `factor`, so that the search
// for the offset reuses one buffer across its many calls.
double GrowthSpreadIn(const FitPoints& X, const FitPoints& Y, int n, double s,
                      std::vector<double>& factor) {
  if (n < 2) return 0.0;
  if (factor.size() < static_cast<std::size_t>(n)) factor.resize(n);
  double* f = factor.data();
  int count = 0;
  double D = 0.0;
  double gap0 = Y[0] - s;
  for (int k = 0; k + 1 < n; ++k) {
    const double gap1 = Y[k + 1] - s;
    if (X[k] != X[k + 1]) {
      const double d = std::log(gap1 / gap0);
      f[count++] = std::exp(d / (X[k + 1] - X[k]));
      D += d;
    }
    gap0 = gap1;
  }
  const double G = std::exp(D / (X[n - 1] - X[0]));
  double spread = 0.0;
  for (int i = 0; i < count; ++i) spread += std::fabs(f[i] - G);
  return spread;
}

// Whether the growth spread at s is below bound, for the offset search.
// The overall growth D, a sum of the logarithms of neighbouring ratios of
// (y - s), telescopes to the logarithm of the last gap over the first
// (less the terms of neighbours with equal x, which it leaves out), so it
// takes one logarithm instead of one a point. The spread adds non-negative
// terms, so once it reaches the bound the rest of the pass (a logarithm
// and an exponential a point) is skipped: on noisy data the local factors
// stray far and a candidate is usually decided within a few points.
bool GrowthSpreadBelow(const FitPoints& X, const FitPoints& Y, int n, double s,
                       double bound) {
  if (n < 2) return 0.0 < bound;
  double D = std::log((Y[n - 1] - s) / (Y[0] - s));
  for (int k = 0; k + 1 < n; ++k) {
    if (X[k] == X[k + 1]) D -= std::log((Y[k + 1] - s) / (Y[k] - s));
  }
  const double G = std::exp(D / (X[n - 1] - X[0]));
  double spread = 0.0;
  double gap0 = Y[0] - s;
  for (int k = 0; k + 1 < n; ++k) {
    const double gap1 = Y[k + 1] - s;
    if (X[k] != X[k + 1]) {
      spread += std::fabs(std::exp(std::log(gap1 / gap0) / (X[k + 1] - X[k])) - G);
      if (spread >= bound) return false;
    }
    gap0 = gap1;
  }
  return spread < bound;
}

}  // namespace

double GrowthSpread(const FitPoints& X, const FitPoints& Y, int n, double s) {
  CheckPoints(X, Y, n);
  std::vector<double> factor;
  factor.reserve(n);
  return GrowthSpreadIn(X, Y, n, s, factor);
}

BOOL ExponentialEstimate(FitPoints& X, FitPoints& Y, int n, double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < 4 || !AllPointsFinite(X, Y, n)) return FALSE;
  SortByX(X, Y, n);
  if (X[0] == X[n - 1]) return FALSE;

  double estimate[3];
  double step = 0.0;
  if (!EstimateExponential(X, Y, n, estimate, step)) return FALSE;
  const double a = estimate[0];
  double s = estimate[2];
  // A step of 0 or one that is not a number would never leave the data.
  if (!std::isfinite(step) || step == 0.0) return FALSE;
  if (!std::isfinite(a) || a == 0.0 || !std::isfinite(s)) return FALSE;

  // The data lie above the offset when a > 0 (a decay from above, a growth
  // from above), below it when a < 0 (a charging curve, a decay from
  // below). The offset is first moved out of the data on its own side, then
  // refined back towards the data with halving steps.
  const double side = a > 0.0 ? 1.0 : -1.0;
  const Span span = SpanOf(Y, n);
  double st = -side * std::fabs(step);
  // Each step moves s by |step|, so leaving the span takes at most
  // span / |step| steps; more means s + step no longer changes s.
  const double walkLimit = 1e6 + 10.0 * n;
  for (double walked = 0; span.Holds(s); ++walked) {
    if (walked >= walkLimit) return FALSE;
    s += st;
  }
  std::vector<double>& factor = ThreadScratch().factors;
  const double best = GrowthSpreadIn(X, Y, n, s, factor);  // kept at its first value
  st = -st;
  for (int passes = 0; passes < 100;) {
    double cand = s + st;
    st *= 0.5;
    if (std::fabs(st) <= 1e-8) break;
    if (span.Holds(cand)) continue;  // not counted
    if (GrowthSpreadBelow(X, Y, n, cand, best)) s += st;
    ++passes;
  }

  FitPoints& lx = ThreadScratch().logX;
  FitPoints& ly = ThreadScratch().logY;
  if (lx.size() < static_cast<std::size_t>(n)) {
    lx.resize(n);
    ly.resize(n);
  }
  int logCount = 0;
  for (int k = 0; k < n; ++k) {
    double gap = side * (Y[k] - s);
    if (gap > 0.0) {
      lx[logCount] = -X[k];
      ly[logCount] = std::log(gap);
      ++logCount;
    }
  }
  if (logCount == 0) return FALSE;
  double line[2];
  if (PolyFit(lx, ly, 2, logCount, line) != 0) return FALSE;
  const double A = side * std::exp(line[0]);
  if (!std::isfinite(A)) return FALSE;
  coeffs[0] = A;
  coeffs[1] = line[1];
  coeffs[2] = s;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Least-squares refinement of the sine and exponential fits.
//
// The estimates above come from neighbouring differences, so they are exact
// only for noiseless data that samples the curve's extremes, and with noise
// on densely sampled data they can be far off while still reporting
// success. A fit of these models therefore starts from the estimate (and
// from a second, noise-robust one) and ends with a damped Gauss-Newton
// minimisation of the squared residuals. The result never has more
// residual than the estimate.

namespace {

constexpr int kMaxRefineIterations = 100;

// Sine and cosine together for the sine refinement's passes over the
// points, to within about one unit in the last place of the library's with
// a third fewer instructions than its sin and cos (those passes are half
// the sine fit's time). Arguments beyond the plain range go to the
// library. (The sine estimate keeps the library's functions: its results
// decide the fit's failures.)

// sin r and cos r for |r| <= pi/4 by their Taylor series, whose next terms
// are below 1e-19 there; one point (double) or four (Quad), the same
// operations in each lane.
template <class T>
[[gnu::always_inline]] inline void SinCosNear(T r, T& sr, T& cr) {
  const T r2 = r * r;
  sr =
      r + r * r2 *
              (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
              r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800 + r2 * (-1.0 / 1307674368000 +
              r2 * (1.0 / 355687428096000))))))));
  cr =
      1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 +
              r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200 +
              r2 * (1.0 / 20922789888000))))))));
}

inline void SinCos(double a, double& s, double& c) {
  if (!(std::fabs(a) < 1e6)) {
    s = std::sin(a);
    c = std::cos(a);
    return;
  }
  // r = a - k pi/2, |r| <= pi/4.
  const double k = RoundToInteger(a * kTwoOverPi);
  const double r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
  double sr, cr;
  SinCosNear(r, sr, cr);
  switch (static_cast<long long>(k) & 3) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
}

// Four doubles (GCC's vector extension) for the sine refinement's passes.
// Processors with 256-bit vectors take them in one instruction, others in
// two: the operations are the same lane by lane (no fused multiply-add on
// either), so the sums, kept per lane, are the same on every processor.
typedef double Quad __attribute__((vector_size(32)));
typedef long long QuadMask __attribute__((vector_size(32)));

// The helpers below are always inlined, so how a 256-bit value would be
// passed between functions of the two builds never arises.
#pragma GCC diagnostic ignored "-Wpsabi"
// (Not under the thread sanitizer: the chooser between the two builds runs
// while the program is loaded, before that runtime is ready, and crashes.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VANTREL_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VANTREL_WIDE_VECTORS
#endif

[[gnu::always_inline]] inline Quad LoadQuad(const double* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline Quad SplatQuad(double v) { return Quad{v, v, v, v}; }

// Every lane's magnitude below `limit` (FALSE for NaN).
[[gnu::always_inline]] inline bool AllBelow(Quad a, double limit) {
  QuadMask bits;
  std::memcpy(&bits, &a, sizeof a);
  bits &= 0x7fffffffffffffffLL;
  Quad magnitude;
  std::memcpy(&magnitude, &bits, sizeof magnitude);
  const QuadMask below = magnitude < limit;
  return below[0] & below[1] & below[2] & below[3];
}

// k = a * factor rounded to the nearest integer (as RoundToInteger); the
// shifted sum returned holds k in its low bits.
[[gnu::always_inline]] inline Quad NearestMultiple(Quad a, double factor, Quad& k) {
  constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
  const Quad shifted = a * factor + kShifter;
  k = shifted - kShifter;
  return shifted;
}

// SinCos in all four lanes (as SinCos). FALSE (nothing written) when a
// lane needs the library.
[[gnu::always_inline]] inline bool SinCosQuad(Quad a, Quad& s, Quad& c) {
  if (!AllBelow(a, 1e6)) return false;
  Quad k;
  const Quad shifted = NearestMultiple(a, kTwoOverPi, k);
  const Quad r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
  Quad sr, cr;
  SinCosNear(r, sr, cr);
  // The quadrant is k's low bits, which the shifted sum holds.
  QuadMask q;
  std::memcpy(&q, &shifted, sizeof q);
  const QuadMask swap = (q & 1) != 0;           // quadrants 1 and 3
  const QuadMask negateS = (q & 2) != 0;        // quadrants 2 and 3
  const QuadMask negateC = ((q + 1) & 2) != 0;  // quadrants 1 and 2
  const Quad sv = swap ? cr : sr;
  const Quad cv = swap ? sr : cr;
  s = negateS ? -sv : sv;
  c = negateC ? -cv : cv;
  return true;
}

// exp in all four lanes, to within about two units in the last place of
// the library's: a = k ln2 + r with |r| <= ln2 / 2 (ln 2 in two parts, the
// first short enough that k times it is exact), the Taylor series of exp r
// to r^14 (the next term is below 1e-17 there) and 2^k from k's bits. FALSE
// (nothing written) when a lane is beyond +-700 or not a number, where the
// library's exp knows better.
[[gnu::always_inline]] inline bool ExpQuad(Quad a, Quad& e) {
  if (!AllBelow(a, 700.0)) return false;
  Quad k;
  const Quad shifted = NearestMultiple(a, 1.44269504088896338700, k);
  const Quad r = (a - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;
  Quad poly = SplatQuad(1.0 / 87178291200.0);  // 1/14!
  constexpr double kInverseFactorials[] = {
      1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
      1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
      1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0};
#pragma GCC unroll 14
  for (double c : kInverseFactorials) poly = poly * r + c;
  // 2^k: the shifted sum's low bits are k; moved into the exponent field.
  QuadMask scaleBits;
  std::memcpy(&scaleBits, &shifted, sizeof scaleBits);
  scaleBits = (scaleBits + 1023) << 52;
  Quad scale;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  e = poly * scale;
  return true;
}

// The fits work on u = (x - origin) / scale, of order one, computed once
// into the thread's array (the refinement passes over them many times).
class Coordinates {
 public:
  Coordinates(const FitPoints& X, int n, double origin, double scale)
      : m_u(ThreadScratch().coordinates) {
    m_u.resize(n);
    for (int i = 0; i < n; ++i) m_u[i] = (X[i] - origin) / scale;
  }
  double operator()(int i) const { return m_u[i]; }
  const double* Data() const { return m_u.data(); }

 private:
  std::vector<double>& m_u;
};

// Sum of squared residuals of a model over the points (u, y), and the
// normal equations J^T J, J^T r of its gradients there. Each model's pass
// is ResidualPassFour below, built for its model.
template <int P, class Model>
double ResidualPass(const Model& model, const Coordinates& u, const FitPoints& Y,
                    int n, const double* p, double (*JtJ)[P], double* Jtr);

// ResidualPass four points at a time, for a model that can compute four at
// once (`Lanes`, FALSE where a lane needs the library): the sums (in locals,
// which stay in registers through the pass) kept per lane and added at the
// end; four points the lanes cannot take, and the last points of a count
// that is not a multiple of four, go through the
// model one by one. Inlined into each model's pass, which is built for
// 256-bit vectors where the processor has them.
template <int P, class Model>
[[gnu::always_inline]] inline double ResidualPassFour(const Model& model, const Coordinates& u,
                                                      const FitPoints& Y, int n,
                                                      const double* p, double (*JtJ)[P],
                                                      double* Jtr) {
  Quad A[P][P] = {}, b[P] = {}, ssr = {};
  const double* y = Y.data();
  const double* x = u.Data();
  Quad q[P];
  for (int r = 0; r < P; ++r) q[r] = SplatQuad(p[r]);
  auto add = [&](Quad res, const Quad (&g)[P]) {
    ssr += res * res;
#pragma GCC unroll 4
    for (int r = 0; r < P; ++r) {
      b[r] += g[r] * res;
#pragma GCC unroll 4
      for (int c = 0; c <= r; ++c) A[r][c] += g[r] * g[c];
    }
  };
  auto addOne = [&](int j) {
    double gj[P];
    const double res = y[j] - model(p, x[j], gj);
    Quad g[P];
    for (int r = 0; r < P; ++r) g[r] = Quad{gj[r]};
    add(Quad{res}, g);
  };
  int i = 0;
  for (; i + 3 < n; i += 4) {
    const Quad ui = LoadQuad(x + i);
    Quad g[P], f;
    if (model.Lanes(q, ui, g, f)) {
      add(LoadQuad(y + i) - f, g);
      continue;
    }
    for (int j = i; j < i + 4; ++j) addOne(j);
  }
  for (; i < n; ++i) addOne(i);
  auto total = [](Quad v) { return (v[0] + v[1]) + (v[2] + v[3]); };
  for (int r = 0; r < P; ++r) {
    Jtr[r] = total(b[r]);
    for (int c = 0; c <= r; ++c) JtJ[r][c] = JtJ[c][r] = total(A[r][c]);
  }
  return total(ssr);
}

// Levenberg-Marquardt from p (updated in place; only improving steps are
// taken). The damped system is scaled to a unit diagonal so that the
// solver's pivot threshold measures correlation, not units. Returns the
// final sum of squared residuals.
template <int P, class Model>
double RefineLeastSquares(const Model& model, const Coordinates& u, const FitPoints& Y,
                          int n, double* p) {
  double JtJ[P][P], Jtr[P];
  double ssr = ResidualPass<P>(model, u, Y, n, p, JtJ, Jtr);
  if (!std::isfinite(ssr)) return ssr;
  double lambda = 1e-3;
  for (int iter = 0; iter < kMaxRefineIterations && ssr > 0.0; ++iter) {
    double scale[P];
    for (int r = 0; r < P; ++r) {
      scale[r] = JtJ[r][r] > 0.0 ? std::sqrt(JtJ[r][r]) : 1.0;
    }
    bool accepted = false, converged = false;
    while (!accepted && lambda <= 1e12) {
      double M[P][FIT_MAX_TERMS];
      double step[P];
      int work[P];
      for (int r = 0; r < P; ++r) {
        for (int c = 0; c < P; ++c) M[r][c] = JtJ[r][c] / (scale[r] * scale[c]);
        M[r][r] += lambda;
        step[r] = Jtr[r] / scale[r];
      }
      if (SolveLinearSystem(M, P, step, work, kPivotTolerance) != 0) {
        lambda *= 10.0;
        continue;
      }
      // The decrease the linear model promises: nothing worth a pass over
      // the points means the minimum is reached.
      double promised = 0.0;
      for (int r = 0; r < P; ++r) promised += step[r] * Jtr[r] / scale[r];
      if (!(promised > 1e-12 * ssr)) {
        converged = true;
        break;
      }
      double q[P];
      double largest = 0.0;
      for (int r = 0; r < P; ++r) {
        double delta = step[r] / scale[r];
        q[r] = p[r] + delta;
        largest = std::max(largest, std::fabs(delta) / (std::fabs(p[r]) + 1e-300));
      }
      double qJtJ[P][P], qJtr[P];
      double qssr = ResidualPass<P>(model, u, Y, n, q, qJtJ, qJtr);
      if (std::isfinite(qssr) && qssr < ssr) {
        converged = ssr - qssr <= 1e-15 * ssr || largest <= 1e-13;
        std::copy(q, q + P, p);
        std::copy(&qJtJ[0][0], &qJtJ[0][0] + P * P, &JtJ[0][0]);
        std::copy(qJtr, qJtr + P, Jtr);
        ssr = qssr;
        lambda = std::max(lambda * 0.1, 1e-15);
        accepted = true;
      } else {
        if (largest <= 1e-13) break;  // no step left that could help
        lambda *= 10.0;
      }
    }
    if (!accepted || converged) break;
  }
  return ssr;
}

// A sin(w u + c) + D over u in [-1, 1]: parameters A, w, c, D. One point
// (double) or four (Quad) at a time, from the sine and cosine of w u + c.
struct SineModel {
  template <class T>
  static T From(const T* p, T u, T s, T c, T* g) {
    g[0] = s;
    g[1] = p[0] * u * c;
    g[2] = p[0] * c;
    g[3] = T{} + 1.0;
    return p[0] * s + p[3];
  }
  double operator()(const double* p, double u, double* g) const {
    double s, c;
    SinCos(p[1] * u + p[2], s, c);
    return From(p, u, s, c, g);
  }
  bool Lanes(const Quad* p, Quad u, Quad* g, Quad& f) const {
    Quad s, c;
    if (!SinCosQuad(p[1] * u + p[2], s, c)) return false;
    f = From(p, u, s, c, g);
    return true;
  }
};

template <>
VANTREL_WIDE_VECTORS double ResidualPass<4, SineModel>(const SineModel& model,
                                                       const Coordinates& u,
                                                       const FitPoints& Y, int n,
                                                       const double* p, double (*JtJ)[4],
                                                       double* Jtr) {
  return ResidualPassFour<4>(model, u, Y, n, p, JtJ, Jtr);
}

// A exp(-b u) + C over u in [0, 1]: parameters A, b, C. One point or four
// at a time, from exp(-b u).
struct ExponentialModel {
  template <class T>
  static T From(const T* p, T u, T e, T* g) {
    g[0] = e;
    g[1] = -p[0] * u * e;
    g[2] = T{} + 1.0;
    return p[0] * e + p[2];
  }
  double operator()(const double* p, double u, double* g) const {
    return From(p, u, std::exp(-p[1] * u), g);
  }
  bool Lanes(const Quad* p, Quad u, Quad* g, Quad& f) const {
    Quad e;
    if (!ExpQuad(-p[1] * u, e)) return false;
    f = From(p, u, e, g);
    return true;
  }
};

template <>
VANTREL_WIDE_VECTORS double ResidualPass<3, ExponentialModel>(const ExponentialModel& model,
                                                              const Coordinates& u,
                                                              const FitPoints& Y, int n,
                                                              const double* p,
                                                              double (*JtJ)[3], double* Jtr) {
  return ResidualPassFour<3>(model, u, Y, n, p, JtJ, Jtr);
}

// exp(-b u) at every point into `e`, four at a time where ExpQuad can.
VANTREL_WIDE_VECTORS void ExponentialBasis(const Coordinates& u, int n, double b, double* e) {
  const double* x = u.Data();
  const Quad rate = SplatQuad(-b);
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad v;
    if (ExpQuad(rate * LoadQuad(x + i), v)) {
      std::memcpy(e + i, &v, sizeof v);
      continue;
    }
    for (int j = i; j < i + 4; ++j) e[j] = std::exp(-b * x[j]);
  }
  for (; i < n; ++i) e[i] = std::exp(-b * x[i]);
}

// The angular frequency from the times the curve passes from one side of
// its middle to the other, with a dead band of half the amplitude so that
// noise below that does not count: consecutive passes lie half a period
// apart. 0 without two passes or for x out of order.
double CrossingFrequency(const FitPoints& X, const FitPoints& Y, int n, double mid, double amp) {
  if (!std::is_sorted(X.begin(), X.begin() + n)) return 0.0;
  int side = 0, passes = 0;
  double firstX = 0.0, lastX = 0.0;
  for (int i = 0; i < n; ++i) {
    int now = Y[i] > mid + 0.5 * amp ? 1 : Y[i] < mid - 0.5 * amp ? -1 : 0;
    if (now == 0 || now == side) continue;
    if (side != 0) {
      if (passes == 0) firstX = X[i];
      lastX = X[i];
      ++passes;
    }
    side = now;
  }
  if (passes < 2 || !(lastX > firstX)) return 0.0;
  return 3.14159265358979323846 * (passes - 1) / (lastX - firstX);
}

// For a fixed angular frequency w (in u), the best A, c, D: a linear least
// squares in sin(w u), cos(w u) and 1, and its sum of squared residuals
// (from the normal equations, without another pass). FALSE when that
// system is singular.
VANTREL_WIDE_VECTORS BOOL SinePhaseAt(const Coordinates& u, const FitPoints& Y, int n,
                                      double w, double* p, double& ssr) {
  // The sums four points at a time, kept per lane (as the sine model's
  // residual pass).
  Quad mp[3][3] = {}, bp[3] = {}, yyp = {};
  const double* y = Y.data();
  const double* x = u.Data();
  auto add = [&](Quad yi, const Quad (&basis)[3]) {
    yyp += yi * yi;
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
      bp[r] += basis[r] * yi;
#pragma GCC unroll 3
      for (int c = 0; c <= r; ++c) mp[r][c] += basis[r] * basis[c];
    }
  };
  auto addOne = [&](int j) {
    double sj, cj;
    SinCos(w * x[j], sj, cj);
    add(Quad{y[j]}, {Quad{sj}, Quad{cj}, Quad{1.0}});
  };
  const Quad wq = SplatQuad(w);
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad s, c;
    if (SinCosQuad(wq * LoadQuad(x + i), s, c)) {
      add(LoadQuad(y + i), {s, c, SplatQuad(1.0)});
      continue;
    }
    for (int j = i; j < i + 4; ++j) addOne(j);
  }
  for (; i < n; ++i) addOne(i);
  auto total = [](Quad v) { return (v[0] + v[1]) + (v[2] + v[3]); };
  double m[3][3] = {};
  double b[3];
  for (int r = 0; r < 3; ++r) {
    b[r] = total(bp[r]);
    for (int c = 0; c <= r; ++c) m[r][c] = total(mp[r][c]);
  }
  const double yy = total(yyp);
  double M[3][FIT_MAX_TERMS];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c <= r; ++c) M[r][c] = m[r][c];
  }
  double scale[3];
  for (int r = 0; r < 3; ++r) scale[r] = M[r][r] > 0.0 ? std::sqrt(M[r][r]) : 1.0;
  double rhs[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c <= r; ++c) M[c][r] = M[r][c] /= scale[r] * scale[c];
    rhs[r] = b[r] /= scale[r];
  }
  int work[3];
  if (SolveLinearSystem(M, 3, rhs, work, kPivotTolerance) != 0) return FALSE;
  ssr = yy - (rhs[0] * b[0] + rhs[1] * b[1] + rhs[2] * b[2]);
  double a = rhs[0] / scale[0], c = rhs[1] / scale[1];
  p[0] = std::hypot(a, c);
  p[1] = w;
  p[2] = std::atan2(c, a);  // a sin + c cos = A sin(. + atan2(c, a))
  p[3] = rhs[2] / scale[2];
  return std::isfinite(p[0]) && std::isfinite(p[2]) && std::isfinite(p[3]);
}

// An angle in (-pi, pi].
double WrapAngle(double a) {
  const double twoPi = 6.283185307179586476925;
  double w = std::remainder(a, twoPi);
  return w <= -3.14159265358979323846 ? w + twoPi : w;
}

// For a fixed rate b (in u), the best A and C of A exp(-b u) + C.
BOOL ExponentialLevelsAt(const Coordinates& u, const FitPoints& Y, int n, double b,
                         double* p) {
  FitPoints& e = ThreadScratch().basis;
  if (e.size() < static_cast<std::size_t>(n)) e.resize(n);
  ExponentialBasis(u, n, b, e.data());
  double line[2];
  if (PolyFit(e, Y, 2, n, line) != 0) return FALSE;
  p[0] = line[1];
  p[1] = b;
  p[2] = line[0];
  return TRUE;
}

// The rate of a decay from the mean values of three equal thirds of the x
// range: their differences shrink by exp(-B w) from one third to the next.
// Averaging makes it robust to noise. 0 when the thirds do not show it.
double ThirdsRate(const Coordinates& u, const FitPoints& Y, int n) {
  double sum[3] = {}, count[3] = {};
  for (int i = 0; i < n; ++i) {
    int k = std::min(2, static_cast<int>(u(i) * 3.0));
    sum[k] += Y[i];
    count[k] += 1.0;
  }
  if (count[0] == 0 || count[1] == 0 || count[2] == 0) return 0.0;
  double m0 = sum[0] / count[0], m1 = sum[1] / count[1], m2 = sum[2] / count[2];
  double ratio = (m2 - m1) / (m1 - m0);
  if (!(ratio > 0.0) || !std::isfinite(ratio) || ratio == 1.0) return 0.0;
  return -std::log(ratio) * 3.0;  // per unit of u; a third is 1/3
}

}  // namespace

namespace {

BOOL SineFitInOrder(const FitPoints& X, const FitPoints& Y, int n, double* coeffs);

}  // namespace

BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  CheckPoints(X, Y, n);
  // The estimate takes its frequencies from neighbouring points, which only
  // neighbour on the curve in x order: on points out of order it once
  // reported a fit that had nothing to do with the data. It works on a copy
  // in x order (the caller's order is left as it is).
  if (n > 1 && AllPointsFinite(X, Y, n) && !std::is_sorted(X.begin(), X.begin() + n)) {
    Scratch& scratch = ThreadScratch();
    scratch.sortedX.assign(X.begin(), X.begin() + n);
    scratch.sortedY.assign(Y.begin(), Y.begin() + n);
    SortByX(scratch.sortedX, scratch.sortedY, n);
    return SineFitInOrder(scratch.sortedX, scratch.sortedY, n, coeffs);
  }
  return SineFitInOrder(X, Y, n, coeffs);
}

namespace {

BOOL SineFitInOrder(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  if (!SineEstimate(X, Y, n, coeffs)) return FALSE;
  if (coeffs[0] == 0.0 && coeffs[1] == 0.0) return TRUE;  // constant data

  // Work on u = (x - centre) / half, within [-1, 1].
  double xmin = X[0], xmax = X[0], ymin = Y[0], ymax = Y[0];
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, X[i]);
    xmax = std::max(xmax, X[i]);
    ymin = std::min(ymin, Y[i]);
    ymax = std::max(ymax, Y[i]);
  }
  const double centre = xmin * 0.5 + xmax * 0.5;
  const double half = (xmax - xmin) * 0.5;
  if (!(half > 0.0) || !std::isfinite(half)) return TRUE;
  const Coordinates u(X, n, centre, half);

  const SineModel model;
  // Start from the best amplitude and phase at the estimate's frequency
  // (never worse than the estimate itself, which is one of them) or at the
  // frequency the crossings give, whichever leaves less residual.
  double p[4] = {coeffs[0], coeffs[1] * half, coeffs[2] + coeffs[1] * centre, coeffs[3]};
  double start[4], startSsr = 0.0, bestSsr = HUGE_VAL;
  if (SinePhaseAt(u, Y, n, std::fabs(coeffs[1]) * half, start, startSsr)) {
    std::copy(start, start + 4, p);
    bestSsr = startSsr;
  }
  double crossing = CrossingFrequency(X, Y, n, (ymax + ymin) * 0.5, (ymax - ymin) * 0.5);
  if (crossing > 0.0 && SinePhaseAt(u, Y, n, crossing * half, start, startSsr) &&
      startSsr < bestSsr) {
    std::copy(start, start + 4, p);
  }
  double ssr = RefineLeastSquares<4>(model, u, Y, n, p);
  if (!std::isfinite(ssr)) return TRUE;  // keep the estimate

  double B = p[1] / half;
  double C = p[2] - B * centre;
  if (B < 0.0) {  // sin(-|B| x + C) = sin(|B| x + pi - C)
    B = -B;
    C = 3.14159265358979323846 - C;
  }
  C = WrapAngle(C);
  if (!std::isfinite(B) || !std::isfinite(C) || !std::isfinite(p[0]) || !std::isfinite(p[3])) {
    return TRUE;
  }
  coeffs[0] = p[0];
  coeffs[1] = B;
  coeffs[2] = C;
  coeffs[3] = p[3];
  return TRUE;
}

}  // namespace

BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs) {
  double estimate[3];
  if (!ExponentialEstimate(X, Y, n, estimate)) return FALSE;

  // Work on u = (x - x0) / span, within [0, 1] (the points are sorted now).
  const double x0 = X[0];
  const double span = X[n - 1] - X[0];
  const Coordinates u(X, n, x0, span);

  const ExponentialModel model;
  // Starts: the estimate, the best levels at its rate, and the best levels
  // at the rate the thirds of the range give.
  // Each start's sum of squares comes from the exponentials its rate's
  // levels were fitted on (the estimate's rate is the first levels' rate).
  double starts[3][3], ssrs[3];
  int count = 0;
  const FitPoints& e = ThreadScratch().basis;
  auto add = [&](const double* p) {
    double ssr = 0.0;
    for (int i = 0; i < n; ++i) {
      const double res = Y[i] - (p[0] * e[i] + p[2]);
      ssr += res * res;
    }
    std::copy(p, p + 3, starts[count]);
    ssrs[count++] = ssr;
  };
  const double rate = estimate[1] * span;
  const double fromEstimate[3] = {estimate[0] * std::exp(-estimate[1] * x0), rate, estimate[2]};
  if (std::isfinite(rate)) {
    double levels[3];
    const BOOL solved = ExponentialLevelsAt(u, Y, n, rate, levels);
    if (std::isfinite(fromEstimate[0])) add(fromEstimate);
    if (solved) add(levels);
  }
  double thirds = ThirdsRate(u, Y, n);
  double levels[3];
  if (thirds != 0.0 && ExponentialLevelsAt(u, Y, n, thirds, levels)) add(levels);
  int best = -1;
  double bestSsr = HUGE_VAL;
  for (int i = 0; i < count; ++i) {
    if (ssrs[i] < bestSsr) {
      bestSsr = ssrs[i];
      best = i;
    }
  }
  std::copy(estimate, estimate + 3, coeffs);
  if (best < 0) return TRUE;
  double p[3];
  std::copy(starts[best], starts[best] + 3, p);
  double ssr = RefineLeastSquares<3>(model, u, Y, n, p);
  const double B = p[1] / span;
  const double A = p[0] * std::exp(B * x0);
  if (!std::isfinite(ssr) || !std::isfinite(A) || !std::isfinite(B) || !std::isfinite(p[2])) {
    return TRUE;  // the estimate stands
  }
  coeffs[0] = A;
  coeffs[1] = B;
  coeffs[2] = p[2];
  return TRUE;
}
