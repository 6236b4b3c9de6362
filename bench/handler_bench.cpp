// Real-time frames of four analog channels decoded and handed to the
// fixed-frequency handler while it records: every sample converted and
// given to its column as the live value, every row appended under the data
// lock (its DC_APPEND notices and two formula columns on the live group
// computing the row included). Frames per second, and `x_ceiling`, that
// rate over the about 1250 frames a second the collector's USB pipe
// carries. At 1000 points per second a channel (112 rows a frame) and at
// the top real-time rate of four channels (3125 a channel, 112 rows a
// frame at decimation 1 as well, a quarter of the time apart). Goals, on
// one core: at least 40 at 1000 points per second, at least 20 at the top
// rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/collector/CollectorProtocol.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "bench/RealTimeFrames.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"

using namespace collector;

namespace {

constexpr double kCeilingFramesPerSecond = 1250.0;

// The worker's path: each decoded word to the current handler.
struct HandlerSink final : IFrameSink {
  CHandler* handler = nullptr;
  void OnSample(BYTE channel, std::int64_t time, unsigned raw) override {
    handler->OnAnalog(channel, time, raw, TRUE);
  }
  void OnTimerEvent(BYTE channel, std::int64_t time, int state) override {
    handler->OnDigital(channel, time, state);
  }
  void OnExtPacket(BYTE channel, std::int64_t time, int count, const BYTE* bytes) override {
    handler->OnExtComm(channel, time, count, bytes);
  }
};

struct TSetup {
  std::vector<std::unique_ptr<CSensor>> sensors;
  std::vector<CDataItem*> columns;  // time, four sensors, two formulas
  TCollectParam param;
  std::unique_ptr<CHandler> handler;
};

void LoadSensorTable() {
  if (theSensorInfoTable.GetSize() > 1) return;
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.find_last_of('/'));
  if (!theSensorInfoTable.LoadFile(dir + "/../resource/settings/sensors.kcfg"))
    throw std::runtime_error("sensor table");
}

CDataItem* AddColumn(CDataGroup* live, int type, const char* symbol) {
  auto* item = new CDataItem(live, type);
  item->SetSymbol(symbol, FALSE);
  live->AddItem(std::unique_ptr<CDataItem>(item));
  return item;
}

void AddFormula(CDataGroup* live, const std::string& text, std::vector<CDataItem*>* columns) {
  auto* item = new CDataItem(live, DT_EXPR);
  live->AddItem(std::unique_ptr<CDataItem>(item));
  std::string error;
  if (!item->GetDataType()->SetExpression(item, text, &error)) throw std::runtime_error(error);
  columns->push_back(item);
}

void Setup(TSetup& s, double rate) {
  RegisterSerialClasses();
  LoadSensorTable();
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveAll(FALSE);
  s.columns.push_back(AddColumn(live, DT_NUMBER, "t"));
  TCollectorState& state = theCollectManager.GetCollector().GetState();
  const char* symbols[4] = {"A", "B", "C", "D"};
  for (int ch = 0; ch < 4; ++ch) {
    s.sensors.push_back(std::make_unique<CSensor>());
    CSensor* sensor = s.sensors.back().get();
    sensor->SetType(1);
    sensor->SetChannel(static_cast<BYTE>(ch));
    CDataItem* item = AddColumn(live, DT_NUMBER, symbols[ch]);
    sensor->SetDataItem(item);
    s.columns.push_back(item);
    state.slots[ch].pSensor = sensor;
    state.slots[ch].nType = 1;
  }
  AddFormula(live, "\"A\"*\"B\"+\"C\"", &s.columns);
  AddFormula(live, "\"D\"-\"A\"", &s.columns);
  state.bOverflow = 0;
  s.param.nMode = SAMPLING_FIXED_RATE;
  s.param.dRate = rate;
  s.param.nDecimation = 1;
  s.param.bAverage = 1;
  s.param.bSampleAtZero = 1;
  s.param.dTimeSpan = -1.0;
  s.param.pLiveTimeItem = s.columns[0];
  s.param.pPrimarySensor = s.sensors[0].get();
  s.handler.reset(CreateHandler(HANDLER_MODE_NORMALSPEED));
  s.handler->SetDeviceState(&state);
  s.handler->SetParam(&s.param);
}

void Restart(TSetup& s) {
  for (CDataItem* c : s.columns) c->SetCount(0);
  s.handler->Start();
  s.param.bRunning = 1;
}

void Teardown(TSetup& s) {
  TCollectorState& state = theCollectManager.GetCollector().GetState();
  for (TChannelSlot& slot : state.slots) {
    slot.pSensor = nullptr;
    slot.nType = 0;
  }
  s.handler.reset();
  theDataManager.RemoveAll();
}

void RunFrames(benchmark::State& st, double rate, DWORD period) {
  TSetup s;
  Setup(s, rate);
  constexpr int kFrames = 64;
  const std::vector<BYTE> frames = bench::MakeRealTimeFrames(kFrames, period);
  TFrameFormat format;
  format.nAnalogPackets = 14;
  format.nDataPackets = 14;
  format.nScanMode = SCAN_FOUR;
  format.nPeriod = static_cast<int>(period);
  CCollectorClock clock;
  HandlerSink sink;
  sink.handler = s.handler.get();
  Restart(s);
  int i = 0;
  std::int64_t rows = 0;
  for (auto _ : st) {
    const TDecodeResult r = DecodeFrame(frames.data() + kFrameSize * i, format, clock, sink);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kFrames;
    if (s.handler->GetRowCount() > 39000) {
      st.PauseTiming();
      rows += s.handler->GetRowCount();
      Restart(s);
      st.ResumeTiming();
    }
  }
  rows += s.handler->GetRowCount();
  st.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["x_ceiling"] = benchmark::Counter(
      static_cast<double>(st.iterations()) / kCeilingFramesPerSecond, benchmark::Counter::kIsRate);
  st.counters["rows_per_frame"] = static_cast<double>(rows) / static_cast<double>(st.iterations());
  Teardown(s);
}

// 1000 points per second a channel: four channels, a word every 250 µs.
void BM_HandlerRecording1000(benchmark::State& st) { RunFrames(st, 1000.0, 250); }
BENCHMARK(BM_HandlerRecording1000);

// The top real-time rate of four channels: 3125 a channel, a word every 80 µs.
void BM_HandlerRecordingTop(benchmark::State& st) { RunFrames(st, 3125.0, 80); }
BENCHMARK(BM_HandlerRecordingTop);

}  // namespace

BENCHMARK_MAIN();
