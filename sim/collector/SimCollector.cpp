/*
 * Plays a USB data collector in memory, in step with the host clock. OnOut takes a 64-byte
 * command, records the rules it breaks, stops a running stream, carries it out and queues the
 * reply; NextIn hands out the queued bytes in packets and, once they are gone, builds the next
 * 960-byte frame when it is due. Replies and frames share one output buffer, so what was queued
 * first is read first. The public calls guard the state with m_lock, and helpers that take no lock
 * count on the caller holding it.
 */
#include "sim/collector/SimCollector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/afx/Clock.h"

namespace {

// One header packet and 14 data packets: 64 + 14 * 64 = 960 bytes.
constexpr std::size_t kFrame = 960;
constexpr std::size_t kPacket = 64;

// Low byte first: 0x1234 is stored as 34 12. The caller makes sure that the bytes lie within the
// vector.
void Put16(std::vector<BYTE>& b, std::size_t at, WORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(std::vector<BYTE>& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The format may use one or both ints; text past 127 characters is cut.
std::string Text(const char* format, int a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

CSimCollector::CSimCollector() {
  m_clockSetAt = ClockNowUs();
  for (auto& s : m_signals) s = CSimSignal::MakeConstant(2048);
}

void CSimCollector::SetClockUs(DWORD us) {
  std::lock_guard<std::mutex> l(m_lock);
  m_clockStart = us;
  m_clockSetAt = ClockNowUs();
}

DWORD CSimCollector::ClockUs() const {
  std::lock_guard<std::mutex> l(m_lock);
  return CollectorTime(ClockNowUs());
}

// The collector's clock has 32 bits and wraps after about 71.6 minutes. Started at 0xFFFFFFF0, it
// reads 0x10 after 32 us.
DWORD CSimCollector::CollectorTime(ULONGLONG hostUs) const {
  return static_cast<DWORD>(m_clockStart + (hostUs - m_clockSetAt));
}

// The inverse of CollectorTime. The difference is taken in 32 bits so that a wrapped time still
// works: 0x10 with a start of 0xFFFFFFF0 gives 32 us after the clock was set. A time just before
// the start value therefore lands some 71.6 minutes later, not earlier.
ULONGLONG CSimCollector::HostTime(DWORD collectorUs) const {
  return m_clockSetAt + static_cast<DWORD>(collectorUs - m_clockStart);
}

void CSimCollector::SetFramePeriodUs(DWORD us) {
  std::lock_guard<std::mutex> l(m_lock);
  // The floor of 1 ms keeps real-time frames from being due again the moment one was built.
  m_framePeriod = std::max<DWORD>(us, 1000);
}

void CSimCollector::PlugSensor(int channel, BYTE typeCode) {
  std::lock_guard<std::mutex> l(m_lock);
  if (channel >= 0 && channel < 4) m_types[channel] = typeCode;
}

BYTE CSimCollector::SensorType(int channel) const {
  std::lock_guard<std::mutex> l(m_lock);
  return channel >= 0 && channel < 4 ? m_types[channel] : 0;
}

void CSimCollector::SetSignal(int channel, const CSimSignal& signal) {
  std::lock_guard<std::mutex> l(m_lock);
  if (channel < 0 || channel >= 4) return;
  m_signals[channel] = signal;
  // MakeWord prefers a source to a signal, so the source must go for the new signal to show.
  // Setting a null source likewise brings the signal back.
  m_sources[channel].reset();
}

void CSimCollector::SetSource(int channel, std::shared_ptr<CSimSource> source) {
  SetSource(channel, std::move(source), ClockNowUs());
}

// `startUs` is the host time that the source counts as its zero; it may lie in the future, and the
// source is then read at time 0 until it comes.
void CSimCollector::SetSource(int channel, std::shared_ptr<CSimSource> source, ULONGLONG startUs) {
  std::lock_guard<std::mutex> l(m_lock);
  if (channel < 0 || channel >= 4) return;
  m_sources[channel] = std::move(source);
  m_sourceStart[channel] = startUs;
}

void CSimCollector::AddTimerEvent(int channel, DWORD timeUs, BYTE state) {
  std::lock_guard<std::mutex> l(m_lock);
  // The host time is fixed here, so a later SetClockUs does not move the event. A channel out of
  // range is folded into 0 to 3 (5 becomes 1), where the setters above ignore it.
  m_events.push_back(TimerEvent{channel & 3, timeUs, state, HostTime(timeUs)});
  // BuildFrame takes events from the front and stops when its room is used up, which needs them in
  // time order. The stable sort keeps events of the same microsecond in the order they were added.
  std::stable_sort(m_events.begin(), m_events.end(),
                   [](const TimerEvent& a, const TimerEvent& b) { return a.host < b.host; });
}

// The packet waits in its channel's queue until that channel has been started by command 14 and a
// real-time stream with 12 data packets carries it.
void CSimCollector::AddExtendedPacket(int channel, std::vector<BYTE> bytes, BYTE sequence) {
  std::lock_guard<std::mutex> l(m_lock);
  if (bytes.size() > kPacket) bytes.resize(kPacket);
  m_ext[channel & 3].push_back(ExtPacket{std::move(bytes), sequence});
}

// The count goes low byte first: 300 (0x012C) is sent as 2C 01. No lock is taken here, since
// AddExtendedPacket takes it and the mutex cannot be locked twice by one thread.
void CSimCollector::AddGeigerCount(int channel, WORD counter) {
  AddExtendedPacket(channel, {static_cast<BYTE>(counter), static_cast<BYTE>(counter >> 8)}, 0);
}

// Cuts the scan into 8 packets of 64 samples, numbered 0 to 7 as their sequence. Missing samples
// are sent as 0 and those past 512 are left out.
void CSimCollector::AddDoubleSlitScan(int channel, const std::vector<BYTE>& samples512) {
  for (int packet = 0; packet < 8; ++packet) {
    std::vector<BYTE> bytes(kPacket, 0);
    for (std::size_t i = 0; i < kPacket; ++i) {
      const std::size_t at = packet * kPacket + i;
      if (at < samples512.size()) bytes[i] = samples512[at];
    }
    AddExtendedPacket(channel, bytes, static_cast<BYTE>(packet));
  }
}

void CSimCollector::InjectFault(Fault fault, int count) {
  std::lock_guard<std::mutex> l(m_lock);
  // Counts add up, and each time a fault strikes it uses up one.
  m_faults[fault] += count;
}

void CSimCollector::SetUnplugHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> l(m_lock);
  m_unplug = std::move(handler);
}

std::vector<std::string> CSimCollector::Violations() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_violations;
}

std::vector<int> CSimCollector::Commands() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_commands;
}

bool CSimCollector::IsStreaming() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_stream == RealTime;
}

bool CSimCollector::IsBuffered() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_stream == Buffered;
}

BYTE CSimCollector::AnalogPackets() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_analog;
}

BYTE CSimCollector::DataPackets() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_data;
}

BYTE CSimCollector::ScanMode() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_scan;
}

BYTE CSimCollector::Divider() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_divider;
}

DWORD CSimCollector::PeriodUs() const {
  std::lock_guard<std::mutex> l(m_lock);
  return (m_divider + 1u) * 10u;
}

int CSimCollector::FramesSent() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_frames;
}

void CSimCollector::Violation(const std::string& text) { m_violations.push_back(text); }

// The rules a command packet must keep; a break is recorded, never fatal.
void CSimCollector::Check(const BYTE* p, ULONG length) {
  if (length != kPacket) {
    Violation(Text("command packet of %d bytes", static_cast<int>(length)));
    return;
  }
  // The length has been checked above, so bytes 60 to 63 can be read.
  if (std::memcmp(p, "KAVO", 4) != 0 || std::memcmp(p + 60, "kavo", 4) != 0) {
    Violation("command packet without its magic");
    return;
  }
  const int cmd = p[4];
  if (cmd > 16) Violation(Text("unknown command %d", cmd));
  if (p[5] != 0) Violation(Text("command %d: byte 5 is %d", cmd, p[5]));
  // Bytes 6 to 10 hold the parameters, and the rest up to the closing magic must be 0. One report
  // per packet is enough, hence the break.
  for (int i = 11; i < 60; ++i) {
    if (p[i] != 0) {
      Violation(Text("command %d: byte %d is not 0", cmd, i));
      break;
    }
  }
  if (cmd == 2 || cmd == 3 || cmd == 8 || cmd == 10 || cmd == 11)
    Violation(Text("command %d is never sent", cmd));
  if (cmd != 0 && !m_started) Violation(Text("command %d before start-up", cmd));
  const BYTE* q = p + 6;  // parameters 1 to 5
  // Parameters count from 1, as the messages name them, and only the first one that is not 0 is
  // reported.
  auto zeroFrom = [&](int first) {
    for (int i = first; i <= 5; ++i)
      if (q[i - 1] != 0) {
        Violation(Text("command %d: parameter %d is not 0", cmd, i));
        return;
      }
  };
  switch (cmd) {
    case 4:
      if (q[1] != 12 && q[1] != 14) Violation(Text("command 4: %d data packets", q[1]));
      // Either all data packets carry readings or the last four are left for other data, as in 10
      // of 14 or 8 of 12.
      if (q[0] != q[1] && q[0] + 4 != q[1])
        Violation(Text("command 4: %d analog packets of %d", q[0], q[1]));
      if (q[2] != 14) Violation(Text("command 4: parameter 3 is %d", q[2]));
      zeroFrom(4);
      break;
    case 5:
      if (q[0] > 2) Violation(Text("command 5: scan mode %d", q[0]));
      if (q[1] > 3 || q[2] > 3) Violation(Text("command 5: channels %d and %d", q[1], q[2]));
      zeroFrom(4);
      break;
    case 6: zeroFrom(2); break;
    case 9:
      for (int i = 0; i < 4; ++i)
        if (q[i] > 1) Violation(Text("command 9: flag %d is %d", i + 1, q[i]));
      zeroFrom(5);
      break;
    case 13:
      if (q[0] != 1) Violation(Text("command 13: parameter 1 is %d", q[0]));
      zeroFrom(2);
      break;
    case 14:
      if (q[0] > 3) Violation(Text("command 14: channel %d", q[0]));
      if (q[1] != 1 && q[1] != 2) Violation(Text("command 14: operation %d", q[1]));
      if (q[1] == 2 && q[2] != 0) Violation(Text("command 14: start with parameter %d", q[2]));
      zeroFrom(4);
      break;
    case 15:
      if (q[2] != q[0]) Violation(Text("command 15: parameter 3 is %d, not %d", q[2], q[0]));
      zeroFrom(4);
      break;
    default: zeroFrom(1); break;
  }
}

// The rest of a frame that was only partly read goes too; otherwise it would come before the reply
// to the command that stopped the stream.
void CSimCollector::StopStream() {
  m_stream = Idle;
  m_out.clear();
  m_outPos = 0;
}

void CSimCollector::DropEventsBefore(ULONGLONG host) {
  m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                [host](const TimerEvent& e) { return e.host < host; }),
                 m_events.end());
}

// Check only records a broken rule, so values are made to fit here before they are stored:
// channels are masked to 0 to 3 and the scan mode is held to 2.
void CSimCollector::Execute(const BYTE* p) {
  const int cmd = p[4];
  const BYTE* q = p + 6;
  const ULONGLONG now = ClockNowUs();
  switch (cmd) {
    case 0: m_started = true; break;
    case 1:
      m_stream = RealTime;
      m_streamStart = now;
      // Counting from now makes the first frame due one frame period after the start, unless it
      // fills sooner.
      m_lastFrame = now;
      m_lastHeader = now;
      m_lastInterval = 0;
      m_heldLag = 0;
      m_backlog = false;
      m_word = 0;
      m_sampleIndex = {};
      // What the sensors did while nothing streamed is not reported, nor
      // the events a slow host left queued behind the readings before the
      // stream stopped: they are older than every reading of the new one.
      DropEventsBefore(now);
      // Takes what the sources have gathered up to now and drops it.
      TakeFromSources(now, false);
      break;
    case 4:
      // BuildFrame places data by these two counts without checking again. At most 14 packets
      // behind the 64-byte header end exactly at byte 960, so a pair that does not fit must leave
      // the old one in force.
      if ((q[1] == 12 || q[1] == 14) && (q[0] == q[1] || q[0] + 4 == q[1])) {
        m_analog = q[0];
        m_data = q[1];
      }
      break;
    case 5:
      m_scan = std::min<BYTE>(q[0], 2);
      m_first = q[1] & 3;
      m_second = q[2] & 3;
      break;
    case 6: m_divider = q[0]; break;
    case 7: m_adOn = true; break;
    case 9:
      for (int i = 0; i < 4; ++i) m_timer[i] = q[i] != 0;
      break;
    case 14:
      if (q[1] == 1) m_range[q[0] & 3] = q[2];
      if (q[1] == 2) m_extRunning[q[0] & 3] = true;
      break;
    // Low byte first: 0x80 and 0x07 give 0x0780, or 1920 bytes.
    case 15: m_bufferBytes = static_cast<WORD>(q[0] | q[1] << 8); break;
    case 16:
      m_stream = Buffered;
      m_streamStart = now;
      m_lastFrame = now;
      m_lastHeader = now;
      m_lastInterval = 0;
      m_heldLag = 0;
      m_backlog = false;
      m_word = 0;
      m_sampleIndex = {};
      // Rounded up to whole frames: 1920 bytes give 2 frames, 1921 give 3, and 0 still gives 1.
      m_bufferedLeft = std::max(1, (m_bufferBytes + static_cast<int>(kFrame) - 1) / static_cast<int>(kFrame));
      DropEventsBefore(now);
      TakeFromSources(now, false);
      break;
    default: break;
  }
}

// Returns true on each path: a packet that breaks the rules is taken and recorded, not refused.
// One without the right length and magic leaves a running stream alone.
bool CSimCollector::OnOut(UCHAR endpoint, const BYTE* data, ULONG length) {
  std::lock_guard<std::mutex> l(m_lock);
  if (endpoint != 0x02) {
    Violation(Text("write on endpoint 0x%02X", endpoint));
    return true;
  }
  const std::size_t before = m_violations.size();
  Check(data, length);
  if (length != kPacket || std::memcmp(data, "KAVO", 4) != 0 ||
      std::memcmp(data + 60, "kavo", 4) != 0)
    return true;  // not a command: ignored
  (void)before;
  const int cmd = data[4];
  m_commands.push_back(cmd);
  // A command stops the stream, so its reply is the next thing read.
  if (m_stream != Idle) StopStream();
  Execute(data);
  if (cmd == 1 || cmd == 12) return true;  // never answered
  // The command has already been carried out; only its reply is lost.
  if (m_faults[FaultNoReply] > 0) {
    --m_faults[FaultNoReply];
    return true;
  }
  std::vector<BYTE> reply(kPacket, 0);
  std::memcpy(reply.data(), "KAVO", 4);
  reply[4] = static_cast<BYTE>(cmd);
  // The reply repeats the five parameters as they were sent, not as Execute stored them.
  std::memcpy(reply.data() + 6, data + 6, 5);
  std::memcpy(reply.data() + 60, "kavo", 4);
  if (m_faults[FaultBadReply] > 0) {
    --m_faults[FaultBadReply];
    reply[4] = static_cast<BYTE>(cmd + 1);
  }
  // Bytes still unread stay ahead of the new reply. After command 16 the reply is read before the
  // first frame, because a frame is built only when this buffer is empty.
  if (m_outPos >= m_out.size()) {
    m_out.clear();
    m_outPos = 0;
  }
  m_out.insert(m_out.end(), reply.begin(), reply.end());
  return true;
}

void CSimCollector::OnConfiguration(UCHAR value) {
  std::lock_guard<std::mutex> l(m_lock);
  // After this, a command other than 0 counts as sent before start-up. The divider, packet counts
  // and other settings stay.
  if (value == 0) {
    StopStream();
    m_started = false;
  }
}

// Goes by the word's number since the stream began, not by its place in the frame, so the channel
// order carries on across frames. In mode 2, word 5 belongs to channel 1.
int CSimCollector::WordChannel(ULONGLONG word) const {
  switch (m_scan) {
    case 2: return static_cast<int>(word % 4);
    case 1: return word % 2 ? m_second : m_first;
    default: return m_first;
  }
}

// Must run once per word and in order, since it moves the channel's sample index on. The value
// sits above four low bits that tell the channel in scan mode 2: 2048 on channel 2 gives 0x8000 |
// 8 = 0x8008. In mode 1 the tag is the word's turn, 0 or 1, whichever channels were chosen.
WORD CSimCollector::MakeWord(ULONGLONG word, ULONGLONG hostUs) {
  const int channel = WordChannel(word);
  const ULONGLONG index = m_sampleIndex[channel]++;
  int value = 0;
  if (const std::shared_ptr<CSimSource>& source = m_sources[channel]) {
    const ULONGLONG start = m_sourceStart[channel];
    // Times are unsigned, so a source that starts later than this word is read at 0 instead of at
    // a huge wrapped time. The clamp keeps the value within 12 bits.
    value = std::clamp(source->Reading(hostUs > start ? hostUs - start : 0, m_range[channel]), 0, 4095);
  } else {
    value = m_signals[channel].ValueAt(hostUs - m_streamStart, index);
  }
  WORD bits = 0;
  if (m_scan == 2) bits = static_cast<WORD>(channel << 2);
  if (m_scan == 1) bits = static_cast<WORD>((word % 2) << 2);
  return static_cast<WORD>(value << 4 | bits);
}

// Asks the sources for what happened up to `now` even when it will not be sent. With `send` false,
// or the channel's timer or packets off, it is dropped here rather than turning up late in a
// stream.
void CSimCollector::TakeFromSources(ULONGLONG now, bool send) {
  bool added = false;
  for (int ch = 0; ch < 4; ++ch) {
    const std::shared_ptr<CSimSource>& source = m_sources[ch];
    if (!source) continue;
    const ULONGLONG start = m_sourceStart[ch];
    const ULONGLONG t = now > start ? now - start : 0;
    std::vector<TSimTimerEvent> events;
    source->TakeEvents(t, events);
    if (send && m_timer[ch]) {
      for (const TSimTimerEvent& e : events) {
        const ULONGLONG host = start + e.timeUs;
        // Both clocks are kept: the collector's for the frame, the host's for sorting and for
        // comparing with readings.
        m_events.push_back(TimerEvent{ch, CollectorTime(host), e.state, host});
        added = true;
      }
    }
    std::vector<TSimPacket> packets;
    source->TakePackets(t, packets);
    // A queue the frames cannot empty (two packets a frame) stops growing.
    if (!send || !m_extRunning[ch] || m_data != 12 || m_ext[ch].size() > 256) continue;
    for (TSimPacket& p : packets) {
      if (p.bytes.size() > kPacket) p.bytes.resize(kPacket);
      m_ext[ch].push_back(ExtPacket{std::move(p.bytes), p.sequence});
    }
  }
  // The channels' events in the order they happened: a handler reads one
  // gate's time when the other gate's reading comes.
  if (added)
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const TimerEvent& a, const TimerEvent& b) { return a.host < b.host; });
}

// A buffered frame waits until it is full; a real-time one goes when full or after a frame period,
// whichever is first, and at once with a backlog. With divider 9 a word takes 100 us, so 14
// packets of 32 words fill in 44.8 ms. The largest value means that no frame is coming.
ULONGLONG CSimCollector::NextFrameReady() const {
  const ULONGLONG period = (m_divider + 1ULL) * 10;
  const ULONGLONG capacity = 32ULL * m_analog;
  const ULONGLONG full = m_streamStart + (m_word + std::max<ULONGLONG>(capacity, 1)) * period;
  if (m_stream == Buffered) return m_bufferedLeft > 0 ? full : ~0ULL;
  if (m_stream == RealTime) return m_backlog ? m_lastFrame : std::min(full, m_lastFrame + m_framePeriod);
  return ~0ULL;
}

// Twice the longest of the present read interval, the one before and the frame period. Keeping the
// previous interval stops one quick read after a slow one from shrinking the limit at once.
ULONGLONG CSimCollector::AllowedLag(ULONGLONG now) const {
  const ULONGLONG interval = now > m_lastFrame ? now - m_lastFrame : 0;
  return 2 * std::max<ULONGLONG>({interval, m_lastInterval, m_framePeriod});
}

// Counts the words taken strictly before `hostUs`; word w is taken at (w + 1) periods after the
// start. With a period of 100 us, an event at 300 gives 299 / 100 = 2, the words at 100 and 200.
// The reading at 300 itself waits and follows the event.
ULONGLONG CSimCollector::WordsBefore(ULONGLONG hostUs) const {
  const ULONGLONG period = (m_divider + 1ULL) * 10;
  return hostUs > m_streamStart ? (hostUs - 1 - m_streamStart) / period : 0;
}

// Chooses how far readings and events may go, writes the events, which may shorten the readings
// further, then the readings, and last the header fields that depend on both. The caller must have
// emptied m_out, as the new frame replaces it.
void CSimCollector::BuildFrame(ULONGLONG now) {
  const ULONGLONG period = (m_divider + 1ULL) * 10;
  // A reading takes 2 bytes, so a 64-byte packet holds 32 and 10 packets hold 320.
  const ULONGLONG capacity = 32ULL * m_analog;
  const bool realTime = m_stream == RealTime;
  std::vector<BYTE> f(kFrame, 0);
  std::memcpy(f.data(), "KAVO", 4);
  std::memcpy(f.data() + 60, "kavo", 4);
  f[4] = m_stream == Buffered ? 16 : 1;
  for (int ch = 0; ch < 4; ++ch) f[6 + 2 * ch] = m_types[ch];

  // Comes before the limits are chosen, because an event fetched here may be the one at which the
  // readings must stop.
  TakeFromSources(now, realTime);
  // A real-time frame carries the words from m_word up to `end` (one past
  // the last), and the events up to `limit`.
  ULONGLONG end = m_word + capacity;
  ULONGLONG limit = now;
  const ULONGLONG lag = AllowedLag(now);
  const ULONGLONG firstHost = m_streamStart + (m_word + 1) * period;
  bool due = false;  // readings waiting
  if (realTime) {
    // Worked out from the start of the stream, so rounding does not add up from frame to frame.
    end = now > m_streamStart ? (now - m_streamStart) / period : 0;
    due = end > m_word;
    // The program hands on a frame's timer events before its readings. So
    // that a reading and an event reach it in the order they happened, a
    // frame carries the events that came before its first reading, and its
    // readings stop before the next event, which opens the next frame
    // (ready at once: the readings held back are due). Only while that
    // event is recent, though: one the host has not read for longer than
    // its read interval and a frame period means it reads slower than the
    // events come, and then the frame carries everything up to now, events
    // first, as the collector does; the stream never trails the clock by
    // more than that.
    if (due) {
      // With a period of 100 us, no word sent yet, an event at 250 and now at 500, the cut is 250:
      // this frame takes the readings of 100 and 200. In the next one the first reading is that of
      // 300, so the event goes in ahead of it.
      ULONGLONG cut = ~0ULL;
      for (const TimerEvent& e : m_events)
        if (m_timer[e.channel] && e.host > firstHost && e.host <= now) cut = std::min(cut, e.host);
      if (cut != ~0ULL && now - cut <= lag) {
        limit = firstHost;
        end = WordsBefore(cut);
      }
    }
  }
  const bool anyTimer = m_analog < m_data;
  // An event takes 8 bytes, so four packets hold 32.
  const std::size_t eventRoom = anyTimer ? 64u * (m_data - m_analog) / 8u : 0;
  std::size_t events = 0;
  for (auto it = m_events.begin(); it != m_events.end();) {
    if (it->host > limit) {
      ++it;
      continue;
    }
    if (!m_timer[it->channel]) {
      // Events of a channel whose timer is off are dropped once their time comes and take up no
      // room.
      it = m_events.erase(it);
      continue;
    }
    if (events >= eventRoom) {
      // More than the timer area holds: the readings from this event on
      // wait with it for the next frame.
      if (realTime) end = std::min(end, WordsBefore(it->host));
      break;
    }
    // The timer area follows the analog packets: with 10 of them it starts at byte 704. A record
    // is the 4-byte time, the channel, the state and two bytes left 0.
    const std::size_t at = 64 + 64u * m_analog + 8 * events;
    Put32(f, at, it->time);
    f[at + 4] = static_cast<BYTE>(it->channel);
    f[at + 5] = it->state;
    ++events;
    it = m_events.erase(it);
  }

  ULONGLONG n = end > m_word ? end - m_word : 0;
  ULONGLONG skipped = 0;
  if (n > capacity) {
    // More readings than the frame holds: the oldest wait for the next
    // frame while the stream stays within its lag; beyond it the frame
    // holds the latest and its count says how many were sampled (the
    // collector's overflow).
    // Readings a slow read left waiting stay in the collector's memory
    // while the host catches up at shorter intervals: the lag that held
    // them holds until none waits.
    const ULONGLONG oldestEnd = m_streamStart + (m_word + capacity) * period;
    // With a period of 100 us and 320 places, 500 words waiting at 50 ms from the start put the
    // oldest frame's end at 32 ms, 18 ms behind. If that is past the limit, 180 words are skipped.
    // The inner min keeps the unsigned difference from wrapping.
    if (now - std::min(now, oldestEnd) > std::max(lag, m_heldLag)) skipped = n - capacity;
    n = capacity;
  }
  // Skipped words still count as samples of their channels, so a signal that goes by index
  // continues where it would have been.
  for (ULONGLONG i = 0; i < skipped; ++i) ++m_sampleIndex[WordChannel(m_word + i)];
  m_word += skipped;
  // A frame without readings says the time of the last frame's (when
  // readings wait behind its events), or now.
  const bool held = due && n == 0;
  ULONGLONG lastHost = held ? m_lastHeader : now;
  for (ULONGLONG i = 0; i < n; ++i) {
    const ULONGLONG w = m_word + i;
    lastHost = m_streamStart + (w + 1) * period;
    Put16(f, 64 + 2 * i, MakeWord(w, lastHost));
  }
  m_word += n;
  // In the example above 320 + 180 = 500, more than the frame can hold, which is how the reader
  // learns of the loss.
  DWORD count = static_cast<DWORD>(n + skipped);
  if (realTime && m_faults[FaultOverflow] > 0) {
    --m_faults[FaultOverflow];
    // Reports an overflow without dropping readings: 320 places give a count of 352.
    count = static_cast<DWORD>(capacity + 32);
  }
  Put32(f, 17, count);
  Put32(f, 23, CollectorTime(lastHost));
  // Kept for a following frame that has events but no room for its waiting readings, so that its
  // time does not run ahead of them.
  m_lastHeader = lastHost;
  // Readings held back by an event are due: the next frame is ready at once.
  m_backlog = realTime && m_analog > 0 && m_streamStart + (m_word + 1) * period <= now;
  // The limit can only grow while readings wait, and is forgotten when none does.
  m_heldLag = m_backlog ? std::max(lag, m_heldLag) : 0;

  // 0xFFFF says that the frame has no timer area; 0 says that it has one without events.
  Put16(f, 21, anyTimer ? static_cast<WORD>(8 * events) : 0xFFFF);

  // Extended packets A and B with 12 data packets.
  if (m_data == 12 && m_stream == RealTime) {
    // Each slot takes the next packet from the channels in turn, starting after the one served
    // last, so that a busy channel cannot shut out the others. A channel alone with packets may
    // fill both slots.
    for (int slot = 0; slot < 2; ++slot) {
      for (int tries = 0; tries < 4; ++tries) {
        const int ch = (m_nextExt + tries) % 4;
        if (!m_extRunning[ch] || m_ext[ch].empty()) continue;
        ExtPacket p = std::move(m_ext[ch].front());
        m_ext[ch].pop_front();
        const std::size_t header = slot == 0 ? 44 : 52;
        const std::size_t data = slot == 0 ? 832 : 896;
        // Stored as channel + 1, which leaves 0 for a slot that carries nothing.
        f[header] = static_cast<BYTE>(ch + 1);
        f[header + 4] = static_cast<BYTE>(p.bytes.size());
        f[header + 6] = p.sequence;
        std::copy(p.bytes.begin(), p.bytes.end(), f.begin() + data);
        m_nextExt = (ch + 1) % 4;
        break;
      }
    }
  }

  if (m_faults[FaultBadMagic] > 0) {
    --m_faults[FaultBadMagic];
    f[0] = 'X';
  }
  if (m_faults[FaultShortRead] > 0) {
    --m_faults[FaultShortRead];
    f.resize(480);  // seven full packets and a short one
  }
  // The last frame is still read in full, since NextIn empties the buffer before it looks at the
  // stream state.
  if (m_stream == Buffered && --m_bufferedLeft <= 0) m_stream = Idle;
  // The interval must be taken before m_lastFrame moves on; AllowedLag uses both for the next
  // frame.
  m_lastInterval = now > m_lastFrame ? now - m_lastFrame : 0;
  m_lastFrame = now;
  ++m_frames;
  m_out = std::move(f);
  m_outPos = 0;
}

// `readyAtUs` is the host time at which a new try can succeed, or the largest value when time
// alone brings nothing, as with an idle stream.
ISimUsbFunction::InResult CSimCollector::NextIn(UCHAR endpoint, ULONG maxBytes, ULONGLONG nowUs,
                                                std::vector<BYTE>& packet,
                                                ULONGLONG& readyAtUs) {
  std::unique_lock<std::mutex> l(m_lock);
  readyAtUs = ~0ULL;
  if (endpoint != 0x82) return NotReady;
  if (m_faults[FaultUnplug] > 0) {
    --m_faults[FaultUnplug];
    std::function<void()> unplug = m_unplug;
    // The handler is copied and called without the lock, so whatever it sets off may call back
    // into this object without a deadlock.
    l.unlock();
    if (unplug) unplug();
    return NotReady;
  }
  if (m_outPos >= m_out.size()) {
    m_out.clear();
    m_outPos = 0;
    if (m_stream == Idle) return NotReady;
    const ULONGLONG ready = NextFrameReady();
    if (nowUs < ready) {
      readyAtUs = ready;
      return NotReady;
    }
    BuildFrame(nowUs);
  }
  // A full frame goes out as 15 packets of 64 bytes; with a smaller `maxBytes` the rest waits for
  // the next call.
  const std::size_t n = std::min<std::size_t>({kPacket, maxBytes, m_out.size() - m_outPos});
  packet.assign(m_out.begin() + m_outPos, m_out.begin() + m_outPos + n);
  m_outPos += n;
  return Packet;
}

// The collector is attached before the device is plugged in, so it is there for the first request.
// The unplug handler comes last because it needs the device object that plugging returns.
CSimCollectorRig CSimCollectorRig::Plug(const std::string& instance) {
  CSimCollectorRig rig;
  rig.collector = std::make_shared<CSimCollector>();
  rig.device = std::make_shared<CSimUsbDevice>(
      instance, 0, 0, CSimUsbDevice::Configuration({0x81, 0x01, 0x82, 0x02}));
  rig.device->SetFunction(rig.collector);
  rig.pdo = SimUsbPlug(rig.device, "Kavo610");
  // A weak reference, so that the handler kept in the collector does not hold the device object
  // alive and does nothing once that is gone.
  std::weak_ptr<KPhysicalDeviceObject> weak = rig.pdo;
  rig.collector->SetUnplugHandler([weak] {
    if (auto pdo = weak.lock()) SimUsbUnplug(pdo);
  });
  return rig;
}

void CSimCollectorRig::Unplug() {
  if (pdo) SimUsbUnplug(pdo);
}
