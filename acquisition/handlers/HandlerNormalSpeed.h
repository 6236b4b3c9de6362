// Kind 0x40: the real-time row decision of the fixed-frequency, trigger and
// manual modes. Every primary sample may become a row: rows fall on a grid
// of integer microseconds from the first row (row k at t0 + k / rate), so a
// recording of span s at rate r has exactly s x r + 1 rows with the
// time-zero sample, whatever the collector clock's start. Worker thread
// except GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/Handler.h"

class CHandlerNormalSpeed : public CHandler {
 public:
  CHandlerNormalSpeed() : CHandlerNormalSpeed(HANDLER_MODE_NORMALSPEED) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  void OnDigital(BYTE channel, std::int64_t time, int state) override;
  int GetRowCount() override { return m_nRows; }

 protected:
  explicit CHandlerNormalSpeed(int kind) : CHandler(kind) {}
  // Decides whether a row is due at `now` (µs) and records it.
  virtual void CheckRecord(std::int64_t now);
  // The row gate: every call with decimation 1 or a zero interval, else the
  // first call at or after the next grid point.
  BOOL PassGate(std::int64_t now);
  BOOL TriggerHolds();
  // Modes 0 and 1: one row appended under theDataLock; the span or the row
  // limit ends the recording.
  void RecordRow(std::int64_t now);
  // Mode 2: one row handed to the GUI.
  void PostManualRow(std::int64_t now);
  BOOL HasStarted() const { return m_t0 >= 0; }

  std::int64_t m_t0 = -1;         // the first row's time, -1 before it
  std::int64_t m_interval = 0;    // µs between rows, 0 every call passes
  std::int64_t m_nextDue = 0;     // the next grid point
  std::int64_t m_nextIndex = 0;   // its row index from t0
  double m_dReference = 0.0;      // trigger kind 2
  BOOL m_bStarted = FALSE;        // a frame without overflow was seen
};
