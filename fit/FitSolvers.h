// Least-squares solvers behind the curve fits: a linear solver, polynomial
// least squares with and without a constant term, the proportional fit, the
// sine fit and the exponential-with-offset fit. Window-free, no allocation
// in the polynomial solvers.
//
// X and Y are point arrays; a solver reads elements 0 to n - 1 of each and
// raises CInvalidArgException when an array holds fewer than n elements.
// Coefficient arrays are indexed from 0: element 0 is A (or c0), 1 is B ...
#pragma once
#include <vector>

#include "platform/afx/WinTypes.h"

using FitPoints = std::vector<double>;

// Rows of the matrix handed to SolveLinearSystem: n is at most this.
constexpr int FIT_MAX_TERMS = 100;

// Solves M.c = b for n unknowns by Gauss-Jordan elimination with column
// pivoting. M (rows of 100 doubles) is destroyed; b holds the right-hand side
// on entry and the solution on return; work holds n ints. A pivot whose
// magnitude is not above max(tol, 1e-8) makes the system singular: -1, b then
// holds no solution. Returns 0 when solved.
int SolveLinearSystem(double (*M)[FIT_MAX_TERMS], int n, double* b, int* work,
                      double tol);

// Least-squares polynomial c0 + c1 x + ... + c(m-1) x^(m-1), m at most 100.
// Returns -2 when n < m, -1 when the system is singular (also for m outside
// 1 to 100), 0 with c0 .. c(m-1) in coeffs. coeffs is written only on 0.
int PolyFit(const FitPoints& X, const FitPoints& Y, int m, int n,
            double* coeffs);
// PolyFit with two terms on plain arrays of n points: the line of the
// derivative columns' two- and three-row windows, without a vector.
int LineFit(const double* X, const double* Y, int n, double* coeffs);
// The derivative columns' slopes for rows first .. end - 1 into out[row]:
// LineFit's slope through rows row - 1 .. row + 1 of X and Y (countX and
// countY values), rows 0 and 1 for row 0, the last two rows for the last
// row of both, over the rows whose values are present (below `missing` and
// finite); `missing` where that leaves no line or the row has no window.
void DerivativeSlopes(const double* X, int countX, const double* Y, int countY, int first,
                      int end, double* out, double missing);
// The same polynomial with c0 fixed at 0 (coeffs[0] = 0).
int PolyFitNoConstant(const FitPoints& X, const FitPoints& Y, int m, int n,
                      double* coeffs);
// y = B x through the origin: coeffs[0] = 0, coeffs[1] = B.
int ProportionalFit(const FitPoints& X, const FitPoints& Y, int n,
                    double* coeffs);

// v[i] = std::pow(v[i], e) for the n values (1.0 / std::pow(v[i], e) with
// `reciprocal`), to within a few units in the last place of the library's
// power where x and the power are positive normal numbers: about |e| + 1
// for whole and half-whole e up to 8.5, about |e ln x| for others.
// Elsewhere (0, negative x, overflow, NaN) the library's power.
void PowerInPlace(double* v, int n, double e, bool reciprocal);
// Whether each of the n values is a number above minus infinity and below
// `limit` (one pass, four at a time).
BOOL AllNumbersBelow(const double* v, int n, double limit);

// y = A sin(B x + C) + D; coeffs[0..3] receive A, B, C, D, with B >= 0 and
// C in (-pi, pi]. FALSE for fewer than 4 points, all x equal, or when no
// frequency or phase estimate exists; constant data gives A = B = C = 0 and
// D the constant. The coefficients are the least-squares ones, found from
// SineEstimate's. `startSsr` (may be null) receives the sum of squared
// residuals of the coefficients the least-squares search started from, NaN
// where no search ran (the result is then the estimate).
BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs, double* startSsr);
BOOL SineFit(const FitPoints& X, const FitPoints& Y, int n, double* coeffs);

// y = A exp(-B x) + C with the data on either side of the offset C;
// coeffs[0..2] receive A, B, C. Reorders both arrays by x. FALSE for fewer
// than 4 points, all x equal, or when the estimates find nothing to work
// with. The coefficients are the least-squares ones, found from
// ExponentialEstimate's; `startSsr` as SineFit's.
BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs, double* startSsr);
BOOL ExponentialFit(FitPoints& X, FitPoints& Y, int n, double* coeffs);

// The first estimates the two fits start from (and whose failures are
// theirs). SineEstimate: the frequency from arcsines of neighbours, the
// phase that best matches all points, amplitude and middle by a line.
// ExponentialEstimate: the offset from slope ratios, moved out of the data
// and refined by how evenly (y - offset) grows, then a line through the
// logarithms; it reorders both arrays by x.
BOOL SineEstimate(const FitPoints& X, const FitPoints& Y, int n, double* coeffs);
// SineEstimate computing every phase candidate's distance sums, where
// SineEstimate computes only those of the candidates that can have the
// least (and falls back to this where its bounds do not reach): the same
// result, bit for bit. For the tests that hold the two together.
BOOL SineEstimateAllCandidates(const FitPoints& X, const FitPoints& Y, int n, double* coeffs);
// SineEstimate's verdict and frequency without its phase search (most of
// its time): FALSE where SineEstimate is FALSE, else omega = |coeffs[1]|
// of SineEstimate (0 for constant data). The sine fit starts from that
// frequency and needs the rest of the estimate only where it keeps it.
BOOL SineEstimateFrequency(const FitPoints& X, const FitPoints& Y, int n, double& omega);
BOOL ExponentialEstimate(FitPoints& X, FitPoints& Y, int n, double* coeffs);

// Helpers of ExponentialEstimate, exposed for their tests.
//
// Orders the first n points by x ascending, exactly as a selection sort that
// swaps in the first of equal smallest x would (so equal x keep that sort's
// order), without its quadratic time.
void SortByX(FitPoints& X, FitPoints& Y, int n);
// First estimates of y = a exp(g x) + c: coeffs[0] = a, coeffs[1] = g,
// coeffs[2] = c, and the mean step of y between neighbours.
BOOL EstimateExponential(const FitPoints& X, const FitPoints& Y, int n,
                         double* coeffs, double& step);
// FALSE when s lies between the y values of some neighbours (bounds
// included), that is within [min y, max y]; TRUE otherwise.
BOOL IsOutsideRange(const FitPoints& Y, int n, double s);
// How far the local growth factors of (y - s) between neighbours stray from
// the overall one: 0 when s is the offset of an exact exponential.
double GrowthSpread(const FitPoints& X, const FitPoints& Y, int n, double s);
