#include "fit/FitCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "fit/FitModel.h"
#include "platform/afx/Format.h"

namespace {

// Points sampled between the data's first and last x, as many as the
// chart draws a fitted curve with.
constexpr int kSamples = 1024;
// How far from the data a level of the model (the sine's amplitude and
// middle, an exponential's asymptote) may lie, in spans of the data.
constexpr double kLevelSpans = 1000.0;

// A coefficient as the curve's formula writes it ("%e") and the formula
// engine reads it back.
double AsDrawn(double v) {
  const std::string text = FormatString("%e", v);
  double value = std::nan("");
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The model at X in the space its points are in: for the kinds fitted on
// logarithms a line in the transformed x (its value the transformed y).
double ValueAt(int kind, const double* k, double X) {
  switch (kind) {
    case FIT_POWER: return std::log(k[0]) + k[1] * X;             // ln y over ln x
    case FIT_NATURAL_LOG: return k[0] * (std::log(k[1]) + X);     // y over ln x
    case FIT_EXP10: return std::log10(k[0]) + k[1] * X;           // log10 y over x
    case FIT_LOG10: return k[0] * (std::log10(k[1]) + X);         // y over log10 x
    case FIT_EXP_DECAY: return k[0] * std::exp(-k[1] * X) + k[2];
    case FIT_EXP_RISE: return k[0] * (1.0 - std::exp(-k[1] * X)) + k[2];
    case FIT_SINE: return k[0] * std::sin(k[1] * X + k[2]) + k[3];
    default: return std::nan("");
  }
}

}  // namespace

BOOL IsNonlinearFitKind(int kind) {
  return kind == FIT_POWER || (kind >= FIT_NATURAL_LOG && kind <= FIT_SINE) ? TRUE : FALSE;
}

BOOL IsFitResultSound(int kind, const FitPoints& X, const FitPoints& Y, int n, const double* coeffs,
                      double startSsr) {
  if (!IsNonlinearFitKind(kind) || n <= 0) return FALSE;
  const int params = GetFitParamCount(kind, 0.0);
  double drawn[4];
  for (int i = 0; i < params; ++i) {
    drawn[i] = AsDrawn(coeffs[i]);
    if (!std::isfinite(coeffs[i]) || !std::isfinite(drawn[i])) return FALSE;
  }

  double xmin = X[0], xmax = X[0], ymin = Y[0], ymax = Y[0], largest = 0.0;
  for (int i = 0; i < n; ++i) {
    xmin = std::min(xmin, X[i]);
    xmax = std::max(xmax, X[i]);
    ymin = std::min(ymin, Y[i]);
    ymax = std::max(ymax, Y[i]);
    largest = std::max(largest, std::fabs(Y[i]));
  }
  const double span = ymax - ymin;
  // Constant data has no span: its own size then (seven digits of it are
  // what the curve can draw).
  const double margin = std::max(span, 1e-6 * largest);
  const double slack = std::max(1e-3 * span, 1e-6 * largest);
  const auto inBand = [&](double v, double spans) {
    return v >= ymin - spans * margin && v <= ymax + spans * margin;
  };

  double drawnSsr = 0.0, exactSsr = 0.0;
  const bool needExact = !std::isfinite(startSsr);
  for (int i = 0; i < n; ++i) {
    const double f = ValueAt(kind, drawn, X[i]);
    if (!std::isfinite(f) || !inBand(f, 1.0)) return FALSE;
    drawnSsr += (Y[i] - f) * (Y[i] - f);
    if (needExact) {
      const double e = ValueAt(kind, coeffs, X[i]) - Y[i];
      exactSsr += e * e;
    }
  }
  const double start = needExact ? exactSsr : startSsr;
  if (!std::isfinite(drawnSsr) || !(drawnSsr <= start + n * slack * slack)) return FALSE;

  for (int i = 0; i < kSamples; ++i) {
    const double x = xmin + (xmax - xmin) * i / (kSamples - 1);
    const double f = ValueAt(kind, drawn, x);
    if (!std::isfinite(f) || !inBand(f, 1.0)) return FALSE;
  }

  switch (kind) {
    case FIT_SINE:
      return std::fabs(coeffs[0]) <= kLevelSpans * margin && inBand(coeffs[3], kLevelSpans) ? TRUE : FALSE;
    case FIT_EXP_DECAY:  // A exp(-Bx) + C tends to C
      return inBand(coeffs[2], kLevelSpans) ? TRUE : FALSE;
    case FIT_EXP_RISE:  // A (1 - exp(-Bx)) + C tends to A + C
      return inBand(coeffs[0] + coeffs[2], kLevelSpans) ? TRUE : FALSE;
    default:
      return TRUE;
  }
}
