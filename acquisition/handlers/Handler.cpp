/*
 * Turns the collector's readings into live values, rows and notices, and picks and creates the
 * handler kind that does so. Echo, photogate and extended-packet readings are first reduced to a
 * raw number, then take the same route as analog samples through OnAnalog and ProcessLive into
 * g_channelStates. AppendRow and FillChannels later read the converted values back from there, so
 * a row holds the latest value of each channel. UseParam has to come before Start, which looks up
 * the timing mode in the copied settings. EndRecording closes the cycle with one notice, and Start
 * arms it again.
 */
#include "acquisition/handlers/Handler.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "acquisition/handlers/HandlerBaseWY.h"
#include "acquisition/handlers/HandlerGDMControl.h"
#include "acquisition/handlers/HandlerGDMManual.h"
#include "acquisition/handlers/HandlerGDMTrigger.h"
#include "acquisition/handlers/HandlerHighSpeed.h"
#include "acquisition/handlers/HandlerNormalSpeed.h"
#include "acquisition/handlers/HandlerSpecialView.h"
#include "base/Syslog.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/SensorCodes.h"

namespace {

std::atomic<HandlerFactory> g_factory{nullptr};
std::atomic<double> g_dCurrentTime{0.0};

// Echo timing: the speed of sound in mm/s, and the longest echo awaited.
constexpr std::int64_t kSoundSpeed = 342000;
// The longest echo gives 58500 x 342000 / 1000000 = 20007, so the result fits the 16-bit raw
// reading in ProcessEcho.
constexpr std::int64_t kMaxEcho = 58500;
// Counting photogates add a million per blocking (the conversion's 1e-6
// makes it the number of events).
constexpr unsigned kCountStep = 1000000;

}  // namespace

const char* GetHandlerModeName(int kind) {
  switch (kind) {
    case HANDLER_MODE_NONE: return "HANDLER_MODE_NONE";
    case HANDLER_MODE_SPECIALVIEW: return "HANDLER_MODE_SPECIALVIEW";
    case HANDLER_MODE_GDMTRIGGER: return "HANDLER_MODE_GDMTRIGGER";
    case HANDLER_MODE_GDMCONTROL: return "HANDLER_MODE_GDMCONTROL";
    case HANDLER_MODE_GDMMANUAL: return "HANDLER_MODE_GDMMANUAL";
    case HANDLER_MODE_BASEWY: return "HANDLER_MODE_BASEWY";
    case HANDLER_MODE_NORMALSPEED: return "HANDLER_MODE_NORMALSPEED";
    case HANDLER_MODE_HIGHSPEED: return "HANDLER_MODE_HIGHSPEED";
    default: return "HANDLER_MODE_UNKNOW";
  }
}

int ChooseHandlerKind(int mode, int subMode, const CSensorList& sensors, double rate) {
  switch (mode) {
    case SAMPLING_FIXED_RATE:
      // Tested before the rate, so one echo sensor decides the kind at any speed. Otherwise the
      // total counts: one analog sensor at 12500 stays NORMALSPEED, two at 10000 make 20000 and go
      // to HIGHSPEED.
      if (CountSensorsOfClass(sensors, SENSOR_CLASS_ECHO) > 0) return HANDLER_MODE_BASEWY;
      // Above the 12500 of one analog channel at the fastest real-time row:
      // anything faster or wider is collected into the collector's buffer.
      return CountSensorsOfClass(sensors, SENSOR_CLASS_ANALOG) * rate > 12600.0
                 ? HANDLER_MODE_HIGHSPEED
                 : HANDLER_MODE_NORMALSPEED;
    case SAMPLING_TRIGGER:
    case SAMPLING_MANUAL:
      return CountSensorsOfClass(sensors, SENSOR_CLASS_ECHO) > 0 ? HANDLER_MODE_BASEWY
                                                                  : HANDLER_MODE_NORMALSPEED;
    case SAMPLING_PHOTOGATE:
      switch (subMode) {
        case GDM_SUB_SIGNAL:
        case GDM_SUB_PROJECTILE: return HANDLER_MODE_GDMTRIGGER;
        case GDM_SUB_EDGE: return HANDLER_MODE_GDMCONTROL;
        case GDM_SUB_BLOCKING: return HANDLER_MODE_GDMMANUAL;
        default: return HANDLER_MODE_NORMALSPEED;
      }
    case SAMPLING_SPECIAL: return HANDLER_MODE_SPECIALVIEW;
    default: return HANDLER_MODE_NORMALSPEED;
  }
}

// Relaxed order keeps the number whole but does not order it against the channel values, so a
// reader may pair a new time with an older reading.
double GetCurrentAcqTime() { return g_dCurrentTime.load(std::memory_order_relaxed); }
void SetCurrentAcqTime(double seconds) { g_dCurrentTime.store(seconds, std::memory_order_relaxed); }

// ---------------------------------------------------------------- base

CHandler::CHandler(int kind) : m_nKind(kind), m_pSettings(new TCollectParam) {}

CHandler::~CHandler() { delete m_pSettings; }

void CHandler::SetParam(TCollectParam* param) { UseParam(param, *param); }

void CHandler::UseParam(TCollectParam* shared, const TCollectParam& settings) {
  m_pParam = shared;
  *m_pSettings = settings;
  // The settings are already copied at this point. With averaging off the rings keep their size
  // and contents, as ProcessLive does not push into them.
  if (!settings.bAverage) return;
  for (BYTE ch = 0; ch < kChannelCount; ++ch) {
    TChannelState& s = g_channelStates[ch];
    // The sensor comes from the collector's slots, so SetDeviceState must have run before; without
    // it no channel is recognised as heart rate and each gets the plain window.
    CSensor* sensor = GetSensor(ch);
    if (sensor != nullptr && sensor->GetType() == SENSOR_HEART_RATE && sensor->GetRangeMax() > 101.0) {
      // Beat-rate range: eight readings find the baseline, ten intervals
      // give the rate.
      if (s.average.GetCapacity() != 8) s.average.Resize(8); else s.average.Clear();
      if (s.beatIntervals.GetCapacity() != 10) s.beatIntervals.Resize(10);
      s.ClearBeat();
    } else if (settings.nWindow != s.average.GetCapacity()) {
      // Resizing empties the ring, while an unchanged window keeps its earlier readings in the
      // mean. A window of 0 or less becomes a capacity of 1.
      s.average.Resize(settings.nWindow);
    }
  }
}

void CHandler::SetLiveTimeItem(CDataItem* item) { m_pSettings->pLiveTimeItem = item; }

void CHandler::SetGDMTimingMode(int mode) {
  m_pSettings->nGDMTimingMode = mode;
  // An event queued under one mode would be misread by the next: a blocking left by gate timing
  // would count as the first of a motion pair and give a false interval.
  for (TChannelState& s : g_channelStates) s.events.Clear();
}

BOOL CHandler::Start() {
  m_nRows = 0;
  m_bEnded = FALSE;
  // Counting adds to the number already in nRaw, so it has to begin at 0. The other timing modes
  // work out each reading afresh from event times.
  if (GetSettings().nGDMTimingMode != GDM_TIMING_COUNTING) return TRUE;
  for (BYTE ch = 0; ch < kChannelCount; ++ch) {
    CSensor* sensor = GetSensor(ch);
    if (sensor == nullptr || sensor->GetType() != SENSOR_PHOTOGATE) continue;
    if (sensor->GetZeroOffset() != 0.0) sensor->SetZeroOffset(0.0);
    g_channelStates[ch].nRaw = 0;
    g_channelStates[ch].dValue = 0.0;
    if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(0.0);
  }
  return TRUE;
}

void CHandler::SetLiveTime(double seconds) {
  if (CDataItem* time = GetSettings().pLiveTimeItem) time->SetCurrentValue(seconds);
}

// Neither the sensor nor the channel is checked here. Callers get the sensor from GetSensor, which
// gives null for a channel above 3, and must drop null before calling.
void CHandler::ProcessLive(CSensor* sensor, BYTE channel, std::int64_t time, unsigned raw,
                           BOOL mayAverage) {
  TChannelState& s = g_channelStates[channel];
  const TCollectParam& cfg = GetSettings();
  int value = static_cast<int>(raw);
  // A rate of 100 is still averaged, 200 is not. The mean covers only the readings present and is
  // cut to an integer: 10 then 11 gives 21 / 2 = 10.
  if (mayAverage && cfg.bAverage && cfg.dRate < 100.1 && sensor->IsSmoothable()) {
    s.average.Push(value);
    value = s.average.GetMean();
  }
  // Release stores: the readers need each value, not an order with other
  // variables (a sequentially consistent store is a full barrier per sample).
  s.nRaw.store(value, std::memory_order_release);
  // Converted from the averaged number, so raw and value belong together, though a reader on
  // another thread may catch the new raw beside the old value.
  const double converted = sensor->Convert(static_cast<unsigned>(value));
  s.dValue.store(converted, std::memory_order_release);
  s.bBeatRate = FALSE;
  // A contact plate's value is kept in the channel state only; AppendRow still records it in the
  // column.
  if (sensor->GetType() != SENSOR_CONTACT_PLATE)
    if (CDataItem* item = sensor->GetDataItem()) item->SetCurrentValue(converted);
  // Only the primary sensor moves the clock, so samples of other channels cannot shift it. A time
  // of 2500000 becomes 2.5 s.
  if (sensor == GetPrimary()) {
    SetCurrentAcqTime(static_cast<double>(time) * 1e-6);
    SetLiveTime(GetCurrentAcqTime());
  }
}

// ProcessEcho, ProcessGate and OnExtComm hand in their results through this virtual call, so a
// kind that overrides it receives those readings as well as analog samples.
void CHandler::OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  ProcessLive(sensor, channel, time, raw, mayAverage);
}

void CHandler::OnDigital(BYTE channel, std::int64_t time, int state) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  switch (sensor->GetType()) {
    case SENSOR_PHOTOGATE:
    case SENSOR_CONTACT_PLATE: ProcessGate(channel, time, state); break;
    case SENSOR_MOTION:
    case SENSOR_DISPLACEMENT: ProcessEcho(channel, time, state); break;
    default: break;
  }
}

void CHandler::ProcessEcho(BYTE channel, std::int64_t time, int state) {
  TChannelState& s = g_channelStates[channel];
  if (state != 0) {
    s.echoStart = time;
    return;
  }
  const std::int64_t d = time - s.echoStart;
  // An echo out of range leaves the previous reading standing. The send time is kept, so a later
  // return event is still measured from it.
  if (d < 0 || d > kMaxEcho) return;
  // In integers: 5848 µs is 2000 mm exactly, not 1999.99.
  const auto raw = static_cast<WORD>(static_cast<unsigned>(d * kSoundSpeed / 1000000));
  OnAnalog(channel, time, raw, FALSE);
}

void CHandler::ProcessGate(BYTE channel, std::int64_t time, int state) {
  TChannelState& s = g_channelStates[channel];
  s.lastEventTime = time;
  // Without parameters there is no timing mode to follow, so the reading is just the beam's state:
  // 1 blocked, 0 clear.
  if (m_pParam == nullptr) {
    OnAnalog(channel, time, state != 0 ? 1u : 0u, FALSE);
    return;
  }
  TGateQueue& q = s.events;
  const int mode = GetSettings().nGDMTimingMode;
  switch (mode) {
    case GDM_TIMING_GATE:
    case GDM_TIMING_GRATING:
      // Each blocking restarts the timing, so at most one event is queued, and a clearing with no
      // blocking before it is ignored.
      if (state != 0) {
        q.Clear();
        q.PushBack({time, state});
      } else if (q.Size() == 1) {
        const std::int64_t t0 = q.Front().time;
        q.PopFront();
        // The start event is already removed, so after a rejected interval, zero length included,
        // timing resumes with the next blocking.
        if (t0 >= time) {
          theSyslog.WriteLog(1, TRUE, "光电门时间不对，HisTick > CurTick. \n");
          break;
        }
        const std::int64_t d = time - t0;
        // Blocked at 1000000 and cleared at 1020000 gives a raw 20000 in both modes; gate timing
        // stamps it 1020000, grating timing the midpoint 1010000.
        OnAnalog(channel, mode == GDM_TIMING_GATE ? time : t0 + d / 2, static_cast<unsigned>(d), FALSE);
      }
      break;
    case GDM_TIMING_MOTION:
      if (state == 0) break;
      // Blockings are taken in separate pairs: at 1.0, 1.5 and 2.0 s the second yields 500000, and
      // the third starts a new pair.
      if (q.Size() == 1) {
        const std::int64_t d = time - q.Front().time;
        q.Clear();
        if (d >= 0) OnAnalog(channel, time, static_cast<unsigned>(d), FALSE);
      } else {
        q.PushBack({time, state});
      }
      break;
    case GDM_TIMING_PENDULUM:
      if (state == 0) break;
      if (q.Size() == 2) {
        // A full swing is three passes.
        const std::int64_t t0 = q.Front().time;
        q.Clear();
        if (time < t0) break;
        OnAnalog(channel, time, static_cast<unsigned>(time - t0), FALSE);
        // The closing pass also opens the next swing. Passes at 1, 2, 3, 4 and 5 s give 2000000 at
        // the third and again at the fifth.
        q.PushBack({time, state});
      } else if (q.Size() < 2) {
        q.PushBack({time, state});
      }
      break;
    case GDM_TIMING_COUNTING:
      if (state == 0) break;
      // The running count lives in nRaw itself, and ProcessLive stores it back, so averaging must
      // stay off: a mean written there would falsify every later count. Two blockings from 0 give
      // 2000000.
      OnAnalog(channel, time, static_cast<unsigned>(s.nRaw.load()) + kCountStep, FALSE);
      break;
    default: break;
  }
}

void CHandler::OnExtComm(BYTE channel, std::int64_t time, int count, const BYTE* bytes) {
  CSensor* sensor = GetSensor(channel);
  if (sensor == nullptr) return;
  auto word = [&](int at) -> unsigned {
    // Low byte first: 0x2C, 0x01 reads as 300. A word that does not fit within the packet reads as
    // 0.
    return at + 1 < count ? static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)) : 0u;
  };
  switch (sensor->GetType()) {
    case SENSOR_GEIGER: return;
    case SENSOR_DIGITAL_CO2: {
      const auto d = static_cast<WORD>(static_cast<unsigned>((word(16) + word(18)) * 0.62));
      double zero = sensor->GetZeroOffset();
      // An offset from -1 to 1 counts as not learnt yet. Until a reading from 301 to 1999 arrives,
      // packets give no sample.
      if (zero >= -1.0 && zero <= 1.0) {
        // The zero is learnt from the first plausible reading.
        if (d <= 300 || d >= 2000) return;
        // A reading of 620 sets an offset of 170. It is read back from the sensor, so the floor
        // below uses what the sensor holds.
        sensor->SetZeroOffset(static_cast<double>(d) - 450.0);
        zero = sensor->GetZeroOffset();
      }
      if (d < 100 || d > 50000) return;
      unsigned raw = d;
      // With an offset of 170 the floor is 470, and a reading of 400 is passed on as 470.
      const unsigned floor = static_cast<unsigned>(static_cast<int>(zero) + 300);
      if (raw < floor) raw = floor;
      OnAnalog(channel, time, raw, FALSE);
      return;
    }
    case SENSOR_HUMIDITY: OnAnalog(channel, time, word(0), FALSE); return;
    default:
      theSyslog.WriteLog(1, TRUE, "不支持的扩展通讯传感器: %d\n", sensor->GetType());
      return;
  }
}

void CHandler::AppendRow(double elapsed) {
  // Held across all columns, so nobody else holding theDataLock sees half a row. The row counter
  // is not raised here; that is left to the caller.
  std::lock_guard<CCriticalSection> lock(theDataLock);
  if (CDataItem* time = GetSettings().pLiveTimeItem) time->AppendValue(elapsed);
  for (BYTE ch = 0; ch < kChannelCount; ++ch) {
    CSensor* sensor = GetSensor(ch);
    if (sensor == nullptr) continue;
    if (CDataItem* item = sensor->GetDataItem()) item->AppendValue(g_channelStates[ch].dValue.load());
  }
}

TManualRecordData* CHandler::NewRecord() {
  TManualRecordData* record = AllocManualRecord(__LINE__);
  if (record == nullptr) theSyslog.WriteLog(1, TRUE, "分配TManualRecordData失败!\n");
  return record;
}

void CHandler::FillChannels(TManualRecordData* record) {
  // Filling continues at nCount, so entries already in the record stay, and it stops when the
  // record is full. Unlike in AppendRow, a sensor without a column still gets an entry.
  for (BYTE ch = 0; ch < kChannelCount && record->nCount < TManualRecordData::kMaxEntries; ++ch) {
    CSensor* sensor = GetSensor(ch);
    if (sensor == nullptr) continue;
    record->pItems[record->nCount] = sensor->GetDataItem();
    record->dValues[record->nCount] = g_channelStates[ch].dValue.load();
    ++record->nCount;
  }
}

BOOL CHandler::PostRecord(TManualRecordData* record) {
  // A successful post passes the record to the receiver; a failed one frees it here. Either way
  // the caller must not touch it afterwards.
  if (!GetCollectNotifyBridge().Post(CN_RECORD_ROW, 0, reinterpret_cast<LPARAM>(record))) {
    FreeManualRecord(record);
    return FALSE;
  }
  return TRUE;
}

void CHandler::EndRecording(int reason) {
  // Cleared before the check below, so a repeated call still stops the recording even though it
  // sends no second notice.
  if (m_pParam != nullptr) m_pParam->bRunning = 0;
  if (m_bEnded) return;
  m_bEnded = TRUE;
  // Posted, so the worker does not wait for the GUI thread. The notice carries only the low 16
  // bits of the serial: 65537 arrives as 1.
  PostNotify(CN_COLLECT_DONE, static_cast<WORD>(m_start.nSerial), reason, TRUE);
}

LRESULT CHandler::PostNotify(int code, WORD sub, LPARAM lParam, BOOL noWait) {
  CCollectNotifyBridge& bridge = GetCollectNotifyBridge();
  // For a posted notice 1 means queued, not an answer. For a sent one, 0 may be either a failure
  // or the receiver's own result.
  if (noWait) return bridge.Post(code, sub, lParam) ? 1 : 0;
  LRESULT result = 0;
  return bridge.Send(code, sub, lParam, &result) ? result : 0;
}

// ---------------------------------------------------------------- kinds

CHandler* CreateHandler(int kind) {
  if (kind == HANDLER_MODE_NONE) return nullptr;
  // An installed factory replaces the whole switch, unknown codes included, but is not asked for
  // HANDLER_MODE_NONE.
  if (HandlerFactory f = g_factory.load()) return f(kind);
  switch (kind) {
    case HANDLER_MODE_SPECIALVIEW: return new CHandlerSpecialView;
    case HANDLER_MODE_GDMTRIGGER: return new CHandlerGDMTrigger;
    case HANDLER_MODE_GDMCONTROL: return new CHandlerGDMControl;
    case HANDLER_MODE_GDMMANUAL: return new CHandlerGDMManual;
    case HANDLER_MODE_BASEWY: return new CHandlerBaseWY;
    case HANDLER_MODE_NORMALSPEED: return new CHandlerNormalSpeed;
    case HANDLER_MODE_HIGHSPEED: return new CHandlerHighSpeed;
    default: return nullptr;
  }
}

// Swapped in one atomic step, so a caller can put the returned factory back afterwards.
HandlerFactory SetHandlerFactory(HandlerFactory factory) { return g_factory.exchange(factory); }
