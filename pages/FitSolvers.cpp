#include "pages/FitSolvers.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/Exceptions.h"

namespace {

constexpr double kPivotTolerance = 1e-10;  // every caller's request

void CheckPoints(const FitPoints& X, const FitPoints& Y, int n) {
  if (n > 0 && (static_cast<std::size_t>(n) > X.size() ||
                static_cast<std::size_t>(n) > Y.size())) {
    throw CInvalidArgException("fit: point index beyond the array");
  }
}

// The smallest power of two not below v (v > 0), 1 for 0 or anything that is
// not a positive finite number. Scaling by it is exact.
double PowerOfTwoAbove(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) return 1.0;
  int e = 0;
  double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
  return f == 0.5 ? std::ldexp(1.0, e - 1) : std::ldexp(1.0, e);
}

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
void ScaledPowerSums(const FitPoints& X, const FitPoints& Y, int m, int n,
                     double centre, double xScale, double yScale, double* S,
                     double* T) {
  std::fill(S, S + 2 * m - 1, 0.0);
  std::fill(T, T + m, 0.0);
  for (int i = 0; i < n; ++i) {
    double t = (X[i] - centre) / xScale;
    double yt = Y[i] / yScale;
    double p = 1.0;
    for (int k = 0; k < 2 * m - 1; ++k) {
      S[k] += p;
      if (k < m) T[k] += yt * p;
      p *= t;
    }
  }
  double countScale = PowerOfTwoAbove(static_cast<double>(n));
  for (int k = 0; k < 2 * m - 1; ++k) S[k] /= countScale;
  for (int k = 0; k < m; ++k) T[k] /= countScale;
}

double MaxMagnitude(const FitPoints& V, int n) {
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

int PolyFit(const FitPoints& X, const FitPoints& Y, int m, int n,
            double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < m) return -2;
  if (m < 1 || m > FIT_MAX_TERMS) return -1;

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
    d[k] = d[k] * yScale / power;
    power *= xScale;
  }
  for (int i = 0; i + 1 < m; ++i) {
    for (int j = m - 2; j >= i; --j) d[j] -= centre * d[j + 1];
  }
  if (!AllFinite(d, m)) return -1;
  std::copy(d, d + m, coeffs);
  return 0;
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
    const double xBig = MaxMagnitude(X, n);
    if (xBig == 0.0) return -1;  // every x is 0: nothing to fit a slope on
    const double xScale = PowerOfTwoAbove(xBig);
    const double yScale = PowerOfTwoAbove(MaxMagnitude(Y, n));
    double S[2 * FIT_MAX_TERMS - 1];
    double T[FIT_MAX_TERMS];
    ScaledPowerSums(X, Y, m, n, 0.0, xScale, yScale, S, T);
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

// Sum of |phi - r| over a set of references, answered for many phi from the
// references sorted once with prefix sums (long double, so the result stays
// the plain sum's to rounding).
class AbsDistanceSum {
 public:
  explicit AbsDistanceSum(std::vector<double> refs) : m_sorted(std::move(refs)) {
    std::sort(m_sorted.begin(), m_sorted.end());
    m_prefix.resize(m_sorted.size() + 1);
    m_prefix[0] = 0.0L;
    for (std::size_t i = 0; i < m_sorted.size(); ++i) {
      m_prefix[i + 1] = m_prefix[i] + m_sorted[i];
    }
  }

  long double At(double phi) const {
    std::size_t below = static_cast<std::size_t>(
        std::upper_bound(m_sorted.begin(), m_sorted.end(), phi) -
        m_sorted.begin());
    std::size_t above = m_sorted.size() - below;
    long double total = m_prefix.back();
    long double p = phi;
    return (p * below - m_prefix[below]) +
           ((total - m_prefix[below]) - p * above);
  }

 private:
  std::vector<double> m_sorted;
  std::vector<long double> m_prefix;
};

}  // namespace

BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  CheckPoints(X, Y, n);
  std::fill(coeffs, coeffs + 4, 0.0);
  if (n < 4) return FALSE;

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
  std::vector<double> u(n);
  for (int k = 0; k < n; ++k) {
    u[k] = std::asin(std::clamp((Y[k] - mid) / amp, -1.0, 1.0));
  }

  // Local angular frequencies between neighbours well inside the band,
  // where arcsin does not fold.
  const double low = mid - 0.9 * amp, high = mid + 0.9 * amp;
  std::vector<double> h;
  for (int k = 0; k + 1 < n; ++k) {
    double y0 = Y[k], y1 = Y[k + 1];
    if (X[k] == X[k + 1] || y0 == y1) continue;
    if (y0 < low || y0 > high || y1 < low || y1 > high) continue;
    h.push_back(std::fabs((u[k + 1] - u[k]) / (X[k + 1] - X[k])));
  }
  if (h.empty()) return FALSE;

  // Trimmed mean: the estimates between the means of the low and the high
  // half, with the overall mean counted once more.
  double mu = 0.0;
  for (double v : h) mu += v;
  mu /= static_cast<double>(h.size());
  double lowSum = mu, highSum = mu;
  int lowCount = 1, highCount = 1;
  for (double v : h) {
    if (v <= mu) {
      lowSum += v;
      ++lowCount;
    } else {
      highSum += v;
      ++highCount;
    }
  }
  const double lowMean = lowSum / lowCount, highMean = highSum / highCount;
  double omegaSum = mu;
  int omegaCount = 1;
  for (double v : h) {
    if (v > lowMean && v < highMean) {
      omegaSum += v;
      ++omegaCount;
    }
  }
  double omega = omegaSum / omegaCount;

  std::vector<double> candidates;
  candidates.reserve(n);
  for (int k = 0; k < n; ++k) {
    double angle = omega * X[k];
    double c = std::cos(angle);
    if (c != 0.0) candidates.push_back(u[k] - std::atan(std::sin(angle) / c));
  }
  if (candidates.empty()) return FALSE;

  std::vector<double> f1(n), f2(n);
  for (int m = 0; m < n; ++m) {
    f1[m] = u[m] - omega * X[m];
    f2[m] = f1[m] - omega * X[m];
  }
  const AbsDistanceSum e1(std::move(f1)), e2(std::move(f2));
  double best1 = candidates[0], best2 = candidates[0];
  long double bestE1 = e1.At(best1), bestE2 = e2.At(best2);
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    long double v1 = e1.At(candidates[i]);
    if (v1 < bestE1) {
      bestE1 = v1;
      best1 = candidates[i];
    }
    long double v2 = e2.At(candidates[i]);
    if (v2 < bestE2) {
      bestE2 = v2;
      best2 = candidates[i];
    }
  }
  double phase = best1;
  if (!(bestE1 <= bestE2)) {
    omega = -omega;
    phase = -best2;
  }

  std::vector<double> s(n);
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
  std::vector<int> tree(2 * size, -1);  // winner position, -1 for none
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
  double total = 0.0;
  std::vector<double> slope, midpoint;
  slope.reserve(n);
  midpoint.reserve(n);
  for (int k = 0; k + 1 < n; ++k) {
    double dy = Y[k + 1] - Y[k];
    total += dy;
    if (X[k] != X[k + 1]) {
      slope.push_back(dy / (X[k + 1] - X[k]));
      midpoint.push_back((X[k] + X[k + 1]) * 0.5);
    }
  }
  if (slope.size() < 3) return FALSE;
  step = total / (n - 1);

  double rateSum = 0.0;
  int rateCount = 0;
  for (std::size_t i = 1; i < slope.size(); ++i) {
    double p = slope[i - 1], q = slope[i];
    if (midpoint[i] == midpoint[i - 1] || p == 0.0 || !(q / p > 0.0)) continue;
    rateSum += std::log(q / p) / (midpoint[i] - midpoint[i - 1]);
    ++rateCount;
  }
  if (rateCount == 0) return FALSE;
  const double g = rateSum / rateCount;
  coeffs[1] = g;

  std::vector<double> E(n);
  for (int k = 0; k < n; ++k) E[k] = std::exp(g * X[k]);
  double aSum = 0.0;
  int aCount = 0;
  for (int k = 0; k + 1 < n; ++k) {
    if (E[k + 1] == E[k]) continue;
    aSum += (Y[k + 1] - Y[k]) / (E[k + 1] - E[k]);
    ++aCount;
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

double GrowthSpread(const FitPoints& X, const FitPoints& Y, int n, double s) {
  CheckPoints(X, Y, n);
  if (n < 2) return 0.0;
  std::vector<double> factor;
  factor.reserve(n);
  double D = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    if (X[k] == X[k + 1]) continue;
    double d = std::log((Y[k + 1] - s) / (Y[k] - s));
    factor.push_back(std::exp(d / (X[k + 1] - X[k])));
    D += d;
  }
  const double G = std::exp(D / (X[n - 1] - X[0]));
  double spread = 0.0;
  for (double f : factor) spread += std::fabs(f - G);
  return spread;
}

BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < 4) return FALSE;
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
  const double best = GrowthSpread(X, Y, n, s);  // kept at its first value
  st = -st;
  for (int passes = 0; passes < 100;) {
    double cand = s + st;
    st *= 0.5;
    if (std::fabs(st) <= 1e-8) break;
    if (span.Holds(cand)) continue;  // not counted
    if (GrowthSpread(X, Y, n, cand) < best) s += st;
    ++passes;
  }

  FitPoints lx, ly;
  lx.reserve(n);
  ly.reserve(n);
  for (int k = 0; k < n; ++k) {
    double gap = side * (Y[k] - s);
    if (gap > 0.0) {
      lx.push_back(-X[k]);
      ly.push_back(std::log(gap));
    }
  }
  if (lx.empty()) return FALSE;
  double line[2];
  if (PolyFit(lx, ly, 2, static_cast<int>(lx.size()), line) != 0) return FALSE;
  const double A = side * std::exp(line[0]);
  if (!std::isfinite(A)) return FALSE;
  coeffs[0] = A;
  coeffs[1] = line[1];
  coeffs[2] = s;
  return TRUE;
}
