/*
 * Holds each primary sample back as a row in m_rows until the required channels have reported at
 * or after its time. OnAnalog both fills and releases rows, oldest first, and hands each finished
 * row to CheckRecord through g_channelStates. Start and Stop empty the queue.
 */
#include "acquisition/handlers/HandlerBaseWY.h"

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"

BOOL CHandlerBaseWY::Start() {
  m_rows.clear();
  for (int ch = 0; ch < kChannelCount; ++ch)
    m_required[ch] = m_pState != nullptr && m_pState->slots[ch].nType.load() != 0;
  CHandlerNormalSpeed::Start();
  // Has to follow the base Start, which computes an interval from the rate.
  m_interval = 0;  // every released row passes the gate
  m_bStarted = TRUE;
  return TRUE;
}

BOOL CHandlerBaseWY::Stop() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_IDLE;
  m_rows.clear();
  return TRUE;
}

void CHandlerBaseWY::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  ProcessLive(sensor, channel, time, raw, mayAverage);
  if (!IsRunning()) return;
  const double value = g_channelStates[channel].dValue;
  if (sensor != GetPrimary()) {
    for (TPendingRow& row : m_rows) {
      // Rows are queued in the order of the primary's samples. With rows at 100 and 200, a sample
      // at 150 fills the first and leaves the second waiting.
      if (row.time > time) break;
      if (!row.filled[channel]) {
        row.values[channel] = value;
        row.filled[channel] = 1;
      }
    }
  } else {
    if (m_rows.size() >= kMaxPending) m_rows.pop_front();
    TPendingRow row;
    row.values[channel] = value;
    row.filled[channel] = 1;
    row.time = time;
    m_rows.push_back(row);
  }
  while (!m_rows.empty()) {
    const TPendingRow& front = m_rows.front();
    bool complete = true;
    for (int ch = 0; ch < kChannelCount; ++ch)
      if (m_required[ch] && !front.filled[ch]) complete = false;
    if (!complete) break;
    const TPendingRow row = front;
    m_rows.pop_front();
    // The row's values replace the live ones because TriggerHolds reads the primary's value from
    // g_channelStates.
    for (BYTE ch = 0; ch < kChannelCount; ++ch)
      if (GetSensor(ch) != nullptr && row.filled[ch]) g_channelStates[ch].dValue = row.values[ch];
    SetCurrentAcqTime(static_cast<double>(row.time) * 1e-6);
    CheckRecord(row.time);
    if (!IsRunning()) break;
  }
}
