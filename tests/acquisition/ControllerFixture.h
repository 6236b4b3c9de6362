// A controller without a collector over a sensor table of known rows: the
// sensors the test adds are matched to the channels it says the collector
// reports. Shared by the tests of the dialog rules.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/CollectorStandIn.h"
#include "acquisition/CollectManager.h"
#include "support/CollectorStandIn.h"
#include "acquisition/FakeAcquisitionApp.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/handlers/ChannelState.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "data/DataManager.h"

namespace sensortest {

class ControllerFixture : public ::testing::Test {
 protected:
  // The table the test runs over; the standard rows unless overridden.
  virtual std::string TableText() { return MakeTableText(StandardOverrides()); }

  void SetUp() override {
    theSensorInfoTable.RemoveAll();
    std::istringstream in(Utf8File(TableText()));
    theSensorInfoTable.LoadStream(in);
    ASSERT_GE(theSensorInfoTable.GetSize(), 1);
    RegisterSerialClasses();
    theDataManager.CreateLiveGroup();
    SetDetected({0, 0, 0, 0});
    CCollectorStandIn::SetOpen(M().GetCollector(), FALSE);
    M().Reset();
    M().m_gdmSetting = TGDMModeSetting{};
    M().m_bAutoIdentify = TRUE;
    M().Initialize();
    m_app.Take();
    m_messages.Clear();
  }
  void TearDown() override {
    M().SetCollectingForTest(FALSE);
    M().Reset();
    SetDetected({0, 0, 0, 0});
    CCollectorStandIn::SetOpen(M().GetCollector(), FALSE);
    theDataManager.RemoveAll();
    ResetChannelValues();
    theSensorInfoTable.RemoveAll();
  }

  static CCollectManager& M() { return theCollectManager; }
  // The types the collector reports on CH1 to CH4.
  static void SetDetected(std::vector<int> types) {
    for (int ch = 0; ch < 4; ++ch)
      M().GetCollector().GetState().slots[ch].nType = static_cast<BYTE>(types[ch]);
  }
  static CSensor* Add(int type) {
    const int at = M().AddSensor(type);
    return at >= 0 ? M().GetSensorAt(at) : nullptr;
  }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

}  // namespace sensortest
