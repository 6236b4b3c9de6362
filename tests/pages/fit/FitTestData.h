// Synthetic data for fit tests and the fit benchmark: the fifteen models
// evaluated directly, sample curves of each, a
// reproducible uniform noise, and the standard errors that noise gives
// least-squares coefficients (so noisy-data tolerances follow from the
// noise instead of being picked).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace fittest {

// y of model `kind` (table order) at x; n is the degree or exponent.
inline double Model(int kind, double n, const std::vector<double>& c, double x) {
  switch (kind) {
    case 0: return c[0] * x;
    case 1: return c[0] + c[1] * x;
    case 2: return c[0] + c[1] * x + c[2] * x * x;
    case 3: {
      double y = 0.0, p = 1.0;
      for (int k = 0; k <= static_cast<int>(n); ++k, p *= x) y += c[k] * p;
      return y;
    }
    case 4: return c[0] * std::pow(x, c[1]);
    case 5: return c[0] * std::pow(x, n);
    case 6: return c[0] / x;
    case 7: return c[0] / (x * x);
    case 8: return c[0] / std::pow(x, n) + c[1];
    case 9: return c[0] * std::log(c[1] * x);
    case 10: return c[0] * std::pow(10.0, c[1] * x);
    case 11: return c[0] * std::log10(c[1] * x);
    case 12: return c[0] * std::exp(-c[1] * x) + c[2];
    case 13: return c[0] * (1.0 - std::exp(-c[1] * x)) + c[2];
    case 14: return c[0] * std::sin(c[1] * x + c[2]) + c[3];
  }
  return 0.0;
}

// Curves of every model that the fit tests and the fit benchmark share:
// coefficients and x range, with the one benchmarked per kind marked.
struct SampleCurve {
  const char* name;
  int kind;
  double param;
  std::vector<double> coeffs;
  double from, to;
  bool benchmarked;
};

inline const std::vector<SampleCurve>& SampleCurves() {
  static const std::vector<SampleCurve> curves = {
      {"Proportional", 0, 0, {2.5}, 0.5, 5, true},
      {"Line", 1, 0, {-1.25, 0.75}, -3, 7, true},
      {"Quadratic", 2, 0, {4.9, -2, 0.5}, 0, 4, true},
      {"Cubic", 3, 3, {1, -2, 0.5, 0.125}, -2, 3, false},
      {"Quintic", 3, 5, {1, -2, 0.5, 0.125, -0.05, 0.01}, -2, 3, true},
      {"Power", 4, 0, {1.5, -0.75}, 0.2, 5, true},
      {"VariablePower", 5, 2.5, {0.8}, 0.1, 4, true},
      {"Inverse", 6, 0, {3}, 0.5, 5, true},
      {"InverseSquare", 7, 0, {-2}, 0.5, 5, true},
      {"InverseNth", 8, 1.5, {2, -1}, 0.5, 5, true},
      {"NaturalLog", 9, 0, {1.5, 2}, 0.5, 10, true},
      {"Exp10", 10, 0, {0.5, 0.3}, -2, 3, true},
      {"Log10", 11, 0, {-2, 0.5}, 1, 20, true},
      {"ExpDecay", 12, 0, {3, 0.7, 1.5}, 0, 6, true},
      {"ExpDecayFromBelow", 12, 0, {-2, 0.4, 10}, 0, 8, false},
      {"Charging", 13, 0, {5, 1.2, 0.5}, 0, 5, true},
      {"ChargingDown", 13, 0, {-4, 0.5, 3}, 0, 10, false},
      {"Sine", 14, 0, {2, 3, 0.5, 1}, 0, 6, true},
      {"SineNegative", 14, 0, {-0.5, 10, -2, 0.25}, -1, 2, false},
  };
  return curves;
}

inline void PrintTo(const SampleCurve& c, std::ostream* os) { *os << c.name; }

// The benchmarked curve of a kind.
inline const SampleCurve& BenchmarkCurve(int kind) {
  for (const SampleCurve& c : SampleCurves()) {
    if (c.kind == kind && c.benchmarked) return c;
  }
  return SampleCurves().front();
}

// Uniform noise in [-amplitude, amplitude], the same sequence on every run.
class Noise {
 public:
  explicit Noise(double amplitude, std::uint64_t seed = 12345)
      : m_amplitude(amplitude), m_state(seed) {}
  double Next() {
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    double u = static_cast<double>(m_state >> 11) / 9007199254740992.0;  // [0, 1)
    return m_amplitude * (2.0 * u - 1.0);
  }
  // Standard deviation of one sample.
  double Sigma() const { return m_amplitude / std::sqrt(3.0); }

 private:
  double m_amplitude;
  std::uint64_t m_state;
};

inline std::vector<double> Grid(double from, double to, int count) {
  std::vector<double> x(count);
  for (int i = 0; i < count; ++i) x[i] = from + (to - from) * i / (count - 1);
  return x;
}

// Gradient of the model's y at x with respect to its coefficients.
inline std::vector<double> Gradient(int kind, double n, const std::vector<double>& c,
                                    double x) {
  std::vector<double> g(c.size());
  for (std::size_t j = 0; j < c.size(); ++j) {
    double h = 1e-6 * std::max(1.0, std::fabs(c[j]));
    std::vector<double> up = c, down = c;
    up[j] += h;
    down[j] -= h;
    g[j] = (Model(kind, n, up, x) - Model(kind, n, down, x)) / (2.0 * h);
  }
  return g;
}

// Covariance of least-squares coefficients for samples at xs with noise of
// standard deviation sigma: sigma^2 (J^T J)^-1, J the model's gradients.
inline std::vector<std::vector<double>> Covariance(int kind, double n,
                                                   const std::vector<double>& c,
                                                   const std::vector<double>& xs,
                                                   double sigma) {
  const std::size_t p = c.size();
  std::vector<std::vector<double>> a(p, std::vector<double>(2 * p, 0.0));
  for (double x : xs) {
    std::vector<double> g = Gradient(kind, n, c, x);
    for (std::size_t r = 0; r < p; ++r)
      for (std::size_t s = 0; s < p; ++s) a[r][s] += g[r] * g[s];
  }
  for (std::size_t r = 0; r < p; ++r) a[r][p + r] = 1.0;
  // Gauss-Jordan on [J^T J | I].
  for (std::size_t col = 0; col < p; ++col) {
    std::size_t piv = col;
    for (std::size_t r = col + 1; r < p; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
    std::swap(a[col], a[piv]);
    double d = a[col][col];
    for (double& v : a[col]) v /= d;
    for (std::size_t r = 0; r < p; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      for (std::size_t s = 0; s < 2 * p; ++s) a[r][s] -= f * a[col][s];
    }
  }
  std::vector<std::vector<double>> cov(p, std::vector<double>(p));
  for (std::size_t r = 0; r < p; ++r)
    for (std::size_t s = 0; s < p; ++s) cov[r][s] = sigma * sigma * a[r][p + s];
  return cov;
}

// Standard error of each coefficient.
inline std::vector<double> StandardErrors(int kind, double n, const std::vector<double>& c,
                                          const std::vector<double>& xs, double sigma) {
  auto cov = Covariance(kind, n, c, xs, sigma);
  std::vector<double> se(c.size());
  for (std::size_t j = 0; j < c.size(); ++j) se[j] = std::sqrt(cov[j][j]);
  return se;
}

// Largest distance between two curves of the model over xs, in units of
// the fitted curve's standard error at each x (noise of sigma) or, with
// sigma 0, in plain units.
inline double CurveDistance(int kind, double n, const std::vector<double>& truth,
                            const std::vector<double>& fitted,
                            const std::vector<double>& xs, double sigma) {
  std::vector<std::vector<double>> cov;
  if (sigma > 0) cov = Covariance(kind, n, truth, xs, sigma);
  double worst = 0.0;
  for (double x : xs) {
    double d = std::fabs(Model(kind, n, truth, x) - Model(kind, n, fitted, x));
    if (sigma > 0) {
      std::vector<double> g = Gradient(kind, n, truth, x);
      double var = 0.0;
      for (std::size_t r = 0; r < g.size(); ++r)
        for (std::size_t s = 0; s < g.size(); ++s) var += g[r] * cov[r][s] * g[s];
      d /= std::sqrt(var);
    }
    worst = std::max(worst, d);
  }
  return worst;
}

}  // namespace fittest
