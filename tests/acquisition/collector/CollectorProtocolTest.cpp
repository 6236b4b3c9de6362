/*
 * Checks the collector's wire format against hand-worked bytes and numbers: 64-byte command
 * packets and their replies, the header and payload of data frames, the arithmetic that sets up a
 * scan, and the decoding of whole frames. Input is built in memory, and the wait for a reply runs
 * on scripted callbacks, so no device takes part. Most tests walk a table of cases and print the
 * case's name or input on failure. In the frame tests FrameBuilder fills a frame, DecodeFrame
 * reads it with a TFrameFormat and a CCollectorClock, and Recorder keeps what the sink receives.
 * The clock carries state from one frame to the next, so frames must reach it in time order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "acquisition/collector/CollectorProtocol.h"

using namespace collector;

namespace {

// Turns a raw array into a vector so that EXPECT_EQ compares and prints the contents rather than
// two addresses.
std::vector<BYTE> Bytes(const BYTE* p, std::size_t n) { return std::vector<BYTE>(p, p + n); }

TEST(CollectorProtocol, CommandPacketBytes) {
  BYTE packet[kCommandSize];
  BuildCommandPacket(CMD_SAMPLE_RATE, 124, 0, 0, 0, 0, packet);
  // Seven leading bytes, 53 zeros and four closing bytes make 64. Byte 4 is the command, byte 5
  // stays zero and byte 6 holds the first parameter, 124 = 0x7C.
  std::vector<BYTE> expected = {0x4B, 0x41, 0x56, 0x4F, 0x06, 0x00, 0x7C};
  expected.insert(expected.end(), 53, 0);
  expected.insert(expected.end(), {0x6B, 0x61, 0x76, 0x6F});
  EXPECT_EQ(Bytes(packet, kCommandSize), expected);

  // Every parameter lands in its byte and nothing else changes.
  BuildCommandPacket(CMD_EXTENDED, 1, 2, 3, 4, 5, packet);
  expected[4] = 14;
  expected[6] = 1;
  // Inserting four bytes at index 7 makes the vector 68 long and pushes the zeros back, so the
  // erase below takes four zeros from index 11 to bring the closing magic back to byte 60.
  expected.insert(expected.begin() + 7, {2, 3, 4, 5});
  expected.erase(expected.begin() + 11, expected.begin() + 15);
  EXPECT_EQ(Bytes(packet, kCommandSize), expected);
}

TEST(CollectorProtocol, CommandNames) {
  EXPECT_STREQ(GetCommandName(0), "启动采集器");
  EXPECT_STREQ(GetCommandName(6), "设置采样频率");
  EXPECT_STREQ(GetCommandName(7), "启动采样（启动AD）");
  EXPECT_STREQ(GetCommandName(16), "启动定长缓冲区传输");
  for (int i = 0; i <= 16; ++i) EXPECT_STRNE(GetCommandName(i), "") << i;
  // Numbers outside 0 to 16, negative ones included, give an empty string and not a null pointer,
  // so a caller can print the result unchecked.
  for (int i : {17, 20, 23, 24, 255, -1}) EXPECT_STREQ(GetCommandName(i), "") << i;
}

// One reply that differs from a well-formed one in at most one byte or in its length, so a wrong
// verdict points at a single rule.
struct ReplyCase {
  const char* name;
  std::size_t offset;  // byte to change, or kReplySize for none
  BYTE value;
  std::size_t length;
  BOOL valid;
};

TEST(CollectorProtocol, ReplyCheck) {
  const ReplyCase cases[] = {
      {"well formed", kReplySize, 0, 64, TRUE},
      {"other command", 4, 7, 64, FALSE},
      {"byte 5 not zero", 5, 1, 64, FALSE},
      {"upper magic", 0, 'k', 64, FALSE},
      {"upper magic last byte", 3, 'o', 64, FALSE},
      {"lower magic", 60, 'K', 64, FALSE},
      {"lower magic last byte", 63, 0, 64, FALSE},
      {"rest not interpreted", 30, 0xEE, 64, TRUE},
      {"short", kReplySize, 0, 63, FALSE},
      {"long", kReplySize, 0, 65, FALSE},
  };
  for (const ReplyCase& c : cases) {
    // One byte longer than a reply, so that the case with length 65 still describes memory that
    // exists.
    BYTE reply[kReplySize + 1] = {};
    // A good reply has the same form as the command it answers, so the command builder also makes
    // the reply. The parameter 124 in byte 6 does not count against it.
    BuildCommandPacket(CMD_SAMPLE_RATE, 124, 0, 0, 0, 0, reply);
    if (c.offset < kReplySize) reply[c.offset] = c.value;
    EXPECT_EQ(IsValidReply(reply, c.length, CMD_SAMPLE_RATE), c.valid) << c.name;
  }
  // A null buffer is refused even when the length is right.
  EXPECT_FALSE(IsValidReply(nullptr, 64, 0));
}

// The wait for a reply over scripted reads: 'a' the answer, 'o' a reply to
// another command, 'f' a failed read, 's' a short read, 'x' a stop in the
// pause before the read.
TEST(CollectorProtocol, ReplyWait) {
  // The attempt number and the number of reads are held apart because a stop falls between them:
  // "ox" ends in attempt 2, but only one read has taken place.
  struct Case {
    const char* script;
    EReplyWait result;
    int attempt;
    int reads;
  };
  const Case cases[] = {
      {"a", EReplyWait::kAnswered, 1, 1},
      {"ooa", EReplyWait::kAnswered, 3, 3},
      {"of", EReplyWait::kReadFailed, 2, 2},
      {"s", EReplyWait::kWrongLength, 1, 1},
      {"ox", EReplyWait::kStopped, 2, 1},
      {"oooooooooooooooooooa", EReplyWait::kAnswered, 20, 20},
      {"oooooooooooooooooooooa", EReplyWait::kNoAnswer, 20, 20},
  };
  for (const Case& c : cases) {
    std::size_t step = 0;
    int reads = 0;
    const std::string script = c.script;
    const TReplyWait wait = AwaitReply(
        CMD_SAMPLE_RATE, [&] { return step < script.size() && script[step] == 'x'; },
        [&](BYTE* buffer, DWORD size, DWORD* got) {
          ++reads;
          // Past the end of the script each read gives a reply to another command, so a wait that
          // fails to stop by itself shows up as a wrong count and not as a read beyond the string.
          const char what = step < script.size() ? script[step] : 'o';
          ++step;
          // The buffer is filled even for a failed or short read. For 's' it holds the wrong
          // command as well, yet the expected result is kWrongLength, so the length is judged
          // before the content.
          BuildCommandPacket(what == 'a' ? CMD_SAMPLE_RATE : CMD_STARTUP, 0, 0, 0, 0, 0, buffer);
          *got = what == 's' ? size - 1 : size;
          return what == 'f' ? FALSE : TRUE;
        });
    EXPECT_EQ(wait.result, c.result) << c.script;
    EXPECT_EQ(wait.nAttempt, c.attempt) << c.script;
    EXPECT_EQ(reads, c.reads) << c.script;
  }
}

// A frame with both magics and the given kind, zero elsewhere.
std::vector<BYTE> MakeFrame(BYTE kind) {
  std::vector<BYTE> f(kFrameSize, 0);
  std::memcpy(f.data(), "KAVO", 4);
  std::memcpy(f.data() + 60, "kavo", 4);
  f[4] = kind;
  return f;
}

// Stores the value low byte first, one byte at a time, so the offset need not be a multiple of
// four.
void PutDword(std::vector<BYTE>& f, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void PutWord(std::vector<BYTE>& f, std::size_t at, WORD v) {
  f[at] = static_cast<BYTE>(v);
  f[at + 1] = static_cast<BYTE>(v >> 8);
}

TEST(CollectorProtocol, FrameValidity) {
  struct Case {
    const char* name;
    std::size_t offset;
    BYTE value;
    BOOL valid;
  };
  const Case cases[] = {
      {"real-time", 4, 1, TRUE},      {"buffered", 4, 16, TRUE},   {"kind 2", 4, 2, FALSE},
      {"kind 0", 4, 0, FALSE},        {"kind 17", 4, 17, FALSE},   {"upper magic", 1, 'a', FALSE},
      {"lower magic", 62, 'V', FALSE}, {"other bytes", 5, 0xFF, TRUE},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> f = MakeFrame(FRAME_REALTIME);
    // Changes one byte of a valid frame. For offset 4 this replaces the kind, of which only 1 and
    // 16 pass; the magics are case-sensitive, so 'a' in place of 'A' fails.
    f[c.offset] = c.value;
    EXPECT_EQ(IsValidFrameHeader(f.data()), c.valid) << c.name;
  }
}

TEST(CollectorProtocol, HeaderFieldsAtOddOffsets) {
  std::vector<BYTE> f = MakeFrame(FRAME_REALTIME);
  f[6] = 1, f[8] = 19, f[10] = 0, f[12] = 81;
  // The fields at 17, 21 and 23 are not aligned, so a plain struct laid over the buffer would miss
  // them. Each byte has its own value, which exposes a swapped order or a shifted offset.
  PutDword(f, 17, 0x04030201);
  PutWord(f, 21, 0x0605);
  // The top bit is set, so a reader that widens the bytes with their sign would give a different
  // number.
  PutDword(f, 23, 0xA0B0C0D0);
  f[44] = 2, f[48] = 64, f[50] = 7;
  f[52] = 3, f[56] = 10, f[58] = 8;
  TFrameHeader h;
  ReadFrameHeader(f.data(), &h);
  EXPECT_EQ(h.nKind, 1);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(std::vector<BYTE>(h.nTypes, h.nTypes + 4), (std::vector<BYTE>{1, 19, 0, 81}));
  EXPECT_EQ(h.nWordCount, 0x04030201u);
  EXPECT_EQ(h.nTimerBytes, 0x0605);
  EXPECT_EQ(h.nLastTime, 0xA0B0C0D0u);
  EXPECT_EQ(h.extA.nChannel, 2);
  EXPECT_EQ(h.extA.nCount, 64);
  EXPECT_EQ(h.extA.nSequence, 7);
  EXPECT_EQ(h.extB.nChannel, 3);
  EXPECT_EQ(h.extB.nCount, 10);
  EXPECT_EQ(h.extB.nSequence, 8);
}

// Expected setup for one rate and number of analog channels. The period is (divider + 1) * 10
// microseconds per word: divider 124 gives 1250.
struct ScanCase {
  double rate;
  int analog;
  int row;
  BYTE scan, divider;
  int period, pollInterval;
};

// From 200 points per second up the dividers follow 100000 / rate / channels scanned - 1, cut to
// an integer: 2500 with two channels gives 40 / 2 - 1 = 19. Three analog channels need the
// four-channel scan, hence 40 / 4 - 1 = 9. The poll interval is the time of 448 words in whole
// milliseconds plus one, at least 25: 448 * 1250 us is 560 ms, so 561, while 448 * 40 us would
// give 18 and becomes 25.
TEST(CollectorProtocol, DividerPeriodAndPoll) {
  const ScanCase cases[] = {
      // Scan flag 4: all four channels with the table's divider.
      {200, 1, 25, SCAN_FOUR, 124, 1250, 561},
      {10, 0, 20, SCAN_FOUR, 124, 1250, 561},
      {1000, 2, 27, SCAN_FOUR, 24, 250, 113},
      {2500, 0, 28, SCAN_ONE, 39, 400, 180},
      {2500, 1, 28, SCAN_ONE, 39, 400, 180},
      {2500, 2, 28, SCAN_TWO, 19, 200, 90},
      {2500, 3, 28, SCAN_FOUR, 9, 100, 45},
      {2500, 4, 28, SCAN_FOUR, 9, 100, 45},
      {12500, 1, 32, SCAN_ONE, 7, 80, 36},
      {25000, 1, 33, SCAN_ONE, 3, 40, 25},
      {50000, 2, 34, SCAN_TWO, 0, 10, 25},
      // (int)(-0.75) is 0: never a wrapped 255.
      {100000, 4, 35, SCAN_FOUR, 0, 10, 25},
      {100000, 1, 35, SCAN_ONE, 0, 10, 25},
      // Representation noise of a float rate still finds its row; a rate
      // that is no table rate takes the nearest.
      {static_cast<float>(0.1), 1, 10, SCAN_FOUR, 124, 1250, 561},
      {5001, 1, 30, SCAN_ONE, 19, 200, 90},
  };
  const BYTE channels[4] = {1, 2, 3, 0};
  for (const ScanCase& c : cases) {
    const TScanSetup s = ComputeScanSetup(c.rate, channels, c.analog);
    EXPECT_EQ(s.nRateRow, c.row) << c.rate << " " << c.analog;
    EXPECT_EQ(s.nScanMode, c.scan) << c.rate << " " << c.analog;
    EXPECT_EQ(s.nDivider, c.divider) << c.rate << " " << c.analog;
    // The divider on its own must agree with the one inside the full setup, so that the two ways
    // to get it cannot drift apart.
    EXPECT_EQ(ComputeDivider(c.rate, c.analog), c.divider) << c.rate << " " << c.analog;
    EXPECT_EQ(s.nPeriod, c.period) << c.rate << " " << c.analog;
    EXPECT_EQ(ComputePollInterval(s.nDivider), c.pollInterval) << c.rate << " " << c.analog;
    // Channel slots beyond the configured number read 0, even though the array holds other values
    // there.
    EXPECT_EQ(s.nFirstChannel, c.analog > 0 ? 1 : 0);
    EXPECT_EQ(s.nSecondChannel, c.analog > 1 ? 2 : 0);
  }
  // Four-channel scan at 200 points per second: each channel every 5 ms.
  EXPECT_EQ(GetSamplePeriod(124) * GetScanFactor(SCAN_FOUR), 5000);
}

// Extended packets take two packets from both counts, and the timer area takes four from the
// analog count only. With both on, 14 - 2 - 4 = 8 analog packets remain out of 14 - 2 = 12 data
// packets.
TEST(CollectorProtocol, PacketLayout) {
  const std::tuple<BOOL, BOOL, int, int> cases[] = {
      {FALSE, FALSE, 14, 14}, {FALSE, TRUE, 10, 14}, {TRUE, FALSE, 12, 12}, {TRUE, TRUE, 8, 12}};
  for (const auto& [ext, timer, analog, data] : cases) {
    const TPacketLayout l = ComputePacketLayout(ext, timer);
    EXPECT_EQ(l.nAnalogPackets, analog);
    EXPECT_EQ(l.nDataPackets, data);
  }
}

TEST(CollectorProtocol, SampleTimes32) {
  // The frame's time belongs to its last word, and word k lies (count - 1 - k) periods earlier:
  // for k = 0 that is 1000000 - 3 * 1250 = 996250.
  const DWORD expected[] = {996250, 997500, 998750, 1000000};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(GetSampleTime32(1000000, 4, k, 1250), expected[k]);
  // Unsigned arithmetic: the first words of a frame lie before the wrap.
  EXPECT_EQ(GetSampleTime32(1000, 4, 0, 1250), 0xFFFFFFFFu - 2750 + 1);
}

struct BufferCase {
  long long samples;
  BYTE scan;
  long long length;
  BYTE p1, p2, p3;
  BOOL fits;
};

// The length is two frames more than the whole frames the words fill, at 448 words and 960 bytes
// each. 1000 samples on four channels are 4000 words, which fill 8 frames, so 10 * 960 = 9600 =
// 0x2580. The parameters carry the low byte, the next byte and the low byte again: 0x80, 0x25,
// 0x80.
TEST(CollectorProtocol, BufferLength) {
  const BufferCase cases[] = {
      {1000, SCAN_FOUR, 10 * 960, 0x80, 0x25, 0x80, TRUE},
      {1000, SCAN_ONE, 4 * 960, 0x00, 0x0F, 0x00, TRUE},
      {1000, SCAN_TWO, 6 * 960, 0x80, 0x16, 0x80, TRUE},
      {0, SCAN_ONE, 2 * 960, 0x80, 0x07, 0x80, TRUE},
      // Three analog channels at 5000 points per second for 2 s: the length
      // is 0x015540, whose bit 16 the command cannot carry.
      {5000 * 2 + 1, SCAN_FOUR, 91 * 960, 0x40, 0x55, 0x40, FALSE},
      // The largest length that still fits: 68 frames.
      {(66 * 448) / 4, SCAN_FOUR, 68 * 960, 0x00, 0xFF, 0x00, TRUE},
      {(67 * 448) / 4, SCAN_FOUR, 69 * 960, 0xC0, 0x02, 0xC0, FALSE},
  };
  for (const BufferCase& c : cases) {
    const long long length = ComputeBufferLength(c.samples, c.scan);
    EXPECT_EQ(length, c.length) << c.samples;
    BYTE p1, p2, p3;
    GetBufferLengthParams(length, &p1, &p2, &p3);
    EXPECT_EQ(std::make_tuple(p1, p2, p3), std::make_tuple(c.p1, c.p2, c.p3)) << c.samples;
    // 68 frames are 65280 = 0xFF00 and still fit in 16 bits; 69 are 66240 = 0x102C0 and do not.
    // The parameters are produced in both cases, so a caller has to ask for the fit separately.
    EXPECT_EQ(BufferLengthFits(length), c.fits) << c.samples;
  }
}

// The reading is the upper 12 bits, and bits 2 and 3 tell the channel. A four-channel scan uses
// both bits, a two-channel scan only bit 2 to pick the first or second configured channel, and a
// one-channel scan neither. So 0x0018 is channel 2 in a two-channel scan because bit 2 is clear,
// and 0x001C is channel 3.
TEST(CollectorProtocol, SampleWordChannels) {
  struct Case {
    WORD word;
    BYTE scan;
    BYTE channel;
    unsigned raw;
  };
  // First configured analog channel 2, second 3.
  const Case cases[] = {
      {0xFFF0, SCAN_FOUR, 0, 4095}, {0x0014, SCAN_FOUR, 1, 1},  {0x0018, SCAN_FOUR, 2, 1},
      {0x800F, SCAN_FOUR, 3, 2048}, {0x0010, SCAN_TWO, 2, 1},   {0x0014, SCAN_TWO, 3, 1},
      {0x001C, SCAN_TWO, 3, 1},     {0x0018, SCAN_TWO, 2, 1},   {0x123C, SCAN_ONE, 2, 0x123},
      {0x0003, SCAN_ONE, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSampleChannel(c.word, c.scan, 2, 3), c.channel) << std::hex << c.word;
    EXPECT_EQ(GetSampleReading(c.word), c.raw) << std::hex << c.word;
  }
}

TEST(CollectorProtocol, ClockUnwrapsAcrossTheWrap) {
  CCollectorClock clock;
  EXPECT_FALSE(clock.IsStarted());
  const std::int64_t start = clock.Advance(0xFFFFF000u);
  EXPECT_EQ(start, CCollectorClock::kEpoch + 0xFFFFF000ll);
  // The raw value falls from 0xFFFFF000 to 0x1000, which counts as 0x1000 up to the wrap and
  // 0x1000 after it.
  EXPECT_EQ(clock.Advance(0x00001000u) - start, 0x2000);
  // Placing an earlier time does not move the clock.
  EXPECT_EQ(clock.Place(0xFFFFFF00u) - start, 0xF00);
  EXPECT_EQ(clock.Advance(0x00002000u) - start, 0x3000);
  // Two hours of 25 ms frames: the clock keeps counting past two wraps.
  std::int64_t t = clock.Advance(0x00002000u);
  DWORD raw = 0x00002000u;
  // 288000 steps of 25 ms add 7.2e9 microseconds. That is more than 2^32, about 4.29e9, so the raw
  // value wraps once more here after the wrap at the start of the test.
  for (int i = 0; i < 2 * 3600 * 40; ++i) {
    raw += 25000;
    const std::int64_t next = clock.Advance(raw);
    // Stops at the first wrong step, since one slip could otherwise repeat its message for
    // thousands of steps.
    ASSERT_EQ(next - t, 25000);
    t = next;
  }
  EXPECT_EQ(t - start, 0x3000 + 7200ll * 1000000);
  // After a reset the earlier position is forgotten, so a small raw value counts from the epoch
  // and is not taken for another wrap.
  clock.Reset();
  EXPECT_EQ(clock.Advance(5), CCollectorClock::kEpoch + 5);
}

// Records everything a frame hands on.
struct Recorder : IFrameSink {
  struct Sample {
    BYTE channel;
    std::int64_t time;
    unsigned raw;
    bool operator==(const Sample&) const = default;
  };
  struct Event {
    BYTE channel;
    std::int64_t time;
    int state;
    bool operator==(const Event&) const = default;
  };
  struct Packet {
    BYTE channel;
    std::int64_t time;
    std::vector<BYTE> bytes;
    bool operator==(const Packet&) const = default;
  };
  std::vector<Sample> samples;
  std::vector<Event> events;
  std::vector<Packet> packets;
  std::vector<char> order;  // 's', 'e', 'x'
  void OnSample(BYTE c, std::int64_t t, unsigned raw) override {
    samples.push_back({c, t, raw});
    // A run of samples leaves a single 's', so the order shows the sequence of groups and not one
    // entry per word.
    if (order.empty() || order.back() != 's') order.push_back('s');
  }
  void OnTimerEvent(BYTE c, std::int64_t t, int s) override {
    events.push_back({c, t, s});
    order.push_back('e');
  }
  void OnExtPacket(BYTE c, std::int64_t t, int n, const BYTE* b) override {
    // Copies the bytes, because the pointer may not outlive the call.
    packets.push_back({c, t, std::vector<BYTE>(b, b + n)});
    order.push_back('x');
  }
};

// A real-time frame in the 8 analog / 12 data packet layout.
struct FrameBuilder {
  std::vector<BYTE> f = MakeFrame(FRAME_REALTIME);
  int words = 0;
  std::size_t eventBytes = 0;
  void Word(BYTE channel, unsigned raw) {
    // Packs the reading into the upper 12 bits and the channel into bits 2 and 3, the form that a
    // four-channel scan reads.
    PutWord(f, 64 + 2 * words++, static_cast<WORD>(raw << 4 | channel << 2));
    PutDword(f, 17, words);
  }
  void Event(DWORD time, BYTE channel, BYTE state) {
    // Each event takes 8 bytes: four of time, then channel and state. The last two stay zero.
    const std::size_t at = 64 + 8 * 64 + eventBytes;
    PutDword(f, at, time);
    f[at + 4] = channel;
    f[at + 5] = state;
    eventBytes += 8;
    PutWord(f, 21, static_cast<WORD>(eventBytes));
  }
  void Ext(int which, BYTE channel, BYTE count, BYTE sequence) {
    // The count goes into the header as given, while at most 64 payload bytes are written, so a
    // count that is too large cannot spill over into the next packet.
    const std::size_t hdr = which == 0 ? 44 : 52, at = which == 0 ? 832 : 896;
    f[hdr] = channel, f[hdr + 4] = count, f[hdr + 6] = sequence;
    for (int i = 0; i < count && i < 64; ++i) f[at + i] = static_cast<BYTE>(which * 100 + i);
  }
};

// Gives the same byte pattern that FrameBuilder::Ext writes, for comparison with the packets
// received.
std::vector<BYTE> ExtBytes(int which, int count) {
  std::vector<BYTE> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<BYTE>(which * 100 + i));
  return v;
}

// The format uses a four-channel scan and 1250 us per word, so four words span 3750 us. The
// configured channels keep their defaults; a test with a two-channel scan must set them itself.
TFrameFormat Layout(BYTE analog, BYTE data) {
  TFrameFormat fmt;
  fmt.nAnalogPackets = analog;
  fmt.nDataPackets = data;
  fmt.nScanMode = SCAN_FOUR;
  fmt.nPeriod = 1250;
  return fmt;
}

TEST(FrameDecoder, RealTimeFrameInOrderWithTimes) {
  FrameBuilder b;
  for (int k = 0; k < 4; ++k) b.Word(static_cast<BYTE>(k), 1000 + k);
  PutDword(b.f, 23, 1000000);
  b.Event(990000, 1, 1);
  b.Event(995000, 1, 0);
  b.Ext(0, 2, 64, 0x55);
  b.Ext(1, 4, 10, 0x66);
  const std::vector<BYTE> before = b.f;

  CCollectorClock clock;
  Recorder r;
  const TDecodeResult res = DecodeFrame(b.f.data(), Layout(8, 12), clock, r);
  // The first frame starts the clock, so its full time is the epoch plus the raw 32-bit time.
  const std::int64_t T = CCollectorClock::kEpoch + 1000000;
  EXPECT_EQ(r.samples, (std::vector<Recorder::Sample>{{0, T - 3750, 1000},
                                                      {1, T - 2500, 1001},
                                                      {2, T - 1250, 1002},
                                                      {3, T, 1003}}));
  EXPECT_EQ(r.events, (std::vector<Recorder::Event>{{1, T - 10000, 1}, {1, T - 5000, 0}}));
  std::vector<BYTE> full = ExtBytes(0, 64);
  // A full packet of 64 bytes has its sequence byte added as the 65th, while the packet of 10
  // bytes arrives without one. Channels 2 and 4 in the frame become 1 and 3 in the sink, and both
  // packets carry the frame's time.
  full.push_back(0x55);
  EXPECT_EQ(r.packets,
            (std::vector<Recorder::Packet>{{1, T, full}, {3, T, ExtBytes(1, 10)}}));
  // Timer events come first, then extended packets, then samples, although the samples lie first
  // in the frame.
  EXPECT_EQ(r.order, (std::vector<char>{'e', 'e', 'x', 'x', 's'}));
  EXPECT_EQ(res.nSamples, 4);
  EXPECT_EQ(res.nTimerEvents, 2);
  EXPECT_EQ(res.nExtPackets, 2);
  EXPECT_EQ(res.nDropped, 0);
  EXPECT_FALSE(res.bOverflow);
  EXPECT_EQ(b.f, before);  // the sequence byte went into a copy
}

TEST(FrameDecoder, MalformedEventsAndPacketsAreDropped) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*build)(FrameBuilder&);
    int events, packets, dropped;
  };
  const Case cases[] = {
      {"event channel 4", [](FrameBuilder& b) { b.Event(1, 4, 1), b.Event(2, 0, 1); }, 1, 0, 1},
      {"event channel 255", [](FrameBuilder& b) { b.Event(1, 255, 1); }, 0, 0, 1},
      {"partial event",
       [](FrameBuilder& b) {
         b.Event(1, 0, 1);
         // 13 bytes hold one whole event of 8; the 5 left over count as one dropped item.
         PutWord(b.f, 21, 13);
       },
       1, 0, 1},
      {"event bytes beyond the timer area",
       [](FrameBuilder& b) {
         for (int i = 0; i < 32; ++i) b.Event(i, 2, 1);
         // The announced length is cut to the 4 * 64 = 256 bytes of the timer area, which is 32
         // events. The excess does not count as dropped, unlike a partial event, and 0xFFFF in
         // this field stands for no events at all.
         PutWord(b.f, 21, 0x7FF0);
       },
       32, 0, 0},
      {"no events: 0xFFFF", [](FrameBuilder& b) { b.Event(1, 0, 1), PutWord(b.f, 21, 0xFFFF); },
       0, 0, 0},
      {"packet channel 0", [](FrameBuilder& b) { b.Ext(0, 0, 5, 0); }, 0, 0, 1},
      {"packet channel 5", [](FrameBuilder& b) { b.Ext(1, 5, 5, 0); }, 0, 0, 1},
      {"packet count 65", [](FrameBuilder& b) { b.Ext(0, 1, 64, 0), b.f[48] = 65; }, 0, 0, 1},
      {"packet count 255 beside a good one",
       [](FrameBuilder& b) { b.Ext(0, 1, 64, 0), b.f[48] = 255, b.Ext(1, 1, 3, 0); }, 0, 1, 1},
      {"empty packet", [](FrameBuilder& b) { b.Ext(0, 9, 0, 0); }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FrameBuilder b;
    // One good sample goes into each frame, to show that bad events or packets do not hold back
    // the analog data.
    b.Word(0, 1);
    c.build(b);
    CCollectorClock clock;
    Recorder r;
    const TDecodeResult res = DecodeFrame(b.f.data(), Layout(8, 12), clock, r);
    EXPECT_EQ(res.nTimerEvents, c.events) << c.name;
    EXPECT_EQ(static_cast<int>(r.events.size()), c.events) << c.name;
    EXPECT_EQ(res.nExtPackets, c.packets) << c.name;
    EXPECT_EQ(res.nDropped, c.dropped) << c.name;
    for (const auto& e : r.events) EXPECT_LE(e.channel, 3) << c.name;
    for (const auto& p : r.packets) EXPECT_LE(p.channel, 3) << c.name;
    EXPECT_EQ(r.samples.size(), 1u) << c.name;
  }
}

TEST(FrameDecoder, LayoutDecidesWhatIsRead) {
  // 14 data packets: no extended packets, the last packets are sample words.
  FrameBuilder b;
  b.Ext(0, 1, 10, 0);
  PutDword(b.f, 17, 448);
  CCollectorClock clock;
  Recorder r;
  // With equal analog and data counts there is no room for a timer area, and 14 * 32 = 448 words
  // fill the whole payload. The extended header set above is then ignored.
  TDecodeResult res = DecodeFrame(b.f.data(), Layout(14, 14), clock, r);
  EXPECT_EQ(res.nSamples, 448);
  EXPECT_TRUE(r.packets.empty());
  EXPECT_TRUE(r.events.empty());  // no timer area

  // More words announced than the analog packets hold: limited, overflow.
  PutDword(b.f, 17, 1000);
  Recorder r2;
  res = DecodeFrame(b.f.data(), Layout(10, 14), clock, r2);
  // Ten analog packets hold 10 * 32 = 320 words, so 320 of the 1000 are handed on, and their times
  // span 319 periods.
  EXPECT_EQ(res.nSamples, 320);
  EXPECT_TRUE(res.bOverflow);
  EXPECT_EQ(r2.samples.back().time - r2.samples.front().time, 319 * 1250);

  // A word count of 0 hands on nothing but still advances the clock.
  PutDword(b.f, 17, 0);
  PutDword(b.f, 23, 77);
  Recorder r3;
  res = DecodeFrame(b.f.data(), Layout(14, 14), clock, r3);
  EXPECT_EQ(res.nSamples, 0);
  EXPECT_TRUE(r3.samples.empty());
}

TEST(FrameDecoder, BufferedFrameHandsOnEveryWordWithoutTime) {
  std::vector<BYTE> f = MakeFrame(FRAME_BUFFERED);
  // The 4 sets bit 2, so a two-channel scan gives each word to the second configured channel, here
  // 2. The reading is the word's index, which shows a lost or misplaced word.
  for (int k = 0; k < 448; ++k) PutWord(f, 64 + 2 * k, static_cast<WORD>((k & 0xFFF) << 4 | 4));
  PutDword(f, 17, 3);          // ignored
  PutWord(f, 21, 8);           // ignored
  f[44] = 1, f[48] = 3;        // ignored
  TFrameFormat fmt = Layout(14, 14);
  fmt.nScanMode = SCAN_TWO;
  fmt.nFirstChannel = 0, fmt.nSecondChannel = 2;
  CCollectorClock clock;
  Recorder r;
  const TDecodeResult res = DecodeFrame(f.data(), fmt, clock, r);
  ASSERT_EQ(res.nSamples, 448);
  ASSERT_EQ(r.samples.size(), 448u);
  for (int k = 0; k < 448; ++k) {
    // Buffered samples carry time 0, and the clock stays unstarted, so a sink must not take this
    // for a real time.
    EXPECT_EQ(r.samples[k].time, 0);
    EXPECT_EQ(r.samples[k].channel, 2);
    EXPECT_EQ(r.samples[k].raw, static_cast<unsigned>(k));
  }
  EXPECT_TRUE(r.events.empty());
  EXPECT_TRUE(r.packets.empty());
  EXPECT_FALSE(clock.IsStarted());
}

// The contents are otherwise usable, so the kind byte alone must hold back the words and the event
// and leave the clock untouched.
TEST(FrameDecoder, FrameOfAnotherKindHandsOnNothing) {
  FrameBuilder b;
  b.Word(0, 1);
  b.Event(5, 0, 1);
  b.f[4] = 2;
  CCollectorClock clock;
  Recorder r;
  const TDecodeResult res = DecodeFrame(b.f.data(), Layout(8, 12), clock, r);
  EXPECT_EQ(res.nSamples + res.nTimerEvents + res.nExtPackets, 0);
  EXPECT_TRUE(r.order.empty());
  EXPECT_FALSE(clock.IsStarted());
}

TEST(FrameDecoder, TimesRunOnAcrossTheCollectorsWrap) {
  // Frames of 4 words at 1250 us, 25 ms apart, starting 2 s before the wrap.
  CCollectorClock clock;
  // Frame 80 ends exactly at 0xFFFFFFFF, since 80 * 25000 = 2000000; frame 81 then ends at raw
  // time 24999.
  DWORD last = 0xFFFFFFFFu - 2000000;
  std::int64_t previous = 0;
  for (int i = 0; i < 200; ++i, last += 25000) {
    FrameBuilder b;
    for (int k = 0; k < 4; ++k) b.Word(static_cast<BYTE>(k), 1);
    PutDword(b.f, 23, last);
    // Builder and recorder are new for each frame while the clock lives outside the loop, so only
    // the clock can link the times.
    Recorder r;
    DecodeFrame(b.f.data(), Layout(8, 12), clock, r);
    for (const auto& s : r.samples) {
      ASSERT_GT(s.time, previous) << i;
      previous = s.time;
    }
  }
  // The last word carries its frame's own time, so the final sample lies 199 frame steps after the
  // end of the first frame, with no jump at the wrap.
  EXPECT_EQ(previous - (CCollectorClock::kEpoch + 0xFFFFFFFFll - 2000000), 199 * 25000);
}

}  // namespace
