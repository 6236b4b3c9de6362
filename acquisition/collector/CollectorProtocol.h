// The collector's wire format: the 64-byte command packet and its reply, the
// command-name table, the 960-byte data frame (header, sample words, timer
// events, extended-communication packets), the sample-time reconstruction,
// the numbers derived from the rate and the channels (scan mode, divider,
// period, packets per frame, buffer length, poll interval) and the frame
// decoder that the connection's worker, the handlers' benchmark and the
// simulated collector's tests share. Window-free, no state of its own
// beyond what a caller creates; safe to use from any thread.
//
// Times leave the decoder on a 64-bit microsecond clock: the collector's
// 32-bit clock wraps after about 71 minutes, so each connection keeps one
// CCollectorClock that unwraps the frames' last-sample times, and every
// sample, event and packet time is placed on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/afx/WinTypes.h"

namespace collector {

constexpr std::size_t kCommandSize = 64;
constexpr std::size_t kReplySize = 64;
constexpr std::size_t kFrameSize = 960;
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kPacketSize = 64;
constexpr std::size_t kDataAreaSize = kFrameSize - kHeaderSize;  // 896, 14 packets
constexpr int kFramePackets = 14;
// Sample words in one 64-byte packet, and in a frame's 14 packets.
constexpr int kWordsPerPacket = 32;
constexpr int kWordsPerFrame = 448;
// Bytes of one timer event: {DWORD time, BYTE channel, BYTE state, 2 unused}.
constexpr std::size_t kTimerEventSize = 8;
// A full extended packet is handed on with its sequence byte appended.
constexpr int kFullExtPacket = 64;

// Command numbers (byte 4 of the packet).
enum : BYTE {
  CMD_STARTUP = 0,           // reply
  CMD_REALTIME = 1,          // no reply
  CMD_STATIC = 2,            // never sent
  CMD_READ_IDENTITY = 3,     // never sent
  CMD_DATA_FORMAT = 4,       // p1 analog packets, p2 data packets, p3 14
  CMD_ANALOG_CHANNELS = 5,   // p1 scan mode, p2 first, p3 second analog channel
  CMD_SAMPLE_RATE = 6,       // p1 divider
  CMD_START_AD = 7,
  CMD_STOP_AD = 8,           // never sent
  CMD_TIMER_CHANNELS = 9,    // p1..p4 1 for each timer channel
  CMD_RESET_TIMER = 10,      // never sent
  CMD_START_CAPTURE = 11,    // never sent
  CMD_STOP_CAPTURE = 12,     // no reply
  CMD_SAMPLE_WORDS = 13,     // p1 1
  CMD_EXTENDED = 14,         // p1 channel; p2 1 range (p3 index) or 2 start reading
  CMD_BUFFER_LENGTH = 15,    // p1 bits 0-7, p2 bits 8-15, p3 bits 0-7 of the length
  CMD_BUFFER_START = 16,
};

// Frame kinds (header byte 4).
enum : BYTE { FRAME_REALTIME = 1, FRAME_BUFFERED = 16 };

// Scan modes of command 5.
enum : BYTE { SCAN_ONE = 0, SCAN_TWO = 1, SCAN_FOUR = 2 };

// The command-name table of the log: 24 entries, 17 to 23 empty. Any
// number outside the table gives the empty text.
constexpr int kCommandNames = 24;
const char* GetCommandName(int command);

// The 64-byte packet: "KAVO", the command, 0, parameters 1 to 5, zeros,
// "kavo".
void BuildCommandPacket(BYTE command, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5,
                        BYTE packet[kCommandSize]);
// A reply answers `command` when both magics are present, byte 4 is the
// command and byte 5 is 0; a reply of another length is none.
BOOL IsValidReply(const BYTE* reply, std::size_t length, BYTE command);

// The wait for the reply of a command that is answered: up to 20 attempts,
// each a pause of 20 ms and then a read of one 64-byte reply, until a reply
// answers the command. A stop during a pause, a failed read or a read of
// another length ends the wait at once; the reads of other replies are
// counted and go. `pause` waits (TRUE when the wait is to stop); `read`
// reads up to `size` bytes into `buffer` and says how many came (FALSE
// when the read failed).
constexpr int kReplyAttempts = 20;
constexpr int kReplyPauseMs = 20;
enum class EReplyWait { kAnswered, kStopped, kReadFailed, kWrongLength, kNoAnswer };
struct TReplyWait {
  EReplyWait result = EReplyWait::kNoAnswer;
  int nAttempt = 0;  // the attempt it ended at, 1 to 20
};
TReplyWait AwaitReply(BYTE command, const std::function<BOOL()>& pause,
                      const std::function<BOOL(BYTE* buffer, DWORD size, DWORD* got)>& read);

// One extended-communication packet's header fields, as they come.
struct TExtPacketHeader {
  BYTE nChannel;   // 1 to 4 in a well-formed frame
  BYTE nCount;     // bytes in the packet, 64 for a full one
  BYTE nSequence;
};

// The frame header. The fields at the odd offsets 17, 21 and 23 are read
// byte by byte (little-endian), never through an aligned access.
struct TFrameHeader {
  BYTE nKind;
  BYTE nTypes[4];        // type code plugged into CH1 to CH4, 0 none
  DWORD nWordCount;      // sample words in the data area
  WORD nTimerBytes;      // bytes of timer events; 0 or 0xFFFF none
  DWORD nLastTime;       // collector time of the last sample, microseconds
  TExtPacketHeader extA, extB;
};

// Valid when both magics are present and the kind is 1 or 16; the other
// fields are taken as they come. `frame` holds at least the 64 header bytes.
BOOL IsValidFrameHeader(const BYTE* frame);
// Reads the header fields (whether or not the header is valid).
void ReadFrameHeader(const BYTE* frame, TFrameHeader* header);

// A sample word: bits 15-4 the reading; bits 3-2 the channel in four-channel
// scan, bit 2 alone the first (0) or second (1) configured analog channel in
// two-channel scan, the first configured channel in one-channel scan.
inline unsigned GetSampleReading(WORD word) { return word >> 4; }
inline BYTE GetSampleChannel(WORD word, BYTE scanMode, BYTE firstChannel, BYTE secondChannel) {
  if (scanMode == SCAN_FOUR) return static_cast<BYTE>((word >> 2) & 3);
  if (scanMode == SCAN_TWO) return (word & 4) ? secondChannel : firstChannel;
  return firstChannel;
}

// Time of word k of n on the collector's 32-bit clock, T the last sample's:
// T - (n - 1) x period + k x period, in unsigned 32-bit arithmetic.
DWORD GetSampleTime32(DWORD lastTime, int count, int index, int period);

// The scan set-up of command 5 and the divider of command 6, from the rate
// and the analog channels in use (ascending channel numbers).
struct TScanSetup {
  int nRateRow;          // the rate's row of SampleRateTable
  BYTE nScanMode;        // SCAN_ONE, SCAN_TWO or SCAN_FOUR
  BYTE nFirstChannel;    // the first and second analog channel, 0 when none
  BYTE nSecondChannel;
  BYTE nDivider;
  int nPeriod;           // microseconds between two consecutive sample words
};
// The rate row is the first within 0.0001 of the rate; a rate that is no
// table rate takes the nearest row. With the row's scan flag 4 (rates up to
// 1000 points per second) all four channels are scanned with the row's
// divider; otherwise the scan mode follows the number of analog channels (0
// or 1: one, 2: two, 3 or 4: four) and the divider is
// (int)(100000 / (2^scan mode x rate) - 1), truncated toward zero, as a byte:
// 100000 points per second over four channels is (int)(-0.75) = 0, never 255.
TScanSetup ComputeScanSetup(double rate, const BYTE* analogChannels, int analogCount);
BYTE ComputeDivider(double rate, int analogCount);
// (divider + 1) x 10 microseconds.
inline int GetSamplePeriod(BYTE divider) { return (divider + 1) * 10; }
// Sample words per channel sample: 1, 2 or 4 by scan mode.
inline int GetScanFactor(BYTE scanMode) {
  return scanMode == SCAN_FOUR ? 4 : scanMode == SCAN_TWO ? 2 : 1;
}

// Command 4's packets: 12 data packets when any channel is an extended one,
// else 14; the analog packets are 4 fewer when any channel is a timer one.
struct TPacketLayout {
  BYTE nAnalogPackets;
  BYTE nDataPackets;
};
TPacketLayout ComputePacketLayout(BOOL anyExtended, BOOL anyTimer);

// Bytes of a buffered collection of `samplesPerChannel` samples:
// ((N x factor) / 448 + 2) x 960, integer division. Command 15 carries only
// its low 16 bits.
long long ComputeBufferLength(long long samplesPerChannel, BYTE scanMode);
// TRUE when the length fits the 16 bits command 15 carries.
inline BOOL BufferLengthFits(long long length) { return length >= 0 && length <= 0xFFFF; }
// Command 15's parameters: bits 0-7, bits 8-15, bits 0-7 again.
void GetBufferLengthParams(long long length, BYTE* p1, BYTE* p2, BYTE* p3);
// Poll interval of buffered collection in milliseconds:
// (divider + 1) x 448 / 100 + 1, at least 25.
int ComputePollInterval(BYTE divider);

// Unwraps the collector's 32-bit microsecond clock to 64 bits, one per
// connection (reset when a collector is opened). The first time read maps to
// 2^32 + t, so every time on the clock is positive (0 stays free for "no
// time", as buffered samples carry) and later than any raw 32-bit value.
// Each later time is placed at the signed 32-bit distance from the last one,
// so steps of up to about 35 minutes either way are followed.
class CCollectorClock {
 public:
  static constexpr std::int64_t kEpoch = std::int64_t{1} << 32;

  void Reset() { m_bStarted = false; }
  // Advances the clock to t and returns t on the 64-bit clock.
  std::int64_t Advance(DWORD t);
  // t placed relative to the clock's last time without advancing it (the
  // events of a frame are placed around its last-sample time).
  std::int64_t Place(DWORD t) const {
    return m_nLast64 + static_cast<std::int32_t>(t - m_nLast32);
  }
  BOOL IsStarted() const { return m_bStarted; }

 private:
  bool m_bStarted = false;
  DWORD m_nLast32 = 0;
  std::int64_t m_nLast64 = 0;
};

// What a decoded frame hands on, in the order the connection hands it to a
// handler: the timer events, extended packets A and B, then the sample words.
class IFrameSink {
 public:
  virtual ~IFrameSink() = default;
  // One sample word: the channel 0 to 3, its time (0 in buffered frames) and
  // the 12-bit reading.
  virtual void OnSample(BYTE channel, std::int64_t time, unsigned raw) = 0;
  // One timer event: channel 0 to 3, state nonzero for a blocked beam or a
  // sent pulse.
  virtual void OnTimerEvent(BYTE channel, std::int64_t time, int state) = 0;
  // One extended packet: the channel 0 to 3 (the header's 1 to 4 minus one),
  // the frame's last-sample time, and 1 to 64 bytes; a full packet of 64 is
  // handed on as 65 bytes with its sequence byte last. The bytes are valid
  // during the call only.
  virtual void OnExtPacket(BYTE channel, std::int64_t time, int count, const BYTE* bytes) = 0;
};

// The configured frame layout and scan of the connection.
struct TFrameFormat {
  BYTE nAnalogPackets = 8;
  BYTE nDataPackets = 12;
  BYTE nScanMode = SCAN_FOUR;
  BYTE nFirstChannel = 0;
  BYTE nSecondChannel = 0;
  int nPeriod = 1250;
};

// What the decoding of one frame found.
struct TDecodeResult {
  int nSamples = 0;        // sample words handed on
  int nTimerEvents = 0;    // timer events handed on
  int nExtPackets = 0;     // extended packets handed on
  int nDropped = 0;        // events and packets dropped as malformed
  BOOL bOverflow = FALSE;  // the header announced more words than the analog packets hold
};

// Decodes one valid 960-byte frame. Real-time frames (kind 1) advance the
// clock to the header's last-sample time and hand on the timer events, the
// extended packets (with 12 data packets) and the sample words with their
// times; buffered frames (kind 16) hand on every word of the analog packets
// with time 0 and nothing else. The frame bytes are never trusted as
// indexes: a timer event whose channel is not 0 to 3 and a partial event at
// the end of the announced bytes, and an extended packet whose channel is
// not 1 to 4 or whose count is above 64 are dropped (counted in nDropped);
// the event bytes are limited to the timer area and the word count to the
// analog packets. The frame is not modified.
TDecodeResult DecodeFrame(const BYTE* frame, const TFrameFormat& format, CCollectorClock& clock,
                          IFrameSink& sink);

}  // namespace collector
