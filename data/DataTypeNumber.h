// Value type 0: numbers typed, pasted or generated.
#pragma once
#include "data/DataType.h"

class CDataTypeNumber : public CDataType {
 public:
  static CDataTypeNumber* GetInstance();
  static void FreeInstance();
};
