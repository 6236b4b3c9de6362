// The handler base: what the controller and the collector's worker call of
// the current handler. A handler turns the collector's readings into the
// experiment's data: live values for the meters, rows appended to the live
// group's columns or handed to the GUI, and the end of a recording. Its kind
// follows from the sampling mode, the sensors and the rate
// (ChooseHandlerKind); the seven kinds derive from this base, one file pair
// each. Window-free.
//
// Threads. The worker calls OnAnalog, OnDigital, OnExtComm and OnError; it
// is the only thread that runs Start, Stop and UseParam of a linked handler:
// the controller hands those over (CWorkerHandOver), so everything the
// handler keeps (rings, queues, counters, t0, the settings) is touched by
// one thread. GetRowCount is read by the GUI thread (an atomic). The flags
// both threads write (running, record request, primary sensor) stay in the
// controller's TCollectParam, reached through the pointer given to UseParam;
// the plain settings are a copy taken on the GUI thread.
//
// Times are microseconds on the connection's unwrapped 64-bit collector
// clock (CCollectorClock); 0 for buffered samples. Row timing is decided in
// these integer microseconds; elapsed seconds are microseconds / 1e6.
//
// theDataLock is held only while one row is appended, and no waiting notice
// is ever sent while it is held.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/ModeCodes.h"
#include "acquisition/SampleTables.h"
#include "acquisition/collector/CollectKavo.h"
#include "acquisition/handlers/ChannelState.h"
#include "platform/afx/WinTypes.h"

struct TManualRecordData;
class CDataItem;
class CSensor;

// The most rows one recording holds (a column's capacity).
constexpr int kMaxRecordRows = 40000;

// "HANDLER_MODE_NONE" ... ; "HANDLER_MODE_UNKNOW" for any other code.
const char* GetHandlerModeName(int kind);

// The kind for a sampling mode, photogate sub-mode, sensor list and rate:
// mode 0 a timer-driven (class 2) sensor: BASEWY; else more than 12600
// analog samples a second in all: HIGHSPEED, else NORMALSPEED; modes 1 and
// 2: BASEWY with a class-2 sensor, else NORMALSPEED; mode 3 by sub-mode
// (0 and 3 GDMTRIGGER, 1 GDMCONTROL, 2 GDMMANUAL, other NORMALSPEED);
// mode 4 SPECIALVIEW; any other mode NORMALSPEED.
int ChooseHandlerKind(int mode, int subMode, const CSensorList& sensors, double rate);

// The current acquisition time in seconds: the time of the latest sample of
// the primary sensor (or of the row being released). Worker writes it.
double GetCurrentAcqTime();
void SetCurrentAcqTime(double seconds);

// What a recording's start needs of the GUI thread's state (the sensor list
// and the controller's columns), gathered there and handed to the worker
// with the start.
struct TStartContext {
  int nSerial = 0;                  // the recording's serial (done notices carry it)
  BOOL bTimeDiff = FALSE;           // the controller's time-difference flag
  CDataItem* pTimeDiffItem = nullptr;  // "t12"
  CDataItem* pTimer2Item = nullptr;    // "t2"
  CSensor* pSecondGate = nullptr;   // the other listed photogate (range 0 primary)
  CSensor* pRecorded = nullptr;     // the leading sensor without timer classes
};

class CHandler {
 public:
  explicit CHandler(int kind);
  virtual ~CHandler();
  CHandler(const CHandler&) = delete;
  CHandler& operator=(const CHandler&) = delete;

  int GetKind() const { return m_nKind; }

  // UseParam (param, *param): for a handler no worker can reach yet.
  virtual void SetParam(TCollectParam* param);
  virtual void SetDeviceState(TCollectorState* state) { m_pState = state; }
  // Read errors 10001 to 10003 of the worker; no kind reacts.
  virtual void OnError(int code) {}
  virtual BOOL Start();
  virtual BOOL Stop() { return TRUE; }
  // The live processing: averaging, conversion, live values, the current
  // acquisition time for the primary sensor.
  virtual void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage);
  // Timer events: photogate timing (types 2 and 49), echo timing (3, 26).
  virtual void OnDigital(BYTE channel, std::int64_t time, int state);
  // Extended packets (types 21 and 24; 16 ignored).
  virtual void OnExtComm(BYTE channel, std::int64_t time, int count, const BYTE* bytes);
  // Rows recorded in this recording.
  virtual int GetRowCount() { return 0; }

  // The shared flags through `shared`, the settings from `settings` (a copy
  // taken on the GUI thread); re-sizes the averaging rings as the settings
  // ask. Worker thread for a linked handler.
  void UseParam(TCollectParam* shared, const TCollectParam& settings);
  // Before Start, with it: what the start needs of the GUI thread's state.
  void SetStartContext(const TStartContext& context) { m_start = context; }
  // After a stop: the recording's columns and sensors are forgotten (they
  // may go with the document before the next start); its serial stays.
  void ForgetStartContext() {
    const int serial = m_start.nSerial;
    m_start = TStartContext{};
    m_start.nSerial = serial;
  }
  // The live time column of the settings alone (null once a recording has
  // stopped: the column may go with the live group's columns afterwards).
  // Worker thread for a linked handler.
  void SetLiveTimeItem(CDataItem* item);
  // The photogate timing mode of the settings alone; the channels' queued
  // photogate events are dropped. Worker thread for a linked handler.
  void SetGDMTimingMode(int mode);
  const TCollectParam& GetSettings() const { return *m_pSettings; }

  // WM_COLLECT_NOTIFY to the GUI thread, wParam = code x 65536 + sub;
  // noWait posts, otherwise the sender waits for the receiver. 0 when there
  // is no receiver (no main window).
  LRESULT PostNotify(int code, WORD sub, LPARAM lParam, BOOL noWait);

 protected:
  // The sensor matched to a channel (null above 3 or when none). These
  // three are read for every sample, hence inline.
  CSensor* GetSensor(BYTE channel) const {
    if (m_pState == nullptr || channel >= kChannelCount) return nullptr;
    return m_pState->slots[channel].pSensor.load(std::memory_order_acquire);
  }
  CSensor* GetPrimary() const { return m_pParam != nullptr ? m_pParam->pPrimarySensor.load() : nullptr; }
  BOOL IsRunning() const { return m_pParam != nullptr && m_pParam->bRunning.load() != 0; }
  // Steps 2 to 5 of the live processing for a matched sensor: averaging,
  // conversion, the live value (not for type 49), and for the primary
  // sensor the current acquisition time and the live time column.
  void ProcessLive(CSensor* sensor, BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage);
  void ProcessGate(BYTE channel, std::int64_t time, int state);
  void ProcessEcho(BYTE channel, std::int64_t time, int state);
  // The live time column's live value.
  void SetLiveTime(double seconds);
  // Under theDataLock: the live time column gets `elapsed`, then every
  // channel with a matched sensor and a bound column its value.
  void AppendRow(double elapsed);
  // A row for the GUI: every channel with a matched sensor (its column and
  // value) unless `values` fill it already; FALSE (logged) when the pool has
  // no block. The record is posted without waiting.
  BOOL PostRecord(TManualRecordData* record);
  TManualRecordData* NewRecord();
  // Adds the channels' values to a record.
  void FillChannels(TManualRecordData* record);
  // Ends the recording from the worker: the running flag cleared, the done
  // notice posted (sub the recording's serial, lParam the reason: one of
  // STOP_USER, the recording finished, and STOP_ROW_LIMIT). Once.
  void EndRecording(int reason = STOP_USER);

  int m_nKind;
  TCollectParam* m_pParam = nullptr;     // the controller's flags, not owned
  TCollectorState* m_pState = nullptr;   // the collector's, not owned
  TStartContext m_start;
  std::atomic<int> m_nRows{0};
  BOOL m_bEnded = FALSE;                  // this recording's done notice went

 private:
  TCollectParam* m_pSettings;             // owned copy of the plain settings
};

// Makes a handler of a kind; null for HANDLER_MODE_NONE or an unknown code.
CHandler* CreateHandler(int kind);
using HandlerFactory = CHandler* (*)(int kind);
// Tests: the factory CreateHandler uses (null: the built-in one). Returns
// the previous one.
HandlerFactory SetHandlerFactory(HandlerFactory factory);
