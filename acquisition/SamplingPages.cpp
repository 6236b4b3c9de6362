/*
 * Keeps the state behind the sampling-mode pages and decides which changes to it are accepted.
 * Each model edits its own copy of a settings record, so nothing reaches the controller's current
 * mode until Apply runs on the page that is showing. A move of a rate or time bar is tested first
 * and stored only if it passes, then the controller's check renews the advice text. Apply hands
 * over to DoApply, which repeats the check and makes the mode current only when it succeeds.
 * Sensor lists are read once, at construction.
 */
#include "acquisition/SamplingPages.h"

#include <cmath>
#include <limits>

#include "acquisition/Sensor.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "platform/afx/Format.h"

namespace {

// The same pair appears in GetRateLimits for an empty list and in the defaults of
// CSamplingPageModel, so a change has to be made in all three places.
constexpr float kWholeBandMin = 0.001f;
constexpr float kWholeBandMax = 12500.0f;

// A band end is a float of the sensor-type file, a table rate a double:
// they are compared with a margin of a float's precision.
bool RateAbove(double rate, float limit) {
  // The margin is relative, so it grows with the limit: at 12500 it is 0.0125, far less than the
  // distance to the next table rate.
  return rate > static_cast<double>(limit) * (1.0 + 1e-6);
}
// With a limit of 0.001f, slightly more than 0.001 as a double, the margin lowers the bound to
// about 0.000999999, so row 0 is still accepted.
bool RateBelow(double rate, float limit) {
  return rate < static_cast<double>(limit) * (1.0 - 1e-6);
}

// (int)(rate x time) + 1, 1 when the product leaves the int range.
long long TriggerPoints(int rateRow, int timeRow) {
  // Unlike GetSampleCount the extra point is always added. 1000 per second over 35 s gives 35001;
  // over 40 s it gives 40001, one more than kMaxSamplePoints.
  const double product = GetRateRow(rateRow).dRate * GetTimeOfRow(timeRow);
  // The negated comparison also catches a NaN. Products that get past it are below the int
  // maximum, so the cast and the added point are well defined.
  if (!(product >= 0.0) || product >= static_cast<double>(std::numeric_limits<int>::max()))
    return 1;
  return static_cast<long long>(product) + 1;
}

}  // namespace

std::string DoubleToString(double value) { return FormatDouble("%g", value); }

std::string FloatToString(float value) { return FormatDouble("%g", static_cast<double>(value)); }

// A rate of 0 shows "0" as its reciprocal instead of dividing by it. For 3125 the two numbers are
// 3125 and 0.00032.
std::string FormatRateText(double rate) {
  const std::string reciprocal = rate != 0.0 ? DoubleToString(1.0 / rate) : std::string("0");
  return FormatString(LoadStr(IDS_RATE_TEXT).c_str(), DoubleToString(rate).c_str(),
                      reciprocal.c_str());
}

// Fractions are cut off, not rounded, but every row of SampleTimeTable comes out whole: 100 stays
// 100 s, 120 becomes 2 min, 5400 becomes 90 min and 7200 becomes 2 h.
std::string FormatTimeText(double x) {
  if (x < 1.0) return FormatString(LoadStr(IDS_TIME_MS).c_str(), static_cast<int>(x * 1000.0));
  if (x <= 100.0) return FormatString(LoadStr(IDS_TIME_S).c_str(), static_cast<int>(x));
  if (x <= 5400.0) return FormatString(LoadStr(IDS_TIME_MIN).c_str(), static_cast<int>(x / 60.0));
  return FormatString(LoadStr(IDS_TIME_H).c_str(), static_cast<int>(x / 3600.0));
}

// Channels count from 0 inside and from 1 on screen, so channel 0 appears as "(CH1)". From channel
// 4 on the suffix is left out.
std::string FormatSensorEntry(const CSensor& sensor) {
  std::string text = sensor.GetTypeName();
  if (sensor.GetDataItem() != nullptr) text += " - " + sensor.GetDataItem()->GetSymbol();
  if (sensor.GetChannel() < 4) text += FormatString("(CH%d)", sensor.GetChannel() + 1);
  return text;
}

// Only proposes a row and stores nothing. Line and page events both move by one row; position is
// ignored for a thumb event.
int GetScrollTarget(ESampleScroll code, int position, int thumb, int lastRow) {
  int row = position;
  switch (code) {
    case SCROLL_LINE_RIGHT:
    case SCROLL_PAGE_RIGHT:
      row = position + 1;
      break;
    case SCROLL_LINE_LEFT:
    case SCROLL_PAGE_LEFT:
      row = position - 1;
      break;
    case SCROLL_THUMB:
      row = thumb;
      break;
  }
  // The upper bound is applied first, so an empty range with lastRow at -1 still ends at row 0.
  if (row > lastRow) row = lastRow;
  if (row < 0) row = 0;
  return row;
}

void GetPageRateBand(const CSensorList& sensors, float* minimum, float* maximum) {
  if (!GetRateLimits(sensors, minimum, maximum)) {
    *minimum = kWholeBandMin;
    *maximum = kWholeBandMax;
  }
}

// ---------------------------------------------------------------- shared

void CSamplingPageModel::InitBand() { GetPageRateBand(m_manager.GetSensors(), &m_fMin, &m_fMax); }

// A page that isn't showing leaves *message untouched. Otherwise *message is overwritten on
// success too, with whatever text the check or the controller left. DoApply gets the address of a
// local string, so its implementations may write to it without a null test, even if the caller
// passed none.
BOOL CSamplingPageModel::Apply(BOOL active, std::string* message) {
  if (!active) return TRUE;
  std::string text;
  const BOOL ok = DoApply(&text);
  if (message) *message = text;
  return ok;
}

// ---------------------------------------------------------------- timer

CTimerPageModel::CTimerPageModel(CCollectManager& manager, const TTimerModeSetting& setting)
    : CSamplingPageModel(manager), m_setting(setting) {
  // The band is fixed here for the life of the model; sensors added later don't change it. The
  // controller is held by reference and must outlive the model.
  InitBand();
}

// A row outside the table is refused without new advice, the other refusals explain themselves.
// The record changes only after every test has passed, so a refused move leaves the old row in
// force.
BOOL CTimerPageModel::MoveRate(int row) {
  if (row < 0 || row > kLastRateRow) return FALSE;
  const double rate = GetRateRow(row).dRate;
  if (RateAbove(rate, m_fMax)) {
    m_strAdvice = FormatString(LoadStr(IDS_RATE_ABOVE_MAX).c_str(), FloatToString(m_fMax).c_str());
    return FALSE;
  }
  if (RateBelow(rate, m_fMin)) {
    m_strAdvice = FormatString(LoadStr(IDS_RATE_BELOW_MIN).c_str(), FloatToString(m_fMin).c_str());
    return FALSE;
  }
  // Tests the proposed rate with the time already stored. With 60 s stored, 1000 per second would
  // mean 60000 points and is refused; 500 gives 30000 and passes.
  if (GetSampleCount(row, m_setting.nTimeRow, m_setting.bSampleAtZero) > kMaxSamplePoints) {
    m_strAdvice = LoadStr(IDS_RATE_TOO_MANY_POINTS);
    return FALSE;
  }
  m_setting.nRateRow = row;
  AdviseCheck();
  return TRUE;
}

// Needs no band test, since a new time leaves the rate as it is.
BOOL CTimerPageModel::MoveTime(int row) {
  if (row < 0 || row > kLastTimeRow) return FALSE;
  if (GetSampleCount(m_setting.nRateRow, row, m_setting.bSampleAtZero) > kMaxSamplePoints) {
    m_strAdvice = LoadStr(IDS_TIME_TOO_MANY_POINTS);
    return FALSE;
  }
  m_setting.nTimeRow = row;
  AdviseCheck();
  return TRUE;
}

// The result of the check is ignored because this is only advice; DoApply is where a failed check
// refuses. The text starts empty, so a check that writes nothing clears an earlier refusal.
void CTimerPageModel::AdviseCheck() {
  std::string message;
  m_manager.CheckTimerSetting(&m_setting, &message);
  m_strAdvice = message;
}

std::string CTimerPageModel::GetRateText() const {
  return FormatRateText(GetRateRow(m_setting.nRateRow).dRate);
}

std::string CTimerPageModel::GetTimeText() const {
  return m_setting.bTimeLimited ? FormatTimeText(GetTimeOfRow(m_setting.nTimeRow)) : std::string();
}

std::string CTimerPageModel::GetPointsText() const {
  return FormatString("%d", GetSampleCount(m_setting.nRateRow, m_setting.nTimeRow,
                                           m_setting.bSampleAtZero));
}

std::string CTimerPageModel::GetAverageText() const {
  if (!m_setting.bAverage) return std::string();
  return FormatString(LoadStr(IDS_AVERAGE_TEXT).c_str(), GetRateRow(m_setting.nRateRow).nWindow);
}

// The check comes first, so a record that fails it never reaches ApplyTimerMode.
BOOL CTimerPageModel::DoApply(std::string* message) {
  if (!m_manager.CheckTimerSetting(&m_setting, message)) return FALSE;
  return m_manager.ApplyTimerMode(&m_setting, message, TRUE, TRUE) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- trigger

CTriggerPageModel::CTriggerPageModel(CCollectManager& manager, const TTriggerModeSetting& setting)
    : CSamplingPageModel(manager), m_sensors(manager.GetSensors()), m_setting(setting) {
  InitBand();
  // A record may hold a faster row than this page offers: row 30 is pulled back to 27, which is
  // 1000 per second.
  if (m_setting.nRateRow > kLastRateRow) m_setting.nRateRow = kLastRateRow;
  // Entries are built in list order, so one index serves the combo, m_sensors and the record's
  // nSensor.
  for (const CSensor* sensor : m_sensors) m_entries.push_back(FormatSensorEntry(*sensor));
  // Without sensors only the start kind is left. The selection stays -1, so DoApply will refuse
  // with the request to choose a trigger.
  if (m_entries.empty()) {
    m_setting.nKind = TRIGGER_START;
    return;
  }
  // A stored position beyond the present list leaves nothing selected, rather than pointing at
  // some other sensor.
  if (m_setting.nSensor >= 0 && m_setting.nSensor < static_cast<int>(m_entries.size()))
    m_nSelection = m_setting.nSensor;
}

// An invalid position clears the selection but keeps the last valid nSensor in the record; DoApply
// goes by the selection.
void CTriggerPageModel::Select(int position) {
  m_nSelection = position >= 0 && position < static_cast<int>(m_entries.size()) ? position : -1;
  if (m_nSelection >= 0) m_setting.nSensor = m_nSelection;
}

// No selection counts as 0 decimals, which gives StepThreshold a step of 1.
int CTriggerPageModel::GetDecimals() const {
  return m_nSelection >= 0 ? m_sensors[static_cast<std::size_t>(m_nSelection)]->GetDecimals() : 0;
}

std::string CTriggerPageModel::GetUnit() const {
  return m_nSelection >= 0 ? m_sensors[static_cast<std::size_t>(m_nSelection)]->GetUnit()
                           : std::string();
}

std::vector<std::string> CTriggerPageModel::GetConditionEntries() const {
  if (m_setting.nKind == kKindChange) return {LoadStr(IDS_CONDITION_CHANGE)};
  return {LoadStr(IDS_CONDITION_RISE), LoadStr(IDS_CONDITION_FALL)};
}

void CTriggerPageModel::SetKind(int kind) {
  m_setting.nKind = kind;
  // Here the threshold is a size of change and has no sign, so -2.5 becomes 2.5. Switching back to
  // another kind doesn't bring back the old sign or condition.
  if (kind == kKindChange) {
    m_setting.dThreshold = std::fabs(m_setting.dThreshold);
    m_setting.nCondition = TRIGGER_RISES;
  }
}

BOOL CTriggerPageModel::StepThreshold(int direction) {
  // Two decimals give a step of 0.01.
  const double step = std::pow(10.0, -GetDecimals());
  const double next = m_setting.dThreshold + (direction >= 0 ? step : -step);
  // A margin of half a step: 0.1 - 0.1 may leave a tiny negative rest.
  if (m_setting.nKind == kKindChange && next < -step / 2) {
    m_strAdvice = LoadStr(IDS_THRESHOLD_NEGATIVE);
    return FALSE;
  }
  // Repeated steps collect rounding errors: 0.3 less three steps of 0.1 leaves about
  // -0.00000000000000003. Anything nearer to zero than half a step is stored as exactly 0.
  m_setting.dThreshold = std::fabs(next) < step / 2 ? 0.0 : next;
  return TRUE;
}

// Typed values are never refused; for the change kind -3 is stored as 3 and the advice says so.
void CTriggerPageModel::SetThreshold(double value) {
  if (m_setting.nKind == kKindChange && value < 0.0) {
    m_strAdvice = LoadStr(IDS_THRESHOLD_TYPED_NEGATIVE);
    value = -value;
  }
  m_setting.dThreshold = value;
}

// When every change is recorded, rate times time doesn't tell the number of points, so that kind
// always passes. GetPointsText shows a fixed text for it for the same reason.
BOOL CTriggerPageModel::FitsPointLimit(int rateRow, int timeRow) const {
  return m_setting.nKind == kKindChange || TriggerPoints(rateRow, timeRow) <= kMaxSamplePoints;
}

// Rates are limited by kLastRateRow and the point count; the sensors' band isn't tested here.
BOOL CTriggerPageModel::MoveRate(int row) {
  if (row < 0 || row > kLastRateRow) return FALSE;
  if (!FitsPointLimit(row, m_setting.nTimeRow)) {
    m_strAdvice = LoadStr(IDS_RATE_TOO_MANY_POINTS);
    return FALSE;
  }
  m_setting.nRateRow = row;
  AdviseCheck();
  return TRUE;
}

BOOL CTriggerPageModel::MoveTime(int row) {
  if (row < 0 || row > kLastTimeRow) return FALSE;
  if (!FitsPointLimit(m_setting.nRateRow, row)) {
    m_strAdvice = LoadStr(IDS_TIME_TOO_MANY_POINTS);
    return FALSE;
  }
  m_setting.nTimeRow = row;
  AdviseCheck();
  return TRUE;
}

void CTriggerPageModel::AdviseCheck() {
  std::string message;
  m_manager.CheckTriggerSetting(&m_setting, &message);
  m_strAdvice = message;
}

std::string CTriggerPageModel::GetRateText() const {
  return FormatRateText(GetRateRow(m_setting.nRateRow).dRate);
}

std::string CTriggerPageModel::GetTimeText() const {
  return m_setting.bTimeLimited ? FormatTimeText(GetTimeOfRow(m_setting.nTimeRow)) : std::string();
}

std::string CTriggerPageModel::GetPointsText() const {
  if (m_setting.nKind == kKindChange) return LoadStr(IDS_POINTS_UNKNOWN);
  return FormatString("%lld", TriggerPoints(m_setting.nRateRow, m_setting.nTimeRow));
}

BOOL CTriggerPageModel::DoApply(std::string* message) {
  // Comes before the check, because the record may still hold a position from an earlier
  // selection.
  if (m_nSelection < 0) {
    *message = LoadStr(IDS_CHOOSE_TRIGGER);
    return FALSE;
  }
  m_setting.nSensor = m_nSelection;
  if (!m_manager.CheckTriggerSetting(&m_setting, message)) return FALSE;
  return m_manager.ApplyTriggerMode(&m_setting, message) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- manual

BOOL CRecPageModel::Apply(BOOL active, std::string* message) {
  // Manual recording has no settings check of its own; the answer and the text come straight from
  // ApplyRecMode.
  if (!active) return TRUE;
  std::string text;
  const BOOL ok = m_manager.ApplyRecMode(&m_columns, &text, TRUE);
  if (message) *message = text;
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- photogate

CGDMPageModel::CGDMPageModel(CCollectManager& manager, const TGDMModeSetting& setting)
    : CSamplingPageModel(manager), m_setting(setting) {
  InitBand();
  const CSensorList sensors = manager.GetSensors();
  // nData is the position in the whole sensor list, not among the gates. With one other sensor
  // followed by two photogates the entries carry 1 and 2, and the entry added below carries -1.
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    const CSensor* sensor = sensors[i];
    const int cls = sensor->GetInterfaceClass();
    if (cls == SENSOR_CLASS_ECHO || cls == SENSOR_CLASS_PHOTOGATE) m_bHasTimers = TRUE;
    if (sensor->GetType() == SENSOR_PHOTOGATE)
      m_entries.push_back({FormatSensorEntry(*sensor), static_cast<int>(i)});
  }
  // Offered only from two gates up; with a single gate there is nothing to tell apart.
  if (m_entries.size() >= 2) m_entries.push_back({LoadStr(IDS_GATES_ON_THEIR_OWN), -1});
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].nData == m_setting.nSensor) m_nSelection = static_cast<int>(i);
  // If the stored sensor matches no entry, the first one is shown. The record takes it over only
  // in SaveControls.
  if (m_nSelection < 0 && !m_entries.empty()) m_nSelection = 0;
  AdviseCheck();
}

// Projectile and the other sub-modes shut each other out: whichever side the record is on, the
// other can't be chosen. Edge and blocking also need a sensor of the echo or photogate class.
BOOL CGDMPageModel::IsSubModeEnabled(int subMode) const {
  if (m_setting.nSubMode == kSubModeProjectile) return subMode == kSubModeProjectile ? TRUE : FALSE;
  if (subMode == kSubModeProjectile) return FALSE;
  if ((subMode == GDM_SUB_EDGE || subMode == GDM_SUB_BLOCKING) && !m_bHasTimers) return FALSE;
  return TRUE;
}

BOOL CGDMPageModel::IsGDMRateBarEnabled() const {
  return m_bHasTimers && IsRateBarEnabled() ? TRUE : FALSE;
}

void CGDMPageModel::MoveRate(int row) {
  if (row < 0 || row > kLastRateRow) return;
  m_setting.nRateRow = row;
  AdviseCheck();
}

std::string CGDMPageModel::GetRateText() const {
  return FormatRateText(GetRateRow(m_setting.nRateRow).dRate);
}

void CGDMPageModel::SaveControls() {
  if (m_nSelection >= 0 && m_nSelection < static_cast<int>(m_entries.size())) {
    const int data = m_entries[static_cast<std::size_t>(m_nSelection)].nData;
    // CheckAddSensor admits six sensors at most, so valid positions run from 0 to 5. The -1 of the
    // "on their own" entry passes through unchanged.
    m_setting.nSensor = data > 5 ? -1 : data;
  }
}

void CGDMPageModel::AdviseCheck() {
  std::string message;
  m_manager.CheckGDMSetting(&m_setting, &message);
  m_strAdvice = message;
}

BOOL CGDMPageModel::DoApply(std::string* message) {
  // Select stores only the entry index, so the record has to be brought up to date before it is
  // checked and applied; otherwise both would work with the earlier sensor.
  SaveControls();
  if (!m_manager.CheckGDMSetting(&m_setting, message)) return FALSE;
  return m_manager.ApplyGDMMode(&m_setting, message) ? TRUE : FALSE;
}
