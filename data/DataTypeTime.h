// Value type 3: the sampling-time column of the live group.
#pragma once
#include "data/DataType.h"

class CDataTypeTime : public CDataType {
 public:
  // The shared object (of the value-type table of CDataType::GetTypeObject).
  static CDataTypeTime* GetInstance();

  // DC_SETCURRENT; DC_REMOVED: take the sampling settings again.
  void OnSourceChanged(CDataItem* item, CDataSubject* source, int code, INT_PTR param1,
                       int param2) override;
  BOOL IsEditable(CDataItem* item) override { return FALSE; }
  // Copies as a number column into the target and empties the source.
  void CopyValues(CDataItem* from, CDataItem* to) override;
  BOOL IsSampled(CDataItem* item) override { return TRUE; }

  // Decimals and range from the acquisition controller's time settings.
  static void TakeTimeSettings(CDataItem* item);
};
