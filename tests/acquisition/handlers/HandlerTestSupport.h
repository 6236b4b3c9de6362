// A handler under test: sensors matched to the collector's slots with their
// columns, the parameters, a live time column, and the notices it sends,
// taken by a receiver on the test's own thread (the GUI thread here).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../SensorTableSupport.h"
#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "acquisition/handlers/Handler.h"
#include "data/DataItem.h"

namespace handlertest {

struct Notice {
  int code;
  WORD sub;
  LPARAM lParam;
  TManualRecordData row;  // CN_RECORD_ROW: a copy of the record
  std::vector<BYTE> bytes;  // CN_SPEC_DATA: the bytes seen during the call
};

class HandlerTest : public sensortest::SensorTableTest, public CCollectNotifyReceiver {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    GetCollectNotifyBridge().Connect(this, [] {});
    ResetChannels();
    State().bOverflow = 0;
    State().nPhase = 2;
    m_param.pLiveTimeItem = &m_time;
  }
  void TearDown() override {
    GetCollectNotifyBridge().DispatchPending();
    GetCollectNotifyBridge().Disconnect();
    m_handler.reset();
    for (int ch = 0; ch < 4; ++ch) {
      theCollectManager.GetCollector().SetSlotSensor(ch, nullptr);
      State().slots[ch].nType = 0;
    }
    ResetChannels();
    SensorTableTest::TearDown();
  }
  static void ResetChannels() {
    for (TChannelState& s : g_channelStates) {
      s.nRaw = 0;
      s.dValue = 0.0;
      s.events.Clear();
      s.average.Resize(100);
      s.ClearBeat();
      s.beatIntervals.Resize(100);
      s.lastEventTime = 0;
      s.echoStart = 0;
    }
  }
  static TCollectorState& State() { return theCollectManager.GetCollector().GetState(); }

  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    Notice n{};
    DecodeCollectNotify(wParam, &n.code, &n.sub);
    n.lParam = lParam;
    if (n.code == CN_RECORD_ROW) {
      auto* record = reinterpret_cast<TManualRecordData*>(lParam);
      n.row = *record;
      FreeManualRecord(record);
    }
    if (n.code == CN_SPEC_DATA) {
      const BYTE* b = reinterpret_cast<const BYTE*>(lParam);
      n.bytes.assign(b, b + n.sub);
    }
    m_notices.push_back(n);
    return 1;
  }
  std::vector<Notice> Take(int code) {
    GetCollectNotifyBridge().DispatchPending();
    std::vector<Notice> out;
    for (const Notice& n : m_notices)
      if (n.code == code) out.push_back(n);
    return out;
  }

  // A sensor of `type` on channel `ch` with its own column.
  CSensor* Plug(int ch, int type, int range = 0) {
    m_sensors.push_back(std::make_unique<CSensor>());
    m_items.push_back(std::make_unique<CDataItem>());
    CSensor* s = m_sensors.back().get();
    s->SetType(type);
    if (range != 0) s->SetRange(range);
    s->SetChannel(static_cast<BYTE>(ch));
    s->SetDataItem(m_items.back().get());
    theCollectManager.GetCollector().SetSlotSensor(ch, s);
    State().slots[ch].nType = static_cast<BYTE>(type);
    return s;
  }
  CDataItem* Column(CSensor* s) { return s->GetDataItem(); }
  // The start of a table's case: no notices, empty time column, channel
  // states reset, and a sensor of `type` on channel `ch` with an empty column.
  CSensor* PlugAfresh(int ch, int type) {
    m_notices.clear();
    m_time.SetCount(0);
    ResetChannels();
    CSensor* s = Plug(ch, type);
    Column(s)->SetCount(0);
    return s;
  }

  // Makes the handler, hands it the state and the parameters and starts a
  // recording.
  CHandler* Make(int kind) {
    m_handler.reset(CreateHandler(kind));
    m_handler->SetDeviceState(&State());
    m_handler->SetParam(&m_param);
    return m_handler.get();
  }
  void Start(const TStartContext& context = {}) {
    m_handler->SetStartContext(context);
    ASSERT_TRUE(m_handler->Start());
    m_param.bRunning = 1;
  }

  TCollectParam m_param;
  CDataItem m_time;
  std::unique_ptr<CHandler> m_handler;
  std::vector<std::unique_ptr<CSensor>> m_sensors;
  std::vector<std::unique_ptr<CDataItem>> m_items;
  std::vector<Notice> m_notices;
};

}  // namespace handlertest
