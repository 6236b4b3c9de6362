// The transform of x that the power models fit on, four values at a time
// through the lane kernels, and the check of the values a fit collects.
#include <cmath>
#include <cstring>

#include "fit/FitLanes.h"
#include "fit/FitSolvers.h"

using namespace fitlanes;

namespace {

// x^k for a whole k from 1 to kMostWhole by squaring, in every lane.
[[gnu::always_inline]] inline Quad WholePower(Quad x, int k) {
  Quad result = SplatQuad(1.0), square = x;
  bool first = true;
  for (; k > 0; k >>= 1) {
    if (k & 1) {
      result = first ? square : result * square;
      first = false;
    }
    if (k > 1) square = square * square;
  }
  return result;
}

// The square root of every lane (each correctly rounded).
[[gnu::always_inline]] inline Quad RootQuad(Quad a) {
  Quad r;
  for (int j = 0; j < 4; ++j) r[j] = std::sqrt(a[j]);
  return r;
}

// Every lane a positive normal number, where a power by products and a
// root is plain (0, negative values, infinities and subnormal numbers have
// the library's special cases).
[[gnu::always_inline]] inline bool AllPositiveNormal(Quad a) {
  QuadMask bits;
  std::memcpy(&bits, &a, sizeof bits);
  const QuadMask exponent = bits >> 52;  // the sign bit makes it negative
  const QuadMask ok = (exponent >= 1) & (exponent <= 2046);
  return (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
}

// Results inside these bounds are normal numbers whichever way they were
// computed; beyond them the library's power decides overflow and
// underflow.
constexpr double kPlainLow = 1e-300, kPlainHigh = 1e300;
// Whole parts of half-whole exponents taken by products (each product
// adds about half a unit in the last place to the error).
constexpr int kMostWhole = 8;


// The results four values at a time where `lanes` computes them (FALSE
// for a lane it cannot take) and they lie inside the plain bounds, the
// others by the library (1.0 / std::pow with `reciprocal`). One loop for
// each way of computing them, so that nothing is decided per value.
template <class Lanes>
[[gnu::always_inline]] inline void PowerLoop(double* v, int n, double e, bool reciprocal,
                                             Lanes lanes) {
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad p;
    if (lanes(LoadQuad(v + i), p)) {
      const QuadMask plain = (p > kPlainLow) & (p < kPlainHigh);
      if ((plain[0] & plain[1] & plain[2] & plain[3]) != 0) {
        std::memcpy(v + i, &p, sizeof p);
        continue;
      }
    }
    for (int j = i; j < i + 4; ++j) v[j] = reciprocal ? 1.0 / std::pow(v[j], e) : std::pow(v[j], e);
  }
  for (; i < n; ++i) v[i] = reciprocal ? 1.0 / std::pow(v[i], e) : std::pow(v[i], e);
}

}  // namespace

VANTREL_WIDE_VECTORS void PowerInPlace(double* v, int n, double e, bool reciprocal) {
  // The library's power of every value was most of the power models'
  // time. Exponents that are whole or half-whole numbers (2, 1.5, 0.5,
  // -2.5: the usual ones of a lab) up to 8.5 are products of the value and
  // its root, within about |e| + 1 units in the last place; any other one is
  // exp(e ln x), four at a time through the lane kernels (within about
  // |e ln x| units). 0, negative values, infinities, NaN and results near
  // the limits of the doubles go to the library, which knows their
  // special cases. (The plain bounds hold a power and its reciprocal alike.)
  const double twice = 2.0 * e;
  const bool halves = twice == std::floor(twice) && std::fabs(twice) <= 2 * kMostWhole + 1 && e != 0.0;
  if (!halves) {
    const Quad exponent = SplatQuad(e);
    PowerLoop(v, n, e, reciprocal, [exponent, reciprocal](Quad x, Quad& p) {
      Quad l;
      if (!LogQuad(x, l) || !ExpQuad(exponent * l, p)) return false;
      if (reciprocal) p = 1.0 / p;
      return true;
    });
    return;
  }
  const int whole = static_cast<int>(std::floor(std::fabs(e)));
  const bool root = std::fabs(e) - whole != 0.0;
  // x^-e is 1 / x^e: its reciprocal is x^e itself.
  const bool divide = (e < 0.0) != reciprocal;
  PowerLoop(v, n, e, reciprocal, [whole, root, divide](Quad x, Quad& p) {
    if (!AllPositiveNormal(x)) return false;
    p = WholePower(x, whole);
    if (root) p *= RootQuad(x);
    if (divide) p = 1.0 / p;
    return true;
  });
}

VANTREL_WIDE_VECTORS BOOL AllNumbersBelow(const double* v, int n, double limit) {
  QuadMask all = {-1, -1, -1, -1};
  int i = 0;
  for (; i + 3 < n; i += 4) {
    const Quad a = LoadQuad(v + i);
    all &= (a < limit) & (a > -HUGE_VAL);  // NaN fails both
  }
  bool ok = (all[0] & all[1] & all[2] & all[3]) != 0;
  for (; i < n; ++i) ok &= v[i] < limit && v[i] > -HUGE_VAL;
  return ok ? TRUE : FALSE;
}
