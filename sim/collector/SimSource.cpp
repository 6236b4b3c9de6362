/*
 * Turns seeds and a clock into repeatable noise, random event counts and periodic timer events.
 * The counts and periodic events only move forward: each call resumes where the last stopped, and
 * an earlier time adds nothing.
 */
#include "sim/collector/SimSource.h"

#include <algorithm>
#include <cmath>

int CSimSource::Reading(ULONGLONG, BYTE) const { return 2048; }
void CSimSource::TakeEvents(ULONGLONG, std::vector<TSimTimerEvent>&) {}
void CSimSource::TakePackets(ULONGLONG, std::vector<TSimPacket>&) {}

namespace {

// A 64-bit mix of the bits of `x` (the finaliser of a splitting generator).
std::uint64_t MixBits(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

}  // namespace

double SimNoise(std::uint64_t seed, ULONGLONG timeUs) {
  const std::uint64_t bits = MixBits(MixBits(seed) ^ (timeUs + 0x9E3779B97F4A7C15ULL));
  // The top 53 bits fit a double exactly; scaling by 2/2^53 gives [0, 2), then the shift gives
  // [-1, 1).
  return static_cast<double>(bits >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

ULONGLONG SimMicroseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<ULONGLONG>(std::llround(seconds * 1e6));
}

CSimPoissonTimes::CSimPoissonTimes(double perSecond, std::uint64_t seed)
    : m_dPerSecond(perSecond), m_random(seed) {
  DrawNext();
}

void CSimPoissonTimes::DrawNext() {
  if (m_dPerSecond <= 0) {
    // An infinite next time ends CountUntil's loop at once, so the count stays 0.
    m_dNext = HUGE_VAL;
    return;
  }
  // A uniform number in (0, 1] from 53 bits: its logarithm is finite.
  const double u = (static_cast<double>(m_random() >> 11) + 1.0) / 9007199254740992.0;
  m_dNext += -std::log(u) / m_dPerSecond;
}

ULONGLONG CSimPoissonTimes::CountUntil(ULONGLONG timeUs) {
  const double t = static_cast<double>(timeUs) * 1e-6;
  while (m_dNext <= t) {
    ++m_nCount;
    DrawNext();
  }
  return m_nCount;
}

// With a period of 0, the start test in TakeEvents could never end its loop, hence the 1 µs
// minimum.
CSimRepeatedEvents::CSimRepeatedEvents(double periodSeconds)
    : m_period(std::max<ULONGLONG>(SimMicroseconds(periodSeconds), 1)) {}

void CSimRepeatedEvents::TakeEvents(ULONGLONG timeUs, std::vector<TSimTimerEvent>& out) {
  for (;;) {
    while (m_at < m_pending.size() && m_pending[m_at].timeUs <= timeUs) out.push_back(m_pending[m_at++]);
    if (m_at < m_pending.size()) return;
    m_pending.clear();
    m_at = 0;
    // Every event of a repetition comes at or after its start.
    if (m_next * m_period > timeUs) return;
    // A late call catches up one repetition per turn: with a 2 s period, a first call at 5 s
    // builds repetitions 0, 1 and 2.
    Repetition(m_next++, m_pending);
  }
}
