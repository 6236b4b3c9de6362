// The rules of the sensor choice dialog, window-free: the subject filter,
// the types offered, the entry texts, the details of the chosen sensor, the
// photogate's timing-mode change, the time-difference box and the
// electrode constant. Every change goes straight to the controller; the
// dialog of app/gui/ shows what these answer. GUI thread.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CCollectManager;
class CSensor;
class CSensorInfoTable;

// The profile value of the subject filter.
inline constexpr const char* kSensorsProfileSection = "UI";
inline constexpr const char* kSensorsProfileFilter = "DlgSensors_Labtype";

// The subject bits of filter entry 0 to 3 ("所有", "物理", "化学", "生物");
// any other stored value shows every offered type (7).
int GetSubjectMask(int filter);

// One entry of the available list.
struct TAvailableSensor {
  int nType = 0;
  std::string strText;     // type name, "\r\n", description line
  std::string strTooltip;  // the type's summary
};
// Codes 1 to 81 in order that are sensor types of the table, offered for
// choice and sharing a subject bit with the mask.
std::vector<TAvailableSensor> ListAvailableSensors(const CSensorInfoTable& table, int mask);

// A chosen sensor's entry: type name, " (CH%d)" when matched, "\n", string
// 476 and the column symbol, "\n", string 477 and the range name.
std::string FormatChosenSensor(const CSensor& sensor);

// Editable: no acquisition runs and the document is unlocked. Add, remove,
// remove all, identify, the range combo and the electrode constant need it.
BOOL IsSensorsEditable(BOOL running, BOOL unlocked);
// Identify also needs an open collector.
BOOL CanIdentifySensors(BOOL editable, BOOL collectorOpen);

// What the details area shows for the selected chosen sensor.
struct TSensorDetails {
  std::string strTitle;
  std::string strLabel;
  std::vector<std::string> combo;
  int nComboSelection = -1;
  BOOL bComboShown = FALSE;
  BOOL bComboEnabled = FALSE;
  std::string strResolution;
  BOOL bElectrodeShown = FALSE;
  BOOL bElectrodeEnabled = FALSE;
  std::string strElectrode;
};
// `sensor` null: no selection.
TSensorDetails GetSensorDetails(const CSensor* sensor, int timingMode, BOOL editable);

// The electrode constant as the edit shows it (a stream's default).
std::string FormatElectrodeConstant(double scale);

// Combo 1052 changed to entry m for the chosen sensor: a range for most
// types, the timing mode for a photogate (the grating alone, every listed
// photogate's range around the counting mode, the time difference on into
// the grating and off out of it). Before a range changes, the live data
// (the run recorded in the range before) is kept as a history group. 0
// when done; string 483 when the grating is refused, 9340 when the live
// data could not be kept (nothing changed: the combo goes back).
UINT ChangeSensorCombo(CCollectManager& manager, CSensor* sensor, int m);

// The time-difference box as the refresh shows it.
struct TTimeDiffBox {
  BOOL bEnabled = FALSE;
  BOOL bChecked = FALSE;
};
TTimeDiffBox GetTimeDiffBox(const CCollectManager& manager);
// A click that leaves the box `ticked`: 0 when the flag took the value;
// string 486 when the photogate setting has every gate on its own (nothing
// asked of the controller); 9974 when the controller left the flag as it
// was. The box is refreshed from the flag afterwards in every case.
UINT ClickTimeDiff(CCollectManager& manager, BOOL ticked);

// The edit lost the focus with `text`: 0 when the scale took the value or
// nothing was to be done; 484 for an empty text, 485 for one that is 0, not
// a number, negative or not finite (the scale is left alone, the edit gets
// it back). Not editable: nothing changes.
UINT SetElectrodeConstant(CSensor* sensor, const std::string& text, BOOL editable);
