// What a simulated sensor reads on its channel: 12-bit readings (0 to 4095)
// as a constant, a ramp, a sine, a scripted list or a repeated one.
#pragma once
#include <vector>

#include "platform/afx/WinTypes.h"

class CSimSignal {
 public:
  enum Kind { Constant, Ramp, Sine, Script, Cycle };
  CSimSignal() = default;
  static CSimSignal MakeConstant(int value);
  // `start` at time 0, rising `perSecond` readings each second.
  static CSimSignal MakeRamp(int start, double perSecond);
  static CSimSignal MakeSine(int offset, int amplitude, double hertz);
  // One value per sample of the channel, in order; the last one repeats.
  static CSimSignal MakeScript(std::vector<int> values);
  // One value per sample, in order, starting again after the last one: a
  // stream of any length stays on the pattern (a stream in stepped time can
  // run for minutes before a test records).
  static CSimSignal MakeCycle(std::vector<int> values);

  // The reading of sample `index` of the channel, taken `timeUs` after the
  // stream started; clamped to 0..4095.
  int ValueAt(ULONGLONG timeUs, ULONGLONG index) const;
  Kind GetKind() const { return m_kind; }

 private:
  Kind m_kind = Constant;
  double m_a = 2048, m_b = 0, m_c = 0;
  std::vector<int> m_script;
};
