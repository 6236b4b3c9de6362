// The wall time of the measured part of a benchmark's iterations, reported
// as milliseconds per iteration (`tick_ms`) and as a share of the 100 ms
// refresh tick of the live windows.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

constexpr double kTickMs = 100.0;  // the live windows' refresh timer

class CTickClock {
 public:
  void Start() { m_start = std::chrono::steady_clock::now(); }
  void Stop() {
    m_total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start)
                   .count();
  }
  double TotalMs() const { return m_total; }
  void Report(benchmark::State& state, const char* shareName = "tick_share_pct") const {
    state.counters["tick_ms"] = benchmark::Counter(m_total, benchmark::Counter::kAvgIterations);
    state.counters[shareName] =
        benchmark::Counter(m_total / kTickMs * 100.0, benchmark::Counter::kAvgIterations);
  }

 private:
  std::chrono::steady_clock::time_point m_start;
  double m_total = 0;
};

}  // namespace bench
