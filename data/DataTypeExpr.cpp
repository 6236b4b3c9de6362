#include "data/DataTypeExpr.h"

namespace {
CDataTypeExpr* g_pExprType = nullptr;
}

CDataTypeExpr* CDataTypeExpr::GetInstance() {
  if (g_pExprType == nullptr) g_pExprType = new CDataTypeExpr;
  return g_pExprType;
}

void CDataTypeExpr::FreeInstance() {
  delete g_pExprType;
  g_pExprType = nullptr;
}
