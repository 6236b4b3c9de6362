/*
 * Turns collector settings into command parameters, packs and confirms commands, and decodes the
 * frames that come back. ComputeScanSetup and ComputePacketLayout yield the scan, period and
 * layout that reach DecodeFrame through TFrameFormat, so that format must match what the collector
 * was configured with. DecodeFrame does not check the magics itself; a frame goes through
 * IsValidFrameHeader first. The one state carried from frame to frame is the caller's
 * CCollectorClock, which DecodeFrame advances before it places event and sample times.
 */
#include "acquisition/collector/CollectorProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "acquisition/SampleTables.h"

namespace collector {

namespace {

constexpr BYTE kMagicUpper[4] = {'K', 'A', 'V', 'O'};
constexpr BYTE kMagicLower[4] = {'k', 'a', 'v', 'o'};

// The header's fields.
constexpr std::size_t kOffKind = 4;
constexpr std::size_t kOffTypes[4] = {6, 8, 10, 12};
constexpr std::size_t kOffWordCount = 17;
constexpr std::size_t kOffTimerBytes = 21;
constexpr std::size_t kOffLastTime = 23;
constexpr std::size_t kOffExtA = 44;
constexpr std::size_t kOffExtB = 52;
// Within an extended packet's header fields: channel, count, sequence.
constexpr std::size_t kExtChannel = 0, kExtCount = 4, kExtSequence = 6;
// With 12 data packets the last two packets are extended packets A and B.
constexpr std::size_t kExtPacketA = 832;
// Counted from the start of the frame, not of the data area: 64 header bytes + 13 x 64 = 896, so
// packet B ends exactly at 960.
constexpr std::size_t kExtPacketB = 896;

// The closing magic is sought in the last 4 of `size` bytes. For a frame the caller passes the
// header size, so it lies at 60, not at the frame's end.
bool HasMagics(const BYTE* bytes, std::size_t size) {
  return std::memcmp(bytes, kMagicUpper, 4) == 0 &&
         std::memcmp(bytes + size - 4, kMagicLower, 4) == 0;
}

// Little-endian, byte by byte: the fields at 17, 21 and 23 are unaligned.
DWORD ReadDword(const BYTE* p) {
  // Widened before the shift: a top byte of 0x80 or more shifted by 24 as a signed int would reach
  // the sign bit.
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
         static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

TExtPacketHeader ReadExtHeader(const BYTE* p) {
  // For packet A at 44 this reads bytes 44, 48 and 50; for packet B at 52, bytes 52, 56 and 58.
  return {p[kExtChannel], p[kExtCount], p[kExtSequence]};
}

// The table of the log. 17 to 23 have no name.
const char* const kNames[kCommandNames] = {
    "启动采集器",
    "进入采集实时传输状态",
    "进入静态传输状态",
    "读传感器身份",
    "设置读数据格式",
    "设置模拟采集通道",
    "设置采样频率",
    "启动采样（启动AD）",
    "关闭采样（关闭AD）",
    "设置时间采集通道",
    "复位计时器",
    "启动数据捕获",
    "关闭数据捕获",
    "设置样本点传输类型",
    "扩展传输命令集",
    "设定定长缓冲区采集",
    "启动定长缓冲区传输",
    "", "", "", "", "", "", "",
};

}  // namespace

const char* GetCommandName(int command) {
  if (command < 0 || command >= kCommandNames) return "";
  return kNames[command];
}

void BuildCommandPacket(BYTE command, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5,
                        BYTE packet[kCommandSize]) {
  // Bytes 11 to 59 are written by nothing below, so this is what makes them zero.
  std::memset(packet, 0, kCommandSize);
  std::memcpy(packet, kMagicUpper, 4);
  packet[4] = command;
  packet[5] = 0;
  packet[6] = p1;
  packet[7] = p2;
  packet[8] = p3;
  packet[9] = p4;
  packet[10] = p5;
  std::memcpy(packet + kCommandSize - 4, kMagicLower, 4);
}

BOOL IsValidReply(const BYTE* reply, std::size_t length, BYTE command) {
  // The length is tested before a byte is read, as HasMagics looks at the last four of 64 bytes.
  if (reply == nullptr || length != kReplySize) return FALSE;
  return HasMagics(reply, kReplySize) && reply[4] == command && reply[5] == 0;
}

TReplyWait AwaitReply(BYTE command, const std::function<BOOL()>& pause,
                      const std::function<BOOL(BYTE* buffer, DWORD size, DWORD* got)>& read) {
  TReplyWait wait;
  BYTE reply[kReplySize];
  for (wait.nAttempt = 1; wait.nAttempt <= kReplyAttempts; ++wait.nAttempt) {
    // The pause comes before the first read too, and a stop seen here keeps another read from
    // starting.
    if (pause()) {
      wait.result = EReplyWait::kStopped;
      return wait;
    }
    DWORD got = 0;
    if (!read(reply, static_cast<DWORD>(kReplySize), &got)) {
      wait.result = EReplyWait::kReadFailed;
      return wait;
    }
    if (got != kReplySize) {
      wait.result = EReplyWait::kWrongLength;
      return wait;
    }
    if (IsValidReply(reply, got, command)) {
      wait.result = EReplyWait::kAnswered;
      return wait;
    }
  }
  // The loop leaves the counter at 21; it is set back to the last attempt made.
  wait.nAttempt = kReplyAttempts;
  wait.result = EReplyWait::kNoAnswer;
  return wait;
}

BOOL IsValidFrameHeader(const BYTE* frame) {
  if (!HasMagics(frame, kHeaderSize)) return FALSE;
  return frame[kOffKind] == FRAME_REALTIME || frame[kOffKind] == FRAME_BUFFERED;
}

void ReadFrameHeader(const BYTE* frame, TFrameHeader* header) {
  header->nKind = frame[kOffKind];
  for (int i = 0; i < 4; ++i) header->nTypes[i] = frame[kOffTypes[i]];
  header->nWordCount = ReadDword(frame + kOffWordCount);
  header->nTimerBytes = ReadWord(frame + kOffTimerBytes);
  header->nLastTime = ReadDword(frame + kOffLastTime);
  header->extA = ReadExtHeader(frame + kOffExtA);
  header->extB = ReadExtHeader(frame + kOffExtB);
}

DWORD GetSampleTime32(DWORD lastTime, int count, int index, int period) {
  const DWORD p = static_cast<DWORD>(period);
  // Unsigned wrap is intended: T = 100, 3 words and period 1250 give word 0 the time 4294964896,
  // which is 2400 before the wrap, and word 2 the time 100.
  return lastTime - static_cast<DWORD>(count - 1) * p + static_cast<DWORD>(index) * p;
}

BYTE ComputeDivider(double rate, int analogCount) {
  // Only the count affects the divider, so these channel numbers merely fill the parameter.
  BYTE none[4] = {0, 1, 2, 3};
  return ComputeScanSetup(rate, none, std::clamp(analogCount, 0, 4)).nDivider;
}

TScanSetup ComputeScanSetup(double rate, const BYTE* analogChannels, int analogCount) {
  TScanSetup setup{};
  int row = FindRateRow(rate);
  if (row < 0) row = FindNearestRateRow(rate);
  setup.nRateRow = row;
  const TSampleRate& r = SampleRateTable[row];
  // Two channels are enough to keep: in four-channel scan the sample word itself names its
  // channel.
  if (analogCount > 0) setup.nFirstChannel = analogChannels[0];
  if (analogCount > 1) setup.nSecondChannel = analogChannels[1];
  if (r.nScanFlag == 4) {
    setup.nScanMode = SCAN_FOUR;
    setup.nDivider = static_cast<BYTE>(r.nDivider);
  } else {
    setup.nScanMode = analogCount <= 1 ? SCAN_ONE : analogCount == 2 ? SCAN_TWO : SCAN_FOUR;
    // Truncated toward zero as the collector expects: the top rate over
    // four channels gives (int)(-0.75) = 0.
    const double d = 100000.0 / (GetScanFactor(setup.nScanMode) * r.dRate) - 1.0;
    // Clamped before narrowing: 999 would otherwise become 231 as a byte. A row rate of 10000 over
    // two channels gives 100000 / 20000 - 1 = 4, a word every 50 microseconds and each channel
    // every 100.
    setup.nDivider = static_cast<BYTE>(std::clamp(static_cast<int>(d), 0, 255));
  }
  setup.nPeriod = GetSamplePeriod(setup.nDivider);
  return setup;
}

TPacketLayout ComputePacketLayout(BOOL anyExtended, BOOL anyTimer) {
  // With both kinds present this gives 8 analog and 12 data packets: packets 0 to 7 hold samples,
  // 8 to 11 timer events (room for 32), 12 and 13 the extended packets.
  const BYTE data = anyExtended ? 12 : 14;
  return {static_cast<BYTE>(anyTimer ? data - 4 : data), data};
}

long long ComputeBufferLength(long long samplesPerChannel, BYTE scanMode) {
  // The division drops a part frame, which the added two frames more than cover: 1000 samples over
  // four channels are 4000 / 448 = 8, plus 2, so 9600 bytes.
  return (samplesPerChannel * GetScanFactor(scanMode) / kWordsPerFrame + 2) *
         static_cast<long long>(kFrameSize);
}

// A length of 9600 (0x2580) gives 0x80, 0x25, 0x80. Higher bits are lost here, so BufferLengthFits
// has to be asked beforehand.
void GetBufferLengthParams(long long length, BYTE* p1, BYTE* p2, BYTE* p3) {
  *p1 = static_cast<BYTE>(length & 0xFF);
  *p2 = static_cast<BYTE>((length >> 8) & 0xFF);
  *p3 = *p1;
}

int ComputePollInterval(BYTE divider) {
  // About the time one frame of 448 words takes to fill: divider 124 gives 125 x 448 / 100 + 1 =
  // 561 ms, while divider 0 gives 5 and is raised to 25.
  return std::max(25, (divider + 1) * kWordsPerFrame / 100 + 1);
}

std::int64_t CCollectorClock::Advance(DWORD t) {
  if (!m_bStarted) {
    m_bStarted = true;
    m_nLast32 = t;
    m_nLast64 = kEpoch + t;
    return m_nLast64;
  }
  // Place measures from the previous time, so it must run before m_nLast32 changes. From
  // 0xFFFFFF00 to 0x100 the distance is +512, across the wrap.
  m_nLast64 = Place(t);
  m_nLast32 = t;
  return m_nLast64;
}

TDecodeResult DecodeFrame(const BYTE* frame, const TFrameFormat& format, CCollectorClock& clock,
                          IFrameSink& sink) {
  TDecodeResult result;
  // The layout is ours, not the frame's, but a packet count that does not fit
  // the frame must still index nothing outside it.
  const int data = std::clamp<int>(format.nDataPackets, 0, kFramePackets);
  // Keeping analog at or below data also keeps the timer area's size, data - analog, from going
  // negative and turning huge as a size_t.
  const int analog = std::clamp<int>(format.nAnalogPackets, 0, data);
  const BYTE* words = frame + kHeaderSize;
  const int capacity = analog * kWordsPerPacket;
  const BYTE scan = format.nScanMode;
  // Masked so that one- and two-channel scans, which pass these on unchanged, also give the sink a
  // channel of 0 to 3.
  const BYTE first = format.nFirstChannel & 3;
  const BYTE second = format.nSecondChannel & 3;

  if (frame[kOffKind] == FRAME_BUFFERED) {
    for (int k = 0; k < capacity; ++k) {
      const WORD w = ReadWord(words + 2 * k);
      sink.OnSample(GetSampleChannel(w, scan, first, second), 0, GetSampleReading(w));
    }
    result.nSamples = capacity;
    return result;
  }

  // Any other kind is no frame: nothing is handed on, the clock stays.
  if (frame[kOffKind] != FRAME_REALTIME) return result;

  TFrameHeader h;
  ReadFrameHeader(frame, &h);
  // Must precede the timer events: Place puts them relative to this frame's last-sample time,
  // usually a little before it.
  const std::int64_t last = clock.Advance(h.nLastTime);

  // Timer events: limited to the timer area; a partial event at the end and
  // an event of a channel that does not exist are dropped.
  if (h.nTimerBytes != 0 && h.nTimerBytes != 0xFFFF) {
    // Without timer channels analog equals data and the area is 0, so no event is read whatever
    // the header announces.
    const std::size_t area = static_cast<std::size_t>(data - analog) * kPacketSize;
    const std::size_t bytes = std::min<std::size_t>(h.nTimerBytes, area);
    // 20 announced bytes give two events and one drop.
    if (bytes % kTimerEventSize != 0) ++result.nDropped;
    const BYTE* events = words + static_cast<std::size_t>(analog) * kPacketSize;
    for (std::size_t off = 0; off + kTimerEventSize <= bytes; off += kTimerEventSize) {
      const BYTE* e = events + off;
      if (e[4] > 3) {
        ++result.nDropped;
        continue;
      }
      sink.OnTimerEvent(e[4], clock.Place(ReadDword(e)), e[5]);
      ++result.nTimerEvents;
    }
  }

  // Extended packets A and B when the last two packets carry them. The
  // sequence byte of a full packet follows its 64 bytes in a copy, so the
  // frame stays as it was read.
  if (data == 12) {
    const TExtPacketHeader* headers[2] = {&h.extA, &h.extB};
    const std::size_t offsets[2] = {kExtPacketA, kExtPacketB};
    for (int i = 0; i < 2; ++i) {
      const TExtPacketHeader& x = *headers[i];
      // An empty packet is normal and not counted as dropped, whatever its channel byte says.
      if (x.nCount == 0) continue;
      // The count must be checked before the copy: a byte can say 255, but `packet` holds 65.
      if (x.nChannel < 1 || x.nChannel > 4 || x.nCount > kFullExtPacket) {
        ++result.nDropped;
        continue;
      }
      BYTE packet[kFullExtPacket + 1];
      std::memcpy(packet, frame + offsets[i], x.nCount);
      int count = x.nCount;
      if (count == kFullExtPacket) packet[count++] = x.nSequence;
      sink.OnExtPacket(static_cast<BYTE>(x.nChannel - 1), last, count, packet);
      ++result.nExtPackets;
    }
  }

  // Sample words, stamped backwards from the last one at the period.
  int n = capacity;
  // Compared as unsigned before the cast to int; a count of 0xFFFFFFFF would otherwise become -1.
  if (h.nWordCount > static_cast<DWORD>(capacity))
    result.bOverflow = TRUE;
  else
    n = static_cast<int>(h.nWordCount);
  const std::int64_t period = format.nPeriod;
  // Four words at period 1250 get last - 3750, last - 2500, last - 1250 and last. With no words
  // the loop does not run and t goes unused.
  std::int64_t t = last - static_cast<std::int64_t>(n - 1) * period;
  for (int k = 0; k < n; ++k, t += period) {
    const WORD w = ReadWord(words + 2 * k);
    sink.OnSample(GetSampleChannel(w, scan, first, second), t, GetSampleReading(w));
  }
  result.nSamples = n;
  return result;
}

}  // namespace collector
