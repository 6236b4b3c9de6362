// Value type 4: a sensor's readings.
#pragma once
#include "data/DataType.h"

class IBoundSensor;

class CDataTypeSensor : public CDataType {
 public:
  // The shared object (of the value-type table of CDataType::GetTypeObject).
  static CDataTypeSensor* GetInstance();

  // DC_SETCURRENT, DC_RECORD and DC_BINDSENSOR.
  void OnSourceChanged(CDataItem* item, CDataSubject* source, int code, INT_PTR param1,
                       int param2) override;
  BOOL IsEditable(CDataItem* item) override { return FALSE; }
  // Copies the attributes and values and empties the source.
  void CopyValues(CDataItem* from, CDataItem* to) override;
  BOOL IsSampled(CDataItem* item) override { return TRUE; }

 private:
  void Record(CDataItem* item, double value);
  void Rebind(CDataItem* item, IBoundSensor* sensor, int sensorType);
};
