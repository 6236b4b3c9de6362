#include "data/ColumnAnalysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataTypeExpr.h"
#include "data/ExprParser.h"
#include "fit/FitModel.h"
#include "fit/FitSolvers.h"
#include "pages/FitDialogRules.h"
#include "pages/fit/FitTestData.h"
#include "vantrel_source_dir.h"

namespace {

using fittest::Grid;
using fittest::Model;
using fittest::Noise;

using datatest::M;

// An x and a y column of one group, filled by the test.
class ColumnAnalysisTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    m_group.CreateDefaultItems(FALSE);
    ASSERT_TRUE(m_group.GetDefaultXYItems(m_x, m_y));
  }

  static void FillColumn(CDataItem* item, const std::vector<double>& values) {
    item->SetCount(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
      item->SetValue(static_cast<int>(i), values[i]);
    }
  }
  void Fill(const std::vector<double>& xs, const std::vector<double>& ys) {
    FillColumn(m_x, xs);
    FillColumn(m_y, ys);
  }
  // Fits every row; the coefficients, or an empty vector with the error.
  std::vector<double> Fit(int kind, double param, std::string* error = nullptr) {
    std::vector<double> c(8, 777.0);
    if (!CurveFit(m_x, m_y, 0, m_x->GetCount(), c.data(), kind, param, error)) return {};
    return c;
  }

  CDataGroup m_group;
  CDataItem* m_x = nullptr;
  CDataItem* m_y = nullptr;
};

// ---------------------------------------------------------------- small cases

TEST_F(ColumnAnalysisTest, SmallCases) {
  Fill({0, 1, 2}, {1, 3, 5});
  std::vector<double> c = Fit(1, 0);
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c[0], 1, 1e-14);
  EXPECT_NEAR(c[1], 2, 1e-14);

  Fill({1, 2}, {2, 4});
  c = Fit(0, 0);
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c[0], 2, 1e-14);
  EXPECT_EQ(c[1], 0.0);

  // The power model skips x = 0 (no logarithm).
  Fill({0, 1, 2, 4}, {5, 3, 3 * std::pow(2, 1.5), 24});
  c = Fit(4, 0);
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c[0], 3, 1e-12);
  EXPECT_NEAR(c[1], 1.5, 1e-12);
  std::string error;
  Fill({0, 1}, {0, 3});
  EXPECT_TRUE(Fit(4, 0, &error).empty());
  EXPECT_EQ(error, "此组数据不适宜执行此拟合！");

  const double e = std::exp(1.0);
  Fill({1, e, e * e}, {0, 2, 4});
  c = Fit(9, 0);
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c[0], 2, 1e-12);
  EXPECT_NEAR(c[1], 1, 1e-12);

  // Degree 3.7 is a cubic: four coefficients, the fifth slot untouched.
  std::vector<double> x = Grid(-2, 3, 11), y;
  for (double v : x) y.push_back(1 - v + 0.5 * v * v - 0.25 * v * v * v);
  Fill(x, y);
  c = Fit(3, 3.7);
  ASSERT_FALSE(c.empty());
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[3], -0.25, 1e-12);
  EXPECT_EQ(c[4], 777.0);
}

TEST_F(ColumnAnalysisTest, RangeStartsAtFirst) {
  std::vector<double> x, y;
  for (int i = 0; i < 20; ++i) {
    x.push_back(i);
    y.push_back(i < 10 ? 100.0 * (i % 3) : 4 - 0.5 * i);
  }
  Fill(x, y);
  for (int kind : {1, 2}) {
    double c[4] = {};
    ASSERT_TRUE(CurveFit(m_x, m_y, 10, 10, c, kind, 0, nullptr));
    EXPECT_NEAR(c[0], 4, 1e-12);
    EXPECT_NEAR(c[1], -0.5, 1e-12);
  }
  // A count reaching past the columns takes what is there.
  double c[2];
  ASSERT_TRUE(CurveFit(m_x, m_y, 10, 1000, c, 1, 0, nullptr));
  EXPECT_NEAR(c[1], -0.5, 1e-12);
}

// ---------------------------------------------------------------- fifteen kinds

using KindCase = fittest::SampleCurve;

class FitKinds : public ColumnAnalysisTest,
                 public ::testing::WithParamInterface<KindCase> {
 protected:
  // The case's curve at each x, exactly.
  static std::vector<double> ExactY(const KindCase& k, const std::vector<double>& x) {
    std::vector<double> y;
    for (double v : x) y.push_back(Model(k.kind, k.param, k.coeffs, v));
    return y;
  }
  // A fit of exact data: every coefficient back to rounding (the sine's
  // phase and sign are equivalent in several forms, so its curve is
  // compared over `x`).
  static void ExpectExactFit(const KindCase& k, std::vector<double> c, const std::vector<double>& x) {
    const int params = GetFitParamCount(k.kind, k.param);
    c.resize(params);
    if (k.kind == FIT_SINE) {
      EXPECT_LT(fittest::CurveDistance(FIT_SINE, 0, k.coeffs, c, x, 0), 1e-9 * std::fabs(k.coeffs[0]));
      return;
    }
    for (int i = 0; i < params; ++i) {
      EXPECT_NEAR(c[i], k.coeffs[i], 1e-9 * std::max(1.0, std::fabs(k.coeffs[i])))
          << "coefficient " << static_cast<char>('A' + i);
    }
  }
};

TEST_P(FitKinds, ExactData) {
  const KindCase& k = GetParam();
  const std::vector<double> x = Grid(k.from, k.to, 41);
  Fill(x, ExactY(k, x));
  std::vector<double> c = Fit(k.kind, k.param);
  ASSERT_FALSE(c.empty());
  ExpectExactFit(k, c, x);
}

// Noise of 0.2% of the data's spread: the coefficients within six standard
// errors of a least-squares fit with that noise (the sine: its curve within
// six standard errors of the fitted curve at every x).
TEST_P(FitKinds, NoisyData) {
  const KindCase& k = GetParam();
  std::vector<double> x = Grid(k.from, k.to, 201), y;
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (double v : x) {
    y.push_back(Model(k.kind, k.param, k.coeffs, v));
    low = std::min(low, y.back());
    high = std::max(high, y.back());
  }
  Noise noise(0.002 * (high - low), 7);
  for (double& v : y) v += noise.Next();
  Fill(x, y);
  std::vector<double> c = Fit(k.kind, k.param);
  ASSERT_FALSE(c.empty());
  int params = GetFitParamCount(k.kind, k.param);
  c.resize(params);
  if (k.kind == 14) {
    EXPECT_LT(fittest::CurveDistance(14, 0, k.coeffs, c, x, noise.Sigma()), 6.0);
    return;
  }
  std::vector<double> se =
      fittest::StandardErrors(k.kind, k.param, k.coeffs, x, noise.Sigma());
  for (int i = 0; i < params; ++i) {
    EXPECT_NEAR(c[i], k.coeffs[i], 6 * se[i])
        << "coefficient " << static_cast<char>('A' + i) << ", "
        << std::fabs(c[i] - k.coeffs[i]) / se[i] << " standard errors";
  }
}

// Rows with a missing x or y change nothing, for every kind.
TEST_P(FitKinds, MissingRowsAreSkipped) {
  const KindCase& k = GetParam();
  std::vector<double> x = Grid(k.from, k.to, 21), y = ExactY(k, x);
  Fill(x, y);
  std::vector<double> clean = Fit(k.kind, k.param);
  ASSERT_FALSE(clean.empty());
  x.insert(x.begin() + 5, M);
  y.insert(y.begin() + 5, 123.0);
  x.insert(x.begin() + 12, 1.0);
  y.insert(y.begin() + 12, M);
  x.push_back(k.to + 1);
  y.push_back(M);
  Fill(x, y);
  std::vector<double> skipped = Fit(k.kind, k.param);
  ASSERT_FALSE(skipped.empty());
  for (int i = 0; i < GetFitParamCount(k.kind, k.param); ++i) {
    EXPECT_DOUBLE_EQ(skipped[i], clean[i]) << i;
  }
}

// The order of the rows does not matter: exact data in x order, reversed,
// taken with a stride through the range and shuffled fit alike. (The sine
// fit once returned A = 14.2 with success for y = 2 sin(3x + 0.5) + 1 taken
// with a stride.)
TEST_P(FitKinds, AnyRowOrder) {
  const KindCase& k = GetParam();
  constexpr int kCount = 200;
  const std::vector<double> grid = Grid(k.from, k.to, kCount);
  std::vector<int> shuffled(kCount);
  for (int i = 0; i < kCount; ++i) shuffled[i] = i;
  Noise noise(1.0, 4242);
  for (int i = kCount - 1; i > 0; --i) {
    int j = static_cast<int>((noise.Next() + 1.0) * 0.5 * (i + 1));
    std::swap(shuffled[i], shuffled[std::min(j, i)]);
  }
  struct Order { const char* name; std::function<int(int)> index; };
  const Order orders[] = {
      {"sorted", [](int i) { return i; }},
      {"reversed", [](int i) { return kCount - 1 - i; }},
      {"strided", [](int i) { return (i * 37) % kCount; }},
      {"shuffled", [&](int i) { return shuffled[i]; }},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    std::vector<double> x;
    for (int i = 0; i < kCount; ++i) x.push_back(grid[order.index(i)]);
    Fill(x, ExactY(k, x));
    std::vector<double> c = Fit(k.kind, k.param);
    ASSERT_FALSE(c.empty());
    ExpectExactFit(k, c, grid);
    // The columns keep their order.
    EXPECT_EQ(m_x->GetValue(1), x[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FitKinds, ::testing::ValuesIn(fittest::SampleCurves()),
                         [](const auto& info) { return std::string(info.param.name); });

// Kinds 5 to 8 fit on x transformed as the formula engine evaluates
// "power(x,%f)", "1.0/x", "1.0/(x*x)" and "1.0/power(x,%f)" (the exponent
// with six decimals), rows it leaves without a value (1/0, a power of a
// negative x) dropped: the coefficients are those of the engine's values,
// exactly for 1/x and 1/(x*x); the powers are computed four at a time
// within a few units in the last place of the engine's, so their
// coefficients may differ in the last bits, never in a digit the fit
// dialog or the fitted curve's expression shows.
TEST_F(ColumnAnalysisTest, TransformedKindsMatchTheFormulaEngine) {
  struct Case { int kind; double n; const char* expression; };
  const Case cases[] = {
      {5, 2.5, "power(x,2.500000)"},       {5, 1.0 / 3.0, "power(x,0.333333)"},
      {5, -1.25, "power(x,-1.250000)"},    {5, 2.0, "power(x,2.000000)"},
      {6, 0, "1.0/x"},                     {7, 0, "1.0/(x*x)"},
      {8, 1.5, "1.0/power(x,1.500000)"},   {8, 0.1, "1.0/power(x,0.100000)"},
      {8, 2.0000004, "1.0/power(x,2.000000)"},
  };
  std::vector<double> x = Grid(-3, 7, 97), y;
  x.push_back(0.0);
  Noise noise(0.5, 3);
  for (double v : x) y.push_back(1.5 + 0.25 * v + noise.Next());
  Fill(x, y);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    CExprParser parser;
    double cell = 0.0;
    ASSERT_TRUE(parser.DefineVariable("x", &cell));
    ASSERT_TRUE(parser.ParseExpr(c.expression));
    FitPoints X, Y;
    for (std::size_t i = 0; i < x.size(); ++i) {
      cell = x[i];
      const double v = parser.Evaluate();
      if (v < M && std::isfinite(v)) {
        X.push_back(v);
        Y.push_back(y[i]);
      }
    }
    ASSERT_GT(X.size(), 10u);
    double solved[2];
    double expected[2];
    if (c.kind == 8) {
      ASSERT_EQ(PolyFit(X, Y, 2, static_cast<int>(X.size()), solved), 0);
      expected[0] = solved[1];
      expected[1] = solved[0];
    } else {
      ASSERT_EQ(ProportionalFit(X, Y, static_cast<int>(X.size()), solved), 0);
      expected[0] = solved[1];
      expected[1] = 0.0;
    }
    std::vector<double> got = Fit(c.kind, c.n);
    ASSERT_FALSE(got.empty());
    if (c.kind == 6 || c.kind == 7) {
      EXPECT_EQ(got[0], expected[0]);
      EXPECT_EQ(got[1], expected[1]);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(got[i], expected[i], 1e-13 * std::fabs(expected[i])) << "coefficient " << i;
      EXPECT_EQ(FormatFitCoefficient(got[i]), FormatFitCoefficient(expected[i]));
    }
    const double shown[2] = {expected[0], expected[1]};
    EXPECT_EQ(FormatFitFunction(c.kind, c.n, got.data()), FormatFitFunction(c.kind, c.n, shown));
  }
}

// ---------------------------------------------------------------- failures

TEST_F(ColumnAnalysisTest, FailuresAndTheirTexts) {
  const std::string unsuitable = "此组数据不适宜执行此拟合！";
  const std::string noAuto = "不能执行此函数的自动拟合！";
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int kind;
    double param;
    const std::string& text;
  };
  const Case cases[] = {
      {"kind 15", {0, 1, 2}, {1, 2, 3}, 15, 0, noAuto},
      {"kind -1", {0, 1, 2}, {1, 2, 3}, -1, 0, noAuto},
      {"no rows", {}, {}, 1, 0, unsuitable},
      {"all missing", {M, 1, M}, {1, M, 3}, 1, 0, unsuitable},
      {"one point for a line", {1}, {2}, 1, 0, unsuitable},
      {"one point through the origin", {1}, {2}, 0, 0, unsuitable},
      {"two points for a quadratic", {0, 1}, {1, 2}, 2, 0, unsuitable},
      {"all x equal", {2, 2, 2}, {1, 2, 3}, 1, 0, unsuitable},
      {"all x 0 through the origin", {0, 0, 0}, {1, 2, 3}, 0, 0, unsuitable},
      {"1/x of 0 only", {0, 0, 0}, {1, 2, 3}, 6, 0, unsuitable},
      {"ln: flat y", {1, 2, 3}, {4, 4, 4}, 9, 0, unsuitable},
      {"log10: flat y", {1, 2, 3}, {4, 4, 4}, 11, 0, unsuitable},
      {"10^: no positive y", {1, 2, 3}, {-1, 0, -3}, 10, 0, unsuitable},
      {"exp: three points", {0, 1, 2}, {3, 2, 1.5}, 12, 0, unsuitable},
      {"exp: a bump", {0, 1, 2, 3, 4}, {1, 2, 4, 2, 1}, 13, 0, unsuitable},
      {"sine: three points", {0, 1, 2}, {0, 1, 0}, 14, 0, unsuitable},
      {"degree beyond the solver", {0, 1, 2}, {0, 1, 0}, 3, 150, unsuitable},
      {"negative degree", {0, 1, 2}, {0, 1, 0}, 3, -3, unsuitable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.x, c.y);
    double coeffs[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    std::string error;
    EXPECT_FALSE(CurveFit(m_x, m_y, 0, 10, coeffs, c.kind, c.param, &error));
    EXPECT_EQ(error, c.text);
    for (double v : coeffs) EXPECT_EQ(v, 9.0);  // left as they were
    EXPECT_FALSE(CurveFit(m_x, m_y, 0, 10, coeffs, c.kind, c.param, nullptr));
  }
  double coeffs[2];
  EXPECT_FALSE(CurveFit(nullptr, m_y, 0, 3, coeffs, 1, 0, nullptr));
}

TEST_F(ColumnAnalysisTest, FailureTextsFollowTheLanguage) {
  ASSERT_GT(LoadEnglishStrings(VANTREL_SOURCE_DIR "/resources/strings/en_pages.txt"), 0);
  Fill({1}, {1});
  double c[2];
  std::string error;
  EXPECT_FALSE(CurveFit(m_x, m_y, 0, 1, c, 1, 0, &error));
  EXPECT_EQ(error, "This data is not suitable for this fit!");
  ResetStringTable();
}

// ---------------------------------------------------------------- derivatives

// A derivative column's slopes at high sampling rates: samples 1e-5 s apart,
// late in a record. Each slope is present and is the derivative of the
// quadratic (three rows: at the row; two rows: at their middle).
TEST_F(ColumnAnalysisTest, DerivativeSlopesOnFineSpacing) {
  for (double start : {0.0, 100.0}) {
    std::vector<double> x, y;
    const double h = 1e-5;
    for (int i = 0; i < 50; ++i) {
      double t = start + i * h;
      x.push_back(t);
      y.push_back(2 + 3 * t - 0.5 * t * t);
    }
    Fill(x, y);
    for (int row = 0; row < 50; ++row) {
      double slope = DerivativeSlope(m_x, m_y, row);
      double at = row == 0 ? x[0] + h / 2 : row == 49 ? x[49] - h / 2 : x[row];
      ASSERT_LT(slope, M) << "row " << row << " from " << start;
      // y near 5000 carries a rounding of 1e-12, over a step of 1e-5.
      EXPECT_NEAR(slope, 3 - at, 1e-6) << "row " << row << " from " << start;
    }
  }
}

// The derivative's direct line is CurveFit kind 1's slope to the last bit,
// missing values included.
TEST_F(ColumnAnalysisTest, LineSlopeIsTheStraightLineFit) {
  Noise noise(1.0, 11);
  std::vector<double> x, y;
  for (int i = 0; i < 300; ++i) {
    x.push_back(i % 37 == 5 ? M : 1000.0 + i * 0.01 + 0.003 * noise.Next());
    y.push_back(i % 41 == 7 ? M : 50 * noise.Next());
  }
  Fill(x, y);
  for (int first = -1; first < 300; ++first) {
    for (int count : {2, 3}) {
      double c[2];
      const double expected =
          CurveFit(m_x, m_y, first, count, c, FIT_LINE, 0, nullptr) ? c[1] : M;
      EXPECT_EQ(LineSlope(m_x, m_y, first, count), expected) << first << " " << count;
    }
  }
}

// The derivative columns' slopes over whole ranges (two rows at a time) are
// DerivativeSlope's row by row, to the last bit: noisy and finely spaced
// rows, missing and infinite values, equal x, huge and tiny values, and
// columns of different lengths.
TEST_F(ColumnAnalysisTest, DerivativeSlopesAreRowByRowSlopes) {
  const double inf = HUGE_VAL;
  Noise noise(1.0, 5);
  struct Case {
    const char* what;
    std::function<double(int)> x, y;
    int countX, countY;
  };
  const Case cases[] = {
      {"noisy", [&](int i) { return i + 0.3 * noise.Next(); },
       [&](int) { return 100 * noise.Next(); }, 301, 301},
      {"missing and infinite",
       [&](int i) { return i % 13 == 4 ? M : i % 29 == 3 ? -inf : i * 0.5; },
       [&](int i) { return i % 17 == 2 ? M : i % 31 == 8 ? inf : std::sin(i * 0.1); }, 300, 300},
      {"fine spacing late", [](int i) { return 1e4 + i * 1e-7; },
       [](int i) { return 3.0 * i * 1e-7; }, 120, 120},
      {"equal x in runs", [](int i) { return static_cast<double>(i / 3); },
       [](int i) { return i * 2.0; }, 90, 90},
      {"huge and tiny", [](int i) { return i % 2 ? 1e300 * i : 1e-300 * i; },
       [](int i) { return i % 3 ? -1e307 : 1e-310 * i; }, 60, 60},
      {"zeros", [](int i) { return i % 4 == 0 ? -0.0 : 0.0; },
       [](int i) { return i % 5 == 0 ? -0.0 : 1.0; }, 40, 40},
      {"x shorter", [](int i) { return i * 1.5; }, [](int i) { return i * i * 1.0; }, 50, 53},
      {"y shorter", [](int i) { return i * 1.5; }, [](int i) { return i * i * 1.0; }, 53, 50},
  };
  for (const Case& c : cases) {
    std::vector<double> x(c.countX), y(c.countY);
    for (int i = 0; i < c.countX; ++i) x[i] = c.x(i);
    for (int i = 0; i < c.countY; ++i) y[i] = c.y(i);
    Fill(x, y);
    const int rows = std::max(c.countX, c.countY);
    for (int first : {0, 1, 2, 7}) {
      std::vector<double> out(rows, 12345.0);
      DerivativeSlopes(x.data(), c.countX, y.data(), c.countY, first, rows, out.data(), M);
      for (int row = 0; row < rows; ++row) {
        const double expected = row < first ? 12345.0 : DerivativeSlope(m_x, m_y, row);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(out[row]), std::bit_cast<std::uint64_t>(expected))
            << c.what << " from " << first << " row " << row << ": " << out[row] << " "
            << expected;
      }
    }
  }
}

// ---------------------------------------------------------------- area

TEST_F(ColumnAnalysisTest, Area) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int first, last;
    double area;
  };
  const Case cases[] = {
      {"two triangles", {0, 2}, {1, -1}, 0, 1, 1.0},
      {"trapezoid", {0, 1, 3}, {1, 2, 2}, 0, 2, 5.5},
      {"below the axis counts positive", {0, 1}, {-2, -4}, 0, 1, 3.0},
      {"x backwards is negative", {1, 0}, {2, 2}, 0, 1, -2.0},
      {"a zero y", {0, 1, 2}, {0, -2, 2}, 0, 2, 2.0},
      {"sub-range", {0, 1, 2, 3}, {5, 1, 1, 5}, 1, 2, 1.0},
      {"missing first row (a derivative)", {0, 1, 2}, {M, 1, 1}, 0, 2, 1.0},
      {"missing x inside", {0, 1, M, 3}, {1, 1, 7, 1}, 0, 3, 3.0},
      {"zero-width step", {0, 1, 1, 2}, {1, 1, -1, -1}, 0, 3, 2.0},
      {"inverted range", {0, 1, 2}, {1, 1, 1}, 2, 1, 0.0},
      {"one row", {0, 1, 2}, {1, 1, 1}, 1, 1 + 0, 2.0},  // first == last: all
      {"beyond the columns", {0, 1}, {1, 1}, 0, 10, 1.0},
  };
  for (const Case& c : cases) {
    Fill(c.x, c.y);
    int first = c.first, last = c.last;
    EXPECT_DOUBLE_EQ(CalcArea(m_x, m_y, first, last), c.area) << c.what;
  }
}

TEST_F(ColumnAnalysisTest, WholeRangeIsWrittenBack) {
  Fill({0, 1, 2, 3, 4}, {1, 1, 1});
  int first = 3, last = 3;
  EXPECT_DOUBLE_EQ(CalcArea(m_x, m_y, first, last), 2.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);

  first = last = 0;
  int minIndex = -1, maxIndex = -1;
  double mean = 0, mean2 = 0, reserved = 5;
  EXPECT_TRUE(CalcStatistics(m_x, m_y, first, last, minIndex, maxIndex, mean, mean2, reserved));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(reserved, 0.0);

  Fill({}, {});
  first = last = 0;
  EXPECT_EQ(CalcArea(m_x, m_y, first, last), 0.0);
  EXPECT_EQ(last, -1);
}

// ---------------------------------------------------------------- statistics

TEST_F(ColumnAnalysisTest, Statistics) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int first, last;
    BOOL ok;
    int minIndex, maxIndex;
    double mean;
  };
  const Case cases[] = {
      {"plain", {0, 1, 2, 3, 4}, {3, 1, 4, 1, 5}, 0, 4, TRUE, 1, 4, 2.8},
      {"ties keep the earlier row", {0, 1, 2, 3}, {2, 5, 5, 2}, 0, 3, TRUE, 0, 1, 3.5},
      {"sub-range", {0, 1, 2, 3, 4}, {3, 1, 4, 1, 5}, 2, 3, TRUE, 3, 2, 2.5},
      {"missing rows skipped", {0, 1, 2, M, 4}, {M, 2, 6, 100, 1}, 0, 4, TRUE, 4, 2, 3.0},
      {"nothing present", {0, 1, 2}, {M, M, M}, 0, 2, FALSE, -1, -1, -1},
      {"inverted", {0, 1, 2}, {1, 2, 3}, 2, 1, FALSE, -1, -1, -1},
      {"empty columns", {}, {}, 0, 0, FALSE, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.x, c.y);
    int first = c.first, last = c.last;
    int minIndex = -1, maxIndex = -1;
    double mean = -1, mean2 = -1, reserved = -1;
    EXPECT_EQ(CalcStatistics(m_x, m_y, first, last, minIndex, maxIndex, mean, mean2, reserved),
              c.ok);
    EXPECT_EQ(minIndex, c.minIndex);
    EXPECT_EQ(maxIndex, c.maxIndex);
    EXPECT_DOUBLE_EQ(mean, c.mean);
    EXPECT_DOUBLE_EQ(mean2, c.mean);
  }
}

}  // namespace
