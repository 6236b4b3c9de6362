// Time per curve fit of each of the fifteen models over 40000 rows (the most
// an acquisition records), through CurveFit on two data columns as the
// chart's fit command calls it. Slightly noisy data (0.1% of the spread),
// so the iterative fits do real work. Goals, on one core: kinds 0 to 11
// under 1 ms each, the one-term kinds 0, 6 and 7 under 0.4 ms (within ten
// times BM_OnePass, one pass over the same points), kinds 12 and 13 under
// 3 ms, 14 under 3 ms; 5 and 8 under 0.4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "data/ColumnAnalysis.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "fit/FitModel.h"
#include "fit/FitSolvers.h"
#include "pages/fit/FitTestData.h"  // the tests' sample curves

namespace {

constexpr int kRows = 40000;

void BM_CurveFit(benchmark::State& state) {
  const fittest::SampleCurve& k = fittest::BenchmarkCurve(static_cast<int>(state.range(0)));
  RegisterSerialClasses();
  CDataGroup group;
  group.CreateDefaultItems(FALSE);
  CDataItem* x = nullptr;
  CDataItem* y = nullptr;
  group.GetDefaultXYItems(x, y);
  x->SetCount(kRows);
  y->SetCount(kRows);
  std::vector<double> ys(kRows);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (int i = 0; i < kRows; ++i) {
    double v = k.from + (k.to - k.from) * i / (kRows - 1);
    x->SetValue(i, v);
    ys[i] = fittest::Model(k.kind, k.param, k.coeffs, v);
    low = std::min(low, ys[i]);
    high = std::max(high, ys[i]);
  }
  fittest::Noise noise(0.001 * (high - low));
  for (int i = 0; i < kRows; ++i) y->SetValue(i, ys[i] + noise.Next());
  double coeffs[8];
  for (auto _ : state) {
    BOOL ok = CurveFit(x, y, 0, kRows, coeffs, k.kind, k.param, nullptr);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(coeffs);
    if (!ok) state.SkipWithError("fit failed");
  }
  state.SetLabel(GetFitModelName(k.kind));
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The yardstick of the one-term fits: one pass over the columns' 40000
// points, the sum of x y.
void BM_OnePass(benchmark::State& state) {
  std::vector<double> x(kRows), y(kRows);
  for (int i = 0; i < kRows; ++i) {
    x[i] = 0.5 + 4.5 * i / (kRows - 1);
    y[i] = 2.5 * x[i];
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(x.data());
    double sum = 0.0;
    for (int i = 0; i < kRows; ++i) sum += x[i] * y[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// How the exponential fits (kinds 12 and 13) grow with the points: their
// benchmarked curves over 4000, 40000 and 400000 points (more than a column
// holds: the fit gets its points directly, as CurveFit hands them on), with
// the same noise. Goal: linear; 4000 points under a fifth of the time of
// 40000, 400000 under 12 times it.
void BM_ExponentialGrowth(benchmark::State& state) {
  const fittest::SampleCurve& k = fittest::BenchmarkCurve(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(state.range(1));
  FitPoints X(n), Y(n);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    X[i] = k.from + (k.to - k.from) * i / (n - 1);
    Y[i] = fittest::Model(k.kind, k.param, k.coeffs, X[i]);
    low = std::min(low, Y[i]);
    high = std::max(high, Y[i]);
  }
  fittest::Noise noise(0.001 * (high - low));
  for (double& v : Y) v += noise.Next();
  double coeffs[3];
  for (auto _ : state) {
    BOOL ok = ExponentialFit(X, Y, n, coeffs);  // the points are in x order: none move
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(coeffs);
    if (!ok) state.SkipWithError("fit failed");
  }
  state.SetLabel(GetFitModelName(k.kind));
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_CurveFit)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialGrowth)
    ->ArgsProduct({{FIT_EXP_DECAY, FIT_EXP_RISE}, {4000, 40000, 400000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
