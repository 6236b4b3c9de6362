/*
 * Factories store a kind and reuse three numbers, or a list, as its parameters. ValueAt works out
 * ramps and sines from the time and lists from the sample index, and it changes nothing, so
 * samples can be asked for in any order.
 */
#include "sim/collector/SimSignal.h"

#include <algorithm>
#include <cmath>

CSimSignal CSimSignal::MakeConstant(int value) {
  CSimSignal s;
  s.m_kind = Constant;
  s.m_a = value;
  return s;
}

CSimSignal CSimSignal::MakeRamp(int start, double perSecond) {
  CSimSignal s;
  s.m_kind = Ramp;
  s.m_a = start;
  s.m_b = perSecond;
  return s;
}

CSimSignal CSimSignal::MakeSine(int offset, int amplitude, double hertz) {
  CSimSignal s;
  s.m_kind = Sine;
  s.m_a = offset;
  s.m_b = amplitude;
  s.m_c = hertz;
  return s;
}

CSimSignal CSimSignal::MakeScript(std::vector<int> values) {
  CSimSignal s;
  s.m_kind = Script;
  s.m_script = std::move(values);
  return s;
}

CSimSignal CSimSignal::MakeCycle(std::vector<int> values) {
  CSimSignal s = MakeScript(std::move(values));
  s.m_kind = Cycle;
  return s;
}

int CSimSignal::ValueAt(ULONGLONG timeUs, ULONGLONG index) const {
  const double t = static_cast<double>(timeUs) / 1e6;
  double v = m_a;
  switch (m_kind) {
    case Constant: break;
    case Ramp: v = m_a + m_b * t; break;
    case Sine: v = m_a + m_b * std::sin(2 * M_PI * m_c * t); break;
    case Script:
      if (m_script.empty()) return 0;
      // Past the end the last value holds: with 3 values, index 7 reads entry 2. The empty check
      // keeps size() - 1 from wrapping.
      v = m_script[std::min<ULONGLONG>(index, m_script.size() - 1)];
      break;
    case Cycle:
      if (m_script.empty()) return 0;
      v = m_script[index % m_script.size()];
      break;
  }
  return std::clamp(static_cast<int>(std::lround(v)), 0, 4095);
}
