/*
 * Looks up the shared type object registered under DT_NUMBER.
 */
#include "data/DataTypeNumber.h"

#include "data/DataItem.h"

CDataTypeNumber* CDataTypeNumber::GetInstance() {
  return static_cast<CDataTypeNumber*>(GetTypeObject(DT_NUMBER));
}
