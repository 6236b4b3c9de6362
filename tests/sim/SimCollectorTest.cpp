// The simulated collector on the simulated bus, reached through the Kavo610
// driver. Frames are decoded here from the protocol's byte offsets, not by
// the program's decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drivers/common/CollectorDrivers.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/kernel/IoManager.h"
#include "sim/collector/SimCollector.h"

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
  rig.collector->AddTimerEvent(1, now + 30000, 1); // in the second frame
  ASSERT_EQ(Write(1), STATUS_SUCCESS);
  Frame f1 = NextFrame(10, 14);
  Frame f2 = NextFrame(10, 14);
  EXPECT_EQ(f1.eventBytes, 16);
  ASSERT_EQ(f1.events.size(), 2u);
  EXPECT_EQ(f1.events[0].time, now + 3000);
  EXPECT_EQ(f1.events[0].channel, 1);
  EXPECT_EQ(f1.events[0].state, 1);
  EXPECT_EQ(f1.events[1].time, now + 9000);
  EXPECT_EQ(f1.events[1].state, 0);
  ASSERT_EQ(f2.events.size(), 1u);
  EXPECT_EQ(f2.events[0].time, now + 30000);
  Frame f3 = NextFrame(10, 14);
  EXPECT_EQ(f3.eventBytes, 0) << "timer channels but no event";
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

}  // namespace

#include "sim/collector/SimulateMode.h"

namespace {

TEST(SimulateMode, SensorSetsFromTheEnvironmentValue) {
  struct Case {
    const char* value;
    bool ok;
    std::vector<BYTE> types;
  };
  const Case cases[] = {
      {"", true, {1, 19, 0, 0}},        {"1", true, {1, 19, 0, 0}},
      {"4,0,19", true, {4, 0, 19, 0}},  {"1, 2, 3, 16", true, {1, 2, 3, 16}},
      {"1,2,3,4,5", false, {}},         {"x", false, {}},
      {"1,,2", false, {}},              {"300", false, {}},
  };
  for (const Case& c : cases) {
    BYTE types[4];
    EXPECT_EQ(ParseSimulateSpec(c.value, types), c.ok ? TRUE : FALSE) << c.value;
    if (c.ok) {
      EXPECT_EQ(std::vector<BYTE>(types, types + 4), c.types) << c.value;
    }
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

}  // namespace
