// The exponential fit's first estimate (ExponentialEstimate) and its
// helpers: the order by x, the first exponential, the offset's range check
// and the growth spread its offset search minimises.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "fit/FitLanes.h"
#include "fit/FitShared.h"
#include "fit/FitSolvers.h"

using namespace fitshared;
using namespace fitlanes;

namespace {

// ln and exp of n values in place, four at a time with the lane kernels
// (within about two units in the last place of the library's; the
// estimate is only the refinement's start), four the lanes cannot take and
// the last ones by the library. A logarithm and an exponential a point
// were most of the estimate's time.
VANTREL_WIDE_VECTORS void LogInPlace(double* v, int n) {
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad l;
    if (LogQuad(LoadQuad(v + i), l)) {
      std::memcpy(v + i, &l, sizeof l);
      continue;
    }
    for (int j = i; j < i + 4; ++j) v[j] = std::log(v[j]);
  }
  for (; i < n; ++i) v[i] = std::log(v[i]);
}

VANTREL_WIDE_VECTORS void ExpInPlace(double* v, int n) {
  int i = 0;
  for (; i + 3 < n; i += 4) {
    Quad e;
    if (ExpQuad(LoadQuad(v + i), e)) {
      std::memcpy(v + i, &e, sizeof e);
      continue;
    }
    for (int j = i; j < i + 4; ++j) v[j] = std::exp(v[j]);
  }
  for (; i < n; ++i) v[i] = std::exp(v[i]);
}

}  // namespace

void SortByX(FitPoints& X, FitPoints& Y, int n) {
  CheckPoints(X, Y, n);
  if (n < 2) return;
  if (std::is_sorted(X.begin(), X.begin() + n)) return;  // the usual case

  // A selection sort takes, for each position, the first smallest x of the
  // rest and swaps it in. A tournament tree over the positions not yet
  // placed finds that same point in log n, so the order (equal x included)
  // is the selection sort's.
  int size = 1;
  while (size < n) size *= 2;
  std::vector<int>& tree = ThreadScratch().tree;  // winner position, -1 for none
  tree.assign(2 * size, -1);
  auto better = [&](int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (X[b] < X[a]) return b;
    if (X[a] < X[b]) return a;
    return std::min(a, b);
  };
  for (int i = 0; i < n; ++i) tree[size + i] = i;
  for (int i = size - 1; i >= 1; --i) tree[i] = better(tree[2 * i], tree[2 * i + 1]);
  auto update = [&](int pos, int value) {
    int node = size + pos;
    tree[node] = value;
    for (node /= 2; node >= 1; node /= 2) {
      tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    }
  };
  for (int i = 0; i + 1 < n; ++i) {
    int p = tree[1];
    if (p != i) {
      std::swap(X[i], X[p]);
      std::swap(Y[i], Y[p]);
      update(p, p);  // position p now holds the old point of i
    }
    update(i, -1);  // position i is placed
  }
}

namespace {

// The passes below work through the points in blocks of this many (a
// multiple of four, so the lanes take the same groups of four as over the
// whole array): a block's values are made, taken through the lane kernels
// and added up while they are in the first-level cache, where an array of
// them for every point meant passes over memory beyond the second-level
// cache at hundreds of thousands of points.
constexpr int kBlock = 256;

struct Span {
  double low, high;
  // Neighbouring values bracket every value between the smallest and the
  // largest, so "between some neighbours" is "within the span".
  bool Holds(double s) const { return s >= low && s <= high; }
};

// EstimateExponential, and what the offset search needs of the points
// besides, taken in its first pass: the span of y and the k whose X[k] and
// X[k + 1] are equal, in order.
BOOL EstimateExponentialIn(const FitPoints& X, const FitPoints& Y, int n, double* coeffs,
                           double& step, Span& span, std::vector<int>& ties) {
  CheckPoints(X, Y, n);
  if (n < 2) return FALSE;
  ties.clear();
  double low = Y[0], high = Y[0];
  // Slopes and midpoints are used only in consecutive pairs, so they are
  // taken as they come. The ratios of neighbouring slopes and their
  // spacings are gathered a block at a time, their logarithms taken
  // together (in lanes) and the quotients added in their order.
  double ratio[kBlock], spacing[kBlock];
  double rateSum = 0.0;
  auto addRates = [&](int m) {
    LogInPlace(ratio, m);
    for (int i = 0; i < m; ++i) rateSum += ratio[i] / spacing[i];
  };
  double total = 0.0;
  int slopes = 0;
  int rateCount = 0;
  int filled = 0;
  double p = 0.0, pMid = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    double dy = Y[k + 1] - Y[k];
    total += dy;
    low = std::min(low, Y[k + 1]);
    high = std::max(high, Y[k + 1]);
    if (X[k] == X[k + 1]) {
      ties.push_back(k);
      continue;
    }
    double q = dy / (X[k + 1] - X[k]);
    double qMid = (X[k] + X[k + 1]) * 0.5;
    // Written always, kept when counted: on noisy data the sign of the
    // ratio is a coin toss, which a branch mispredicts half the time.
    const double r = q / p;
    ratio[filled] = r;
    spacing[filled] = qMid - pMid;
    const int counted = (slopes > 0) & (qMid != pMid) & (p != 0.0) & (r > 0.0);
    filled += counted;
    rateCount += counted;
    if (filled == kBlock) {
      addRates(kBlock);
      filled = 0;
    }
    p = q;
    pMid = qMid;
    ++slopes;
  }
  span = Span{low, high};
  if (slopes < 3) return FALSE;
  step = total / (n - 1);
  if (rateCount == 0) return FALSE;
  addRates(filled);
  const double g = rateSum / rateCount;
  coeffs[1] = g;

  // E(k) once, for both passes, a block at a time: made, taken through the
  // lanes, and the quotients of unequal neighbours ending in the block
  // added in their order.
  std::vector<double>& E = ThreadScratch().growth;
  if (E.size() < static_cast<std::size_t>(n)) E.resize(n);
  double aSum = 0.0;
  int aCount = 0;
  for (int start = 0; start < n; start += kBlock) {
    const int end = std::min(n, start + kBlock);
    for (int k = start; k < end; ++k) E[k] = g * X[k];
    ExpInPlace(E.data() + start, end - start);
    for (int k = std::max(0, start - 1); k + 1 < end; ++k) {
      if (E[k + 1] != E[k]) {
        aSum += (Y[k + 1] - Y[k]) / (E[k + 1] - E[k]);
        ++aCount;
      }
    }
  }
  if (aCount == 0) return FALSE;
  const double a = aSum / aCount;
  coeffs[0] = a;

  double offset = 0.0;
  for (int k = 0; k < n; ++k) offset += Y[k] - a * E[k];
  coeffs[2] = offset / n;
  return TRUE;
}

}  // namespace

BOOL EstimateExponential(const FitPoints& X, const FitPoints& Y, int n,
                         double* coeffs, double& step) {
  Span span{};
  std::vector<int> ties;
  return EstimateExponentialIn(X, Y, n, coeffs, step, span, ties);
}

namespace {

Span SpanOf(const FitPoints& Y, int n) {
  Span span{Y[0], Y[0]};
  for (int i = 1; i < n; ++i) {
    span.low = std::min(span.low, Y[i]);
    span.high = std::max(span.high, Y[i]);
  }
  return span;
}

}  // namespace

BOOL IsOutsideRange(const FitPoints& Y, int n, double s) {
  if (n > 0 && static_cast<std::size_t>(n) > Y.size()) {
    throw CInvalidArgException("fit: point index beyond the array");
  }
  if (n < 2) return TRUE;
  return SpanOf(Y, n).Holds(s) ? FALSE : TRUE;
}

namespace {

// GrowthSpread with the local factors kept in `factor`, so that the search
// for the offset reuses one buffer across its many calls.
double GrowthSpreadIn(const FitPoints& X, const FitPoints& Y, int n, double s,
                      std::vector<double>& factor) {
  if (n < 2) return 0.0;
  if (factor.size() < static_cast<std::size_t>(n)) factor.resize(n);
  double* f = factor.data();
  // The ratios of neighbouring gaps a block at a time: their logarithms in
  // lanes, the logarithms added in their order, then the local factors in
  // lanes. Only the factors are kept for the spread, which needs the
  // overall growth of all of them.
  double spacing[kBlock];
  double D = 0.0;
  int count = 0, blockStart = 0;
  auto factors = [&] {
    const int m = count - blockStart;
    double* v = f + blockStart;
    LogInPlace(v, m);
    for (int i = 0; i < m; ++i) {
      D += v[i];
      v[i] /= spacing[i];
    }
    ExpInPlace(v, m);
    blockStart = count;
  };
  double gap0 = Y[0] - s;
  for (int k = 0; k + 1 < n; ++k) {
    const double gap1 = Y[k + 1] - s;
    if (X[k] != X[k + 1]) {
      spacing[count - blockStart] = X[k + 1] - X[k];
      f[count++] = gap1 / gap0;
      if (count - blockStart == kBlock) factors();
    }
    gap0 = gap1;
  }
  factors();
  const double G = std::exp(D / (X[n - 1] - X[0]));
  double spread = 0.0;
  for (int i = 0; i < count; ++i) spread += std::fabs(f[i] - G);
  return spread;
}

// Whether the growth spread at s is below bound, for the offset search.
// The overall growth D, a sum of the logarithms of neighbouring ratios of
// (y - s), telescopes to the logarithm of the last gap over the first
// (less the terms of neighbours with equal x, which it leaves out), so it
// takes one logarithm instead of one a point. The spread adds non-negative
// terms, so once it reaches the bound the rest of the pass (a logarithm
// and an exponential a point) is skipped: on noisy data the local factors
// stray far and a candidate is usually decided within a few points.
// `ties` lists the k whose X[k] and X[k + 1] are equal, in order: they are
// the same for every candidate, and looking for them cost each candidate
// a pass over the points.
bool GrowthSpreadBelow(const FitPoints& X, const FitPoints& Y, int n, double s,
                       double bound, const std::vector<int>& ties) {
  if (n < 2) return 0.0 < bound;
  double D = std::log((Y[n - 1] - s) / (Y[0] - s));
  for (int k : ties) D -= std::log((Y[k + 1] - s) / (Y[k] - s));
  const double G = std::exp(D / (X[n - 1] - X[0]));
  double spread = 0.0;
  double gap0 = Y[0] - s;
  for (int k = 0; k + 1 < n; ++k) {
    const double gap1 = Y[k + 1] - s;
    if (X[k] != X[k + 1]) {
      spread += std::fabs(std::exp(std::log(gap1 / gap0) / (X[k + 1] - X[k])) - G);
      if (spread >= bound) return false;
    }
    gap0 = gap1;
  }
  return spread < bound;
}

}  // namespace

double GrowthSpread(const FitPoints& X, const FitPoints& Y, int n, double s) {
  CheckPoints(X, Y, n);
  std::vector<double> factor;
  factor.reserve(n);
  return GrowthSpreadIn(X, Y, n, s, factor);
}

BOOL ExponentialEstimate(FitPoints& X, FitPoints& Y, int n, double* coeffs) {
  CheckPoints(X, Y, n);
  if (n < 4) return FALSE;
  // Points that are not numbers and the order by x in one pass: the
  // points usually come sorted.
  bool sorted = true;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) return FALSE;
    if (i > 0 && X[i] < X[i - 1]) sorted = false;
  }
  if (!sorted) SortByX(X, Y, n);
  if (X[0] == X[n - 1]) return FALSE;

  double estimate[3];
  double step = 0.0;
  std::vector<int>& ties = ThreadScratch().ties;
  Span span{};
  if (!EstimateExponentialIn(X, Y, n, estimate, step, span, ties)) return FALSE;
  const double a = estimate[0];
  double s = estimate[2];
  // A step of 0 or one that is not a number would never leave the data.
  if (!std::isfinite(step) || step == 0.0) return FALSE;
  if (!std::isfinite(a) || a == 0.0 || !std::isfinite(s)) return FALSE;

  // The data lie above the offset when a > 0 (a decay from above, a growth
  // from above), below it when a < 0 (a charging curve, a decay from
  // below). The offset is first moved out of the data on its own side, then
  // refined back towards the data with halving steps.
  const double side = a > 0.0 ? 1.0 : -1.0;
  double st = -side * std::fabs(step);
  // Each step moves s by |step|, so leaving the span takes at most
  // span / |step| steps; more means s + step no longer changes s.
  const double walkLimit = 1e6 + 10.0 * n;
  for (double walked = 0; span.Holds(s); ++walked) {
    if (walked >= walkLimit) return FALSE;
    s += st;
  }
  std::vector<double>& factor = ThreadScratch().factors;
  const double best = GrowthSpreadIn(X, Y, n, s, factor);  // kept at its first value
  st = -st;
  for (int passes = 0; passes < 100;) {
    double cand = s + st;
    st *= 0.5;
    // A step too small to matter ends the search: below 1e-8, or below
    // 1e-8 of the gap between s and the data where that gap is wider than
    // 1. The spread takes ratios of the gaps, which such a step moves by
    // less than their rounding: the candidates' verdicts were noise, and
    // each one a pass over every point, since the spread met its bound
    // only at the last points (an offset estimate far off the data, as
    // noisy data give, made the search the fit's largest cost).
    const double gap = std::min(std::fabs(s - span.low), std::fabs(s - span.high));
    if (std::fabs(st) <= 1e-8 * std::max(1.0, gap)) break;
    if (span.Holds(cand)) continue;  // not counted
    if (GrowthSpreadBelow(X, Y, n, cand, best, ties)) s += st;
    ++passes;
  }

  FitPoints& lx = ThreadScratch().logX;
  FitPoints& ly = ThreadScratch().logY;
  if (lx.size() < static_cast<std::size_t>(n)) {
    lx.resize(n);
    ly.resize(n);
  }
  // The gaps' logarithms taken a block at a time, as they are gathered,
  // and the line's range of the points as their logarithms are made.
  int logCount = 0, logged = 0;
  LineRange range{};
  auto logBlock = [&] {
    LogInPlace(ly.data() + logged, logCount - logged);
    // (The first point taken twice changes no min or max.)
    if (logged == 0 && logCount > 0) range = LineRange::Of(lx[0], ly[0]);
    for (int i = logged; i < logCount; ++i) range.Add(lx[i], ly[i]);
    logged = logCount;
  };
  for (int k = 0; k < n; ++k) {
    double gap = side * (Y[k] - s);
    if (gap > 0.0) {
      lx[logCount] = -X[k];
      ly[logCount] = gap;
      ++logCount;
      if (logCount - logged == kBlock) logBlock();
    }
  }
  if (logCount == 0) return FALSE;
  logBlock();
  double line[2];
  if (LineFitInRange(lx.data(), ly.data(), logCount, range, line) != 0) return FALSE;
  const double A = side * std::exp(line[0]);
  if (!std::isfinite(A)) return FALSE;
  coeffs[0] = A;
  coeffs[1] = line[1];
  coeffs[2] = s;
  return TRUE;
}
