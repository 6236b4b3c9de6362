// Recomputing formula columns of 40000 rows: a formula over column sources
// and a derivative column, each beside a plain C++ loop doing the same
// arithmetic on the same values. Every benchmark reports rows per second;
// the formula benchmarks also report "x_plain", their time per row over the
// plain loop's (measured in the same run). Goals: the formula column within
// 1.5 times its plain loop, the derivative column within 5 times its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTypeExpr.h"

namespace {

constexpr int kRows = 40000;

struct TColumns {
  CDataItem* a;
  CDataItem* b;
  CDataItem* c;
};

TColumns MakeSources() {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  auto add = [&](const char* symbol, double scale) {
    auto* item = new CDataItem(live, DT_NUMBER);
    item->SetSymbol(symbol, FALSE);
    std::vector<double> values(kRows);
    for (int i = 0; i < kRows; ++i) values[i] = scale * i * 0.001;
    item->AssignValues(std::move(values));
    live->AddItem(std::unique_ptr<CDataItem>(item));
    return item;
  };
  TColumns cols;
  cols.a = add("A", 1.0);
  cols.b = add("B", 0.5);
  cols.c = add("C", 2.0);
  return cols;
}

CDataItem* AddFormula(const std::string& text) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto* item = new CDataItem(live, DT_EXPR);
  live->AddItem(std::unique_ptr<CDataItem>(item));
  std::string error;
  if (!item->GetDataType()->SetExpression(item, text, &error)) {
    throw std::runtime_error(error);
  }
  return item;
}

bool Present(double v) { return v < MISSING_VALUE; }

// The plain loops: the same values, the same missing-value rule, the same
// arithmetic, straight on the arrays.
void PlainFormula(const TColumns& cols, std::vector<double>& out) {
  const double* a = cols.a->GetValues().data();
  const double* b = cols.b->GetValues().data();
  const double* c = cols.c->GetValues().data();
  for (int i = 0; i < kRows; ++i) {
    if (!Present(a[i]) || !Present(b[i]) || !Present(c[i])) {
      out[i] = MISSING_VALUE;
      continue;
    }
    const double v = a[i] * b[i] + std::sin(c[i]);
    out[i] = std::isfinite(v) ? v : MISSING_VALUE;
  }
}

// Least-squares slope through rows row - 1 .. row + 1 (two rows at the
// ends), as the derivative column takes it.
void PlainDerivative(const TColumns& cols, std::vector<double>& out) {
  const double* x = cols.a->GetValues().data();
  const double* y = cols.b->GetValues().data();
  for (int row = 0; row < kRows; ++row) {
    const int first = row == 0 ? 0 : row - 1;
    const int last = row == kRows - 1 ? row : row + 1;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = first; i <= last; ++i) {
      if (!Present(x[i]) || !Present(y[i])) continue;
      n += 1;
      sx += x[i];
      sy += y[i];
      sxx += x[i] * x[i];
      sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    out[row] = n < 2 || d == 0 ? MISSING_VALUE : (n * sxy - sx * sy) / d;
  }
}

// Seconds per pass of a loop: the best of several timed passes.
double SecondsPerPass(const std::function<void()>& pass) {
  double best = 1e9;
  for (int rep = 0; rep < 30; ++rep) {
    auto t0 = std::chrono::steady_clock::now();
    pass();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

void ReportRows(benchmark::State& state) {
  state.counters["rows/s"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FormulaColumn(benchmark::State& state) {
  TColumns cols = MakeSources();
  CDataItem* f = AddFormula("\"A\"*\"B\"+sin(\"C\")");
  CDataTypeExpr* type = CDataTypeExpr::GetInstance();
  std::vector<double> plain(kRows);
  const double plainSeconds = SecondsPerPass([&] { PlainFormula(cols, plain); });
  double formulaBest = 1e9;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    type->RecomputeRange(f, cols.a, 0, kRows);
    auto t1 = std::chrono::steady_clock::now();
    formulaBest = std::min(formulaBest, std::chrono::duration<double>(t1 - t0).count());
    benchmark::DoNotOptimize(f->GetValues().data());
  }
  if (f->GetValues() != plain) state.SkipWithError("formula and plain loop differ");
  ReportRows(state);
  state.counters["x_plain"] = formulaBest / plainSeconds;
  theDataManager.RemoveAll();
}
BENCHMARK(BM_FormulaColumn)->Unit(benchmark::kMillisecond);

void BM_FormulaPlainLoop(benchmark::State& state) {
  TColumns cols = MakeSources();
  std::vector<double> out(kRows);
  for (auto _ : state) {
    PlainFormula(cols, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportRows(state);
  theDataManager.RemoveAll();
}
BENCHMARK(BM_FormulaPlainLoop)->Unit(benchmark::kMillisecond);

void BM_DerivativeColumn(benchmark::State& state) {
  TColumns cols = MakeSources();
  CDataItem* d = AddFormula("derivate(\"B\",\"A\")");
  CDataTypeExpr* type = CDataTypeExpr::GetInstance();
  std::vector<double> plain(kRows);
  const double plainSeconds = SecondsPerPass([&] { PlainDerivative(cols, plain); });
  double derivativeBest = 1e9;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    type->RecomputeRange(d, cols.b, 0, kRows);
    auto t1 = std::chrono::steady_clock::now();
    derivativeBest =
        std::min(derivativeBest, std::chrono::duration<double>(t1 - t0).count());
    benchmark::DoNotOptimize(d->GetValues().data());
  }
  for (int i = 0; i < kRows; ++i) {
    if (std::fabs(d->GetValues()[i] - plain[i]) > 1e-9 * std::fabs(plain[i]) + 1e-12) {
      state.SkipWithError("derivative and plain loop differ");
      break;
    }
  }
  ReportRows(state);
  state.counters["x_plain"] = derivativeBest / plainSeconds;
  theDataManager.RemoveAll();
}
BENCHMARK(BM_DerivativeColumn)->Unit(benchmark::kMillisecond);

void BM_DerivativePlainLoop(benchmark::State& state) {
  TColumns cols = MakeSources();
  std::vector<double> out(kRows);
  for (auto _ : state) {
    PlainDerivative(cols, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportRows(state);
  theDataManager.RemoveAll();
}
BENCHMARK(BM_DerivativePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
