#include "fit/FitModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/StringTable.h"
#include "data/ExprParser.h"
#include "pages/fit/FitTestData.h"
#include "platform/afx/Format.h"
#include "vantrel_source_dir.h"

namespace {

// The coefficient letters a text names, in order of first use: capitals
// (the exponent's "@N" is no coefficient).
std::string CoefficientLetters(const std::string& text) {
  std::string letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c < 'A' || c > 'Z' || (i > 0 && text[i - 1] == '@')) continue;
    if (letters.find(c) == std::string::npos) letters += c;
  }
  return letters;
}

// A sample curve of the kind with as many coefficients as the row has.
const fittest::SampleCurve* CurveFor(int kind, int params) {
  for (const fittest::SampleCurve& c : fittest::SampleCurves()) {
    if (c.kind == kind && static_cast<int>(c.coeffs.size()) == params) return &c;
  }
  return nullptr;
}

// Each row's texts agree with each other, with the string table and with
// the model itself: the expression evaluates in the formula engine to the
// model's value, the dialog's formula names the same coefficients, and the
// count of coefficients is the one the row's default exponent or degree
// gives.
TEST(FitModelTable, RowsAgreeWithTheModels) {
  ASSERT_EQ(GetFitModelCount(), 15);
  std::vector<std::string> names;
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const FitModel& m = g_fitModels.m_models[i];
    EXPECT_EQ(m.m_nIndex, i);
    EXPECT_FALSE(m.m_strName.empty());
    EXPECT_EQ(m.m_strName, LoadStr(516 + i));  // the string table's name
    EXPECT_EQ(GetFitModelName(i), m.m_strName);
    EXPECT_EQ(GetFitModelFormula(i), m.m_strFormula);
    EXPECT_EQ(std::count(names.begin(), names.end(), m.m_strName), 0);
    names.push_back(m.m_strName);
    EXPECT_EQ(IsLinearFitModel(i), i <= 1 ? TRUE : FALSE);

    const std::string letters = CoefficientLetters(m.m_strExpression);
    EXPECT_EQ(letters, std::string("ABCDEF").substr(0, m.m_nParamCount));
    EXPECT_EQ(CoefficientLetters(m.m_strFormula), letters);
    EXPECT_EQ(GetFitParamCount(i, m.m_dN), m.m_nParamCount);
    // Only the rows with an exponent of their own write "@N".
    EXPECT_EQ(m.m_strExpression.find("@N") != std::string::npos,
              i == FIT_VARIABLE_POWER || i == FIT_INVERSE_NTH);

    const fittest::SampleCurve* curve = CurveFor(i, m.m_nParamCount);
    ASSERT_NE(curve, nullptr);
    std::string text = m.m_strExpression;
    if (std::size_t at = text.find("@N"); at != std::string::npos) {
      text.replace(at, 2, FormatString("%.17g", curve->param));
    }
    CExprParser parser;
    double x = 0.5 * (curve->from + curve->to);
    std::vector<double> c = curve->coeffs;
    ASSERT_TRUE(parser.DefineVariable("x", &x));
    for (int k = 0; k < m.m_nParamCount; ++k) {
      ASSERT_TRUE(parser.DefineVariable(std::string(1, static_cast<char>('A' + k)), &c[k]));
    }
    std::string error;
    ASSERT_TRUE(parser.ParseExpr(text, &error)) << text << ": " << error;
    const double expected = fittest::Model(i, curve->param, c, x);
    EXPECT_NEAR(parser.Evaluate(), expected, 1e-12 * (1.0 + std::fabs(expected))) << text;
  }
  for (int bad : {-1, 15}) {
    EXPECT_EQ(GetFitModelName(bad), "");
    EXPECT_EQ(GetFitModelFormula(bad), "");
    EXPECT_EQ(GetFitModelExpression(bad, 0), "");
    EXPECT_EQ(GetFitModelDisplay(bad, 0), "");
    EXPECT_EQ(GetFitParamCount(bad, 0), 0);
  }
}

TEST(FitModelTable, NamesFollowTheLanguage) {
  ASSERT_GT(LoadEnglishStrings(VANTREL_SOURCE_DIR "/resources/strings/en_pages.txt"), 0);
  LoadFitModelNames();
  EXPECT_EQ(GetFitModelName(1), "Linear");
  EXPECT_EQ(GetFitModelName(14), "Sine");
  EXPECT_EQ(GetFitModelFormula(1), "A+Bx");  // formulas do not translate
  ResetStringTable();
  LoadFitModelNames();
  EXPECT_EQ(GetFitModelName(1), "直线");
  EXPECT_EQ(GetFitModelName(14), "正弦");
}

TEST(FitModelTable, ParamCount) {
  struct Case { int model; double n; int expected; };
  const Case cases[] = {
      {3, 4.0, 5}, {3, 3.7, 4}, {3, 5.0, 6}, {3, 3.0, 4},
      {0, 9.0, 1}, {5, 2.0, 1}, {8, 2.0, 2}, {12, 0, 3}, {14, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFitParamCount(c.model, c.n), c.expected) << c.model << " " << c.n;
  }
}

TEST(FitModelTexts, ExpressionAndDisplay) {
  struct Case { int model; double n; const char* expression; const char* display; };
  const Case cases[] = {
      {3, 3.0, "A+B*x+C*x*x+D*power(x,3)", "A+Bx+Cx^2+Dx^3"},
      {3, 4.9, "A+B*x+(C+D*x+E*power(x,2))*power(x,2)", "A+Bx+Cx^2+Dx^3+Ex^4"},
      {3, 5.0, "A+B*x+(C+D*x+E*power(x,2)+F*power(x,3))*power(x,2)",
       "A+Bx+Cx^2+Dx^3+Ex^4+Fx^5"},
      {3, 7.0, "", "A+Bx+Cx^2+Dx^3+..."},
      {3, 2.0, "", "A+Bx+Cx^2+Dx^3+..."},
      {5, 2.0, "A*power(x,2.000000E+000)", "Ax^2."},
      {5, 0.05, "A*power(x,5.000000E-002)", "Ax^5.e-002"},
      {8, 2.5, "A/power(x,2.500000E+000)+B", "A/x^2.5+B"},
      {8, -1.0, "A/power(x,-1.000000E+000)+B", "A/x^-1.+B"},
      {1, 0.0, "A+B*x", "A+Bx"},
      {12, 0.0, "A*exp(-B*x)+C", "A*exp(-Bx)+C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.n);
    EXPECT_EQ(GetFitModelExpression(c.model, c.n), c.expression);
    EXPECT_EQ(GetFitModelDisplay(c.model, c.n), c.display);
  }
}

TEST(FitModelTexts, FiveSignificantDigits) {
  struct Case { double value; const char* text; };
  const Case cases[] = {
      {2.0, "2."},          {2.5, "2.5"},         {0.5, "0.5"},
      {0.05, "5.e-002"},    {-0.05, "-5.e-002"},  {0.1, "0.1"},
      {1.0 / 3.0, "0.33333"}, {12.3456789, "12.346"}, {12345.6, "12346."},
      {99999.0, "99999."},  {100000.0, "1.e+005"}, {123456.0, "1.2346e+005"},
      {-2.5, "-2.5"},       {0.0, "0."},          {0.25, "0.25"},
      {0.000012345, "1.2345e-005"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFitNumber(c.value), c.text) << c.value;
  }
}

TEST(FitModelTexts, FormatFitFunction) {
  struct Case { int model; double n; std::vector<double> c; const char* text; };
  const Case cases[] = {
      {1, 0, {1, 2}, "1.000000e+000+2.000000e+000*x"},
      {0, 0, {0.5}, "5.000000e-001*x"},
      // Negative values in parentheses: "exp(--5..." would not parse.
      {12, 0, {2, -0.5, 1}, "2.000000e+000*exp(-(-5.000000e-001)*x)+1.000000e+000"},
      {1, 0, {-1, -2}, "(-1.000000e+000)+(-2.000000e+000)*x"},
      // The exponent's own "E" is not a coefficient of model 5.
      {5, 2.0, {3}, "3.000000e+000*power(x,2.000000E+000)"},
      {3, 5.0, {1, 2, 3, 4, 5, 6},
       "1.000000e+000+2.000000e+000*x+(3.000000e+000+4.000000e+000*x+5.000000e+000*"
       "power(x,2)+6.000000e+000*power(x,3))*power(x,2)"},
      {3, 7.0, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFitFunction(c.model, c.n, c.c.data()), c.text) << c.model;
  }
}

// What a fitted curve draws: every model's text, with coefficients of both
// signs, parses and evaluates in the formula engine to the model's value.
TEST(FitModelTexts, FittedCurveTextsEvaluate) {
  struct Case { int model; double n; std::vector<double> c; double x; };
  const Case cases[] = {
      {0, 0, {-1.5}, 2.0},
      {1, 0, {-1, -2}, 3.0},
      {2, 0, {1, -2, -0.25}, -3.0},
      {3, 3, {1, -2, 3, -4}, 1.5},
      {3, 4, {-1, 2, -3, 4, -5}, -0.5},
      {3, 5, {1, -2, 3, -4, 5, -6}, 0.75},
      {4, 0, {-2, -1.5}, 2.0},
      {5, 2.5, {-3}, 1.7},
      {5, -1.0, {2}, 4.0},
      {6, 0, {-4}, 0.5},
      {7, 0, {-4}, 0.5},
      {8, 1.5, {-2, -7}, 2.0},
      {9, 0, {-2, 0.5}, 3.0},
      {10, 0, {-2, -0.3}, 1.2},
      {11, 0, {-2, 3.0}, 5.0},
      {12, 0, {2, -0.5, -1}, 1.5},
      {12, 0, {-2, 0.5, 1}, 1.5},
      {13, 0, {-2, -0.5, -1}, 1.5},
      {14, 0, {-2, 3, -1, -0.5}, 0.7},
  };
  for (const Case& c : cases) {
    std::string text = FormatFitFunction(c.model, c.n, c.c.data());
    SCOPED_TRACE(text);
    CExprParser parser;
    double x = c.x;
    ASSERT_TRUE(parser.DefineVariable("x", &x));
    std::string error;
    ASSERT_TRUE(parser.ParseExpr(text, &error)) << error;
    double expected = fittest::Model(c.model, c.n, c.c, c.x);
    // The text carries seven significant digits of each coefficient.
    EXPECT_NEAR(parser.Evaluate(), expected, 1e-5 * (1.0 + std::fabs(expected)));
  }
}

}  // namespace
