// Kind 0x08 (photogate sub-mode 1): the photogate's first reading starts
// the recording of another sensor, its second ends it. Worker thread except
// GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/HandlerNormalSpeed.h"

class CHandlerGDMControl : public CHandlerNormalSpeed {
 public:
  CHandlerGDMControl() : CHandlerNormalSpeed(HANDLER_MODE_GDMCONTROL) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  // All timer events, as the base (not only counting photogates).
  void OnDigital(BYTE channel, std::int64_t time, int state) override {
    CHandler::OnDigital(channel, time, state);
  }
  int GetRowCount() override { return m_nRows; }

 protected:
  CSensor* m_pRecorded = nullptr;  // the sensor whose readings become rows
  int m_nGates = 0;                // photogate readings in this recording
};
