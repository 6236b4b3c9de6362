/*
 * Decides which primary samples become rows. OnAnalog updates the live value of any channel, then
 * passes a running recording's primary samples to CheckRecord, which combines the time grid of
 * PassGate with the condition of TriggerHolds according to the sampling mode. Rows go out through
 * RecordRow, or through PostManualRow in manual mode. The channel values are shared through
 * g_channelStates, so they must be updated before the decision is made.
 */
#include "acquisition/handlers/HandlerNormalSpeed.h"

#include <cmath>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"

namespace {

std::int64_t Micros(double seconds) { return std::llround(seconds * 1e6); }

constexpr std::int64_t kMinuteUs = 60'000'000;

}  // namespace

BOOL CHandlerNormalSpeed::Start() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_RECORDING;
  m_t0 = -1;
  m_bStarted = FALSE;
  const double rate = GetSettings().dRate;
  // A rate of 3 gives 333333 µs. A missing rate or a decimation of 1 gives 0, which makes PassGate
  // let every call through.
  m_interval = rate > 0.0 && GetSettings().nDecimation != 1 ? Micros(1.0 / rate) : 0;
  m_nextDue = 0;
  m_nextIndex = 0;
  m_dReference = 0.0;
  // Drops a request left over from before the start, which would otherwise produce a row at once
  // in manual mode.
  if (m_pParam != nullptr) m_pParam->bRecordRequest = 0;
  return CHandler::Start();
}

BOOL CHandlerNormalSpeed::Stop() {
  if (m_pState != nullptr) m_pState->nPhase = PHASE_REALTIME_IDLE;
  return TRUE;
}

void CHandlerNormalSpeed::OnDigital(BYTE channel, std::int64_t time, int state) {
  CSensor* sensor = GetSensor(channel);
  if (sensor != nullptr && sensor->GetType() == SENSOR_PHOTOGATE &&
      GetSettings().nGDMTimingMode == GDM_TIMING_COUNTING)
    ProcessGate(channel, time, state);
}

void CHandlerNormalSpeed::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  TChannelState& s = g_channelStates[channel];
  if (sensor->GetType() == SENSOR_HEART_RATE && sensor->GetRangeMax() > 101.0) {
    // Beat rate: the baseline from eight readings, a beat is a high and a
    // low excursion and the return to the baseline.
    if (!s.bBeatRate) s.StartBeatRate();
    s.average.Push(static_cast<int>(raw));
    if (s.average.IsFull()) {
      const int m = s.average.GetMean() - 2048;
      // The mean is taken relative to 2048. Up to 70 away counts as baseline and 200 or more as an
      // excursion; values between the two change nothing, so small ripples neither mark nor finish
      // a beat.
      if (std::abs(m) > 70) {
        if (m >= 200) s.bBeatHigh = TRUE;
        if (m <= -200) s.bBeatLow = TRUE;
      } else {
        // The next decision needs a full set of new readings, so one return to the baseline is not
        // evaluated again with the same data.
        s.average.Clear();
        // The first baseline only sets the starting point, since there is no earlier beat to
        // measure from.
        if (s.beatTime == 0) {
          s.ClearBeat();
          s.beatTime = time;
        } else if (s.bBeatHigh && s.bBeatLow) {
          // In integer µs: 60 s over the interval, then over the mean of
          // the last ten, truncated.
          const std::int64_t interval = time - s.beatTime;
          const int rate = interval > 0 ? static_cast<int>(kMinuteUs / interval) : 0;
          // An interval of 800,000 µs gives 75 and is accepted. A rate outside 35 to 150 leaves
          // the displayed value and the stored intervals as they were.
          if (rate >= 35 && rate <= 150) {
            s.beatIntervals.Push(interval);
            // With intervals of 800,000 and 1,000,000 µs the result is 120,000,000 / 1,800,000,
            // truncated to 66.
            const int beats = static_cast<int>(kMinuteUs * s.beatIntervals.GetFill() /
                                               s.beatIntervals.GetSum());
            s.nRaw = beats;
            s.dValue = beats;
          }
          // Restarted even after a rejected interval, so the next one is measured from this beat
          // and does not include the bad stretch.
          s.beatTime = time;
          s.bBeatHigh = s.bBeatLow = FALSE;
        }
      }
    }
    if (sensor->GetType() != SENSOR_CONTACT_PLATE)
      if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(s.dValue.load());
  } else {
    ProcessLive(sensor, channel, time, raw, mayAverage);
  }
  if (!IsRunning() || sensor != GetPrimary()) return;
  if (!m_bStarted) {
    // The first row waits for a frame whose samples fitted it.
    if (m_pState != nullptr && m_pState->bOverflow) return;
    m_bStarted = TRUE;
  }
  SetCurrentAcqTime(static_cast<double>(time) * 1e-6);
  SetLiveTime(GetCurrentAcqTime());
  CheckRecord(time);
}

// Expects m_t0 and the first due time to be set by CheckRecord's begin step. A passing call uses
// up its grid point even if the caller then records nothing.
BOOL CHandlerNormalSpeed::PassGate(std::int64_t now) {
  if (m_interval <= 0) return TRUE;
  if (now < m_nextDue) return FALSE;
  // The next grid point after `now`: a late sample does not shift the grid.
  do {
    ++m_nextIndex;
    // Computed from the index, not by adding the interval, so rounding does not build up: at rate
    // 3, point 3 is 1,000,000 µs after t0, not 999,999. With rate 10 and a sample at 250,000 after
    // t0, the next point is 300,000, and the points passed over get no rows.
    m_nextDue = m_t0 + Micros(static_cast<double>(m_nextIndex) / GetSettings().dRate);
  } while (m_nextDue <= now);
  return TRUE;
}

// Has a side effect for TRIGGER_EVERY_CHANGE: success moves the reference to the current value.
// CheckRecord therefore asks PassGate first, so the reference moves only when a row is due. The
// other kinds compare a level, threshold included, not a crossing; a value already beyond it holds
// at once.
BOOL CHandlerNormalSpeed::TriggerHolds() {
  CSensor* primary = GetPrimary();
  if (primary == nullptr) return FALSE;
  const BYTE ch = primary->GetChannel();
  // The primary must still occupy its channel, otherwise the value read below would belong to
  // another sensor.
  if (ch >= kChannelCount || GetSensor(ch) != primary) return FALSE;
  const double v = g_channelStates[ch].dValue;
  const TCollectParam& cfg = GetSettings();
  if (cfg.nTriggerKind == TRIGGER_EVERY_CHANGE) {
    if (std::fabs(v - m_dReference) < cfg.dThreshold) return FALSE;
    m_dReference = v;
    return TRUE;
  }
  return cfg.nTriggerCondition == TRIGGER_RISES ? v >= cfg.dThreshold : v <= cfg.dThreshold;
}

void CHandlerNormalSpeed::CheckRecord(std::int64_t now) {
  const TCollectParam& cfg = GetSettings();
  // Fixes time zero and makes row 1 the next due, since the current sample stands for row 0
  // whether or not it is stored.
  auto begin = [&] {
    m_t0 = now;
    m_nextIndex = 1;
    m_nextDue = m_interval > 0 ? now + Micros(1.0 / cfg.dRate) : now;
  };
  switch (cfg.nMode) {
    case SAMPLING_FIXED_RATE:
      if (!HasStarted()) {
        begin();
        // With samples on the grid, 1 s at rate 10 gives 11 rows with the zero sample and 10
        // without it.
        if (cfg.bSampleAtZero) RecordRow(now);
      } else if (PassGate(now)) {
        RecordRow(now);
      }
      break;
    case SAMPLING_TRIGGER:
      switch (cfg.nTriggerKind) {
        case TRIGGER_EVERY_CHANGE:
          if (!HasStarted()) {
            begin();
            CSensor* primary = GetPrimary();
            const BYTE ch = primary != nullptr ? primary->GetChannel() : CSensor::NO_CHANNEL;
            m_dReference = ch < kChannelCount ? g_channelStates[ch].dValue.load() : 0.0;
            RecordRow(now);
          } else if (PassGate(now) && TriggerHolds()) {
            RecordRow(now);
          }
          break;
        case TRIGGER_START:
          if (!HasStarted()) {
            if (TriggerHolds()) {
              begin();
              RecordRow(now);
            }
          } else if (PassGate(now)) {
            RecordRow(now);
          }
          break;
        case TRIGGER_STOP:
          if (!HasStarted()) {
            begin();
          } else if (PassGate(now)) {
            // Evaluated before the row is stored, but acted on afterwards, so the sample that
            // meets the stop condition is still recorded.
            const BOOL last = TriggerHolds();
            RecordRow(now);
            if (last) EndRecording();
          }
          break;
        default: break;
      }
      break;
    case SAMPLING_MANUAL:
      // Time zero is the first primary sample, not the first request, so the first manual row can
      // have a nonzero elapsed time.
      if (!HasStarted()) begin();
      // The exchange reads and clears the request in one atomic step, so one request gives at most
      // one row and a new one set meanwhile is not lost.
      if (m_pParam != nullptr && m_pParam->bRecordRequest.exchange(0) != 0) PostManualRow(now);
      break;
    default: break;
  }
}

void CHandlerNormalSpeed::RecordRow(std::int64_t now) {
  if (m_bEnded) return;
  const std::int64_t elapsed = now - m_t0;
  AppendRow(static_cast<double>(elapsed) * 1e-6);
  const int rows = ++m_nRows;
  const double span = GetSettings().dTimeSpan;
  // The row limit is tested first, so a row that reaches both the limit and the span ends with
  // STOP_ROW_LIMIT.
  if (rows >= kMaxRecordRows)
    EndRecording(STOP_ROW_LIMIT);
  else if (span > 0.0 && elapsed >= Micros(span))
    EndRecording();
}

void CHandlerNormalSpeed::PostManualRow(std::int64_t now) {
  // The GUI writes these rows at its record row, which ends at the column's
  // capacity: the recording ends there with the done notice.
  if (m_bEnded) return;
  TManualRecordData* record = NewRecord();
  if (record == nullptr) return;
  FillChannels(record);
  record->dElapsed = static_cast<double>(now - m_t0) * 1e-6;
  record->nKind = TManualRecordData::KIND_MANUAL;
  // A failed post is not counted, so the row count follows the records handed over.
  if (!PostRecord(record)) return;
  if (++m_nRows >= kMaxRecordRows) EndRecording(STOP_ROW_LIMIT);
}
