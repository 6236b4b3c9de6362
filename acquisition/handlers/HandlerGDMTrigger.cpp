/*
 * Turns photogate and contact readings into records posted one at a time. OnAnalog refreshes the
 * live values, then passes the reading to OnProjectile or OnGate by sub-mode; both build a record
 * and finish in Post, which stamps the elapsed time and counts the row. m_bArmed carries state
 * between readings: in the projectile case a contact is awaited, in grating timing a previous
 * reading is stored.
 */
#include "acquisition/handlers/HandlerGDMTrigger.h"

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "base/Syslog.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"

BOOL CHandlerGDMTrigger::Start() {
  m_t0 = -1;
  for (TChannelState& s : g_channelStates) s.events.Clear();
  m_pTimeDiff = nullptr;
  m_pSecond = nullptr;
  m_bTimeDiff = m_start.bTimeDiff;
  const int timing = GetSettings().nGDMTimingMode;
  // Outside gate timing both pointers stay null, which switches off the extra time-difference
  // entry in OnGate.
  if (m_bTimeDiff && timing == GDM_TIMING_GATE) {
    m_pTimeDiff = m_start.pTimeDiffItem;
    m_pSecond = m_start.pSecondGate;
  }
  if (timing == GDM_TIMING_GRATING) {
    m_bTimeDiff = TRUE;
    m_bArmed = FALSE;
    m_dPrevValue = 0.0;
    m_prevTime = 0;
  }
  return CHandler::Start();
}

BOOL CHandlerGDMTrigger::Stop() {
  m_bTimeDiff = FALSE;
  m_pTimeDiff = nullptr;
  m_pSecond = nullptr;
  return TRUE;
}

void CHandlerGDMTrigger::Post(TManualRecordData* record, std::int64_t now, int kind) {
  // The first posted row defines time zero, except in grating timing, where OnGate has already set
  // m_t0 at the unpaired first reading.
  if (m_t0 < 0) m_t0 = now;
  record->dElapsed = static_cast<double>(now - m_t0) * 1e-6;
  record->nKind = kind;
  // A record that could not be posted does not use up a row.
  if (!PostRecord(record)) return;
  if (++m_nRows >= kMaxRecordRows) EndRecording(STOP_ROW_LIMIT);
}

void CHandlerGDMTrigger::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  if (GetSettings().nGDMSubMode == GDM_SUB_PROJECTILE) {
    ProcessLive(sensor, channel, time, raw, mayAverage);
    OnProjectile(sensor, channel, time);
    return;
  }
  ProcessLive(sensor, channel, time, raw, mayAverage);
  if (!IsRunning() || m_bEnded) return;
  OnGate(sensor, channel, time);
}

void CHandlerGDMTrigger::OnProjectile(CSensor* sensor, BYTE channel, std::int64_t time) {
  CSensor* primary = GetPrimary();
  // A two-step cycle: a primary reading arms it, and the next nonzero contact plate reading ends
  // the flight and disarms it. Until armed, a plate reading changes nothing but the live values.
  if (!m_bArmed) {
    if (sensor == primary) m_bArmed = TRUE;
    return;
  }
  if (sensor->GetType() != SENSOR_CONTACT_PLATE || g_channelStates[channel].nRaw == 0) return;
  double flight = 0.0;
  if (primary != nullptr && primary->GetInterfaceClass() == SENSOR_CLASS_PHOTOGATE) {
    const BYTE gate = primary->GetChannel();
    const std::int64_t since = gate < kChannelCount ? g_channelStates[gate].lastEventTime : 0;
    if (time < since) {
      theSyslog.WriteLog(1, TRUE, "时间出现问题，dwPrevGDMLastTime > dwTime!\n");
      return;
    }
    // A gate event at 2,000,000 µs and a contact at 2,450,000 µs give 0.45 s. A primary that is
    // not a photogate leaves the flight at 0.
    flight = static_cast<double>(time - since) * 1e-6;
  }
  if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(flight);
  m_bArmed = FALSE;
  if (!IsRunning() || m_bEnded) return;
  TManualRecordData* record = NewRecord();
  if (record == nullptr) return;
  for (BYTE ch = 0; ch < kChannelCount && record->nCount < TManualRecordData::kMaxEntries; ++ch) {
    CSensor* s = GetSensor(ch);
    if (s == nullptr) continue;
    record->pItems[record->nCount] = s->GetDataItem();
    // The contact channel's entry carries the flight time instead of its own reading.
    record->dValues[record->nCount] = ch == channel ? flight : g_channelStates[ch].dValue.load();
    ++record->nCount;
  }
  Post(record, time, TManualRecordData::KIND_TRIGGERED);
}

void CHandlerGDMTrigger::OnGate(CSensor* sensor, BYTE channel, std::int64_t time) {
  CSensor* primary = GetPrimary();
  const double value = g_channelStates[channel].dValue;
  if (GetSettings().nGDMTimingMode == GDM_TIMING_GRATING && sensor == primary) {
    if (!m_bArmed) {
      m_t0 = m_prevTime = time;
      m_dPrevValue = value;
      m_bArmed = TRUE;
      return;
    }
    TManualRecordData* record = NewRecord();
    if (record == nullptr) return;
    const double between = static_cast<double>(time - m_prevTime) * 1e-6;
    record->nCount = 3;
    record->pItems[0] = sensor->GetDataItem();
    record->dValues[0] = m_dPrevValue;
    record->pItems[1] = m_start.pTimer2Item;
    record->dValues[1] = value;
    record->pItems[2] = m_start.pTimeDiffItem;
    // Adds half the difference of the two values to the time between the readings: 0.020, then
    // 0.010 half a second later, give 0.005 + 0.5 = 0.505. If a value is the blocked time ending
    // at its reading, this is the time from middle to middle.
    record->dValues[2] = (m_dPrevValue - value) * 0.5 + between;
    Post(record, time, TManualRecordData::KIND_TRIGGERED);
    m_prevTime = time;
    m_dPrevValue = value;
    return;
  }
  if (primary != nullptr) {
    // The second gate makes no row; it leaves its time for the primary's next reading.
    if (sensor == m_pSecond) {
      g_channelStates[channel].lastEventTime = time;
      return;
    }
    if (sensor != primary) return;
    TManualRecordData* record = NewRecord();
    if (record == nullptr) return;
    FillChannels(record);
    if (m_pTimeDiff != nullptr && m_pSecond != nullptr &&
        record->nCount < TManualRecordData::kMaxEntries) {
      const BYTE second = m_pSecond->GetChannel();
      const std::int64_t at = second < kChannelCount ? g_channelStates[second].lastEventTime : time;
      record->pItems[record->nCount] = m_pTimeDiff;
      // The second gate at 1,200,000 µs and the primary at 1,500,000 µs give 0.3 s.
      record->dValues[record->nCount] = static_cast<double>(time - at) * 1e-6;
      ++record->nCount;
    }
    Post(record, time, TManualRecordData::KIND_TRIGGERED);
    return;
  }
  // Every gate on its own.
  TManualRecordData* record = NewRecord();
  if (record == nullptr) return;
  record->nCount = 1;
  record->pItems[0] = sensor->GetDataItem();
  record->dValues[0] = value;
  Post(record, time, TManualRecordData::KIND_SINGLE);
}
