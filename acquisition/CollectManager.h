// The acquisition controller `theCollectManager`: the experiment's sensors,
// the sampling mode with one settings record per mode, the channel slots,
// the collector object and the current handler. Window-free.
#pragma once
#include "platform/afx/WinTypes.h"

class CCollectManager {
 public:
  CCollectManager() = default;
  CCollectManager(const CCollectManager&) = delete;
  CCollectManager& operator=(const CCollectManager&) = delete;

  // Sampling mode: 0 fixed frequency, 1 trigger, 2 manual, 3 photogate,
  // 4 special experiment.
  int GetMode() const { return m_nMode; }
  BOOL IsRunning() const { return m_bRunning; }

  // Decimals of the time column for the current sampling settings.
  int GetTimeDecimals() const;
  // Planned recording span in seconds.
  double GetTimeSpan() const;

  int m_nMode = 0;
  BOOL m_bRunning = FALSE;
};

extern CCollectManager theCollectManager;
