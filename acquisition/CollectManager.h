// The acquisition controller `theCollectManager`: the experiment's sensors,
// the sampling mode with one settings record per mode, the channel slots,
// the collector object and the current handler. Window-free.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "acquisition/SampleTables.h"
#include "acquisition/SensorInfoTable.h"
#include "data/TimeSettings.h"
#include "platform/afx/WinTypes.h"

class CSensor;

// Settings records, one per sampling mode. They are written to documents
// byte for byte (32-bit little-endian integers, the threshold a 64-bit
// double), so their fields and order are a file format. Rows index
// SampleRateTable and SampleTimeTable.

// Mode 0, fixed frequency (20 bytes).
struct TTimerModeSetting {
  int nRateRow = 20;       // 10 points per second
  int nTimeRow = 13;       // 20 s
  int bTimeLimited = 1;
  int bSampleAtZero = 1;
  int bAverage = 1;
};

// Mode 1, trigger (32 bytes).
struct TTriggerModeSetting {
  int nRateRow = 20;
  int nTimeRow = 13;
  int bTimeLimited = 1;
  int nKind = 0;           // 0 start when met, 1 stop when met, 2 record every change
  int nSensor = 0;         // zero-based position in the sensor list
  int nCondition = 0;      // 0 rises to the value, 1 falls to it
  double dThreshold = 0.0;
};

// Mode 3, photogate (16 bytes).
struct TGDMModeSetting {
  int nRateRow = 20;
  int bAverage = 0;
  int nSensor = -1;        // list position of the photogate; -1 every gate on its own
  int nSubMode = 1;        // 0 signal, 1 rising edge starts and stops, 2 blocking records, 3 projectile
};

// Mode 4, special experiment (8 bytes): stored and saved, read by no rule.
struct TSpecModeSetting {
  int nValue1 = 0;
  int nValue2 = 0;
};

// The controller provides the time column its decimals and span.
class CCollectManager : public ITimeSettings {
 public:
  CCollectManager();
  ~CCollectManager();
  CCollectManager(const CCollectManager&) = delete;
  CCollectManager& operator=(const CCollectManager&) = delete;

  // Sampling mode: 0 fixed frequency, 1 trigger, 2 manual, 3 photogate,
  // 4 special experiment.
  int GetMode() const { return m_nMode; }
  BOOL IsRunning() const { return m_bRunning; }

  // Decimals of the time column for the current sampling settings.
  int GetTimeDecimals() const override;
  // Planned recording span in seconds.
  double GetTimeSpan() const override;

  // The listed sensors.
  CSensorList GetSensors() const;
  int GetSensorCount() const { return static_cast<int>(m_sensors.size()); }
  // Null past the end.
  CSensor* GetSensorAt(int index) const;
  // Number of listed sensors of an interface class; when `out` is given
  // they are written to it in list order.
  int CountSensorsOfClass(int interfaceClass, CSensor** out = nullptr) const;

  // The setting checks of the sampling pages. Each writes its message (or
  // nothing) into *message; FALSE refuses the setting, TRUE with a message
  // is a warning.
  BOOL CheckTimerSetting(const TTimerModeSetting* setting, std::string* message) const;
  BOOL CheckTriggerSetting(const TTriggerModeSetting* setting, std::string* message) const;
  BOOL CheckGDMSetting(const TGDMModeSetting* setting, std::string* message) const;

  // Sends WM_COLLECT_NOTIFY to the main window and waits for it to be
  // handled; 0 when there is no main window or the notice was revoked.
  INT_PTR PostNotify(int code, WORD sub, INT_PTR lParam);

  // The controller operations a sensor calls when its channel or range
  // changes. Until the collector connection and the sampling set-up are
  // built, they have nothing to reach and do nothing.
  void SendRangeConfig();
  BOOL AutoSetup(std::string* message = nullptr);

  int m_nMode = 0;
  BOOL m_bRunning = FALSE;
  // In the order they were added.
  std::vector<std::unique_ptr<CSensor>> m_sensors;
  TTimerModeSetting m_timerSetting;
  TTriggerModeSetting m_triggerSetting;
  TManualColumns m_manualColumns;
  TGDMModeSetting m_gdmSetting;
  TSpecModeSetting m_specSetting;
  // The photogate time-difference column is switched on.
  BOOL m_bTimeDiff = FALSE;
};

extern CCollectManager theCollectManager;
