// Real-time frames of four analog channels (448 sample words each, four-
// channel scan, 14 data packets) decoded with one callback per word, as the
// connection's worker decodes them. The collector's USB full-speed bulk pipe
// (about 1.2 MB/s) carries at most about 1250 frames of 960 bytes a second;
// `x_ceiling` is the decoding rate divided by that ceiling. Goal: at least
// 300 on one core (2.7 microseconds a frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "acquisition/collector/CollectorProtocol.h"
#include "bench/RealTimeFrames.h"

using namespace collector;

namespace {

constexpr double kCeilingFramesPerSecond = 1250.0;

// Sums what arrives, as a handler's cheapest path would touch it.
struct SumSink final : IFrameSink {
  std::uint64_t sum = 0;
  std::int64_t last = 0;
  void OnSample(BYTE channel, std::int64_t time, unsigned raw) override {
    sum += raw + channel;
    last = time;
  }
  void OnTimerEvent(BYTE, std::int64_t, int) override {}
  void OnExtPacket(BYTE, std::int64_t, int, const BYTE*) override {}
};

void BM_DecodeRealTimeFrame(benchmark::State& state) {
  constexpr int kFrames = 64;
  const std::vector<BYTE> frames = bench::MakeRealTimeFrames(kFrames, 100);
  TFrameFormat format;
  format.nAnalogPackets = 14;
  format.nDataPackets = 14;
  format.nScanMode = SCAN_FOUR;
  format.nPeriod = 100;  // 2500 points per second over four channels
  CCollectorClock clock;
  SumSink sink;
  int i = 0;
  for (auto _ : state) {
    const TDecodeResult r = DecodeFrame(frames.data() + kFrameSize * i, format, clock, sink);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kFrames;
  }
  benchmark::DoNotOptimize(sink.sum);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["x_ceiling"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / kCeilingFramesPerSecond,
      benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameSize);
}
BENCHMARK(BM_DecodeRealTimeFrame);

}  // namespace

BENCHMARK_MAIN();
