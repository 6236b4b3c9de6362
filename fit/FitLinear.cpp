// The linear least-squares solvers: the linear system, polynomials with
// and without a constant term, the proportional fit, the two-term line of
// the derivative windows and the derivative columns' slopes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fit/FitLanes.h"
#include "fit/FitShared.h"
#include "fit/FitSolvers.h"

using namespace fitshared;
using fitlanes::AbsQuad;
using fitlanes::LoadQuad;
using fitlanes::Quad;
using fitlanes::SplatQuad;

namespace {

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
[[gnu::always_inline]] inline int LineFitFrom(const double* X, const double* Y, int n,
                                              const LineRange& range, double* coeffs);

[[gnu::always_inline]] inline int LineFitOn(const double* X, const double* Y, int n,
                                            double* coeffs) {
  if (n < 2) return -2;
  // The x range and the largest |y| in one pass (each kept in the same
  // order as in a pass of its own, so the same values).
  LineRange range = LineRange::Of(X[0], Y[0]);
#pragma GCC unroll 3
  for (int i = 1; i < n; ++i) range.Add(X[i], Y[i]);
  return LineFitFrom(X, Y, n, range, coeffs);
}

[[gnu::always_inline]] inline int LineFitFrom(const double* X, const double* Y, int n,
                                              const LineRange& range, double* coeffs) {
  const double xmin = range.xmin, xmax = range.xmax, yBig = range.yBig;
  const double centre = xmin * 0.5 + xmax * 0.5;
  const double xScale = PowerOfTwoAbove((xmax - xmin) * 0.5);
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

int fitshared::LineFitInRange(const double* X, const double* Y, int n, const LineRange& range,
                              double* coeffs) {
  if (n < 2) return -2;
  return LineFitFrom(X, Y, n, range, coeffs);
}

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


namespace {

// PolyFitNoConstant's steps for two terms written out: one pass for both
// scales and one for the two sums the slope needs (the general path
// computes the other powers' sums too, and its inner loop runs over a
// count it only knows at run time; the one-term fits take most of their
// time there). Both passes take four points at a time: the largest
// magnitudes are the same in any order, the sums are kept per lane
// (their additions, one after the other, bounded the pass).
VANTREL_WIDE_VECTORS int ProportionalFitOn(const double* X, const double* Y, int n,
                                           double* coeffs) {
  Quad xLanes = {}, yLanes = {};
  int i = 0;
  for (; i + 3 < n; i += 4) {
    const Quad x = AbsQuad(LoadQuad(X + i)), y = AbsQuad(LoadQuad(Y + i));
    xLanes = xLanes < x ? x : xLanes;  // std::max(big, |v|) in each lane
    yLanes = yLanes < y ? y : yLanes;
  }
  double xBig = 0.0, yBig = 0.0;
  for (int lane = 0; lane < 4; ++lane) {
    xBig = std::max(xBig, xLanes[lane]);
    yBig = std::max(yBig, yLanes[lane]);
  }
  for (; i < n; ++i) {
    xBig = std::max(xBig, std::fabs(X[i]));
    yBig = std::max(yBig, std::fabs(Y[i]));
  }
  if (xBig == 0.0) return -1;  // every x is 0: nothing to fit a slope on
  const double xScale = PowerOfTwoAbove(xBig);
  const double yScale = PowerOfTwoAbove(yBig);
  const PowerOfTwo x2(xScale), y2(yScale);
  i = 0;
  double S2 = 0.0, T1 = 0.0;
  if (x2.Exact() && y2.Exact()) {
    const Quad xInverse = SplatQuad(x2.Inverse()), yInverse = SplatQuad(y2.Inverse());
    Quad s2 = {}, t1 = {};
    for (; i + 3 < n; i += 4) {
      const Quad t = LoadQuad(X + i) * xInverse;
      const Quad yt = LoadQuad(Y + i) * yInverse;
      t1 += yt * t;
      s2 += t * t;
    }
    S2 = (s2[0] + s2[1]) + (s2[2] + s2[3]);
    T1 = (t1[0] + t1[1]) + (t1[2] + t1[3]);
  }
  for (; i < n; ++i) {
    const double t = x2.Divide(X[i]);
    const double yt = y2.Divide(Y[i]);
    T1 += yt * t;
    S2 += t * t;
  }
  const PowerOfTwo count2(PowerOfTwoAbove(static_cast<double>(n)));
  S2 = count2.Divide(S2);
  T1 = count2.Divide(T1);
  // SolveLinearSystem on the one equation S2 c = T1, tolerance 1e-10.
  if (!(std::fabs(S2) > 1e-8)) return -1;
  const double f = -T1 / S2;
  double d = -f;
  d = d * yScale / xScale;
  if (!std::isfinite(d)) return -1;
  coeffs[0] = 0.0;
  coeffs[1] = d;
  return 0;
}

}  // namespace

int PolyFitNoConstant(const FitPoints& X, const FitPoints& Y, int m, int n,
                      double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < m) return -2;
  if (m < 1 || m > FIT_MAX_TERMS) return -1;
  if (m == 2) return ProportionalFitOn(X.data(), Y.data(), n, coeffs);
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
