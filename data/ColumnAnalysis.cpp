#include "data/ColumnAnalysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "fit/FitCheck.h"
#include "fit/FitModel.h"
#include "fit/FitSolvers.h"
#include "platform/afx/Format.h"

namespace {

// A value the analysis can use: present (below the missing marker) and a
// number. A transform that overflows to minus infinity is not one either.
bool IsPresent(double v) { return v < MISSING_VALUE && std::isfinite(v); }

// 1 when both values of a point are present, else 0: added to a count
// without a branch (the point is written either way and kept by the count),
// since whether a row is missing is a coin toss to the branch predictor.
int BothPresent(double x, double y) { return static_cast<int>(IsPresent(x)) & static_cast<int>(IsPresent(y)); }

// Whether all n values are present (most columns have no missing row).
bool AllPresent(const double* v, int n) { return AllNumbersBelow(v, n, MISSING_VALUE) != FALSE; }

BOOL AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return FALSE;
  }
  return TRUE;
}

BOOL Fail(std::string* error, UINT id) {
  if (error) *error = LoadStr(id);
  return FALSE;
}

// ---- the fifteen models as rows --------------------------------------------

// A transform of x or y, applied to the n collected values in place. A
// value that comes out not present (the logarithm of a value not above 0,
// a division by 0) drops its row.
using Transform = void (*)(double* v, int n, double exponent);

void Ln(double* v, int n, double) {
  for (int i = 0; i < n; ++i) v[i] = v[i] > 0.0 ? std::log(v[i]) : MISSING_VALUE;
}
void Log10(double* v, int n, double) {
  for (int i = 0; i < n; ++i) v[i] = v[i] > 0.0 ? std::log10(v[i]) : MISSING_VALUE;
}
// The transforms of kinds 5 to 8 compute what the formula engine computes
// for "power(x,%f)", "1.0/x", "1.0/(x*x)" and "1.0/power(x,%f)", the
// exponent being the number the "%f" text reads back as (Exponent6
// below): the division and product are the engine's, the power within a
// few units in the last place of the engine's std::pow (the library's
// power of every row was most of these fits' time; the coefficients differ
// from those of the engine's values in their last bits, which no shown
// digit and no drawn curve tells apart). The same rows come out without a
// value (a power of a negative x, 1/0).
void PowerN(double* v, int n, double e) { PowerInPlace(v, n, e, false); }
void Inverse(double* v, int n, double) {
  for (int i = 0; i < n; ++i) v[i] = 1.0 / v[i];
}
void InverseSquare(double* v, int n, double) {
  for (int i = 0; i < n; ++i) v[i] = 1.0 / (v[i] * v[i]);
}
void InversePowerN(double* v, int n, double e) { PowerInPlace(v, n, e, true); }

// The exponent as the transformed models write it, "%f" (six decimals),
// read back as the formula engine reads a number.
double Exponent6(double n) {
  const std::string text = FormatString("%f", n);
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nan("");
  return value;
}

// The points a solver works on: the thread's own arrays, grown as needed
// and kept (derivative columns fit on the acquisition worker while the
// windows fit on the GUI thread).
struct Points {
  FitPoints X, Y;
  int n = 0;
  // The squared error the least-squares search of the last iterative fit
  // started from (NaN for the other solvers).
  double startSsr = 0.0;
};

Points& ThreadPoints() {
  thread_local Points points;
  return points;
}

// A solver on the prepared points, c[] its coefficients c0, c1 ... (or A,
// B, C ... for the iterative fits). FALSE when it fails.
using Solver = BOOL (*)(Points& p, int terms, double* c);

BOOL Proportional(Points& p, int, double* c) { return ProportionalFit(p.X, p.Y, p.n, c) == 0; }
BOOL Polynomial(Points& p, int terms, double* c) {
  if (terms < 1 || terms > FIT_MAX_TERMS) return FALSE;
  return PolyFit(p.X, p.Y, terms, p.n, c) == 0;
}
BOOL Exponential(Points& p, int, double* c) { return ExponentialFit(p.X, p.Y, p.n, c, &p.startSsr); }
BOOL Sine(Points& p, int, double* c) { return SineFit(p.X, p.Y, p.n, c, &p.startSsr); }

// The model's coefficients A, B, C ... from the solver's; the number
// written, 0 when the solver's result gives no model.
using Mapping = int (*)(const double* c, int terms, double* out);

int Slope(const double* c, int, double* out) {
  out[0] = c[1];
  out[1] = 0.0;
  return 2;
}
int AsSolved(const double* c, int terms, double* out) {
  std::copy(c, c + terms, out);
  return terms;
}
int PowerLaw(const double* c, int, double* out) {  // ln y = c0 + c1 ln x
  out[0] = std::exp(c[0]);
  out[1] = c[1];
  return 2;
}
int InverseNth(const double* c, int, double* out) {
  out[0] = c[1];
  out[1] = c[0];
  out[2] = c[0];  // kept: callers have always found B here as well
  return 3;
}
int NaturalLog(const double* c, int, double* out) {  // y = c1 ln x + c0
  if (c[1] == 0.0) return 0;
  out[0] = c[1];
  out[1] = std::exp(c[0] / c[1]);
  return 2;
}
int Exp10(const double* c, int, double* out) {  // log10 y = c0 + c1 x
  out[0] = std::pow(10.0, c[0]);
  out[1] = c[1];
  return 2;
}
int Log10Law(const double* c, int, double* out) {  // y = c1 log10 x + c0
  if (c[1] == 0.0) return 0;
  out[0] = c[1];
  out[1] = std::pow(10.0, c[0] / c[1]);
  return 2;
}
int Rise(const double* c, int, double* out) {
  // A (1 - exp(-Bx)) + C is -A exp(-Bx) + (A + C).
  out[0] = -c[0];
  out[1] = c[1];
  out[2] = c[2] + c[0];
  return 3;
}

struct FitRow {
  FitKind kind;
  Transform x, y;  // nullptr: the value as it is
  Solver solve;
  int terms;       // the solver's; 0 for the polynomial's degree + 1
  Mapping map;
};

constexpr FitRow kFitRows[FIT_MODEL_COUNT] = {
    {FIT_PROPORTIONAL, nullptr, nullptr, Proportional, 2, Slope},
    {FIT_LINE, nullptr, nullptr, Polynomial, 2, AsSolved},
    {FIT_QUADRATIC, nullptr, nullptr, Polynomial, 3, AsSolved},
    {FIT_POLYNOMIAL, nullptr, nullptr, Polynomial, 0, AsSolved},
    {FIT_POWER, Ln, Ln, Polynomial, 2, PowerLaw},
    {FIT_VARIABLE_POWER, PowerN, nullptr, Proportional, 2, Slope},
    {FIT_INVERSE, Inverse, nullptr, Proportional, 2, Slope},
    {FIT_INVERSE_SQUARE, InverseSquare, nullptr, Proportional, 2, Slope},
    {FIT_INVERSE_NTH, InversePowerN, nullptr, Polynomial, 2, InverseNth},
    {FIT_NATURAL_LOG, Ln, nullptr, Polynomial, 2, NaturalLog},
    {FIT_EXP10, nullptr, Log10, Polynomial, 2, Exp10},
    {FIT_LOG10, Log10, nullptr, Polynomial, 2, Log10Law},
    {FIT_EXP_DECAY, nullptr, nullptr, Exponential, 3, AsSolved},
    {FIT_EXP_RISE, nullptr, nullptr, Exponential, 3, Rise},
    {FIT_SINE, nullptr, nullptr, Sine, 4, AsSolved},
};

// CurveFit indexes the table by kind.
constexpr bool RowsInKindOrder() {
  for (int i = 0; i < FIT_MODEL_COUNT; ++i) {
    if (kFitRows[i].kind != i) return false;
  }
  return true;
}
static_assert(RowsInKindOrder(), "kFitRows[i] must be the row of kind i");

// Collects the present rows of first .. first + count - 1 into the
// thread's points, applies the row's transforms and drops the rows they
// leave without a value.
void CollectPoints(CDataItem* x, CDataItem* y, int first, int count,
                   const FitRow& row, double exponent, Points& p) {
  long long begin = std::max(first, 0);
  long long end = static_cast<long long>(first) + std::max(count, 0);
  // Beyond either column every row is missing.
  end = std::min<long long>(end, std::min(x->GetCount(), y->GetCount()));
  const std::size_t size = end > begin ? static_cast<std::size_t>(end - begin) : 0;
  if (p.X.size() < size) {
    p.X.resize(size);
    p.Y.resize(size);
  }
  int n = 0;
  double* X = p.X.data();
  double* Y = p.Y.data();
  if (x->GetType() != DT_TEXT && y->GetType() != DT_TEXT) {
    // Only text cells need their type (they are parsed); every other
    // type's value is its array's, read here directly: a call through the
    // type for each value cost the one-term fits a third of their time.
    // Each row is written and kept only when present, without a branch.
    const double* xs = x->GetValues().data();
    const double* ys = y->GetValues().data();
    if (AllPresent(xs + begin, static_cast<int>(size)) && AllPresent(ys + begin, static_cast<int>(size))) {
      std::copy(xs + begin, xs + end, X);
      std::copy(ys + begin, ys + end, Y);
      n = static_cast<int>(size);
    } else {
      for (long long r = begin; r < end; ++r) {
        X[n] = xs[r];
        Y[n] = ys[r];
        n += BothPresent(xs[r], ys[r]);
      }
    }
  } else {
    for (long long r = begin; r < end; ++r) {
      const double vx = x->GetValue(static_cast<int>(r));
      const double vy = y->GetValue(static_cast<int>(r));
      X[n] = vx;
      Y[n] = vy;
      n += BothPresent(vx, vy);
    }
  }
  if (row.x != nullptr || row.y != nullptr) {
    if (row.x != nullptr) row.x(X, n, exponent);
    if (row.y != nullptr) row.y(Y, n, exponent);
    // Usually every transformed value is present (x above 0 for a
    // logarithm or a power).
    if ((row.x == nullptr || AllPresent(X, n)) && (row.y == nullptr || AllPresent(Y, n))) {
      p.n = n;
      return;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      const double vx = X[i], vy = Y[i];
      X[kept] = vx;
      Y[kept] = vy;
      kept += BothPresent(vx, vy);
    }
    n = kept;
  }
  p.n = n;
}

// first == last: the whole common range of both columns, written back.
void ResolveRange(CDataItem* x, CDataItem* y, int& first, int& last) {
  if (first != last) return;
  first = 0;
  last = std::min(x->GetCount(), y->GetCount()) - 1;
}

// Calls f(row, xValue, yValue) for each row of first .. last where both
// values are present.
template <class F>
void ForPresentRows(CDataItem* x, CDataItem* y, int first, int last, F f) {
  int begin = std::max(first, 0);
  int end = std::min(last, std::min(x->GetCount(), y->GetCount()) - 1);
  for (int row = begin; row <= end; ++row) {
    double vx = x->GetValue(row);
    double vy = y->GetValue(row);
    if (IsPresent(vx) && IsPresent(vy)) f(row, vx, vy);
  }
}

}  // namespace

BOOL CurveFit(CDataItem* x, CDataItem* y, int first, int count,
              double* coeffs, int kind, double param, std::string* error) {
  if (kind < 0 || kind >= FIT_MODEL_COUNT) return Fail(error, IDS_FIT_NO_AUTO);
  if (!x || !y || !coeffs) return Fail(error, IDS_FIT_UNSUITABLE);
  const FitRow& row = kFitRows[kind];
  const double exponent = Exponent6(param);
  if ((row.x == PowerN || row.x == InversePowerN) && !std::isfinite(exponent)) {
    return Fail(error, IDS_FIT_UNSUITABLE);  // the expression would not parse
  }
  Points& points = ThreadPoints();
  CollectPoints(x, y, first, count, row, exponent, points);
  if (points.n == 0) return Fail(error, IDS_FIT_UNSUITABLE);
  const int terms = row.terms != 0 ? row.terms : GetFitParamCount(kind, param);
  double c[FIT_MAX_TERMS] = {};
  points.startSsr = std::nan("");
  if (!row.solve(points, terms, c)) return Fail(error, IDS_FIT_UNSUITABLE);
  double result[FIT_MAX_TERMS];
  const int written = row.map(c, terms, result);
  if (written == 0 || !AllFinite(result, written)) return Fail(error, IDS_FIT_UNSUITABLE);
  // A nonlinear result that its data cannot give is refused, not drawn.
  if (IsNonlinearFitKind(kind) &&
      !IsFitResultSound(kind, points.X, points.Y, points.n, result, points.startSsr))
    return Fail(error, IDS_FIT_UNSUITABLE);
  std::copy(result, result + written, coeffs);
  return TRUE;
}

double LineSlope(CDataItem* x, CDataItem* y, int first, int count) {
  double X[3], Y[3];
  int n = 0;
  for (int r = std::max(first, 0); r < first + count && n < 3; ++r) {
    const double vx = x->GetValue(r);
    const double vy = y->GetValue(r);
    if (!IsPresent(vx) || !IsPresent(vy)) continue;
    X[n] = vx;
    Y[n] = vy;
    ++n;
  }
  double c[2];
  if (LineFit(X, Y, n, c) != 0 || !std::isfinite(c[0]) || !std::isfinite(c[1])) {
    return MISSING_VALUE;
  }
  return c[1];
}

double CalcArea(CDataItem* x, CDataItem* y, int& first, int& last) {
  ResolveRange(x, y, first, last);
  if (last - 1 < first) return 0.0;
  double area = 0.0;
  bool havePrevious = false;
  double x0 = 0.0, y0 = 0.0;
  // Missing rows are skipped: the step runs between neighbouring present
  // rows (a derivative's missing first row would otherwise add ~1e308).
  ForPresentRows(x, y, first, last, [&](int, double x1, double y1) {
    if (havePrevious && x1 != x0) {  // a step of no width adds nothing
      if (y1 == 0.0 || y0 == 0.0 || y0 / y1 > 0.0) {
        area += (x1 - x0) * std::fabs(y0 + y1) / 2.0;
      } else {
        // The curve crosses the axis at xz: two triangles.
        double k = (y1 - y0) / (x1 - x0);
        double xz = -(y0 - x0 * k) / k;
        area += std::fabs(y0) * (xz - x0) / 2.0 + (x1 - xz) * std::fabs(y1) / 2.0;
      }
    }
    havePrevious = true;
    x0 = x1;
    y0 = y1;
  });
  return area;
}

BOOL CalcStatistics(CDataItem* x, CDataItem* y, int& first, int& last,
                    int& minIndex, int& maxIndex, double& mean, double& mean2,
                    double& reserved) {
  ResolveRange(x, y, first, last);
  int count = 0;
  int minRow = 0, maxRow = 0;
  double minValue = 0.0, maxValue = 0.0, sum = 0.0;
  ForPresentRows(x, y, first, last, [&](int row, double, double v) {
    if (count == 0) {
      minValue = maxValue = v;
      minRow = maxRow = row;
    } else if (v > maxValue) {  // ties keep the earlier row
      maxValue = v;
      maxRow = row;
    } else if (v < minValue) {
      minValue = v;
      minRow = row;
    }
    sum += v;
    ++count;
  });
  if (count == 0) return FALSE;
  minIndex = minRow;
  maxIndex = maxRow;
  mean = sum / count;
  mean2 = mean;
  reserved = 0.0;
  return TRUE;
}
