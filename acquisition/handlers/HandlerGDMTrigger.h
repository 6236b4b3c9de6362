// Kind 0x04 (photogate sub-modes 0 and 3): photogate readings become single
// rows handed to the GUI (CN_RECORD_ROW), which writes them at its record
// row; grating timing pairs successive readings; the projectile experiment
// times a contact sensor from the photogate's last event. The GUI's rows end
// at the columns' capacity, so the recording ends there with the done
// notice. Worker thread except GetRowCount. Window-free.
#pragma once
#include <cstdint>

#include "acquisition/handlers/Handler.h"

class CHandlerGDMTrigger : public CHandler {
 public:
  CHandlerGDMTrigger() : CHandler(HANDLER_MODE_GDMTRIGGER) {}

  BOOL Start() override;
  BOOL Stop() override;
  void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) override;
  int GetRowCount() override { return m_nRows; }

 protected:
  void OnProjectile(CSensor* sensor, BYTE channel, std::int64_t time);
  void OnGate(CSensor* sensor, BYTE channel, std::int64_t time);
  // Posts a row (kind 1 or 2) at elapsed now - t0; counts it.
  void Post(TManualRecordData* record, std::int64_t now, int kind);

  std::int64_t m_t0 = -1;
  BOOL m_bTimeDiff = FALSE;
  CSensor* m_pSecond = nullptr;        // the second photogate
  CDataItem* m_pTimeDiff = nullptr;    // "t12"
  BOOL m_bArmed = FALSE;
  double m_dPrevValue = 0.0;
  std::int64_t m_prevTime = 0;
};
