/*
 * Uses the photogate's state as a record switch: OnDigital keeps bRecordRequest at 1 while the
 * state is nonzero, and CheckRecord appends the rows released by the base while it is set. The
 * grid, trigger and time span of the normal-speed decision do not apply.
 */
#include "acquisition/handlers/HandlerGDMManual.h"

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/SensorCodes.h"

BOOL CHandlerGDMManual::Start() {
  CHandlerBaseWY::Start();
  if (m_pParam != nullptr) m_pParam->bRecordRequest = 0;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const int type = m_pState != nullptr ? m_pState->slots[ch].nType.load() : 0;
    // Replaces the choice the base Start has just made: a required photogate would hold rows back
    // until it delivered a reading.
    m_required[ch] = type != 0 && type != SENSOR_PHOTOGATE;
  }
  return TRUE;
}

void CHandlerGDMManual::OnDigital(BYTE channel, std::int64_t time, int state) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  switch (sensor->GetType()) {
    case SENSOR_PHOTOGATE:
      if (IsRunning() && m_pParam != nullptr) m_pParam->bRecordRequest = state != 0 ? 1 : 0;
      break;
    case SENSOR_MOTION:
    case SENSOR_DISPLACEMENT: ProcessEcho(channel, time, state); break;
    default: break;
  }
}

void CHandlerGDMManual::CheckRecord(std::int64_t now) {
  // Read without clearing, unlike the one-shot request of the manual mode.
  if (m_pParam == nullptr || !m_pParam->bRecordRequest) return;
  if (!HasStarted()) m_t0 = now;
  // Appended at the end of the columns: no row limit of its own beyond
  // the columns' capacity.
  AppendRow(static_cast<double>(now - m_t0) * 1e-6);
  ++m_nRows;
}
