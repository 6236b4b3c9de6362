// The simulated sensors: for each sensor type a source of its own kind
// (sim/collector/README.md says every shape and rate), built from the
// parameters below so that tests derive what a recording must show from
// the same numbers. The readings are made for the ranges of the shipped
// sensor-type file (resource/settings/sensors.kcfg): each converts to a
// value inside its range.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/collector/SimSource.h"

inline constexpr double kSimGravity = 9.80;  // m/s²

// Photogates (type 2): what moves through the beam.
enum class ESimMotion {
  kCart,      // a glider with a flag through one gate or several in a row
  kFence,     // a picket fence (grating) dropped through the gate
  kPendulum,  // a pendulum's bob swinging through the gate at the bottom
  kBall,      // a ball rolling off a table's edge through the gate onto a contact plate
};

// A glider on a tilted air track, launched at `dSpeed` every `dPeriod`
// from the start of the track, speeding up at `dAccel`; its flag's leading
// edge reaches the first gate after `dFirstGate` metres, the next gates
// `dGateSpacing` further each (the n-th photogate of the collector, in
// channel order, is the n-th gate).
struct TSimCart {
  double dFlagWidth = 0.0100;  // m (the template's 1.00 cm flag)
  double dSpeed = 0.30;        // m/s at the start
  double dAccel = 0.40;        // m/s²
  double dFirstGate = 0.20;    // m
  double dGateSpacing = 0.30;  // m
  double dPeriod = 2.0;        // s between launches
};
inline constexpr TSimCart kSimCart{};

// A pendulum released from `dAmplitudeDeg` at the source's start; its bob
// passes the beam at the bottom twice per period 2π√(L/g), at the speed
// √(2gL(1 − cos θ)), and blocks it for its diameter over that speed.
struct TSimPendulum {
  double dLength = 0.500;        // m
  double dAmplitudeDeg = 10.0;   // degrees
  double dBobDiameter = 0.020;   // m
};
inline constexpr TSimPendulum kSimPendulum{};

// A picket fence dropped from rest every `dPeriod`, its bands' leading
// edges `dPitch` apart, the first `dDrop` above the beam.
struct TSimFence {
  int nBands = 10;
  double dBandWidth = 0.010;  // m
  double dPitch = 0.020;      // m
  double dDrop = 0.050;       // m
  double dPeriod = 2.0;       // s
};
inline constexpr TSimFence kSimFence{};

// A ball rolling at `dSpeed` through a gate at a table's edge, `dFirstPass`
// seconds into every `dPeriod`; it leaves the table as it clears the beam,
// falls `dHeight` (√(2h/g)) onto the contact plate (type 49), which stays
// closed for `dContact`.
struct TSimProjectile {
  double dBallDiameter = 0.020;  // m
  double dSpeed = 1.00;          // m/s
  double dHeight = 0.800;        // m
  double dContact = 0.001;       // s
  double dFirstPass = 0.5;       // s
  double dPeriod = 2.0;          // s
};
inline constexpr TSimProjectile kSimProjectile{};

// The motion and displacement sensors (types 3 and 26): a ping every
// `dPingPeriod`, its echo back after the distance's sound path at 342 m/s
// (to the cart and back for type 3, one way for type 26). The cart is
// pushed up an incline from `dStart` at `dSpeed` and rolls back, slowing
// at `dDecel`, again and again: x = x0 + v·τ − a·τ²/2, τ the time since
// the last push, a push every 2v/a.
struct TSimEchoCart {
  double dPingPeriod = 0.050;  // s
  double dStart = 0.40;        // m
  double dSpeed = 0.60;        // m/s
  double dDecel = 0.30;        // m/s²
};
inline constexpr TSimEchoCart kSimEchoCart{};

// The Geiger counter (type 16): pulses at random times at the background
// rate, or with a source near; its running 16-bit counter is reported
// every `dReportPeriod`.
struct TSimGeiger {
  double dBackgroundPerMinute = 24;
  double dSourcePerMinute = 480;
  double dReportPeriod = 0.1;  // s
};
inline constexpr TSimGeiger kSimGeiger{};

// The light-distribution sensor (type 10): a laser's double-slit pattern
// across its 512 samples, 0.0125 mm apart and centred (sample 256 at 0),
// a scan every `dScanPeriod`. The fringes are λL/d apart under the
// envelope of one slit; each sample is `nBackground` plus `nPeak` times
// the pattern's intensity, with noise of ±`nNoise`.
struct TSimDoubleSlit {
  double dWavelength = 650e-6;  // mm
  double dSlitSpacing = 0.20;   // mm
  double dSlitWidth = 0.04;     // mm
  double dScreen = 200.0;       // mm, slits to sensor
  int nPeak = 230;
  int nBackground = 8;
  int nNoise = 3;
  double dScanPeriod = 0.2;  // s
};
inline constexpr TSimDoubleSlit kSimDoubleSlit{};

// The heart-rate sensor (type 25): a pulse wave on the baseline 2048, a
// beat every 60/rate s: a rise of `nHigh` over the first `dHigh` of the
// beat, a dip of `nLow` over the next `dLow`, then the baseline.
struct TSimHeart {
  double dRatePerMinute = 75;
  int nHigh = 900;
  double dHigh = 0.15;  // of the beat
  int nLow = 450;
  double dLow = 0.20;   // of the beat
};
inline constexpr TSimHeart kSimHeart{};

// The spirometer (type 56): a breath blown out every `dPeriod`, starting
// `dStart` into it: the flow rises evenly to `dPeak` over `dRise`, then
// falls as (1 − u)² to nothing at `dLength` (so the breath's volume is
// peak·rise/2 + peak·(length − rise)/3); at rest the reading is 2048.
struct TSimBreath {
  double dPeak = 6.0;     // L/s
  double dRise = 0.20;    // s
  double dLength = 1.70;  // s
  double dStart = 2.0;    // s
  double dPeriod = 12.0;  // s
};
inline constexpr TSimBreath kSimBreath{};

// A dry cell with a rheostat across it (voltage type 1, current type 5):
// the rheostat slides from `dRMax` to `dRMin` and back every `dSweep`;
// I = E/(R + r), U = E − I·r.
struct TSimCell {
  double dEmf = 1.50;       // V
  double dInternal = 1.00;  // Ω
  double dRMin = 2.0;       // Ω
  double dRMax = 12.0;      // Ω
  double dSweep = 30.0;     // s
};
inline constexpr TSimCell kSimCell{};

// An acid-base titration (pH, type 6): `dAcidVolume` of acid titrated with
// base of the same concentration dripping in at `dDrip`, begun again every
// `dPeriod`; the equivalence point comes at acid volume over drip.
struct TSimTitration {
  double dConcentration = 0.100;  // mol/L, acid and base
  double dAcidVolume = 20.0;      // mL
  double dDrip = 0.100;           // mL/s
  double dPeriod = 300.0;         // s
};
inline constexpr TSimTitration kSimTitration{};

// A solid dissolving in water (temperature, type 19): from `dAmbient`, at
// `dStart` into every `dPeriod` the water warms by up to `dRise` (time
// constant `dRiseTime`) and cools back (`dCoolTime`).
struct TSimDissolution {
  double dAmbient = 20.0;   // °C
  double dRise = 8.0;       // °C
  double dStart = 10.0;     // s
  double dRiseTime = 15.0;  // s
  double dCoolTime = 400.0; // s
  double dPeriod = 600.0;   // s
};
inline constexpr TSimDissolution kSimDissolution{};

// Magnesium in acid in a closed flask (pressure, type 7): from `dStart`
// the pressure rises by `dRise` (time constant `dTime`), every `dPeriod`.
struct TSimReaction {
  double dStart = 101.3;  // kPa
  double dRise = 25.0;    // kPa
  double dTime = 40.0;    // s
  double dPeriod = 240.0; // s
};
inline constexpr TSimReaction kSimReaction{};

// A plant under a lamp in a closed box (carbon dioxide, type 21; oxygen,
// type 17): CO2 falls by `dCo2Fall` from `dCo2Start`, O2 rises by `dO2Rise`
// from `dO2Start`, both with the time constant `dTime`.
struct TSimPlant {
  double dCo2Start = 600;  // ppm
  double dCo2Fall = 120;   // ppm
  double dO2Start = 20.9;  // %
  double dO2Rise = 1.0;    // %
  double dTime = 400;      // s
  double dPacketPeriod = 1.0;  // s
};
inline constexpr TSimPlant kSimPlant{};

// The values an analog sensor's source produces, in its range's unit.
class CSimAnalogSource : public CSimSource {
 public:
  using ValueFn = std::function<double(double seconds, BYTE range)>;
  using RawFn = std::function<double(double value, BYTE range)>;
  // `raw` gives the reading that converts to a value; `noise` is the
  // spread of the readings (± raw units).
  CSimAnalogSource(ValueFn value, RawFn raw, double noise, std::uint64_t seed);
  // What the sensor measures `seconds` after the start, in range `range`.
  double ValueAt(double seconds, BYTE range) const;
  int Reading(ULONGLONG timeUs, BYTE range) const override;

 private:
  ValueFn m_value;
  RawFn m_raw;
  double m_dNoise;
  std::uint64_t m_seed;
};

// The ranges of a sensor type as the simulation reads them: the value at
// reading 0 and at reading 4096 (the default formula's line).
struct TSimRange {
  double dMin;
  double dMax;
};
// The reading that the default formula of `ranges[range]` (the last one
// for a range beyond them) converts to `value`.
double SimLinearRaw(const std::vector<TSimRange>& ranges, double value, BYTE range);

// What the sensors of the collector are (type codes, CH1 first) and how
// each moves (a shape per channel, empty for the type's own).
struct TSimulateSpec {
  std::array<BYTE, 4> types{};
  std::array<std::string, 4> shapes;
};

// The shapes a type offers, its default first (empty: none to choose).
std::vector<std::string> SimShapesOf(BYTE type);

// The sources of the four channels (null for an empty channel); the
// noise and random times of channel `ch` follow the seed `seed + ch`.
std::array<std::shared_ptr<CSimSource>, 4> MakeSimSources(const TSimulateSpec& spec,
                                                          std::uint64_t seed = 0x5EED2026);

// The model functions, for tests and the documentation: physical values
// `seconds` after the source's start.
double SimCellCurrent(double seconds);  // A
double SimCellVoltage(double seconds);  // V
double SimTitrationPh(double seconds);
double SimDissolutionTemperature(double seconds);  // °C
double SimReactionPressure(double seconds);        // kPa
double SimEchoCartPosition(double seconds);        // m
double SimBreathFlow(double seconds);              // L/s
double SimCo2(double seconds);                     // ppm
double SimHumidityPercent(double seconds);         // %RH
// The humidity sensor's oscillator reading for a relative humidity.
WORD SimHumidityWord(double percent);
// Sample `i` (0 to 511) of a double-slit scan before its noise.
double SimDoubleSlitLevel(int i);
// The pendulum's period and the bob's speed at the bottom.
double SimPendulumPeriod();
double SimPendulumSpeed();
// The cart's time from its launch to `metres` along the track.
double SimCartTimeTo(double metres);
