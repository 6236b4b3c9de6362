// Value type 0: numbers typed, pasted or generated.
#pragma once
#include "data/DataType.h"

class CDataTypeNumber : public CDataType {
 public:
  // The shared object (of the value-type table of CDataType::GetTypeObject).
  static CDataTypeNumber* GetInstance();
};
