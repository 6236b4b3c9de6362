/*
 * Describes the curve models a fit can use and turns a model number plus coefficients into text.
 * The built-in rows are copied into the shared table g_fitModels, which every lookup by number
 * goes through and whose names LoadFitModelNames can later replace from string resources. A
 * model's expression uses the letters A, B, C and so on as coefficient slots. FormatFitFunction
 * joins that expression with the parameter count to write the fitted function out in numbers.
 */
#include "fit/FitModel.h"

#include <cmath>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"

namespace {

struct ModelRow {
  double dN;
  const char* name;
  const char* formula;
  const char* expression;
  int params;
};

// A row's position is its model number, so the order must agree with the FIT_ constants and with
// the string ids from IDS_FIT_MODEL_FIRST. Each expression must use exactly the first `params`
// capital letters, because FormatFitFunction finds coefficients by letter.
const ModelRow kRows[FIT_MODEL_COUNT] = {
    {0.0, "正比", "Ax", "A*x", 1},
    {0.0, "直线", "A+Bx", "A+B*x", 2},
    {0.0, "二次方", "A+Bx+Cx^2", "A+B*x+C*x*x", 3},
    {3.0, "多项式(3次以上)", "A+Bx+Cx^2+Dx^3+...", "A+B*x+C*x*x+D*x*x*x", 4},
    {0.0, "幂", "Ax^B", "A*power(x,B)", 2},
    {1.0, "可变幂", "Ax^n", "A*power(x,@N)", 1},
    {0.0, "反比", "A/x", "A/x", 1},
    {0.0, "倒数平方", "A/x^2", "A/(x*x)", 1},
    {1.0, "Nth倒数", "A/x^n+B", "A/power(x,@N)+B", 2},
    {0.0, "自然对数", "A*ln(Bx)", "A*ln(B*x)", 2},
    {0.0, "以10为基的指数", "A*10^(Bx)", "A*power(10,B*x)", 2},
    {0.0, "以10为基的对数", "A*log(Bx)", "A*log10(B*x)", 2},
    {0.0, "自然指数", "A*exp(-Bx)+C", "A*exp(-B*x)+C", 3},
    {0.0, "倒指数", "A*(1-exp(-Bx))+C", "A*(1-exp(-B*x))+C", 3},
    {0.0, "正弦", "A*sin(Bx+C)+D", "A*sin(B*x+C)+D", 4},
};

// Degrees 3 to 5 of the polynomial, shown and as the parser evaluates them.
const char* const kPolyDisplay[3] = {
    "A+Bx+Cx^2+Dx^3",
    "A+Bx+Cx^2+Dx^3+Ex^4",
    "A+Bx+Cx^2+Dx^3+Ex^4+Fx^5",
};
const char* const kPolyExpression[3] = {
    "A+B*x+C*x*x+D*power(x,3)",
    "A+B*x+(C+D*x+E*power(x,2))*power(x,2)",
    "A+B*x+(C+D*x+E*power(x,2)+F*power(x,3))*power(x,2)",
};

// Points into the shared table; null for a number out of range, which callers turn into an empty
// string or 0.
const FitModel* Row(int model) {
  if (model < 0 || model >= FIT_MODEL_COUNT) return nullptr;
  return &g_fitModels.m_models[model];
}

// The polynomial degree as the table reads it: the integer part of dN, or
// -1 when dN is not a number a degree can come from.
int PolyDegree(double dN) {
  // Written as a negated comparison so that NaN fails too; the bound also keeps the cast within
  // int. The cast drops the fraction, so 3.7 gives degree 3.
  if (!(std::fabs(dN) < 1e9)) return -1;
  return static_cast<int>(dN);
}

// The search resumes after the inserted text, so a replacement containing `what` cannot loop.
// `what` must not be empty.
std::string ReplaceAll(std::string text, const std::string& what,
                       const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

CFitModelTable::CFitModelTable() {
  for (int i = 0; i < FIT_MODEL_COUNT; ++i) {
    const ModelRow& r = kRows[i];
    m_models[i] = FitModel{i, r.dN, r.name, r.formula, r.expression, r.params};
  }
}

int GetFitModelCount() { return FIT_MODEL_COUNT; }

std::string GetFitModelName(int model) {
  const FitModel* m = Row(model);
  return m ? m->m_strName : std::string();
}

std::string GetFitModelFormula(int model) {
  const FitModel* m = Row(model);
  return m ? m->m_strFormula : std::string();
}

int GetFitParamCount(int model, double dN) {
  const FitModel* m = Row(model);
  if (!m) return 0;
  if (model == FIT_POLYNOMIAL) {
    // The count follows dN rather than the row's own: degree 5 gives 6 coefficients.
    int degree = PolyDegree(dN);
    return degree < 0 ? 0 : degree + 1;
  }
  return m->m_nParamCount;
}

BOOL IsLinearFitModel(int model) {
  return model == FIT_PROPORTIONAL || model == FIT_LINE;
}

std::string FormatFitNumber(double value) {
  double magnitude = std::fabs(value);
  std::string text;
  if (value != 0.0 && (magnitude < 0.1 || magnitude >= 100000.0)) {
    text = FormatString("%.4e", value);
  } else {
    int digits = 0;  // digits before the point, 0 below 1
    // Keeps five digits after leading ones are counted: 123.45 has three before the point, so it
    // prints with "%.2f".
    for (double t = magnitude; t >= 1.0 && digits < 5; t /= 10.0) ++digits;
    const char* const kFixed[6] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f"};
    text = FormatDouble(kFixed[5 - digits], value);
  }
  // Zeros at the end of the fraction go; the point itself stays.
  std::size_t exponent = text.find('e');
  std::string mantissa = text.substr(0, exponent);
  std::string tail = exponent == std::string::npos ? "" : text.substr(exponent);
  if (mantissa.find('.') == std::string::npos) {
    mantissa += '.';
  } else {
    while (mantissa.back() == '0') mantissa.pop_back();
  }
  // The point stays even with nothing after it: 2 becomes "2." and 0.05 becomes "5.e-02".
  return mantissa + tail;
}

std::string GetFitModelDisplay(int model, double dN) {
  const FitModel* m = Row(model);
  if (!m) return std::string();
  if (model == FIT_POLYNOMIAL) {
    int degree = PolyDegree(dN);
    if (degree >= 3 && degree <= 5) return kPolyDisplay[degree - 3];
    return m->m_strFormula;
  }
  if (model == FIT_VARIABLE_POWER || model == FIT_INVERSE_NTH) {
    return ReplaceAll(m->m_strFormula, "n", FormatFitNumber(dN));
  }
  return m->m_strFormula;
}

std::string GetFitModelExpression(int model, double dN) {
  const FitModel* m = Row(model);
  if (!m) return std::string();
  if (model == FIT_POLYNOMIAL) {
    int degree = PolyDegree(dN);
    if (degree >= 3 && degree <= 5) return kPolyExpression[degree - 3];
    // Other degrees have no expression, so FormatFitFunction also returns an empty string for them
    // and reads no coefficients.
    return std::string();
  }
  return ReplaceAll(m->m_strExpression, "@N", FormatString("%E", dN));
}

std::string FormatFitFunction(int model, double dN, const double* coeffs) {
  std::string expression = GetFitModelExpression(model, dN);
  int count = GetFitParamCount(model, dN);
  // One pass over the model's own text, so that letters inside a value
  // already written in are never taken for coefficients.
  std::string out;
  out.reserve(expression.size() + 16 * count);
  for (char c : expression) {
    // 'A' is slot 0. Lowercase letters fall past the count, and so does the 'E' of an exponent
    // written in for @N, since those models have at most two coefficients.
    int i = c - 'A';
    if (i < 0 || i >= count) {
      out += c;
      continue;
    }
    std::string value = FormatString("%e", coeffs[i]);
    // A negative value goes in parentheses: the formula engine rejects the
    // "--" and "*-" that a bare value would make of "exp(-B*x)" or "A*x".
    if (!value.empty() && value[0] == '-') value = "(" + value + ")";
    out += value;
  }
  return out;
}

void LoadFitModelNames() {
  for (int i = 0; i < FIT_MODEL_COUNT; ++i) {
    UINT id = IDS_FIT_MODEL_FIRST + static_cast<UINT>(i);
    // A model without a string resource keeps its built-in name.
    if (HasStr(id)) g_fitModels.m_models[i].m_strName = LoadStr(id);
  }
}
