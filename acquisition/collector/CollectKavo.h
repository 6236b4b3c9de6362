// The connection to one USB data collector, embedded in the acquisition
// controller: the device, the collector's live state record that the
// handlers read (channel slots with the detected types and matched sensors,
// the transfer phase, the scan), the pending configuration, the handler link
// and the hand-over to the worker thread. So far the part the controller
// needs: the slots, the configuration record, the handler link and the
// hand-over; opening the device, the worker and frame decoding come with the
// connection, and until then the collector is never open. Window-free.
#pragma once
#include <atomic>

#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/collector/WorkerHandOver.h"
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
  CCollectKavo();
  ~CCollectKavo();
  CCollectKavo(const CCollectKavo&) = delete;
  CCollectKavo& operator=(const CCollectKavo&) = delete;

  // The write handle being open is the test for "open" everywhere.
  BOOL IsOpen() const { return m_hWrite != -1; }
  // Tests: stands in an open device (no file behind it) until the
  // connection opens real ones.
  void SetOpenForTest(BOOL open) { m_hDevice = m_hRead = m_hWrite = open ? 0 : -1; }

  // The configuration record: types (mask 1), ranges (2) and the rate (4)
  // are copied from `config` and its mask is added to the pending mask.
  // Sending it to the collector comes with the worker. TRUE.
  BOOL SetConfig(const TCollectConfig* config);
  const TCollectConfig& GetConfig() const { return m_config; }
  DWORD GetPendingMask() const { return m_config.dwMask; }
  void ClearPendingMask() { m_config.dwMask = 0; }

  // Fixed-length buffered collection of `samples` per channel, and back to
  // real-time transfer (the pending mask becomes the rate). TRUE.
  BOOL StartBufferCollect(WORD samples);
  void StopBufferCollect();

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

 private:
  int m_hDevice = -1;
  int m_hRead = -1;
  int m_hWrite = -1;
  TCollectConfig m_config;
  TCollectorState m_state;
  std::atomic<CHandler*> m_pHandler{nullptr};
  CWorkerHandOver m_handOver;
  collector::CCollectorClock m_clock;
};
