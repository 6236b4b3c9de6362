#include "acquisition/CollectManager.h"

// Until the sampling settings records arrive, the default fixed-frequency
// setting (20 points per second, no time limit) answers.
int CCollectManager::GetTimeDecimals() const {
  if (m_nMode == 3) return 7;
  if (m_nMode == 4) return 2;
  return 2;
}

double CCollectManager::GetTimeSpan() const {
  if (m_nMode == 4) return 10.0;
  return 30.0;
}
