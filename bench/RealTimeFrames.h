// Real-time frames of four analog channels as the collector sends them: 448
// sample words each in the four-channel scan, 14 data packets, the clock
// running across its 32-bit wrap, `period` microseconds between words.
#pragma once

#include <cstring>
#include <vector>

#include "acquisition/collector/CollectorProtocol.h"

namespace bench {

inline std::vector<BYTE> MakeRealTimeFrames(int count, DWORD period) {
  using namespace collector;
  std::vector<BYTE> frames(kFrameSize * count, 0);
  DWORD time = 0xFFFFFFFFu - 1000000;
  for (int i = 0; i < count; ++i) {
    BYTE* f = frames.data() + kFrameSize * i;
    std::memcpy(f, "KAVO", 4);
    std::memcpy(f + 60, "kavo", 4);
    f[4] = FRAME_REALTIME;
    f[6] = f[8] = f[10] = f[12] = 1;
    const DWORD words = kWordsPerFrame;
    for (int b = 0; b < 4; ++b) f[17 + b] = static_cast<BYTE>(words >> (8 * b));
    time += kWordsPerFrame * period;
    for (int b = 0; b < 4; ++b) f[23 + b] = static_cast<BYTE>(time >> (8 * b));
    for (int k = 0; k < kWordsPerFrame; ++k) {
      const WORD w = static_cast<WORD>(((k * 37 + i) & 0xFFF) << 4 | (k & 3) << 2);
      f[64 + 2 * k] = static_cast<BYTE>(w);
      f[65 + 2 * k] = static_cast<BYTE>(w >> 8);
    }
  }
  return frames;
}

}  // namespace bench
