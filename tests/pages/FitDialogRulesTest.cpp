// The fit dialog's rules without a window: the coefficient up-down steps,
// the coefficient texts, the inputs each model shows, the checks at OK, the
// closed dialog's width and the curve chosen.
#include "pages/FitDialogRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/StringIds.h"
#include "data/DataItem.h"
#include "fit/FitModel.h"

namespace {

struct StepCase {
  double value;
  bool up;
  double stepped;
  const char* text;  // what the edit shows afterwards
};

// Each click moves the leading digit by one tenth of its power of ten, also
// where the power of ten changes and through zero.
const StepCase kSteps[] = {
    {1, true, 1.1, "1.10000"},
    {250, true, 260, "260.00000"},
    {0.005, true, 0.0051, "5.10000E-003"},
    {-5, true, -4.9, "-4.90000"},
    {-5, false, -5.1, "-5.10000"},
    {9.9, true, 10, "10.00000"},        // up into the next power of ten
    {10, true, 11, "11.00000"},         // ... where the step is ten times larger
    {10, false, 9, "9.00000"},          // down from 1.0e1 to 0.9e1
    {1, false, 0.9, "0.90000"},         // below the power of ten
    {0.1, false, 0.09, "0.09000"},
    {0.01, false, 0.009, "9.00000E-003"},  // into the exponent form
    {0.0099, true, 0.01, "0.01000"},       // out of it
    {0, true, 0.1, "0.10000"},             // through zero
    {0, false, -0.1, "-0.10000"},
    {-0.1, true, -0.09, "-0.09000"},
    {-1, true, -0.9, "-0.90000"},
    {-0.9, false, -0.91, "-0.91000"},
    {9.96, true, 11, "11.00000"},  // "%1.1e" rounds it to 1.0e+001 first
    {1.25, true, 1.4, "1.40000"},  // the runtime rounds the tie 1.25 up to 1.3
    {1.23456e-5, true, 1.3e-5, "1.30000E-005"},
    {-2e6, false, -2.1e6, "-2100000.00000"},
};

TEST(FitDialogRulesTest, CoefficientStepsByTable) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(testing::Message() << c.value << (c.up ? " up" : " down"));
    EXPECT_DOUBLE_EQ(StepFitCoefficient(c.value, c.up), c.stepped);
    EXPECT_EQ(StepFitCoefficientText(FormatFitCoefficient(c.value), c.up), c.text);
  }
}

TEST(FitDialogRulesTest, StepsReadTheEditTextAndStopAtTheDoubleRange) {
  // A non-number in the edit reads 0.
  EXPECT_EQ(StepFitCoefficientText("", true), "0.10000");
  EXPECT_EQ(StepFitCoefficientText("abc", false), "-0.10000");
  EXPECT_EQ(StepFitCoefficientText("12cm", true), "13.00000");
  EXPECT_EQ(StepFitCoefficientText("5.10000E-003", true), "5.20000E-003");
  // A step past the largest double keeps the value instead of an infinity.
  EXPECT_DOUBLE_EQ(StepFitCoefficient(1.7e308, true), 1.7e308);
  EXPECT_DOUBLE_EQ(StepFitCoefficient(-1.7e308, false), -1.7e308);
  EXPECT_DOUBLE_EQ(StepFitCoefficient(1.7e308, false), 1.6e308);
  // Ten clicks up and ten down come back to the start.
  double v = 3;
  for (int i = 0; i < 10; ++i) v = StepFitCoefficient(v, true);
  EXPECT_DOUBLE_EQ(v, 4);
  for (int i = 0; i < 10; ++i) v = StepFitCoefficient(v, false);
  EXPECT_DOUBLE_EQ(v, 3);
}

TEST(FitDialogRulesTest, CoefficientTexts) {
  EXPECT_EQ(FormatFitCoefficient(0.00999), "9.99000E-003");
  EXPECT_EQ(FormatFitCoefficient(0.01), "0.01000");
  EXPECT_EQ(FormatFitCoefficient(-0.005), "-5.00000E-003");
  EXPECT_EQ(FormatFitCoefficient(0), "0.00000E+000");
  EXPECT_EQ(FormatFitCoefficient(2.5), "2.50000");
  EXPECT_DOUBLE_EQ(ReadFitCoefficient("-1.5E+002"), -150);
  EXPECT_DOUBLE_EQ(ReadFitCoefficient("x"), 0);
}

TEST(FitDialogRulesTest, InputsEachModelShows) {
  for (int model = 0; model < GetFitModelCount(); ++model) {
    SCOPED_TRACE(model);
    const TFitNInput in = FitNInputFor(model);
    if (model == FIT_POLYNOMIAL) {
      EXPECT_EQ(in.input, EFitNInput::Degree);
      EXPECT_EQ(in.labelId, 398u);
      EXPECT_EQ(in.defaultN, 3.0);
    } else if (model == FIT_VARIABLE_POWER || model == FIT_INVERSE_NTH) {
      EXPECT_EQ(in.input, EFitNInput::Exponent);
      EXPECT_EQ(in.labelId, 399u);
      EXPECT_EQ(in.defaultN, 2.0);
    } else {
      EXPECT_EQ(in.input, EFitNInput::None);
      EXPECT_EQ(in.labelId, 0u);
    }
  }
  EXPECT_EQ(FitDegreeFromPosition(0), 3);
  EXPECT_EQ(FitDegreeFromPosition(2), 5);
}

TEST(FitDialogRulesTest, CoefficientRowsShown) {
  struct {
    int model;
    double n;
    int rows;
  } const cases[] = {
      {FIT_PROPORTIONAL, 0, 1}, {FIT_LINE, 0, 2},       {FIT_POLYNOMIAL, 3, 4},
      {FIT_POLYNOMIAL, 5, 6},   {FIT_POLYNOMIAL, 9, 6}, {FIT_INVERSE_NTH, 2, 2},
      {FIT_SINE, 0, 4},         {-1, 0, 0},             {15, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FitVisibleCoefficientRows(c.model, c.n), c.rows) << c.model;
}

TEST(FitDialogRulesTest, ChecksAtOK) {
  EXPECT_EQ(CheckFitDialog(false, 0, 0), 396u);
  EXPECT_EQ(CheckFitDialog(true, FIT_POLYNOMIAL, 2.9), 397u);
  EXPECT_EQ(CheckFitDialog(true, FIT_POLYNOMIAL, 5.5), 397u);
  EXPECT_EQ(CheckFitDialog(true, FIT_POLYNOMIAL, 0), 397u);  // the degree list left empty
  EXPECT_EQ(CheckFitDialog(true, FIT_POLYNOMIAL, 3), 0u);
  EXPECT_EQ(CheckFitDialog(true, FIT_POLYNOMIAL, 5), 0u);
  EXPECT_EQ(CheckFitDialog(true, FIT_VARIABLE_POWER, 0), 0u);  // any exponent
  EXPECT_EQ(CheckFitDialog(true, FIT_PROPORTIONAL, 0), 0u);
}

TEST(FitDialogRulesTest, ClosedWidthReachesTheBorderLine) {
  EXPECT_EQ(ClosedFitDialogWidth(300, 2, 600), 302);
  EXPECT_EQ(ClosedFitDialogWidth(700, 2, 600), 600);  // never wider than open
  EXPECT_EQ(ClosedFitDialogWidth(0, 0, 600), 1);
}

TEST(FitDialogRulesTest, CurveIndexOfTheChosenColumn) {
  CDataItem a, b, c;
  const std::vector<CDataItem*> items = {&a, &b};
  EXPECT_EQ(FitCurveIndex(items, &a), 0);
  EXPECT_EQ(FitCurveIndex(items, &b), 1);
  EXPECT_EQ(FitCurveIndex(items, &c), -1);
  EXPECT_EQ(FitCurveIndex(items, nullptr), -1);
}

}  // namespace
