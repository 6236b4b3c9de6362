// The lane kernels of the sine and exponential fits: sine and cosine
// together, exp and log, for one point or four at a time (GCC's vector
// extension). Internal to fit (FitRefine.cpp,
// FitExponentialEstimate.cpp).
#pragma once
#include <bit>
#include <cmath>
#include <cstring>

#include "fit/FitShared.h"

namespace fitlanes {

using fitshared::kHalfPiHigh;
using fitshared::kHalfPiLow;
using fitshared::kTwoOverPi;
using fitshared::RoundToInteger;

// Sine and cosine together for the sine refinement's passes over the
// points, to within about one unit in the last place of the library's with
// a third fewer instructions than its sin and cos (those passes are half
// the sine fit's time). Arguments beyond the plain range go to the
// library. (The sine estimate keeps the library's functions: its results
// decide the fit's failures.)

// sin r and cos r for |r| <= pi/4 by their Taylor series, whose next terms
// are below 1e-19 there; one point (double) or four (Quad), the same
// operations in each lane.
template <class T>
[[gnu::always_inline]] inline void SinCosNear(T r, T& sr, T& cr) {
  const T r2 = r * r;
  sr =
      r + r * r2 *
              (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
              r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800 + r2 * (-1.0 / 1307674368000 +
              r2 * (1.0 / 355687428096000))))))));
  cr =
      1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 +
              r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200 +
              r2 * (1.0 / 20922789888000))))))));
}

inline void SinCos(double a, double& s, double& c) {
  if (!(std::fabs(a) < 1e6)) {
    s = std::sin(a);
    c = std::cos(a);
    return;
  }
  // r = a - k pi/2, |r| <= pi/4.
  const double k = RoundToInteger(a * kTwoOverPi);
  const double r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
  double sr, cr;
  SinCosNear(r, sr, cr);
  switch (static_cast<long long>(k) & 3) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
  }
}

// Four doubles (GCC's vector extension) for the sine refinement's passes.
// Processors with 256-bit vectors take them in one instruction, others in
// two: the operations are the same lane by lane (no fused multiply-add on
// either), so the sums, kept per lane, are the same on every processor.
typedef double Quad __attribute__((vector_size(32)));
typedef long long QuadMask __attribute__((vector_size(32)));

// The helpers below are always inlined, so how a 256-bit value would be
// passed between functions of the two builds never arises.
#pragma GCC diagnostic ignored "-Wpsabi"
// (Not under the thread sanitizer: the chooser between the two builds runs
// while the program is loaded, before that runtime is ready, and crashes.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VANTREL_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VANTREL_WIDE_VECTORS
#endif

[[gnu::always_inline]] inline Quad LoadQuad(const double* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline Quad SplatQuad(double v) { return Quad{v, v, v, v}; }

[[gnu::always_inline]] inline Quad AbsQuad(Quad a) {
  QuadMask bits;
  std::memcpy(&bits, &a, sizeof a);
  bits &= 0x7fffffffffffffffLL;
  std::memcpy(&a, &bits, sizeof a);
  return a;
}

// Every lane's magnitude below `limit` (FALSE for NaN).
[[gnu::always_inline]] inline bool AllBelow(Quad a, double limit) {
  QuadMask bits;
  std::memcpy(&bits, &a, sizeof a);
  bits &= 0x7fffffffffffffffLL;
  Quad magnitude;
  std::memcpy(&magnitude, &bits, sizeof magnitude);
  const QuadMask below = magnitude < limit;
  return below[0] & below[1] & below[2] & below[3];
}

// k = a * factor rounded to the nearest integer (as RoundToInteger); the
// shifted sum returned holds k in its low bits.
[[gnu::always_inline]] inline Quad NearestMultiple(Quad a, double factor, Quad& k) {
  constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
  const Quad shifted = a * factor + kShifter;
  k = shifted - kShifter;
  return shifted;
}

// SinCos in all four lanes (as SinCos). FALSE (nothing written) when a
// lane needs the library.
[[gnu::always_inline]] inline bool SinCosQuad(Quad a, Quad& s, Quad& c) {
  if (!AllBelow(a, 1e6)) return false;
  Quad k;
  const Quad shifted = NearestMultiple(a, kTwoOverPi, k);
  const Quad r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
  Quad sr, cr;
  SinCosNear(r, sr, cr);
  // The quadrant is k's low bits, which the shifted sum holds.
  QuadMask q;
  std::memcpy(&q, &shifted, sizeof q);
  const QuadMask swap = (q & 1) != 0;           // quadrants 1 and 3
  const QuadMask negateS = (q & 2) != 0;        // quadrants 2 and 3
  const QuadMask negateC = ((q + 1) & 2) != 0;  // quadrants 1 and 2
  const Quad sv = swap ? cr : sr;
  const Quad cv = swap ? sr : cr;
  s = negateS ? -sv : sv;
  c = negateC ? -cv : cv;
  return true;
}

// exp in all four lanes, to within about two units in the last place of
// the library's: a = k ln2 + r with |r| <= ln2 / 2 (ln 2 in two parts, the
// first short enough that k times it is exact), the Taylor series of exp r
// to r^14 (the next term is below 1e-17 there) and 2^k from k's bits. FALSE
// (nothing written) when a lane is beyond +-700 or not a number, where the
// library's exp knows better.
[[gnu::always_inline]] inline bool ExpQuad(Quad a, Quad& e) {
  if (!AllBelow(a, 700.0)) return false;
  Quad k;
  const Quad shifted = NearestMultiple(a, 1.44269504088896338700, k);
  const Quad r = (a - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;
  // exp r = 1 + (r + r^2 T), T = 1/2! + r/3! + ... + r^12/14! in pairs of
  // terms joined by r^2, r^4 and r^8 (Estrin's scheme): a third of the
  // dependent steps of one product and sum a term, which bounded the
  // passes (four lanes of a dozen steps each waiting for the last).
  const Quad r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const Quad t01 = (1.0 / 2) + r * (1.0 / 6), t23 = (1.0 / 24) + r * (1.0 / 120);
  const Quad t45 = (1.0 / 720) + r * (1.0 / 5040), t67 = (1.0 / 40320) + r * (1.0 / 362880);
  const Quad t89 = (1.0 / 3628800) + r * (1.0 / 39916800);
  const Quad t1011 = (1.0 / 479001600) + r * (1.0 / 6227020800);
  const Quad t03 = t01 + r2 * t23, t47 = t45 + r2 * t67;
  const Quad t811 = t89 + r2 * t1011, t12 = SplatQuad(1.0 / 87178291200);
  const Quad T = (t03 + r4 * t47) + r8 * (t811 + r4 * t12);
  const Quad poly = 1.0 + (r + r2 * T);
  // 2^k: the shifted sum's low bits are k; moved into the exponent field.
  QuadMask scaleBits;
  std::memcpy(&scaleBits, &shifted, sizeof scaleBits);
  scaleBits = (scaleBits + 1023) << 52;
  Quad scale;
  std::memcpy(&scale, &scaleBits, sizeof scale);
  e = poly * scale;
  return true;
}

// ln in all four lanes, to within about one unit in the last place of the
// library's: a = 2^k m with m in [sqrt(1/2), sqrt(2)), f = m - 1 (exact),
// s = f / (2 + f) and ln m = 2 atanh s = f - (f^2/2 - s (f^2/2 + R)) with
// R = 2 s^2/3 + 2 s^4/5 + ... to s^22 (the next term is below 1e-18 of
// the result there), and k ln 2 in the two parts ExpQuad takes. FALSE
// (nothing written) when a lane is not a positive normal finite number,
// where the library's log knows better.
[[gnu::always_inline]] inline bool LogQuad(Quad a, Quad& l) {
  QuadMask bits;
  std::memcpy(&bits, &a, sizeof bits);
  const QuadMask exponent = bits >> 52;  // the sign bit makes it negative
  const QuadMask ok = (exponent >= 1) & (exponent <= 2046);
  if (!(ok[0] & ok[1] & ok[2] & ok[3])) return false;
  QuadMask mantissaBits = (bits & ((1LL << 52) - 1)) | (1023LL << 52);
  Quad m;
  std::memcpy(&m, &mantissaBits, sizeof m);  // in [1, 2)
  const QuadMask high = m > 1.41421356237309504880;
  m = high ? m * 0.5 : m;  // exact
  // k as a double from its bits: added to those of 1.5 * 2^52, whose
  // last bits it becomes (processors without 256-bit vectors convert
  // 64-bit integers one at a time).
  constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
  QuadMask kBits = exponent - 1023 + (high & 1);
  kBits += std::bit_cast<long long>(kShifter);
  Quad kd;
  std::memcpy(&kd, &kBits, sizeof kd);
  kd -= kShifter;
  const Quad f = m - 1.0;
  const Quad hfsq = 0.5 * f * f;
  const Quad s = f / (2.0 + f);
  const Quad z = s * s;
  // R / z = 2/3 + 2 z/5 + ... + 2 z^10/23 in pairs of terms joined by z^2,
  // z^4 and z^8 (as ExpQuad's series).
  const Quad z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const Quad q01 = (2.0 / 3) + z * (2.0 / 5), q23 = (2.0 / 7) + z * (2.0 / 9);
  const Quad q45 = (2.0 / 11) + z * (2.0 / 13), q67 = (2.0 / 15) + z * (2.0 / 17);
  const Quad q89 = (2.0 / 19) + z * (2.0 / 21), q10 = SplatQuad(2.0 / 23);
  const Quad poly = ((q01 + z2 * q23) + z4 * (q45 + z2 * q67)) + z8 * (q89 + z2 * q10);
  const Quad R = poly * z;
  l = kd * 6.93147180369123816490e-01 +
      (f - (hfsq - (s * (hfsq + R) + kd * 1.90821492927058770002e-10)));
  return true;
}

}  // namespace fitlanes
