// Numeric work on a pair of data columns (x, y) over a range of rows: the
// curve-fitting driver over the fifteen fit models of fit/FitModel.h, the
// area between the y curve and the x axis, and the minimum, maximum and mean
// of y. Formula derivatives, the chart's fits and info windows and the
// spirometer call these. Window-free.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataItem;

// Fits model `kind` (0 to 14) to rows first .. first + count - 1 of x and y.
// `param` is the polynomial degree for kind 3 and the exponent n for kinds 5
// and 8. Rows with a missing x or y (not below 1e308) are skipped, and so
// are rows the model cannot use (the logarithmic models need positive
// values). coeffs receives A, B, C, ... and must hold
// GetFitParamCount(kind, param) doubles and at least three (kinds 0 and 5
// to 7 also set coefficient 1 to 0, kind 8 sets coefficient 2 to B). On
// failure returns FALSE, coeffs is left as it was and `error`, when given,
// receives the text to show (string 405 for an unknown kind, 403 otherwise).
BOOL CurveFit(CDataItem* x, CDataItem* y, int first, int count,
              double* coeffs, int kind, double param, std::string* error);

// The slope B of CurveFit kind 1 over rows first .. first + count - 1 (at
// most three rows are read), without CurveFit's general path: what a
// derivative column takes at every row. 1e308 when the fit fails.
double LineSlope(CDataItem* x, CDataItem* y, int first, int count);

// Area between the y curve and the x axis over rows first .. last, areas
// below and above the axis both counted positive. first == last means the
// whole common range of both columns; the resolved range is written back.
// Rows with a missing x or y are skipped (the neighbouring present rows form
// the step).
double CalcArea(CDataItem* x, CDataItem* y, int& first, int& last);

// Minimum and maximum of y (their rows in minIndex and maxIndex, ties keep
// the earlier row) and the mean of y (also in mean2; reserved is set to 0)
// over rows first .. last; first == last means the whole common range,
// written back. Rows with a missing x or y are skipped. Returns FALSE when
// the range holds no row with both values (the outputs other than the range
// are then untouched).
BOOL CalcStatistics(CDataItem* x, CDataItem* y, int& first, int& last,
                    int& minIndex, int& maxIndex, double& mean, double& mean2,
                    double& reserved);
