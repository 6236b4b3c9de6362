/*
 * Holds the fixed sampling rates and time spans, and works out what a set of sensors can do with
 * them. A choice travels as a row index: GetRateRow and GetTimeOfRow turn it into a value and
 * reject a bad row, while the Find functions go from a value back to a row. The sensor rules
 * compare the rate bands that theSensorInfoTable gives for the type codes. CheckAddSensor decides
 * whether a type may join a list; the default rate, the limits and the leading sensor are then
 * worked out from that list. Nothing is remembered between calls.
 */
#include "acquisition/SampleTables.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/SensorCodes.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

// Row, rate, base rate, divider, decimation, reserved, scan flag, window.
const TSampleRate SampleRateTable[kSampleRateRows] = {
    {0, 0.001, 200, 124, 200000, 16, 4, 50},
    {1, 0.002, 200, 124, 100000, 16, 4, 50},
    {2, 0.004, 200, 124, 50000, 16, 4, 50},
    {3, 0.005, 200, 124, 40000, 16, 4, 50},
    {4, 0.008, 200, 124, 25000, 16, 4, 50},
    {5, 0.01, 200, 124, 20000, 16, 4, 50},
    {6, 0.02, 200, 124, 10000, 16, 4, 50},
    {7, 0.04, 200, 124, 5000, 16, 4, 50},
    {8, 0.05, 200, 124, 4000, 16, 4, 50},
    {9, 0.08, 200, 124, 2500, 16, 4, 50},
    {10, 0.1, 200, 124, 2000, 16, 4, 50},
    {11, 0.2, 200, 124, 1000, 16, 4, 50},
    {12, 0.4, 200, 124, 500, 16, 4, 50},
    {13, 0.5, 200, 124, 400, 16, 4, 50},
    {14, 0.8, 200, 124, 250, 16, 4, 50},
    {15, 1, 200, 124, 200, 16, 4, 50},
    {16, 2, 200, 124, 100, 16, 4, 50},
    {17, 4, 200, 124, 50, 16, 4, 50},
    {18, 5, 200, 124, 40, 16, 4, 40},
    {19, 8, 200, 124, 25, 16, 4, 25},
    {20, 10, 200, 124, 20, 16, 4, 20},
    {21, 20, 200, 124, 10, 16, 4, 10},
    {22, 40, 200, 124, 5, 16, 4, 5},
    {23, 50, 200, 124, 4, 16, 4, 4},
    {24, 100, 200, 124, 2, 16, 4, 2},
    {25, 200, 200, 124, 1, 16, 4, 1},
    {26, 500, 500, 49, 1, 16, 4, 1},
    {27, 1000, 1000, 24, 1, 16, 4, 1},
    {28, 2500, 2500, 9, 1, 16, 0, 1},
    {29, 3125, 3125, 7, 1, 16, 0, 1},
    {30, 5000, 5000, 4, 1, 16, 0, 1},
    {31, 6250, 6250, 3, 1, 16, 0, 1},
    {32, 12500, 12500, 1, 1, 16, 0, 1},
    {33, 25000, 25000, 0, 1, 16, 0, 1},
    {34, 50000, 50000, 1, 1, 16, 0, 1},
    {35, 100000, 100000, 0, 1, 16, 0, 1},
};

// Seconds, ascending. Settings records store positions in this list, so a row inserted in the
// middle would change the span that a stored index stands for.
const double SampleTimeTable[kSampleTimeRows] = {
    0.1, 0.5,  1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
    15,  20,   25,   30,   35,   40,   45,   50,   60,   70,   80,   90,
    100, 120,  180,  240,  300,  360,  420,  480,  540,  600,  720,  840,
    960, 1080, 1200, 1500, 1800, 2700, 3600, 5400, 7200,
};

namespace {

// Widening of a type's band against a table rate: the band's ends are
// floats from the sensor-type file, the table's rates doubles.
constexpr double kBandSlack = 0.0005;

// The index whose value lies closest to x (the first of equals).
template <class ValueAt>
int NearestRow(int count, ValueAt valueAt, double x) {
  // Row 0 is taken untested, so count must be at least 1. The strict comparison keeps the lower
  // row on a tie: a rate of 3 lies 1 away from both 2 (row 16) and 4 (row 17), and row 16 stays.
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (std::fabs(valueAt(i) - x) < std::fabs(valueAt(best) - x)) best = i;
  }
  return best;
}

// Makes no IsSensorType test of its own, so the rules that call it need lists whose sensors all
// have a known type code.
const TSensorInfo& TypeOf(const CSensor* sensor) {
  return theSensorInfoTable.GetAt(sensor->GetType());
}

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run.
const TSampleRate& GetRateRow(int row) {
  if (row < 0 || row >= kSampleRateRows)
    throw CInvalidArgException(FormatString("sampling-rate row %d", row));
  return SampleRateTable[row];
}

double GetTimeOfRow(int row) {
  if (row < 0 || row >= kSampleTimeRows)
    throw CInvalidArgException(FormatString("time-span row %d", row));
  return SampleTimeTable[row];
}

// The margin is a tenth of the smallest gap between rates (0.001), so two rows can't both match.
// It also absorbs float rounding: 0.1f widened to double still finds row 10.
int FindRateRow(double rate) {
  for (const TSampleRate& r : SampleRateTable) {
    if (std::fabs(r.dRate - rate) < 0.0001) return r.nRow;
  }
  return -1;
}

int FindTimeRow(double seconds) {
  for (int i = 0; i < kSampleTimeRows; ++i) {
    if (std::fabs(SampleTimeTable[i] - seconds) < 0.001) return i;
  }
  return -1;
}

// Always yields a usable row. A rate of 7 has no exact match, and 8 (row 19) is nearer than 5 (row
// 18), so the answer is 19.
int FindNearestRateRow(double rate) {
  const int exact = FindRateRow(rate);
  if (exact >= 0) return exact;
  return NearestRow(kSampleRateRows, [](int i) { return SampleRateTable[i].dRate; }, rate);
}

int FindNearestTimeRow(double seconds) {
  const int exact = FindTimeRow(seconds);
  if (exact >= 0) return exact;
  return NearestRow(kSampleTimeRows, [](int i) { return SampleTimeTable[i]; }, seconds);
}

// Raises CInvalidArgException for a bad row, through the two row getters. At 10 points per second
// over 10 s the result is 100, or 101 with the point at zero.
int GetSampleCount(int rateRow, int timeRow, BOOL sampleAtZero) {
  const double product = GetRateRow(rateRow).dRate * GetTimeOfRow(timeRow);
  // Written as a negated "less than" so that a NaN would also end here. It has to come before the
  // cast, because converting a double outside the integer range is undefined.
  if (!(product < static_cast<double>(INT_MAX))) return 1;
  // Added in long long, so the extra point can't overflow before the range test below.
  const long long count = static_cast<long long>(product) + (sampleAtZero ? 1 : 0);
  // Slow rates over short spans truncate to nothing: 0.001 per second over 10 s is 0.01, which
  // becomes 0 and is reported as 1 unless the point at zero is counted.
  if (count < 1 || count > INT_MAX) return 1;
  return static_cast<int>(count);
}

// At 50 points per second the value runs 50, 5, 0.5, which gives 2 decimals, enough for the step
// of 0.02 s.
int GetRateTimeDecimals(double rate) {
  int decimals = 0;
  for (double v = rate; v > 1.0; v *= 0.1) ++decimals;
  return decimals;
}

// ---------------------------------------------------------------------------
// Sensor-type rules

BOOL IsExclusiveType(int type) {
  // A negative minimum rate in the type table is a marker for exclusive types, not a real rate. An
  // unknown code gives FALSE as well, so FALSE alone doesn't prove that the type exists.
  const TSensorInfo* info = theSensorInfoTable.IsSensorType(type) ? theSensorInfoTable.Find(type)
                                                                  : nullptr;
  return info != nullptr && info->fMinRate < 0.0f;
}

BOOL CanCoexist(int newType, int listedType) {
  // A code that is no sensor type coexists with nothing (and is never used
  // as an index).
  if (!theSensorInfoTable.IsSensorType(newType) || !theSensorInfoTable.IsSensorType(listedType))
    return FALSE;
  // Must come before the band test, where a negative minimum would be treated as an ordinary band
  // end. It also refuses two sensors of the same exclusive type.
  if (IsExclusiveType(newType) || IsExclusiveType(listedType)) return FALSE;
  const TSensorInfo& n = theSensorInfoTable.GetAt(newType);
  const TSensorInfo& l = theSensorInfoTable.GetAt(listedType);
  // The bands have to overlap, and touching ends are enough: 0.001 to 10 and 10 to 1000 share the
  // rate 10.
  return !(n.fMinRate > l.fMaxRate) && !(n.fMaxRate < l.fMinRate);
}

// The first failing test supplies the text, so the order of the tests decides which reason the
// user sees. On TRUE *message is left as it was. An empty list accepts every known type, exclusive
// ones included.
BOOL CheckAddSensor(const CSensorList& sensors, int newType, std::string* message) {
  if (sensors.size() >= 6) {
    // The text says four; the seventh sensor is the first one refused.
    if (message) *message = LoadStr(IDS_TOO_MANY_SENSORS);
    return FALSE;
  }
  // Placed before the coexistence loop, which would refuse an unknown code too, but with the text
  // about two sensors that can't work together.
  if (!theSensorInfoTable.IsSensorType(newType)) {
    // A code from the collector that the table does not know.
    if (message)
      *message = FormatString(LoadStr(IDS_UNKNOWN_SENSOR_TYPE).c_str(), GetSensorTypeName(newType).c_str(), newType);
    return FALSE;
  }
  // Looks only at listed sensors, since a new one is known by its type alone and has no range yet.
  // A timer that passes here must still pass the loop below.
  for (const CSensor* s : sensors) {
    if (s->GetType() == SENSOR_PHOTOGATE && s->GetRange() == PHOTOGATE_RANGE_GRATING &&
        newType != SENSOR_TIMER) {
      if (message) *message = LoadStr(IDS_GRATING_ALONE);
      return FALSE;
    }
  }
  for (const CSensor* s : sensors) {
    if (!CanCoexist(newType, s->GetType())) {
      if (message)
        *message = FormatString(LoadStr(IDS_CANNOT_COEXIST).c_str(), GetSensorTypeName(s->GetType()).c_str(),
                                GetSensorTypeName(newType).c_str());
      return FALSE;
    }
  }
  return TRUE;
}

// The slowest default rate wins, and the sensor it belongs to also supplies the time span. Among
// equal rates the first listed sensor leads.
BOOL DeriveRateAndTime(const CSensorList& sensors, float* rate, double* seconds) {
  if (sensors.empty()) {
    *rate = 50.0f;
    *seconds = 30.0;
    return TRUE;
  }
  const CSensor* lead = sensors.front();
  float best = lead->GetDefaultRate();
  for (const CSensor* s : sensors) {
    if (s->GetDefaultRate() < best) {
      best = s->GetDefaultRate();
      lead = s;
    }
  }
  *rate = best;
  *seconds = TypeOf(lead).dDefaultSpan;
  // Caps the total over all sensors: three at 5000 make 15000, so the rate drops to 1000, while
  // two at 5000 make exactly 10000 and keep theirs. The span stays that of the lead sensor.
  if (sensors.size() > 1 && static_cast<double>(sensors.size()) * best > 10000.0) *rate = 1000.0f;
  return TRUE;
}

BOOL GetRateLimits(const CSensorList& sensors, float* minimum, float* maximum) {
  if (sensors.empty()) {
    *minimum = 0.001f;
    *maximum = 12500.0f;
    return TRUE;
  }
  if (sensors.size() == 1) {
    const TSensorInfo& info = TypeOf(sensors.front());
    *minimum = info.fMinRate;
    *maximum = info.fMaxRate;
    // A type without a positive minimum gets a band of one single rate. Equal ends are what makes
    // the sampling pages disable their rate bar.
    if (*minimum <= 0.0f) *minimum = *maximum = sensors.front()->GetDefaultRate();
    return TRUE;
  }
  float lo = TypeOf(sensors.front()).fMinRate;
  float hi = TypeOf(sensors.front()).fMaxRate;
  // Intersects the bands: the highest minimum and the lowest maximum remain.
  for (const CSensor* s : sensors) {
    lo = std::max(lo, TypeOf(s).fMinRate);
    hi = std::min(hi, TypeOf(s).fMaxRate);
  }
  const double n = static_cast<double>(sensors.size());
  // Each end is capped by the total rate on its own: with four sensors an upper end of 5000 means
  // 20000 in total and becomes 1000, while 2500 gives exactly 10000 and stays.
  if (n * lo > 10000.0) lo = 1000.0f;
  if (n * hi > 10000.0) hi = 1000.0f;
  *minimum = lo;
  *maximum = hi;
  return TRUE;
}

namespace {

// The position of the sensor that leads: per interface class the last
// listed sensor of that class, classes in order of preference.
int PickPosition(const CSensorList& sensors, BOOL noTimerClasses) {
  // One -1 is needed for each class. If SENSOR_CLASS_COUNT grows without another one here, the new
  // slot starts at 0, which reads as a valid list position.
  int lastOfClass[SENSOR_CLASS_COUNT] = {-1, -1, -1, -1, -1, -1, -1};
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    const int cls = sensors[i]->GetInterfaceClass();
    if (cls >= 0 && cls < SENSOR_CLASS_COUNT) lastOfClass[cls] = static_cast<int>(i);
  }
  // The order of these arrays is the preference; list order counts only within a class. For
  // analog, echo, analog the echo sensor at position 1 leads.
  static const int kWithTimers[] = {SENSOR_CLASS_UNCONFIGURED, SENSOR_CLASS_PHOTOGATE,
                                    SENSOR_CLASS_ECHO, SENSOR_CLASS_ANALOG,
                                    SENSOR_CLASS_EXTENDED};
  static const int kWithoutTimers[] = {SENSOR_CLASS_ECHO, SENSOR_CLASS_ANALOG,
                                       SENSOR_CLASS_EXTENDED};
  if (noTimerClasses) {
    for (int cls : kWithoutTimers)
      if (lastOfClass[cls] >= 0) return lastOfClass[cls];
  } else {
    for (int cls : kWithTimers)
      if (lastOfClass[cls] >= 0) return lastOfClass[cls];
  }
  return -1;
}

}  // namespace

BOOL PickPrimarySensor(const CSensorList& sensors, CSensor** result, std::string* message,
                       BOOL noTimerClasses, BOOL report) {
  *result = nullptr;
  if (sensors.empty()) {
    if (report && message) *message = LoadStr(IDS_NO_CHANNEL);
    return FALSE;
  }
  const int pos = PickPosition(sensors, noTimerClasses);
  // A list that has sensors but none of a permitted class fails without a text; only the empty
  // list writes one.
  if (pos < 0) return FALSE;
  *result = sensors[static_cast<std::size_t>(pos)];
  return TRUE;
}

BOOL PickTriggerSensor(const CSensorList& sensors, int* position, std::string* message,
                       BOOL noTimerClasses) {
  *position = -1;
  if (sensors.empty()) {
    if (message) *message = LoadStr(IDS_NO_CHANNEL);
    return FALSE;
  }
  *position = PickPosition(sensors, noTimerClasses);
  return *position >= 0;
}

int CountSensorsOfClass(const CSensorList& sensors, int interfaceClass) {
  int n = 0;
  for (const CSensor* s : sensors) {
    if (s->GetInterfaceClass() == interfaceClass) ++n;
  }
  return n;
}

// TRUE means that there is something to warn about. The string behind stringId has to take three
// text arguments: type name, minimum and maximum.
BOOL FindRateBandWarning(const CSensorList& sensors, double rate, UINT stringId,
                         std::string* message) {
  for (const CSensor* s : sensors) {
    const TSensorInfo& info = TypeOf(s);
    // Without the slack the rate 0.001 would count as below a minimum of 0.001f, which is slightly
    // larger once widened to double.
    if (rate < info.fMinRate - kBandSlack || rate > info.fMaxRate + kBandSlack) {
      if (message)
        *message = FormatString(LoadStr(stringId).c_str(), info.strName.c_str(),
                                FormatStreamDefault(info.fMinRate).c_str(),
                                FormatStreamDefault(info.fMaxRate).c_str());
      return TRUE;
    }
  }
  return FALSE;
}
