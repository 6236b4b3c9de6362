/*
 * Turns each spirometer reading into the channel's current value and, while a run is on, into rows
 * of the live recording. Start clears the level counter, the row count and m_t0; OnAnalog then
 * raises or lowers the counter with each value and stores rows only once m_t0 is set. Finish
 * forgets m_t0 and ends the recording, whether the level ran down or the row limit was reached.
 */
#include "acquisition/handlers/HandlerSpecialView.h"

#include <mutex>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/SensorCodes.h"

BOOL CHandlerSpecialView::Start() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_RECORDING;
  m_t0 = -1;
  m_nLevel = 0;
  m_nRows = 0;
  m_bEnded = FALSE;
  return TRUE;
}

BOOL CHandlerSpecialView::Stop() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_IDLE;
  return TRUE;
}

void CHandlerSpecialView::Finish(int reason) {
  m_t0 = -1;
  EndRecording(reason);
}

// The current value and the clock are updated before the running check, so a live display follows
// the sensor without a recording too.
void CHandlerSpecialView::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr || sensor->GetType() != SENSOR_SPIROMETER) return;
  TChannelState& s = g_channelStates[channel];
  s.nRaw = static_cast<int>(raw);
  const double value = sensor->Convert(raw);
  s.dValue = value;
  CDataItem* item = sensor->GetDataItem();
  if (item != nullptr) item->SetCurrentValue(value);
  SetCurrentAcqTime(static_cast<double>(time) * 1e-6);
  SetLiveTime(GetCurrentAcqTime());
  if (!IsRunning() || m_bEnded) return;
  if (value >= kLevel) {
    // Ten values at or above kLevel only fill the counter; the next one, with m_nLevel already 10,
    // sets m_t0 and becomes the row at time 0.
    if (m_nLevel < kLevelCount) {
      ++m_nLevel;
      return;
    }
    if (m_t0 < 0) {
      m_nRows = 0;
      m_t0 = m_startTime = time;
    }
  } else {
    if (m_nLevel == 0) return;
    if (--m_nLevel == 0) {
      Finish();
      return;
    }
  }
  // Rows only from the start of the recording proper.
  if (m_t0 < 0) return;
  {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    CDataItem* t = GetSettings().pLiveTimeItem;
    if (t == nullptr && item != nullptr && item->GetGroup() != nullptr)
      t = item->GetGroup()->GetTimeItem();
    // Microseconds become seconds since m_t0: time 2500000 with m_t0 2000000 is stored as 0.5.
    if (t != nullptr) t->AppendValue(static_cast<double>(time - m_t0) * 1e-6);
    if (item != nullptr) item->AppendValue(value);
  }
  // Outside the lock's block, so Finish does not run under theDataLock.
  if (++m_nRows >= kMaxRecordRows) Finish(STOP_ROW_LIMIT);
}

void CHandlerSpecialView::OnExtComm(BYTE channel, std::int64_t, int count, const BYTE* bytes) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr || sensor->GetInterfaceClass() != SENSOR_CLASS_SPECIAL) return;
  // Waiting: the window has consumed the bytes before the frame buffer is
  // reused. Never under theDataLock.
  PostNotify(CN_SPEC_DATA, static_cast<WORD>(count), reinterpret_cast<LPARAM>(bytes), FALSE);
}
