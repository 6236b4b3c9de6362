#include "fit/FitSolvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "pages/fit/FitTestData.h"
#include "platform/afx/Exceptions.h"

namespace {

using fittest::Grid;
using fittest::Model;
using fittest::Noise;

// |actual - expected| within `digits` significant digits of expected.
::testing::AssertionResult AgreesTo(double actual, double expected, double digits) {
  double tolerance = std::pow(10.0, -digits) * std::fabs(expected);
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " vs " << expected << " (off by "
         << std::fabs(actual - expected) / std::fabs(expected) << " relative)";
}

// ---------------------------------------------------------------- linear system

TEST(SolveLinearSystem, PivotsAndSolves) {
  double M[FIT_MAX_TERMS][FIT_MAX_TERMS] = {};
  int work[FIT_MAX_TERMS];
  // Column 0 pivots on row 1.
  M[0][0] = 0; M[0][1] = 1;
  M[1][0] = 1; M[1][1] = 0;
  double b[2] = {2, 3};
  ASSERT_EQ(SolveLinearSystem(M, 2, b, work, 1e-10), 0);
  EXPECT_EQ(b[0], 3.0);
  EXPECT_EQ(b[1], 2.0);

  // A full 3 x 3 system with solution (1, -2, 3).
  const double A[3][3] = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
  const double x[3] = {1, -2, 3};
  double rhs[3];
  for (int r = 0; r < 3; ++r) {
    rhs[r] = 0;
    for (int c = 0; c < 3; ++c) {
      M[r][c] = A[r][c];
      rhs[r] += A[r][c] * x[c];
    }
  }
  ASSERT_EQ(SolveLinearSystem(M, 3, rhs, work, 1e-10), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rhs[i], x[i], 1e-14);
}

TEST(SolveLinearSystem, ThresholdMakesSingular) {
  struct Case { double pivot; double tol; int expected; };
  // The threshold is the tolerance, raised to 1e-8; a pivot must exceed it.
  const Case cases[] = {
      {1e-8, 1e-10, -1}, {2e-8, 1e-10, 0}, {1e-4, 1e-3, -1}, {0.0, 0.0, -1},
      {std::nan(""), 1e-10, -1},
  };
  for (const Case& c : cases) {
    double M[FIT_MAX_TERMS][FIT_MAX_TERMS] = {};
    int work[FIT_MAX_TERMS];
    M[0][0] = 1;
    M[1][1] = c.pivot;
    double b[2] = {1, 1};
    EXPECT_EQ(SolveLinearSystem(M, 2, b, work, c.tol), c.expected) << c.pivot;
  }
}

// ---------------------------------------------------------------- polynomials

TEST(PolyFit, SmallCases) {
  double c[3] = {7, 7, 7};
  EXPECT_EQ(PolyFit({0, 1, 2}, {1, 3, 5}, 2, 3, c), 0);
  EXPECT_NEAR(c[0], 1.0, 1e-15);
  EXPECT_NEAR(c[1], 2.0, 1e-15);

  double untouched[3] = {7, 7, 7};
  EXPECT_EQ(PolyFit({0, 1}, {1, 3}, 3, 2, untouched), -2);
  EXPECT_EQ(untouched[0], 7.0);
  EXPECT_EQ(untouched[2], 7.0);

  EXPECT_EQ(ProportionalFit({1, 2}, {2, 4}, 2, c), 0);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_NEAR(c[1], 2.0, 1e-15);
  EXPECT_EQ(ProportionalFit({0, 0, 0}, {1, 2, 3}, 3, c), -1);
  EXPECT_EQ(ProportionalFit({1}, {1}, 1, c), -2);

  // Through the origin with two terms: y = 2x + 0.5x^2.
  double q[3];
  EXPECT_EQ(PolyFitNoConstant({1, 2, 3, 4}, {2.5, 6, 10.5, 16}, 3, 4, q), 0);
  EXPECT_EQ(q[0], 0.0);
  EXPECT_NEAR(q[1], 2.0, 1e-13);
  EXPECT_NEAR(q[2], 0.5, 1e-13);
}

TEST(PolyFit, ShortArraysRaise) {
  double c[2];
  EXPECT_THROW(PolyFit({0, 1}, {1, 3, 5}, 2, 3, c), CInvalidArgException);
  EXPECT_THROW(ProportionalFit({0, 1, 2}, {1}, 3, c), CInvalidArgException);
  EXPECT_THROW(SineFit({0, 1, 2}, {1, 2, 3, 4}, 4, c), CInvalidArgException);
  std::vector<double> x{0, 1, 2}, y{1, 2, 3, 4};
  EXPECT_THROW(ExponentialFit(x, y, 4, c), CInvalidArgException);
}

// Exact polynomial data: the coefficients come back to 10 significant
// digits, also far from x = 0 (where unscaled power sums lose them all).
TEST(PolyFit, AccurateOnExactData) {
  struct Case {
    const char* name;
    std::vector<double> coeffs;
    double from, to;
  };
  const Case cases[] = {
      {"line", {1.5, 2.25}, 0, 20},
      {"quadratic", {-3, 0.5, 0.125}, 0, 20},
      {"degree 5", {1, -2, 0.5, 0.25, -0.0125, 0.0003}, 0, 20},
      {"line at 1e6", {-4.5e5, 0.75}, 1e6, 1e6 + 20},
      {"line at 1e6 through 1", {1, 2}, 1e6, 1e6 + 20},
      {"quadratic at 1e3", {2e6, -4000, 2}, 1e3, 1e3 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int m = static_cast<int>(c.coeffs.size());
    std::vector<double> x = Grid(c.from, c.to, 21), y;
    for (double v : x) y.push_back(Model(3, m - 1, c.coeffs, v));
    std::vector<double> got(m);
    ASSERT_EQ(PolyFit(x, y, m, 21, got.data()), 0);
    for (int k = 0; k < m; ++k) {
      EXPECT_TRUE(AgreesTo(got[k], c.coeffs[k], 10))
          << "coefficient " << k << ": " << got[k];
    }
  }
}

// Fewer distinct x than terms is a failure, not a result, whatever the
// units of x (absolute pivots of order 1e12 once let rounding pass).
TEST(PolyFit, RankDeficiencyFails) {
  struct Case { std::vector<double> x; int terms; };
  const Case cases[] = {
      {{1000, 1000, 2000, 2000, 2000}, 3},
      {{3, 3, 3, 3}, 2},
      {{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, 6},
      {{1e6, 1e6 + 1, 1e6, 1e6 + 1}, 3},
      {{1e-6, 2e-6, 1e-6, 2e-6}, 3},
  };
  for (const Case& c : cases) {
    std::vector<double> y;
    for (double v : c.x) y.push_back(1 + v);
    std::vector<double> out(c.terms, 7.0);
    EXPECT_EQ(PolyFit(c.x, y, c.terms, static_cast<int>(c.x.size()), out.data()), -1)
        << c.x[0] << " " << c.terms;
    EXPECT_EQ(out[0], 7.0);
  }
  double out[3];
  EXPECT_EQ(PolyFitNoConstant({2, 2, 2}, {1, 2, 3}, 3, 3, out), -1);
}

// Derivative windows: two or three samples a tiny step apart, late in a
// record. The slope is present and right to the rounding of y.
TEST(PolyFit, FinelySpacedSamples) {
  for (double spacing : {1e-4, 1e-5, 1e-7}) {
    for (double start : {0.0, 100.0, 3600.0}) {
      std::vector<double> x{start, start + spacing, start + 2 * spacing};
      std::vector<double> y;
      for (double v : x) y.push_back(3 - 0.5 * (v - start));
      double c[2];
      ASSERT_EQ(PolyFit(x, y, 2, 3, c), 0) << spacing << " at " << start;
      EXPECT_NEAR(c[1], -0.5, 3 * 4e-16 / spacing) << spacing << " at " << start;
    }
  }
}

// The two-term fit of the derivative windows is PolyFit's to the last bit:
// windows of two and three points at every spacing and offset, repeated x
// and points in either order, and the failures.
TEST(PolyFit, LineFitIsPolyFitExactly) {
  Noise noise(1.0, 77);
  int compared = 0;
  for (double spacing : {1e-9, 1e-5, 1e-3, 0.5, 7.0, 1e6}) {
    for (double start : {0.0, -3.0, 100.0, 3600.0, 1e9}) {
      for (int n : {2, 3}) {
        for (int rep = 0; rep < 20; ++rep) {
          std::vector<double> x, y;
          for (int i = 0; i < n; ++i) {
            x.push_back(start + spacing * (i + 0.3 * noise.Next()));
            y.push_back(std::pow(10.0, 4 * noise.Next()) * noise.Next());
          }
          if (rep % 5 == 0) x[1] = x[0];             // a repeated x
          if (rep % 7 == 0) std::swap(x[0], x[n - 1]);  // out of order
          double a[2] = {7, 7}, b[2] = {7, 7};
          const int expected = PolyFit(x, y, 2, n, a);
          ASSERT_EQ(LineFit(x.data(), y.data(), n, b), expected) << spacing << " " << start;
          if (expected != 0) continue;
          EXPECT_EQ(b[0], a[0]) << spacing << " " << start << " " << n;
          EXPECT_EQ(b[1], a[1]) << spacing << " " << start << " " << n;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 300);
  double c[2];
  const double one[1] = {1};
  EXPECT_EQ(LineFit(one, one, 1, c), -2);
  const double same[3] = {2, 2, 2}, ys[3] = {1, 2, 3};
  EXPECT_EQ(LineFit(same, ys, 3, c), -1);
}

// ---------------------------------------------------------------- sine

TEST(SineFit, EdgeCases) {
  double c[4] = {9, 9, 9, 9};
  EXPECT_TRUE(SineFit({0, 1, 2, 3}, {2.5, 2.5, 2.5, 2.5}, 4, c));
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 0.0);
  EXPECT_EQ(c[3], 2.5);
  EXPECT_FALSE(SineFit({0, 1, 2}, {0, 1, 0}, 3, c));
  EXPECT_FALSE(SineFit({1, 1, 1, 1}, {0, 1, 0, -1}, 4, c));
  // Every neighbour pair leaves the band: no frequency estimate.
  EXPECT_FALSE(SineFit({0, 1, 2, 3}, {-1, 1, -1, 1}, 4, c));
}

// The sine estimate exactly as first written: distance sums over all
// candidates and references, quadratic in the number of points.
BOOL ReferenceSineEstimate(const std::vector<double>& X, const std::vector<double>& Y, int n,
                      double* coeffs) {
  std::fill(coeffs, coeffs + 4, 0.0);
  double ymin = *std::min_element(Y.begin(), Y.begin() + n);
  double ymax = *std::max_element(Y.begin(), Y.begin() + n);
  double mid = (ymax + ymin) * 0.5, amp = (ymax - ymin) * 0.5;
  std::vector<double> u(n), h;
  for (int k = 0; k < n; ++k) u[k] = std::asin(std::clamp((Y[k] - mid) / amp, -1.0, 1.0));
  for (int k = 0; k + 1 < n; ++k) {
    bool in0 = Y[k] >= mid - 0.9 * amp && Y[k] <= mid + 0.9 * amp;
    bool in1 = Y[k + 1] >= mid - 0.9 * amp && Y[k + 1] <= mid + 0.9 * amp;
    if (X[k] != X[k + 1] && in0 && in1 && Y[k] != Y[k + 1])
      h.push_back(std::fabs((u[k + 1] - u[k]) / (X[k + 1] - X[k])));
  }
  if (h.empty()) return FALSE;
  double mu = 0;
  for (double v : h) mu += v;
  mu /= h.size();
  double ls = mu, hs = mu;
  int lc = 1, hc = 1;
  for (double v : h) (v <= mu ? (ls += v, ++lc) : (hs += v, ++hc));
  double lm = ls / lc, hm = hs / hc, ws = mu;
  int wc = 1;
  for (double v : h)
    if (v > lm && v < hm) ws += v, ++wc;
  double w = ws / wc;
  std::vector<double> cand;
  for (int k = 0; k < n; ++k)
    if (std::cos(w * X[k]) != 0)
      cand.push_back(u[k] - std::atan(std::sin(w * X[k]) / std::cos(w * X[k])));
  double b1 = 0, b2 = 0, e1 = HUGE_VAL, e2 = HUGE_VAL;
  for (double phi : cand) {
    double s1 = 0, s2 = 0;
    for (int m = 0; m < n; ++m) {
      double f1 = u[m] - w * X[m];
      s1 += std::fabs(phi - f1);
      s2 += std::fabs(phi - (f1 - w * X[m]));
    }
    if (s1 < e1) e1 = s1, b1 = phi;
    if (s2 < e2) e2 = s2, b2 = phi;
  }
  double phase = b1;
  if (!(e1 <= e2)) w = -w, phase = -b2;
  std::vector<double> s(n);
  for (int k = 0; k < n; ++k) s[k] = std::sin(w * X[k] + phase);
  double line[2];
  double A = amp, D = mid;
  if (PolyFit(s, Y, 2, n, line) == 0) A = line[1], D = line[0];
  coeffs[0] = A;
  coeffs[1] = w;
  coeffs[2] = phase;
  coeffs[3] = D;
  return TRUE;
}

TEST(SineEstimate, SameResultAsTheQuadraticSums) {
  struct Case { std::vector<double> c; double from, to; int count; double noise; };
  const Case cases[] = {
      {{2, 3, 0.5, 1}, 0, 6, 301, 0.0},
      {{2, 3, 0.5, 1}, 0, 6, 301, 0.01},
      {{-0.5, 10, -2, 0}, -1, 2, 501, 0.02},
      {{1, 0.7, 2.5, -3}, 0, 20, 401, 0.05},
      {{5, 50, 0, 5}, 0, 0.5, 999, 0.1},
  };
  for (const Case& c : cases) {
    std::vector<double> x = Grid(c.from, c.to, c.count), y;
    Noise noise(c.noise);
    for (double v : x) y.push_back(Model(14, 0, c.c, v) + noise.Next());
    double fast[4], reference[4];
    ASSERT_TRUE(SineEstimate(x, y, c.count, fast));
    ASSERT_TRUE(ReferenceSineEstimate(x, y, c.count, reference));
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(fast[k], reference[k], 1e-12 * (1 + std::fabs(reference[k])))
          << "coefficient " << k << " of " << c.c[0] << " " << c.c[1];
    }
  }
}

// The estimate computes the distance sums only of the phase candidates that
// can have the least; it must choose exactly what the sums of all of them
// choose, ties and the frequency's sign included. Data of every kind the
// shortcut meets: smooth and noisy, quantised like a sensor's steps (equal
// values, equal sums), few distinct x, square and triangle waves, x far
// from zero (beyond the shortcut's reach) and clustered candidates.
// (Coarse x once showed the candidates' sort losing and doubling values.)
TEST(SineEstimate, ShortcutChoosesWhatAllCandidatesChoose) {
  struct Shape {
    const char* name;
    double (*y)(double x, double a, double b, double c, double d);
  };
  const Shape shapes[] = {
      {"sine", [](double x, double a, double b, double c, double d) {
         return a * std::sin(b * x + c) + d;
       }},
      {"steps", [](double x, double a, double b, double c, double d) {
         return std::round((a * std::sin(b * x + c) + d) * 20) / 20;
       }},
      {"square", [](double x, double a, double b, double c, double d) {
         return std::sin(b * x + c) > 0 ? a + d : d - a;
       }},
      {"triangle", [](double x, double a, double b, double c, double d) {
         return a * std::asin(std::sin(b * x + c)) + d;
       }},
  };
  struct Layout { const char* name; double offset; int repeat; bool shuffled; };
  const Layout layouts[] = {
      {"grid", 0, 1, false}, {"triples", 0, 3, false}, {"shuffled", 0, 1, true},
      {"far", 3e6, 1, false},
      // Long runs of equal x, so that many candidates and references agree
      // in their first 32 bits (the sorts' second stage).
      {"coarse", 0, 48, true},
  };
  std::uint64_t seed = 99;
  auto uniform = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int compared = 0;
  for (int count : {4, 9, 64, 1001, 1431, 2003, 40000}) {
    for (const Shape& shape : shapes) {
      for (const Layout& layout : layouts) {
        for (double noise : {0.0, 1e-10, 1e-9, 1e-8, 1e-3, 0.3}) {
          if (count == 40000 && noise != 1e-3 && noise != 0.0) continue;
          if ((noise == 1e-10 || noise == 1e-8) && std::string(layout.name) != "coarse") continue;
          const double a = 0.5 + 4 * uniform(), b = std::exp(4 * uniform() - 2);
          const double c = 6 * uniform() - 3, d = 2 * uniform() - 1;
          const double span = (1 + 20 * uniform()) / b;
          std::vector<double> x(count), y(count);
          for (int i = 0; i < count; ++i) {
            const int step = i / layout.repeat;
            x[i] = layout.offset + span * step / std::max(1, (count - 1) / layout.repeat);
            y[i] = shape.y(x[i], a, b, c, d) + noise * a * (2 * uniform() - 1);
          }
          if (layout.shuffled) {
            for (int i = count - 1; i > 0; --i) {
              const int j = static_cast<int>(uniform() * (i + 1));
              std::swap(x[i], x[j]);
              std::swap(y[i], y[j]);
            }
          }
          double shortcut[4], all[4];
          const BOOL ok = SineEstimate(x, y, count, shortcut);
          ASSERT_EQ(ok, SineEstimateAllCandidates(x, y, count, all))
              << shape.name << " " << layout.name << " " << count << " " << noise;
          if (!ok) continue;
          ++compared;
          for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(shortcut[k]), std::bit_cast<std::uint64_t>(all[k]))
                << "coefficient " << k << " of " << shape.name << " " << layout.name << " "
                << count << " " << noise;
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 150);
}

double SumOfSquares(int kind, const std::vector<double>& c, const std::vector<double>& x,
                    const std::vector<double>& y) {
  double ssr = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double r = y[i] - Model(kind, 0, c, x[i]);
    ssr += r * r;
  }
  return ssr;
}

// The fits end at least squares: never more residual than the estimate they
// start from, and on noisy data often much less (the estimates work on
// neighbouring differences, which noise on dense samples swamps).
TEST(SineFit, RefinementNeverWorseThanTheEstimate) {
  for (int count : {41, 401, 4001}) {
    for (double amplitude : {0.0, 1e-3, 0.05}) {
      std::vector<double> x = Grid(0, 6, count), y;
      Noise noise(amplitude);
      const std::vector<double> truth{2, 3, 0.5, 1};
      for (double v : x) y.push_back(Model(14, 0, truth, v) + noise.Next());
      double e[4], f[4];
      ASSERT_TRUE(SineEstimate(x, y, count, e));
      ASSERT_TRUE(SineFit(x, y, count, f));
      double fitted = SumOfSquares(14, {f[0], f[1], f[2], f[3]}, x, y);
      EXPECT_LE(fitted, SumOfSquares(14, {e[0], e[1], e[2], e[3]}, x, y));
      // Within the noise: the residual of the true curve, give or take.
      EXPECT_LE(fitted, SumOfSquares(14, truth, x, y) + 1e-20) << count << " " << amplitude;
      EXPECT_GE(f[1], 0.0);
      EXPECT_LE(std::fabs(f[2]), 3.14159265358979323846);
    }
  }
}

TEST(ExponentialFit, RefinementNeverWorseThanTheEstimate) {
  for (int count : {21, 201, 2001}) {
    for (double amplitude : {0.0, 1e-3, 0.05}) {
      std::vector<double> x = Grid(0, 8, count), y;
      Noise noise(amplitude);
      const std::vector<double> truth{-2, 0.4, 10};
      for (double v : x) y.push_back(Model(12, 0, truth, v) + noise.Next());
      std::vector<double> x1 = x, y1 = y, x2 = x, y2 = y;
      double e[3], f[3];
      ASSERT_TRUE(ExponentialEstimate(x1, y1, count, e));
      ASSERT_TRUE(ExponentialFit(x2, y2, count, f));
      double fitted = SumOfSquares(12, {f[0], f[1], f[2]}, x, y);
      EXPECT_LE(fitted, SumOfSquares(12, {e[0], e[1], e[2]}, x, y));
      EXPECT_LE(fitted, SumOfSquares(12, truth, x, y) * (1 + 1e-9) + 1e-20)
          << count << " " << amplitude;
    }
  }
}

// The fits' work arrays are each thread's own: derivative columns fit on
// the acquisition worker while a window fits on the GUI thread. Two
// threads fitting different data at once get what each gets alone.
TEST(Fits, ThreadsKeepTheirOwnWorkArrays) {
  auto data = [](double phase, bool shuffled) {
    std::vector<double> x = Grid(0, 6, 3001), y;
    if (shuffled) {
      for (std::size_t i = 0; i < x.size(); ++i) x[i] = 6.0 * ((i * 7919) % x.size()) / 3000;
    }
    Noise noise(0.01, 17);
    for (double v : x) {
      y.push_back(Model(14, 0, {2, 3, phase, 1}, v) + noise.Next());
    }
    return std::make_pair(x, y);
  };
  struct Job {
    std::vector<double> x, y;
    double sine[4], exponential[3];
  };
  auto run = [](Job& job) {
    const int n = static_cast<int>(job.x.size());
    if (!SineFit(job.x, job.y, n, job.sine)) return false;
    std::vector<double> x = job.x, y = job.y;
    for (double& v : y) v = std::exp(-0.5 * v) + 2;  // a decay over the same x
    for (double& v : x) v = -v;
    return ExponentialFit(x, y, n, job.exponential) == TRUE;
  };
  Job jobs[2];
  for (int t = 0; t < 2; ++t) std::tie(jobs[t].x, jobs[t].y) = data(0.5 + t, t == 1);
  Job alone[2] = {jobs[0], jobs[1]};
  ASSERT_TRUE(run(alone[0]));
  ASSERT_TRUE(run(alone[1]));
  bool same[2] = {true, true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int rep = 0; rep < 20; ++rep) {
        Job job = jobs[t];
        same[t] = same[t] && run(job) &&
                  std::equal(job.sine, job.sine + 4, alone[t].sine) &&
                  std::equal(job.exponential, job.exponential + 3, alone[t].exponential);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

// ---------------------------------------------------------------- exponential

TEST(ExponentialFit, EdgeCasesAndOrder) {
  double c[3];
  std::vector<double> x{0, 1, 2}, y{3, 2, 1.5};
  EXPECT_FALSE(ExponentialFit(x, y, 3, c));

  // Descending x: the caller's arrays come back ordered, points kept whole.
  x = {4, 3, 2, 1, 0};
  y.clear();
  for (double v : x) y.push_back(2 * std::exp(-0.5 * v) + 1);
  ASSERT_TRUE(ExponentialFit(x, y, 5, c));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(x[i], i);
    EXPECT_DOUBLE_EQ(y[i], 2 * std::exp(-0.5 * i) + 1);
  }
  EXPECT_TRUE(AgreesTo(c[0], 2, 9));
  EXPECT_TRUE(AgreesTo(c[1], 0.5, 9));
  EXPECT_TRUE(AgreesTo(c[2], 1, 9));

  x = {2, 2, 2, 2};
  y = {1, 2, 3, 4};
  EXPECT_FALSE(ExponentialFit(x, y, 4, c));
}

// Data that once kept the offset search going for ever: a net step of 0
// (first and last y equal), a step that is not a number.
TEST(ExponentialFit, AlwaysEnds) {
  struct Case { std::vector<double> x, y; };
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, {1, 2, 4, 2, 1}},
      {{0, 1, 2, 3, 4, 5}, {5, 3, 2, 1.5, 2.5, 5}},
      {{0, 1, 2, 3}, {-1.7e308, -1e308, 1e308, 1.7e308}},
      {{0, 1, 2, 3, 4}, {1, 1 + 1e-300, 1 + 2e-300, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.x, y = c.y;
    double out[3];
    EXPECT_FALSE(ExponentialFit(x, y, static_cast<int>(x.size()), out)) << c.y[1];
  }
}

// y = A exp(-Bx) + C on either side of the offset, decaying or growing:
// a cooling body, a charging capacitor (A < 0), a decay from below.
TEST(ExponentialFit, BothSidesOfTheOffset) {
  struct Case { const char* name; double A, B, C; };
  const Case cases[] = {
      {"decay from above", 2, 0.5, 1},
      {"decay from below (charging)", -5, 0.8, 5},
      {"growth from above", 0.1, -0.3, -2},
      {"growth from below", -0.1, -0.3, 2},
      {"large offset", 3, 1.5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto fit : {ExponentialEstimate, ExponentialFit}) {
      std::vector<double> x = Grid(0, 6, 61), y;
      for (double v : x) y.push_back(c.A * std::exp(-c.B * v) + c.C);
      double out[3];
      ASSERT_TRUE(fit(x, y, 61, out));
      EXPECT_TRUE(AgreesTo(out[0], c.A, 8));
      EXPECT_TRUE(AgreesTo(out[1], c.B, 8));
      EXPECT_TRUE(AgreesTo(out[2], c.C, 8));
    }
  }
}

// The selection sort as first written, for the order of equal x.
void ReferenceSelectionSort(std::vector<double>& X, std::vector<double>& Y, int n) {
  for (int i = 0; i < n; ++i) {
    int p = i;
    for (int j = i + 1; j < n; ++j)
      if (X[j] < X[p]) p = j;
    std::swap(X[i], X[p]);
    std::swap(Y[i], Y[p]);
  }
}

TEST(SortByX, SameOrderAsSelectionSort) {
  Noise noise(1.0, 99);
  for (int n : {1, 2, 7, 64, 1000}) {
    for (int distinct : {3, 1000000}) {
      std::vector<double> x(n), y(n);
      for (int i = 0; i < n; ++i) {
        x[i] = std::floor((noise.Next() + 1) * 0.5 * distinct);
        y[i] = i;  // the y values tell where each point came from
      }
      std::vector<double> rx = x, ry = y;
      ReferenceSelectionSort(rx, ry, n);
      SortByX(x, y, n);
      EXPECT_EQ(x, rx) << n << " " << distinct;
      EXPECT_EQ(y, ry) << n << " " << distinct;
    }
  }
  // Only the first n points take part.
  std::vector<double> x{3, 2, 1, 0}, y{0, 1, 2, 3};
  SortByX(x, y, 2);
  EXPECT_EQ(x, (std::vector<double>{2, 3, 1, 0}));
  EXPECT_EQ(y, (std::vector<double>{1, 0, 2, 3}));
}

TEST(ExponentialFit, Helpers) {
  EXPECT_TRUE(IsOutsideRange({1, 3, 2}, 3, 0.5));
  EXPECT_FALSE(IsOutsideRange({1, 3, 2}, 3, 1.0));  // bounds included
  EXPECT_FALSE(IsOutsideRange({1, 3, 2}, 3, 2.5));
  EXPECT_TRUE(IsOutsideRange({1, 3, 2}, 3, 3.5));
  // An exact exponential has no spread at its own offset.
  std::vector<double> x = Grid(0, 4, 9), y;
  for (double v : x) y.push_back(2 * std::exp(-0.5 * v) + 1);
  EXPECT_NEAR(GrowthSpread(x, y, 9, 1.0), 0.0, 1e-12);
  EXPECT_GT(GrowthSpread(x, y, 9, 0.5), 1e-3);
  double e[3], step;
  ASSERT_TRUE(EstimateExponential(x, y, 9, e, step));
  EXPECT_NEAR(e[0], 2, 1e-12);
  EXPECT_NEAR(e[1], -0.5, 1e-12);
  EXPECT_NEAR(e[2], 1, 1e-12);
  EXPECT_NEAR(step, (y[8] - y[0]) / 8, 1e-15);
}

// The helpers over hundreds of points, against the sums written out one
// point at a time with the library's logarithms and exponentials: the
// helpers work through the points in runs, and a term lost or taken twice
// where one run ends and the next begins (or at an equal-x neighbour
// there) moves the result by about one part in the number of points.
TEST(ExponentialFit, HelpersOverManyPoints) {
  struct Case {
    int n;
    std::vector<int> equalAfter;  // points whose x repeats the one before
  };
  const Case cases[] = {
      {255, {}}, {256, {}}, {257, {}}, {513, {}}, {1029, {}},
      {300, {1, 255, 256, 257}}, {1100, {254, 512, 513, 768, 1099}},
  };
  for (const Case& c : cases) {
    const int n = c.n;
    std::vector<double> x = Grid(0, 3, n), y(n);
    for (int k : c.equalAfter) x[k] = x[k - 1];
    Noise noise(0.002);
    for (int i = 0; i < n; ++i) y[i] = 2.5 * std::exp(-0.9 * x[i]) + 0.7 + noise.Next();

    // EstimateExponential's steps one point at a time.
    double total = 0.0, rateSum = 0.0, p = 0.0, pMid = 0.0;
    int slopes = 0, rates = 0;
    for (int k = 0; k + 1 < n; ++k) {
      total += y[k + 1] - y[k];
      if (x[k] == x[k + 1]) continue;
      const double q = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
      const double qMid = (x[k] + x[k + 1]) * 0.5;
      if (slopes > 0 && qMid != pMid && p != 0.0 && q / p > 0.0) {
        rateSum += std::log(q / p) / (qMid - pMid);
        ++rates;
      }
      p = q;
      pMid = qMid;
      ++slopes;
    }
    ASSERT_GT(rates, 0) << n;
    const double g = rateSum / rates;
    double aSum = 0.0;
    int aCount = 0;
    for (int k = 0; k + 1 < n; ++k) {
      const double e0 = std::exp(g * x[k]), e1 = std::exp(g * x[k + 1]);
      if (e1 != e0) {
        aSum += (y[k + 1] - y[k]) / (e1 - e0);
        ++aCount;
      }
    }
    const double a = aSum / aCount;
    double offset = 0.0;
    for (int k = 0; k < n; ++k) offset += y[k] - a * std::exp(g * x[k]);
    double e[3], step;
    ASSERT_TRUE(EstimateExponential(x, y, n, e, step)) << n;
    EXPECT_TRUE(AgreesTo(e[1], g, 9)) << n;
    EXPECT_TRUE(AgreesTo(e[0], a, 9)) << n;
    EXPECT_TRUE(AgreesTo(e[2], offset / n, 9)) << n;
    EXPECT_TRUE(AgreesTo(step, total / (n - 1), 12)) << n;

    // GrowthSpread's, at an offset below the data.
    const double s = 0.5;
    double D = 0.0;
    std::vector<double> factors;
    for (int k = 0; k + 1 < n; ++k) {
      if (x[k] == x[k + 1]) continue;
      const double l = std::log((y[k + 1] - s) / (y[k] - s));
      D += l;
      factors.push_back(std::exp(l / (x[k + 1] - x[k])));
    }
    const double G = std::exp(D / (x[n - 1] - x[0]));
    double spread = 0.0;
    for (double f : factors) spread += std::fabs(f - G);
    EXPECT_TRUE(AgreesTo(GrowthSpread(x, y, n, s), spread, 9)) << n;

    // And the fit on them finds the curve.
    double fit[3];
    ASSERT_TRUE(ExponentialFit(x, y, n, fit)) << n;
    EXPECT_NEAR(fit[0], 2.5, 0.05) << n;
    EXPECT_NEAR(fit[1], 0.9, 0.05) << n;
    EXPECT_NEAR(fit[2], 0.7, 0.02) << n;
  }
}

}  // namespace
