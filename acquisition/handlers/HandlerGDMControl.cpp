/*
 * Records one sensor between two readings of the primary, on a fixed time grid. Start picks the
 * recorded sensor; OnAnalog counts the primary's readings in m_nGates and appends rows to the data
 * items itself, without the base's CheckRecord and RecordRow.
 */
#include "acquisition/handlers/HandlerGDMControl.h"

#include <cmath>
#include <mutex>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/SensorCodes.h"

BOOL CHandlerGDMControl::Start() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_RECORDING;
  m_t0 = -1;
  m_bStarted = FALSE;
  m_interval = GetSettings().dRate > 0.0 ? std::llround(1e6 / GetSettings().dRate) : 0;
  m_nextDue = 0;
  if (m_pParam != nullptr) m_pParam->bRecordRequest = 0;
  m_pRecorded = m_start.pRecorded != nullptr ? m_start.pRecorded : GetPrimary();
  m_nGates = 0;
  return CHandler::Start();
}

BOOL CHandlerGDMControl::Stop() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_IDLE;
  m_nGates = 0;
  return TRUE;
}

void CHandlerGDMControl::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  ProcessLive(sensor, channel, time, raw, mayAverage);
  if (!IsRunning()) return;
  SetCurrentAcqTime(static_cast<double>(time) * 1e-6);
  if (sensor == GetPrimary()) {
    m_bStarted = TRUE;
    ++m_nGates;
  }
  if (!m_bStarted || sensor != m_pRecorded || m_bEnded) return;
  if (!HasStarted()) {
    m_t0 = time;
    m_nextDue = time + m_interval;
  } else if (time < m_nextDue) {
    return;
  } else {
    // Moves to the first grid point after the sample: due 100, interval 100 and time 350 give 100
    // + 100 * (2 + 1) = 400. A zero interval divides by 1 and leaves the due time at t0, so later
    // readings pass.
    m_nextDue += m_interval * ((time - m_nextDue) / (m_interval > 0 ? m_interval : 1) + 1);
  }
  {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    if (CDataItem* t = GetSettings().pLiveTimeItem)
      t->AppendValue(static_cast<double>(time - m_t0) * 1e-6);
    for (BYTE ch = 0; ch < kChannelCount; ++ch) {
      CSensor* s = GetSensor(ch);
      if (s == nullptr) continue;
      if (CDataItem* item = s->GetDataItem()) item->AppendValue(g_channelStates[ch].dValue.load());
      // A gate reading thus shows in one row; later rows hold 0 until the gate reports again.
      if (s->GetInterfaceClass() == SENSOR_CLASS_PHOTOGATE) {
        g_channelStates[ch].nRaw = 0;
        g_channelStates[ch].dValue = 0.0;
      }
    }
  }
  // Tested after the append, so the recording closes with the first row stored once a second gate
  // reading has been counted.
  if (++m_nRows >= kMaxRecordRows)
    EndRecording(STOP_ROW_LIMIT);
  else if (m_nGates > 1)
    EndRecording();
}
