// What one simulated sensor puts on its channel, as time goes on: a 12-bit
// reading at any moment, timer events (beam blocked and cleared, a pulse
// sent and its echo back) and extended packets (a counter, a scan). The
// collector asks a channel's source, on the collector's own clock, for the
// reading of each sample word it builds and for the events and packets
// due up to "now" each time it builds a real-time frame, so a stream of any
// length, in wall-clock or stepped time, carries them as they happen.
// Times are microseconds since the source's start.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "platform/afx/WinTypes.h"

struct TSimTimerEvent {
  ULONGLONG timeUs = 0;
  BYTE state = 0;  // nonzero: blocked, or the pulse sent
};

struct TSimPacket {
  ULONGLONG timeUs = 0;
  std::vector<BYTE> bytes;  // at most 64
  BYTE sequence = 0;
};

class CSimSource {
 public:
  virtual ~CSimSource() = default;
  // The reading of a sample taken `timeUs` after the start while the
  // channel is set to range `range` (0 to 3); 0 to 4095.
  virtual int Reading(ULONGLONG timeUs, BYTE range) const;
  // Appends the events due at or before `timeUs` that were not taken yet,
  // in time order; a later call goes on from there.
  virtual void TakeEvents(ULONGLONG timeUs, std::vector<TSimTimerEvent>& out);
  // Likewise for extended packets.
  virtual void TakePackets(ULONGLONG timeUs, std::vector<TSimPacket>& out);
};

// Noise that depends only on the seed and the moment (so a reading is the
// same whoever asks first): uniform in [-1, 1).
double SimNoise(std::uint64_t seed, ULONGLONG timeUs);

// Events at random times at a steady mean rate (a Poisson process): the
// gaps are exponential, drawn in order from a generator of a fixed seed.
class CSimPoissonTimes {
 public:
  CSimPoissonTimes(double perSecond, std::uint64_t seed);
  // The number of events at or before `timeUs`, drawn as far as needed;
  // times must not go back.
  ULONGLONG CountUntil(ULONGLONG timeUs);

 private:
  void DrawNext();

  double m_dPerSecond;
  std::mt19937_64 m_random;
  double m_dNext = 0;  // seconds
  ULONGLONG m_nCount = 0;
};

// Events that repeat: the same pattern (one pass of a cart, one swing, one
// ping) every period, its events falling inside their own period.
class CSimRepeatedEvents : public CSimSource {
 public:
  void TakeEvents(ULONGLONG timeUs, std::vector<TSimTimerEvent>& out) override;

 protected:
  explicit CSimRepeatedEvents(double periodSeconds);
  // The events of repetition `n` (0 first), times since the source's
  // start, in order, from n periods on and before n + 1.
  virtual void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const = 0;
  ULONGLONG PeriodUs() const { return m_period; }

 private:
  ULONGLONG m_period;
  ULONGLONG m_next = 0;
  std::vector<TSimTimerEvent> m_pending;
  std::size_t m_at = 0;
};

// Microseconds of a time in seconds, to the nearest.
ULONGLONG SimMicroseconds(double seconds);
