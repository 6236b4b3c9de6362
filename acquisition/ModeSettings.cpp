/*
 * Reads and writes the sampling modes' settings in a fixed field order, and weighs them against
 * the sensors present before they are used. Reading replaces an out-of-range table row or code
 * with the record's default and goes on with the next field, so one bad value does not shift the
 * rest. The checks return FALSE with a text for a refusal; on TRUE the text may still hold advice
 * about the rate. They turn rows into a rate and a time, then into points for all analog channels,
 * and for fixed-rate sampling also into a buffer length.
 */
#include "acquisition/ModeSettings.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/handlers/Handler.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "base/Tokenizer.h"
#include "data/SensorCodes.h"
#include "platform/afx/Archive.h"

std::int32_t ReadSettingInt(CArchive& ar) {
  std::int32_t v = 0;
  ar >> v;
  return v;
}

// Both ends of the range are allowed. The fallback is returned without being tested, so it must
// itself be valid.
int CheckedSetting(int value, int low, int high, int fallback, const char* what) {
  if (value >= low && value <= high) return value;
  theSyslog.WriteLog(1, TRUE, "Acquisition settings: %s %d out of range, %d used instead\n", what,
                     value, fallback);
  return fallback;
}

void TTimerModeSetting::Write(CArchive& ar) const {
  ar << std::int32_t{nRateRow} << std::int32_t{nTimeRow} << std::int32_t{bTimeLimited}
     << std::int32_t{bSampleAtZero} << std::int32_t{bAverage};
}

void TTimerModeSetting::Read(CArchive& ar) {
  // A fresh record supplies the fallbacks, so they do not depend on what this one held before. A
  // stored rate row of -1, for example, becomes 20. The three flags index nothing and are taken as
  // stored.
  const TTimerModeSetting defaults;
  nRateRow = CheckedSetting(ReadSettingInt(ar), 0, kSampleRateRows - 1, defaults.nRateRow, "rate row");
  nTimeRow = CheckedSetting(ReadSettingInt(ar), 0, kSampleTimeRows - 1, defaults.nTimeRow, "time row");
  bTimeLimited = ReadSettingInt(ar);
  bSampleAtZero = ReadSettingInt(ar);
  bAverage = ReadSettingInt(ar);
}

void TTriggerModeSetting::Write(CArchive& ar) const {
  // The order must match Read. Six 32-bit integers and one 64-bit double make the 32 bytes.
  ar << std::int32_t{nRateRow} << std::int32_t{nTimeRow} << std::int32_t{bTimeLimited}
     << std::int32_t{nKind} << std::int32_t{nSensor} << std::int32_t{nCondition} << dThreshold;
}

void TTriggerModeSetting::Read(CArchive& ar) {
  const TTriggerModeSetting defaults;
  nRateRow = CheckedSetting(ReadSettingInt(ar), 0, kSampleRateRows - 1, defaults.nRateRow, "rate row");
  nTimeRow = CheckedSetting(ReadSettingInt(ar), 0, kSampleTimeRows - 1, defaults.nTimeRow, "time row");
  bTimeLimited = ReadSettingInt(ar);
  nKind = CheckedSetting(ReadSettingInt(ar), TRIGGER_START, TRIGGER_EVERY_CHANGE, defaults.nKind,
                         "trigger kind");
  // Kept as stored, because no sensor count is at hand here to check it against.
  nSensor = ReadSettingInt(ar);
  nCondition = CheckedSetting(ReadSettingInt(ar), TRIGGER_RISES, TRIGGER_FALLS, defaults.nCondition,
                              "trigger condition");
  ar >> dThreshold;
}

void TGDMModeSetting::Write(CArchive& ar) const {
  // Unlike the timer and trigger records, this one has no time row, and the averaging flag comes
  // second.
  ar << std::int32_t{nRateRow} << std::int32_t{bAverage} << std::int32_t{nSensor}
     << std::int32_t{nSubMode};
}

void TGDMModeSetting::Read(CArchive& ar) {
  const TGDMModeSetting defaults;
  nRateRow = CheckedSetting(ReadSettingInt(ar), 0, kSampleRateRows - 1, defaults.nRateRow, "rate row");
  bAverage = ReadSettingInt(ar);
  nSensor = ReadSettingInt(ar);
  nSubMode = CheckedSetting(ReadSettingInt(ar), GDM_SUB_SIGNAL, GDM_SUB_PROJECTILE, defaults.nSubMode,
                            "photogate sub-mode");
}

void TSpecModeSetting::Write(CArchive& ar) const {
  ar << std::int32_t{nValue1} << std::int32_t{nValue2};
}

void TSpecModeSetting::Read(CArchive& ar) {
  nValue1 = ReadSettingInt(ar);
  nValue2 = ReadSettingInt(ar);
}

namespace {

// The longest text of a manual-mode column, in stored bytes. The record is
// the one a sensor type proposes its hand-entered columns in, whose texts
// are fields of the sensor-type file (tokens of at most 2047 bytes), and
// the manual page sets none of them; a longer length is damage, refused
// before anything is made for it.
constexpr std::size_t kMaxManualColumnTextBytes = 4096;
// Any text that fits a token must also be readable from a document; raising MAX_TOKEN above 4096
// stops the build here.
static_assert(kMaxManualColumnTextBytes >= CTokenizer::MAX_TOKEN);

}  // namespace

void WriteManualColumns(CArchive& ar, const TManualColumns& manual) {
  ar << std::int32_t{manual.nCount};
  // Every column is written whatever nCount says, which gives the record a fixed number of texts.
  for (const TManualColumn& c : manual.columns) ar << c.strTitle << c.strSymbol << c.strUnit;
}

void ReadManualColumns(CArchive& ar, TManualColumns& manual) {
  manual.nCount =
      CheckedSetting(ReadSettingInt(ar), 0, TManualColumns::kMaxColumns, 0, "manual column count");
  // Runs over all columns, not nCount: with a count of 1, or a damaged count replaced by 0, the
  // remaining texts must still be consumed or the next record would start in the middle of this
  // one.
  for (int i = 0; i < TManualColumns::kMaxColumns; ++i) {
    TManualColumn& c = manual.columns[i];
    const std::string of = " of manual column " + std::to_string(i + 1);
    ar.ReadString(c.strTitle, kMaxManualColumnTextBytes, "title" + of);
    ar.ReadString(c.strSymbol, kMaxManualColumnTextBytes, "symbol" + of);
    ar.ReadString(c.strUnit, kMaxManualColumnTextBytes, "unit" + of);
  }
}

// ---------------------------------------------------------------- checks
// The setting checks of the sampling pages: they weigh a record against the
// controller's sensors.

namespace {

// The 40000-point limit over all analog channels, then the rate-band advice.
BOOL CheckPointsAndBand(const CSensorList& sensors, long long pointsPerChannel, double rate,
                        UINT limitString, UINT bandString, std::string* message) {
  if (message) message->clear();
  // Exactly 40000 points pass: four analog channels may take 10000 each, while 10001 each makes
  // 40004 and is refused. Without analog sensors the product is 0 and the limit never applies.
  const long long points = pointsPerChannel * CountSensorsOfClass(sensors, SENSOR_CLASS_ANALOG);
  if (points > kMaxSamplePoints) {
    if (message) *message = LoadStr(limitString);
    return FALSE;
  }
  // The advice only fills the message; it does not change the answer.
  FindRateBandWarning(sensors, rate, bandString, message);
  return TRUE;
}

}  // namespace

// TRUE means refused. The message is written only then, so on FALSE the caller's text is left as
// it was.
BOOL CCollectManager::IsBufferTooLong(int mode, int subMode, double rate, double span,
                                      std::string* message) const {
  if (ChooseHandlerKind(mode, subMode, GetSensors(), rate) != HANDLER_MODE_HIGHSPEED) return FALSE;
  // As the high-speed handler plans it: without a limit it records 1 s.
  if (span < 0) span = 1.0;
  // One more than the span holds, for the sample at time zero: 2 s at 1000 per second gives 2001.
  const long long samples = static_cast<long long>(span * rate) + 1;
  // The plan numbers the channels from 0 and covers at most four, whatever the sensors' own
  // positions are.
  BYTE analog[4] = {0, 1, 2, 3};
  const int n = std::min(CountSensorsOfClass(SENSOR_CLASS_ANALOG), 4);
  const collector::TScanSetup scan = collector::ComputeScanSetup(rate, analog, n);
  // Both limits must hold. 65535 samples still fit the 16-bit count and 65536 do not, even if the
  // buffer length would.
  const long long length = collector::ComputeBufferLength(samples, scan.nScanMode);
  // The count travels as 16 bits too.
  if (collector::BufferLengthFits(length) && samples <= 0xFFFF) return FALSE;
  if (message) *message = LoadStr(IDS_BUFFER_TOO_LONG);
  return TRUE;
}

// The setting must not be null; the message may be.
BOOL CCollectManager::CheckTimerSetting(const TTimerModeSetting* setting,
                                        std::string* message) const {
  // The time row counts even when the time limit is off.
  const int perChannel =
      GetSampleCount(setting->nRateRow, setting->nTimeRow, setting->bSampleAtZero);
  const double rate = GetRateRow(setting->nRateRow).dRate;
  if (!CheckPointsAndBand(GetSensors(), perChannel, rate, IDS_TIMER_POINT_LIMIT,
                          IDS_TIMER_RATE_BAND, message)) return FALSE;
  // A negative span stands for no time limit, which IsBufferTooLong plans as one second.
  const double span = setting->bTimeLimited ? GetTimeOfRow(setting->nTimeRow) : -1.0;
  std::string refusal;
  // A refusal replaces any rate advice already in the message; if the buffer fits, that advice
  // stays.
  if (IsBufferTooLong(SAMPLING_FIXED_RATE, GDM_SUB_SIGNAL, rate, span, &refusal)) {
    if (message) *message = refusal;
    return FALSE;
  }
  return TRUE;
}

BOOL CCollectManager::CheckTriggerSetting(const TTriggerModeSetting* setting,
                                          std::string* message) const {
  const double rate = GetRateRow(setting->nRateRow).dRate;
  // With the default rows, 20 s at 10 points per second gives 200, so 201 points per channel are
  // checked. The time limit flag is not consulted.
  const double product = GetTimeOfRow(setting->nTimeRow) * rate;
  // Always one more than the span holds: the trigger row itself.
  const long long perChannel = static_cast<long long>(product) + 1;
  return CheckPointsAndBand(GetSensors(), perChannel, rate, IDS_TRIGGER_POINT_LIMIT, IDS_TRIGGER_RATE_BAND,
                            message);
}

BOOL CCollectManager::CheckGDMSetting(const TGDMModeSetting* setting,
                                      std::string* message) const {
  if (message) message->clear();
  // Position -1 takes every gate on its own, which cannot be combined with m_bTimeDiff. No point
  // limit follows, since the record holds no time.
  if (setting->nSensor == -1 && m_bTimeDiff) {
    if (message) *message = LoadStr(IDS_TIME_DIFF_NEEDS_PAIRS);
    return FALSE;
  }
  FindRateBandWarning(GetSensors(), GetRateRow(setting->nRateRow).dRate,
                      IDS_PHOTOGATE_RATE_BAND, message);
  return TRUE;
}

