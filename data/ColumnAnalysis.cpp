#include "data/ColumnAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/StringTable.h"
#include "data/DataItem.h"
#include "data/ExprParser.h"
#include "pages/fit/FitModel.h"
#include "pages/fit/FitSolvers.h"
#include "platform/afx/Format.h"

namespace {

constexpr UINT IDS_FIT_UNSUITABLE = 403;  // "此组数据不适宜执行此拟合！"
constexpr UINT IDS_FIT_NO_AUTO = 405;     // "不能执行此函数的自动拟合！"

// A value the analysis can use: present (below the missing marker) and a
// number. A transform that overflows to minus infinity is not one either.
bool IsPresent(double v) { return v < MISSING_VALUE && std::isfinite(v); }

BOOL Fail(std::string* error, UINT id) {
  if (error) *error = LoadStr(id);
  return FALSE;
}

// The x expression of the models fitted on transformed x (kinds 5 to 8);
// y enters as it is (its expression is "y").
std::string TransformExpression(int kind, double n) {
  switch (kind) {
    case 5: return FormatString("power(x,%f)", n);
    case 6: return "1.0/x";
    case 7: return "1.0/(x*x)";
    case 8: return FormatString("1.0/power(x,%f)", n);
    default: return std::string();
  }
}

// Collects the usable rows of first .. first + count - 1 into X and Y after
// the model's transformation. FALSE when a transform does not parse.
BOOL CollectPoints(CDataItem* x, CDataItem* y, int first, int count, int kind,
                   double param, FitPoints& X, FitPoints& Y) {
  long long begin = std::max(first, 0);
  long long end = static_cast<long long>(first) + std::max(count, 0);
  // Beyond either column every row is missing.
  end = std::min<long long>(end, std::min(x->GetCount(), y->GetCount()));
  if (end > begin) {
    X.reserve(static_cast<std::size_t>(end - begin));
    Y.reserve(static_cast<std::size_t>(end - begin));
  }

  std::unique_ptr<CExprParser> parser;
  double cell = 0.0;
  if (kind >= 5 && kind <= 8) {
    parser = std::make_unique<CExprParser>();
    if (!parser->DefineVariable("x", &cell) ||
        !parser->ParseExpr(TransformExpression(kind, param))) {
      return FALSE;
    }
  }

  for (long long row = begin; row < end; ++row) {
    double vx = x->GetValue(static_cast<int>(row));
    double vy = y->GetValue(static_cast<int>(row));
    if (!IsPresent(vx) || !IsPresent(vy)) continue;
    switch (kind) {
      case 4:
        if (vx <= 0.0 || vy <= 0.0) continue;
        vx = std::log(vx);
        vy = std::log(vy);
        break;
      case 9:
        if (vx <= 0.0) continue;
        vx = std::log(vx);
        break;
      case 10:
        if (vy <= 0.0) continue;
        vy = std::log10(vy);
        break;
      case 11:
        if (vx <= 0.0) continue;
        vx = std::log10(vx);
        break;
      case 5: case 6: case 7: case 8:
        cell = vx;
        vx = parser->Evaluate();  // 1e308 for an engine error or 1/0
        if (!IsPresent(vx)) continue;
        break;
      default:
        break;
    }
    X.push_back(vx);
    Y.push_back(vy);
  }
  return TRUE;
}

// Runs the model's solver on the prepared points and maps its result to the
// model's coefficients A, B, C, ... FALSE when the solver fails or the
// coefficients come out as no number.
BOOL SolveModel(int kind, double param, FitPoints& X, FitPoints& Y,
                double* out, int& written) {
  const int n = static_cast<int>(X.size());
  double c[FIT_MAX_TERMS] = {};
  written = 2;
  switch (kind) {
    case 0: case 5: case 6: case 7:
      if (ProportionalFit(X, Y, n, c) != 0) return FALSE;
      out[0] = c[1];
      out[1] = 0.0;
      break;
    case 1: case 2: case 3: {
      int terms = kind == 3 ? GetFitParamCount(3, param) : kind + 1;
      if (terms < 1 || terms > FIT_MAX_TERMS) return FALSE;
      if (PolyFit(X, Y, terms, n, c) != 0) return FALSE;
      std::copy(c, c + terms, out);
      written = terms;
      break;
    }
    case 4:
      if (PolyFit(X, Y, 2, n, c) != 0) return FALSE;
      out[0] = std::exp(c[0]);
      out[1] = c[1];
      break;
    case 8:
      if (PolyFit(X, Y, 2, n, c) != 0) return FALSE;
      out[0] = c[1];
      out[1] = c[0];
      out[2] = c[0];  // kept: callers have always found B here as well
      written = 3;
      break;
    case 9: case 11:
      if (PolyFit(X, Y, 2, n, c) != 0 || c[1] == 0.0) return FALSE;
      out[0] = c[1];
      out[1] = kind == 9 ? std::exp(c[0] / c[1]) : std::pow(10.0, c[0] / c[1]);
      break;
    case 10:
      if (PolyFit(X, Y, 2, n, c) != 0) return FALSE;
      out[0] = std::pow(10.0, c[0]);
      out[1] = c[1];
      break;
    case 12:
      if (!ExponentialFit(X, Y, n, out)) return FALSE;
      written = 3;
      break;
    case 13: {
      // A (1 - exp(-Bx)) + C is -A exp(-Bx) + (A + C).
      double e[3];
      if (!ExponentialFit(X, Y, n, e)) return FALSE;
      out[0] = -e[0];
      out[1] = e[1];
      out[2] = e[2] + e[0];
      written = 3;
      break;
    }
    case 14:
      if (!SineFit(X, Y, n, out)) return FALSE;
      written = 4;
      break;
    default:
      return FALSE;
  }
  for (int i = 0; i < written; ++i) {
    if (!std::isfinite(out[i])) return FALSE;
  }
  return TRUE;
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
  FitPoints X, Y;
  if (!CollectPoints(x, y, first, count, kind, param, X, Y) || X.empty()) {
    return Fail(error, IDS_FIT_UNSUITABLE);
  }
  double result[FIT_MAX_TERMS];
  int written = 0;
  if (!SolveModel(kind, param, X, Y, result, written)) {
    return Fail(error, IDS_FIT_UNSUITABLE);
  }
  std::copy(result, result + written, coeffs);
  return TRUE;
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
