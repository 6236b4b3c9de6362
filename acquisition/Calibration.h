// The rules of the zeroing and calibration dialogs, window-free: which
// channels may be zeroed, zeroing the channels of a mask, the calibration
// standards text, and the one- and two-point arithmetic with their checks.
// The dialogs of acquisition/gui/ show them; tests drive them directly.
// GUI thread.
#pragma once
#include <string>
#include <vector>

#include "acquisition/SampleTables.h"
#include "platform/afx/WinTypes.h"

class CCollectManager;
class CSensor;

// The photogate timing mode in which zeroing resets the count.
constexpr int kZeroTimingCounting = 4;

// TRUE when a sensor of `type` may be zeroed under the photogate timing
// mode `timingMode`: the photogate only while it counts; the types whose
// readings are no offset from a zero (motion, pH, sound, the special and
// the extended ones...) never.
BOOL IsZeroingOffered(int type, int timingMode);

// One entry of the channel list: "CH%d: %s" and the channel's mask bit.
struct TZeroChannelEntry {
  int nChannel = 0;
  int nMask = 0;
  std::string strText;
};
// For each channel 0 to 3 in order, its first matched sensor when zeroing
// is offered for it.
std::vector<TZeroChannelEntry> ListZeroChannels(const CSensorList& sensors, int timingMode);
// Zeroes channel n through the controller for every set bit n, bit 0 first.
void ZeroChannelsOfMask(CCollectManager& manager, int mask);

// The calibration standards text of the sensor's current range, with blanks
// and double quotes taken off both ends, split at its first ",": the part
// before is the first standard, the part after the second (empty without a
// ",").
void SplitStandards(const std::string& text, std::string* first, std::string* second);

// The bound column's live value (the missing marker without a column) and
// its text as the column formats its values.
double GetLiveValue(const CSensor& sensor);
std::string FormatLiveValue(const CSensor& sensor);

// One-point calibration of a sensor: a zero offset that makes the present
// reading show the standard value.
class COnePointCalibration {
 public:
  explicit COnePointCalibration(CSensor* sensor) : m_pSensor(sensor) {}
  // The standards text of the current range (the field's first text).
  std::string GetStandardsText() const;
  // Checks the standard text and calibrates against the live value `live`.
  // 0 on success; otherwise the number of the refusal's text, with the
  // sensor untouched.
  UINT Calibrate(const std::string& standardText, double live);
  // "取消校准": the zero offset becomes 0.
  void CancelCalibration();

 private:
  CSensor* m_pSensor;
};

// Two-point calibration: while it lives the sensor reads uncalibrated
// (gain 1, offset 0, zero offset 0); Cancel puts back what was in force.
class CTwoPointCalibration {
 public:
  // Saves the sensor's gain, offset and zero offset, then clears them.
  explicit CTwoPointCalibration(CSensor* sensor);
  std::string GetFirstStandard() const { return m_strFirst; }
  std::string GetSecondStandard() const { return m_strSecond; }
  // The four field texts: readings r1, r2 and standards s1, s2. 0 on
  // success (gain and offset set); else the refusal's text number.
  UINT Calibrate(const std::string& reading1, const std::string& reading2,
                 const std::string& standard1, const std::string& standard2);
  // "取消校准": gain 1 and offset 0 become what Cancel restores.
  void CancelCalibration();
  // Restores the saved gain, offset and zero offset.
  void Cancel();
  double GetSavedGain() const { return m_dSavedGain; }
  double GetSavedOffset() const { return m_dSavedOffset; }
  double GetSavedZeroOffset() const { return m_dSavedZero; }

 private:
  CSensor* m_pSensor;
  double m_dSavedGain = 1.0;
  double m_dSavedOffset = 0.0;
  double m_dSavedZero = 0.0;
  std::string m_strFirst;
  std::string m_strSecond;
};
