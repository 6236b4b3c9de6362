#include "acquisition/CollectManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/handlers/ChannelState.h"
#include "acquisition/handlers/Handler.h"
#include "base/MessageService.h"
#include "base/ModifiedNotifier.h"
#include "base/StringIds.h"
#include "base/DocVersions.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

namespace {

// Rows of the fixed modes: manual 4 points per second, special 50.
constexpr int kManualRateRow = 17;
constexpr int kSpecRateRow = 23;

// Smallest records in the file, to check counts against the bytes left.
constexpr std::size_t kMinSensorRecord = 12;
constexpr std::size_t kLinkRecord = 4 + 16;
// The part's reserved text: always empty in this program's files, kept as
// read from others, where it is short or empty. A longer length is damage.
constexpr std::size_t kMaxAcquisitionReservedBytes = 65536;

int CountOfType(const CSensorList& sensors, int type) {
  int n = 0;
  for (const CSensor* s : sensors)
    if (s->GetType() == type) ++n;
  return n;
}

}  // namespace

TCollectParam& TCollectParam::operator=(const TCollectParam& other) {
  if (this == &other) return *this;
  AssignSettings(other);
  bRunning = other.bRunning.load();
  bRecordRequest = other.bRecordRequest.load();
  return *this;
}

void TCollectParam::AssignSettings(const TCollectParam& other) {
  if (this == &other) return;
  nMode = other.nMode;
  nGDMTimingMode = other.nGDMTimingMode;
  dRate = other.dRate;
  nWindow = other.nWindow;
  nDecimation = other.nDecimation;
  bSampleAtZero = other.bSampleAtZero;
  bAverage = other.bAverage;
  dTimeSpan = other.dTimeSpan;
  pPrimarySensor = other.pPrimarySensor.load();
  nTriggerKind = other.nTriggerKind;
  nTriggerCondition = other.nTriggerCondition;
  dThreshold = other.dThreshold;
  nGDMSubMode = other.nGDMSubMode;
  pLiveTimeItem = other.pLiveTimeItem;
}

CCollectManager::CCollectManager() = default;

CCollectManager::~CCollectManager() {
  // The worker first: changes still handed over to it read the handler and
  // release retired columns, so they run before either is deleted.
  m_collector.StopWorkers();
  m_collector.SetHandler(nullptr);
  delete m_pHandler;
  m_pHandler = nullptr;
  for (int ch = 0; ch < 4; ++ch) m_collector.SetSlotSensor(ch, nullptr);
  m_sensors.clear();
  DeleteRetiredColumns();
}

void CCollectManager::Initialize() { ApplyTimerMode(&m_timerSetting, nullptr, TRUE, FALSE); }

int CCollectManager::GetTimeDecimals() const {
  int row;
  switch (GetMode()) {
    case SAMPLING_TRIGGER: row = m_triggerSetting.nRateRow; break;
    case SAMPLING_MANUAL: row = 24; break;  // manual mode samples at 100 points per second
    case SAMPLING_PHOTOGATE: return 7;
    case SAMPLING_SPECIAL: return 2;
    default: row = m_timerSetting.nRateRow; break;
  }
  return GetRateTimeDecimals(GetRateRow(row).dRate);
}

double CCollectManager::GetTimeSpan() const {
  if (GetMode() == SAMPLING_FIXED_RATE && m_timerSetting.bTimeLimited)
    return GetTimeOfRow(m_timerSetting.nTimeRow);
  if (GetMode() == SAMPLING_TRIGGER && m_triggerSetting.bTimeLimited)
    return GetTimeOfRow(m_triggerSetting.nTimeRow);
  if (GetMode() == SAMPLING_SPECIAL) return 10.0;
  return 30.0;
}

CSensor* CCollectManager::GetSensorAt(int index) const {
  if (index < 0 || index >= GetSensorCount()) return nullptr;
  return m_sensors[static_cast<std::size_t>(index)].get();
}

CSensorList CCollectManager::GetSensors() const {
  CSensorList sensors;
  sensors.reserve(m_sensors.size());
  for (const auto& s : m_sensors) sensors.push_back(s.get());
  return sensors;
}

int CCollectManager::FindSensor(const CSensor* sensor) const {
  for (int i = 0; i < GetSensorCount(); ++i)
    if (m_sensors[static_cast<std::size_t>(i)].get() == sensor) return i;
  return -1;
}

int CCollectManager::CountSensorsOfClass(int interfaceClass, CSensor** out) const {
  int n = 0;
  for (CSensor* s : GetSensors()) {
    if (s->GetInterfaceClass() != interfaceClass) continue;
    if (out != nullptr) out[n] = s;
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------- start, stop

BOOL CCollectManager::StartCollect() {
  if (!m_collector.IsOpen()) {
    theSyslog.WriteLog(1, TRUE, "采集器没有正确连接，不能采集数据！");
    return FALSE;
  }
  if (IsRunning()) {
    theSyslog.WriteLog(1, TRUE, "采集器正在工作中，不能采集实验数据！");
    return FALSE;
  }
  std::string reasons;
  if (!CheckSensors(&reasons)) {
    const std::string text = FormatString(LoadStr(IDS_CANNOT_START).c_str(), reasons.c_str());
    theSyslog.WriteLog(1, TRUE, "%s", text.c_str());
    ShowMessageText(text, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // The page checked the setting, but sensors may have changed since.
  std::string refusal;
  if (IsBufferTooLong(GetMode(), m_param.nGDMSubMode, m_param.dRate, m_param.dTimeSpan,
                      &refusal)) {
    theSyslog.WriteLog(1, TRUE, "%s", refusal.c_str());
    ShowMessageText(refusal, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_bAutoIdentify = FALSE;
  IAcquisitionApp& app = GetAcquisitionApp();
  CDataGroup* live = app.GetLiveGroup();
  m_param.pLiveTimeItem = live != nullptr ? live->GetTimeItem() : nullptr;
  app.OnCollectStarted();
  m_bCollecting = TRUE;
  // The refresh ticks read the row count before the worker has started
  // the handler: until then the count is the new recording's, 0.
  m_bStartPending = true;
  m_nRetiredRows = 0;
  // A new serial per recording: a done notice of an earlier one is stale.
  m_nRecordSerial = (m_nRecordSerial + 1) & 0xFFFF;
  TStartContext context = MakeStartContext();
  context.nSerial = m_nRecordSerial;
  // The handler's start and the running flag reach the worker together,
  // before it next reads the flag; without a worker they apply at once.
  CHandler* handler = m_pHandler;
  TCollectParam* shared = &m_param;
  const TCollectParam settings = m_param;
  std::atomic<bool>* pending = &m_bStartPending;
  // A record asked for from here on is this recording's, also when it comes
  // before the worker's next frame starts the handler (whose start clears
  // the request); one left from the recording before is not.
  m_param.bRecordRequest = 0;
  m_collector.GetHandOver().Apply([handler, shared, settings, context, pending] {
    if (handler != nullptr) {
      const int asked = shared->bRecordRequest.exchange(0);
      handler->UseParam(shared, settings);
      handler->SetStartContext(context);
      handler->Start();
      if (asked != 0) shared->bRecordRequest = asked;
    }
    shared->bRunning = 1;
    *pending = false;
  });
  return TRUE;
}

TStartContext CCollectManager::MakeStartContext() const {
  TStartContext c;
  c.bTimeDiff = m_bTimeDiff;
  c.pTimeDiffItem = GetLink(LINK_TIME_DIFF);
  c.pTimer2Item = GetLink(LINK_TIMER2);
  CSensor* gates[16] = {};
  const int n = CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE) <= 16
                    ? CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE, gates)
                    : 0;
  CSensor* primary = m_param.pPrimarySensor;
  if (primary != nullptr && primary->GetRange() == 0 && n >= 2)
    c.pSecondGate = primary == gates[0] ? gates[1] : gates[0];
  CSensor* recorded = nullptr;
  if (PickPrimarySensor(GetSensors(), &recorded, nullptr, TRUE, FALSE)) c.pRecorded = recorded;
  return c;
}

void CCollectManager::StopRunning(int reason) {
  m_bCollecting = FALSE;
  // The live time column is the recording's: once it has stopped, the
  // column may be removed or replaced (the last sensor unplugged, a new
  // document), and a handler still holding it would write its live value
  // into a freed column. Set again at the next start.
  m_param.pLiveTimeItem = nullptr;
  CHandler* handler = m_pHandler;
  TCollectParam* shared = &m_param;
  m_collector.GetHandOver().Apply([handler, shared] {
    shared->bRunning = 0;
    if (handler != nullptr) {
      handler->Stop();
      handler->SetLiveTimeItem(nullptr);
      handler->ForgetStartContext();
    }
  });
  DeleteRetiredColumns();
  GetAcquisitionApp().OnCollectStopped(reason);
}

BOOL CCollectManager::StopCollect(int reason) {
  // Stopping twice (the worker's end and the user at the same moment)
  // stops once.
  if (!m_bCollecting) return TRUE;
  StopRunning(reason);
  return TRUE;
}

BOOL CCollectManager::OnCollectDone(WORD serial, int reason) {
  // A notice of an earlier recording, or one that arrives twice, must not
  // stop the current one.
  if (!m_bCollecting || serial != static_cast<WORD>(m_nRecordSerial)) return FALSE;
  return StopCollect(reason);
}

BOOL CCollectManager::RequestRecord() {
  if (!IsRunning()) return FALSE;
  m_param.bRecordRequest = 1;
  return TRUE;
}

BOOL CCollectManager::ZeroChannel(int channel) {
  if (channel < 0 || channel > 3) return FALSE;
  CSensor* sensor = m_collector.GetSlotSensor(channel);
  if (sensor == nullptr) return TRUE;
  const BYTE ch = static_cast<BYTE>(channel);
  sensor->SetZeroOffset(0.0);
  if (sensor->GetType() == SENSOR_PHOTOGATE && GetGDMTimingMode() == GDM_TIMING_COUNTING) {
    SetChannelRaw(ch, 0);
    return TRUE;
  }
  // Convert takes the zero offset away before its scale (the electrode
  // constant), so the offset that makes the present reading zero is the
  // reading divided by the scale; the scale itself would leave a scaled
  // sensor reading non-zero.
  const double reading = sensor->Convert(static_cast<unsigned>(GetChannelRaw(ch)));
  const double scale = sensor->GetScale();
  if (IsMissingValue(reading) || !std::isfinite(reading) || scale == 0.0 || !std::isfinite(scale)) {
    theSyslog.WriteLog(1, TRUE, "CH%d not zeroed: its reading has no value\n", channel + 1);
    return TRUE;
  }
  sensor->SetZeroOffset(reading / scale);
  return TRUE;
}

// ---------------------------------------------------------------- sensors

int CCollectManager::AddSensor(int type, std::string* message) {
  if (!CheckAddSensor(GetSensors(), type, message)) return -1;
  DeleteRetiredColumns();
  m_sensors.push_back(std::make_unique<CSensor>());
  CSensor* sensor = m_sensors.back().get();
  sensor->SetType(type);
  const int index = GetSensorCount() - 1;
  if (!GetAcquisitionApp().OnSensorAdded(index)) {
    // Not yet in any slot: nothing of the worker's can hold it.
    m_sensors.pop_back();
    return -1;
  }
  MatchChannels();
  AutoSetup(message);
  if (GetGDMTimingMode() == GDM_TIMING_COUNTING && type == SENSOR_PHOTOGATE) sensor->SetRange(PHOTOGATE_RANGE_COUNTING);
  return index;
}

void CCollectManager::DiscardSensorAt(int index) {
  CSensor* sensor = m_sensors[static_cast<std::size_t>(index)].release();
  m_sensors.erase(m_sensors.begin() + index);
  // Out of everything the worker reads first; deleted once it cannot be
  // inside the sensor any more.
  for (int ch = 0; ch < 4; ++ch)
    if (m_collector.GetSlotSensor(ch) == sensor) m_collector.SetSlotSensor(ch, nullptr);
  CSensor* expected = sensor;
  m_param.pPrimarySensor.compare_exchange_strong(expected, nullptr);
  m_collector.GetHandOver().Apply([sensor] { delete sensor; });
}

BOOL CCollectManager::RemoveSensorAt(int index, std::string* message) {
  if (index < 0 || index >= GetSensorCount())
    throw CInvalidArgException(FormatString("sensor list position %d", index));
  if (!GetAcquisitionApp().OnSensorRemoved(index)) return FALSE;
  DiscardSensorAt(index);
  MatchChannels();
  AutoSetup(message);
  return TRUE;
}

BOOL CCollectManager::RemoveSensor(CSensor* sensor, std::string* message) {
  const int index = FindSensor(sensor);
  if (index < 0) throw CInvalidArgException("the sensor is not listed");
  return RemoveSensorAt(index, message);
}

void CCollectManager::RemoveAllSensors() {
  for (int i = 0; i < GetSensorCount();)
    if (!RemoveSensorAt(i)) ++i;
}

void CCollectManager::RetireLiveColumn(CDataItem* column) {
  if (column == nullptr) return;
  if (m_param.pLiveTimeItem == column) m_param.pLiveTimeItem = nullptr;
  auto released = std::make_shared<std::atomic<bool>>(false);
  m_retired.push_back({column, released});
  CHandler* handler = m_pHandler;
  m_collector.GetHandOver().Apply([handler, column, released] {
    if (handler != nullptr && handler->GetSettings().pLiveTimeItem == column)
      handler->SetLiveTimeItem(nullptr);
    released->store(true);
  });
  DeleteRetiredColumns();
}

void CCollectManager::RetireSensorColumns() {
  std::lock_guard<CCriticalSection> lock(theDataLock);
  for (const auto& sensor : m_sensors) {
    CDataItem* column = sensor->GetDataItem();
    CDataGroup* group = column != nullptr ? column->GetGroup() : nullptr;
    if (group == nullptr || group->GetItemIndex(column) < 0) continue;
    // The sensor lets go of it first: the worker may pass the top of a
    // frame any moment, and one that still found the column through the
    // sensor after that would write into a freed column. It goes with the
    // document as the others do: nobody is told.
    sensor->SetDataItem(nullptr);
    column->RemoveAllObservers();
    RetireLiveColumn(group->TakeItem(column, FALSE).release());
  }
}

void CCollectManager::DeleteRetiredColumns() {
  std::erase_if(m_retired, [](const TRetiredColumn& r) {
    if (!r.pReleased->load()) return false;
    delete r.pColumn;
    return true;
  });
}

void CCollectManager::DeleteAllSensors() {
  while (!m_sensors.empty()) DiscardSensorAt(GetSensorCount() - 1);
}

BOOL CCollectManager::CanMeasureTimeDiff() const {
  CSensor* gates[8] = {};
  const int n = CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE, nullptr);
  if (n == 0 || n > 2) return FALSE;
  CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE, gates);
  if (n == 1) return gates[0]->GetRange() == PHOTOGATE_RANGE_GRATING;
  return gates[0]->GetRange() == 0;
}

CSensor* CCollectManager::GetFirstPhotogate() const {
  for (CSensor* s : GetSensors())
    if (s->GetInterfaceClass() == SENSOR_CLASS_PHOTOGATE) return s;
  return nullptr;
}

// ---------------------------------------------------------------- channels

void CCollectManager::MatchChannels() {
  CSensor* before[4];
  for (int ch = 0; ch < 4; ++ch) {
    before[ch] = m_collector.GetSlotSensor(ch);
    m_collector.SetSlotSensor(ch, nullptr);
  }
  for (CSensor* s : GetSensors()) {
    BYTE channel = CSensor::NO_CHANNEL;
    for (int ch = 0; ch < 4; ++ch) {
      if (m_collector.GetSlotSensor(ch) == nullptr &&
          m_collector.GetDetectedType(ch) == s->GetType()) {
        m_collector.SetSlotSensor(ch, s);
        channel = static_cast<BYTE>(ch);
        break;
      }
    }
    s->SetChannel(channel);
  }
  BOOL changed = FALSE;
  for (int ch = 0; ch < 4; ++ch)
    if (m_collector.GetSlotSensor(ch) != before[ch]) changed = TRUE;
  if (changed) {
    TCollectConfig config;
    FillSensorConfig(&config);
    config.dwMask = TCollectConfig::MASK_TYPES | TCollectConfig::MASK_RANGES;
    m_collector.SetConfig(&config);
  }
}

void CCollectManager::FillSensorConfig(TCollectConfig* config) const {
  for (TCollectConfig::TPair& p : config->pairs) p = {};
  for (const CSensor* s : GetSensors()) {
    const BYTE ch = s->GetChannel();
    if (ch > 3) continue;
    config->pairs[ch].nType = static_cast<BYTE>(s->GetType());
    config->pairs[ch].nRange = static_cast<BYTE>(s->GetRange());
  }
  config->dRate = m_param.dRate;
}

void CCollectManager::SendRangeConfig() {
  TCollectConfig config;
  FillSensorConfig(&config);
  config.dwMask = TCollectConfig::MASK_RANGES;
  m_collector.SetConfig(&config);
}

void CCollectManager::OnDeviceOpened() {
  // The kind the sampling mode asks for, after every open whoever opened
  // the collector (start-up, the offline switch, a rescan after a device
  // change): the real-time kind alone would leave a photogate, a special
  // experiment or a timer-driven sensor recording no row.
  SelectHandler();
  TCollectConfig config;
  FillSensorConfig(&config);
  config.dwMask = TCollectConfig::MASK_ALL;
  config.dRate = m_param.dRate;
  m_collector.SetConfig(&config);
}

void CCollectManager::OnDeviceClosed() {
  if (IsRunning()) StopRunning(1);
  SetHandlerMode(HANDLER_MODE_NONE);
}

void CCollectManager::OnSensorChanged() {
  // The collector's closing reports its channels gone: the connection was
  // lost, and that is what the user is told.
  if (IsRunning()) StopRunning(m_collector.IsClosing() ? 1 : 2);
  // The sensors' columns follow the collector by themselves: no change of
  // the user's (a recording it stops was one already).
  const CSelfChangeScope self;
  if (m_bAutoIdentify)
    AutoIdentify();
  else
    MatchChannels();
}

void CCollectManager::SetAutoIdentify(BOOL on) {
  const BOOL was = m_bAutoIdentify;
  m_bAutoIdentify = on;
  if (on && !was && !IsRunning() && m_collector.IsOpen()) {
    const CSelfChangeScope self;
    AutoIdentify();
  }
}

BOOL CCollectManager::AutoIdentify() {
  m_bAutoIdentify = TRUE;
  MatchChannels();
  for (int i = 0; i < GetSensorCount();) {
    if (GetSensorAt(i)->GetChannel() == CSensor::NO_CHANNEL && RemoveSensorAt(i)) continue;
    ++i;
  }
  std::string collected;
  for (int ch = 0; ch < 4; ++ch) {
    const BYTE type = m_collector.GetDetectedType(ch);
    if (type == 0 || m_collector.GetSlotSensor(ch) != nullptr) continue;
    std::string message;
    AddSensor(type, &message);
    if (!message.empty()) collected += message + "\n";
  }
  if (!collected.empty()) ShowMessageText(collected, MB_OK | MB_ICONINFORMATION);
  return TRUE;
}

// ---------------------------------------------------------------- modes

void CCollectManager::MakeModeCurrent(TCollectParam& param, BOOL tellApp) {
  const int oldMode = GetMode();
  SetCollectParam(&param);
  if (tellApp) GetAcquisitionApp().OnModeChanged(oldMode, param.nMode);
}

namespace {

// What every mode sets alike: its number, the rate row's rate, window and
// decimation, the sample at time zero, averaging and the span (-1.0: none).
TCollectParam ModeParam(int mode, int rateRow, BOOL sampleAtZero, BOOL average, double span) {
  TCollectParam p;
  p.nMode = mode;
  const TSampleRate& r = GetRateRow(rateRow);
  p.dRate = r.dRate;
  p.nWindow = r.nWindow;
  p.nDecimation = r.nDecimation;
  p.bSampleAtZero = sampleAtZero;
  p.bAverage = average;
  p.dTimeSpan = span;
  return p;
}

// The span of a limited recording, -1.0 for an unlimited one.
double SpanOf(BOOL timeLimited, int timeRow) { return timeLimited ? GetTimeOfRow(timeRow) : -1.0; }

// The primary sensor of the timer and manual modes: the first that may lead
// the samples, timer-driven classes included; null without one.
CSensor* FirstPrimary(const CSensorList& sensors, std::string* message, BOOL report) {
  CSensor* primary = nullptr;
  PickPrimarySensor(sensors, &primary, message, FALSE, report);
  return primary;
}

}  // namespace

BOOL CCollectManager::ApplyTimerMode(const TTimerModeSetting* setting, std::string* message,
                                     BOOL notify, BOOL reportPrimary) {
  m_timerSetting = *setting;
  TCollectParam p = ModeParam(SAMPLING_FIXED_RATE, setting->nRateRow, setting->bSampleAtZero, setting->bAverage,
                              SpanOf(setting->bTimeLimited, setting->nTimeRow));
  p.pPrimarySensor = FirstPrimary(GetSensors(), message, reportPrimary);
  MakeModeCurrent(p, GetAcquisitionApp().HasMainWindow() && notify);
  return TRUE;
}

BOOL CCollectManager::ApplyTriggerMode(const TTriggerModeSetting* setting, std::string* message) {
  m_triggerSetting = *setting;
  TCollectParam p =
      ModeParam(SAMPLING_TRIGGER, setting->nRateRow, 1, 1, SpanOf(setting->bTimeLimited, setting->nTimeRow));
  p.pPrimarySensor = GetSensorAt(setting->nSensor);
  p.nTriggerKind = setting->nKind;
  p.nTriggerCondition = setting->nCondition;
  p.dThreshold = setting->dThreshold;
  MakeModeCurrent(p, TRUE);
  return TRUE;
}

BOOL CCollectManager::ApplyRecMode(const TManualColumns* columns, std::string* message,
                                   BOOL notify) {
  m_manualColumns = *columns;
  TCollectParam p = ModeParam(SAMPLING_MANUAL, kManualRateRow, 0, 1, -1.0);
  p.pPrimarySensor = FirstPrimary(GetSensors(), message, TRUE);
  MakeModeCurrent(p, notify);
  return TRUE;
}

BOOL CCollectManager::ApplyGDMMode(const TGDMModeSetting* setting, std::string* message) {
  m_gdmSetting = *setting;
  TCollectParam p = ModeParam(SAMPLING_PHOTOGATE, setting->nRateRow, 0, setting->bAverage, -1.0);
  CSensor* primary = GetSensorAt(setting->nSensor);
  if (setting->nSubMode == GDM_SUB_BLOCKING) {
    CSensor* other = nullptr;
    std::string ignored;
    if (PickPrimarySensor(GetSensors(), &other, &ignored, TRUE, FALSE) && other != nullptr)
      primary = other;
  }
  p.pPrimarySensor = primary;
  p.nGDMSubMode = setting->nSubMode;
  MakeModeCurrent(p, GetAcquisitionApp().HasMainWindow());
  return TRUE;
}

BOOL CCollectManager::ApplySpecMode(const TSpecModeSetting* setting, std::string* message) {
  m_specSetting = *setting;
  TCollectParam p = ModeParam(SAMPLING_SPECIAL, kSpecRateRow, 0, 0, -1.0);
  p.pPrimarySensor = GetSensorAt(0);
  MakeModeCurrent(p, GetAcquisitionApp().HasMainWindow());
  return TRUE;
}

void CCollectManager::ApplyCurrentMode() {
  MatchChannels();
  switch (GetMode()) {
    case SAMPLING_FIXED_RATE: ApplyTimerMode(&m_timerSetting, nullptr, TRUE, TRUE); break;
    case SAMPLING_TRIGGER: ApplyTriggerMode(&m_triggerSetting, nullptr); break;
    case SAMPLING_MANUAL: ApplyRecMode(&m_manualColumns, nullptr, FALSE); break;
    case SAMPLING_PHOTOGATE: ApplyGDMMode(&m_gdmSetting, nullptr); break;
    case SAMPLING_SPECIAL: ApplySpecMode(&m_specSetting, nullptr); break;
    default: break;
  }
}

void CCollectManager::SetCollectParam(const TCollectParam* param) {
  // The timing mode, the running flag and the live time column are the
  // controller's own and keep their values.
  // The running flag and the record request are not copied: the worker
  // may write them meanwhile.
  const int timing = m_param.nGDMTimingMode;
  CDataItem* liveTime = m_param.pLiveTimeItem;
  m_param.AssignSettings(*param);
  m_param.nGDMTimingMode = timing;
  m_param.pLiveTimeItem = liveTime;

  TCollectConfig config;
  config.dwMask = TCollectConfig::MASK_RATE;
  config.dRate = m_param.dRate;
  m_collector.SetConfig(&config);
  SelectHandler();
  if (CHandler* handler = m_pHandler) {
    TCollectParam* shared = &m_param;
    const TCollectParam settings = m_param;
    m_collector.GetHandOver().Apply([handler, shared, settings] { handler->UseParam(shared, settings); });
  }
}

BOOL CCollectManager::AutoSetup(std::string* message) {
  if (m_bReading) return TRUE;
  if (CountSensorsOfClass(SENSOR_CLASS_SPECIAL) > 0) {
    const TSpecModeSetting spec{250, 0};
    ApplySpecMode(&spec, message);
    PostNotify(CN_SETUP_CHANGED, 0, 0);
    return TRUE;
  }
  float rate = 0.0f;
  double seconds = 0.0;
  DeriveRateAndTime(GetSensors(), &rate, &seconds);
  int rateRow = FindRateRow(rate);
  if (rateRow < 0) rateRow = FindNearestRateRow(rate);
  if (CountSensorsOfClass(SENSOR_CLASS_PHOTOGATE) == 0 || GetGDMTimingMode() == GDM_TIMING_COUNTING) {
    int timeRow = FindTimeRow(seconds);
    if (timeRow < 0) timeRow = FindNearestTimeRow(seconds);
    const TTimerModeSetting timer{rateRow, timeRow, 1, 1, 1};
    ApplyTimerMode(&timer, message, TRUE, TRUE);
    PostNotify(CN_SETUP_CHANGED, 0, 0);
    int triggerSensor = 0;
    std::string ignored;
    if (!PickTriggerSensor(GetSensors(), &triggerSensor, &ignored, FALSE) || triggerSensor < 0)
      triggerSensor = 0;
    m_triggerSetting.bTimeLimited = 1;
    m_triggerSetting.nKind = TRIGGER_START;
    m_triggerSetting.nSensor = triggerSensor;
    m_triggerSetting.nRateRow = std::min(m_timerSetting.nRateRow, 27);
    m_triggerSetting.nTimeRow = std::max(m_timerSetting.nTimeRow, 3);
    return TRUE;
  }
  TGDMModeSetting gdm;
  gdm.nRateRow = rateRow;
  gdm.bAverage = 1;
  gdm.nSensor = GetSensorCount();
  for (int i = 0; i < GetSensorCount(); ++i) {
    if (GetSensorAt(i)->GetType() == SENSOR_PHOTOGATE) {
      gdm.nSensor = i;
      break;
    }
  }
  gdm.nSubMode = CountOfType(GetSensors(), SENSOR_CONTACT_PLATE) > 0 ? GDM_SUB_PROJECTILE : GDM_SUB_SIGNAL;
  ApplyGDMMode(&gdm, message);
  PostNotify(CN_SETUP_CHANGED, 0, 0);
  return TRUE;
}

// ---------------------------------------------------------------- photogates

void CCollectManager::RemoveTimerColumns() {
  IAcquisitionApp& app = GetAcquisitionApp();
  for (int link : {LINK_TIMER2, LINK_TIME_DIFF}) {
    CDataItem* item = GetLink(link);
    SetLink(link, nullptr);
    if (item != nullptr) app.RemoveColumn(item);
  }
}

void CCollectManager::SetLink(int index, const CDataItem* column) {
  if (index < 0 || index >= kLinks) return;
  m_linkIds[index] = column != nullptr ? column->GetID()->GetGuid() : GUID{};
}

namespace {

TColumnDesc PhotogateColumn(const CSensor* gate, const char* symbol, UINT description,
                            CDataItem* after) {
  TColumnDesc d;
  d.nType = 0;
  d.strSymbol = symbol;
  d.strDescription = LoadStr(description);
  if (gate != nullptr) {
    d.strUnit = gate->GetUnit();
    d.nDecimals = gate->GetDecimals();
    d.dMin = gate->GetRangeMin();
    d.dMax = gate->GetRangeMax();
  }
  d.pInsertAfter = after;
  return d;
}

}  // namespace

BOOL CCollectManager::SetTimeDiffColumn(BOOL on) {
  on = on ? TRUE : FALSE;
  if ((m_bTimeDiff ? TRUE : FALSE) == on) return TRUE;
  if (!CanMeasureTimeDiff()) return FALSE;
  IAcquisitionApp& app = GetAcquisitionApp();
  if (on) {
    const int timing = GetGDMTimingMode();
    const CSensor* gate = GetFirstPhotogate();
    if (timing == GDM_TIMING_GATE || (timing == GDM_TIMING_GRATING && GetLink(LINK_TIMER2) == nullptr)) {
      CDataItem* after = timing == GDM_TIMING_GRATING ? GetLink(LINK_TIME_DIFF) : nullptr;
      if (GetLink(LINK_TIME_DIFF) == nullptr) {
        CDataItem* item = app.CreateColumn(PhotogateColumn(gate, "t12", IDS_TIME_DIFF, after));
        SetLink(LINK_TIME_DIFF, item);
        if (item != nullptr) item->SetOrigin(1);
      }
    }
  } else {
    RemoveTimerColumns();
  }
  m_bTimeDiff = on;
  return FALSE;
}

BOOL CCollectManager::SetGDMTimingMode(int mode) {
  const int old = m_param.nGDMTimingMode;
  m_param.nGDMTimingMode = mode;
  const BOOL aroundCounting = (old == GDM_TIMING_COUNTING) != (mode == GDM_TIMING_COUNTING);
  if (mode == GDM_TIMING_GRATING) {
    // Both columns anew, "t2" after the photogate's own column and "t12"
    // after it, so that a second call leaves no duplicates.
    RemoveTimerColumns();
    IAcquisitionApp& app = GetAcquisitionApp();
    const CSensor* gate = GetFirstPhotogate();
    CDataItem* own = gate != nullptr ? gate->GetDataItem() : nullptr;
    CDataItem* t2 = app.CreateColumn(PhotogateColumn(gate, "t2", IDS_TIMER2, own));
    SetLink(LINK_TIMER2, t2);
    if (t2 != nullptr) t2->SetOrigin(2);
    CDataItem* t12 = app.CreateColumn(PhotogateColumn(gate, "t12", IDS_TIME_DIFF, t2));
    SetLink(LINK_TIME_DIFF, t12);
    if (t12 != nullptr) t12->SetOrigin(1);
    m_bTimeDiff = TRUE;
  } else if (mode != GDM_TIMING_COUNTING) {
    RemoveTimerColumns();
    m_bTimeDiff = FALSE;
  }
  if (aroundCounting) AutoSetup();
  // The handler times the photogates by its own copy of the settings: the
  // live readings follow the new mode from the next event on, and an event
  // queued under the old mode does not start a reading of the new one.
  if (CHandler* handler = m_pHandler)
    m_collector.GetHandOver().Apply([handler, mode] { handler->SetGDMTimingMode(mode); });
  return TRUE;
}

// ---------------------------------------------------------------- checks

BOOL CCollectManager::CheckSensors(std::string* message) {
  MatchChannels();
  std::string text;
  BOOL ok = TRUE;
  for (int ch = 0; ch < 4; ++ch) {
    const int type = m_collector.GetDetectedType(ch);
    if (type < CSensorInfoTable::kFirstType || type > CSensorInfoTable::kLastType) continue;
    if (m_collector.GetSlotSensor(ch) != nullptr) continue;
    ok = FALSE;
    text += FormatString(LoadStr(IDS_EXTRA_SENSOR).c_str(), GetSensorTypeName(type).c_str(),
                         ch + 1);
  }
  for (const CSensor* s : GetSensors()) {
    if (s->GetChannel() != CSensor::NO_CHANNEL) continue;
    ok = FALSE;
    text += FormatString(LoadStr(IDS_MISSING_SENSOR).c_str(), s->GetTypeName().c_str());
  }
  if (ok && CountOfType(GetSensors(), SENSOR_CONTACT_PLATE) > 0) {
    if (CountOfType(GetSensors(), SENSOR_CONTACT_PLATE) != 1 || CountOfType(GetSensors(), SENSOR_PHOTOGATE) != 1) {
      ok = FALSE;
      text = LoadStr(IDS_CONTACT_NEEDS_ONE_GATE);
    }
  }
  if (message) *message = text;
  return ok;
}

CDataItem* CCollectManager::GetLink(int index) const {
  if (index < 0 || index >= kLinks || m_linkIds[index].IsNull()) return nullptr;
  CDataID id;
  id.SetGuid(m_linkIds[index]);
  return theDataManager.FindItemById(&id);
}

// ---------------------------------------------------------------- handler

void CCollectManager::SelectHandler() {
  SetHandlerMode(ChooseHandlerKind(GetMode(), m_param.nGDMSubMode, GetSensors(), m_param.dRate));
}

int CCollectManager::GetHandlerKind() const {
  return m_pHandler != nullptr ? m_pHandler->GetKind() : HANDLER_MODE_NONE;
}

int CCollectManager::GetRowCount() const {
  if (m_bStartPending) return 0;
  return m_pHandler != nullptr ? m_pHandler->GetRowCount() : m_nRetiredRows;
}

int CCollectManager::SetHandlerMode(int kind) {
  const int previous = GetHandlerKind();
  theSyslog.WriteLog(1, FALSE, "切换前的处理器为: %s(%02x).\n", GetHandlerModeName(previous),
                     previous);
  if (kind == previous) return previous;
  // Unlinked before it goes; deleted once the worker cannot be inside it.
  m_collector.SetHandler(nullptr);
  if (CHandler* old = m_pHandler) {
    m_nRetiredRows = old->GetRowCount();
    m_pHandler = nullptr;
    // A link to it still pending ran on the worker before this: unlinked
    // there too.
    CCollectKavo* link = &m_collector;
    m_collector.GetHandOver().Apply([old, link] {
      if (link->GetHandler() == old) link->SetHandler(nullptr);
      delete old;
    });
  }
  m_pHandler = CreateHandler(kind);
  if (m_pHandler != nullptr) m_nRetiredRows = 0;
  const int now = GetHandlerKind();
  theSyslog.WriteLog(1, FALSE, "切换处理器为: %s(%02x).\n", GetHandlerModeName(now), now);
  // Set up and linked by the worker (the rings it re-sizes are the
  // worker's), or at once without one.
  CHandler* handler = m_pHandler;
  if (handler != nullptr) handler->SetDeviceState(&m_collector.GetState());
  TCollectParam* shared = &m_param;
  const TCollectParam settings = m_param;
  CCollectKavo* collector = &m_collector;
  m_collector.GetHandOver().Apply([handler, shared, settings, collector] {
    if (handler != nullptr) handler->UseParam(shared, settings);
    collector->SetHandler(handler);
  });
  return previous;
}

// ---------------------------------------------------------------- document

void CCollectManager::Reset() {
  if (IsRunning()) StopRunning(0);
  DeleteAllSensors();
  DeleteRetiredColumns();
  m_manualColumns = TManualColumns{};
  m_triggerSetting = TTriggerModeSetting{};
  // The photogate's "t2" and "t12" go with the document; a time difference
  // or a timing mode without them would refuse every gate on its own and
  // post grating rows to no column. A photogate added next starts in its
  // first range, the gate timing.
  for (GUID& link : m_linkIds) link = GUID{};
  m_bTimeDiff = FALSE;
  m_param.nGDMTimingMode = GDM_TIMING_GATE;
  const TTimerModeSetting timer{};
  ApplyTimerMode(&timer, nullptr, FALSE, TRUE);
  m_param.bRunning = 0;
  m_bAutoIdentify = FALSE;
  m_nRetiredRows = 0;
  ResetChannelValues();
}

INT_PTR CCollectManager::PostNotify(int code, WORD sub, INT_PTR lParam) {
  LRESULT result = 0;
  return GetCollectNotifyBridge().Send(code, sub, lParam, &result) ? result : 0;
}

void CCollectManager::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    WritePart(ar);
  else
    ReadPart(ar);
}

void CCollectManager::WritePart(CArchive& ar) {
  ar << std::int32_t{GetMode()};
  m_timerSetting.Write(ar);
  m_triggerSetting.Write(ar);
  WriteManualColumns(ar, m_manualColumns);
  m_gdmSetting.Write(ar);
  ar << std::int32_t{m_bTimeDiff};
  m_specSetting.Write(ar);
  ar << static_cast<std::int32_t>(GetSensorCount());
  for (const auto& s : m_sensors) s->Serialize(ar);
  ar << m_strReserved;
  // The links whose columns the document holds.
  CDataItem* columns[kLinks];
  std::int32_t links = 0;
  for (int i = 0; i < kLinks; ++i) {
    columns[i] = GetLink(i);
    if (columns[i] != nullptr) ++links;
  }
  ar << links;
  for (int i = 0; i < kLinks; ++i) {
    if (columns[i] == nullptr) continue;
    ar << std::int32_t{i};
    CDataID id = *columns[i]->GetID();
    id.Serialize(ar);
  }
  ar << std::int32_t{GetGDMTimingMode()};
}

void CCollectManager::ReadPart(CArchive& ar) {
  const int mode =
      CheckedSetting(ReadSettingInt(ar), SAMPLING_FIXED_RATE, SAMPLING_SPECIAL, SAMPLING_FIXED_RATE, "sampling mode");

  TTimerModeSetting timer;
  timer.Read(ar);
  TTriggerModeSetting trigger;
  trigger.Read(ar);
  TManualColumns manual;
  ReadManualColumns(ar, manual);

  // A version-3 document has no photogate record: the present one stays.
  TGDMModeSetting gdm = m_gdmSetting;
  BOOL timeDiff = m_bTimeDiff;
  if (ar.GetFileVersion() != kDocVersion3000) {
    gdm.Read(ar);  // the position is checked against the sensors below
    timeDiff = ReadSettingInt(ar) ? TRUE : FALSE;
  }
  TSpecModeSetting spec = m_specSetting;
  if (ar.IsFileVersionAtLeast(kDocVersion4100)) spec.Read(ar);

  const std::int32_t count = ReadSettingInt(ar);
  if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / kMinSensorRecord)
    AfxThrowArchiveException(CArchiveException::badValue,
                             FormatString("sensor count %d", static_cast<int>(count)));
  // The document's sensors replace the present ones; a range change while
  // reading must not re-run the automatic setup over the settings read.
  DeleteAllSensors();
  m_bReading = TRUE;
  try {
    for (int i = 0; i < count; ++i) {
      auto sensor = std::make_unique<CSensor>();
      sensor->Serialize(ar);
      m_sensors.push_back(std::move(sensor));
    }
  } catch (...) {
    m_bReading = FALSE;
    throw;
  }
  m_bReading = FALSE;

  ar.ReadString(m_strReserved, kMaxAcquisitionReservedBytes, "acquisition reserved text");

  // Only the document's own links: an older one has none.
  for (GUID& link : m_linkIds) link = GUID{};
  if (ar.IsFileVersionAtLeast(kDocVersion4100)) {
    const std::int32_t links = ReadSettingInt(ar);
    if (links < 0 || static_cast<std::size_t>(links) > ar.Remaining() / kLinkRecord)
      AfxThrowArchiveException(CArchiveException::badValue,
                               FormatString("link count %d", static_cast<int>(links)));
    for (int i = 0; i < links; ++i) {
      const std::int32_t index = ReadSettingInt(ar);
      CDataID id;
      id.Serialize(ar);
      if (index < 0 || index >= kLinks) continue;
      SetLink(index, theDataManager.FindItemById(&id));
    }
  }

  // -1 (every gate on its own) up to the sensor count (no photogate, as the
  // automatic setup stores it) are positions the rules expect.
  gdm.nSensor = CheckedSetting(gdm.nSensor, -1, GetSensorCount(), -1, "photogate position");

  m_timerSetting = timer;
  m_triggerSetting = trigger;
  m_manualColumns = manual;
  m_gdmSetting = gdm;
  m_bTimeDiff = timeDiff;
  m_specSetting = spec;

  MatchChannels();
  switch (mode) {
    case SAMPLING_FIXED_RATE: ApplyTimerMode(&m_timerSetting, nullptr, TRUE, TRUE); break;
    case SAMPLING_TRIGGER: ApplyTriggerMode(&m_triggerSetting, nullptr); break;
    case SAMPLING_MANUAL: ApplyRecMode(&m_manualColumns, nullptr, FALSE); break;
    case SAMPLING_PHOTOGATE: ApplyGDMMode(&m_gdmSetting, nullptr); break;
    default: ApplySpecMode(&m_specSetting, nullptr); break;
  }

  if (ar.IsFileVersionAtLeast(kDocVersion4101))
    m_param.nGDMTimingMode =
        CheckedSetting(ReadSettingInt(ar), GDM_TIMING_GATE, GDM_TIMING_COUNTING,
                       GetGDMTimingMode(), "photogate timing mode");
}
