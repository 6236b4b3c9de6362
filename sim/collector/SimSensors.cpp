/*
 * Turns the sensor type code of each channel into a source that produces that sensor's readings,
 * timer events or packets. MakeSimSources picks one of three kinds: repeated motions giving events
 * in pairs of state 1 and 0, packet sources that catch up with the time they are asked for, and
 * analog sources. An analog source chains a physical model, which takes seconds, to a conversion
 * into counts from 0 to 4095, and adds noise. The models depend on time alone, so sensors watching
 * the same experiment agree with each other. Seeds differ by channel, and the same specification
 * and seed give the same sources again.
 */
#include "sim/collector/SimSensors.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sound's speed in the echo timing, mm/s.
constexpr double kEchoSoundSpeed = 342000.0;

// The sensor types the simulation tells apart.
enum : BYTE {
  // MakeSimSources and MakeAnalog switch on these codes. Codes that need only a level and a drift
  // stand as plain numbers in Levels().
  kVoltage = 1, kPhotogate = 2, kMotion = 3, kForce = 4, kCurrent = 5, kPh = 6, kPressure = 7,
  kDissolvedOxygen = 8, kSound = 9, kLightDistribution = 10, kEcg = 11, kGeiger = 16,
  kOxygen = 17, kConductivity = 18, kTemperature = 19, kIlluminance = 20, kCo2 = 21,
  kTransmittance = 23, kHumidity = 24, kHeartRate = 25, kDisplacement = 26, kBloodPressure = 27,
  kRespiration = 28, kAcVoltage = 30, kAcCurrent = 31, kTimerAccessory = 40, kContactPlate = 49,
  kSpirometer = 56,
};

// fmod keeps the sign of its first argument, so a negative time is moved up one period: Wrap(-1,
// 4) is 3. The period must not be 0.
double Wrap(double seconds, double period) {
  const double t = std::fmod(seconds, period);
  return t < 0 ? t + period : t;
}

// The fraction of the current heartbeat.
double BeatPhase(double seconds) { return Wrap(seconds, 60.0 / kSimHeart.dRatePerMinute) * kSimHeart.dRatePerMinute / 60.0; }

// With a period of 300 s this is 0 at the start, 1 at 75 s and -1 at 225 s.
double SlowSine(double seconds, double period) { return std::sin(2 * kPi * seconds / period); }

// ---------------------------------------------------------------- photogates

// One flag through the n-th gate of the track, every launch.
class CSimCartGate : public CSimRepeatedEvents {
 public:
  // Gates count from 0 along the track, so the launch period is shared and only the distance
  // differs.
  explicit CSimCartGate(int gate) : CSimRepeatedEvents(kSimCart.dPeriod), m_nGate(gate) {}

 protected:
  // Both times are counted from the source's start. They are worked out in seconds and rounded to
  // microseconds only at the end, so rounding errors don't add up over the launches.
  void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const override {
    const double at = kSimCart.dFirstGate + m_nGate * kSimCart.dGateSpacing;
    const double base = static_cast<double>(n) * kSimCart.dPeriod;
    // The cart accelerates, so the blocked time is not width over speed. The beam clears when the
    // cart has gone one flag width further, and that time is solved on its own.
    out.push_back({SimMicroseconds(base + SimCartTimeTo(at)), 1});
    out.push_back({SimMicroseconds(base + SimCartTimeTo(at + kSimCart.dFlagWidth)), 0});
  }

 private:
  int m_nGate;
};

// The bob through the beam, each half period.
class CSimPendulumGate : public CSimRepeatedEvents {
 public:
  // The bob passes the bottom twice in a full swing, so one repetition is one pass.
  CSimPendulumGate() : CSimRepeatedEvents(SimPendulumPeriod() / 2) {}

 protected:
  void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const override {
    // With a period of 2 s, half is 1 and the passes are centred on 0.5, 1.5, 2.5 s and so on.
    const double half = SimPendulumPeriod() / 2;
    // Released at the top: the first pass at the bottom a quarter later.
    const double bottom = half / 2 + static_cast<double>(n) * half;
    // Takes the speed at the bottom as constant across the narrow beam, which lets the blocked
    // time lie evenly around the pass.
    const double blocked = kSimPendulum.dBobDiameter / SimPendulumSpeed();
    out.push_back({SimMicroseconds(bottom - blocked / 2), 1});
    out.push_back({SimMicroseconds(bottom + blocked / 2), 0});
  }
};

// Every band of the falling fence, every drop.
class CSimFenceGate : public CSimRepeatedEvents {
 public:
  CSimFenceGate() : CSimRepeatedEvents(kSimFence.dPeriod) {}

 protected:
  void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const override {
    const double base = static_cast<double>(n) * kSimFence.dPeriod;
    for (int band = 0; band < kSimFence.nBands; ++band) {
      // How far the fence has fallen from rest when this band's front edge meets the beam. The
      // fall time follows from d = g t² / 2, so later bands pass faster and their events lie
      // closer together.
      const double lead = kSimFence.dDrop + band * kSimFence.dPitch;
      out.push_back({SimMicroseconds(base + std::sqrt(2 * lead / kSimGravity)), 1});
      out.push_back({SimMicroseconds(base + std::sqrt(2 * (lead + kSimFence.dBandWidth) / kSimGravity)), 0});
    }
  }
};

// The ball through the gate at the table's edge, or onto the plate.
class CSimBallEvents : public CSimRepeatedEvents {
 public:
  // Gate and plate sources follow the same throw and differ only in which of its events they
  // report, so the time between them is the flight time.
  explicit CSimBallEvents(bool plate) : CSimRepeatedEvents(kSimProjectile.dPeriod), m_bPlate(plate) {}

 protected:
  void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const override {
    const double enter = static_cast<double>(n) * kSimProjectile.dPeriod + kSimProjectile.dFirstPass;
    // The ball covers its own diameter at constant speed while it blocks the beam.
    const double leave = enter + kSimProjectile.dBallDiameter / kSimProjectile.dSpeed;
    if (!m_bPlate) {
      out.push_back({SimMicroseconds(enter), 1});
      out.push_back({SimMicroseconds(leave), 0});
      return;
    }
    // The fall begins when the ball has left the beam. Its horizontal speed doesn't change the
    // fall time, so only the height counts.
    const double land = leave + std::sqrt(2 * kSimProjectile.dHeight / kSimGravity);
    out.push_back({SimMicroseconds(land), 1});
    out.push_back({SimMicroseconds(land + kSimProjectile.dContact), 0});
  }

 private:
  // True reports the landing on the plate, false the pass through the gate.
  bool m_bPlate;
};

// A ping and its echo.
class CSimEchoSensor : public CSimRepeatedEvents {
 public:
  // `pathPerMetre`: millimetres of sound path per metre of distance.
  explicit CSimEchoSensor(double pathPerMetre)
      : CSimRepeatedEvents(kSimEchoCart.dPingPeriod), m_dPath(pathPerMetre) {}

 protected:
  // State 1 marks the ping and state 0 its echo, so the length of the pair carries the distance.
  void Repetition(ULONGLONG n, std::vector<TSimTimerEvent>& out) const override {
    const double sent = static_cast<double>(n) * kSimEchoCart.dPingPeriod;
    // The distance is taken at the moment of sending; movement during the sound's flight is
    // ignored. At 1 m a path of 2000 mm gives 2000 / 342000 s, about 5.85 ms, and a path of 1000
    // mm gives half of that.
    const double delay = SimEchoCartPosition(sent) * m_dPath / kEchoSoundSpeed;
    out.push_back({SimMicroseconds(sent), 1});
    out.push_back({SimMicroseconds(sent + delay), 0});
  }

 private:
  double m_dPath;
};

// ---------------------------------------------------------------- packets

// Packets every period, the first one period after the start.
class CSimRepeatedPackets : public CSimSource {
 public:
  // Hands over every packet due since the last call, including those of several missed periods,
  // and each one once. With a period of 250000 µs, a first call at 600000 gives the packets of
  // 250000 and 500000; a later call with an earlier time gives none.
  void TakePackets(ULONGLONG timeUs, std::vector<TSimPacket>& out) override {
    while ((m_next + 1) * m_period <= timeUs) {
      const ULONGLONG at = (m_next + 1) * m_period;
      Packets(m_next++, at, out);
    }
  }

 protected:
  // The period is at least 1 µs, because with a period of 0 the loop in TakePackets would never
  // end.
  explicit CSimRepeatedPackets(double periodSeconds)
      : m_period(std::max<ULONGLONG>(SimMicroseconds(periodSeconds), 1)) {}
  // Appends what is due at the end of period n, counted from 0, where timeUs is (n + 1) periods.
  // One call may append several packets, as a scan does.
  virtual void Packets(ULONGLONG n, ULONGLONG timeUs, std::vector<TSimPacket>& out) = 0;

 private:
  ULONGLONG m_period;
  // The number of periods already handed over. It only grows, which is what keeps packets from
  // being sent twice.
  ULONGLONG m_next = 0;
};

// Reports the running total, not the pulses of one period, so a reader takes the difference of two
// packets.
class CSimGeigerCounter : public CSimRepeatedPackets {
 public:
  // The rate comes per minute and is handed on per second.
  CSimGeigerCounter(double perMinute, std::uint64_t seed)
      : CSimRepeatedPackets(kSimGeiger.dReportPeriod), m_times(perMinute / 60.0, seed) {}

 protected:
  void Packets(ULONGLONG, ULONGLONG timeUs, std::vector<TSimPacket>& out) override {
    // The cast keeps the low 16 bits, so the counter wraps: 65537 pulses read as 1.
    const auto counter = static_cast<WORD>(m_times.CountUntil(timeUs));
    // Low byte first: a count of 300 (0x012C) is sent as 0x2C, 0x01.
    out.push_back({timeUs, {static_cast<BYTE>(counter), static_cast<BYTE>(counter >> 8)}, 0});
  }

 private:
  CSimPoissonTimes m_times;
};

class CSimDoubleSlitScans : public CSimRepeatedPackets {
 public:
  explicit CSimDoubleSlitScans(std::uint64_t seed) : CSimRepeatedPackets(kSimDoubleSlit.dScanPeriod), m_seed(seed) {}

 protected:
  // The eight packets of a scan carry the same time, and the sequence number tells which 64 of the
  // 512 samples each one holds.
  void Packets(ULONGLONG n, ULONGLONG timeUs, std::vector<TSimPacket>& out) override {
    for (int packet = 0; packet < 8; ++packet) {
      TSimPacket p{timeUs, std::vector<BYTE>(64), static_cast<BYTE>(packet)};
      for (int k = 0; k < 64; ++k) {
        const int i = packet * 64 + k;
        // n * 512 + i gives every sample of every scan its own noise index, so scans differ from
        // one another but repeat exactly with the same seed.
        const double noisy = SimDoubleSlitLevel(i) + kSimDoubleSlit.nNoise * SimNoise(m_seed, n * 512 + i);
        // Clamped before the cast; otherwise a bright sample of 256 would wrap to 0.
        p.bytes[k] = static_cast<BYTE>(std::clamp<long>(std::lround(noisy), 0, 255));
      }
      out.push_back(std::move(p));
    }
  }

 private:
  std::uint64_t m_seed;
};

// The digital CO2 sensor: the concentration over 0.62 in the word at bytes
// 16 and 17 of a 20-byte packet (the word at 18 and 19 stays 0).
class CSimCo2Packets : public CSimRepeatedPackets {
 public:
  CSimCo2Packets() : CSimRepeatedPackets(kSimPlant.dPacketPeriod) {}

 protected:
  void Packets(ULONGLONG, ULONGLONG timeUs, std::vector<TSimPacket>& out) override {
    // A concentration of 620 gives the word 1000 (0x03E8), sent as 0xE8 in byte 16 and 0x03 in
    // byte 17.
    const auto word = static_cast<WORD>(std::lround(SimCo2(static_cast<double>(timeUs) * 1e-6) / 0.62));
    TSimPacket p{timeUs, std::vector<BYTE>(20, 0), 0};
    p.bytes[16] = static_cast<BYTE>(word);
    p.bytes[17] = static_cast<BYTE>(word >> 8);
    out.push_back(std::move(p));
  }
};

// Sends the oscillator word of SimHumidityWord, low byte first, rather than the percentage itself.
class CSimHumidityPackets : public CSimRepeatedPackets {
 public:
  CSimHumidityPackets() : CSimRepeatedPackets(kSimPlant.dPacketPeriod) {}

 protected:
  void Packets(ULONGLONG, ULONGLONG timeUs, std::vector<TSimPacket>& out) override {
    const WORD word = SimHumidityWord(SimHumidityPercent(static_cast<double>(timeUs) * 1e-6));
    out.push_back({timeUs, {static_cast<BYTE>(word), static_cast<BYTE>(word >> 8)}, 0});
  }
};

// ---------------------------------------------------------------- analog

std::shared_ptr<CSimSource> Linear(std::function<double(double)> value, std::vector<TSimRange> ranges,
                                   double noise, std::uint64_t seed) {
  // The lambdas hold copies of the function and the ranges, since they outlive this call. The
  // value ignores the range, so switching ranges only rescales it: 1 V reads about 2150 on -20 to
  // 20 and 3072 on -2 to 2.
  return std::make_shared<CSimAnalogSource>(
      [value](double t, BYTE) { return value(t); },
      [ranges](double v, BYTE range) { return SimLinearRaw(ranges, v, range); }, noise, seed);
}

// One beat in raw counts: half a sine above 2048, half a sine below it, then rest. Both halves are
// 0 at their ends, so the curve has no jumps.
double HeartRaw(double seconds) {
  const double phase = BeatPhase(seconds);
  if (phase < kSimHeart.dHigh) return 2048 + kSimHeart.nHigh * std::sin(kPi * phase / kSimHeart.dHigh);
  if (phase < kSimHeart.dHigh + kSimHeart.dLow)
    return 2048 - kSimHeart.nLow * std::sin(kPi * (phase - kSimHeart.dHigh) / kSimHeart.dLow);
  return 2048;
}

// A bell curve that is 1 at `at` and about 0.37 one `width` away. The phase isn't wrapped here, so
// a bump should lie well inside 0 to 1.
double Bump(double phase, double at, double width) {
  const double u = (phase - at) / width;
  return std::exp(-u * u);
}

// The P, Q, R, S and T waves as five bumps over one beat. At phase 0.20 the other four have almost
// died out, leaving the R peak of about 1.20 mV.
double EcgMillivolts(double seconds) {
  const double p = BeatPhase(seconds);
  return 0.15 * Bump(p, 0.08, 0.03) - 0.10 * Bump(p, 0.17, 0.01) + 1.20 * Bump(p, 0.20, 0.012) -
         0.25 * Bump(p, 0.23, 0.012) + 0.30 * Bump(p, 0.45, 0.06);
}

// A quarter sine lifts the pressure from 80 to 120 in the first 0.15 of the beat, then it decays
// to about 82 by the end. Both branches give 1 at 0.15, so they meet at the peak.
double ArterialPressure(double seconds) {
  const double p = BeatPhase(seconds);
  const double wave = p < 0.15 ? std::sin(kPi * p / 0.3) : std::exp(-(p - 0.15) / 0.3);
  return 80.0 + 40.0 * wave;
}

// A steady level with a slow drift, for the slow sensors without a lesson
// curve of their own.
struct TSimLevel {
  BYTE type;
  double dLevel;
  // The height of a sine with a period of 300 s around the level, in the same unit.
  double dDrift;
  // Indexed by the channel's range setting.
  std::vector<TSimRange> ranges;
};

// Built once at the first call. MakeAnalog searches it only after its own switch, so a type
// handled there would not reach its entry here.
const std::vector<TSimLevel>& Levels() {
  static const std::vector<TSimLevel> levels = {
      {kDissolvedOxygen, 8.26, 0.05, {{0, 20}}},
      {kConductivity, 150, 2, {{0, 200}, {0, 2000}, {0, 20000}}},
      {kIlluminance, 450, 10, {{0, 2000}, {0, 20000}, {0, 100000}}},
      {kTransmittance, 62, 0.3, {{0, 100}}},
      {32, 25, 0.3, {{0, 1000}}},      // high temperature, °C
      {33, 24, 0.2, {{-30, 300}}},     // infrared temperature, °C
      {34, 101.3, 0.05, {{80, 110}}},  // barometer, kPa
      {35, 20, 0.5, {{0, 200}}},       // turbidity, NTU
      {36, 5, 0.1, {{0, 50}}},         // salinity, ppt
      {52, 98, 0.3, {{0, 100}}},       // blood oxygen, %
      {53, 36.8, 0.05, {{25, 45}}},    // body temperature, °C
      {54, 35, 0.5, {{0, 100}}},       // soil moisture, %
  };
  return levels;
}

// Tries the switch, then the level table, then a general signal, so it returns a source for any
// type. Only the force sensor uses `index`.
std::shared_ptr<CSimSource> MakeAnalog(BYTE type, int index, std::uint64_t seed) {
  switch (type) {
    // Voltage and current come from the same cell at the same time, so plotting one against the
    // other gives a straight line whose slope is the internal resistance.
    case kVoltage: return Linear(SimCellVoltage, {{-20, 20}, {-2, 2}}, 1, seed);
    case kCurrent: return Linear(SimCellCurrent, {{-0.6, 0.6}, {-3, 3}}, 1, seed);
    case kForce: {
      // Action and reaction: the second sensor pulls the other way.
      const double sign = index % 2 ? -1.0 : 1.0;
      // The squared sine pulls from 0 to 4 and back every 3 s. At 1.5 s the first sensor has 4 and
      // the second -4, so their sum is 0 apart from noise.
      return Linear([sign](double t) { return sign * 4.0 * std::pow(std::sin(kPi * t / 3.0), 2); },
                    {{-10, 10}, {-50, 50}}, 2, seed);
    }
    case kPh: return Linear(SimTitrationPh, {{0, 14}}, 1, seed);
    case kPressure: return Linear(SimReactionPressure, {{0, 200}, {0, 700}}, 1, seed);
    case kTemperature: return Linear(SimDissolutionTemperature, {{-20, 120}}, 1, seed);
    case kOxygen:
      // Uses the same time constant as SimCo2, so oxygen rises at the pace at which carbon dioxide
      // falls.
      return Linear([](double t) { return kSimPlant.dO2Start + kSimPlant.dO2Rise * (1 - std::exp(-t / kSimPlant.dTime)); },
                    {{0, 30}}, 1, seed);
    // A tuning fork of 256 Hz, 1 V on the waveform's scale; the level range
    // (the collector's mean of the rectified wave) reads the same wave.
    case kSound: return Linear([](double t) { return std::sin(2 * kPi * 256.0 * t); }, {{-2.5, 2.5}}, 2, seed);
    case kEcg: return Linear(EcgMillivolts, {{-5, 5}}, 2, seed);
    case kBloodPressure: return Linear(ArterialPressure, {{0, 300}}, 1, seed);
    // Squaring the sine halves its period: the value swings between 1.5 and 2.5 once every 4 s.
    case kRespiration:
      return Linear([](double t) { return 1.5 + std::pow(std::sin(kPi * t / 4.0), 2); }, {{0, 5}}, 1, seed);
    // 50 Hz mains through a transformer; the RMS range reads the wave on
    // the wider range's scale.
    case kAcVoltage:
      return Linear([](double t) { return 2.0 * std::sin(2 * kPi * 50.0 * t); }, {{-3, 3}, {-15, 15}, {-15, 15}}, 2, seed);
    case kAcCurrent:
      return Linear([](double t) { return 0.40 * std::sin(2 * kPi * 50.0 * t); }, {{-0.6, 0.6}, {-3, 3}, {-3, 3}}, 2, seed);
    case kHeartRate:
      // HeartRaw already works in counts, so the conversion passes the value through.
      return std::make_shared<CSimAnalogSource>([](double t, BYTE) { return HeartRaw(t); },
                                                [](double raw, BYTE) { return raw; }, 8, seed);
    // The flow's formula: (reading − 2060) × 10 / 2036, nothing below 2060.
    case kSpirometer:
      // The conversion inverts the formula: a flow of 2 becomes 2467.2, and 407.2 × 10 / 2036 is 2
      // again. Without flow the reading rests at 2048, 12 counts under the threshold, which leaves
      // room for noise.
      return std::make_shared<CSimAnalogSource>(
          [](double t, BYTE) { return SimBreathFlow(t); },
          [](double flow, BYTE) { return flow > 0 ? 2060.0 + flow * 203.6 : 2048.0; }, 2, seed);
    default: break;
  }
  for (const TSimLevel& level : Levels()) {
    if (level.type != type) continue;
    const double base = level.dLevel, drift = level.dDrift;
    return Linear([base, drift](double t) { return base + drift * SlowSine(t, 300.0); }, level.ranges, 1, seed);
  }
  // Any other sensor: near the middle of its range, drifting slowly.
  return std::make_shared<CSimAnalogSource>([](double t, BYTE) { return 2048.0 + 60.0 * SlowSine(t, 120.0); },
                                            [](double raw, BYTE) { return raw; }, 2, seed);
}

// A shape that matches no name follows the setup: a photogate beside a contact plate times the
// ball, otherwise a cart.
ESimMotion MotionOf(const std::string& shape, bool withPlate) {
  if (shape == "fence") return ESimMotion::kFence;
  if (shape == "pendulum") return ESimMotion::kPendulum;
  if (shape == "ball") return ESimMotion::kBall;
  if (shape == "cart") return ESimMotion::kCart;
  return withPlate ? ESimMotion::kBall : ESimMotion::kCart;
}

}  // namespace

// ---------------------------------------------------------------- models

CSimAnalogSource::CSimAnalogSource(ValueFn value, RawFn raw, double noise, std::uint64_t seed)
    : m_value(std::move(value)), m_raw(std::move(raw)), m_dNoise(noise), m_seed(seed) {}

// The value before conversion and noise.
double CSimAnalogSource::ValueAt(double seconds, BYTE range) const { return m_value(seconds, range); }

// Keeps no state: the noise depends only on the seed and the time, so asking again for the same
// time gives the same reading.
int CSimAnalogSource::Reading(ULONGLONG timeUs, BYTE range) const {
  const double raw = m_raw(m_value(static_cast<double>(timeUs) * 1e-6, range), range) +
                     m_dNoise * SimNoise(m_seed, timeUs);
  // SimLinearRaw reaches 4096 at the top of a range and goes past both ends outside it; the clamp
  // holds the result to 12 bits.
  return static_cast<int>(std::clamp<long>(std::lround(raw), 0, 4095));
}

double SimLinearRaw(const std::vector<TSimRange>& ranges, double value, BYTE range) {
  // Without a range the reading sits at mid-scale.
  if (ranges.empty()) return 2048;
  // A range number past the end uses the last range. The two limits of a range must differ, as the
  // next step divides by their distance.
  const TSimRange& r = ranges[std::min<std::size_t>(range, ranges.size() - 1)];
  return (value - r.dMin) / (r.dMax - r.dMin) * 4096.0;
}

double SimCellCurrent(double seconds) {
  const double half = kSimCell.dSweep / 2;
  const double t = Wrap(seconds, kSimCell.dSweep);
  const double span = kSimCell.dRMax - kSimCell.dRMin;
  // The load falls from its maximum to its minimum in the first half of the sweep and climbs back
  // in the second, so the current has no jump when the sweep repeats.
  const double r = t < half ? kSimCell.dRMax - span * t / half : kSimCell.dRMin + span * (t - half) / half;
  return kSimCell.dEmf / (r + kSimCell.dInternal);
}

// The terminal voltage: the cell's EMF less the drop across its internal resistance.
double SimCellVoltage(double seconds) { return kSimCell.dEmf - SimCellCurrent(seconds) * kSimCell.dInternal; }

double SimTitrationPh(double seconds) {
  const TSimTitration& k = kSimTitration;
  // The volume of base dripped in so far; each period starts a fresh titration. Acid and base
  // share one concentration, so the neutral point comes when `added` equals the acid volume.
  const double added = k.dDrip * Wrap(seconds, k.dPeriod);
  // The acid left over (negative: base in excess), mol/L; then water's
  // own ions: h − Kw/h = excess.
  const double excess = k.dConcentration * (k.dAcidVolume - added) / (k.dAcidVolume + added);
  // The positive root of h² - excess × h - 1e-14 = 0. At the neutral point excess is 0 and h is
  // 1e-7, which is pH 7. The root stays above 0 even with base in excess, so the logarithm is
  // defined.
  const double h = excess / 2 + std::sqrt(excess * excess / 4 + 1e-14);
  return -std::log10(h);
}

double SimDissolutionTemperature(double seconds) {
  const TSimDissolution& k = kSimDissolution;
  const double u = Wrap(seconds, k.dPeriod) - k.dStart;
  if (u < 0) return k.dAmbient;
  // The first factor warms the solution and the second cools it back to ambient. The rise is 0 at
  // u = 0, so the curve joins the flat part before it.
  return k.dAmbient + k.dRise * (1 - std::exp(-u / k.dRiseTime)) * std::exp(-u / k.dCoolTime);
}

double SimReactionPressure(double seconds) {
  const TSimReaction& k = kSimReaction;
  // Each run climbs towards dStart + dRise, with about 63 % of the rise done after dTime, and then
  // starts over.
  return k.dStart + k.dRise * (1 - std::exp(-Wrap(seconds, k.dPeriod) / k.dTime));
}

double SimEchoCartPosition(double seconds) {
  const TSimEchoCart& k = kSimEchoCart;
  // The time to roll out and come back to dStart, so the position doesn't jump at the repeat. With
  // a speed of 1 and a deceleration of 0.5 it is 4 s, and the cart turns after 2 s, 1 m out.
  const double t = Wrap(seconds, 2 * k.dSpeed / k.dDecel);
  return k.dStart + k.dSpeed * t - k.dDecel * t * t / 2;
}

double SimBreathFlow(double seconds) {
  const TSimBreath& k = kSimBreath;
  const double t = Wrap(seconds, k.dPeriod) - k.dStart;
  if (t < 0 || t >= k.dLength) return 0;
  // A straight rise to the peak, then a falling parabola that reaches 0 at dLength. Both give
  // dPeak at dRise.
  if (t < k.dRise) return k.dPeak * t / k.dRise;
  const double u = (t - k.dRise) / (k.dLength - k.dRise);
  return k.dPeak * (1 - u) * (1 - u);
}

double SimCo2(double seconds) {
  // Doesn't repeat: the level settles at dCo2Start - dCo2Fall and stays there.
  return kSimPlant.dCo2Start - kSimPlant.dCo2Fall * (1 - std::exp(-seconds / kSimPlant.dTime));
}

double SimHumidityPercent(double seconds) { return 55.0 + 3.0 * SlowSine(seconds, 300.0); }

WORD SimHumidityWord(double percent) {
  // The sensor's oscillator readings at 100, 90, ... 0 %RH.
  static constexpr int kWords[11] = {6033, 6186, 6330, 6468, 6600, 6728, 6853, 6976, 7100, 7224, 7351};
  const double p = std::clamp(percent, 0.0, 100.0);
  // At 0 % the quotient is 10, and without the limit of 9 the code would read past the table.
  // There segment 9 with `within` 1 gives the last entry, 7351.
  const int segment = std::min(9, static_cast<int>((100.0 - p) / 10.0));
  const double within = (100.0 - p) / 10.0 - segment;
  // Interpolates between neighbouring entries: 55 % gives segment 4 and `within` 0.5, halfway from
  // 6600 to 6728, so 6664.
  return static_cast<WORD>(std::lround(kWords[segment] + within * (kWords[segment + 1] - kWords[segment])));
}

double SimDoubleSlitLevel(int i) {
  const TSimDoubleSlit& k = kSimDoubleSlit;
  // Puts sample 256 at the centre of the pattern, with sample 0 at -3.2 and sample 511 at 3.1875.
  const double x = i * 0.0125 - 3.2;
  const double beta = kPi * k.dSlitSpacing * x / (k.dWavelength * k.dScreen);
  const double alpha = kPi * k.dSlitWidth * x / (k.dWavelength * k.dScreen);
  // The single-slit envelope. At the centre alpha is exactly 0 and sin(alpha) / alpha would be 0 /
  // 0, so its limit of 1 is used.
  const double single = alpha == 0 ? 1.0 : std::pow(std::sin(alpha) / alpha, 2);
  return k.nBackground + k.nPeak * std::pow(std::cos(beta), 2) * single;
}

// The small-swing formula, which leaves out the amplitude.
double SimPendulumPeriod() { return 2 * kPi * std::sqrt(kSimPendulum.dLength / kSimGravity); }

// The speed at the lowest point, from the height lost since the release: v² = 2 g L (1 - cos θ).
double SimPendulumSpeed() {
  const double theta = kSimPendulum.dAmplitudeDeg * kPi / 180.0;
  return std::sqrt(2 * kSimGravity * kSimPendulum.dLength * (1 - std::cos(theta)));
}

double SimCartTimeTo(double metres) {
  const double v = kSimCart.dSpeed, a = kSimCart.dAccel;
  // The positive root of v t + a t² / 2 = metres; the acceleration must not be 0. With v = 1, a =
  // 2 and 2 m it gives 1 s.
  return (-v + std::sqrt(v * v + 2 * a * metres)) / a;
}

// The names must match those compared in MotionOf and MakeSimSources letter by letter. The first
// in each list is what an unmatched name gives, except for a photogate beside a contact plate.
std::vector<std::string> SimShapesOf(BYTE type) {
  switch (type) {
    case kPhotogate: return {"cart", "fence", "pendulum", "ball"};
    case kGeiger: return {"background", "source"};
    default: return {};
  }
}

std::array<std::shared_ptr<CSimSource>, 4> MakeSimSources(const TSimulateSpec& spec, std::uint64_t seed) {
  std::array<std::shared_ptr<CSimSource>, 4> sources;
  // Looked up before the loop, because a photogate on an earlier channel must already know of a
  // plate on a later one.
  const bool plate = std::find(spec.types.begin(), spec.types.end(), kContactPlate) != spec.types.end();
  // Counts only photogates that watch a cart, so such gates on channels 0 and 2 become gates 0 and
  // 1 of the track.
  int carts = 0;
  int forces = 0;
  for (int ch = 0; ch < 4; ++ch) {
    const BYTE type = spec.types[ch];
    // Gives channels with the same sensor type different noise.
    const std::uint64_t s = seed + static_cast<std::uint64_t>(ch);
    switch (type) {
      // An empty channel keeps a null source.
      case 0: break;
      case kPhotogate:
        switch (MotionOf(spec.shapes[ch], plate)) {
          case ESimMotion::kCart: sources[ch] = std::make_shared<CSimCartGate>(carts++); break;
          case ESimMotion::kFence: sources[ch] = std::make_shared<CSimFenceGate>(); break;
          case ESimMotion::kPendulum: sources[ch] = std::make_shared<CSimPendulumGate>(); break;
          case ESimMotion::kBall: sources[ch] = std::make_shared<CSimBallEvents>(false); break;
        }
        break;
      case kContactPlate: sources[ch] = std::make_shared<CSimBallEvents>(true); break;
      // A plain source, so that this type doesn't fall through to the analog default.
      case kTimerAccessory: sources[ch] = std::make_shared<CSimSource>(); break;
      // The sound travels to the target and back, 2000 mm for each metre. The displacement
      // sensor's path is one way, hence 1000.
      case kMotion: sources[ch] = std::make_shared<CSimEchoSensor>(2000.0); break;
      case kDisplacement: sources[ch] = std::make_shared<CSimEchoSensor>(1000.0); break;
      case kGeiger:
        sources[ch] = std::make_shared<CSimGeigerCounter>(
            spec.shapes[ch] == "source" ? kSimGeiger.dSourcePerMinute : kSimGeiger.dBackgroundPerMinute, s);
        break;
      case kLightDistribution: sources[ch] = std::make_shared<CSimDoubleSlitScans>(s); break;
      case kCo2: sources[ch] = std::make_shared<CSimCo2Packets>(); break;
      case kHumidity: sources[ch] = std::make_shared<CSimHumidityPackets>(); break;
      // Counts force sensors in channel order, so every second one gets the opposite sign.
      case kForce: sources[ch] = MakeAnalog(type, forces++, s); break;
      default: sources[ch] = MakeAnalog(type, 0, s); break;
    }
  }
  return sources;
}
