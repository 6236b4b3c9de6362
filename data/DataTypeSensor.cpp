/*
 * Turns coded notices into changes of a sensor column. A reading either lands at the current
 * record row or is appended, and a bind notice makes the column take its name, unit, range and
 * decimals from the sensor. The type object is shared, so the state lives in the CDataItem passed
 * to each call.
 */
#include "data/DataTypeSensor.h"

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/BoundSensor.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataTypeExpr.h"
#include "data/DocumentSide.h"
#include "data/SensorCodes.h"
#include "platform/afx/Exceptions.h"

CDataTypeSensor* CDataTypeSensor::GetInstance() {
  return static_cast<CDataTypeSensor*>(GetTypeObject(DT_SENSOR));
}

void CDataTypeSensor::OnSourceChanged(CDataItem* item, CDataSubject* source, int code,
                                      INT_PTR param1, int param2) {
  switch (code) {
    case DC_SETCURRENT:
      StoreAtCurrentRow(item, param1, param2);
      break;
    case DC_RECORD:
      Record(item, JoinDoubleParam(param1, param2));
      break;
    case DC_BINDSENSOR:
      Rebind(item, reinterpret_cast<IBoundSensor*>(param1), param2);
      break;
    default:
      break;
  }
}

void CDataTypeSensor::Record(CDataItem* item, double value) {
  // The count is taken before the store because it names the new row for all three steps. With 5
  // values present, the reading goes to index 5, the live group's time column gets 6 at index 5,
  // and the current record row becomes 5.
  const int count = item->GetCount();
  SetValueAt(item, count, value);
  CDataGroup* group = item->GetGroup();
  if (group != nullptr && group->IsLiveGroup()) {
    if (CDataItem* time = group->GetTimeItem()) time->GetDataType()->SetValueAt(time, count, count + 1);
  }
  SetCurRecordRow(count);
}

void CDataTypeSensor::Rebind(CDataItem* item, IBoundSensor* sensor, int sensorType) {
  // Refuses bad arguments before any field of the column is touched.
  if (sensor == nullptr || sensorType < 0) throw CInvalidArgException("sensor type out of range");
  const bool counting = sensorType == SENSOR_PHOTOGATE && sensor->GetRange() == PHOTOGATE_RANGE_COUNTING;
  item->m_pSensor = sensor;
  std::string symbol = counting ? std::string("D") : sensor->GetDefaultSymbol();
  std::string description = counting ? LoadStr(IDS_COUNT) : sensor->GetDefaultDescription();
  if (CDataGroup* group = item->GetGroup()) {
    std::string proposal;
    // A FALSE return means the name clashes, and the proposal then replaces it. A column without a
    // group keeps the sensor's names unchecked.
    if (!group->MakeUniqueSymbol(item, symbol, &proposal)) symbol = proposal;
    proposal.clear();
    if (!group->MakeUniqueDescription(item, description, &proposal)) description = proposal;
  }
  // The old full name must be read before the symbol changes, since CarryRenames is given it to
  // find what to rename.
  const std::string oldName = item->GetFullName();
  item->m_strSymbol = symbol;
  CDataTypeExpr::CarryRenames({{item, oldName}});
  item->m_strDescription = description;
  item->m_strUnit = sensor->GetUnit();
  item->m_dMin = sensor->GetRangeMin();
  item->m_dMax = sensor->GetRangeMax();
  item->m_nDecimals = sensor->GetDecimals();
  // Sent last, so that listeners find all the new attributes in place.
  item->Notify(nullptr, DC_ATTRIBUTES, DA_ALL, 0);
}

void CDataTypeSensor::CopyValues(CDataItem* from, CDataItem* to) {
  CopyNumberValues(from, to);
  // Copying a column onto itself must not empty it.
  if (from != to) ClearValues(from);
}
