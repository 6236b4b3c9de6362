/*
 * Runs the connection to a USB data collector: the GUI thread opens, configures and closes it,
 * while one worker thread writes commands, reads frames and passes samples to the current handler.
 * Open starts the worker, whose loop calls Step; the worker's state selects configuration,
 * buffered start, synchronisation or steady reading, and each step returns the pause before the
 * next. ProcessFrame turns a frame into plug notices or decoded samples, depending on the phase in
 * m_state. The settings are shared under m_configLock and the worker pointer under m_workersLock.
 * The worker must have stopped before Close releases the device handle or Reset clears the state.
 */
#include "acquisition/collector/CollectKavo.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/ModeCodes.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/handlers/Handler.h"
#include "base/Syslog.h"
#include "data/SensorCodes.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/win/DeviceFile.h"
#include "platform/win/DeviceInterfaces.h"

using namespace collector;

const char* const kNubo330Path = "\\\\.\\Nubo330Device0";

namespace {

// The device behind the handle is gone (unplugged): the worker ends instead
// of restarting, and the rescan closes the connection.
bool IsDeviceGone(DWORD error) {
  return error == ERROR_DEVICE_NOT_CONNECTED || error == 433 /* no such device */ ||
         error == ERROR_ACCESS_DENIED /* delete pending */;
}

// The level types, whose readings go through an averaging ring: sound in
// its level range, AC voltage and current in theirs.
bool HasLevelRing(int type, int range) {
  return (type == SENSOR_SOUND && range == SOUND_RANGE_LEVEL) ||
         ((type == SENSOR_AC_VOLTAGE || type == SENSOR_AC_CURRENT) && range == AC_RANGE_LEVEL);
}

}  // namespace

// Keeps a running sum so that the average costs the same for any ring size. Until the ring is full
// it averages only what it holds, and the result is truncated: pushing 10 and then 21 into an
// empty ring returns 10 and then 15.
int TChannelSlot::TRing::Push(int v) {
  if (nCount == kSize) {
    // In a full ring nNext points at the oldest value, so that value leaves the sum before its
    // place is overwritten.
    nSum -= values[nNext];
  } else {
    ++nCount;
  }
  values[nNext] = v;
  nSum += v;
  nNext = (nNext + 1) % kSize;
  return static_cast<int>(nSum / nCount);
}

// One worker: its thread, its stop token (the stop event), its state and its
// frame buffer. It outlives the connection's pointer to it until joined.
struct CCollectKavo::TWorker {
  std::thread thread;
  // Kept apart from the thread object so that StopAndJoin can ask the bridge whether a notice of
  // this very worker is being handled.
  std::thread::id id;
  // The stop flag is set under this lock, although it is atomic. Otherwise a stop arriving between
  // WaitStop's check and its sleep could miss the wake-up, and the worker would sleep out its full
  // delay.
  std::mutex lock;
  std::condition_variable_any cv;
  std::atomic<bool> stop{false};
  // Set by Close when it cannot join the worker (its notice is being
  // handled below Close): the worker then leaves the hand-over alone.
  std::atomic<bool> abandoned{false};
  // The last thing ProcThread sets. Once it is true the thread has nothing left to do, so a join
  // returns almost at once.
  std::atomic<bool> ended{false};
  // Written by both threads: the GUI thread requests a configuration or a buffered run by storing
  // here, and the worker moves on by itself. This is why a step that succeeds advances with a
  // compare-exchange instead of a plain store.
  std::atomic<int> state{WS_RESTART};
  // One frame plus the spare byte for a full extended packet B's sequence.
  BYTE frame[kFrameSize + 1] = {};
};

// With every mask bit set, the first configuration sends all settings whatever SetConfig has
// supplied by then.
CCollectKavo::CCollectKavo() {
  m_config.dwMask = TCollectConfig::MASK_ALL;
  m_config.dRate = 100.0;
  Reset();
}

CCollectKavo::~CCollectKavo() {
  if (IsOpen()) Close();
  StopWorkers();
}

// Also waits for workers whose join Close had to postpone. It must not be called from inside a
// worker's notice: that worker cannot end before the receiver returns, so the wait would never
// finish.
void CCollectKavo::StopWorkers() {
  StopAndJoin();
  JoinStoppedWorkers(TRUE);
}

// Returns the device state to its values before a connection. m_config is deliberately not
// touched: the chosen types, ranges and rate survive a reconnect, and a new worker sends them
// again because WS_RESTART sets the full mask.
void CCollectKavo::Reset() {
  m_strPath.clear();
  m_nReadCount = 0;
  m_pHandler = nullptr;
  m_state.nAnalogPackets = 8;
  m_state.nDataPackets = 12;
  m_state.nConstant14 = 14;
  for (TChannelSlot& s : m_state.slots) {
    s.nType = 0;
    s.nAppliedRange = 1;
  }
  m_state.nFormatSet = 2;
  m_state.nDivider = 124;
  m_state.nBufferSamples = 0;
  m_state.bOverflow = 1;
  m_state.bADStarted = 0;
  m_state.bStartupDone = 0;
  m_state.nPhase = PHASE_STOPPED;
  m_bReconfigure = 0;
}

// ---------------------------------------------------------------- GUI thread

BOOL CCollectKavo::Open(const char* path) {
  JoinStoppedWorkers();
  if (IsOpen()) Close();
  void* h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Nothing is open here, yet Close still resets the state and sends CN_DEVICE_CLOSED, so
    // receivers get that notice after a failed open too.
    Close();
    return FALSE;
  }
  m_strPath = path;
  // One handle under three names. Close therefore closes only m_hDevice and then marks all three
  // as closed.
  m_hDevice = m_hRead = m_hWrite = h;
  m_clock.Reset();
  // Sent before a new worker is started, so receivers learn of the device before any notice from
  // that worker reaches them.
  GetCollectNotifyBridge().Send(CN_DEVICE_OPENED, 0, 0);
  m_state.nPhase = PHASE_COMMAND;
  std::lock_guard<std::mutex> guard(m_workersLock);
  if (m_pWorker && !m_pWorker->ended) return TRUE;
  if (m_pWorker) {
    m_pWorker->thread.join();
    m_pWorker.reset();
  }
  auto worker = std::make_shared<TWorker>();
  // Attached before the thread exists, because the worker detaches when it ends. Attaching
  // afterwards could follow the detach of a worker that failed quickly. The catch branch undoes it
  // when no thread was created.
  m_handOver.Attach();
  try {
    worker->thread = std::thread([this, w = worker.get()] { ProcThread(w); });
  } catch (const std::system_error&) {
    m_handOver.Detach();
    theSyslog.WriteLog(1, TRUE, "创建采集器工作线程错误, AfxBeginThread at %d", 227);
    return FALSE;
  }
  // The id is filled in before the worker is published in m_pWorker, so whoever finds the worker
  // there under the lock also finds its id.
  worker->id = worker->thread.get_id();
  m_pWorker = std::move(worker);
  return TRUE;
}

// Asks the worker to stop and polls until it has ended or turns out to be waiting for the caller
// itself. In the first case the thread is joined here; in the second it moves to m_stopped for a
// later JoinStoppedWorkers. FALSE means there was no worker.
BOOL CCollectKavo::StopAndJoin() {
  std::shared_ptr<TWorker> w;
  {
    std::lock_guard<std::mutex> guard(m_workersLock);
    w = m_pWorker;
  }
  if (!w) return FALSE;
  // In this phase ProcessFrame ignores frames, so one that was already read brings no more samples
  // or plug notices.
  m_state.nPhase = PHASE_STOPPED;
  {
    std::lock_guard<std::mutex> lk(w->lock);
    w->stop = true;
  }
  w->cv.notify_all();
  CCollectNotifyBridge& bridge = GetCollectNotifyBridge();
  // A notice of the worker that is still queued is revoked and further ones
  // return at once; the read in flight is cancelled, and every delay of the
  // worker is a wait on its stop token, so it ends within one step.
  CCollectNotifyBridge::CRevokeScope revoke(bridge);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  bool reported = false;
  BOOL deferred = FALSE;
  for (;;) {
    if (w->ended) break;
    if (bridge.IsReceiverRunningFor(w->id)) {
      // Close runs inside the receiver of this worker's notice: the worker
      // cannot return before we do. It is stopped and touches nothing more;
      // the join happens after the receiver has returned.
      w->abandoned = true;
      m_handOver.Detach();
      deferred = TRUE;
      break;
    }
    // Repeated on every pass, since a cancel affects only requests already pending: the worker may
    // pass its stop check and enter ReadFile just after an earlier cancel.
    if (m_hRead != kClosed) CancelIoEx(m_hRead, nullptr);
    // The deadline only causes one log line. The loop goes on waiting, because giving up would let
    // Close release a handle the worker still uses.
    if (!reported && std::chrono::steady_clock::now() > deadline) {
      theSyslog.WriteLog(1, TRUE, "CCollectKavo::Close: worker still running after 500ms\n");
      reported = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Taken only after the wait, so that GetWorkerState, IsWorkerRunning and the like are not
  // blocked while the worker is winding down.
  std::lock_guard<std::mutex> guard(m_workersLock);
  if (deferred)
    m_stopped.push_back(w);
  else
    w->thread.join();
  m_pWorker.reset();
  return TRUE;
}

// The order matters: removal notices go out while the slots still hold their types, then the
// worker stops, then the stop command goes out on a handle nobody else is reading, and only then
// are the handle and state cleared. CN_DEVICE_CLOSED comes last, so its receivers see a closed
// connection.
void CCollectKavo::Close() {
  JoinStoppedWorkers();
  CCollectNotifyBridge& bridge = GetCollectNotifyBridge();
  if (m_pHandler.load() != nullptr) {
    // The channels go with the device: a recording they stop was stopped
    // by the lost collector, not by a sensor change.
    struct TClosingMark {
      BOOL& flag;
      ~TClosingMark() { flag = FALSE; }
    } mark{m_bClosing};
    m_bClosing = TRUE;
    // All four channels are reported, including empty ones, whose notice carries type 0.
    for (int ch = 0; ch < 4; ++ch)
      bridge.Send(CN_SENSOR_REMOVED, static_cast<WORD>(ch), m_state.slots[ch].nType);
  }
  if (IsOpen()) StopAndJoin();
  if (m_hWrite != kClosed) {
    // A null worker is fine here because no reply is awaited, so the command never reaches
    // WaitStop. A failed write, as after unplugging, is only logged and closing continues.
    DoWriteCmd(nullptr, CMD_STOP_CAPTURE, 0, 0, 0, 0, 0, FALSE);
    CloseHandle(m_hDevice);
  }
  m_hDevice = m_hRead = m_hWrite = kClosed;
  Reset();
  bridge.Send(CN_DEVICE_CLOSED, 0, 0);
}

// Takes the first path that opens. Each path that fails goes through Close inside Open, so the
// next attempt starts from a reset state.
BOOL CCollectKavo::FindAndOpen() {
  std::vector<std::string> paths;
  if (!EnumCollectorPaths(&paths, nullptr)) return FALSE;
  for (const std::string& p : paths)
    if (Open(p.c_str())) return TRUE;
  return FALSE;
}

void CCollectKavo::OnCollectorArrived(const char* path) {
  if (IsOpen()) {
    theSyslog.WriteLog(1, TRUE, "采集器已经连接时，插入了新的采集器！");
    return;
  }
  if (GetAcquisitionApp().IsOffline()) return;
  if (Open(path)) theSyslog.WriteLog(1, TRUE, "插入并正确连接到采集器！");
}

// The caller does not say which device went away. The connection is therefore dropped in any case
// and the search repeated; if some other device was unplugged, this collector is simply found and
// opened again.
void CCollectKavo::OnCollectorRemoved() {
  if (!IsOpen()) return;
  Close();
  FindAndOpen();
}

// Without wait only workers that have already ended are joined, so the call does not block on one
// whose notice is still being handled. With wait every postponed worker is joined.
void CCollectKavo::JoinStoppedWorkers(BOOL wait) {
  std::lock_guard<std::mutex> guard(m_workersLock);
  for (auto it = m_stopped.begin(); it != m_stopped.end();) {
    if (wait || (*it)->ended) {
      (*it)->thread.join();
      it = m_stopped.erase(it);
    } else {
      ++it;
    }
  }
}

int CCollectKavo::GetWorkerCount() const {
  std::lock_guard<std::mutex> guard(m_workersLock);
  return static_cast<int>(m_stopped.size()) + (m_pWorker ? 1 : 0);
}

// Returns a copy so that the worker can configure the device over many slow commands without
// holding the lock against SetConfig.
TCollectConfig CCollectKavo::SnapshotConfig() const {
  std::lock_guard<std::mutex> guard(m_configLock);
  return m_config;
}

BOOL CCollectKavo::IsWorkerRunning() const {
  std::lock_guard<std::mutex> guard(m_workersLock);
  return m_pWorker && !m_pWorker->ended;
}

// Merges only the parts named in the mask and adds them to what is still unsent: a range change
// followed by a rate change before the worker gets to it leaves both bits set. The lock order is
// m_configLock, then m_workersLock; taking them the other way round elsewhere could deadlock.
BOOL CCollectKavo::SetConfig(const TCollectConfig* config) {
  std::lock_guard<std::mutex> configGuard(m_configLock);
  for (int i = 0; i < 4; ++i) {
    if (config->dwMask & TCollectConfig::MASK_TYPES)
      m_config.pairs[i].nType = config->pairs[i].nType;
    if (config->dwMask & TCollectConfig::MASK_RANGES)
      m_config.pairs[i].nRange = config->pairs[i].nRange;
  }
  if (config->dwMask & TCollectConfig::MASK_RATE) m_config.dRate = config->dRate;
  m_config.dwMask |= config->dwMask;
  std::lock_guard<std::mutex> guard(m_workersLock);
  // A worker still in a state before WS_SETPARAM is left alone, since its restart step sets the
  // full mask and will pick up the new values anyway.
  if (IsOpen() && m_pWorker && m_pWorker->state >= WS_SETPARAM) {
    // Tells a configuration already in progress that its snapshot is out of date, so StepSetParam
    // runs again instead of moving on to reading.
    m_bReconfigure = 1;
    m_pWorker->state = WS_SETPARAM;
  }
  return TRUE;
}

// The sample count is stored before the state changes, because StepBuffer reads it as soon as the
// worker sees WS_BUFFER.
BOOL CCollectKavo::StartBufferCollect(WORD samples) {
  m_state.nBufferSamples = samples;
  std::lock_guard<std::mutex> guard(m_workersLock);
  if (m_pWorker) m_pWorker->state = WS_BUFFER;
  return TRUE;
}

void CCollectKavo::StopBufferCollect() {
  {
    std::lock_guard<std::mutex> configGuard(m_configLock);
    // Returning to real-time reading needs only the rate part: StepSetParam then sends the
    // channels and rate again, restarts conversion and the stream, and skips the packet format and
    // range commands.
    m_config.dwMask = TCollectConfig::MASK_RATE;
  }
  std::lock_guard<std::mutex> guard(m_workersLock);
  if (m_pWorker) m_pWorker->state = WS_SETPARAM;
}

int CCollectKavo::GetWorkerState() const {
  std::lock_guard<std::mutex> guard(m_workersLock);
  return m_pWorker ? m_pWorker->state.load() : WS_RESTART;
}

collector::TFrameFormat CCollectKavo::GetFrameFormat() const {
  collector::TFrameFormat f;
  f.nAnalogPackets = m_state.nAnalogPackets;
  f.nDataPackets = m_state.nDataPackets;
  f.nScanMode = m_state.nScanMode;
  f.nFirstChannel = m_state.nFirstChannel;
  f.nSecondChannel = m_state.nSecondChannel;
  f.nPeriod = m_state.nPeriod;
  return f;
}

// ---------------------------------------------------------------- worker

BOOL CCollectKavo::WaitStop(TWorker* w, int ms) {
  // Callers without a worker have no stop token, so the delay is a plain sleep and never reports a
  // stop.
  if (w == nullptr) {
    ClockSleepMs(static_cast<DWORD>(ms));
    return FALSE;
  }
  std::unique_lock<std::mutex> lk(w->lock);
  if (ms <= 0) return w->stop;
  // The deadline is in microseconds, so a delay of 20 ms becomes now plus 20000. A stop ends the
  // wait early, and the predicate guards against spurious wake-ups.
  return ClockWaitUntil(w->cv, lk, ClockNowUs() + static_cast<ULONGLONG>(ms) * 1000,
                        [w] { return w->stop.load(); });
}

// The flag is tested again after the send because a receiver may close the connection while
// handling the notice. FALSE tells the step to return -1 without touching the connection further.
BOOL CCollectKavo::WorkerSend(TWorker* w, int code, WORD sub, LPARAM lParam) {
  if (w->stop) return FALSE;
  GetCollectNotifyBridge().Send(code, sub, lParam);
  return !w->stop;
}

void CCollectKavo::OnReadError(TWorker* w, int code) {
  // The handler is loaded once, so the pointer tested is the pointer called even if another thread
  // replaces it in between.
  if (CHandler* h = m_pHandler.load()) h->OnError(code);
}

BOOL CCollectKavo::DoWriteCmd(TWorker* w, BYTE command, BYTE p1, BYTE p2, BYTE p3, BYTE p4,
                              BYTE p5, BOOL awaitReply) {
  if (command <= 23)
    theSyslog.WriteLog(1, FALSE, "DoWriteCmd: %2d-%s\n", command, GetCommandName(command));
  else
    theSyslog.WriteLog(1, FALSE, "DoWriteCmd: %d\n", command);
  BYTE packet[kCommandSize];
  BuildCommandPacket(command, p1, p2, p3, p4, p5, packet);
  // Every command puts the connection back in the command phase, in which ProcessFrame ignores
  // frames. A step that starts a stream must therefore set its own phase after its last command,
  // not before.
  m_state.nPhase = PHASE_COMMAND;
  DWORD written = 0;
  if (!WriteFile(m_hWrite, packet, kCommandSize, &written, nullptr)) {
    theSyslog.WriteLog(1, TRUE, "写命令WriteFile失败:%d", command);
    return FALSE;
  }
  if (written < kCommandSize) {
    theSyslog.WriteLog(1, TRUE, "写命令数目返回数目错误: return BytesWrited%d\n",
                       static_cast<int>(written));
    return FALSE;
  }
  if (!awaitReply) {
    theSyslog.WriteLog(1, FALSE, "写此命令不需要检查\n");
    return TRUE;
  }
  const TReplyWait wait = AwaitReply(
      command, [&] { return WaitStop(w, kReplyPauseMs); },
      [&](BYTE* buffer, DWORD size, DWORD* got) {
        if (!ReadFile(m_hRead, buffer, size, got, nullptr)) return FALSE;
        ++m_nReadCount;
        return TRUE;
      });
  switch (wait.result) {
    case EReplyWait::kAnswered:
      return TRUE;
    case EReplyWait::kStopped:
      // A stop is an ordinary end and not a device error, so it is not logged; the cases around it
      // are.
      return FALSE;
    case EReplyWait::kReadFailed:
      theSyslog.WriteLog(1, TRUE, "读取命令ReadFile时失败：%d LastError: %d，重试次数：%d！\n",
                         command, static_cast<int>(GetLastError()), wait.nAttempt);
      return FALSE;
    case EReplyWait::kWrongLength:
      theSyslog.WriteLog(1, TRUE, "读取命令返回信息时，返回数据数目不对，重试次数：%d\n", wait.nAttempt);
      return FALSE;
    case EReplyWait::kNoAnswer:
      break;
  }
  theSyslog.WriteLog(1, TRUE, "写命令:%d, 超时，没有接受到正确的返回.\n", command);
  return FALSE;
}

// The startup command must be answered before any step runs; otherwise the thread ends at once.
// After that, a step's result is a delay in milliseconds when it is 0 or more, -1 when the
// connection was stopped during a notice, and -2 when the device is gone.
void CCollectKavo::ProcThread(TWorker* w) {
  WaitStop(w, 0);
  m_state.bStartupDone = 0;
  BOOL stoppedInNotice = FALSE;
  if (!DoWriteCmd(w, CMD_STARTUP, 0, 0, 0, 0, 0, TRUE)) {
    if (!w->stop) theSyslog.WriteLog(1, TRUE, "CCollectKavo::ProcThread DoStartup failed!\n");
  } else {
    m_state.bStartupDone = 1;
    for (;;) {
      if (w->stop) break;
      m_handOver.RunPending();
      const int delay = m_hDevice == kClosed ? 500 : Step(w);
      if (delay == -2) {
        theSyslog.WriteLog(1, TRUE, "采集器已被拔出，工作线程结束.\n");
        break;
      }
      if (delay < 0) {
        stoppedInNotice = TRUE;
        break;
      }
      if (WaitStop(w, delay)) break;
    }
  }
  // A worker abandoned by a Close inside its notice leaves the hand-over to
  // that Close (a new worker may already own it).
  (void)stoppedInNotice;
  if (!w->abandoned) m_handOver.Detach();
  w->ended = true;
}

int CCollectKavo::Step(TWorker* w) {
  switch (w->state.load()) {
    case WS_RESTART: {
      std::lock_guard<std::mutex> guard(m_configLock);
      // After an error it is unknown which settings the device still holds, so everything is sent
      // again and not just the latest change.
      m_config.dwMask = TCollectConfig::MASK_ALL;
    }
      w->state = WS_SETPARAM;
      return 100;
    case WS_SETPARAM:
      return StepSetParam(w);
    case WS_BUFFER:
      return StepBuffer(w);
    case WS_REALTIME:
      if (DoWriteCmd(w, CMD_REALTIME, 0, 0, 0, 0, 0, FALSE)) {
        m_state.nPhase = PHASE_REALTIME_RECORDING;
        w->state = WS_FINDZERO;
      } else {
        theSyslog.WriteLog(1, TRUE, "SetParam状态下，启动实时数据采集失败.");
        w->state = WS_RESTART;
      }
      return 100;
    case WS_FINDZERO:
      return StepFindZero(w);
    case WS_COLLECTING:
      return StepCollecting(w);
    default:
      theSyslog.WriteLog(1, TRUE, "Kavo状态不正确.\n");
      return 100;
  }
}

// Configures the device from one snapshot of the settings, sending only what the mask names:
// channels and rate, start of conversion, packet format, ranges, extended channels, timers and
// finally the real-time stream. Most failures go back to WS_RESTART, which repeats it all with the
// full mask; a refused rate repeats just this step.
int CCollectKavo::StepSetParam(TWorker* w) {
  const ULONGLONG started = ClockNowMs();
  const TCollectConfig config = SnapshotConfig();
  const DWORD mask = config.dwMask;
  BYTE analog[4], ext[4];
  int nAnalog = 0, nTimer = 0, nExt = 0;
  BYTE timerFlags[4] = {0, 0, 0, 0};
  // Sorts the channels by interface class. With analog types on channels 0 and 2 and a photogate
  // on 3, analog holds {0, 2}, nAnalog is 2, nTimer is 1 and timerFlags is {0, 0, 0, 1}. Empty and
  // out-of-range types are left out.
  for (int ch = 0; ch < 4; ++ch) {
    const int type = config.pairs[ch].nType;
    if (type == SENSOR_NONE || type >= SENSOR_CODE_END) continue;
    // The extended timing type is configured as a timer channel whatever its
    // row's class says.
    const int cls = type == SENSOR_EXTENDED_TIMING ? SENSOR_CLASS_ECHO
                                                   : theSensorInfoTable.GetInterfaceClassOf(type);
    if (cls == SENSOR_CLASS_ANALOG) {
      analog[nAnalog++] = static_cast<BYTE>(ch);
    } else if (cls == SENSOR_CLASS_ECHO || cls == SENSOR_CLASS_PHOTOGATE) {
      ++nTimer;
      timerFlags[ch] = 1;
    } else if (cls == SENSOR_CLASS_EXTENDED || cls == SENSOR_CLASS_SPECIAL) {
      ext[nExt++] = static_cast<BYTE>(ch);
    }
  }
  auto fail = [&](const char* text) {
    theSyslog.WriteLog(1, TRUE, "%s", text);
    w->state = WS_RESTART;
    return 50;
  };
  if (mask & (TCollectConfig::MASK_TYPES | TCollectConfig::MASK_RATE)) {
    const TScanSetup scan = ComputeScanSetup(config.dRate, analog, nAnalog);
    m_state.nScanMode = scan.nScanMode;
    m_state.nFirstChannel = scan.nFirstChannel;
    m_state.nSecondChannel = scan.nSecondChannel;
    if (!DoWriteCmd(w, CMD_ANALOG_CHANNELS, scan.nScanMode, scan.nFirstChannel,
                    scan.nSecondChannel, 0, 0, TRUE))
      return fail("SetParam状态，设定AD通道失败.\n");
    m_state.nAnalogChannels = static_cast<BYTE>(nAnalog);
    if (!DoWriteCmd(w, CMD_SAMPLE_RATE, scan.nDivider, 0, 0, 0, 0, TRUE)) {
      // The step is simply repeated.
      theSyslog.WriteLog(1, TRUE, "SetParam状态，设定采样速率失败.\n");
      return 50;
    }
    // Recorded only once the device has accepted the rate, since the decoder takes its period from
    // here. A divider of 124 gives a period of 124 * 10 + 10 = 1250.
    m_state.nDivider = scan.nDivider;
    m_state.nRateRow = scan.nRateRow;
    m_state.nPeriod = scan.nDivider * 10 + 10;
  }
  if (!DoWriteCmd(w, CMD_START_AD, 0, 0, 0, 0, 0, TRUE)) return fail("SetParam状态，启动AD失败");
  m_state.bADStarted = 1;
  if (mask & TCollectConfig::MASK_TYPES) {
    const TPacketLayout layout = ComputePacketLayout(nExt > 0, nTimer > 0);
    m_state.nDataPackets = layout.nDataPackets;
    m_state.nAnalogPackets = layout.nAnalogPackets;
    if (!DoWriteCmd(w, CMD_DATA_FORMAT, layout.nAnalogPackets, layout.nDataPackets, 14, 0, 0,
                    TRUE))
      return fail("SetParam状态下，设定数据格式XYZ失败.\n");
    if (!DoWriteCmd(w, CMD_SAMPLE_WORDS, 1, 0, 0, 0, 0, TRUE))
      return fail("SetParam状态下，设定数据位数失败.\n");
    m_state.nFormatSet = 1;
  }
  for (int i = 0; i < nAnalog; ++i) {
    const BYTE ch = analog[i];
    TChannelSlot& slot = m_state.slots[ch];
    const int type = slot.nType;
    const BYTE range = config.pairs[ch].nRange;
    // The sound level needs no range command: its level range is the
    // collector's own.
    const bool soundLevel = type == SENSOR_SOUND && range == SOUND_RANGE_LEVEL;
    // The ring follows the type last reported in a frame header, not the configured one. An
    // existing ring is emptied so that readings from before the change do not enter the new
    // average, and a channel that needs none loses its ring.
    if (HasLevelRing(type, range)) {
      if (slot.pRing)
        slot.pRing->Clear();
      else
        slot.pRing = std::make_unique<TChannelSlot::TRing>();
    } else {
      slot.pRing.reset();
    }
    if (soundLevel) {
      slot.nAppliedRange = SOUND_RANGE_LEVEL;
    } else if (mask & (TCollectConfig::MASK_TYPES | TCollectConfig::MASK_RANGES)) {
      if (!DoWriteCmd(w, CMD_EXTENDED, ch, 1, range, 0, 0, TRUE)) {
        theSyslog.WriteLog(1, TRUE, "SetParam状态下，设定量程失败. 通道: %d, 量程: %d.\n", ch,
                           range);
        w->state = WS_RESTART;
        return 50;
      }
      slot.nAppliedRange = range;
    }
  }
  if (mask & TCollectConfig::MASK_TYPES) {
    for (int i = 0; i < nExt; ++i) {
      if (!DoWriteCmd(w, CMD_EXTENDED, ext[i], 2, 0, 0, 0, TRUE)) {
        theSyslog.WriteLog(1, TRUE, "SetParam状态下，启动扩展通道读数失败. 通道: %d.\n", ext[i]);
        w->state = WS_RESTART;
        return 50;
      }
    }
    m_state.nExtChannels = static_cast<BYTE>(nExt);
    if (nTimer > 0) {
      if (!DoWriteCmd(w, CMD_TIMER_CHANNELS, timerFlags[0], timerFlags[1], timerFlags[2],
                      timerFlags[3], 0, TRUE))
        return fail("SetParam状态下，启动时间采集。");
      m_state.nTimerChannels = static_cast<BYTE>(nTimer);
    }
  }
  if (!DoWriteCmd(w, CMD_REALTIME, 0, 0, 0, 0, 0, FALSE))
    return fail("SetParam状态下，启动实时数据采集失败.");
  // Set after the command, because DoWriteCmd has just put the phase back to command; without this
  // line every following frame would be ignored.
  m_state.nPhase = PHASE_REALTIME_IDLE;
  theSyslog.WriteLog(1, TRUE, "SetParam状态，设定所有参数花费时间：%dms.\n",
                     static_cast<int>(ClockNowMs() - started));
  if (m_bReconfigure) {
    // A change arrived meanwhile: configure once more with the accumulated
    // mask.
    m_bReconfigure = 0;
    return 10;
  }
  // The receiver gets the address of this local, which is valid only until WorkerSend returns, so
  // it must copy the mask if it needs it later.
  DWORD applied = SnapshotConfig().dwMask;
  if (!WorkerSend(w, CN_PARAM_APPLIED, 0, reinterpret_cast<LPARAM>(&applied))) return -1;
  // A change handed in while the notice was handled keeps its mask and the
  // worker in 1.
  if (!m_bReconfigure) {
    {
      std::lock_guard<std::mutex> guard(m_configLock);
      m_config.dwMask = 0;
    }
    int expected = WS_SETPARAM;
    // Moves on only if the state is still WS_SETPARAM. A plain store would overwrite a buffered
    // run requested by the GUI thread in the meantime.
    w->state.compare_exchange_strong(expected, WS_FINDZERO);
  }
  return 10;
}

int CCollectKavo::StepBuffer(TWorker* w) {
  const ULONGLONG started = ClockNowMs();
  m_nPollInterval = ComputePollInterval(static_cast<BYTE>(m_state.nDivider));
  // The polling pause is at least 25 ms: a computed 10 becomes 25, and this step then returns 29.
  if (m_nPollInterval < 25) m_nPollInterval = 25;
  const long long length =
      ComputeBufferLength(static_cast<WORD>(m_state.nBufferSamples), m_state.nScanMode);
  m_state.nBufferLength = static_cast<int>(length);
  BYTE p1, p2, p3;
  GetBufferLengthParams(length, &p1, &p2, &p3);
  if (!DoWriteCmd(w, CMD_BUFFER_LENGTH, p1, p2, p3, 0, 0, TRUE)) {
    theSyslog.WriteLog(1, TRUE, "设定定长缓冲区采集长度错误.\n");
    // The state is still WS_BUFFER, so the length command is tried again on the next pass.
    return 0;
  }
  if (!DoWriteCmd(w, CMD_BUFFER_START, 0, 0, 0, 0, 0, TRUE))
    theSyslog.WriteLog(1, TRUE, "启动定长缓冲区采集失败.\n");
  m_state.nPhase = PHASE_BUFFERED;
  theSyslog.WriteLog(1, TRUE, "ProcStartBufferCollect，设定所有参数花费时间：%dms.\n",
                     static_cast<int>(ClockNowMs() - started));
  int expected = WS_BUFFER;
  w->state.compare_exchange_strong(expected, WS_FINDZERO);
  return m_nPollInterval + 4;
}

BOOL CCollectKavo::IsBufferedSilence(BOOL read, DWORD got) const {
  // During a buffered run a successful read of 0 bytes means only that no data is ready yet, so
  // the caller polls again later. In the other phases the same result counts as a bad read.
  return read && got == 0 && m_state.nPhase == PHASE_BUFFERED;
}

// Finds the start of a frame by reading one header-sized piece at a time. A piece that is no valid
// header is dropped and the next one tried 10 ms later; a valid one is followed by the data area,
// which completes the frame in the same buffer. From then on StepCollecting can read whole frames.
int CCollectKavo::StepFindZero(TWorker* w) {
  DWORD got = 0;
  ++m_nReadCount;
  const BOOL read = ReadFile(m_hRead, w->frame, kHeaderSize, &got, nullptr);
  if (IsBufferedSilence(read, got)) return m_nPollInterval;
  if (!read || got != kHeaderSize) {
    if (w->stop) return 0;
    theSyslog.WriteLog(1, TRUE, "FindValidZero状态，读取数据0包时，ReadFile返回失败: %d\n",
                       static_cast<int>(GetLastError()));
    const bool gone = IsDeviceGone(GetLastError());
    w->state = WS_RESTART;
    OnReadError(w, ERR_SYNC_HEADER);
    return gone ? -2 : 50;
  }
  if (!IsValidFrameHeader(w->frame)) {
    theSyslog.WriteLog(1, FALSE, "FindValidZero状态，读取数据0包时，ReadFile返回数据格式非法: %d\n",
                       static_cast<int>(GetLastError()));
    return 10;
  }
  got = 0;
  if (!ReadFile(m_hRead, w->frame + kHeaderSize, kDataAreaSize, &got, nullptr)) {
    if (w->stop) return 0;
    theSyslog.WriteLog(1, TRUE, "FindValidZero状态，读取14个数据包时，ReadFile返回失败: %d\n",
                       static_cast<int>(GetLastError()));
    const bool gone = IsDeviceGone(GetLastError());
    w->state = WS_RESTART;
    OnReadError(w, ERR_SYNC_DATA);
    return gone ? -2 : 100;
  }
  if (got != kDataAreaSize) return 100;
  if (!ProcessFrame(w->frame, w)) return -1;
  int expected = WS_FINDZERO;
  // Leaves the state alone if SetConfig or a buffered start changed it while the frame was being
  // handled, so that request is served next.
  w->state.compare_exchange_strong(expected, WS_COLLECTING);
  const int phase = m_state.nPhase;
  return phase == PHASE_REALTIME_RECORDING ? 20 : phase == PHASE_BUFFERED ? m_nPollInterval : 100;
}

// Reads whole frames for as long as they stay aligned. A failed read restarts the configuration,
// while a short frame or bad header only returns to WS_FINDZERO, since the settings still hold and
// just the frame start is lost.
int CCollectKavo::StepCollecting(TWorker* w) {
  DWORD got = 0;
  ++m_nReadCount;
  const BOOL read = ReadFile(m_hRead, w->frame, kFrameSize, &got, nullptr);
  if (IsBufferedSilence(read, got)) return m_nPollInterval;
  if (!read) {
    if (w->stop) return 0;
    theSyslog.WriteLog(1, TRUE, "Collecting状态，读取15个数据包时，ReadFile返回失败: %d\n",
                       static_cast<int>(GetLastError()));
    const bool gone = IsDeviceGone(GetLastError());
    w->state = WS_RESTART;
    OnReadError(w, ERR_STREAM);
    return gone ? -2 : 100;
  }
  if (got != kFrameSize) {
    theSyslog.WriteLog(1, TRUE, "Collecting状态，读取15个数据包时，ReadFile返回数据长度不对: %d\n",
                       static_cast<int>(GetLastError()));
    int expected = WS_COLLECTING;
    w->state.compare_exchange_strong(expected, WS_FINDZERO);
    OnReadError(w, ERR_STREAM);
    return 100;
  }
  if (!IsValidFrameHeader(w->frame)) {
    theSyslog.WriteLog(1, TRUE, "Collecting状态，读取15个数据包时，返回数据格式不对: %d\n",
                       static_cast<int>(GetLastError()));
    int expected = WS_COLLECTING;
    w->state.compare_exchange_strong(expected, WS_FINDZERO);
    OnReadError(w, ERR_STREAM);
    return 100;
  }
  if (!ProcessFrame(w->frame, w)) return -1;
  const int phase = m_state.nPhase;
  // Recording polls every 25 ms, whereas an idle stream, watched mainly for sensor changes, is
  // read every 100 ms.
  return phase == PHASE_REALTIME_RECORDING ? 25 : phase == PHASE_BUFFERED ? m_nPollInterval : 100;
}

// ---------------------------------------------------------------- decoding

namespace {

// Hands the decoder's output to the handler the way the connection does.
class CHandlerSink : public IFrameSink {
 public:
  // Decides once per frame which channels deliver samples. A buffered run delivers them all; a
  // real-time one only those with an attached analog sensor or spirometer, and never the extended
  // timing type, whose data arrives as timer events.
  CHandlerSink(CHandler* handler, TCollectorState& state, BOOL buffered)
      : m_pHandler(handler), m_state(state), m_bBuffered(buffered) {
    for (int ch = 0; ch < 4; ++ch) {
      m_bDeliver[ch] = buffered;
      if (buffered) continue;
      const CSensor* s = state.slots[ch].pSensor.load();
      if (s == nullptr || s->GetType() == SENSOR_EXTENDED_TIMING) continue;
      m_bDeliver[ch] =
          s->GetInterfaceClass() == SENSOR_CLASS_ANALOG || s->GetType() == SENSOR_SPIROMETER;
    }
  }
  void OnSample(BYTE channel, std::int64_t time, unsigned raw) override {
    if (m_pHandler == nullptr || channel > 3 || !m_bDeliver[channel]) return;
    unsigned value = raw;
    if (!m_bBuffered) {
      // Level types deliver the averaged distance from the midpoint 2048 in place of the raw
      // value: a raw 2000 and a raw 2096 enter the ring as 48 each. Buffered samples bypass the
      // ring and stay raw.
      if (TChannelSlot::TRing* ring = m_state.slots[channel].pRing.get())
        value = static_cast<unsigned>(ring->Push(std::abs(static_cast<int>(raw) - 2048)));
    }
    // Buffered samples carry time 0, so the handler must place them by their order of arrival.
    m_pHandler->OnAnalog(channel, m_bBuffered ? 0 : time, value, TRUE);
  }
  void OnTimerEvent(BYTE channel, std::int64_t time, int state) override {
    if (m_pHandler != nullptr && !m_bBuffered) m_pHandler->OnDigital(channel, time, state);
  }
  void OnExtPacket(BYTE channel, std::int64_t time, int count, const BYTE* bytes) override {
    if (m_pHandler != nullptr && !m_bBuffered) m_pHandler->OnExtComm(channel, time, count, bytes);
  }

 private:
  CHandler* m_pHandler;
  TCollectorState& m_state;
  BOOL m_bBuffered;
  bool m_bDeliver[4];
};

}  // namespace

BOOL CCollectKavo::ProcessFrame(const BYTE* frame) { return ProcessFrame(frame, nullptr); }

// Compares the sensor types in the header with the slots before decoding, so samples are not
// decoded under a type that has just changed. FALSE means the worker was stopped during a notice.
// Without a worker the notices are sent unconditionally and the result is TRUE.
BOOL CCollectKavo::ProcessFrame(const BYTE* frame, TWorker* w) {
  const int phase = m_state.nPhase;
  if (phase != PHASE_REALTIME_IDLE && phase != PHASE_REALTIME_RECORDING && phase != PHASE_BUFFERED) {
    return TRUE;
  }
  const BOOL buffered = phase == PHASE_BUFFERED;
  if (!buffered) {
    TFrameHeader header;
    ReadFrameHeader(frame, &header);
    for (int ch = 0; ch < 4; ++ch) {
      const BYTE now = header.nTypes[ch];
      const BYTE old = m_state.slots[ch].nType;
      if (now == old) continue;
      // Stored before the notice goes out, so the receiver sees the new type and the next frame
      // does not report it again. If channels 0 and 2 change together, this frame reports 0 and
      // the next one 2. A direct swap from type 3 to 7 sends only the plugged notice.
      m_state.slots[ch].nType = now;
      // One change per frame; the rest of the frame is skipped.
      if (now != 0) {
        theSyslog.WriteLog(1, FALSE, "插入了传感器: ch%d, id:%d \n", ch, now);
        return w ? WorkerSend(w, CN_SENSOR_PLUGGED, static_cast<WORD>(ch), now)
                 : (GetCollectNotifyBridge().Send(CN_SENSOR_PLUGGED, static_cast<WORD>(ch), now),
                    TRUE);
      }
      theSyslog.WriteLog(1, FALSE, "拔出了传感器: ch%d, id:%d \n", ch, old);
      return w ? WorkerSend(w, CN_SENSOR_REMOVED, static_cast<WORD>(ch), old)
               : (GetCollectNotifyBridge().Send(CN_SENSOR_REMOVED, static_cast<WORD>(ch), old),
                  TRUE);
    }
  }
  CHandlerSink sink(m_pHandler.load(), m_state, buffered);
  TFrameFormat format = GetFrameFormat();
  const TDecodeResult r = DecodeFrame(frame, format, m_clock, sink);
  // Buffered frames leave the overflow flag as the last real-time frame set it.
  if (!buffered) m_state.bOverflow = r.bOverflow ? 1 : 0;
  return TRUE;
}

// ---------------------------------------------------------------- discovery

BOOL EnumCollectorPaths(std::vector<std::string>* paths, const GUID* interfaceClass) {
  // Appends to the list and returns TRUE only if something was added. A null class means any
  // model: the function calls itself with the registered interface class first and probes the
  // fixed device path only when that finds nothing.
  try {
    if (interfaceClass != nullptr) {
      const std::size_t before = paths->size();
      for (const std::string& p : EnumDeviceInterfacePaths(*interfaceClass)) paths->push_back(p);
      return paths->size() > before;
    }
    if (EnumCollectorPaths(paths, &GUID_DEVINTERFACE_COLLECTOR)) return TRUE;
    // The second model registers no interface: its first device is probed
    // exclusively and closed at once.
    void* h = CreateFileA(kNubo330Path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 makes the probe fail while anyone else has the device open, so a device in use
    // is not listed.
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(h);
    paths->push_back(kNubo330Path);
    return TRUE;
  } catch (const std::bad_alloc&) {
    // Paths appended before memory ran out stay in the list, so a caller must go by the result and
    // not by whether the list is empty.
    return FALSE;
  }
}
