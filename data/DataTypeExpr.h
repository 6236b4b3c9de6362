// Value type 2: formula and derivative columns.
//
// Until the formula engine is attached this type stores values as a number
// column does and computes nothing.
#pragma once
#include "data/DataType.h"

class CDataTypeExpr : public CDataType {
 public:
  static CDataTypeExpr* GetInstance();
  static void FreeInstance();

  void OnSourceChanged(CDataItem* item, CDataSubject* source, int code, INT_PTR param1,
                       int param2) override {}
  BOOL IsEditable(CDataItem* item) override { return FALSE; }
};
