/*
 * Records a planned number of rows and takes their times from the sample count, not from the time
 * stamps. Start sizes the request and sets PHASE_BUFFERED, which selects the row path in OnAnalog;
 * in other phases samples go to the base. Row k lies at k * m_dStep, counted from 0.
 */
#include "acquisition/handlers/HandlerHighSpeed.h"

#include <mutex>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/DataItem.h"
#include "data/DataLock.h"

BOOL CHandlerHighSpeed::Start() {
  double span = GetSettings().dTimeSpan;
  // No time limit records one second (kept in the handler's copy: the
  // controller's settings are the GUI thread's).
  if (span < 0.0) span = 1.0;
  // A span of 1 s at a rate of 1000 plans 1001, with both end points included.
  m_nPlanned = static_cast<int>(span * GetSettings().dRate) + 1;
  // The collector takes the count as a WORD, hence the cap at 65535.
  const int samples = m_nPlanned > 0xFFFF ? 0xFFFF : m_nPlanned;
  theCollectManager.GetCollector().StartBufferCollect(static_cast<WORD>(samples));
  if (m_pState != nullptr) m_pState->nPhase = PHASE_BUFFERED;
  m_nSamples = -1;
  CSensor* primary = GetPrimary();
  m_nPrimary = primary != nullptr ? primary->GetChannel() : 255;
  // One channel's sampling interval: the period between two sample words
  // times the words of one scan (the state holds the scan as its command
  // code, SCAN_ONE, SCAN_TWO or SCAN_FOUR).
  const double period = m_pState != nullptr ? m_pState->nPeriod * 1e-6 : 0.0;
  const BYTE scan = m_pState != nullptr ? m_pState->nScanMode : BYTE{collector::SCAN_ONE};
  // A period of 50 µs and a scan factor of 2 give a step of 100 µs.
  m_dStep = period * collector::GetScanFactor(scan);
  CHandler::Start();
  return TRUE;
}

BOOL CHandlerHighSpeed::Stop() {
  theCollectManager.GetCollector().StopBufferCollect();
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_IDLE;
  return TRUE;
}

void CHandlerHighSpeed::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  if (m_pState == nullptr || m_pState->nPhase != PHASE_BUFFERED) {
    CHandler::OnAnalog(channel, time, raw, mayAverage);
    return;
  }
  CSensor* sensor = GetSensor(channel);
  if (!IsRunning() || sensor == nullptr) return;
  TChannelState& s = g_channelStates[channel];
  s.nRaw = static_cast<int>(raw);
  const double value = sensor->Convert(raw);
  s.dValue = value;
  // Live items are refreshed at counts 0, 200, 400 and so on, and not before the count has
  // started.
  if (m_nSamples >= 0 && m_nSamples % kLiveEvery == 0) {
    if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(value);
    if (channel != m_nPrimary) SetLiveTime(m_nSamples * m_dStep);
  }
  if (channel != m_nPrimary) return;
  // The first primary sample only starts the count; the row at time 0 is appended by the second.
  if (m_nSamples < 0) {
    m_nSamples = 0;
    return;
  }
  if (m_bEnded) return;
  {
    // One lock over all columns keeps a reader that also takes it from seeing a half-written row.
    std::lock_guard<CCriticalSection> lock(theDataLock);
    if (CDataItem* t = GetSettings().pLiveTimeItem) t->AppendValue(m_nSamples * m_dStep);
    for (BYTE ch = 0; ch < kChannelCount; ++ch) {
      CSensor* other = GetSensor(ch);
      if (other == nullptr) continue;
      if (CDataItem* item = other->GetDataItem()) item->AppendValue(g_channelStates[ch].dValue.load());
    }
  }
  m_nRows = ++m_nSamples;
  if (m_nSamples >= m_nPlanned) EndRecording();
}
