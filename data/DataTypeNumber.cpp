#include "data/DataTypeNumber.h"

namespace {
CDataTypeNumber* g_pNumberType = nullptr;
}

CDataTypeNumber* CDataTypeNumber::GetInstance() {
  if (g_pNumberType == nullptr) g_pNumberType = new CDataTypeNumber;
  return g_pNumberType;
}

void CDataTypeNumber::FreeInstance() {
  delete g_pNumberType;
  g_pNumberType = nullptr;
}
