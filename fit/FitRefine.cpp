// Least-squares refinement of the sine and exponential fits.
//
// The estimates (FitSineEstimate.cpp, FitExponentialEstimate.cpp) come from neighbouring differences, so they are exact
// only for noiseless data that samples the curve's extremes, and with noise
// on densely sampled data they can be far off while still reporting
// success. A fit of these models therefore starts from the estimate (and
// from a second, noise-robust one) and ends with a damped Gauss-Newton
// minimisation of the squared residuals. The result never has more
// residual than the estimate.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fit/FitLanes.h"
#include "fit/FitShared.h"
#include "fit/FitSolvers.h"

using namespace fitshared;
using namespace fitlanes;

namespace {

constexpr int kMaxRefineIterations = 100;

// The fits work on u = (x - origin) / scale, of order one, computed once
// into the thread's array (the refinement passes over them many times).
class Coordinates {
 public:
  Coordinates(const FitPoints& X, int n, double origin, double scale)
      : m_u(ThreadScratch().coordinates) {
    m_u.resize(n);
    for (int i = 0; i < n; ++i) m_u[i] = (X[i] - origin) / scale;
  }
  // Room for n coordinates, which the caller writes through Fill.
  explicit Coordinates(int n) : m_u(ThreadScratch().coordinates) { m_u.resize(n); }
  double operator()(int i) const { return m_u[i]; }
  const double* Data() const { return m_u.data(); }
  double* Fill() { return m_u.data(); }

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
    Quad g[P] = {};  // (gcc takes the lanes written below for reads)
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
// final sum of squared residuals; `start` receives that of p as given.
template <int P, class Model>
double RefineLeastSquares(const Model& model, const Coordinates& u, const FitPoints& Y,
                          int n, double* p, double& start) {
  double JtJ[P][P], Jtr[P];
  double ssr = ResidualPass<P>(model, u, Y, n, p, JtJ, Jtr);
  start = ssr;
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

// exp(-b u) at every point into `e`, four at a time where ExpQuad can, and
// the LineRange of the points (e, y) for the line through them, taken as
// the values are made.
VANTREL_WIDE_VECTORS void ExponentialBasis(const Coordinates& u, const double* y, int n, double b,
                                           double* e, LineRange& range) {
  const double* x = u.Data();
  const Quad rate = SplatQuad(-b);
  // (The first point taken twice changes no min or max.)
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad v;
    if (ExpQuad(rate * LoadQuad(x + i), v)) {
      std::memcpy(e + i, &v, sizeof v);
    } else {
      for (int j = i; j < i + 4; ++j) e[j] = std::exp(-b * x[j]);
    }
    if (i == 0) range = LineRange::Of(e[0], y[0]);
    for (int j = i; j < i + 4; ++j) range.Add(e[j], y[j]);
  }
  for (; i < n; ++i) {
    e[i] = std::exp(-b * x[i]);
    if (i == 0) range = LineRange::Of(e[0], y[0]);
    range.Add(e[i], y[i]);
  }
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

// For a fixed rate b (in u), the best A and C of A exp(-b u) + C, from
// exp(-b u) in `e` and the LineRange of (e, y).
BOOL LevelsFrom(const double* e, const FitPoints& Y, int n, double b, const LineRange& range,
                double* p) {
  double line[2];
  if (LineFitInRange(e, Y.data(), n, range, line) != 0) return FALSE;
  p[0] = line[1];
  p[1] = b;
  p[2] = line[0];
  return TRUE;
}

// The thread's array for exp(-b u) at n points.
double* BasisArray(int n) {
  FitPoints& e = ThreadScratch().basis;
  if (e.size() < static_cast<std::size_t>(n)) e.resize(n);
  return e.data();
}

// The same with exp(-b u) made here.
BOOL ExponentialLevelsAt(const Coordinates& u, const FitPoints& Y, int n, double b,
                         double* p) {
  double* e = BasisArray(n);
  LineRange range{};
  ExponentialBasis(u, Y.data(), n, b, e, range);
  return LevelsFrom(e, Y, n, b, range, p);
}

// The sums of squared residuals of A e + C (p[k][0] and p[k][2]) of K sets
// of levels over the points, in one pass, each kept per lane four points at
// a time (the same sums as a pass for each).
template <int K>
[[gnu::always_inline]] inline void LevelsResidualsOf(const double* e, const double* y, int n,
                                                     const double* const (&p)[K],
                                                     double (&ssr)[K]) {
  Quad a[K], c[K], sum[K] = {};
  for (int k = 0; k < K; ++k) {
    a[k] = SplatQuad(p[k][0]);
    c[k] = SplatQuad(p[k][2]);
  }
  int i = 0;
  for (; i + 3 < n; i += 4) {
    const Quad yi = LoadQuad(y + i), ei = LoadQuad(e + i);
    for (int k = 0; k < K; ++k) {
      const Quad res = yi - (a[k] * ei + c[k]);
      sum[k] += res * res;
    }
  }
  for (int k = 0; k < K; ++k) ssr[k] = (sum[k][0] + sum[k][1]) + (sum[k][2] + sum[k][3]);
  for (; i < n; ++i) {
    for (int k = 0; k < K; ++k) {
      const double res = y[i] - (p[k][0] * e[i] + p[k][2]);
      ssr[k] += res * res;
    }
  }
}

VANTREL_WIDE_VECTORS double LevelsResidual(const double* e, const double* y, int n,
                                           const double* p) {
  double ssr[1];
  LevelsResidualsOf<1>(e, y, n, {p}, ssr);
  return ssr[0];
}

// Two sets' sums in one pass over the points.
VANTREL_WIDE_VECTORS void LevelsResiduals(const double* e, const double* y, int n,
                                          const double* p, const double* q, double* ssr) {
  double both[2];
  LevelsResidualsOf<2>(e, y, n, {p, q}, both);
  ssr[0] = both[0];
  ssr[1] = both[1];
}

// The rate of a decay from the mean values of three equal thirds of the x
// range: their differences shrink by exp(-B w) from one third to the next.
// Averaging makes it robust to noise. The sums are kept per lane, four
// points at a time (one sum in memory per third made each point wait for
// the last one's store).
struct ThirdsSums {
  Quad sums[3] = {}, counts[3] = {};

  [[gnu::always_inline]] void Add(Quad u, Quad yi) {
    const Quad third = u * 3.0;
    // The third's index as static_cast<int> and std::min(2, .) take it:
    // below 1 the first, below 2 the second, the rest the last.
    const QuadMask first = third < 1.0;
    const QuadMask second = (third >= 1.0) & (third < 2.0);
    const QuadMask last = ~(first | second);
    const Quad zero = {};
    sums[0] += first ? yi : zero;
    sums[1] += second ? yi : zero;
    sums[2] += last ? yi : zero;
    counts[0] += first ? SplatQuad(1.0) : zero;
    counts[1] += second ? SplatQuad(1.0) : zero;
    counts[2] += last ? SplatQuad(1.0) : zero;
  }

  // The rate (per unit of u) from the lanes' sums and the points from
  // `from` on one by one; 0 when the thirds do not show a decay.
  [[gnu::always_inline]] double Rate(const double* u, const double* y, int from, int n) const {
    double sum[3], count[3];
    for (int k = 0; k < 3; ++k) {
      sum[k] = (sums[k][0] + sums[k][1]) + (sums[k][2] + sums[k][3]);
      count[k] = (counts[k][0] + counts[k][1]) + (counts[k][2] + counts[k][3]);
    }
    for (int i = from; i < n; ++i) {
      int k = std::min(2, static_cast<int>(u[i] * 3.0));
      sum[k] += y[i];
      count[k] += 1.0;
    }
    if (count[0] == 0 || count[1] == 0 || count[2] == 0) return 0.0;
    double m0 = sum[0] / count[0], m1 = sum[1] / count[1], m2 = sum[2] / count[2];
    double ratio = (m2 - m1) / (m1 - m0);
    if (!(ratio > 0.0) || !std::isfinite(ratio) || ratio == 1.0) return 0.0;
    return -std::log(ratio) * 3.0;  // a third is 1/3
  }
};

// The exponential fit's first pass over its points: u = (x - origin) /
// scale into `u` (as Coordinates makes it), the thirds' rate and, where
// `basis` is given, exp(-b u) into it with the LineRange of (e, y), as
// ExponentialBasis makes them: one pass where there were three.
VANTREL_WIDE_VECTORS double FirstPass(const FitPoints& X, const FitPoints& Y, int n,
                                      double origin, double scale, double* u, double b,
                                      double* basis, LineRange& range) {
  const double* x = X.data();
  const double* y = Y.data();
  double* e = basis;
  const Quad o = SplatQuad(origin), sc = SplatQuad(scale), rate = SplatQuad(-b);
  ThirdsSums thirds;
  int i = 0;
  for (; i + 3 < n; i += 4) {
    const Quad ui = (LoadQuad(x + i) - o) / sc;
    std::memcpy(u + i, &ui, sizeof ui);
    const Quad yi = LoadQuad(y + i);
    thirds.Add(ui, yi);
    if (!e) continue;
    Quad v;
    if (ExpQuad(rate * ui, v)) {
      std::memcpy(e + i, &v, sizeof v);
    } else {
      for (int j = i; j < i + 4; ++j) e[j] = std::exp(-b * u[j]);
    }
    // (The first point taken twice changes no min or max.)
    if (i == 0) range = LineRange::Of(e[0], y[0]);
    for (int j = i; j < i + 4; ++j) range.Add(e[j], y[j]);
  }
  const int tail = i;
  for (; i < n; ++i) {
    u[i] = (x[i] - origin) / scale;
    if (!e) continue;
    e[i] = std::exp(-b * u[i]);
    if (i == 0) range = LineRange::Of(e[0], y[0]);
    range.Add(e[i], y[i]);
  }
  return thirds.Rate(u, y, tail, n);
}

}  // namespace

namespace {

BOOL SineFitInOrder(const FitPoints& X, const FitPoints& Y, int n, double* coeffs, double& searchStart);

}  // namespace

BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs, double* startSsr) {
  double unused = 0.0;
  double& start = startSsr != nullptr ? *startSsr : unused;
  start = std::nan("");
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
    return SineFitInOrder(scratch.sortedX, scratch.sortedY, n, coeffs, start);
  }
  return SineFitInOrder(X, Y, n, coeffs, start);
}

namespace {

BOOL SineFitInOrder(const FitPoints& X, const FitPoints& Y, int n, double* coeffs, double& searchStart) {
  // The estimate's phase search costs more than the rest of the fit, and
  // its phase, amplitude and middle only count where the fit keeps the
  // estimate (or starts from it, when no amplitude and phase can be had
  // at its frequency): it is made only then. Its verdict and frequency
  // come first.
  double omega = 0.0;
  if (!SineEstimateFrequency(X, Y, n, omega)) {
    std::fill(coeffs, coeffs + 4, 0.0);
    return FALSE;
  }
  bool estimated = false;
  auto estimate = [&] {
    if (!estimated) SineEstimate(X, Y, n, coeffs);
    estimated = true;
  };
  if (omega == 0.0) {
    estimate();
    if (coeffs[0] == 0.0 && coeffs[1] == 0.0) return TRUE;  // constant data
  }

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
  if (!(half > 0.0) || !std::isfinite(half)) {
    estimate();
    return TRUE;
  }
  const Coordinates u(X, n, centre, half);

  const SineModel model;
  // Start from the best amplitude and phase at the estimate's frequency
  // (never worse than the estimate itself, which is one of them) or at the
  // frequency the crossings give, whichever leaves less residual.
  double p[4];
  double start[4], startSsr = 0.0, bestSsr = HUGE_VAL;
  bool started = false;
  if (SinePhaseAt(u, Y, n, omega * half, start, startSsr)) {
    std::copy(start, start + 4, p);
    bestSsr = startSsr;
    started = true;
  }
  double crossing = CrossingFrequency(X, Y, n, (ymax + ymin) * 0.5, (ymax - ymin) * 0.5);
  if (crossing > 0.0 && SinePhaseAt(u, Y, n, crossing * half, start, startSsr) &&
      startSsr < bestSsr) {
    std::copy(start, start + 4, p);
    started = true;
  }
  if (!started) {
    estimate();
    const double from[4] = {coeffs[0], coeffs[1] * half, coeffs[2] + coeffs[1] * centre,
                            coeffs[3]};
    std::copy(from, from + 4, p);
  }
  double ssr = RefineLeastSquares<4>(model, u, Y, n, p, searchStart);
  if (!std::isfinite(ssr)) {
    estimate();
    return TRUE;  // keep the estimate
  }

  double B = p[1] / half;
  double C = p[2] - B * centre;
  if (B < 0.0) {  // sin(-|B| x + C) = sin(|B| x + pi - C)
    B = -B;
    C = 3.14159265358979323846 - C;
  }
  C = WrapAngle(C);
  if (!std::isfinite(B) || !std::isfinite(C) || !std::isfinite(p[0]) || !std::isfinite(p[3])) {
    estimate();
    return TRUE;
  }
  coeffs[0] = p[0];
  coeffs[1] = B;
  coeffs[2] = C;
  coeffs[3] = p[3];
  return TRUE;
}

}  // namespace

BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  return SineFit(X, Y, n, coeffs, nullptr);
}

BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs) {
  return ExponentialFit(X, Y, n, coeffs, nullptr);
}

BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs, double* startSsr) {
  double unused = 0.0;
  double& start = startSsr != nullptr ? *startSsr : unused;
  start = std::nan("");
  double estimate[3];
  if (!ExponentialEstimate(X, Y, n, estimate)) return FALSE;

  // Work on u = (x - x0) / span, within [0, 1] (the points are sorted now).
  const double x0 = X[0];
  const double span = X[n - 1] - X[0];
  Coordinates u(n);

  const ExponentialModel model;
  // Starts: the estimate, the best levels at its rate, and the best levels
  // at the rate the thirds of the range give.
  // Each start's sum of squares comes from the exponentials its rate's
  // levels were fitted on (the estimate's rate is the first levels' rate).
  double starts[3][3], ssrs[3];
  int count = 0;
  const FitPoints& e = ThreadScratch().basis;
  auto add = [&](const double* p, double ssr) {
    std::copy(p, p + 3, starts[count]);
    ssrs[count++] = ssr;
  };
  auto addOne = [&](const double* p) { add(p, LevelsResidual(e.data(), Y.data(), n, p)); };
  const double rate = estimate[1] * span;
  const double fromEstimate[3] = {estimate[0] * std::exp(-estimate[1] * x0), rate, estimate[2]};
  // The coordinates, the thirds' rate and the exponentials at the
  // estimate's rate in one pass.
  LineRange range{};
  double* basis = std::isfinite(rate) ? BasisArray(n) : nullptr;
  const double thirds = FirstPass(X, Y, n, x0, span, u.Fill(), rate, basis, range);
  if (basis) {
    double levels[3];
    const BOOL solved = LevelsFrom(basis, Y, n, rate, range, levels);
    const bool kept = std::isfinite(fromEstimate[0]);
    if (kept && solved) {  // both sums in one pass
      double both[2];
      LevelsResiduals(e.data(), Y.data(), n, fromEstimate, levels, both);
      add(fromEstimate, both[0]);
      add(levels, both[1]);
    } else if (kept) {
      addOne(fromEstimate);
    } else if (solved) {
      addOne(levels);
    }
  }
  double levels[3];
  if (thirds != 0.0 && ExponentialLevelsAt(u, Y, n, thirds, levels)) addOne(levels);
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
  double ssr = RefineLeastSquares<3>(model, u, Y, n, p, start);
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
