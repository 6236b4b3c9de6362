// The settings records of the sampling modes, with their checks and their
// reading and writing: each record reads and writes itself, in the
// document's byte order (32-bit little-endian integers, the threshold a
// 64-bit double), so the fields and their order are a file format. Rows
// index SampleRateTable and SampleTimeTable. A value read that indexes a
// table or names a code is checked: outside its range the record's default
// is kept, with a log line. The sampling pages' checks of a record
// against the present sensors (CCollectManager::CheckTimerSetting and the
// others) are defined with the records, in ModeSettings.cpp. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/ModeCodes.h"
#include "acquisition/SensorInfoTable.h"
#include "platform/afx/WinTypes.h"

class CArchive;

// Mode 0, fixed frequency (20 bytes).
struct TTimerModeSetting {
  int nRateRow = 20;       // 10 points per second
  int nTimeRow = 13;       // 20 s
  int bTimeLimited = 1;
  int bSampleAtZero = 1;
  int bAverage = 1;

  void Write(CArchive& ar) const;
  void Read(CArchive& ar);
};

// Mode 1, trigger (32 bytes).
struct TTriggerModeSetting {
  int nRateRow = 20;
  int nTimeRow = 13;
  int bTimeLimited = 1;
  int nKind = TRIGGER_START;
  int nSensor = 0;         // zero-based position in the sensor list
  int nCondition = TRIGGER_RISES;
  double dThreshold = 0.0;

  void Write(CArchive& ar) const;
  void Read(CArchive& ar);
};

// Mode 3, photogate (16 bytes).
struct TGDMModeSetting {
  int nRateRow = 20;
  int bAverage = 0;
  int nSensor = -1;        // list position of the photogate; -1 every gate on its own
  int nSubMode = GDM_SUB_EDGE;

  // The photogate position is read as it stands: only the controller knows
  // the sensor count it is checked against.
  void Write(CArchive& ar) const;
  void Read(CArchive& ar);
};

// Mode 4, special experiment (8 bytes): stored and saved, read by no rule.
struct TSpecModeSetting {
  int nValue1 = 0;
  int nValue2 = 0;

  void Write(CArchive& ar) const;
  void Read(CArchive& ar);
};

// Mode 2, manual: the column count and both columns' texts (also an unused
// second one). The record itself (TManualColumns) is the sensor table's.
void WriteManualColumns(CArchive& ar, const TManualColumns& manual);
void ReadManualColumns(CArchive& ar, TManualColumns& manual);

// One 32-bit integer of a settings record.
std::int32_t ReadSettingInt(CArchive& ar);
// A value read from a document that indexes a table: kept when inside
// [low, high], else the fallback with a log line naming `what`.
int CheckedSetting(int value, int low, int high, int fallback, const char* what);
