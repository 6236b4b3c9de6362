// The simulated collector: the firmware behind a simulated USB device. It
// answers the 64-byte command packets, keeps the configuration they set and
// streams 960-byte real-time and buffered frames built from its own tables:
// the sensor type codes of its four channels (plugged and unplugged at any
// time), one signal per channel, timer events of timer channels and
// extended packets. Its microsecond clock starts where a test sets it (to
// cross the 32-bit wrap) and runs on the settable clock, so frames come in
// stepped time in tests and in wall-clock time in the program. Faults can be
// injected, and every command is checked; what breaks the rules of the
// command packets is recorded as a violation.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/SimUsbBus.h"
#include "sim/collector/SimSignal.h"
#include "sim/collector/SimSource.h"

class CSimCollector : public ISimUsbFunction {
 public:
  enum Fault {
    FaultNoReply,     // the next command gets no reply
    FaultBadReply,    // the next reply names another command
    FaultBadMagic,    // the next frame starts with a damaged magic
    FaultShortRead,   // the next frame stops after 480 bytes (a short packet)
    FaultOverflow,    // the next real-time frame announces more words than it holds
    FaultUnplug,      // the collector is pulled out at the next read
  };

  CSimCollector();

  // The collector's clock reads `us` now.
  void SetClockUs(DWORD us);
  DWORD ClockUs() const;
  // A frame at least every `us` while streaming in real time.
  void SetFramePeriodUs(DWORD us);

  void PlugSensor(int channel, BYTE typeCode);
  void UnplugSensor(int channel) { PlugSensor(channel, 0); }
  BYTE SensorType(int channel) const;
  // A fixed signal for the channel's readings (its source, if any, goes).
  void SetSignal(int channel, const CSimSignal& signal);
  // What the sensor of `channel` produces from now on: its readings, and
  // the timer events and extended packets it has due whenever a real-time
  // frame is built (the events of a timer channel, the packets of a
  // channel whose extended reading runs; the others pass unsent, as they
  // would on the collector). Its clock started at host time `startUs` (the
  // settable clock's), so a collector plugged in again can go on with the
  // same motion; the readings come before the signals. Null removes it.
  void SetSource(int channel, std::shared_ptr<CSimSource> source);
  void SetSource(int channel, std::shared_ptr<CSimSource> source, ULONGLONG startUs);
  // A timer event of `channel` at collector time `timeUs` (sent when the
  // stream reaches that time and the channel is a timer channel).
  void AddTimerEvent(int channel, DWORD timeUs, BYTE state);
  // An extended packet of `channel` (at most 64 bytes); sent while the
  // channel's extended reading runs and the frame has 12 data packets.
  void AddExtendedPacket(int channel, std::vector<BYTE> bytes, BYTE sequence);
  // The Geiger counter's running 16-bit pulse counter, as a 2-byte packet.
  void AddGeigerCount(int channel, WORD counter);
  // One scan of the double slit: eight 64-byte packets numbered 0 to 7 of
  // 64 intensity samples each.
  void AddDoubleSlitScan(int channel, const std::vector<BYTE>& samples512);

  void InjectFault(Fault fault, int count = 1);
  // Called by FaultUnplug (the rig pulls the device out).
  void SetUnplugHandler(std::function<void()> handler);

  // What the collector received and what it made of it.
  std::vector<std::string> Violations() const;
  std::vector<int> Commands() const;
  bool IsStreaming() const;
  bool IsBuffered() const;
  BYTE AnalogPackets() const;
  BYTE DataPackets() const;
  BYTE ScanMode() const;
  BYTE Divider() const;
  DWORD PeriodUs() const;
  int FramesSent() const;

  // ISimUsbFunction
  bool OnOut(UCHAR endpoint, const BYTE* data, ULONG length) override;
  InResult NextIn(UCHAR endpoint, ULONG maxBytes, ULONGLONG nowUs, std::vector<BYTE>& packet,
                  ULONGLONG& readyAtUs) override;
  void OnConfiguration(UCHAR value) override;

 private:
  struct TimerEvent {
    int channel;
    DWORD time;
    BYTE state;
    ULONGLONG host;  // when it happened on the settable clock
  };
  struct ExtPacket {
    std::vector<BYTE> bytes;
    BYTE sequence;
  };

  void Check(const BYTE* p, ULONG length);
  void Violation(const std::string& text);
  void Execute(const BYTE* p);
  void StopStream();
  DWORD CollectorTime(ULONGLONG hostUs) const;
  ULONGLONG HostTime(DWORD collectorUs) const;
  int WordChannel(ULONGLONG word) const;
  WORD MakeWord(ULONGLONG word, ULONGLONG hostUs);
  // The sources' events and packets due by `nowUs`, queued to be sent (or
  // passed over when `send` is false, as at the start of a stream).
  void TakeFromSources(ULONGLONG nowUs, bool send);
  // Forgets the queued timer events that happened before `hostUs`.
  void DropEventsBefore(ULONGLONG hostUs);
  // When the next frame is complete (host time).
  ULONGLONG NextFrameReady() const;
  // How far behind `nowUs` the stream may be after a frame: two of the
  // host's read intervals (the longer of its last two), at least two
  // frame periods.
  ULONGLONG AllowedLag(ULONGLONG nowUs) const;
  // The number of words sampled before `hostUs` since the stream started.
  ULONGLONG WordsBefore(ULONGLONG hostUs) const;
  void BuildFrame(ULONGLONG nowUs);

  mutable std::mutex m_lock;
  std::function<void()> m_unplug;
  // Clock.
  DWORD m_clockStart = 0;
  ULONGLONG m_clockSetAt = 0;
  DWORD m_framePeriod = 20000;
  // Channels.
  std::array<BYTE, 4> m_types{};
  std::array<CSimSignal, 4> m_signals;
  std::array<std::shared_ptr<CSimSource>, 4> m_sources;
  std::array<ULONGLONG, 4> m_sourceStart{};
  std::array<ULONGLONG, 4> m_sampleIndex{};
  std::vector<TimerEvent> m_events;
  std::array<std::deque<ExtPacket>, 4> m_ext;
  std::array<bool, 4> m_extRunning{};
  std::array<bool, 4> m_timer{};
  std::array<BYTE, 4> m_range{};
  int m_nextExt = 0;
  // Configuration.
  bool m_started = false;
  bool m_adOn = false;
  BYTE m_analog = 14, m_data = 14;
  BYTE m_scan = 0, m_first = 0, m_second = 1;
  BYTE m_divider = 124;
  WORD m_bufferBytes = 0;
  // Streaming.
  enum Stream { Idle, RealTime, Buffered } m_stream = Idle;
  ULONGLONG m_streamStart = 0;
  ULONGLONG m_lastFrame = 0;
  ULONGLONG m_lastInterval = 0;  // between the last two frames
  // The lag the collector's memory took while readings have been waiting
  // since: it keeps them until the host has read them (0: none waiting).
  ULONGLONG m_heldLag = 0;
  ULONGLONG m_lastHeader = 0;  // the time the last frame's header said
  bool m_backlog = false;      // readings due that the last frame held back
  ULONGLONG m_word = 0;  // words sampled into frames so far
  int m_bufferedLeft = 0;
  std::vector<BYTE> m_out;  // bytes of replies and of the frame being sent
  std::size_t m_outPos = 0;
  int m_frames = 0;
  // Faults and records.
  std::array<int, 6> m_faults{};
  std::vector<std::string> m_violations;
  std::vector<int> m_commands;
};

// A simulated collector on the simulated bus, bound to the Kavo610 driver.
struct CSimCollectorRig {
  std::shared_ptr<CSimCollector> collector;
  std::shared_ptr<CSimUsbDevice> device;
  std::shared_ptr<KPhysicalDeviceObject> pdo;
  // Plugs a new collector with the given instance name.
  static CSimCollectorRig Plug(const std::string& instance = "sim-collector-1");
  void Unplug();
};
