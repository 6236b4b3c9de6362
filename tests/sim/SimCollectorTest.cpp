// The simulated collector on the simulated bus, reached through the Kavo610
// driver. Frames are decoded here from the protocol's byte offsets, not by
// the program's decoder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "drivers/common/CollectorDrivers.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/kernel/IoManager.h"
#include "sim/collector/SimCollector.h"
#include "sim/collector/SimSensors.h"

namespace {

DWORD Get32(const std::vector<BYTE>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}
WORD Get16(const std::vector<BYTE>& b, std::size_t at) {
  return static_cast<WORD>(b[at] | b[at + 1] << 8);
}

struct Sample {
  int channel;
  int value;
  DWORD time;
};
struct Event {
  DWORD time;
  int channel;
  int state;
};
struct Ext {
  int channel;  // 1 to 4
  int count;
  int sequence;
  std::vector<BYTE> bytes;
};
struct Frame {
  bool valid = false;
  int kind = 0;
  BYTE types[4] = {};
  DWORD words = 0;
  WORD eventBytes = 0;
  DWORD lastTime = 0;
  std::vector<Sample> samples;
  std::vector<Event> events;
  std::vector<Ext> ext;
};

// Decodes a 960-byte frame with A analog and D data packets, scan mode and
// the analog channels, and the sample period.
Frame Decode(const std::vector<BYTE>& f, int A, int D, int scan, int first, int second,
             DWORD period) {
  Frame r;
  if (f.size() != 960) return r;
  r.kind = f[4];
  r.valid = std::memcmp(f.data(), "KAVO", 4) == 0 && std::memcmp(f.data() + 60, "kavo", 4) == 0 &&
            (r.kind == 1 || r.kind == 16);
  for (int i = 0; i < 4; ++i) r.types[i] = f[6 + 2 * i];
  r.words = Get32(f, 17);
  r.eventBytes = Get16(f, 21);
  r.lastTime = Get32(f, 23);
  const DWORD n = r.kind == 16 ? 32u * A : std::min<DWORD>(r.words, 32u * A);
  for (DWORD k = 0; k < n; ++k) {
    const WORD w = Get16(f, 64 + 2 * k);
    int ch = first;
    if (scan == 2) ch = (w >> 2) & 3;
    if (scan == 1) ch = (w >> 2) & 1 ? second : first;
    const DWORD t = r.kind == 16 ? 0 : r.lastTime - (n - 1) * period + k * period;
    r.samples.push_back(Sample{ch, w >> 4, t});
  }
  if (r.eventBytes != 0 && r.eventBytes != 0xFFFF) {
    const std::size_t room = 64u * (D - A);
    for (std::size_t at = 0; at + 8 <= std::min<std::size_t>(r.eventBytes, room); at += 8) {
      const std::size_t p = 64 + 64u * A + at;
      r.events.push_back(Event{Get32(f, p), f[p + 4], f[p + 5]});
    }
  }
  if (D == 12) {
    for (int slot = 0; slot < 2; ++slot) {
      const std::size_t h = slot ? 52 : 44, d = slot ? 896 : 832;
      if (f[h + 4] == 0) continue;
      r.ext.push_back(Ext{f[h], f[h + 4], f[h + 6],
                          std::vector<BYTE>(f.begin() + d, f.begin() + d + f[h + 4])});
    }
  }
  return r;
}

class SimCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseStepped(5'000'000);
    RegisterCollectorDrivers();
    rig = CSimCollectorRig::Plug();
    auto paths = IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(IoCreateFile(paths[0], FILE_READ_DATA_ACCESS | FILE_WRITE_DATA_ACCESS,
                           FILE_SHARE_READ_ACCESS | FILE_SHARE_WRITE_ACCESS, file),
              STATUS_SUCCESS);
  }
  void TearDown() override {
    if (file) IoCloseFile(file);
    file.reset();
    rig.Unplug();
    rig = {};
    EXPECT_TRUE(PnpDevices().empty());
    ClockUseWall();
  }

  NTSTATUS Write(int cmd, BYTE p1 = 0, BYTE p2 = 0, BYTE p3 = 0, BYTE p4 = 0, BYTE p5 = 0) {
    std::vector<BYTE> p(64, 0);
    std::memcpy(p.data(), "KAVO", 4);
    p[4] = static_cast<BYTE>(cmd);
    p[6] = p1, p[7] = p2, p[8] = p3, p[9] = p4, p[10] = p5;
    std::memcpy(p.data() + 60, "kavo", 4);
    return WriteRaw(p);
  }
  NTSTATUS WriteRaw(const std::vector<BYTE>& p) {
    ULONG n = 0;
    return IoWriteFile(file, p.data(), static_cast<ULONG>(p.size()), n);
  }
  std::vector<BYTE> Read(ULONG length, NTSTATUS* status = nullptr) {
    std::vector<BYTE> b(length);
    ULONG n = 0;
    const NTSTATUS s = IoReadFile(file, b.data(), length, n);
    if (status) *status = s;
    b.resize(n);
    return b;
  }
  static bool ValidReply(const std::vector<BYTE>& r, int cmd) {
    return r.size() == 64 && std::memcmp(r.data(), "KAVO", 4) == 0 &&
           std::memcmp(r.data() + 60, "kavo", 4) == 0 && r[4] == cmd && r[5] == 0;
  }
  // Command and its reply.
  bool Command(int cmd, BYTE p1 = 0, BYTE p2 = 0, BYTE p3 = 0, BYTE p4 = 0) {
    if (Write(cmd, p1, p2, p3, p4) != STATUS_SUCCESS) return false;
    return ValidReply(Read(64), cmd);
  }
  // The configuration sequence the connection sends for four analog
  // channels at 200 points per second.
  void ConfigureFourChannels(int A = 14, int D = 14) {
    ASSERT_TRUE(Command(0));
    ASSERT_TRUE(Command(5, 2, 0, 0));
    ASSERT_TRUE(Command(6, 124));
    ASSERT_TRUE(Command(7));
    ASSERT_TRUE(Command(4, static_cast<BYTE>(A), static_cast<BYTE>(D), 14));
    ASSERT_TRUE(Command(13, 1));
    for (int ch = 0; ch < 4; ++ch) ASSERT_TRUE(Command(14, static_cast<BYTE>(ch), 1, 1));
  }
  Frame NextFrame(int A = 14, int D = 14, int scan = 2, int first = 0, int second = 0) {
    std::vector<BYTE> f = Read(960);
    return Decode(f, A, D, scan, first, second, rig.collector->PeriodUs());
  }

  CSimCollectorRig rig;
  std::shared_ptr<KFileObject> file;
};

TEST(SimSignalTest, ScriptHoldsItsLastValueAndCycleStartsAgain) {
  const CSimSignal script = CSimSignal::MakeScript({7, 8, 9});
  const CSimSignal cycle = CSimSignal::MakeCycle({7, 8, 9});
  std::vector<int> s, c;
  for (ULONGLONG i = 0; i < 7; ++i) {
    s.push_back(script.ValueAt(0, i));
    c.push_back(cycle.ValueAt(0, i));
  }
  EXPECT_EQ(s, (std::vector<int>{7, 8, 9, 9, 9, 9, 9}));
  EXPECT_EQ(c, (std::vector<int>{7, 8, 9, 7, 8, 9, 7}));
  EXPECT_EQ(cycle.ValueAt(0, 3000000001ULL), 8);
  EXPECT_EQ(CSimSignal::MakeCycle({}).ValueAt(0, 5), 0);
}

TEST_F(SimCollectorTest, ConfigurationAndRealTimeFramesCarryTheSignals) {
  rig.collector->SetClockUs(0xFFFFFFFFu - 30000);  // the second frame crosses the wrap
  const BYTE types[4] = {13, 1, 0, 21};
  for (int ch = 0; ch < 4; ++ch) rig.collector->PlugSensor(ch, types[ch]);
  rig.collector->SetSignal(0, CSimSignal::MakeConstant(100));
  rig.collector->SetSignal(1, CSimSignal::MakeRamp(0, 1000));  // +5 every 5 ms
  rig.collector->SetSignal(2, CSimSignal::MakeScript({7, 8, 9}));
  rig.collector->SetSignal(3, CSimSignal::MakeConstant(4095));
  ConfigureFourChannels();
  const DWORD clockAtStart = rig.collector->ClockUs();
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  // The start of streaming: header and data area read apart.
  std::vector<BYTE> first = Read(64);
  std::vector<BYTE> rest = Read(896);
  first.insert(first.end(), rest.begin(), rest.end());
  Frame f1 = Decode(first, 14, 14, 2, 0, 0, 1250);
  Frame f2 = NextFrame();
  EXPECT_EQ(rig.collector->PeriodUs(), 1250u);
  for (const Frame* f : {&f1, &f2}) {
    ASSERT_TRUE(f->valid);
    EXPECT_EQ(f->kind, 1);
    EXPECT_EQ(std::vector<BYTE>(f->types, f->types + 4), std::vector<BYTE>(types, types + 4));
    EXPECT_EQ(f->words, 16u) << "20 ms of words at 1250 us";
    EXPECT_EQ(f->eventBytes, 0xFFFF) << "no timer channel";
  }
  EXPECT_EQ(f1.lastTime, clockAtStart + 20000);
  EXPECT_EQ(f2.lastTime, static_cast<DWORD>(f1.lastTime + 20000));
  EXPECT_LT(f2.lastTime, f1.lastTime) << "crossed the 32-bit wrap";
  // Word times continue across frames and the wrap.
  EXPECT_EQ(f2.samples.front().time, static_cast<DWORD>(f1.samples.back().time + 1250));
  std::vector<Sample> ramp;
  std::vector<int> script;
  for (const Frame* f : {&f1, &f2}) {
    for (std::size_t k = 0; k < f->samples.size(); ++k) {
      const Sample& s = f->samples[k];
      EXPECT_EQ(s.channel, static_cast<int>(k % 4));
      if (s.channel == 0) {
        EXPECT_EQ(s.value, 100);
      }
      if (s.channel == 1) ramp.push_back(s);
      if (s.channel == 2) script.push_back(s.value);
      if (s.channel == 3) {
        EXPECT_EQ(s.value, 4095);
      }
    }
  }
  ASSERT_EQ(ramp.size(), 8u);
  // The ramp read at each word's reconstructed time: 1000 per second since
  // the stream started.
  for (const Sample& s : ramp) {
    const DWORD since = s.time - clockAtStart;
    EXPECT_EQ(s.value, static_cast<int>(std::lround(since * 1e-3))) << since;
  }
  EXPECT_EQ(ramp[1].value - ramp[0].value, 5);
  EXPECT_EQ(script, (std::vector<int>{7, 8, 9, 9, 9, 9, 9, 9}));
  EXPECT_TRUE(rig.collector->Violations().empty());
  EXPECT_EQ(rig.collector->Commands(),
            (std::vector<int>{0, 5, 6, 7, 4, 13, 14, 14, 14, 14, 1}));
}

TEST_F(SimCollectorTest, TwoChannelScanMarksTheSecondChannelInBit2) {
  rig.collector->SetSignal(1, CSimSignal::MakeConstant(111));
  rig.collector->SetSignal(3, CSimSignal::MakeConstant(333));
  ASSERT_TRUE(Command(0));
  ASSERT_TRUE(Command(5, 1, 1, 3));
  ASSERT_TRUE(Command(6, 124));
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  Frame f = NextFrame(14, 14, 1, 1, 3);
  ASSERT_FALSE(f.samples.empty());
  for (std::size_t k = 0; k < f.samples.size(); ++k) {
    EXPECT_EQ(f.samples[k].channel, k % 2 ? 3 : 1);
    EXPECT_EQ(f.samples[k].value, k % 2 ? 333 : 111);
  }
}

TEST_F(SimCollectorTest, SensorsPluggedAndUnpluggedWhileStreaming) {
  rig.collector->PlugSensor(0, 13);
  ConfigureFourChannels();
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  EXPECT_EQ(NextFrame().types[1], 0);
  rig.collector->PlugSensor(1, 5);
  rig.collector->UnplugSensor(0);
  Frame f = NextFrame();
  EXPECT_EQ(f.types[0], 0);
  EXPECT_EQ(f.types[1], 5);
}

TEST_F(SimCollectorTest, TimerEventsOfTimerChannels) {
  ConfigureFourChannels(10, 14);
  ASSERT_TRUE(Command(9, 0, 1, 0, 0));
  const DWORD now = rig.collector->ClockUs();
  rig.collector->AddTimerEvent(1, now + 3000, 1);
  rig.collector->AddTimerEvent(1, now + 9000, 0);
  rig.collector->AddTimerEvent(2, now + 4000, 1);  // not a timer channel: dropped
  rig.collector->AddTimerEvent(1, now + 30000, 1);
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  std::vector<Frame> frames;
  while (rig.collector->ClockUs() - now < 60000 && frames.size() < 20) frames.push_back(NextFrame(10, 14));
  std::vector<Event> events;
  for (const Frame& f : frames) events.insert(events.end(), f.events.begin(), f.events.end());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].time, now + 3000);
  EXPECT_EQ(events[0].channel, 1);
  EXPECT_EQ(events[0].state, 1);
  EXPECT_EQ(events[1].time, now + 9000);
  EXPECT_EQ(events[1].state, 0);
  EXPECT_EQ(events[2].time, now + 30000);
  // The program reads a frame's events before its samples: each event
  // comes in the frame whose samples all follow it, after every sample
  // before it.
  DWORD lastSample = now;
  std::size_t samples = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.lastTime - now);
    if (!f.samples.empty()) EXPECT_EQ(f.eventBytes, 8 * f.events.size());
    for (const Event& e : f.events) {
      EXPECT_GE(e.time, lastSample);
      if (!f.samples.empty()) EXPECT_LE(e.time, f.samples.front().time);
    }
    for (const Sample& x : f.samples) EXPECT_GT(x.time, lastSample);
    if (!f.samples.empty()) lastSample = f.samples.back().time;
    samples += f.samples.size();
  }
  // No sample lost: one every 1.25 ms of the four channels' scan.
  EXPECT_NEAR(static_cast<double>(samples), (frames.back().lastTime - now) / 1250.0, 1.0);
  EXPECT_EQ(frames.back().eventBytes, 0) << "timer channels but no event";
}

TEST_F(SimCollectorTest, ExtendedPacketsOfGeigerAndDoubleSlit) {
  ASSERT_TRUE(Command(0));
  ASSERT_TRUE(Command(4, 12, 12, 14));
  ASSERT_TRUE(Command(14, 2, 2, 0));
  ASSERT_TRUE(Command(14, 3, 2, 0));
  rig.collector->AddGeigerCount(2, 0x1234);
  std::vector<BYTE> scan(512);
  for (std::size_t i = 0; i < scan.size(); ++i) scan[i] = static_cast<BYTE>(i / 2);
  rig.collector->AddDoubleSlitScan(3, scan);
  rig.collector->AddGeigerCount(0, 1);  // channel 0 was never started: stays queued
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  std::vector<Ext> all;
  for (int i = 0; i < 5; ++i) {
    Frame f = NextFrame(12, 12, 0, 0, 0);
    ASSERT_TRUE(f.valid);
    all.insert(all.end(), f.ext.begin(), f.ext.end());
  }
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0].channel, 3);
  EXPECT_EQ(all[0].count, 2);
  EXPECT_EQ(all[0].bytes, (std::vector<BYTE>{0x34, 0x12}));
  for (int p = 0; p < 8; ++p) {
    const Ext& e = all[1 + p];
    EXPECT_EQ(e.channel, 4);
    EXPECT_EQ(e.count, 64);
    EXPECT_EQ(e.sequence, p);
    EXPECT_EQ(e.bytes, std::vector<BYTE>(scan.begin() + 64 * p, scan.begin() + 64 * (p + 1)));
  }
}

TEST_F(SimCollectorTest, BufferedFramesThenSilence) {
  rig.collector->SetSignal(2, CSimSignal::MakeConstant(222));
  ConfigureFourChannels();
  ASSERT_TRUE(Command(15, 0x80, 0x07, 0x80));  // 1920 bytes: two frames
  ASSERT_TRUE(Command(16));
  for (int i = 0; i < 2; ++i) {
    Frame f = NextFrame();
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.kind, 16);
    ASSERT_EQ(f.samples.size(), 448u);
    for (const Sample& s : f.samples)
      if (s.channel == 2) {
        EXPECT_EQ(s.value, 222);
      }
  }
  NTSTATUS status = 0;
  EXPECT_TRUE(Read(960, &status).empty());
  EXPECT_EQ(status, STATUS_TIMEOUT);
  EXPECT_TRUE(rig.collector->Violations().empty());
}

// One channel at 5000 points per second (448 words, 89.6 ms, a frame): a
// host that stalls for 0.3 s and then reads every 25 ms drains what the
// collector held for it. Readings waiting in the collector's memory at one
// read are still there at the next, so none is lost while the backlog
// shrinks: every frame carries all the words its count says were sampled,
// each word one period after the last.
TEST_F(SimCollectorTest, ABacklogTheHostDrainsLosesNoReading) {
  rig.collector->PlugSensor(0, 9);
  rig.collector->SetSignal(0, CSimSignal::MakeRamp(0, 1000));
  ASSERT_TRUE(Command(0));
  ASSERT_TRUE(Command(5, 0, 0, 0));
  ASSERT_TRUE(Command(6, 19));
  ASSERT_TRUE(Command(7));
  ASSERT_TRUE(Command(4, 14, 14, 14));
  ASSERT_TRUE(Command(13, 1));
  ASSERT_TRUE(Command(14, 0, 1, 1));
  ASSERT_EQ(rig.collector->PeriodUs(), 200u);
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  std::vector<DWORD> times;
  bool caughtUp = false;
  for (int i = 0; i < 24; ++i) {
    // Steady reads, the stall, then steady reads again.
    ClockAdvanceUs(i == 4 ? 300000 : 25000);
    const Frame f = NextFrame(14, 14, 0, 0, 0);
    ASSERT_TRUE(f.valid) << i;
    EXPECT_EQ(f.words, f.samples.size()) << i << ": readings sampled but not sent";
    for (const Sample& s : f.samples) times.push_back(s.time);
    caughtUp = i > 4 && f.samples.size() < 448;
  }
  EXPECT_TRUE(caughtUp) << "the host reads faster than the collector samples";
  ASSERT_GT(times.size(), 3000u);
  for (std::size_t k = 1; k < times.size(); ++k) ASSERT_EQ(static_cast<DWORD>(times[k] - times[k - 1]), 200u) << k;
  EXPECT_TRUE(rig.collector->Violations().empty());
}

TEST_F(SimCollectorTest, ACommandWhileStreamingStopsTheStreamAndIsAnswered) {
  ConfigureFourChannels();
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  Read(64);  // part of a frame
  ASSERT_EQ(Write(6, 99), STATUS_SUCCESS);
  EXPECT_TRUE(ValidReply(Read(64), 6));
  EXPECT_FALSE(rig.collector->IsStreaming());
  EXPECT_EQ(rig.collector->Divider(), 99);
  ASSERT_EQ(Write(12), STATUS_SUCCESS);
  NTSTATUS status = 0;
  EXPECT_TRUE(Read(64, &status).empty()) << "command 12 is never answered";
}

TEST_F(SimCollectorTest, InjectedFaults) {
  ASSERT_TRUE(Command(0));
  rig.collector->InjectFault(CSimCollector::FaultNoReply);
  ASSERT_EQ(Write(7), STATUS_SUCCESS);
  NTSTATUS status = 0;
  EXPECT_TRUE(Read(64, &status).empty());
  EXPECT_EQ(status, STATUS_TIMEOUT);

  rig.collector->InjectFault(CSimCollector::FaultBadReply);
  ASSERT_EQ(Write(7), STATUS_SUCCESS);
  std::vector<BYTE> bad = Read(64);
  ASSERT_EQ(bad.size(), 64u);
  EXPECT_FALSE(ValidReply(bad, 7));
  EXPECT_EQ(std::memcmp(bad.data(), "KAVO", 4), 0) << "the magics are intact";

  ASSERT_TRUE(Command(4, 14, 14, 14));
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  rig.collector->InjectFault(CSimCollector::FaultBadMagic);
  EXPECT_FALSE(NextFrame().valid);
  rig.collector->InjectFault(CSimCollector::FaultShortRead);
  EXPECT_EQ(Read(960).size(), 480u);
  rig.collector->InjectFault(CSimCollector::FaultOverflow);
  Frame over = NextFrame();
  EXPECT_TRUE(over.valid);
  EXPECT_GT(over.words, 32u * 14);
  EXPECT_TRUE(NextFrame().valid);

  rig.collector->InjectFault(CSimCollector::FaultUnplug);
  Read(960, &status);
  EXPECT_EQ(status, STATUS_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).empty());
  Read(64, &status);
  EXPECT_EQ(status, STATUS_DELETE_PENDING);
}

TEST_F(SimCollectorTest, EveryCommandIsCheckedAndViolationsRecorded) {
  struct Case {
    std::vector<BYTE> packet;
    const char* violation;
  };
  auto packet = [](int cmd, std::initializer_list<std::pair<int, BYTE>> bytes) {
    std::vector<BYTE> p(64, 0);
    std::memcpy(p.data(), "KAVO", 4);
    std::memcpy(p.data() + 60, "kavo", 4);
    p[4] = static_cast<BYTE>(cmd);
    for (auto [at, v] : bytes) p[at] = v;
    return p;
  };
  std::vector<BYTE> shortPacket = packet(0, {});
  shortPacket.resize(63);
  const Case cases[] = {
      {packet(6, {{6, 9}}), "command 6 before start-up"},
      {shortPacket, "command packet of 63 bytes"},
      {packet(0, {{5, 1}}), "command 0: byte 5 is 1"},
      {packet(0, {{30, 1}}), "command 0: byte 30 is not 0"},
      {packet(8, {}), "command 8 is never sent"},
      {packet(4, {{6, 13}, {7, 13}, {8, 14}}), "command 4: 13 data packets"},
      {packet(15, {{6, 1}, {7, 2}, {8, 3}}), "command 15: parameter 3 is 3, not 1"},
      {packet(7, {{8, 1}}), "command 7: parameter 3 is not 0"},
      {packet(14, {{6, 1}, {7, 2}, {8, 5}}), "command 14: start with parameter 5"},
      {packet(5, {{6, 3}}), "command 5: scan mode 3"},
      {packet(17, {}), "unknown command 17"},
  };
  for (const Case& c : cases) {
    const std::size_t before = rig.collector->Violations().size();
    ASSERT_EQ(WriteRaw(c.packet), STATUS_SUCCESS);
    auto v = rig.collector->Violations();
    ASSERT_GT(v.size(), before) << c.violation;
    EXPECT_EQ(v[before], c.violation);
    if (c.packet.size() == 64 && c.packet[4] != 1 && c.packet[4] != 12) Read(64);
    if (c.packet == packet(6, {{6, 9}})) {
      ASSERT_TRUE(Command(0));
    }
  }
}

TEST(SimCollectorWallClock, StreamsInRealTime) {
  ClockUseWall();
  RegisterCollectorDrivers();
  CSimCollectorRig rig = CSimCollectorRig::Plug("wall");
  auto paths = IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR);
  ASSERT_EQ(paths.size(), 1u);
  std::shared_ptr<KFileObject> file;
  ASSERT_EQ(IoCreateFile(paths[0], 3, 3, file), STATUS_SUCCESS);
  std::vector<BYTE> p(64, 0);
  std::memcpy(p.data(), "KAVO", 4);
  std::memcpy(p.data() + 60, "kavo", 4);
  ULONG n = 0;
  p[4] = 0;
  ASSERT_EQ(IoWriteFile(file, p.data(), 64, n), STATUS_SUCCESS);
  std::vector<BYTE> b(960);
  ASSERT_EQ(IoReadFile(file, b.data(), 64, n), STATUS_SUCCESS);
  ASSERT_EQ(n, 64u);
  p[4] = 1;
  ASSERT_EQ(IoWriteFile(file, p.data(), 64, n), STATUS_SUCCESS);
  ASSERT_EQ(IoReadFile(file, b.data(), 960, n), STATUS_SUCCESS);
  EXPECT_EQ(n, 960u);
  EXPECT_EQ(std::memcmp(b.data(), "KAVO", 4), 0);
  EXPECT_EQ(b[4], 1);
  IoCloseFile(file);
  rig.Unplug();
}

// ---------------------------------------------------------------- sources

// What the sensors' sources put into the frames, decoded here: the events
// (their times since the sources started) and the extended packets.
class SimSourceFramesTest : public SimCollectorTest {
 protected:
  void Plug(const TSimulateSpec& spec) {
    const auto sources = MakeSimSources(spec);
    start = rig.collector->ClockUs();
    for (int ch = 0; ch < 4; ++ch) {
      rig.collector->PlugSensor(ch, spec.types[ch]);
      if (sources[ch]) rig.collector->SetSource(ch, sources[ch]);
    }
  }
  // `seconds` of frames with A analog and D data packets.
  // The frames of `seconds` of streaming (a frame at least every 20 ms).
  std::vector<Frame> Stream(double seconds, int A, int D) {
    EXPECT_EQ(Write(1), STATUS_SUCCESS);
    std::vector<Frame> frames;
    const DWORD from = rig.collector->ClockUs();
    const DWORD span = static_cast<DWORD>(seconds * 1e6);
    while (rig.collector->ClockUs() - from < span && frames.size() < seconds / 0.001) frames.push_back(NextFrame(A, D));
    return frames;
  }
  // Every event of the frames, its time in µs since the sources started.
  struct TSeen {
    long long time;
    int channel;
    int state;
  };
  std::vector<TSeen> Events(const std::vector<Frame>& frames) const {
    std::vector<TSeen> seen;
    for (const Frame& f : frames)
      for (const Event& e : f.events) seen.push_back({static_cast<DWORD>(e.time - start), e.channel, e.state});
    return seen;
  }
  DWORD start = 0;
};

TSimulateSpec SpecOf(std::vector<BYTE> types, std::vector<std::string> shapes = {}) {
  TSimulateSpec spec;
  for (std::size_t i = 0; i < types.size(); ++i) spec.types[i] = types[i];
  for (std::size_t i = 0; i < shapes.size(); ++i) spec.shapes[i] = shapes[i];
  return spec;
}

long long Micro(double seconds) { return std::llround(seconds * 1e6); }

// The events each motion makes, worked out from its parameters: a block
// and a clearing per pass, on the channel whose gate it passes.
struct TMotionCase {
  const char* name;
  TSimulateSpec spec;
  std::vector<std::tuple<double, int, int>> (*expected)(double until);
};

std::vector<std::tuple<double, int, int>> CartThroughTwoGates(double until) {
  // s = v·t + a·t²/2 solved for t; the flag's leading and trailing edges.
  const TSimCart& c = kSimCart;
  auto at = [&](double s) { return (-c.dSpeed + std::sqrt(c.dSpeed * c.dSpeed + 2 * c.dAccel * s)) / c.dAccel; };
  std::vector<std::tuple<double, int, int>> e;
  for (double launch = 0; launch < until; launch += c.dPeriod)
    for (int gate = 0; gate < 2; ++gate) {
      const double s = c.dFirstGate + gate * c.dGateSpacing;
      e.emplace_back(launch + at(s), gate, 1);
      e.emplace_back(launch + at(s + c.dFlagWidth), gate, 0);
    }
  return e;
}

std::vector<std::tuple<double, int, int>> PendulumPasses(double until) {
  const TSimPendulum& p = kSimPendulum;
  const double period = 2 * 3.14159265358979323846 * std::sqrt(p.dLength / kSimGravity);
  const double v = std::sqrt(2 * kSimGravity * p.dLength * (1 - std::cos(p.dAmplitudeDeg * 3.14159265358979323846 / 180)));
  std::vector<std::tuple<double, int, int>> e;
  // Released at the top: at the bottom after a quarter period, then every half.
  for (double bottom = period / 4; bottom < until; bottom += period / 2) {
    e.emplace_back(bottom - p.dBobDiameter / v / 2, 0, 1);
    e.emplace_back(bottom + p.dBobDiameter / v / 2, 0, 0);
  }
  return e;
}

std::vector<std::tuple<double, int, int>> FenceFalling(double until) {
  const TSimFence& f = kSimFence;
  std::vector<std::tuple<double, int, int>> e;
  // Fallen h after √(2h/g).
  for (double drop = 0; drop < until; drop += f.dPeriod)
    for (int band = 0; band < f.nBands; ++band) {
      const double lead = f.dDrop + band * f.dPitch;
      e.emplace_back(drop + std::sqrt(2 * lead / kSimGravity), 0, 1);
      e.emplace_back(drop + std::sqrt(2 * (lead + f.dBandWidth) / kSimGravity), 0, 0);
    }
  return e;
}

std::vector<std::tuple<double, int, int>> BallOffTheTable(double until) {
  const TSimProjectile& b = kSimProjectile;
  std::vector<std::tuple<double, int, int>> e;
  for (double pass = b.dFirstPass; pass < until; pass += b.dPeriod) {
    const double clear = pass + b.dBallDiameter / b.dSpeed;
    const double land = clear + std::sqrt(2 * b.dHeight / kSimGravity);
    e.emplace_back(pass, 0, 1);
    e.emplace_back(clear, 0, 0);
    e.emplace_back(land, 1, 1);
    e.emplace_back(land + b.dContact, 1, 0);
  }
  return e;
}

TEST_F(SimSourceFramesTest, EveryMotionsEventsComeAsTheyHappenOnEveryTimerChannel) {
  const TMotionCase cases[] = {
      {"cart through two gates", SpecOf({2, 2}), CartThroughTwoGates},
      {"pendulum", SpecOf({2}, {"pendulum"}), PendulumPasses},
      {"picket fence", SpecOf({2}, {"fence"}), FenceFalling},
      {"ball onto the contact plate", SpecOf({2, 49}), BallOffTheTable},
  };
  for (const TMotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Plug(c.spec);
    ConfigureFourChannels(10, 14);
    ASSERT_TRUE(Command(9, c.spec.types[0] != 0, c.spec.types[1] != 0, 0, 0));
    const double seconds = 5.0;
    const std::vector<Frame> frames = Stream(seconds, 10, 14);
    // What streamed: the events up to the last frame, a few ms short of it
    // (a frame holds the events up to the moment it was built, just after
    // its last sample).
    const long long until = static_cast<DWORD>(frames.back().lastTime - start) - 2000;
    std::vector<TSeen> seen;
    for (const TSeen& e : Events(frames))
      if (e.time < until) seen.push_back(e);
    std::vector<TSeen> want;
    for (const auto& [t, ch, state] : c.expected(seconds))
      if (Micro(t) < until) want.push_back({Micro(t), ch, state});
    std::stable_sort(want.begin(), want.end(), [](const TSeen& a, const TSeen& b) { return a.time < b.time; });
    ASSERT_GE(want.size(), 6u);
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(seen[i].time, want[i].time, 1);
      EXPECT_EQ(seen[i].channel, want[i].channel);
      EXPECT_EQ(seen[i].state, want[i].state);
    }
    EXPECT_TRUE(rig.collector->Violations().empty());
  }
}

TEST_F(SimSourceFramesTest, EchoesComeBackAfterTheCartsSoundPath) {
  Plug(SpecOf({3, 26}));
  ConfigureFourChannels(10, 14);
  ASSERT_TRUE(Command(9, 1, 1, 0, 0));
  const std::vector<TSeen> seen = Events(Stream(4.0, 10, 14));
  // Both ping together and their echoes cross: the frames keep the order
  // in which they happened.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(), [](const TSeen& a, const TSeen& b) { return a.time < b.time; }));
  // x = x0 + v·τ − a·τ²/2 at the ping; the path is 2x (type 3) or x (26) at 342 m/s.
  const TSimEchoCart& k = kSimEchoCart;
  std::map<int, long long> sent;
  int echoes = 0;
  for (const TSeen& e : seen) {
    if (e.state != 0) {
      sent[e.channel] = e.time;
      continue;
    }
    // The first echo may come of a ping sent before the stream started.
    if (!sent.count(e.channel)) continue;
    const double t = sent[e.channel] * 1e-6;
    const double tau = std::fmod(t, 2 * k.dSpeed / k.dDecel);
    const double x = k.dStart + k.dSpeed * tau - k.dDecel * tau * tau / 2;
    const double path = (e.channel == 0 ? 2 : 1) * x;
    EXPECT_NEAR((e.time - sent[e.channel]) * 1e-6, path / 342.0, 1.5e-6) << t;
    EXPECT_NEAR(std::remainder(t, k.dPingPeriod), 0.0, 1e-6) << "a ping every " << k.dPingPeriod << " s";
    ++echoes;
  }
  EXPECT_GE(echoes, 2 * 70);
}

// A host that read too slowly leaves events queued behind the readings
// (each frame carries those before its first reading); a command stops the
// stream, and the stream started again sends none of them: its first event
// is one that happened after the start, so no event older than the
// readings around it reaches the program.
TEST_F(SimSourceFramesTest, AStreamStartedAgainSendsNoEventOfBeforeItsStart) {
  Plug(SpecOf({3}));
  ConfigureFourChannels(10, 14);
  ASSERT_TRUE(Command(9, 1, 0, 0, 0));
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  // Two seconds unread: forty pings and their echoes happened.
  ClockAdvanceUs(2'000'000);
  // A few frames read, each with the events before its first reading:
  // most of them still wait.
  std::size_t read = 0;
  for (int i = 0; i < 50 && read < 4; ++i) read += NextFrame(10, 14).events.size();
  ASSERT_GE(read, 4u);
  ASSERT_LT(read, 40u);
  // The divider written again stops the stream; it starts again.
  ASSERT_TRUE(Command(6, 124));
  const DWORD restart = rig.collector->ClockUs();
  const std::vector<Frame> frames = Stream(0.5, 10, 14);
  std::vector<Event> events;
  for (const Frame& f : frames) events.insert(events.end(), f.events.begin(), f.events.end());
  ASSERT_GE(events.size(), 10u);
  for (const Event& e : events) EXPECT_GE(static_cast<std::int32_t>(e.time - restart), 0) << e.time;
}

TEST_F(SimSourceFramesTest, PacketsAndEventsOnlyOfTheirOwnChannelsAndFromTheStreamsStartOn) {
  // A Geiger counter on CH3 and a double slit on CH4; a photogate on CH1
  // that is no timer channel here.
  Plug(SpecOf({2, 0, 16, 10}, {"", "", "source", ""}));
  ASSERT_TRUE(Command(0));
  ASSERT_TRUE(Command(4, 12, 12, 14));
  ASSERT_TRUE(Command(14, 2, 2, 0));  // CH3's extended reading only
  // What the sensors did before the stream is not sent.
  ClockAdvanceUs(3'000'000);
  const std::vector<Frame> frames = Stream(2.0, 12, 12);
  std::vector<int> counter;
  for (const Frame& f : frames) {
    EXPECT_TRUE(f.events.empty());
    for (const Ext& e : f.ext) {
      EXPECT_EQ(e.channel, 3);
      ASSERT_EQ(e.count, 2);
      counter.push_back(e.bytes[0] | e.bytes[1] << 8);
    }
  }
  // A report every 0.1 s from the stream's start on, the counter running.
  EXPECT_NEAR(static_cast<double>(counter.size()), 2.0 / kSimGeiger.dReportPeriod, 2);
  EXPECT_TRUE(std::is_sorted(counter.begin(), counter.end()));
  EXPECT_GT(counter.front(), 0) << "the counter ran before the stream";
  // CH4's scans once its extended reading runs: eight numbered packets each.
  ASSERT_TRUE(Command(14, 3, 2, 0));
  std::vector<int> sequence;
  for (const Frame& f : Stream(1.0, 12, 12))
    for (const Ext& e : f.ext)
      if (e.channel == 4) {
        EXPECT_EQ(e.count, 64);
        sequence.push_back(e.sequence);
      }
  ASSERT_GE(sequence.size(), 16u);
  for (std::size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(sequence[i], static_cast<int>(i % 8)) << i;
}

TEST_F(SimSourceFramesTest, ASignalTakesTheSourcesPlace) {
  Plug(SpecOf({19, 19}));
  rig.collector->SetSignal(1, CSimSignal::MakeConstant(111));
  ConfigureFourChannels();
  for (const Frame& f : Stream(0.1, 14, 14))
    for (const Sample& s : f.samples) {
      if (s.channel == 1) EXPECT_EQ(s.value, 111);
      // 20.0 °C on −20 to 120 °C, with a reading's noise.
      if (s.channel == 0) EXPECT_NEAR(s.value, (20.0 + 20.0) / 140.0 * 4096, 3.0);
    }
}

}  // namespace

#include "sim/collector/SimulateMode.h"

namespace {

TEST(SimulateMode, SensorSetsFromTheEnvironmentValue) {
  struct Case {
    const char* value;
    std::vector<BYTE> types;  // empty: refused
    std::vector<std::string> shapes;
    const char* error;
  };
  const char* noList = " is not a list of sensor type codes";
  const Case cases[] = {
      {"", {1, 19, 0, 0}, {}, ""},
      {"1", {1, 19, 0, 0}, {}, ""},
      {"4,0,19", {4, 0, 19, 0}, {}, ""},
      {"1, 2, 3, 16", {1, 2, 3, 16}, {}, ""},
      {"2:pendulum", {2, 0, 0, 0}, {"pendulum"}, ""},
      {"2:cart,2:cart", {2, 2, 0, 0}, {"cart", "cart"}, ""},
      {"2 : fence", {2, 0, 0, 0}, {"fence"}, ""},
      {"16:source,0,0,19", {16, 0, 0, 19}, {"source"}, ""},
      {"1,2,3,4,5", {}, {}, noList},
      {"x", {}, {}, noList},
      {"1,,2", {}, {}, noList},
      {"1,", {}, {}, noList},
      {"300", {}, {}, noList},
      {"2:", {}, {}, "\"2:\": sensor type 2 has no shape \"\" (cart, fence, pendulum, ball)"},
      {"2:swing", {}, {}, "\"2:swing\": sensor type 2 has no shape \"swing\" (cart, fence, pendulum, ball)"},
      {"16:near", {}, {}, "\"16:near\": sensor type 16 has no shape \"near\" (background, source)"},
      {"1:fast,5", {}, {}, "\"1:fast\": sensor type 1 has no shapes to choose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TSimulateSpec spec;
    std::string error;
    const BOOL ok = ParseSimulateSpec(c.value, &spec, &error);
    BYTE types[4];
    EXPECT_EQ(ParseSimulateSpec(c.value, types), ok);
    if (c.types.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, std::string(c.error) == noList ? "\"" + std::string(c.value) + "\"" + noList : c.error);
      continue;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(std::vector<BYTE>(spec.types.begin(), spec.types.end()), c.types);
    EXPECT_EQ(std::vector<BYTE>(types, types + 4), c.types);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(spec.shapes[i], i < c.shapes.size() ? c.shapes[i] : "") << i;
  }
}

TEST(SimulateMode, PlugsACollectorWithThoseSensors) {
  RegisterCollectorDrivers();
  auto rig = StartSimulatedCollector("4,0,19");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->collector->SensorType(0), 4);
  EXPECT_EQ(rig->collector->SensorType(2), 19);
  EXPECT_EQ(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).size(), 1u);
  rig->Unplug();
  EXPECT_EQ(StartSimulatedCollector("bad"), nullptr);
}

// Pulled out and plugged in again, the simulated collector is a new device
// whose sensors go on where they were: the titration a minute and a half
// on, not back at its start.
TEST(SimulateMode, UnpluggedAndPluggedInAgainTheSensorsGoOn) {
  ClockUseStepped(1'000'000);
  RegisterCollectorDrivers();
  std::string error;
  std::unique_ptr<CSimulatedCollector> simulated = CSimulatedCollector::Start("6", &error);
  ASSERT_NE(simulated, nullptr) << error;
  EXPECT_TRUE(simulated->IsPlugged());
  EXPECT_EQ(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).size(), 1u);
  ClockAdvanceUs(60'000'000);
  simulated->Unplug();
  EXPECT_FALSE(simulated->IsPlugged());
  EXPECT_TRUE(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).empty());
  ClockAdvanceUs(30'000'000);
  simulated->Plug();
  const auto paths = IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR);
  ASSERT_EQ(paths.size(), 1u);

  std::shared_ptr<KFileObject> file;
  ASSERT_EQ(IoCreateFile(paths[0], 3, 3, file), STATUS_SUCCESS);
  auto command = [&](int cmd, BYTE p1 = 0, BYTE p2 = 0, BYTE p3 = 0) {
    std::vector<BYTE> p(64, 0);
    std::memcpy(p.data(), "KAVO", 4);
    std::memcpy(p.data() + 60, "kavo", 4);
    p[4] = static_cast<BYTE>(cmd);
    p[6] = p1, p[7] = p2, p[8] = p3;
    ULONG n = 0;
    ASSERT_EQ(IoWriteFile(file, p.data(), 64, n), STATUS_SUCCESS);
    if (cmd == 1) return;
    std::vector<BYTE> reply(64);
    ASSERT_EQ(IoReadFile(file, reply.data(), 64, n), STATUS_SUCCESS);
  };
  command(0);
  command(5, 0, 0, 0);
  command(1);
  std::vector<BYTE> frame(960);
  ULONG n = 0;
  ASSERT_EQ(IoReadFile(file, frame.data(), 960, n), STATUS_SUCCESS);
  ASSERT_EQ(n, 960u);
  ASSERT_GT(Get32(frame, 17), 0u);
  // 0 to 14 over the readings 0 to 4096; 90 s into the titration.
  const double ph = (Get16(frame, 64) >> 4) * 14.0 / 4096;
  EXPECT_NEAR(ph, SimTitrationPh(90.0), 0.02);
  EXPECT_GT(ph, SimTitrationPh(0.0) + 0.3);
  IoCloseFile(file);
  simulated.reset();
  EXPECT_TRUE(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).empty());
  ClockUseWall();
}

// SIGUSR1 pulls the program's simulated collector out, SIGUSR2 plugs it in
// again, in the order they came; the signals' former handling comes back.
TEST(SimulateMode, SignalsPullTheCollectorOutAndPlugItInAgain) {
  RegisterCollectorDrivers();
  std::string error;
  std::unique_ptr<CSimulatedCollector> simulated = CSimulatedCollector::Start("1", &error);
  ASSERT_NE(simulated, nullptr) << error;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);
  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  {
    CSimulatedHotPlug hotPlug(*simulated);
    ASSERT_TRUE(hotPlug.IsListening());
    // One at a time.
    EXPECT_FALSE(CSimulatedHotPlug(*simulated).IsListening());

    ASSERT_EQ(::raise(SIGUSR1), 0);
    ASSERT_TRUE(waitFor([&] { return hotPlug.GetDoneCount() == 1; }));
    EXPECT_FALSE(simulated->IsPlugged());
    EXPECT_TRUE(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).empty());
    ASSERT_EQ(::raise(SIGUSR2), 0);
    ASSERT_TRUE(waitFor([&] { return hotPlug.GetDoneCount() == 2; }));
    EXPECT_TRUE(simulated->IsPlugged());
    EXPECT_EQ(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).size(), 1u);
    // Out and in again at once: both, in that order.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    ASSERT_EQ(::raise(SIGUSR2), 0);
    ASSERT_TRUE(waitFor([&] { return hotPlug.GetDoneCount() == 4; }));
    EXPECT_TRUE(simulated->IsPlugged());
  }
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGUSR1, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  ::sigaction(SIGUSR1, &before, nullptr);
  simulated.reset();
  EXPECT_TRUE(IoGetDeviceInterfaces(GUID_DEVINTERFACE_COLLECTOR).empty());
}

}  // namespace
