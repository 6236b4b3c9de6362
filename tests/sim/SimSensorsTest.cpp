// The simulated sensors' signals, without the collector: what the program
// makes of each type's readings, events and packets lands inside the
// type's ranges in the shipped sensor-type files, and the signals follow
// the parameters they are built from (numbers derived here from those
// parameters, by the physics of each lesson).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "acquisition/SensorInfoTable.h"
#include "sim/collector/SimSensors.h"
#include "vantrel_source_dir.h"

namespace {

constexpr double kPiValue = 3.14159265358979323846;

const CSensorInfoTable& ShippedTable(const std::string& file) {
  static std::map<std::string, std::unique_ptr<CSensorInfoTable>> tables;
  std::unique_ptr<CSensorInfoTable>& table = tables[file];
  if (!table) {
    table = std::make_unique<CSensorInfoTable>();
    EXPECT_TRUE(table->LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/" + file)) << file;
  }
  return *table;
}

TSimulateSpec Spec(std::vector<BYTE> types, std::vector<std::string> shapes = {}) {
  TSimulateSpec spec;
  for (std::size_t i = 0; i < types.size() && i < 4; ++i) spec.types[i] = types[i];
  for (std::size_t i = 0; i < shapes.size() && i < 4; ++i) spec.shapes[i] = shapes[i];
  return spec;
}

std::shared_ptr<CSimSource> SourceOf(BYTE type, const std::string& shape = {}) {
  return MakeSimSources(Spec({type}, {shape}))[0];
}

ULONGLONG Us(double seconds) { return static_cast<ULONGLONG>(std::llround(seconds * 1e6)); }

std::vector<TSimTimerEvent> EventsUntil(CSimSource& source, double seconds) {
  std::vector<TSimTimerEvent> events;
  source.TakeEvents(Us(seconds), events);
  return events;
}

std::vector<TSimPacket> PacketsUntil(CSimSource& source, double seconds) {
  std::vector<TSimPacket> packets;
  source.TakePackets(Us(seconds), packets);
  return packets;
}

// The blocked intervals of a photogate's events, in seconds.
struct TBlock {
  double start, end;
};
std::vector<TBlock> Blocks(const std::vector<TSimTimerEvent>& events) {
  std::vector<TBlock> blocks;
  for (std::size_t i = 0; i + 1 < events.size(); ++i)
    if (events[i].state != 0 && events[i + 1].state == 0)
      blocks.push_back({events[i].timeUs * 1e-6, events[i + 1].timeUs * 1e-6});
  return blocks;
}

// The reading the collector hands on for a sample at `t`: the reading, or
// for the ranges the collector rectifies (sound's level, the AC RMS
// ranges) the mean of |reading − 2048| over the last 128 readings at the
// sensor's own rate.
double CollectorRaw(const CSimSource& source, BYTE type, BYTE range, ULONGLONG t) {
  const bool rectified = (type == 9 && range == 1) || ((type == 30 || type == 31) && range == 2);
  if (!rectified) return source.Reading(t, range);
  const ULONGLONG period = type == 9 ? 200 : 1000;  // 5000 and 1000 points per second
  long sum = 0;
  for (int k = 0; k < 128; ++k) sum += std::abs(source.Reading(t + k * period, range) - 2048);
  return static_cast<double>(sum / 128);
}

// Every value the program makes of a type's signal over a while, in the
// range it is read in: readings, times, counts.
std::vector<std::pair<int, double>> ProgramValues(const TSensorInfo& info) {
  const BYTE type = static_cast<BYTE>(info.nIndex);
  std::vector<std::pair<int, double>> values;  // {range, value}
  const int cls = info.nInterfaceClass;
  if (cls == 1 || type == 56) {
    const std::shared_ptr<CSimSource> source = SourceOf(type);
    for (int range = 0; range < info.nRangeCount; ++range) {
      // The heart-rate range counts beats instead of converting.
      if (type == 25 && range == 0) continue;
      for (int k = 0; k < 1500; ++k) {
        const ULONGLONG t = Us(k * 0.5997);
        const double raw = CollectorRaw(*source, type, static_cast<BYTE>(range), t);
        values.push_back({range, info.ConvertRaw(range, raw)});
      }
    }
  } else if (type == 3 || type == 26) {
    // Echo timing: the sound path in mm, at 342 m/s.
    const std::shared_ptr<CSimSource> source = SourceOf(type);
    const std::vector<TSimTimerEvent> events = EventsUntil(*source, 20);
    for (const TBlock& b : Blocks(events)) {
      const auto micro = std::llround((b.end - b.start) * 1e6);
      values.push_back({0, info.ConvertRaw(0, static_cast<double>(micro * 342000 / 1000000))});
    }
  } else if (type == 2) {
    for (const char* motion : {"cart", "fence", "pendulum", "ball"}) {
      const std::shared_ptr<CSimSource> source = SourceOf(type, motion);
      const std::vector<TBlock> blocks = Blocks(EventsUntil(*source, info.dDefaultSpan));
      EXPECT_FALSE(blocks.empty()) << motion;
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        const double blocked = (blocks[i].end - blocks[i].start) * 1e6;
        values.push_back({0, info.ConvertRaw(0, blocked)});  // gate timing
        values.push_back({3, info.ConvertRaw(3, blocked)});  // grating timing
        if (i >= 2) values.push_back({2, info.ConvertRaw(2, (blocks[i].start - blocks[i - 2].start) * 1e6)});
      }
      // Counting over the type's span: a million a blocking.
      values.push_back({1, info.ConvertRaw(1, 1e6 * static_cast<double>(blocks.size()))});
    }
  } else if (type == 49) {
    // The flight time: from the gate clearing to the plate's reading.
    const auto sources = MakeSimSources(Spec({2, 49}));
    const std::vector<TBlock> gate = Blocks(EventsUntil(*sources[0], 10));
    const std::vector<TBlock> plate = Blocks(EventsUntil(*sources[1], 10));
    EXPECT_EQ(gate.size(), plate.size());
    for (std::size_t i = 0; i < std::min(gate.size(), plate.size()); ++i)
      values.push_back({0, info.ConvertRaw(0, (plate[i].end - gate[i].end) * 1e6)});
  } else if (type == 21) {
    // The program learns its zero from the first packet (450 ppm then).
    const std::shared_ptr<CSimSource> source = SourceOf(type);
    double zero = 0;
    bool learnt = false;
    for (const TSimPacket& p : PacketsUntil(*source, 1200)) {
      const unsigned d = static_cast<WORD>(((p.bytes[16] | p.bytes[17] << 8) + (p.bytes[18] | p.bytes[19] << 8)) * 0.62);
      if (!learnt) {
        EXPECT_GT(d, 300u);
        EXPECT_LT(d, 2000u);
        zero = d - 450.0;
        learnt = true;
      }
      values.push_back({0, info.ConvertRaw(0, std::max<double>(d, zero + 300)) - zero});
    }
  } else if (type == 24) {
    const std::shared_ptr<CSimSource> source = SourceOf(type);
    for (const TSimPacket& p : PacketsUntil(*source, 600)) {
      const double value = info.ConvertRaw(0, p.bytes[0] | p.bytes[1] << 8);
      EXPECT_NEAR(value, SimHumidityPercent(p.timeUs * 1e-6), 0.1);
      values.push_back({0, value});
    }
  } else if (type == 10) {
    // The double-slit window's scale: a sample over 51.
    const std::shared_ptr<CSimSource> source = SourceOf(type);
    for (const TSimPacket& p : PacketsUntil(*source, 2))
      for (BYTE b : p.bytes) values.push_back({0, b / 51.0});
  } else if (type == 16) {
    // Counts per minute, from the running counter.
    for (const char* shape : {"background", "source"}) {
      const std::shared_ptr<CSimSource> source = SourceOf(type, shape);
      const std::vector<TSimPacket> packets = PacketsUntil(*source, 600);
      for (std::size_t i = 600; i < packets.size(); i += 600) {
        auto counter = [&](std::size_t at) { return packets[at].bytes[0] | packets[at].bytes[1] << 8; };
        values.push_back({0, static_cast<double>(counter(i) - counter(i - 600))});
      }
    }
  }
  return values;
}

class SimSensorsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SimSensorsTest, WhatTheProgramMakesOfEveryTypeLiesInItsRanges) {
  const CSensorInfoTable& table = ShippedTable(GetParam());
  ASSERT_GE(table.GetSize(), 82);
  int checked = 0;
  for (int type = CSensorInfoTable::kFirstType; type <= CSensorInfoTable::kLastType; ++type) {
    const TSensorInfo& info = table[type];
    if (info.nRangeCount == 0 || info.nInterfaceClass == 0 || type == 40 || type == 29) continue;
    SCOPED_TRACE("type " + std::to_string(type) + " " + info.strName);
    const std::vector<std::pair<int, double>> values = ProgramValues(info);
    EXPECT_FALSE(values.empty());
    std::map<int, int> outside;
    for (const auto& [range, value] : values) {
      const TSensorRange& r = info.GetRange(range);
      const double slack = (r.dMax - r.dMin) * 1e-9;
      if (value < r.dMin - slack || value > r.dMax + slack) {
        if (outside[range]++ == 0) ADD_FAILURE() << "range " << range << ": " << value << " outside " << r.dMin << " to " << r.dMax;
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 50);
}

// The types whose source models a physical quantity: the reading converts
// back to it through the range's own formula, to the range's resolution.
TEST_P(SimSensorsTest, ReadingsConvertToTheValuesTheyModel) {
  const CSensorInfoTable& table = ShippedTable(GetParam());
  const std::map<int, std::vector<int>> modelled = {
      {1, {0, 1}},  {4, {0, 1}},  {5, {0, 1}},    {6, {0}},       {7, {0, 1}}, {8, {0}},  {9, {0}},
      {11, {0}},    {17, {0}},    {18, {0, 1, 2}}, {19, {0}},     {20, {0, 1, 2}}, {23, {0, 1, 2}},
      {27, {0}},    {28, {0}},    {30, {0, 1}},   {31, {0, 1}},   {32, {0}},   {33, {0}}, {34, {0}},
      {35, {0}},    {36, {0}},    {52, {0}},      {53, {0}},      {54, {0}},   {56, {0}},
  };
  for (const auto& [type, ranges] : modelled) {
    const TSensorInfo& info = table[type];
    auto source = std::dynamic_pointer_cast<CSimAnalogSource>(SourceOf(static_cast<BYTE>(type)));
    ASSERT_NE(source, nullptr) << type;
    for (int range : ranges) {
      SCOPED_TRACE("type " + std::to_string(type) + " range " + std::to_string(range));
      ASSERT_LT(range, info.nRangeCount);
      const TSensorRange& r = info.GetRange(range);
      // The noise and the rounding: a few readings' worth.
      const double step = type == 56 ? 10.0 / 2036 : (r.dMax - r.dMin) / 4096;
      for (int k = 0; k < 400; ++k) {
        const double t = k * 1.2345;
        const double modelledValue = source->ValueAt(t, static_cast<BYTE>(range));
        const double read = info.ConvertRaw(range, source->Reading(Us(t), static_cast<BYTE>(range)));
        ASSERT_NEAR(read, modelledValue, 3.5 * step) << "t " << t;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, SimSensorsTest, ::testing::Values("sensors.kcfg", "sensors_en.kcfg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "sensors.kcfg" ? std::string("Chinese") : std::string("English");
                         });

// The lessons' curves at the moments their parameters fix.
TEST(SimLessonCurves, CellTitrationAndBreath) {
  // The cell: U = E − I·r throughout; the rheostat starts at its largest.
  for (double t = 0; t < 60; t += 0.7)
    EXPECT_NEAR(SimCellVoltage(t) + SimCellCurrent(t) * kSimCell.dInternal, kSimCell.dEmf, 1e-12) << t;
  EXPECT_NEAR(SimCellCurrent(0), kSimCell.dEmf / (kSimCell.dRMax + kSimCell.dInternal), 1e-12);
  EXPECT_NEAR(SimCellCurrent(kSimCell.dSweep / 2), kSimCell.dEmf / (kSimCell.dRMin + kSimCell.dInternal), 1e-12);

  // The titration: strong acid alone, the equivalence point, base in
  // excess at the end; the pH only rises.
  const TSimTitration& k = kSimTitration;
  EXPECT_NEAR(SimTitrationPh(0), -std::log10(k.dConcentration), 1e-6);
  EXPECT_NEAR(SimTitrationPh(k.dAcidVolume / k.dDrip), 7.0, 1e-6);
  const double base = k.dDrip * (k.dPeriod - 1e-9);
  EXPECT_NEAR(SimTitrationPh(k.dPeriod - 1e-9),
              14.0 + std::log10(k.dConcentration * (base - k.dAcidVolume) / (k.dAcidVolume + base)), 1e-6);
  for (double t = 1; t < k.dPeriod; t += 1) EXPECT_GT(SimTitrationPh(t), SimTitrationPh(t - 1)) << t;

  // The breath: its volume is the rise's triangle and the fall's
  // (1 − u)² area; no flow before or after.
  const TSimBreath& b = kSimBreath;
  double volume = 0;
  for (double t = 0; t < b.dPeriod; t += 1e-4) volume += SimBreathFlow(t) * 1e-4;
  EXPECT_NEAR(volume, b.dPeak * b.dRise / 2 + b.dPeak * (b.dLength - b.dRise) / 3, 0.005);
  EXPECT_EQ(SimBreathFlow(b.dStart - 0.01), 0.0);
  EXPECT_EQ(SimBreathFlow(b.dStart + b.dLength + 0.01), 0.0);
  EXPECT_NEAR(SimBreathFlow(b.dStart + b.dRise), b.dPeak, 1e-9);

  // The cart pushed up the incline turns at x0 + v²/(2a) after v/a.
  const TSimEchoCart& e = kSimEchoCart;
  EXPECT_NEAR(SimEchoCartPosition(e.dSpeed / e.dDecel), e.dStart + e.dSpeed * e.dSpeed / (2 * e.dDecel), 1e-12);
  EXPECT_NEAR(SimEchoCartPosition(2 * e.dSpeed / e.dDecel + 1e-9), e.dStart, 1e-6);
}

// Each beat raises the mean of eight readings (5 ms apart) above 2048 + 200,
// lowers it below 2048 − 200 and brings it back within 70 of 2048: the
// heart-rate range counts one beat, every 60/rate s.
TEST(SimLessonCurves, HeartBeatsAreFullBeats) {
  const std::shared_ptr<CSimSource> heart = SourceOf(25);
  const double beat = 60.0 / kSimHeart.dRatePerMinute;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE(n);
    double high = -1e9, low = 1e9;
    bool calm = false;
    for (double t = n * beat; t < (n + 1) * beat - 0.04; t += 0.005) {
      double mean = 0;
      for (int k = 0; k < 8; ++k) mean += heart->Reading(Us(t + 0.005 * k), 0) / 8.0;
      high = std::max(high, mean - 2048);
      low = std::min(low, mean - 2048);
      if (low <= -200 && std::abs(mean - 2048) <= 70) calm = true;
    }
    EXPECT_GE(high, 200);
    EXPECT_LE(low, -200);
    EXPECT_TRUE(calm);
  }
  // The pulse-wave range reads percent of the full scale: within 0 to 100.
  for (double t = 0; t < 5; t += 0.005) {
    const int raw = heart->Reading(Us(t), 1);
    EXPECT_GE(raw, 0);
    EXPECT_LE(raw, 4095);
  }
}

// Pulses at random times: the counts of long runs lie within five standard
// deviations (√N) of rate × time, and their spread over one-second windows
// is the Poisson one (variance about the mean), not a steady rate.
TEST(SimLessonCurves, GeigerCountsArePoisson) {
  struct Case {
    const char* shape;
    double perMinute;
  };
  for (const Case& c : {Case{"background", kSimGeiger.dBackgroundPerMinute}, Case{"source", kSimGeiger.dSourcePerMinute}}) {
    SCOPED_TRACE(c.shape);
    const std::shared_ptr<CSimSource> geiger = SourceOf(16, c.shape);
    const double seconds = 2000;
    const std::vector<TSimPacket> packets = PacketsUntil(*geiger, seconds);
    ASSERT_EQ(packets.size(), static_cast<std::size_t>(std::llround(seconds / kSimGeiger.dReportPeriod)));
    std::vector<long> counter;
    long wraps = 0, last = 0;
    for (const TSimPacket& p : packets) {
      ASSERT_EQ(p.bytes.size(), 2u);
      const long c16 = p.bytes[0] | p.bytes[1] << 8;
      if (c16 < last) wraps += 65536;
      last = c16;
      counter.push_back(wraps + c16);
    }
    const double expected = c.perMinute / 60 * seconds;
    EXPECT_NEAR(static_cast<double>(counter.back()), expected, 5 * std::sqrt(expected));
    // Windows of one second (ten reports).
    std::vector<double> windows;
    for (std::size_t i = 10; i < counter.size(); i += 10) windows.push_back(static_cast<double>(counter[i] - counter[i - 10]));
    const double mean = std::accumulate(windows.begin(), windows.end(), 0.0) / windows.size();
    double variance = 0;
    for (double w : windows) variance += (w - mean) * (w - mean);
    variance /= windows.size() - 1;
    // The variance of a sample variance of n Poisson windows is about
    // 2μ²/(n − 1) for a large mean μ (and larger for a small one): 25 % is
    // beyond five of its standard deviations for the source's 8 a second.
    if (c.perMinute >= 300) {
      EXPECT_NEAR(variance / mean, 1.0, 0.25);
    }
  }
}

// A scan's bright fringes lie λL/d apart around the middle sample, under
// the single slit's envelope.
TEST(SimLessonCurves, DoubleSlitFringesAreLambdaLOverDApart) {
  const TSimDoubleSlit& k = kSimDoubleSlit;
  const double spacing = k.dWavelength * k.dScreen / k.dSlitSpacing;  // mm
  const std::shared_ptr<CSimSource> slit = SourceOf(10);
  const std::vector<TSimPacket> packets = PacketsUntil(*slit, k.dScanPeriod);
  ASSERT_EQ(packets.size(), 8u);
  std::vector<int> scan;
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(packets[s].sequence, s);
    ASSERT_EQ(packets[s].bytes.size(), 64u);
    scan.insert(scan.end(), packets[s].bytes.begin(), packets[s].bytes.end());
  }
  for (int m = -2; m <= 2; ++m) {
    SCOPED_TRACE(m);
    const double at = 256 + m * spacing / 0.0125;
    // The brightest sample within a third of a fringe is the fringe's.
    const int from = static_cast<int>(std::lround(at - spacing / 0.0125 / 3));
    const int to = static_cast<int>(std::lround(at + spacing / 0.0125 / 3));
    const int peak = static_cast<int>(std::max_element(scan.begin() + from, scan.begin() + to + 1) - scan.begin());
    EXPECT_NEAR(peak, at, 3.0);
    const double alpha = kPiValue * k.dSlitWidth * m * spacing / (k.dWavelength * k.dScreen);
    const double envelope = m == 0 ? 1.0 : std::pow(std::sin(alpha) / alpha, 2);
    EXPECT_NEAR(scan[peak], k.nBackground + k.nPeak * envelope, k.nNoise + 4.0);
  }
  // Dark between the fringes.
  EXPECT_LT(scan[static_cast<int>(std::lround(256 + 0.5 * spacing / 0.0125))], k.nBackground + 20);
}

}  // namespace
