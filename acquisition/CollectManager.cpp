#include "acquisition/CollectManager.h"

#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "app/StringIds.h"
#include "app/StringTable.h"
#include "data/SensorCodes.h"

// Out of line: the sensor list needs the whole CSensor.
CCollectManager::CCollectManager() = default;
CCollectManager::~CCollectManager() = default;

int CCollectManager::GetTimeDecimals() const {
  int row;
  switch (m_nMode) {
    case 1: row = m_triggerSetting.nRateRow; break;
    case 2: row = 24; break;  // manual mode samples at 100 points per second
    case 3: return 7;
    case 4: return 2;
    default: row = m_timerSetting.nRateRow; break;
  }
  return GetRateTimeDecimals(GetRateRow(row).dRate);
}

double CCollectManager::GetTimeSpan() const {
  if (m_nMode == 0 && m_timerSetting.bTimeLimited) return GetTimeOfRow(m_timerSetting.nTimeRow);
  if (m_nMode == 1 && m_triggerSetting.bTimeLimited)
    return GetTimeOfRow(m_triggerSetting.nTimeRow);
  if (m_nMode == 4) return 10.0;
  return 30.0;
}

CSensor* CCollectManager::GetSensorAt(int index) const {
  if (index < 0 || index >= GetSensorCount()) return nullptr;
  return m_sensors[static_cast<std::size_t>(index)].get();
}

CSensorList CCollectManager::GetSensors() const {
  CSensorList sensors;
  sensors.reserve(m_sensors.size());
  for (const auto& s : m_sensors) sensors.push_back(s.get());
  return sensors;
}

int CCollectManager::CountSensorsOfClass(int interfaceClass, CSensor** out) const {
  int n = 0;
  for (CSensor* s : GetSensors()) {
    if (s->GetInterfaceClass() != interfaceClass) continue;
    if (out != nullptr) out[n] = s;
    ++n;
  }
  return n;
}

namespace {

// The 40000-point limit over all analog channels, then the rate-band advice.
BOOL CheckPointsAndBand(const CSensorList& sensors, long long pointsPerChannel, double rate,
                        UINT limitString, UINT bandString, std::string* message) {
  if (message) message->clear();
  const long long points = pointsPerChannel * CountSensorsOfClass(sensors, SENSOR_CLASS_ANALOG);
  if (points > kMaxSamplePoints) {
    if (message) *message = LoadStr(limitString);
    return FALSE;
  }
  FindRateBandWarning(sensors, rate, bandString, message);
  return TRUE;
}

}  // namespace

BOOL CCollectManager::CheckTimerSetting(const TTimerModeSetting* setting,
                                        std::string* message) const {
  // The time row counts even when the time limit is off.
  const int perChannel =
      GetSampleCount(setting->nRateRow, setting->nTimeRow, setting->bSampleAtZero);
  return CheckPointsAndBand(GetSensors(), perChannel, GetRateRow(setting->nRateRow).dRate,
                            IDS_TIMER_POINT_LIMIT, IDS_TIMER_RATE_BAND, message);
}

BOOL CCollectManager::CheckTriggerSetting(const TTriggerModeSetting* setting,
                                          std::string* message) const {
  const double rate = GetRateRow(setting->nRateRow).dRate;
  const double product = GetTimeOfRow(setting->nTimeRow) * rate;
  // Always one more than the span holds: the trigger row itself.
  const long long perChannel = static_cast<long long>(product) + 1;
  return CheckPointsAndBand(GetSensors(), perChannel, rate, IDS_TRIGGER_POINT_LIMIT, IDS_TRIGGER_RATE_BAND,
                            message);
}

BOOL CCollectManager::CheckGDMSetting(const TGDMModeSetting* setting,
                                      std::string* message) const {
  if (message) message->clear();
  if (setting->nSensor == -1 && m_bTimeDiff) {
    if (message) *message = LoadStr(IDS_TIME_DIFF_NEEDS_PAIRS);
    return FALSE;
  }
  FindRateBandWarning(GetSensors(), GetRateRow(setting->nRateRow).dRate,
                      IDS_PHOTOGATE_RATE_BAND, message);
  return TRUE;
}

INT_PTR CCollectManager::PostNotify(int code, WORD sub, INT_PTR lParam) {
  LRESULT result = 0;
  return GetCollectNotifyBridge().Send(code, sub, lParam, &result) ? result : 0;
}

void CCollectManager::SendRangeConfig() {}

BOOL CCollectManager::AutoSetup(std::string* message) { return TRUE; }
