// The connection to one USB data collector, embedded in the acquisition
// controller: the device, the collector's live state record that the
// handlers read (channel slots with the detected types and matched sensors,
// the transfer phase, the scan), the pending configuration, the handler link
// and the hand-over to the worker thread; opening and closing the device, the
// worker thread that configures the collector and reads its frames, and the
// decoding of each frame to the handler. Every delay and time-out runs on the
// settable clock (platform/afx/Clock.h), so tests run in stepped time.
// Window-free.
//
// Each worker has its own stop token, frame buffer and worker state; Close
// stops it, cancels the read in flight and joins it. Waiting notices of the
// worker are revoked while it is stopped. A worker whose notice is being
// handled right now (Close reached from inside that receiver, for example
// from a nested loop) cannot be joined there: it is stopped, touches nothing
// of the connection once its notice returns, and is joined later
// (JoinStoppedWorkers, called by Open, Close, the notice dispatcher and the
// destructor).
#pragma once
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/collector/WorkerHandOver.h"
#include "platform/afx/Guid.h"
#include "platform/afx/WinTypes.h"

class CHandler;
class CSensor;

// The collector configuration the controller hands to SetConfig.
struct TCollectConfig {
  enum : DWORD { MASK_TYPES = 1, MASK_RANGES = 2, MASK_RATE = 4, MASK_ALL = 255 };
  struct TPair {
    BYTE nType = 0;   // 0 when no sensor is matched to the channel
    BYTE nRange = 0;
  };
  DWORD dwMask = 0;
  TPair pairs[4];
  double dRate = 0.0;
};

// One of the collector's four channels as the worker and the handlers see
// it. The worker writes the detected type (from the frame headers); the
// controller's channel matching writes the matched sensor. Both are read by
// the other thread, hence atomics; a sensor is deleted only through the
// hand-over once no slot holds it.
struct TChannelSlot {
  std::atomic<BYTE> nType{0};              // detected type code, 0 none
  BYTE nAppliedRange = 1;                  // worker only
  std::atomic<CSensor*> pSensor{nullptr};  // matched sensor, not owned
  // Averaging ring of types 9, 30 and 31 (worker only): the last 128
  // |reading - 2048|.
  struct TRing {
    static constexpr int kSize = 128;
    int values[kSize] = {};
    int nCount = 0;
    int nNext = 0;
    long long nSum = 0;
    void Clear() { *this = TRing{}; }
    // Pushes v and returns the integer mean of what the ring holds.
    int Push(int v);
  };
  std::unique_ptr<TRing> pRing;
};

// The collector's live state record handed to the handlers.
struct TCollectorState {
  int bStartupDone = 0;
  int bADStarted = 0;
  // 0 stopped, 1 a command was just written, 2 real-time idle, 3 real-time
  // recording, 4 buffered collection.
  std::atomic<int> nPhase{0};
  BYTE nAnalogPackets = 8;
  BYTE nDataPackets = 12;
  BYTE nConstant14 = 14;
  BYTE nScanMode = 2;
  BYTE nFirstChannel = 0;
  BYTE nSecondChannel = 0;
  int nDivider = 124;
  int nPeriod = 1250;
  int nRateRow = 0;
  int nFormatSet = 2;
  int nBufferSamples = 0;
  int nBufferLength = 0;
  int bOverflow = 1;
  BYTE nAnalogChannels = 0;
  BYTE nTimerChannels = 0;
  BYTE nExtChannels = 0;
  TChannelSlot slots[4];
};

class CCollectKavo {
 public:
  // Worker states.
  enum { WS_RESTART = 0, WS_SETPARAM = 1, WS_BUFFER = 2, WS_REALTIME = 3, WS_FINDZERO = 4,
         WS_COLLECTING = 5 };
  // Read errors handed to the handler.
  enum { ERR_SYNC_HEADER = 10001, ERR_SYNC_DATA = 10002, ERR_STREAM = 10003 };

  CCollectKavo();
  // Closes an open device and joins every worker.
  ~CCollectKavo();
  CCollectKavo(const CCollectKavo&) = delete;
  CCollectKavo& operator=(const CCollectKavo&) = delete;

  // The write handle being open is the test for "open" everywhere.
  BOOL IsOpen() const { return m_hWrite != kClosed; }
  const std::string& GetPath() const { return m_strPath; }

  // GUI thread. Open closes an open device first; FALSE when the path does
  // not open (the device is then reported closed) or the worker cannot be
  // started (the device stays open).
  BOOL Open(const char* path);
  void Close();
  // GUI thread: TRUE while Close reports the channels gone, so that they
  // are told apart from a sensor unplugged on a connected collector.
  BOOL IsClosing() const { return m_bClosing; }
  // Opens the first listed collector that opens; FALSE when none.
  BOOL FindAndOpen();
  void OnCollectorArrived(const char* path);
  void OnCollectorRemoved();
  // Joins the workers that were stopped while their notice was being
  // handled and have ended since; with `wait` waits for them to end.
  void JoinStoppedWorkers(BOOL wait = FALSE);
  // Stops the worker, if one runs, and joins every worker thread: what was
  // handed over to them has run when this returns (the owner calls it before
  // it deletes what those changes read).
  void StopWorkers();
  // Workers that exist now, running or stopped but not yet joined (tests).
  int GetWorkerCount() const;
  // A current worker exists and has not ended.
  BOOL IsWorkerRunning() const;

  // The configuration record: types (mask 1), ranges (2) and the rate (4)
  // are copied from `config` and its mask is added to the pending mask; a
  // running worker configures the collector again. TRUE.
  BOOL SetConfig(const TCollectConfig* config);
  TCollectConfig GetConfig() const { return SnapshotConfig(); }
  DWORD GetPendingMask() const { return SnapshotConfig().dwMask; }
  void ClearPendingMask() {
    std::lock_guard<std::mutex> guard(m_configLock);
    m_config.dwMask = 0;
  }

  // Fixed-length buffered collection of `samples` per channel, and back to
  // real-time transfer (the pending mask becomes the rate). TRUE.
  BOOL StartBufferCollect(WORD samples);
  void StopBufferCollect();
  int GetWorkerState() const;
  int GetReadCount() const { return m_nReadCount; }

  TCollectorState& GetState() { return m_state; }
  BYTE GetDetectedType(int channel) const { return m_state.slots[channel].nType; }
  CSensor* GetSlotSensor(int channel) const { return m_state.slots[channel].pSensor; }
  void SetSlotSensor(int channel, CSensor* sensor) { m_state.slots[channel].pSensor = sensor; }

  // The handler the worker calls; null while there is none or during a
  // switch. The worker loads it once per call.
  CHandler* GetHandler() const { return m_pHandler; }
  void SetHandler(CHandler* handler) { m_pHandler = handler; }

  // Where changes to what the worker reads are handed over.
  CWorkerHandOver& GetHandOver() { return m_handOver; }

  // The connection's one unwrapper of the collector's clock (reset when a
  // collector is opened) and the frame layout and scan of the state record,
  // as the frame decoder takes them.
  collector::CCollectorClock& GetClock() { return m_clock; }
  collector::TFrameFormat GetFrameFormat() const;

  // Decodes one frame by the transfer phase and hands it to the handler
  // (the worker's; public for the tests and the benchmark). Returns FALSE
  // when the frame's notice found the worker stopped.
  BOOL ProcessFrame(const BYTE* frame);

 private:
  // The tests' stand-in for an open device with no file and no worker
  // behind it (tests/support/CollectorStandIn.h).
  friend struct CCollectorStandIn;
  struct TWorker;
  BOOL ProcessFrame(const BYTE* frame, TWorker* w);
  // The configuration as one pass of the worker reads it.
  TCollectConfig SnapshotConfig() const;
  static constexpr std::intptr_t kClosedValue = -1;
  static inline void* const kClosed = reinterpret_cast<void*>(kClosedValue);

  void Reset();
  void ProcThread(TWorker* w);
  // One step of the worker state machine; returns the delay in ms.
  int Step(TWorker* w);
  int StepSetParam(TWorker* w);
  int StepBuffer(TWorker* w);
  int StepFindZero(TWorker* w);
  int StepCollecting(TWorker* w);
  BOOL DoWriteCmd(TWorker* w, BYTE command, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5,
                  BOOL awaitReply);
  // Waits `ms` on the worker's stop token; TRUE when stopped.
  BOOL WaitStop(TWorker* w, int ms);
  // A waiting notice from the worker; FALSE when the worker was stopped
  // meanwhile (it then touches nothing more).
  BOOL WorkerSend(TWorker* w, int code, WORD sub, LPARAM lParam);
  void OnReadError(TWorker* w, int code);
  // A read that ended without bytes (the device's time-out) in buffered
  // collection: the collector has sent the frames it was asked for and is
  // silent until the stop. That is no stream error: the worker keeps its
  // state and polls on, so the stop pass is exactly the one the controller
  // asks for (the rate only), not a restart that configures everything.
  BOOL IsBufferedSilence(BOOL read, DWORD got) const;
  BOOL StopAndJoin();

  std::string m_strPath;
  void* m_hDevice = kClosed;
  void* m_hRead = kClosed;
  void* m_hWrite = kClosed;
  BOOL m_bClosing = FALSE;
  std::atomic<int> m_nReadCount{0};
  // Written by the GUI thread, read by the worker at each configuration.
  mutable std::mutex m_configLock;
  TCollectConfig m_config;
  TCollectorState m_state;
  std::atomic<CHandler*> m_pHandler{nullptr};
  CWorkerHandOver m_handOver;
  collector::CCollectorClock m_clock;
  std::atomic<int> m_bReconfigure{0};
  int m_nPollInterval = 25;
  // The current worker (null when none) and those stopped but not joined.
  mutable std::mutex m_workersLock;
  std::shared_ptr<TWorker> m_pWorker;
  std::vector<std::shared_ptr<TWorker>> m_stopped;
};

// The paths of the collectors present, in the order found. With a null
// class the whole discovery: the collector interfaces, else the fixed path
// of the second model when it opens exclusively (then closed at once); with
// a class only that class's interfaces. TRUE when a path was appended;
// FALSE when memory runs out.
BOOL EnumCollectorPaths(std::vector<std::string>* paths, const GUID* interfaceClass);
// The second model's fixed device path.
extern const char* const kNubo330Path;
