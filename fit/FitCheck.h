// Whether the result of a nonlinear fit can stand. The least-squares
// search of these models can run off to coefficients the data cannot give
// (a sine whose amplitude is free because it is 0 at every point, an
// exponential whose rate goes to 0 while its levels cancel at 1e15), and
// the closed-form fits on logarithms can give a factor below the smallest
// double. Such a result is refused rather than drawn.
#pragma once
#include "fit/FitSolvers.h"

// The kinds whose coefficients do not enter the model linearly: the power
// law, the logarithms, the exponentials and the sine (4, 9 to 14).
BOOL IsNonlinearFitKind(int kind);

// Whether the coefficients A, B, ... of nonlinear kind `kind` describe the
// n points X, Y the fit was made on (for the kinds fitted on logarithms,
// the points as transformed: ln x and ln y for the power law, ln x or
// log10 x for the logarithms, log10 y for 10^(Bx)); the check is made
// there, in the space the least squares worked in. The curve is taken as it
// is drawn, its coefficients written with seven significant digits as the
// curve's formula writes them. FALSE when
// - a coefficient, or the curve at a point or anywhere over the points' x
//   range, has no finite value;
// - its squared error over the points is more than that of the point the
//   fit started from (`startSsr`, or the coefficients themselves where it
//   is NaN) by more than a thousandth of the data's span at each point;
// - the curve over the points' x range leaves the data's range widened by
//   its span on either side, or the sine's amplitude or middle, or an
//   exponential's asymptote, lies more than a thousand spans from the data.
BOOL IsFitResultSound(int kind, const FitPoints& X, const FitPoints& Y, int n, const double* coeffs,
                      double startSsr);
