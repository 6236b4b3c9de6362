// The per-channel processing state shared by all handlers (one global array
// of four, g_channelStates, built before the main window; it outlives handler
// switches). So far the latest raw reading and value, which the worker writes
// and the GUI thread's zeroing and reset read and set; the handlers' rings
// and timing state join them with the handlers. Window-free.
#pragma once
#include <atomic>

#include "platform/afx/WinTypes.h"

struct TChannelState {
  // The latest raw reading after averaging (or the duration, count or beat
  // rate the handlers store there), and its converted value.
  std::atomic<int> nRaw{0};
  std::atomic<double> dValue{0.0};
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
