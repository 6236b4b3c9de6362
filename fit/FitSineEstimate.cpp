// The sine fit's first estimate (SineEstimate) with the stable radix
// sorts it orders its values and phase candidates by.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "fit/FitShared.h"
#include "fit/FitSolvers.h"

using namespace fitshared;

namespace {

// Sort keys of doubles: unsigned integers in the order of the numbers
// (negative numbers' bits reversed, positive ones' sign bit set).
inline std::uint64_t OrderKey(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}
inline double FromOrderKey(std::uint64_t key) {
  return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// Stable least-significant-digit radix sort of keys with their payloads.
// The order is the comparison sort's, equal keys in their first order, in
// linear time: at 40000 points the sorts were a third of the sine estimate.
// The keys are sorted by their high 32 bits first (3 passes of 11 bits);
// the runs that share those bits (rare but for clustered values) are then
// put in order by the low bits, short ones by insertion, long ones by the
// same passes over the low 32 bits. Passes where every key has the same
// digit are skipped. A stable sort by the high half and then, within equal
// high halves, by the low half is the stable sort by the whole key.
template <bool kPayload>
void RadixPasses(std::uint64_t* keys, int* payload, std::uint64_t* keys2, int* payload2,
                 std::size_t n, int lowBit, std::vector<std::uint32_t>& histogram) {
  constexpr int kBits = 11;
  constexpr int kDigits = 3;  // 32 bits
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  histogram.assign(kDigits * kBuckets, 0);
  std::uint32_t* counts = histogram.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Only the 32 bits these passes sort: the bit above them once went into
    // the last digit's count, and with it set, a run of keys sharing their
    // high bits came out with keys lost and others doubled.
    const std::uint64_t k = (keys[i] >> lowBit) & 0xffffffffu;
#pragma GCC unroll 3
    for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((k >> (d * kBits)) & (kBuckets - 1))];
  }
  // The passes alternate between the two buffers; an odd number of them
  // leaves the result in the second, copied back at the end.
  bool inSecond = false;
  for (int d = 0; d < kDigits; ++d) {
    const int shift = lowBit + d * kBits;
    const std::uint64_t mask = d == kDigits - 1 ? (std::uint64_t{1} << (32 - 2 * kBits)) - 1 : kBuckets - 1;
    std::uint32_t* count = counts + d * kBuckets;
    std::uint64_t* from = inSecond ? keys2 : keys;
    std::uint64_t* to = inSecond ? keys : keys2;
    int* pfrom = inSecond ? payload2 : payload;
    int* pto = inSecond ? payload : payload2;
    if (count[(from[0] >> shift) & mask] == n) continue;
    std::uint32_t at = 0;
    for (std::size_t b = 0; b <= mask; ++b) {
      const std::uint32_t here = count[b];
      count[b] = at;
      at += here;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t j = count[(from[i] >> shift) & mask]++;
      to[j] = from[i];
      if constexpr (kPayload) pto[j] = pfrom[i];
    }
    inSecond = !inSecond;
  }
  if (inSecond) {
    std::memcpy(keys, keys2, n * sizeof *keys);
    if constexpr (kPayload) std::memcpy(payload, payload2, n * sizeof *payload);
  }
}

template <bool kPayload>
void RadixSortKeys(std::vector<std::uint64_t>& keys, std::vector<int>& payload,
                   std::vector<std::uint64_t>& keys2, std::vector<int>& payload2,
                   std::vector<std::uint32_t>& histogram) {
  const std::size_t n = keys.size();
  if (n == 0) return;
  keys2.resize(n);
  if constexpr (kPayload) payload2.resize(n);
  int* pay = kPayload ? payload.data() : nullptr;
  int* pay2 = kPayload ? payload2.data() : nullptr;
  std::uint64_t* k = keys.data();
  RadixPasses<kPayload>(k, pay, keys2.data(), pay2, n, 32, histogram);
  constexpr std::size_t kInsertionRun = 32;
  for (std::size_t i = 0; i < n;) {
    const std::uint64_t high = k[i] >> 32;
    std::size_t j = i + 1;
    while (j < n && (k[j] >> 32) == high) ++j;
    if (j - i > kInsertionRun) {
      RadixPasses<kPayload>(k + i, kPayload ? pay + i : nullptr, keys2.data(),
                            kPayload ? pay2 : nullptr, j - i, 0, histogram);
    } else {
      for (std::size_t a = i + 1; a < j; ++a) {
        const std::uint64_t key = k[a];
        int value = 0;
        if constexpr (kPayload) value = pay[a];
        std::size_t b = a;
        for (; b > i && k[b - 1] > key; --b) {
          k[b] = k[b - 1];
          if constexpr (kPayload) pay[b] = pay[b - 1];
        }
        k[b] = key;
        if constexpr (kPayload) pay[b] = value;
      }
    }
    i = j;
  }
}

void RadixSort(std::vector<std::uint64_t>& keys, std::vector<int>& payload,
               std::vector<std::uint64_t>& keys2, std::vector<int>& payload2) {
  RadixSortKeys<true>(keys, payload, keys2, payload2, ThreadScratch().histogram);
}

// Sorts the values ascending as std::sort would (equal values being equal,
// their order does not show).
void SortValues(std::vector<double>& values, Scratch& scratch) {
  if (values.empty()) return;
  for (double v : values) {
    if (std::isnan(v)) {  // no order to speak of: leave it to std::sort
      std::sort(values.begin(), values.end());
      return;
    }
  }
  scratch.keys.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) scratch.keys[i] = OrderKey(values[i]);
  RadixSortKeys<false>(scratch.keys, scratch.order, scratch.keys2, scratch.order2,
                       scratch.histogram);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = FromOrderKey(scratch.keys[i]);
}

// Sorts (value, position) pairs of distinct positions, given in position
// order, by value and then position, as std::sort would. Values are
// finite; 0 and -0 are equal, as the comparison takes them.
void SortCandidates(std::vector<std::pair<double, int>>& pairs, Scratch& scratch) {
  const std::size_t n = pairs.size();
  if (n == 0) return;
  scratch.keys.resize(n);
  scratch.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = pairs[i].first == 0.0 ? 0.0 : pairs[i].first;
    scratch.keys[i] = OrderKey(v);
    scratch.order[i] = static_cast<int>(i);
  }
  RadixSort(scratch.keys, scratch.order, scratch.keys2, scratch.order2);
  // Back through a copy: the pairs are read in their old order.
  scratch.pairs2.assign(pairs.begin(), pairs.end());
  for (std::size_t i = 0; i < n; ++i) pairs[i] = scratch.pairs2[scratch.order[i]];
}

// The candidate phi with the smallest sum of |phi - r| over a set of
// references (sorted), the first in candidate order among equal sums. The plain
// double loop is quadratic; here the references are sorted, the candidates
// visited in ascending order (each with its position in candidate order),
// and the references below each one accumulated as the sweep passes them,
// so that every sum is k phi - (sum below) + (sum above) - (n - k) phi.
// Sums are kept in long double so that they stay the plain loop's to
// rounding.
double BestByDistanceSum(const std::vector<double>& refs,
                         const std::vector<std::pair<double, int>>& ascending,
                         long double& bestSum) {
  long double total = 0.0L;
  for (double r : refs) total += r;
  // Signed counts: they convert to long double in one instruction.
  long long below = 0;
  long double sumBelow = 0.0L;
  const long long n = static_cast<long long>(refs.size());
  const double* ref = refs.data();
  double best = 0.0;
  int bestIndex = -1;
  for (const auto& [phi, index] : ascending) {
    while (below < n && ref[below] <= phi) sumBelow += ref[below++];
    const long double p = phi;
    const long double sum = (p * static_cast<long double>(below) - sumBelow) +
                            ((total - sumBelow) - p * static_cast<long double>(n - below));
    if (bestIndex < 0 || sum < bestSum || (sum == bestSum && index < bestIndex)) {
      bestSum = sum;
      bestIndex = index;
      best = phi;
    }
  }
  return best;
}

// A phase candidate as the estimate computes it: FALSE where the angle's
// cosine is 0 or the result not a number (the candidate does not count).
inline bool PhaseCandidate(double uk, double angle, double& phi) {
  const double c = std::cos(angle);
  if (c == 0.0) return false;
  phi = uk - std::atan(std::sin(angle) / c);
  return std::isfinite(phi);
}

// Every candidate, sorted with its position in candidate order (the sweep's
// input). FALSE when there is none.
bool AllPhaseCandidates(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                        Scratch& scratch) {
  std::vector<std::pair<double, int>>& ascending = scratch.candidates;
  ascending.clear();
  for (int k = 0; k < n; ++k) {
    double angle = omega * X[k];
    double c = std::cos(angle);
    if (c == 0.0) continue;
    double phi = u[k] - std::atan(std::sin(angle) / c);
    if (std::isfinite(phi)) ascending.push_back({phi, static_cast<int>(ascending.size())});
  }
  if (ascending.empty()) return false;
  SortCandidates(ascending, scratch);
  return true;
}

// The shortcut below computes only the candidates that can have the least
// sum. Its bounds:
// - a candidate u - atan(sin a / cos a) equals u - (a - q pi), q the integer
//   nearest a / pi, to within a few units in the last place of pi (the
//   library's sin, cos and atan are within one); kNearError allows six
//   times that. Near a = pi/2 + q pi the two can differ by pi: there every
//   candidate is computed.
// - arguments up to kNearArgument keep q pi exact to the last bits (pi in
//   two parts, the first of 33 bits times q below 2^19).
constexpr double kNearError = 1e-14;
constexpr double kNearArgument = 1e6;
constexpr double kPoleMargin = 1e-6;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPiHigh = 2.0 * kHalfPiHigh;
constexpr double kPiLow = 2.0 * kHalfPiLow;
constexpr double kInversePi = 0.5 * kTwoOverPi;

// The candidates' values to within kNearError, NaN where only computing
// them tells. FALSE when an argument is beyond the bound's reach.
bool NearPhaseCandidates(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                         std::vector<double>& near) {
  near.resize(n);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  bool inReach = true;
  for (int k = 0; k < n; ++k) {
    const double a = omega * X[k];
    inReach &= std::fabs(a) < kNearArgument;
    const double q = RoundToInteger(a * kInversePi);
    const double r = (a - q * kPiHigh) - q * kPiLow;
    near[k] = std::fabs(r) < kPi * 0.5 - kPoleMargin ? u[k] - r : nan;
  }
  return inReach;
}

// The least distance sum over the sorted references, as the sweep finds it,
// from the candidates that can have it. The sum is convex in phi with a
// slope of at least 1 outside the references' median interval, and the
// computed sums are within `bound` of it. So a candidate more than 2 bound
// below one that lies surely below the median interval has the larger sum
// (and likewise above), and only the candidates between the nearest sure
// ones on either side, with that margin, can win. FALSE when they are too
// many for the shortcut to pay (clustered candidates) or none counts: the
// caller sweeps all of them.
bool BestByDistanceSumNear(const std::vector<double>& refs, const std::vector<double>& near,
                           const std::vector<double>& u, const FitPoints& X, double omega,
                           double& best, long double& bestSum, Scratch& scratch) {
  const std::size_t n = refs.size();
  const double lowMedian = refs[(n - 1) / 2], highMedian = refs[n / 2];
  // Every computed sum is within `bound` of the exact one: the running sums
  // (each addition rounds by 2^-64 of a value below q) and six operations
  // on values below q + pi n.
  double absSum = 0.0;
  for (double r : refs) absSum += std::fabs(r);
  const double q = absSum * 1.001 + 1.0;
  const double bound = (2.0 * static_cast<double>(n) + 16.0) * 0x1p-64 *
                       (q + kPi * 1.001 * static_cast<double>(n));
  const double margin = 8.0 * bound;

  double sureLow = -HUGE_VAL, sureHigh = HUGE_VAL;
  for (double v : near) {  // NaN takes no part
    const bool below = v + kNearError < lowMedian;
    const bool above = v - kNearError > highMedian;
    sureLow = below && v - kNearError > sureLow ? v - kNearError : sureLow;
    sureHigh = above && v + kNearError < sureHigh ? v + kNearError : sureHigh;
  }
  const double from = sureLow - margin, to = sureHigh + margin;
  std::vector<int>& checked = scratch.checked;
  checked.clear();
  const std::size_t most = 64 + n / 16;
  for (std::size_t k = 0; k < near.size(); ++k) {
    const double v = near[k];
    if (std::isnan(v) || (v + kNearError >= from && v - kNearError <= to)) {
      if (checked.size() == most) return false;
      checked.push_back(static_cast<int>(k));
    }
  }

  // The chosen candidates with how many references lie at or below each,
  // in that order, so that one pass of the running sum serves them all.
  struct Pick {
    std::size_t below;
    int index;
    double phi;
    long double sumBelow;
  };
  std::vector<std::pair<double, int>>& values = scratch.candidates;
  values.clear();
  for (int k : checked) {
    double phi = 0.0;
    if (PhaseCandidate(u[k], omega * X[k], phi)) values.push_back({phi, k});
  }
  if (values.empty()) return false;
  std::vector<Pick> picks;
  picks.reserve(values.size());
  for (const auto& [phi, k] : values) {
    const auto at = std::upper_bound(refs.begin(), refs.end(), phi);
    picks.push_back({static_cast<std::size_t>(at - refs.begin()), k, phi, 0.0L});
  }
  std::sort(picks.begin(), picks.end(),
            [](const Pick& a, const Pick& b) { return a.below < b.below; });
  // The running sum in reference order, as the sweep accumulates it.
  long double sum = 0.0L;
  std::size_t m = 0;
  for (Pick& pick : picks) {
    while (m < pick.below) sum += refs[m++];
    pick.sumBelow = sum;
  }
  while (m < n) sum += refs[m++];
  const long double total = sum;
  const long long count = static_cast<long long>(n);
  int bestIndex = -1;
  for (const Pick& pick : picks) {
    const long long below = static_cast<long long>(pick.below);
    const long double p = pick.phi;
    const long double s = (p * static_cast<long double>(below) - pick.sumBelow) +
                          ((total - pick.sumBelow) - p * static_cast<long double>(count - below));
    if (bestIndex < 0 || s < bestSum || (s == bestSum && pick.index < bestIndex)) {
      bestSum = s;
      bestIndex = pick.index;
      best = pick.phi;
    }
  }
  return true;
}

// The estimate's two phase searches: for the references F1 = u - omega x
// and F2 = F1 - omega x, the candidate with the least distance sum and that
// sum. FALSE when there is no candidate. `refs` is a work buffer.
bool ChoosePhases(const std::vector<double>& u, const FitPoints& X, int n, double omega,
                  std::vector<double>& refs, double (&best)[2], long double (&sums)[2],
                  bool allCandidates, Scratch& scratch) {
  std::vector<double>& near = scratch.nearPhases;
  bool swept = false;
  auto fillRefs = [&](int which) {
    refs.resize(n);
    if (which == 0) {
      for (int m = 0; m < n; ++m) refs[m] = u[m] - omega * X[m];  // F1
    } else {
      for (int m = 0; m < n; ++m) refs[m] = (u[m] - omega * X[m]) - omega * X[m];  // F2
    }
  };
  const bool nearUsable = !allCandidates && NearPhaseCandidates(u, X, n, omega, near);
  for (int which = 0; which < 2; ++which) {
    fillRefs(which);
    SortValues(refs, scratch);
    if (nearUsable && !swept &&
        BestByDistanceSumNear(refs, near, u, X, omega, best[which], sums[which], scratch)) {
      continue;
    }
    if (!swept) {
      if (!AllPhaseCandidates(u, X, n, omega, scratch)) return false;
      swept = true;
    }
    best[which] = BestByDistanceSum(refs, scratch.candidates, sums[which]);
  }
  return true;
}

BOOL SineEstimateWith(const FitPoints& X, const FitPoints& Y, int n, double* coeffs,
                      bool allCandidates);

// What the estimate knows before its phase search: that it fails, that the
// data are constant (their level in `mid`), or the frequency `omega` (its
// sign still to be chosen) with the middle and half the spread of the
// values, the arcsines of the normalised values in the scratch's angles
// (all of them with `allAngles`, else those the frequency takes).
enum class SineStage { kFails, kConstant, kFrequency };
SineStage SineFrequency(const FitPoints& X, const FitPoints& Y, int n, bool allAngles,
                        Scratch& scratch, double& mid, double& amp, double& omega);

}  // namespace

BOOL SineEstimate(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  return SineEstimateWith(X, Y, n, coeffs, false);
}

BOOL SineEstimateAllCandidates(const FitPoints& X, const FitPoints& Y, int n, double* coeffs) {
  return SineEstimateWith(X, Y, n, coeffs, true);
}

BOOL SineEstimateFrequency(const FitPoints& X, const FitPoints& Y, int n, double& omega) {
  CheckPoints(X, Y, n);
  omega = 0.0;
  Scratch& scratch = ThreadScratch();
  double mid = 0.0, amp = 0.0;
  switch (SineFrequency(X, Y, n, false, scratch, mid, amp, omega)) {
    case SineStage::kFails: return FALSE;
    case SineStage::kConstant: return TRUE;
    case SineStage::kFrequency: break;
  }
  // The phase search fails only where no point gives a candidate (with
  // its angle as the search takes it).
  for (int k = 0; k < n; ++k) {
    double phi = 0.0;
    const double uk = std::asin(std::clamp((Y[k] - mid) / amp, -1.0, 1.0));
    if (PhaseCandidate(uk, omega * X[k], phi)) return TRUE;
  }
  omega = 0.0;
  return FALSE;
}

namespace {

SineStage SineFrequency(const FitPoints& X, const FitPoints& Y, int n, bool allAngles,
                        Scratch& scratch, double& mid, double& amp, double& omega) {
  if (n < 4 || !AllPointsFinite(X, Y, n)) return SineStage::kFails;

  double ymin = Y[0], ymax = Y[0];
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, Y[i]);
    ymax = std::max(ymax, Y[i]);
  }
  mid = (ymax + ymin) * 0.5;
  amp = (ymax - ymin) * 0.5;
  if (amp == 0.0) return SineStage::kConstant;
  if (X[0] == X[n - 1]) return SineStage::kFails;

  // Angles of the normalised values; rounding can put the extremes a hair
  // beyond +-1, where arcsin has no value. The frequency takes only those
  // of values well inside the band (below), where arcsin does not fold:
  // the others are left 0 unless the phase search is to follow.
  const double low = mid - 0.9 * amp, high = mid + 0.9 * amp;
  std::vector<double>& u = scratch.angles;
  u.resize(n);
  for (int k = 0; k < n; ++k) {
    const bool needed = allAngles || !(Y[k] < low || Y[k] > high);
    u[k] = needed ? std::asin(std::clamp((Y[k] - mid) / amp, -1.0, 1.0)) : 0.0;
  }

  // Local angular frequencies between neighbours well inside the band.
  // One buffer serves the frequency estimates and then the references of
  // the phase search (this fit's buffers are few and reused: fresh memory
  // is what costs most at 40000 points).
  // (The loops below take or skip a value without a branch: which way the
  // tests go follows the noise, and the mispredicted branches cost more
  // than the arithmetic. Adding 0.0 leaves these sums of non-negative
  // values as they are.)
  std::vector<double>& work = scratch.values;
  work.resize(n);
  std::vector<double>& h = work;
  std::size_t taken = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double y0 = Y[k], y1 = Y[k + 1];
    const bool keep = X[k] != X[k + 1] && y0 != y1 && !(y0 < low || y0 > high || y1 < low || y1 > high);
    h[taken] = std::fabs((u[k + 1] - u[k]) / (X[k + 1] - X[k]));
    taken += keep;
  }
  h.resize(taken);
  if (h.empty()) return SineStage::kFails;

  // Trimmed mean: the estimates between the means of the low and the high
  // half, with the overall mean counted once more.
  double mu = 0.0;
  for (double v : h) mu += v;
  mu /= static_cast<double>(h.size());
  double lowSum = mu, highSum = mu;
  int lowCount = 1, highCount = 1;
  for (double v : h) {
    const bool isLow = v <= mu;
    lowSum += isLow ? v : 0.0;
    highSum += isLow ? 0.0 : v;
    lowCount += isLow;
    highCount += !isLow;
  }
  const double lowMean = lowSum / lowCount, highMean = highSum / highCount;
  double omegaSum = mu;
  int omegaCount = 1;
  for (double v : h) {
    const bool inside = v > lowMean && v < highMean;
    omegaSum += inside ? v : 0.0;
    omegaCount += inside;
  }
  omega = omegaSum / omegaCount;
  return SineStage::kFrequency;
}

BOOL SineEstimateWith(const FitPoints& X, const FitPoints& Y, int n, double* coeffs,
                      bool allCandidates) {
  CheckPoints(X, Y, n);
  std::fill(coeffs, coeffs + 4, 0.0);
  Scratch& scratch = ThreadScratch();
  double mid = 0.0, amp = 0.0, omega = 0.0;
  switch (SineFrequency(X, Y, n, true, scratch, mid, amp, omega)) {
    case SineStage::kFails: return FALSE;
    case SineStage::kConstant: coeffs[3] = mid; return TRUE;
    case SineStage::kFrequency: break;
  }
  std::vector<double>& u = scratch.angles;
  std::vector<double>& work = scratch.values;

  // The phases that best match all points (or, with the frequency's sign
  // turned, the doubled references).
  double best[2];
  long double sums[2] = {0.0L, 0.0L};
  if (!ChoosePhases(u, X, n, omega, work, best, sums, allCandidates, scratch)) return FALSE;
  double phase = best[0];
  if (!(sums[0] <= sums[1])) {
    omega = -omega;
    phase = -best[1];
  }

  std::vector<double>& s = u;  // the angles are done with
  for (int k = 0; k < n; ++k) s[k] = std::sin(omega * X[k] + phase);
  double line[2];
  double A = amp, D = mid;
  if (PolyFit(s, Y, 2, n, line) == 0) {
    A = line[1];
    D = line[0];
  }
  coeffs[0] = A;
  coeffs[1] = omega;
  coeffs[2] = phase;
  coeffs[3] = D;
  return TRUE;
}

}  // namespace
