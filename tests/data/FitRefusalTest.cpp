// Nonlinear fits that cannot describe their data are refused with the
// fit's failure text (string 403), for every nonlinear kind: a result that
// is not finite as the curve draws it, one whose curve (its coefficients
// as the curve's formula writes them) leaves more squared error than the
// point the fit started from, or one whose curve or levels lie far outside
// what the data can give. Each fixture is data a lesson can produce; the
// fits these kinds are for still pass on the same kind of data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/ColumnAnalysis.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "fit/FitModel.h"
#include "pages/fit/FitTestData.h"

namespace {

class FitRefusalTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    m_group.CreateDefaultItems(FALSE);
    ASSERT_TRUE(m_group.GetDefaultXYItems(m_x, m_y));
  }
  static void FillColumn(CDataItem* item, const std::vector<double>& values) {
    item->SetCount(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) item->SetValue(static_cast<int>(i), values[i]);
  }
  void Fill(const std::vector<double>& xs, const std::vector<double>& ys) {
    FillColumn(m_x, xs);
    FillColumn(m_y, ys);
  }

  CDataGroup m_group;
  CDataItem* m_x = nullptr;
  CDataItem* m_y = nullptr;
};

std::vector<double> Steps(double from, double step, int count) {
  std::vector<double> x;
  for (int i = 0; i < count; ++i) x.push_back(from + step * i);
  return x;
}

std::vector<double> Curve(int kind, const std::vector<double>& c, const std::vector<double>& x) {
  std::vector<double> y;
  for (double v : x) y.push_back(fittest::Model(kind, 0, c, v));
  return y;
}

// The volumes of a titration read every 2 mL, 0 to 12 mL.
const std::vector<double> kVolumes = Steps(0, 2, 7);

struct TRefused {
  const char* what;
  int kind;
  std::vector<double> x, y;
};

TEST_F(FitRefusalTest, FitsThatCannotDescribeTheirDataAreRefused) {
  const TRefused cases[] = {
      // The lesson's seven pH readings before the end point: on x in equal
      // steps the sine at half a turn per step is 0 at every point, so its
      // amplitude is free; the fit returned A = 1.9e14 and drew vertical
      // lines across the chart.
      {"sine: pH in steps of 2 mL", FIT_SINE, kVolumes, {2.5, 2.44, 2.49, 2.38, 2.5, 2.57, 2.32}},
      {"sine: flat pH", FIT_SINE, kVolumes, {3.29, 3.23, 3.28, 3.49, 3.21, 3.44, 3.24}},
      // A straight line read to two decimals: the exponential's rate goes to
      // 0 and its two levels to +-3.7e15, the curve a line only through
      // their cancellation (gone once the levels are written with seven
      // digits).
      {"decay: a straight line", FIT_EXP_DECAY, kVolumes, {5, 6.88, 8.75, 10.63, 12.5, 14.39, 16.27}},
      {"rise: a straight line", FIT_EXP_RISE, kVolumes, {5, 6.88, 8.75, 10.63, 12.5, 14.39, 16.27}},
      // Power and exponential curves read far from x = 0: their factor A is
      // below the smallest double (0), and the curve 0 or 0 x inf.
      {"power: times from 1000 s", FIT_POWER, Steps(1000, 1, 7),
       Curve(FIT_EXP10, {1, 1.0 / 6}, Steps(0, 1, 7))},
      {"10^: times from 2000 s", FIT_EXP10, Steps(2000, 1, 11), Curve(FIT_EXP10, {1, 0.5}, Steps(0, 1, 11))},
      // A level that hardly changes with ln x: B = e^(c0/c1) is below the
      // smallest double, and ln(0 x) has no value.
      {"ln: a flat negative level", FIT_NATURAL_LOG, Steps(1, 1, 7),
       {-5.0, -5.0 + 0.001 * std::log(2.0), -5.0 + 0.001 * std::log(3.0), -5.0 + 0.001 * std::log(4.0),
        -5.0 + 0.001 * std::log(5.0), -5.0 + 0.001 * std::log(6.0), -5.0 + 0.001 * std::log(7.0)}},
      {"log10: a flat negative level", FIT_LOG10, Steps(1, 1, 7),
       {-5.0, -5.0 + 0.001 * std::log10(2.0), -5.0 + 0.001 * std::log10(3.0), -5.0 + 0.001 * std::log10(4.0),
        -5.0 + 0.001 * std::log10(5.0), -5.0 + 0.001 * std::log10(6.0), -5.0 + 0.001 * std::log10(7.0)}},
  };
  for (const TRefused& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.x, c.y);
    double coeffs[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    std::string error;
    EXPECT_FALSE(CurveFit(m_x, m_y, 0, m_x->GetCount(), coeffs, c.kind, 0, &error))
        << "A " << coeffs[0] << ", B " << coeffs[1] << ", C " << coeffs[2] << ", D " << coeffs[3];
    EXPECT_EQ(error, "此组数据不适宜执行此拟合！");
  }
}

struct TKept {
  const char* what;
  int kind;
  std::vector<double> coeffs;
  std::vector<double> x;
};

// The same kinds on the same kind of data where their curve is what the
// data shows: each model's own curve comes back.
TEST_F(FitRefusalTest, FitsOfTheirOwnCurvesOnTheSameDataPass) {
  const TKept cases[] = {
      {"sine in steps of 2 mL", FIT_SINE, {1.5, 0.4, 0.2, 7}, kVolumes},
      {"a clean sine", FIT_SINE, {2, 3, 0.5, 1}, fittest::Grid(0, 6, 41)},
      {"decay in steps of 2 mL", FIT_EXP_DECAY, {8, 0.2, 3}, kVolumes},
      {"a slow decay", FIT_EXP_DECAY, {10, 0.01, 0}, kVolumes},
      {"rise in steps of 2 mL", FIT_EXP_RISE, {6, 0.3, 1}, kVolumes},
      {"power from 1000 s", FIT_POWER, {2, 0.5}, Steps(1000, 1, 7)},
      {"10^ from 2000 s", FIT_EXP10, {3, 0.0001}, Steps(2000, 1, 11)},
      {"ln", FIT_NATURAL_LOG, {2, 3}, Steps(1, 1, 7)},
      {"log10", FIT_LOG10, {2, 3}, Steps(1, 1, 7)},
      {"constant data", FIT_SINE, {0, 0, 0, 7.123456789}, kVolumes},
  };
  for (const TKept& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.x, Curve(c.kind, c.coeffs, c.x));
    double coeffs[8] = {};
    std::string error;
    ASSERT_TRUE(CurveFit(m_x, m_y, 0, m_x->GetCount(), coeffs, c.kind, 0, &error)) << error;
    const int params = GetFitParamCount(c.kind, 0);
    // The curve through every point (the sine's phase has several forms).
    const std::vector<double> fitted(coeffs, coeffs + params);
    double span = 0;
    for (double y : Curve(c.kind, c.coeffs, c.x)) span = std::max(span, std::fabs(y));
    EXPECT_LT(fittest::CurveDistance(c.kind, 0, c.coeffs, fitted, c.x, 0), 1e-6 * span);
  }
}

}  // namespace
