// The acquisition controller `theCollectManager`: the experiment's sensors,
// the sampling mode with one settings record per mode, the collector
// connection with its channel slots, the current handler, and the
// acquisition part of the experiment document. It runs on the GUI thread;
// the handler it installs runs on the collector's worker thread. What it
// calls of the application goes through IAcquisitionApp, message boxes
// through the message service. Window-free.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/ModeCodes.h"
#include "acquisition/ModeSettings.h"
#include "acquisition/SampleTables.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/collector/CollectKavo.h"
#include "base/ModifiedNotifier.h"
#include "data/TimeSettings.h"
#include "platform/afx/Guid.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CDataItem;
class CHandler;
class CSensor;
struct TStartContext;

// The sampling parameters of the current mode, handed by pointer to every
// handler, which reads them on the worker thread. The running flag and the
// record request are written by both threads; the primary sensor is cleared
// when its sensor goes while the worker may read it: atomics.
struct TCollectParam {
  int nMode = SAMPLING_FIXED_RATE;         // SAMPLING_*
  int nGDMTimingMode = GDM_TIMING_GATE;    // the photogate's range, GDM_TIMING_*
  double dRate = 10.0;        // points per second
  int nWindow = 20;           // averaging window
  int nDecimation = 20;
  int bSampleAtZero = 1;
  int bAverage = 1;
  double dTimeSpan = 20.0;    // seconds, -1.0 for no limit
  std::atomic<CSensor*> pPrimarySensor{nullptr};
  std::atomic<int> bRunning{0};
  std::atomic<int> bRecordRequest{0};
  int nTriggerKind = TRIGGER_START;
  int nTriggerCondition = TRIGGER_RISES;
  double dThreshold = 0.0;
  int nGDMSubMode = GDM_SUB_SIGNAL;
  CDataItem* pLiveTimeItem = nullptr;  // the live group's time column, set at start

  TCollectParam() = default;
  TCollectParam(const TCollectParam& other) { *this = other; }
  TCollectParam& operator=(const TCollectParam& other);
  // Everything but the running flag and the record request.
  void AssignSettings(const TCollectParam& other);
};

// The controller also provides the time column its decimals and span.
class CCollectManager : public CModifiedNotifier, public CObject, public ITimeSettings {
 public:
  static constexpr int kLinks = 5;
  // Link 1 holds the photogate time-difference column "t12", link 2 the
  // second timer column "t2".
  enum { LINK_TIME_DIFF = 1, LINK_TIMER2 = 2 };

  // Touches no other global object: the timer mode is applied and the
  // handler chosen by Initialize, once the log and the sensor table exist.
  CCollectManager();
  // Deletes the handler and the listed sensors.
  ~CCollectManager() override;
  CCollectManager(const CCollectManager&) = delete;
  CCollectManager& operator=(const CCollectManager&) = delete;

  // Start-up: applies the fixed-frequency mode with the default record
  // (notify on, no report), which selects the handler. The program's main
  // calls it after the log and the sensor table are ready; test fixtures
  // call it too.
  void Initialize();

  // Sampling mode: 0 fixed frequency, 1 trigger, 2 manual, 3 photogate,
  // 4 special experiment.
  int GetMode() const { return m_param.nMode; }
  // The GUI's own recording state: set by StartCollect, cleared by
  // StopCollect (the worker's running flag follows through the hand-over).
  BOOL IsRunning() const { return m_bCollecting; }
  // Tests of the application's run state: the GUI's recording state and the
  // worker's running flag together, without a collector.
  void SetCollectingForTest(BOOL collecting) {
    m_bCollecting = collecting;
    m_param.bRunning = collecting;
  }
  const TCollectParam& GetCollectParam() const { return m_param; }
  BOOL GetAutoIdentify() const { return m_bAutoIdentify; }
  BOOL GetTimeDiff() const { return m_bTimeDiff; }
  int GetGDMTimingMode() const { return m_param.nGDMTimingMode; }

  // Decimals of the time column for the current sampling settings.
  int GetTimeDecimals() const override;
  // Planned recording span in seconds.
  double GetTimeSpan() const override;

  // The listed sensors.
  CSensorList GetSensors() const;
  int GetSensorCount() const { return static_cast<int>(m_sensors.size()); }
  // Null past the end.
  CSensor* GetSensorAt(int index) const;
  // Position of a listed sensor, -1 when it is not listed.
  int FindSensor(const CSensor* sensor) const;
  // Number of listed sensors of an interface class; when `out` is given
  // they are written to it in list order.
  int CountSensorsOfClass(int interfaceClass, CSensor** out = nullptr) const;

  // Start, stop, record, zero.
  BOOL StartCollect();
  // reason: STOP_USER, STOP_COLLECTOR_LOST, STOP_SENSOR_CHANGED or
  // STOP_ROW_LIMIT (acquisition/CollectNotify.h).
  BOOL StopCollect(int reason);
  // CN_COLLECT_DONE (GUI thread): stops the recording whose serial the
  // notice carries in its sub-code; FALSE, nothing done, for a stale or
  // repeated notice.
  BOOL OnCollectDone(WORD serial, int reason);
  // The serial of the current (or latest) recording.
  int GetRecordSerial() const { return m_nRecordSerial; }
  BOOL RequestRecord();
  BOOL ZeroChannel(int channel);

  // Sensors. AddSensor returns the new sensor's list position, -1 when it is
  // refused (the reason in *message).
  int AddSensor(int type, std::string* message = nullptr);
  BOOL RemoveSensorAt(int index, std::string* message = nullptr);
  // A sensor that is not listed raises CInvalidArgException.
  BOOL RemoveSensor(CSensor* sensor, std::string* message = nullptr);
  void RemoveAllSensors();
  BOOL CanMeasureTimeDiff() const;
  // GUI thread: a live column already out of its group (a removed sensor's
  // column, the live time column going with the last sensor). It is taken
  // out of the settings and, through the hand-over, out of the handler's;
  // it is deleted here on the GUI thread once the worker has passed the top
  // of a frame since (at once without a worker), so the worker never writes
  // into a freed column and the GUI thread never waits for it. Takes
  // ownership.
  void RetireLiveColumn(CDataItem* column);
  // GUI thread, as the document empties (its windows gone, every column
  // deleted next): the worker may be inside a sensor's column this moment,
  // writing its live value outside the data lock. Each sensor lets go of
  // its column, which leaves its group untold and is retired.
  void RetireSensorColumns();
  // GUI thread: deletes the retired columns the worker can no longer hold
  // (also on each retirement, stop, added sensor and Reset).
  void DeleteRetiredColumns();
  int GetRetiredColumnCount() const { return static_cast<int>(m_retired.size()); }

  // Channels and collector.
  void MatchChannels();
  void FillSensorConfig(TCollectConfig* config) const;
  void SendRangeConfig();
  void OnDeviceOpened();
  void OnDeviceClosed();
  void OnSensorChanged();
  void SetAutoIdentify(BOOL on);
  BOOL AutoIdentify();

  // Sampling settings: each stores its record and makes its mode current.
  BOOL ApplyTimerMode(const TTimerModeSetting* setting, std::string* message, BOOL notify,
                      BOOL reportPrimary);
  BOOL ApplyTriggerMode(const TTriggerModeSetting* setting, std::string* message);
  BOOL ApplyRecMode(const TManualColumns* columns, std::string* message, BOOL notify);
  BOOL ApplyGDMMode(const TGDMModeSetting* setting, std::string* message);
  BOOL ApplySpecMode(const TSpecModeSetting* setting, std::string* message);
  void ApplyCurrentMode();
  void SetCollectParam(const TCollectParam* param);
  BOOL AutoSetup(std::string* message = nullptr);
  // Always FALSE once it has acted (the answer does not tell a change from
  // a refusal); TRUE when the flag already had the value.
  BOOL SetTimeDiffColumn(BOOL on);
  BOOL SetGDMTimingMode(int mode);
  void GetGDMSetting(TGDMModeSetting* setting) const { *setting = m_gdmSetting; }
  BOOL CheckSensors(std::string* message);
  // The column of a link, null when the link is empty or its column is no
  // longer in the document.
  CDataItem* GetLink(int index) const;

  // The setting checks of the sampling pages (ModeSettings.cpp). Each
  // writes its message (or nothing) into *message; FALSE refuses the
  // setting, TRUE with a message is a warning.
  BOOL CheckTimerSetting(const TTimerModeSetting* setting, std::string* message) const;
  BOOL CheckTriggerSetting(const TTriggerModeSetting* setting, std::string* message) const;
  BOOL CheckGDMSetting(const TGDMModeSetting* setting, std::string* message) const;
  // A buffered (high-speed) collection whose buffer length the collector's
  // 16-bit length field cannot carry, for a mode, sub-mode, rate and span:
  // TRUE (and the refusal text in *message) when it must be refused. Only
  // settings that select the high-speed handler send a length.
  BOOL IsBufferTooLong(int mode, int subMode, double rate, double span,
                       std::string* message) const;

  // New or closed document. The photogate's columns go with the document:
  // the links are emptied, the time difference is off and the photogates
  // are timed at the gate again.
  void Reset();
  // The document's acquisition part, written and read in place.
  void Serialize(CArchive& ar) override;

  // Sends WM_COLLECT_NOTIFY to the main window and waits for it to be
  // handled; 0 when there is no main window or the notice was revoked.
  INT_PTR PostNotify(int code, WORD sub, INT_PTR lParam);

  // The handler: SelectHandler chooses the kind for the parameters and
  // SetHandlerMode installs it (returning the previous kind).
  void SelectHandler();
  int SetHandlerMode(int kind);
  CHandler* GetHandler() const { return m_pHandler; }
  int GetHandlerKind() const;
  // GUI thread: the rows of the current or last recording, as its handler
  // counts them; once that handler has gone (the collector closed right
  // after the stop), the count it had, so the windows' last refresh after
  // the stop still shows every row. 0 after a reset, and from a start on
  // until the worker has started the handler.
  int GetRowCount() const;

  CCollectKavo& GetCollector() { return m_collector; }
  const CCollectKavo& GetCollector() const { return m_collector; }

  // In the order they were added.
  std::vector<std::unique_ptr<CSensor>> m_sensors;
  // The column links, held by the columns' identities and looked up in the
  // document at each use (GetLink); a null identity is no link. The
  // document deletes its columns without telling the controller (a new or
  // opened experiment, the user's delete), so no link may be a pointer:
  // it would outlive its column, whose freed address may even come back as
  // another column.
  GUID m_linkIds[kLinks] = {};
  BOOL m_bAutoIdentify = TRUE;
  TTimerModeSetting m_timerSetting;
  TTriggerModeSetting m_triggerSetting;
  TManualColumns m_manualColumns;
  TGDMModeSetting m_gdmSetting;
  TSpecModeSetting m_specSetting;
  // The photogate time-difference column is switched on.
  BOOL m_bTimeDiff = FALSE;
  CCollectKavo m_collector;
  TCollectParam m_param;
  // Owned; null when there is none.
  CHandler* m_pHandler = nullptr;
  // The row count of the handler that went last, while none replaced it.
  int m_nRetiredRows = 0;
  std::string m_strReserved;

 private:
  // Takes the sensor out of the list and out of everything the worker reads,
  // and hands its deletion to the worker.
  void DiscardSensorAt(int index);
  void DeleteAllSensors();
  // The first listed photogate (class 4), null when none.
  CSensor* GetFirstPhotogate() const;
  void RemoveTimerColumns();
  // The link names `column` (null: no link).
  void SetLink(int index, const CDataItem* column);
  // Makes `param` current and tells the application as the mode requires.
  void MakeModeCurrent(TCollectParam& param, BOOL tellApp);
  void StopRunning(int reason);
  TStartContext MakeStartContext() const;
  void ReadPart(CArchive& ar);
  void WritePart(CArchive& ar);

  // While a document is read, a sensor's range change does not re-run the
  // automatic setup, which would replace the settings being read.
  BOOL m_bReading = FALSE;
  BOOL m_bCollecting = FALSE;
  // From a start until the worker has run the handler's start: the handler
  // still counts the last recording's rows, which the live group no longer
  // holds (the start cleared them).
  std::atomic<bool> m_bStartPending{false};
  int m_nRecordSerial = 0;
  struct TRetiredColumn {
    CDataItem* pColumn;
    // Set by the hand-over once the worker cannot hold the column any more.
    std::shared_ptr<std::atomic<bool>> pReleased;
  };
  std::vector<TRetiredColumn> m_retired;
};

extern CCollectManager theCollectManager;
