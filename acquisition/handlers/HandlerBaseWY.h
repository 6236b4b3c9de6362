// Kind 0x20: rows aligned on a timer-driven (class 2) primary sensor. Each
// primary sample queues a row at its time; the other channels fill the
// queued rows at or before their samples' times; a row whose required
// channels are all filled is released to the row decision. Worker thread
// except GetRowCount. Window-free.
#pragma once
#include <cstdint>
#include <deque>

#include "acquisition/handlers/HandlerNormalSpeed.h"

class CHandlerBaseWY : public CHandlerNormalSpeed {
 public:
  CHandlerBaseWY() : CHandlerBaseWY(HANDLER_MODE_BASEWY) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  // All timer events, as the base (not only counting photogates).
  void OnDigital(BYTE channel, std::int64_t time, int state) override {
    CHandler::OnDigital(channel, time, state);
  }
  int GetRowCount() override { return m_nRows; }

 protected:
  explicit CHandlerBaseWY(int kind) : CHandlerNormalSpeed(kind) {}

  struct TPendingRow {
    double values[4] = {};
    BYTE filled[4] = {};
    std::int64_t time = 0;
  };
  // Rows waiting for channels that never report are dropped beyond this.
  static constexpr std::size_t kMaxPending = 4096;

  std::deque<TPendingRow> m_rows;
  BYTE m_required[4] = {};
};
