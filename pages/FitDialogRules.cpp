#include "pages/FitDialogRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/StringIds.h"
#include "base/Tokenizer.h"
#include "base/Utilities.h"
#include "fit/FitModel.h"
#include "platform/afx/Format.h"

TFitNInput FitNInputFor(int model) {
  switch (model) {
    case FIT_POLYNOMIAL:
      return {EFitNInput::Degree, IDS_FIT_DEGREE_LABEL, 3.0};
    case FIT_VARIABLE_POWER:
    case FIT_INVERSE_NTH:
      return {EFitNInput::Exponent, IDS_FIT_EXPONENT_LABEL, 2.0};
    default:
      return {EFitNInput::None, 0, 0.0};
  }
}

int FitVisibleCoefficientRows(int model, double dN) {
  return std::clamp(GetFitParamCount(model, dN), 0, 6);
}

UINT CheckFitDialog(bool hasModel, int model, double dN) {
  if (!hasModel) return IDS_FIT_CHOOSE_MODEL;
  if (model == FIT_POLYNOMIAL && (dN < 3 || dN > 5)) return IDS_FIT_DEGREE_RANGE;
  return 0;
}

std::string FormatFitCoefficient(double value) {
  return FormatDouble(std::fabs(value) < 0.01 ? "%1.5E" : "%.5f", value);
}

double StepFitCoefficient(double value, bool up) {
  // The number is split at its exponent letter; only the one-decimal
  // mantissa moves, so the step follows the power of ten of the leading digit.
  const std::string written = FormatDouble("%1.1e", value);
  CTokenizer tokens(written, 'e');
  const std::string mantissa = tokens.Next();
  const std::string exponent = tokens.Next();
  const double moved = StringToDouble(mantissa) + (up ? 0.1 : -0.1);
  const std::string joined = FormatDouble("%1.1f", moved) + "E" + exponent;
  const double result = StringToDouble(joined);
  // Beyond the largest double the reading stops at the largest one; that is
  // no step, the value stays.
  if (!std::isfinite(result) || std::fabs(result) >= std::numeric_limits<double>::max()) return value;
  return result;
}

double ReadFitCoefficient(const std::string& text) { return StringToDouble(text); }

std::string StepFitCoefficientText(const std::string& text, bool up) {
  return FormatFitCoefficient(StepFitCoefficient(ReadFitCoefficient(text), up));
}

int ClosedFitDialogWidth(int lineX, int lineWidth, int fullWidth) {
  return std::clamp(lineX + lineWidth, 1, std::max(1, fullWidth));
}

int FitCurveIndex(const std::vector<CDataItem*>& items, const CDataItem* chosen) {
  if (chosen == nullptr) return -1;
  const auto it = std::find(items.begin(), items.end(), chosen);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}
