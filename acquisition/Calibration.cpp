#include "acquisition/Calibration.h"

#include <cmath>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "base/StringIds.h"
#include "base/Utilities.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "data/SensorCodes.h"
#include "platform/afx/Format.h"

namespace {

// Types whose readings are no offset from a zero: counts, distances
// measured by echo, logarithmic scales, and the extended and special
// sensors that bring their values ready-made.
constexpr int kNotZeroed[] = {3, 6, 7, 8, 9, 10, 11, 16, 17, 19, 20, 21, 24, 25, 26, 27, 28};

bool IsFinite(double x) { return std::isfinite(x) && !IsMissingValue(x); }

}  // namespace

BOOL IsZeroingOffered(int type, int timingMode) {
  for (int t : kNotZeroed)
    if (t == type) return FALSE;
  if (type == SENSOR_PHOTOGATE) return timingMode == kZeroTimingCounting;
  return TRUE;
}

std::vector<TZeroChannelEntry> ListZeroChannels(const CSensorList& sensors, int timingMode) {
  std::vector<TZeroChannelEntry> entries;
  for (int ch = 0; ch < 4; ++ch) {
    for (const CSensor* sensor : sensors) {
      if (sensor == nullptr || sensor->GetChannel() != ch) continue;
      if (IsZeroingOffered(sensor->GetType(), timingMode))
        entries.push_back({ch, 1 << ch, FormatString("CH%d: %s", ch + 1, sensor->GetTypeName().c_str())});
      break;
    }
  }
  return entries;
}

void ZeroChannelsOfMask(CCollectManager& manager, int mask) {
  for (int ch = 0; ch < 4; ++ch)
    if (mask & (1 << ch)) manager.ZeroChannel(ch);
}

void SplitStandards(const std::string& text, std::string* first, std::string* second) {
  const std::string trimmed = TrimText(text, " \t\r\n\"");
  const std::size_t comma = trimmed.find(',');
  if (comma == std::string::npos) {
    *first = trimmed;
    second->clear();
    return;
  }
  *first = TrimText(trimmed.substr(0, comma));
  *second = TrimText(trimmed.substr(comma + 1));
}

double GetLiveValue(const CSensor& sensor) {
  CDataItem* item = sensor.GetDataItem();
  if (item == nullptr || item->GetDataType() == nullptr) return MISSING_VALUE;
  return item->GetDataType()->GetCurrentValue(item);
}

std::string FormatLiveValue(const CSensor& sensor) {
  CDataItem* item = sensor.GetDataItem();
  if (item == nullptr) return std::string();
  std::string text;
  item->FormatValue(GetLiveValue(sensor), text);
  return text;
}

// ---------------------------------------------------------------- one point

std::string COnePointCalibration::GetStandardsText() const {
  return m_pSensor->GetInfo().GetRange(m_pSensor->GetRange()).strCalibration;
}

UINT COnePointCalibration::Calibrate(const std::string& standardText, double live) {
  const std::string text = TrimText(standardText);
  if (text.empty()) return IDS_STANDARD_EMPTY;
  const double standard = ParseValue(text);
  if (!IsFinite(standard)) return IDS_STANDARD_INVALID;
  if (standard < m_pSensor->GetRangeMin() || standard > m_pSensor->GetRangeMax())
    return IDS_STANDARD_OUT_OF_RANGE;
  if (!IsFinite(live)) return IDS_NO_LIVE_READING;
  const double scale = m_pSensor->GetScale();
  if (!std::isfinite(scale) || scale == 0.0) return IDS_NO_LIVE_READING;
  // The live reading already has the zero offset in force taken off, and
  // Convert takes the offset before its scale: moving the offset by the
  // scaled-back difference makes the reading show the standard, however
  // often the user calibrates.
  m_pSensor->SetZeroOffset(m_pSensor->GetZeroOffset() + (live - standard) / scale);
  return 0;
}

void COnePointCalibration::CancelCalibration() { m_pSensor->SetZeroOffset(0.0); }

// ---------------------------------------------------------------- two points

CTwoPointCalibration::CTwoPointCalibration(CSensor* sensor) : m_pSensor(sensor) {
  SplitStandards(sensor->GetInfo().GetRange(sensor->GetRange()).strCalibration, &m_strFirst,
                 &m_strSecond);
  m_dSavedGain = sensor->GetGain();
  m_dSavedOffset = sensor->GetOffset();
  m_dSavedZero = sensor->GetZeroOffset();
  sensor->SetCalibration(1.0, 0.0);
  sensor->SetZeroOffset(0.0);
}

UINT CTwoPointCalibration::Calibrate(const std::string& reading1, const std::string& reading2,
                                     const std::string& standard1, const std::string& standard2) {
  const std::string r1Text = TrimText(reading1), r2Text = TrimText(reading2);
  const std::string s1Text = TrimText(standard1), s2Text = TrimText(standard2);
  if (r1Text.empty()) return IDS_NO_FIRST_READING;
  if (r2Text.empty()) return IDS_NO_SECOND_READING;
  if (s1Text.empty()) return IDS_NO_FIRST_STANDARD;
  if (s2Text.empty()) return IDS_NO_SECOND_STANDARD;
  const double r1 = ParseValue(r1Text), r2 = ParseValue(r2Text);
  const double s1 = ParseValue(s1Text), s2 = ParseValue(s2Text);
  if (!IsFinite(r1)) return IDS_NO_FIRST_READING;
  if (!IsFinite(r2)) return IDS_NO_SECOND_READING;
  if (!IsFinite(s1) || !IsFinite(s2)) return IDS_STANDARD_INVALID;
  // Equal readings divide by zero; equal standards give gain 0, a sensor
  // that reads one constant whatever it measures.
  if (r1 == r2 || s1 == s2) return IDS_STANDARDS_EQUAL;
  const double scale = m_pSensor->GetScale();
  if (!std::isfinite(scale) || scale == 0.0) return IDS_STANDARD_INVALID;
  const double gain = (s1 - s2) / (r1 - r2);
  // The readings shown include the scale, which Convert applies after gain
  // and offset (scale x (x x gain + offset)): the offset is taken back by
  // the scale so that each reading converts to its standard.
  const double offset = (s1 - gain * r1) / scale;
  if (!std::isfinite(gain) || !std::isfinite(offset)) return IDS_STANDARD_INVALID;
  m_pSensor->SetCalibration(gain, offset);
  return 0;
}

void CTwoPointCalibration::CancelCalibration() {
  m_dSavedGain = 1.0;
  m_dSavedOffset = 0.0;
  m_pSensor->SetCalibration(1.0, 0.0);
}

void CTwoPointCalibration::Cancel() {
  m_pSensor->SetCalibration(m_dSavedGain, m_dSavedOffset);
  m_pSensor->SetZeroOffset(m_dSavedZero);
}
