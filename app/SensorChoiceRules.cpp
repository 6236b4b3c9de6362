/*
 * Builds the texts, flags and selections shown for available and chosen sensors, and applies the
 * user's choices to a sensor or the collect manager. The listing and detail functions only read.
 * ChangeSensorCombo, ClickTimeDiff and SetElectrodeConstant write, and return 0 or the string id
 * of the reason for a refusal. The combo index ties both halves together: ChangeSensorCombo must
 * read m in the order in which GetSensorDetails filled the list. No state is kept here between
 * calls, so displayed details have to be fetched again after a change.
 */
#include "app/SensorChoiceRules.h"

#include <cfloat>
#include <cmath>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "app/SensorImageList.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "data/SensorCodes.h"
#include "platform/afx/Format.h"

namespace {

// The union of the three subject bits, 1 | 2 | 4.
constexpr int kAllSubjects = 7;
// Valid timing modes run from 0 to one below this count, which holds as long as counting is the
// highest mode value.
constexpr int kPhotogateTimingModes = GDM_TIMING_COUNTING + 1;
// The photogate's range in the counting mode and out of it.
constexpr int kRangeCounting = 1;
constexpr int kRangeTiming = 0;

}  // namespace

int GetSubjectMask(int filter) {
  switch (filter) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return kAllSubjects;
  }
}

std::vector<TAvailableSensor> ListAvailableSensors(const CSensorInfoTable& table, int mask) {
  std::vector<TAvailableSensor> list;
  for (int code = CSensorInfoTable::kFirstType; code <= CSensorInfoTable::kLastType; ++code) {
    if (!table.IsSensorType(code)) continue;
    const TSensorInfo& info = table.GetAt(code);
    // One shared bit is enough: nSubjects 6 passes mask 2 but not mask 1. A type with no subject
    // bit is left out even under mask 7.
    if (info.nListed == 0 || (info.nSubjects & mask) == 0) continue;
    list.push_back({code, info.strName + "\r\n" + info.strText, info.GetSummary()});
  }
  return list;
}

std::vector<std::string> ListSensorPicturePaths(const CSensorInfoTable& table) {
  std::vector<std::string> paths(CSensorInfoTable::kLastType + 1);
  for (int code = CSensorInfoTable::kFirstType; code <= CSensorInfoTable::kLastType; ++code)
    if (table.IsSensorType(code)) paths[static_cast<std::size_t>(code)] = table.GetAt(code).strPicture;
  return paths;
}

std::string FormatChosenSensor(const CSensor& sensor) {
  std::string text = sensor.GetTypeName();
  // Channels count from 0, so channel 0 reads CH1 and channel 3 reads CH4. From 4 upwards no
  // channel is printed.
  if (sensor.GetChannel() < 4) text += FormatString(" (CH%d)", sensor.GetChannel() + 1);
  text += "\n" + LoadStr(IDS_ENTRY_COLUMN) + sensor.GetSymbol();
  text += "\n" + LoadStr(IDS_ENTRY_RANGE) + sensor.GetInfo().GetRange(sensor.GetRange()).strName;
  return text;
}

BOOL IsSensorsEditable(BOOL running, BOOL unlocked) { return !running && unlocked ? TRUE : FALSE; }

BOOL CanIdentifySensors(BOOL editable, BOOL collectorOpen) {
  return editable && collectorOpen ? TRUE : FALSE;
}

std::string FormatElectrodeConstant(double scale) { return FormatStreamDefault(scale); }

TSensorDetails GetSensorDetails(const CSensor* sensor, int timingMode, BOOL editable) {
  TSensorDetails d;
  // The defaults hide the combo and the electrode field and select nothing.
  if (sensor == nullptr) return d;
  const TSensorInfo& info = sensor->GetInfo();
  d.strTitle = sensor->GetTypeName();
  d.bComboShown = TRUE;
  if (sensor->GetType() == SENSOR_PHOTOGATE) {
    d.strLabel = LoadStr(IDS_TIMING_LABEL);
    // The order of these ids must follow the timing-mode values, because the position in the list
    // is later passed on as the mode itself.
    for (UINT id : {IDS_TIMING_GATE, IDS_TIMING_MOTION, IDS_TIMING_PENDULUM, IDS_TIMING_GRATING,
                    IDS_TIMING_COUNTING})
      d.combo.push_back(LoadStr(id));
    // A mode outside the list selects nothing instead of pointing past the five entries.
    d.nComboSelection = timingMode >= 0 && timingMode < kPhotogateTimingModes ? timingMode : -1;
    d.bComboEnabled = editable;
  } else {
    d.strLabel = LoadStr(sensor->GetType() == SENSOR_SOUND ? IDS_OUTPUT_LABEL : IDS_ENTRY_RANGE);
    // Bounded by the array size as well as the table's count, so a count larger than kRanges
    // cannot read past the array.
    for (int r = 0; r < info.nRangeCount && r < TSensorInfo::kRanges; ++r)
      d.combo.push_back(info.ranges[r].strName);
    // Compared with the names really listed: range 3 with two names gives -1, no selection.
    d.nComboSelection = sensor->GetRange() < static_cast<int>(d.combo.size()) ? sensor->GetRange() : -1;
    // A range changed while recording would change the conversion mid-run.
    d.bComboEnabled = editable && info.nRangeCount > 1 ? TRUE : FALSE;
  }
  d.strResolution = info.GetRange(sensor->GetRange()).strLabel;
  if (sensor->GetType() == SENSOR_CONDUCTIVITY) {
    d.bElectrodeShown = TRUE;
    d.bElectrodeEnabled = editable;
    d.strElectrode = FormatElectrodeConstant(sensor->GetScale());
  }
  return d;
}

// The refusals that depend on the mode, the sensor count or the live data all return before the
// first setter runs, so the caller can put the combo back to the old entry.
UINT ChangeSensorCombo(CCollectManager& manager, CSensor* sensor, int m) {
  if (sensor == nullptr || m < 0) return 0;
  if (sensor->GetType() != SENSOR_PHOTOGATE) {
    // The same two limits that bounded the list in GetSensorDetails; an index beyond them is
    // ignored without a message.
    if (m >= sensor->GetInfo().nRangeCount || m >= TSensorInfo::kRanges) return 0;
    // A range converts only what is recorded after it: the run recorded in
    // the range before keeps its values, unit and times.
    if (m != sensor->GetRange() && !theApp.KeepLiveData()) return IDS_RANGE_NOT_CHANGED;
    sensor->SetRange(m);
    return 0;
  }
  if (m >= kPhotogateTimingModes) return 0;
  // The old mode is needed for both comparisons below, so it has to be read before
  // SetGDMTimingMode replaces it.
  const int a = manager.GetGDMTimingMode();
  int timeDiff = -1;  // -1 unchanged
  if (m == GDM_TIMING_GRATING) {
    // One sensor passes, two are refused, whatever their types.
    if (manager.GetSensorCount() > 1) return IDS_GRATING_ONE_SENSOR;
    timeDiff = 1;
  } else if (a == GDM_TIMING_GRATING) {
    timeDiff = 0;
  }
  // Into or out of counting the photogates change their range (times
  // become counts): the run recorded before is kept as it is.
  const BOOL aroundCounting = (m == GDM_TIMING_COUNTING) != (a == GDM_TIMING_COUNTING);
  // Gate to counting keeps the live data first; gate to pendulum, or counting chosen again, does
  // not. This must stay ahead of SetGDMTimingMode, or a failure would leave the new mode set with
  // the old ranges.
  if (aroundCounting && !theApp.KeepLiveData()) return IDS_RANGE_NOT_CHANGED;
  manager.SetGDMTimingMode(m);
  if (aroundCounting) {
    // The timing mode belongs to the manager, not to one sensor, so every photogate in its list
    // follows, not just the one selected.
    for (CSensor* s : manager.GetSensors())
      if (s->GetType() == SENSOR_PHOTOGATE) s->SetRange(m == GDM_TIMING_COUNTING ? kRangeCounting : kRangeTiming);
  }
  // Skipped at -1, so a change between two modes other than the grating leaves the time difference
  // as the user set it.
  if (timeDiff >= 0) manager.SetTimeDiffColumn(timeDiff ? TRUE : FALSE);
  return 0;
}

TTimeDiffBox GetTimeDiffBox(const CCollectManager& manager) {
  TTimeDiffBox box;
  if (!manager.CanMeasureTimeDiff()) return box;
  // With exactly one photogate the box is greyed but still shows the flag; any other count leaves
  // it clickable.
  box.bEnabled = manager.CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE) == 1 ? FALSE : TRUE;
  box.bChecked = manager.GetTimeDiff() ? TRUE : FALSE;
  return box;
}

UINT ClickTimeDiff(CCollectManager& manager, BOOL ticked) {
  // Reduced to TRUE or FALSE because the result is compared with == below, where a tick passed as
  // 2 would look like a refusal.
  ticked = ticked ? TRUE : FALSE;
  if (ticked) {
    TGDMModeSetting gdm;
    manager.GetGDMSetting(&gdm);
    // Checked only when ticking; clearing the box goes straight to the manager.
    if (manager.GetMode() == SAMPLING_PHOTOGATE && gdm.nSensor == -1) return IDS_TIME_DIFF_NO_TRIGGER;
  }
  manager.SetTimeDiffColumn(ticked);
  // The answer cannot tell a change from a refusal: the flag can.
  return (manager.GetTimeDiff() ? TRUE : FALSE) == ticked ? 0 : IDS_TIME_DIFF_REFUSED;
}

UINT SetElectrodeConstant(CSensor* sensor, const std::string& text, BOOL editable) {
  if (sensor == nullptr || !editable) return 0;
  const std::string trimmed = TrimText(text);
  if (trimmed.empty()) return IDS_ELECTRODE_EMPTY;
  // The test below also stops a NaN, for which value > 0.0 is false. So 1.5 is stored, while 0 and
  // -1 are refused.
  const double value = StringToDouble(trimmed);
  // A negative or overflowing constant would make every reading negative or
  // infinite; StringToDouble gives the largest double for one beyond range.
  if (value == 0.0 || !(value > 0.0) || !std::isfinite(value) || value >= DBL_MAX)
    return IDS_ELECTRODE_INVALID;
  sensor->SetScale(value);
  return 0;
}
