// The per-channel processing state shared by all handlers (one global array
// of four, g_channelStates, built before the main window; it outlives handler
// switches): the latest raw reading and value, echo and photogate timing,
// the averaging ring and the heart-rate beat state. The worker writes it;
// the GUI thread's zeroing and reset read and set the raw reading and value
// only (atomics). Times are microseconds on the connection's unwrapped
// 64-bit collector clock. Window-free; the rings allocate only when they are
// re-sized (a parameter change), never per sample.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/afx/WinTypes.h"

// A ring of the latest values with their running sum. Pushing into a full
// ring replaces the oldest value.
template <typename T>
class TValueRing {
 public:
  explicit TValueRing(int capacity = 100) { Resize(capacity); }
  // Re-created empty with a new capacity (at least 1).
  void Resize(int capacity) {
    m_values.assign(static_cast<std::size_t>(capacity < 1 ? 1 : capacity), T{});
    Clear();
  }
  void Clear() {
    m_nPos = 0;
    m_nFill = 0;
    m_sum = T{};
  }
  void Push(T value) {
    T& slot = m_values[static_cast<std::size_t>(m_nPos)];
    if (m_nFill == GetCapacity()) m_sum -= slot; else ++m_nFill;
    slot = value;
    m_sum += value;
    m_nPos = (m_nPos + 1) % GetCapacity();
  }
  int GetCapacity() const { return static_cast<int>(m_values.size()); }
  int GetFill() const { return m_nFill; }
  BOOL IsFull() const { return m_nFill == GetCapacity(); }
  // Sum / fill (integer division for ints), 0 when empty.
  T GetMean() const { return m_nFill == 0 ? T{} : m_sum / static_cast<T>(m_nFill); }
  T GetSum() const { return m_sum; }

 private:
  std::vector<T> m_values;
  int m_nPos = 0;
  int m_nFill = 0;
  T m_sum{};
};

// One photogate event: its time and state (nonzero: the beam is blocked).
struct TGateEvent {
  std::int64_t time;
  int state;
};

// The photogate event queue: the timing modes hold at most two events, so a
// fixed queue of four suffices; a push into a full queue drops the oldest.
class TGateQueue {
 public:
  void Clear() { m_nCount = 0; }
  int Size() const { return m_nCount; }
  const TGateEvent& Front() const { return m_events[0]; }
  void PushBack(TGateEvent e) {
    if (m_nCount == kCapacity) PopFront();
    m_events[m_nCount++] = e;
  }
  void PopFront() {
    if (m_nCount == 0) return;
    for (int i = 1; i < m_nCount; ++i) m_events[i - 1] = m_events[i];
    --m_nCount;
  }

 private:
  static constexpr int kCapacity = 4;
  TGateEvent m_events[kCapacity] = {};
  int m_nCount = 0;
};

struct TChannelState {
  // The latest raw reading after averaging (or the duration, count or beat
  // rate the handlers store there), and its converted value.
  std::atomic<int> nRaw{0};
  std::atomic<double> dValue{0.0};
  // Worker only from here on.
  std::int64_t echoStart = 0;      // last send event of an echo-timing sensor
  TGateQueue events;               // photogate events
  std::int64_t lastEventTime = 0;  // the channel's latest timer event
  TValueRing<int> average{100};    // averaging ring
  std::int64_t beatTime = 0;       // last beat, 0 none
  BOOL bBeatHigh = FALSE;
  BOOL bBeatLow = FALSE;
  // Beat intervals in µs: kept in integers, so a steady 125 per minute
  // reads 125 (a running sum of doubles drifts and the truncated 60 / mean
  // came out one low).
  TValueRing<std::int64_t> beatIntervals{100};
  // The raw reading and value are a beat rate (0 until a beat is timed),
  // not a converted reading.
  BOOL bBeatRate = FALSE;

  void ClearBeat() {
    beatTime = 0;
    bBeatHigh = bBeatLow = FALSE;
  }
  // The channel's readings become beat rates: no rate until a beat has been
  // timed (the reading of the range before is none), and no interval of an
  // earlier run of beats counts.
  void StartBeatRate() {
    nRaw = 0;
    dValue = 0.0;
    average.Clear();
    beatIntervals.Clear();
    ClearBeat();
    bBeatRate = TRUE;
  }
};

constexpr int kChannelCount = 4;
extern TChannelState g_channelStates[kChannelCount];

// The channel's latest raw reading; 0 for a channel above 3.
int GetChannelRaw(BYTE channel);
// Nothing for a channel above 3; otherwise raw and value (the same number)
// set, and the live value of the column bound to the sensor matched to the
// channel, when there is one.
void SetChannelRaw(BYTE channel, unsigned raw);
// Raw 0 and value 0.0 for all four channels.
void ResetChannelValues();
