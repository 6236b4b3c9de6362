// Time per curve fit of each of the fifteen models over 40000 rows (the most
// an acquisition records), through CurveFit on two data columns as the
// chart's fit command calls it. Slightly noisy data (0.1% of the spread),
// so the iterative fits do real work. Goal: every model under 20 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "data/ColumnAnalysis.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "pages/fit/FitModel.h"

namespace {

constexpr int kRows = 40000;

struct Kind {
  int kind;
  double param;
  std::vector<double> c;
  double from, to;
};

const Kind kKinds[] = {
    {0, 0, {2.5}, 0.5, 5},
    {1, 0, {-1.25, 0.75}, -3, 7},
    {2, 0, {4.9, -2, 0.5}, 0, 4},
    {3, 5, {1, -2, 0.5, 0.125, -0.05, 0.01}, -2, 3},
    {4, 0, {1.5, -0.75}, 0.2, 5},
    {5, 2.5, {0.8}, 0.1, 4},
    {6, 0, {3}, 0.5, 5},
    {7, 0, {-2}, 0.5, 5},
    {8, 1.5, {2, -1}, 0.5, 5},
    {9, 0, {1.5, 2}, 0.5, 10},
    {10, 0, {0.5, 0.3}, -2, 3},
    {11, 0, {-2, 0.5}, 1, 20},
    {12, 0, {3, 0.7, 1.5}, 0, 6},
    {13, 0, {5, 1.2, 0.5}, 0, 5},
    {14, 0, {2, 3, 0.5, 1}, 0, 6},
};

double Model(const Kind& k, double x) {
  const std::vector<double>& c = k.c;
  switch (k.kind) {
    case 0: return c[0] * x;
    case 1: return c[0] + c[1] * x;
    case 2: return c[0] + c[1] * x + c[2] * x * x;
    case 3: {
      double y = 0, p = 1;
      for (double v : c) y += v * p, p *= x;
      return y;
    }
    case 4: return c[0] * std::pow(x, c[1]);
    case 5: return c[0] * std::pow(x, k.param);
    case 6: return c[0] / x;
    case 7: return c[0] / (x * x);
    case 8: return c[0] / std::pow(x, k.param) + c[1];
    case 9: return c[0] * std::log(c[1] * x);
    case 10: return c[0] * std::pow(10.0, c[1] * x);
    case 11: return c[0] * std::log10(c[1] * x);
    case 12: return c[0] * std::exp(-c[1] * x) + c[2];
    case 13: return c[0] * (1 - std::exp(-c[1] * x)) + c[2];
    default: return c[0] * std::sin(c[1] * x + c[2]) + c[3];
  }
}

void BM_CurveFit(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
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
    ys[i] = Model(k, v);
    low = std::min(low, ys[i]);
    high = std::max(high, ys[i]);
  }
  std::uint64_t seed = 12345;
  for (int i = 0; i < kRows; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    double u = static_cast<double>(seed >> 11) / 9007199254740992.0;
    y->SetValue(i, ys[i] + 0.001 * (high - low) * (2 * u - 1));
  }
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

}  // namespace

BENCHMARK(BM_CurveFit)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
