#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/Controller.h"
#include "support/CollectorStandIn.h"
#include "support/TextBounds.h"
#include "FakeAcquisitionApp.h"
#include "SensorTableSupport.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "acquisition/handlers/Handler.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "base/ModifiedNotifier.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "data/DataID.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

using namespace sensortest;

namespace {

// The controller as the program starts it, over a fake application, a
// scripted message service and the standard sensor-type table.
class ControllerTest : public SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    RegisterSerialClasses();
    theDataManager.CreateLiveGroup();
    SetDetected({0, 0, 0, 0});
    CCollectorStandIn::SetOpen(M().GetCollector(), FALSE);
    M().Reset();
    M().m_gdmSetting = TGDMModeSetting{};
    M().m_specSetting = TSpecModeSetting{};
    M().m_bAutoIdentify = TRUE;
    M().Initialize();
    m_app.Take();
    m_messages.Clear();
  }
  void TearDown() override {
    M().Reset();
    SetDetected({0, 0, 0, 0});
    CCollectorStandIn::SetOpen(M().GetCollector(), FALSE);
    theDataManager.RemoveAll();
    ResetChannelValues();
    SensorTableTest::TearDown();
  }

  // The types the collector reports on CH1 to CH4.
  static void SetDetected(std::vector<int> types) {
    for (int ch = 0; ch < 4; ++ch)
      M().GetCollector().GetState().slots[ch].nType = static_cast<BYTE>(types[ch]);
  }
  static std::vector<int> Types() {
    std::vector<int> t;
    for (CSensor* s : M().GetSensors()) t.push_back(s->GetType());
    return t;
  }
  static std::vector<int> Channels() {
    std::vector<int> c;
    for (CSensor* s : M().GetSensors()) c.push_back(s->GetChannel());
    return c;
  }
  static int Add(int type, std::string* message = nullptr) { return M().AddSensor(type, message); }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

using Calls = std::vector<std::string>;

TEST_F(ControllerTest, AddingAndRemovingSensors) {
  std::string message;
  EXPECT_EQ(Add(1, &message), 0);
  EXPECT_EQ(Add(4, &message), 1);
  EXPECT_EQ(m_app.Take(), (Calls{"added 0", "added 1"}));

  // The application refuses: the sensor is gone again.
  m_app.agreeAdd = FALSE;
  EXPECT_EQ(Add(5), -1);
  EXPECT_EQ(Types(), (std::vector<int>{1, 4}));
  m_app.agreeAdd = TRUE;

  // Up to six, the seventh is refused.
  for (int type : {5, 6, 7, 8}) EXPECT_GE(Add(type), 0);
  EXPECT_EQ(Add(9, &message), -1);
  EXPECT_EQ(message, LoadStr(629));
  EXPECT_EQ(M().GetSensorCount(), 6);

  // The user cancels the removal: the sensor stays.
  m_app.Take();
  m_app.agreeRemove = FALSE;
  EXPECT_FALSE(M().RemoveSensorAt(1));
  EXPECT_EQ(M().GetSensorCount(), 6);
  m_app.agreeRemove = TRUE;
  EXPECT_TRUE(M().RemoveSensor(M().GetSensorAt(1)));
  EXPECT_EQ(Types(), (std::vector<int>{1, 5, 6, 7, 8}));
  EXPECT_EQ(m_app.Take(), (Calls{"removed 1", "removed 1"}));

  CSensor stray;
  EXPECT_THROW(M().RemoveSensor(&stray), CInvalidArgException);
  EXPECT_THROW(M().RemoveSensorAt(5), CInvalidArgException);

  M().RemoveAllSensors();
  EXPECT_EQ(M().GetSensorCount(), 0);
  EXPECT_EQ(m_app.Take(), (Calls{"removed 0", "removed 0", "removed 0", "removed 0", "removed 0"}));

  // An exclusive type cannot join a list that holds a sensor.
  Add(1);
  EXPECT_EQ(Add(10, &message), -1);
  EXPECT_EQ(message, FormatString(LoadStr(631).c_str(), "T1", "光强分布"));
}

TEST_F(ControllerTest, ChannelMatchingAndTheStartCheck) {
  SetDetected({1, 4, 1, 0});
  Add(1), Add(1), Add(1);
  // The first and second channel reporting the type, in list order; the
  // third finds none.
  EXPECT_EQ(Channels(), (std::vector<int>{0, 2, 255}));
  EXPECT_EQ(M().GetCollector().GetSlotSensor(0), M().GetSensorAt(0));
  EXPECT_EQ(M().GetCollector().GetSlotSensor(2), M().GetSensorAt(1));
  std::string message;
  EXPECT_FALSE(M().CheckSensors(&message));
  EXPECT_EQ(message, FormatString(LoadStr(151).c_str(), "力", 2) +
                         FormatString(LoadStr(152).c_str(), "T1"));

  // The collector is told when a slot changes, and only then.
  CCollectKavo& kavo = M().GetCollector();
  kavo.ClearPendingMask();
  M().MatchChannels();
  EXPECT_EQ(kavo.GetPendingMask(), 0u);
  SetDetected({0, 1, 1, 1});
  M().MatchChannels();
  EXPECT_EQ(kavo.GetPendingMask() & 3u, 3u);
  EXPECT_EQ(Channels(), (std::vector<int>{1, 2, 3}));
  const TCollectConfig& c = kavo.GetConfig();
  EXPECT_EQ(c.pairs[0].nType, 0);
  EXPECT_EQ(c.pairs[1].nType, 1);
  EXPECT_EQ(c.pairs[3].nType, 1);
  EXPECT_TRUE(M().CheckSensors(&message));
  EXPECT_EQ(message, "");
}

TEST_F(ControllerTest, ContactSensorWorksWithExactlyOnePhotogate) {
  struct Case {
    std::vector<int> types;
    BOOL ok;
  };
  const Case cases[] = {
      {{49, 2}, TRUE},
      {{49}, FALSE},
      {{49, 2, 2}, FALSE},
      {{2, 2}, TRUE},
  };
  for (const Case& c : cases) {
    M().Reset();
    std::vector<int> detected(4, 0);
    for (std::size_t i = 0; i < c.types.size(); ++i) detected[i] = c.types[i];
    SetDetected(detected);
    for (int t : c.types) ASSERT_GE(Add(t), 0);
    std::string message;
    EXPECT_EQ(M().CheckSensors(&message), c.ok) << c.types.size();
    EXPECT_EQ(message, c.ok ? "" : LoadStr(188)) << c.types.size();
  }
}

TEST_F(ControllerTest, AutoIdentification) {
  Add(6);  // listed, but not plugged in
  SetDetected({1, 0, 4, 0});
  m_app.Take();
  EXPECT_TRUE(M().AutoIdentify());
  EXPECT_EQ(Types(), (std::vector<int>{1, 4}));
  EXPECT_EQ(Channels(), (std::vector<int>{0, 2}));
  EXPECT_EQ(m_app.Take(), (Calls{"removed 0", "added 0", "added 1"}));
  EXPECT_TRUE(m_messages.GetShown().empty());

  // A plugged sensor that fails the admission test: its refusal in one box,
  // nothing added.
  SetDetected({1, 10, 4, 0});
  M().OnSensorChanged();
  EXPECT_EQ(Types(), (std::vector<int>{1, 4}));
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text,
            FormatString(LoadStr(631).c_str(), "T1", "光强分布") + "\n");

  // Switched on while the collector is open: identifies at once.
  M().SetAutoIdentify(FALSE);
  SetDetected({1, 4, 5, 0});
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  M().SetAutoIdentify(TRUE);
  EXPECT_EQ(Types(), (std::vector<int>{1, 4, 5}));
}

// The columns of sensors the controller identifies by itself (a sensor
// plugged, identification switched on with the collector open) are no
// change of the user's: a document without unsaved changes keeps none, one
// with changes keeps them.
TEST_F(ControllerTest, SensorsIdentifiedByThemselvesKeepTheDocumentsChangedState) {
  // The application's sensor step as the program's: it builds a column.
  struct ColumnMakingApp : FakeAcquisitionApp {
    BOOL OnSensorAdded(int index) override {
      TColumnDesc desc;
      desc.nType = 4;
      desc.strSymbol = "U";
      CreateColumn(desc);
      return FakeAcquisitionApp::OnSensorAdded(index);
    }
  };
  struct Document final : IModifiedTarget {
    void SetDocumentModified(BOOL bModified) override { modified = bModified; }
    BOOL IsDocumentModified() const override { return modified; }
    BOOL modified = FALSE;
  };
  struct Case {
    const char* what;
    void (*identify)();
  };
  const Case cases[] = {
      {"plugged", [] { M().OnSensorChanged(); }},
      {"switched on", [] {
         M().SetAutoIdentify(FALSE);
         M().SetAutoIdentify(TRUE);
       }},
  };
  Document doc;
  IModifiedTarget* previous = GetModifiedTarget();
  SetModifiedTarget(&doc);
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  {
    ColumnMakingApp app;
    for (const Case& c : cases) {
      for (BOOL before : {FALSE, TRUE}) {
        M().RemoveAllSensors();
        theDataManager.RemoveAll();
        theDataManager.CreateLiveGroup();
        SetDetected({1, 0, 0, 0});
        const int columns = theDataManager.GetLiveGroup()->GetItemCount();
        doc.modified = before;
        c.identify();
        EXPECT_EQ(Types(), (std::vector<int>{1})) << c.what;
        EXPECT_EQ(theDataManager.GetLiveGroup()->GetItemCount(), columns + 1) << c.what;
        EXPECT_EQ(doc.modified, before) << c.what << " modified before " << before;
      }
    }
  }
  SetModifiedTarget(previous);
  SetAcquisitionApp(&m_app);
}

TEST_F(ControllerTest, AutomaticSetup) {
  // One special-experiment sensor: mode 4 at 50 points per second.
  Add(56);
  EXPECT_EQ(M().GetMode(), 4);
  EXPECT_EQ(M().GetCollectParam().dRate, 50.0);
  EXPECT_EQ(M().m_specSetting.nValue1, 250);
  EXPECT_EQ(M().m_specSetting.nValue2, 0);
  EXPECT_EQ(M().GetCollectParam().pPrimarySensor.load(), M().GetSensorAt(0));
  M().Reset();

  // Analog sensors: the fixed-frequency mode at the derived rate and time,
  // and the trigger settings follow it.
  Add(11);  // 10 points per second for 60 s
  EXPECT_EQ(M().GetMode(), 0);
  EXPECT_EQ(M().m_timerSetting.nRateRow, 20);
  EXPECT_EQ(M().m_timerSetting.nTimeRow, 20);
  EXPECT_EQ(M().GetCollectParam().dTimeSpan, 60.0);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 20);
  EXPECT_EQ(M().m_triggerSetting.nTimeRow, 20);
  M().Reset();
  Add(13);  // 5000 points per second for 1 s: the trigger keeps row 27 and 3 s
  EXPECT_EQ(M().m_timerSetting.nRateRow, 30);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 27);
  EXPECT_EQ(M().m_triggerSetting.nTimeRow, 3);
  M().Reset();

  // Photogates: the photogate mode, with the gate's position; the contact
  // sensor makes it the projectile experiment.
  Add(40);
  Add(2);
  EXPECT_EQ(M().GetMode(), 3);
  EXPECT_EQ(M().m_gdmSetting.nRateRow, 24);  // 100 points per second
  EXPECT_EQ(M().m_gdmSetting.bAverage, 1);
  EXPECT_EQ(M().m_gdmSetting.nSensor, 1);
  EXPECT_EQ(M().m_gdmSetting.nSubMode, 0);
  Add(49);
  EXPECT_EQ(M().m_gdmSetting.nSubMode, 3);
  M().Reset();
  Add(40);
  EXPECT_EQ(M().m_gdmSetting.nSensor, 1);  // no type-2 gate: the list length
}

struct ModeCase {
  const char* name;
  std::function<void()> apply;
  int mode;
  double rate;
  int window, decimation, atZero, average;
  double span;
  int primary;  // list position, -1 none
  int triggerKind, condition;
  double threshold;
  int subMode;
  BOOL toldWithWindow, toldWithout;
};

TEST_F(ControllerTest, EachModeApplication) {
  Add(1);  // class 1
  Add(2);  // class 4
  TManualColumns manual;
  manual.nCount = 1;
  const ModeCase cases[] = {
      {"timer", [] { TTimerModeSetting t{25, 13, 1, 0, 1}; M().ApplyTimerMode(&t, nullptr, TRUE, TRUE); },
       0, 200, 1, 1, 0, 1, 20.0, 1, 0, 0, 0.0, 0, TRUE, FALSE},
      {"timer without notify", [] { TTimerModeSetting t{20, 13, 0, 1, 0}; M().ApplyTimerMode(&t, nullptr, FALSE, TRUE); },
       0, 10, 20, 20, 1, 0, -1.0, 1, 0, 0, 0.0, 0, FALSE, FALSE},
      {"trigger", [] { TTriggerModeSetting t{20, 13, 0, 2, 0, 1, 3.5}; M().ApplyTriggerMode(&t, nullptr); },
       1, 10, 20, 20, 1, 1, -1.0, 0, 2, 1, 3.5, 0, TRUE, TRUE},
      {"trigger limited", [] { TTriggerModeSetting t{22, 11, 1, 0, 1, 0, 0}; M().ApplyTriggerMode(&t, nullptr); },
       1, 40, 5, 5, 1, 1, 10.0, 1, 0, 0, 0.0, 0, TRUE, TRUE},
      {"manual", [&manual] { M().ApplyRecMode(&manual, nullptr, TRUE); },
       2, 4, 50, 50, 0, 1, -1.0, 1, 0, 0, 0.0, 0, TRUE, TRUE},
      {"manual without notify", [&manual] { M().ApplyRecMode(&manual, nullptr, FALSE); },
       2, 4, 50, 50, 0, 1, -1.0, 1, 0, 0, 0.0, 0, FALSE, FALSE},
      {"photogate", [] { TGDMModeSetting g{21, 1, 1, 0}; M().ApplyGDMMode(&g, nullptr); },
       3, 20, 10, 10, 0, 1, -1.0, 1, 0, 0, 0.0, 0, TRUE, FALSE},
      {"photogate blocking", [] { TGDMModeSetting g{21, 0, 1, 2}; M().ApplyGDMMode(&g, nullptr); },
       3, 20, 10, 10, 0, 0, -1.0, 0, 0, 0, 0.0, 2, TRUE, FALSE},
      {"photogate each on its own", [] { TGDMModeSetting g{21, 0, -1, 1}; M().ApplyGDMMode(&g, nullptr); },
       3, 20, 10, 10, 0, 0, -1.0, -1, 0, 0, 0.0, 1, TRUE, FALSE},
      {"special", [] { TSpecModeSetting s{250, 0}; M().ApplySpecMode(&s, nullptr); },
       4, 50, 4, 4, 0, 0, -1.0, 0, 0, 0, 0.0, 0, TRUE, FALSE},
  };
  for (BOOL window : {TRUE, FALSE}) {
    m_app.mainWindow = window;
    for (const ModeCase& c : cases) {
      const int oldMode = M().GetMode();
      m_app.Take();
      c.apply();
      const TCollectParam& p = M().GetCollectParam();
      EXPECT_EQ(p.nMode, c.mode) << c.name;
      EXPECT_EQ(p.dRate, c.rate) << c.name;
      EXPECT_EQ(p.nWindow, c.window) << c.name;
      EXPECT_EQ(p.nDecimation, c.decimation) << c.name;
      EXPECT_EQ(p.bSampleAtZero, c.atZero) << c.name;
      EXPECT_EQ(p.bAverage, c.average) << c.name;
      EXPECT_EQ(p.dTimeSpan, c.span) << c.name;
      EXPECT_EQ(p.pPrimarySensor.load(), M().GetSensorAt(c.primary)) << c.name;
      EXPECT_EQ(p.nTriggerKind, c.triggerKind) << c.name;
      EXPECT_EQ(p.nTriggerCondition, c.condition) << c.name;
      EXPECT_EQ(p.dThreshold, c.threshold) << c.name;
      EXPECT_EQ(p.nGDMSubMode, c.subMode) << c.name;
      EXPECT_EQ(p.bRecordRequest, 0) << c.name;
      const BOOL told = window ? c.toldWithWindow : c.toldWithout;
      EXPECT_EQ(m_app.Take(),
                told ? Calls{FormatString("mode %d->%d", oldMode, c.mode)} : Calls{})
          << c.name << " window " << window;
      // The collector gets the rate.
      EXPECT_EQ(M().GetCollector().GetConfig().dRate, c.rate) << c.name;
    }
  }
}

TEST_F(ControllerTest, CurrentModeReappliedAfterMatching) {
  TTriggerModeSetting t{20, 13, 1, 1, 0, 0, 1.0};
  M().ApplyTriggerMode(&t, nullptr);
  M().m_triggerSetting.nRateRow = 25;
  M().ApplyCurrentMode();
  EXPECT_EQ(M().GetMode(), 1);
  EXPECT_EQ(M().GetCollectParam().dRate, 200.0);
}

TEST_F(ControllerTest, HandlerKindFollowsTheParameters) {
  struct Case {
    int mode, subMode;
    std::vector<int> types;
    double rate;
    int kind;
  };
  const Case cases[] = {
      {0, 0, {1}, 12500, HANDLER_MODE_NORMALSPEED}, {0, 0, {1}, 25000, HANDLER_MODE_HIGHSPEED},
      {0, 0, {1, 4}, 6250, HANDLER_MODE_NORMALSPEED}, {0, 0, {1, 4}, 12500, HANDLER_MODE_HIGHSPEED},
      {0, 0, {1, 3}, 100000, HANDLER_MODE_BASEWY},  {1, 0, {1}, 25000, HANDLER_MODE_NORMALSPEED},
      {2, 0, {3}, 10, HANDLER_MODE_BASEWY},          {3, 0, {2}, 10, HANDLER_MODE_GDMTRIGGER},
      {3, 3, {2}, 10, HANDLER_MODE_GDMTRIGGER},      {3, 1, {2}, 10, HANDLER_MODE_GDMCONTROL},
      {3, 2, {2}, 10, HANDLER_MODE_GDMMANUAL},       {3, 7, {2}, 10, HANDLER_MODE_NORMALSPEED},
      {4, 0, {56}, 50, HANDLER_MODE_SPECIALVIEW},    {9, 0, {}, 10, HANDLER_MODE_NORMALSPEED},
  };
  for (const Case& c : cases) {
    CSensorList list;
    for (int t : c.types) {
      auto* s = new CSensor;
      s->SetType(t);
      list.push_back(s);
    }
    EXPECT_EQ(ChooseHandlerKind(c.mode, c.subMode, list, c.rate), c.kind) << c.mode << " " << c.rate;
    for (CSensor* s : list) delete s;
  }
  EXPECT_STREQ(GetHandlerModeName(0x80), "HANDLER_MODE_HIGHSPEED");
  EXPECT_STREQ(GetHandlerModeName(0x81), "HANDLER_MODE_UNKNOW");
}

TEST_F(ControllerTest, StartStopAndRecord) {
  // No collector: refused.
  EXPECT_FALSE(M().StartCollect());
  EXPECT_FALSE(M().RequestRecord());
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);

  // The start check fails: the reasons in one box.
  SetDetected({1, 4, 0, 0});
  M().m_bAutoIdentify = FALSE;
  Add(1);
  m_app.Take();
  EXPECT_FALSE(M().StartCollect());
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text,
            FormatString(LoadStr(390).c_str(), FormatString(LoadStr(151).c_str(), "力", 2).c_str()));
  EXPECT_TRUE(m_app.Take().empty());

  SetDetected({1, 0, 0, 0});
  M().m_bAutoIdentify = TRUE;
  EXPECT_TRUE(M().StartCollect());
  EXPECT_TRUE(M().IsRunning());
  EXPECT_FALSE(M().GetAutoIdentify());
  EXPECT_EQ(M().GetCollectParam().pLiveTimeItem, theDataManager.GetLiveGroup()->GetTimeItem());
  EXPECT_EQ(m_app.Take(), (Calls{"started"}));
  EXPECT_FALSE(M().StartCollect());  // already running
  EXPECT_TRUE(M().RequestRecord());
  EXPECT_EQ(M().GetCollectParam().bRecordRequest, 1);

  // A sensor plugged while recording stops it with reason 2 before anything.
  SetDetected({1, 4, 0, 0});
  M().OnSensorChanged();
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(m_app.Take(), (Calls{"stopped 2"}));

  SetDetected({1, 0, 0, 0});
  M().MatchChannels();
  EXPECT_TRUE(M().StartCollect());
  M().OnDeviceClosed();
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(m_app.Take(), (Calls{"started", "stopped 1"}));
  M().OnDeviceClosed();  // not running: nothing to stop
  EXPECT_TRUE(m_app.Take().empty());

  EXPECT_TRUE(M().StartCollect());
  EXPECT_TRUE(M().StopCollect(0));
  EXPECT_EQ(m_app.Take(), (Calls{"started", "stopped 0"}));
}

// The end notice of a recording carries its serial: a late notice of the
// previous recording, or the same notice twice, leaves the one now running.
TEST_F(ControllerTest, AStaleCollectDoneLeavesTheNewRecordingRunning) {
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  ASSERT_GE(Add(1), 0);
  auto done = [](int serial, int reason) {
    DispatchCollectNotify(MakeCollectNotifyWParam(CN_COLLECT_DONE, static_cast<WORD>(serial)),
                          reason);
  };
  ASSERT_TRUE(M().StartCollect());
  const int first = M().GetRecordSerial();
  ASSERT_TRUE(M().StopCollect(0));
  ASSERT_TRUE(M().StartCollect());
  const int second = M().GetRecordSerial();
  ASSERT_NE(first, second);
  m_app.Take();
  done(first, 0);
  EXPECT_TRUE(M().IsRunning());
  EXPECT_TRUE(m_app.Take().empty());
  done(second, 0);
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(m_app.Take(), (Calls{"stopped 0"}));
  // Repeated after the stop, and after the next start.
  done(second, 0);
  EXPECT_TRUE(m_app.Take().empty());
  ASSERT_TRUE(M().StartCollect());
  m_app.Take();
  done(second, 1);
  EXPECT_TRUE(M().IsRunning());
  done(M().GetRecordSerial(), 1);
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(m_app.Take(), (Calls{"stopped 1"}));
}

// The start hands the handler's start to the worker, which runs it at its
// next frame; the windows' refresh ticks read the row count meanwhile. It
// is the new recording's from the start on (0: the start cleared the live
// group), never the last recording's, whose rows are gone.
TEST_F(ControllerTest, TheRowCountIsTheNewRecordingsFromItsStartOn) {
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  ASSERT_GE(Add(1), 0);
  M().GetCollector().GetState().bOverflow = 0;
  CWorkerHandOver& worker = M().GetCollector().GetHandOver();
  worker.Attach();
  struct Detach {
    CWorkerHandOver& worker;
    ~Detach() { worker.Detach(); }
  } detach{worker};
  std::int64_t now = 0;
  auto record = [&](double seconds) {
    for (const std::int64_t end = now + static_cast<std::int64_t>(seconds * 1e6); now < end; now += 10'000)
      M().GetHandler()->OnAnalog(0, now, 2048, TRUE);
  };
  ASSERT_TRUE(M().StartCollect());
  worker.RunPending();
  record(1.0);
  const int rows = M().GetRowCount();
  ASSERT_GT(rows, 1);
  ASSERT_TRUE(M().StopCollect(0));
  worker.RunPending();
  EXPECT_EQ(M().GetRowCount(), rows);  // the last refresh after the stop shows them all

  ASSERT_TRUE(M().StartCollect());
  EXPECT_EQ(M().GetRowCount(), 0);  // the worker has not started the handler yet
  worker.RunPending();
  EXPECT_EQ(M().GetRowCount(), 0);
  record(0.5);
  EXPECT_GT(M().GetRowCount(), 0);
  EXPECT_LT(M().GetRowCount(), rows);
  ASSERT_TRUE(M().StopCollect(0));
}

// Manual mode: a record asked for as soon as the start has returned, before
// the worker has taken the start at its next frame, is the run's first
// record, not thrown away by the handler's start; a request left from the
// run before is not.
TEST_F(ControllerTest, ARecordAskedForBeforeTheWorkerTookTheStartIsKept) {
  struct Rows : CCollectNotifyReceiver {
    LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
      int code = 0;
      WORD sub = 0;
      DecodeCollectNotify(wParam, &code, &sub);
      if (code == CN_RECORD_ROW) {
        ++count;
        FreeManualRecord(reinterpret_cast<TManualRecordData*>(lParam));
      }
      return 1;
    }
    int count = 0;
  } rows;
  GetCollectNotifyBridge().Connect(&rows, [] {});
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  ASSERT_GE(Add(1), 0);
  M().GetCollector().GetState().bOverflow = 0;
  const TManualColumns columns{};
  ASSERT_TRUE(M().ApplyRecMode(&columns, nullptr, FALSE));
  ASSERT_EQ(M().GetMode(), SAMPLING_MANUAL);
  CWorkerHandOver& worker = M().GetCollector().GetHandOver();
  worker.Attach();
  std::int64_t now = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i, now += 10'000) M().GetHandler()->OnAnalog(0, now, 2048, TRUE);
    GetCollectNotifyBridge().DispatchPending();
  };

  ASSERT_TRUE(M().StartCollect());
  EXPECT_TRUE(M().RequestRecord());
  worker.RunPending();
  frames(5);
  EXPECT_EQ(rows.count, 1);
  ASSERT_TRUE(M().StopCollect(0));
  worker.RunPending();

  // Asked for, then stopped before any reading: the next run starts clean.
  ASSERT_TRUE(M().StartCollect());
  worker.RunPending();
  EXPECT_TRUE(M().RequestRecord());
  ASSERT_TRUE(M().StopCollect(0));
  worker.RunPending();
  ASSERT_TRUE(M().StartCollect());
  worker.RunPending();
  frames(5);
  EXPECT_EQ(rows.count, 1);
  ASSERT_TRUE(M().StopCollect(0));
  worker.RunPending();
  worker.Detach();
  GetCollectNotifyBridge().Disconnect();
}

// The notice decoder: codes 9 to 20 do nothing (8, the set-up change, is the
// control); a special experiment's bytes reach the special page when there
// is one, and nothing happens without.
TEST_F(ControllerTest, NoticeDecoderIgnoresCodes9To20AndHandsSpecialBytesToThePage) {
  m_app.Take();
  for (int code = 8; code <= 20; ++code) {
    EXPECT_EQ(DispatchCollectNotify(MakeCollectNotifyWParam(code, 3), 0), 0);
    EXPECT_EQ(m_app.Take(), code == 8 ? Calls{"setup"} : Calls{}) << code;
  }
  EXPECT_EQ(DispatchCollectNotify(0xFFFF, 0), 0);
  EXPECT_EQ(DispatchCollectNotify(0x160000, 0), 0);
  EXPECT_TRUE(m_app.Take().empty());

  struct Page : ISpecDataReceiver {
    void OnRecvSpecData(int count, const BYTE* bytes) override {
      received.assign(bytes, bytes + count);
    }
    std::vector<BYTE> received;
  } page;
  const BYTE bytes[5] = {1, 2, 3, 4, 5};
  const WPARAM spec = MakeCollectNotifyWParam(CN_SPEC_DATA, 4);
  EXPECT_EQ(DispatchCollectNotify(spec, reinterpret_cast<LPARAM>(bytes)), 0);
  EXPECT_EQ(DispatchCollectNotify(spec, reinterpret_cast<LPARAM>(bytes), &page), 0);
  EXPECT_EQ(page.received, (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_TRUE(m_app.Take().empty());
}

// The live time column belongs to the recording: once stopped, the live
// group's columns may be replaced, and the handler's live values must not
// reach the old time column.
TEST_F(ControllerTest, TheLiveTimeColumnIsLetGoAtTheStop) {
  // The application services build the sensor's and the time column.
  SetAcquisitionApp(&theApp);
  struct Restore {
    FakeAcquisitionApp* app;
    ~Restore() { SetAcquisitionApp(app); }
  } restore{&m_app};
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  ASSERT_GE(Add(1), 0);
  ASSERT_TRUE(M().StartCollect());
  CHandler* handler = M().GetCollector().GetHandler();
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->GetSettings().pLiveTimeItem, nullptr);
  EXPECT_EQ(handler->GetSettings().pLiveTimeItem, theDataManager.GetLiveGroup()->GetTimeItem());
  ASSERT_TRUE(M().StopCollect(0));
  EXPECT_EQ(M().GetCollectParam().pLiveTimeItem, nullptr);
  EXPECT_EQ(handler->GetSettings().pLiveTimeItem, nullptr);
  // The time column goes (as when the last sensor is unplugged and another
  // plugged in): a live reading of the primary sensor afterwards.
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->RemoveItem(live->GetTimeItem(), TRUE);
  ASSERT_EQ(live->GetTimeItem(), nullptr);
  ASSERT_EQ(M().GetCollectParam().pPrimarySensor.load(), M().GetSensorAt(0));
  handler->OnAnalog(0, 1000, 3000, TRUE);
  EXPECT_EQ(GetChannelRaw(0), 3000);
  // A handler made afterwards does not inherit the old column either.
  M().SetHandlerMode(HANDLER_MODE_NONE);
  M().SelectHandler();
  ASSERT_NE(M().GetCollector().GetHandler(), nullptr);
  EXPECT_EQ(M().GetCollector().GetHandler()->GetSettings().pLiveTimeItem, nullptr);
}

TEST_F(ControllerTest, BufferTooLongForTheCollectorIsRefused) {
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  M().m_bAutoIdentify = FALSE;
  SetDetected({1, 4, 5, 0});
  Add(1), Add(4), Add(5);
  std::string message;
  // Three analog channels at 5000 points per second for 2 s: 91 frames,
  // more than the command's 16 bits carry.
  TTimerModeSetting t{30, 3, 1, 1, 1};
  EXPECT_FALSE(M().CheckTimerSetting(&t, &message));
  EXPECT_EQ(message, LoadStr(9310));
  // 1 s fits (46 frames).
  t.nTimeRow = 2;
  EXPECT_TRUE(M().CheckTimerSetting(&t, &message));
  EXPECT_EQ(message, "");
  // Two channels at 5000 stay in real time: no length is sent, nothing to refuse.
  M().RemoveSensorAt(2);
  t.nTimeRow = 4;  // 3 s
  EXPECT_TRUE(M().CheckTimerSetting(&t, &message));

  // Checked again at the start: sensors may have changed since.
  SetDetected({1, 4, 5, 0});
  Add(5);
  t.nTimeRow = 3;
  M().ApplyTimerMode(&t, nullptr, FALSE, FALSE);
  m_messages.Clear();
  EXPECT_FALSE(M().StartCollect());
  EXPECT_FALSE(M().IsRunning());
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(9310));
}

TEST_F(ControllerTest, ZeroingAChannel) {
  SetDetected({1, 2, 0, 0});
  Add(1);
  Add(2);
  g_channelStates[0].nRaw = 3072;  // converts to 5.0
  EXPECT_TRUE(M().ZeroChannel(0));
  EXPECT_DOUBLE_EQ(M().GetSensorAt(0)->GetZeroOffset(), 5.0);
  EXPECT_NEAR(M().GetSensorAt(0)->Convert(3072), 0.0, 1e-12);
  EXPECT_FALSE(M().ZeroChannel(4));
  EXPECT_FALSE(M().ZeroChannel(-1));
  EXPECT_TRUE(M().ZeroChannel(2));  // no sensor there

  // A photogate counting: its count starts again.
  M().SetGDMTimingMode(4);
  g_channelStates[1].nRaw = 17;
  g_channelStates[1].dValue = 17.0;
  EXPECT_TRUE(M().ZeroChannel(1));
  EXPECT_EQ(GetChannelRaw(1), 0);
  EXPECT_EQ(g_channelStates[1].dValue.load(), 0.0);
}

TEST_F(ControllerTest, PhotogateTimingModesAndTheirColumns) {
  SetDetected({2, 0, 0, 0});
  Add(2);
  m_app.Take();
  M().m_gdmSetting.nSubMode = 2;  // shows whether the automatic setup ran
  EXPECT_TRUE(M().SetGDMTimingMode(3));
  EXPECT_EQ(m_app.Take(), (Calls{"create t2", "create t12 after t2"}));
  ASSERT_NE(M().GetLink(2), nullptr);
  ASSERT_NE(M().GetLink(1), nullptr);
  EXPECT_EQ(M().GetLink(2)->GetSymbol(), "t2");
  EXPECT_EQ(M().GetLink(2)->GetDescription(), LoadStr(393));
  EXPECT_EQ(M().GetLink(2)->GetOrigin(), 2);
  EXPECT_EQ(M().GetLink(1)->GetDescription(), LoadStr(392));
  EXPECT_EQ(M().GetLink(1)->GetOrigin(), 1);
  EXPECT_EQ(M().GetLink(1)->GetUnit(), "s");
  EXPECT_TRUE(M().GetTimeDiff());
  EXPECT_EQ(M().GetLink(0), nullptr);
  EXPECT_EQ(M().GetLink(5), nullptr);

  EXPECT_TRUE(M().SetGDMTimingMode(1));
  EXPECT_EQ(m_app.Take(), (Calls{"remove t2", "remove t12"}));
  EXPECT_EQ(M().GetLink(1), nullptr);
  EXPECT_FALSE(M().GetTimeDiff());
  EXPECT_EQ(M().m_gdmSetting.nSubMode, 2);  // 3 to 1: no automatic setup

  // To and from counting the automatic setup runs again.
  M().SetGDMTimingMode(4);
  EXPECT_EQ(M().GetMode(), 0);
  M().SetGDMTimingMode(0);
  EXPECT_EQ(M().GetMode(), 3);
  EXPECT_EQ(M().m_gdmSetting.nSubMode, 0);
}

// A timing mode chosen while the handler delivers live values reaches them
// at once, not only at the next start. Gate: the blocked time; motion: the
// time between two blockings; pendulum: the time of a full swing, three
// passes (the first to the third).
TEST_F(ControllerTest, ATimingModeChangeReachesTheLiveReadings) {
  SetDetected({2, 0, 0, 0});
  Add(2);
  ASSERT_EQ(M().GetHandlerKind(), HANDLER_MODE_GDMTRIGGER);
  auto gate = [](std::int64_t t, int state) { M().GetCollector().GetHandler()->OnDigital(0, t, state); };
  auto reading = [] { return g_channelStates[0].dValue.load(); };
  const std::int64_t t0 = std::int64_t{1} << 32;

  gate(t0 + 1'000'000, 1);
  gate(t0 + 1'030'000, 0);
  EXPECT_NEAR(reading(), 0.03, 1e-12);

  M().SetGDMTimingMode(GDM_TIMING_MOTION);
  gate(t0 + 2'000'000, 1);
  gate(t0 + 2'030'000, 0);
  gate(t0 + 2'400'000, 1);
  EXPECT_NEAR(reading(), 0.4, 1e-12);

  M().SetGDMTimingMode(GDM_TIMING_PENDULUM);
  for (std::int64_t pass : {3'000'000, 3'500'000, 4'000'000}) {
    gate(t0 + pass, 1);
    gate(t0 + pass + 20'000, 0);
  }
  EXPECT_NEAR(reading(), 1.0, 1e-12);

  // Back to the gate: a blocking left queued in another mode is not taken
  // for this one's start.
  M().SetGDMTimingMode(GDM_TIMING_MOTION);
  gate(t0 + 5'000'000, 1);
  M().SetGDMTimingMode(GDM_TIMING_GATE);
  gate(t0 + 5'500'000, 0);
  EXPECT_NEAR(reading(), 1.0, 1e-12);  // no 0.5 s blocked time: the swing's reading stays
  gate(t0 + 6'000'000, 1);
  gate(t0 + 6'050'000, 0);
  EXPECT_NEAR(reading(), 0.05, 1e-12);
}

// The user deletes the "t12" column the grating timing made: the link goes
// with it. The acquisition part saves and reads back the "t2" link alone,
// and leaving the grating timing removes only the column that is left.
TEST_F(ControllerTest, ALinkGoesWithItsDeletedColumn) {
  SetDetected({2, 0, 0, 0});
  Add(2);
  M().SetGDMTimingMode(GDM_TIMING_GRATING);
  CDataItem* t2 = M().GetLink(CCollectManager::LINK_TIMER2);
  CDataItem* t12 = M().GetLink(CCollectManager::LINK_TIME_DIFF);
  ASSERT_NE(t2, nullptr);
  ASSERT_NE(t12, nullptr);
  theDataManager.GetLiveGroup()->RemoveItem(t12, TRUE);
  EXPECT_EQ(M().GetLink(CCollectManager::LINK_TIME_DIFF), nullptr);
  EXPECT_EQ(M().GetLink(CCollectManager::LINK_TIMER2), t2);

  CArchive out;
  M().Serialize(out);
  CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
  in.SetFileVersion(out.GetFileVersion());
  M().Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(M().GetLink(CCollectManager::LINK_TIMER2), t2);
  EXPECT_EQ(M().GetLink(CCollectManager::LINK_TIME_DIFF), nullptr);

  m_app.Take();
  M().SetGDMTimingMode(GDM_TIMING_GATE);
  EXPECT_EQ(m_app.Take(), (Calls{"remove t2"}));
  EXPECT_EQ(M().GetLink(CCollectManager::LINK_TIMER2), nullptr);
}

TEST_F(ControllerTest, TimeDifferenceColumn) {
  SetDetected({2, 0, 0, 0});
  Add(2);
  M().GetSensorAt(0)->SetRange(0);
  m_app.Take();
  // One gate in range 0 cannot measure a time difference.
  EXPECT_FALSE(M().CanMeasureTimeDiff());
  EXPECT_FALSE(M().SetTimeDiffColumn(TRUE));
  EXPECT_FALSE(M().GetTimeDiff());
  EXPECT_TRUE(m_app.Take().empty());

  M().GetSensorAt(0)->SetRange(3);
  EXPECT_TRUE(M().CanMeasureTimeDiff());
  EXPECT_FALSE(M().SetTimeDiffColumn(TRUE));  // the answer does not tell
  EXPECT_TRUE(M().GetTimeDiff());
  EXPECT_EQ(m_app.Take(), (Calls{"create t12"}));
  EXPECT_EQ(M().GetLink(1)->GetOrigin(), 1);
  EXPECT_EQ(M().GetLink(1)->GetDecimals(), 4);
  EXPECT_TRUE(M().SetTimeDiffColumn(TRUE));  // already on
  EXPECT_TRUE(m_app.Take().empty());
  M().SetTimeDiffColumn(FALSE);
  EXPECT_EQ(m_app.Take(), (Calls{"remove t12"}));
  EXPECT_EQ(M().GetLink(1), nullptr);

  // Two gates, the first in range 0.
  M().GetSensorAt(0)->SetRange(0);
  SetDetected({2, 2, 0, 0});
  Add(2);
  EXPECT_TRUE(M().CanMeasureTimeDiff());
}

TEST_F(ControllerTest, PluggingWhileRecordingThroughTheNotificationBridge) {
  // The GUI thread's receiver hands the collector's notices to the
  // controller; the test thread stands in for the worker.
  struct Receiver : CCollectNotifyReceiver {
    LRESULT OnCollectNotify(WPARAM wParam, LPARAM) override {
      int code;
      WORD sub;
      if (!DecodeCollectNotify(wParam, &code, &sub)) return 0;
      if (code == CN_SENSOR_PLUGGED || code == CN_SENSOR_REMOVED) M().OnSensorChanged();
      return 1;
    }
  } receiver;
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  Add(1);
  CNotifyPumpThread pump(GetCollectNotifyBridge(), &receiver);
  pump.RunOnThread([] { EXPECT_TRUE(M().StartCollect()); });
  m_app.Take();
  SetDetected({1, 4, 0, 0});
  EXPECT_TRUE(GetCollectNotifyBridge().Send(CN_SENSOR_PLUGGED, 1, 4));
  // Stopped first, then identified again (the start switched it off, so
  // only matched).
  EXPECT_FALSE(M().IsRunning());
  EXPECT_EQ(m_app.Take(), (Calls{"stopped 2"}));
  EXPECT_EQ(Types(), (std::vector<int>{1}));
}

TEST_F(ControllerTest, ResetEmptiesTheExperiment) {
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  SetDetected({1, 0, 0, 0});
  Add(1);
  M().m_manualColumns.nCount = 1;
  M().m_triggerSetting = TTriggerModeSetting{25, 20, 0, 2, 1, 1, 4.0};
  M().StartCollect();
  g_channelStates[2].nRaw = 9;
  m_app.Take();
  M().Reset();
  EXPECT_EQ(m_app.Take(), (Calls{"stopped 0"}));
  EXPECT_EQ(M().GetSensorCount(), 0);
  EXPECT_EQ(M().GetCollector().GetSlotSensor(0), nullptr);
  EXPECT_EQ(M().m_manualColumns.nCount, 0);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 20);
  EXPECT_EQ(M().m_triggerSetting.nKind, 0);
  EXPECT_EQ(M().m_triggerSetting.dThreshold, 0.0);
  EXPECT_EQ(M().GetMode(), 0);
  EXPECT_EQ(M().GetCollectParam().dRate, 10.0);
  EXPECT_FALSE(M().IsRunning());
  EXPECT_FALSE(M().GetAutoIdentify());
  EXPECT_EQ(GetChannelRaw(2), 0);
}

// ---------------------------------------------------------------------------
// The document's acquisition part

class Bytes {
 public:
  Bytes& I(std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& D(double v) {
    BYTE raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
    return *this;
  }
  Bytes& S(const std::string& ascii) {
    CArchive ar;
    ar.WriteStringBytes(ascii);
    b.insert(b.end(), ar.GetBuffer().begin(), ar.GetBuffer().end());
    return *this;
  }
  Bytes& G(const GUID& g) {
    const auto bytes = g.ToBytes();
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
  }
  std::vector<BYTE> b;
};

struct DocFields {
  int mode = 1;
  int timer[5] = {25, 20, 0, 1, 0};
  int trigger[6] = {26, 14, 1, 2, 0, 1};
  double threshold = 2.5;
  int manualCount = 1;
  int gdm[4] = {21, 1, -1, 2};
  int timeDiff = 1;
  int spec[2] = {250, 7};
  std::vector<std::pair<int, GUID>> links;
  int timing = 2;
  std::string reserved;
};

// The part as a file of `version` holds it (without sensors).
std::vector<BYTE> MakePart(const DocFields& f, DWORD version, std::size_t* reservedAt = nullptr) {
  const BOOL atLeast4100 = (version & 0xFF) > 4 || ((version & 0xFF) == 4 && version >= 0x104);
  Bytes out;
  out.I(f.mode);
  for (int v : f.timer) out.I(v);
  for (int v : f.trigger) out.I(v);
  out.D(f.threshold);
  out.I(f.manualCount).S("Dist").S("s").S("m").S("").S("").S("");
  if (version != 3) {
    for (int v : f.gdm) out.I(v);
    out.I(f.timeDiff);
  }
  if (atLeast4100) out.I(f.spec[0]).I(f.spec[1]);
  out.I(0);   // sensors
  if (reservedAt != nullptr) *reservedAt = out.b.size();
  out.S(f.reserved);  // reserved text
  if (atLeast4100) {
    out.I(static_cast<std::int32_t>(f.links.size()));
    for (const auto& [index, guid] : f.links) out.I(index).G(guid);
  }
  if (version == 0x02000104 || version == 0x01000104) out.I(f.timing);
  return out.b;
}

class DocumentPartTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    SetProfilePath(m_dir / "vantrel.ini");
    WriteProfileString("Log", "FileName", LogPath());
    WriteProfileInt("Log", "FileCount", 2);
    WriteProfileInt("Log", "Flush", 0);
    theSyslog.Open();
  }
  void TearDown() override {
    theSyslog.Close();
    SetProfilePath("");
    ControllerTest::TearDown();
  }
  std::string LogPath() const { return m_dir / "zub.log"; }
  std::string Log() {
    theSyslog.Flush();
    return ReadFileBytes(LogPath());
  }

  static void Load(const std::vector<BYTE>& bytes, DWORD version) {
    CArchive ar(bytes.data(), bytes.size());
    ar.SetFileVersion(version);
    M().Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
  }

  TempDir m_dir;
};

TEST_F(DocumentPartTest, WrittenByteForByte) {
  DocFields f;
  TManualColumns manual;
  manual.nCount = 1;
  manual.columns[0] = {"Dist", "s", "m"};
  M().ApplyRecMode(&manual, nullptr, FALSE);
  M().m_timerSetting = {25, 20, 0, 1, 0};
  TTriggerModeSetting trigger{26, 14, 1, 2, 0, 1, 2.5};
  M().ApplyTriggerMode(&trigger, nullptr);
  M().m_gdmSetting = {21, 1, -1, 2};
  M().m_bTimeDiff = TRUE;
  M().m_specSetting = {250, 7};
  M().m_param.nGDMTimingMode = 2;
  TColumnDesc d;
  d.strSymbol = "t12";
  const GUID t12 = m_app.CreateColumn(d)->GetID()->GetGuid();
  d.strSymbol = "t2";
  const GUID t2 = m_app.CreateColumn(d)->GetID()->GetGuid();
  M().m_linkIds[1] = t12;
  M().m_linkIds[2] = t2;
  f.links = {{1, t12}, {2, t2}};

  CArchive ar;
  M().Serialize(ar);
  EXPECT_EQ(ar.GetBuffer(), MakePart(f, 0x02000104));
}

TEST_F(DocumentPartTest, ReadAtEachVersionGate) {
  TColumnDesc d;
  d.strSymbol = "t12";
  CDataItem* t12 = m_app.CreateColumn(d);
  DocFields f;
  f.links = {{1, t12->GetID()->GetGuid()}, {7, t12->GetID()->GetGuid()}, {2, GUID{}}};
  struct Case {
    DWORD version;
    BOOL gdm, spec, links, timing;
  };
  const Case cases[] = {
      {0x00000003, FALSE, FALSE, FALSE, FALSE},  // 3: no photogate record
      {0x00000002, TRUE, FALSE, FALSE, FALSE},
      {0x00000104, TRUE, TRUE, TRUE, FALSE},     // 4.1.0.0
      {0x01000104, TRUE, TRUE, TRUE, TRUE},      // 4.1.0.1
      {0x02000104, TRUE, TRUE, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    M().Reset();
    M().m_gdmSetting = TGDMModeSetting{};
    M().m_specSetting = TSpecModeSetting{};
    M().m_param.nGDMTimingMode = 1;
    Load(MakePart(f, c.version), c.version);
    const std::string v = FormatString("%08x", c.version);
    EXPECT_EQ(M().GetMode(), 1) << v;  // the mode read, applied after the sensors
    EXPECT_EQ(M().GetCollectParam().dRate, 500.0) << v;
    EXPECT_EQ(M().m_timerSetting.nRateRow, 25) << v;
    EXPECT_EQ(M().m_triggerSetting.nKind, 2) << v;
    EXPECT_EQ(M().m_triggerSetting.dThreshold, 2.5) << v;
    EXPECT_EQ(M().m_manualColumns.nCount, 1) << v;
    EXPECT_EQ(M().m_manualColumns.columns[0].strTitle, "Dist") << v;
    EXPECT_EQ(M().m_gdmSetting.nSubMode, c.gdm ? 2 : 1) << v;
    EXPECT_EQ(M().m_gdmSetting.nRateRow, c.gdm ? 21 : 20) << v;
    EXPECT_EQ(M().GetTimeDiff(), c.gdm ? TRUE : FALSE) << v;
    EXPECT_EQ(M().m_specSetting.nValue2, c.spec ? 7 : 0) << v;
    // Link 7 is ignored, an identity that names no column gives null.
    EXPECT_EQ(M().GetLink(1), c.links ? t12 : nullptr) << v;
    EXPECT_EQ(M().GetLink(2), nullptr) << v;
    EXPECT_EQ(M().GetGDMTimingMode(), c.timing ? 2 : 1) << v;
  }
}

TEST_F(DocumentPartTest, DamagedValuesFallBackWithALogLine) {
  DocFields f;
  f.mode = 7;
  f.timer[0] = 36;
  f.timer[1] = -1;
  f.trigger[0] = -5;
  f.trigger[3] = 3;
  f.trigger[5] = 2;
  f.manualCount = 3;
  f.gdm[2] = 4;  // no sensors: only -1 to 0 are positions
  f.gdm[3] = 4;
  f.timing = 5;
  M().m_param.nGDMTimingMode = 1;
  Load(MakePart(f, 0x02000104), 0x02000104);
  EXPECT_EQ(M().GetMode(), 0);
  EXPECT_EQ(M().m_timerSetting.nRateRow, 20);
  EXPECT_EQ(M().m_timerSetting.nTimeRow, 13);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 20);
  EXPECT_EQ(M().m_triggerSetting.nKind, 0);
  EXPECT_EQ(M().m_triggerSetting.nCondition, 0);
  EXPECT_EQ(M().m_manualColumns.nCount, 0);
  EXPECT_EQ(M().m_gdmSetting.nSensor, -1);
  EXPECT_EQ(M().m_gdmSetting.nSubMode, 1);
  EXPECT_EQ(M().GetGDMTimingMode(), 1);
  const std::string log = Log();
  for (const char* what :
       {"sampling mode 7", "rate row 36", "time row -1", "rate row -5", "trigger kind 3",
        "trigger condition 2", "manual column count 3", "photogate position 4",
        "photogate sub-mode 4", "photogate timing mode 5"})
    EXPECT_NE(log.find(what), std::string::npos) << what;

  // A photogate position up to the sensor count is kept.
  f = DocFields{};
  f.gdm[2] = 0;
  Load(MakePart(f, 0x02000104), 0x02000104);
  EXPECT_EQ(M().m_gdmSetting.nSensor, 0);

  // A sensor count the bytes cannot hold fails the load.
  std::vector<BYTE> bad = MakePart(DocFields{}, 0x02000104);
  // Mode, the two records, the manual columns, the photogate record and
  // flag, the special record: the count follows at 100.
  const std::size_t countAt = 4 + 20 + 32 + 4 + 12 + 16 + 4 + 8;
  for (int i = 0; i < 4; ++i) bad[countAt + i] = i < 3 ? 0xFF : 0x0F;
  CArchive ar(bad.data(), bad.size());
  EXPECT_THROW(M().Serialize(ar), CArchiveException);
}

// The part's reserved text is always empty in the program's files and kept
// as read from others: up to 64 KiB loads, a longer one (or a length of
// 2^31 in a short file) is refused naming it.
TEST_F(DocumentPartTest, TheReservedTextIsReadWithinItsBound) {
  textbounds::ExpectTextBound(
      "acquisition reserved text", 65536,
      [](const std::string& text, std::size_t* at) {
        DocFields f;
        f.reserved = text;
        return MakePart(f, 0x02000104, at);
      },
      [](const std::vector<BYTE>& bytes) {
        Load(bytes, 0x02000104);
        return M().m_strReserved;
      });
}

TEST_F(DocumentPartTest, SensorsRoundTrip) {
  SetDetected({1, 25, 0, 0});
  Add(1);
  Add(25);
  M().GetSensorAt(1)->SetRange(1);
  TTimerModeSetting t{21, 5, 1, 0, 1};  // 20 points per second for 5 s
  M().ApplyTimerMode(&t, nullptr, FALSE, FALSE);
  CArchive out;
  M().Serialize(out);
  M().Reset();
  Load(out.GetBuffer(), 0x02000104);
  EXPECT_EQ(Types(), (std::vector<int>{1, 25}));
  EXPECT_EQ(M().GetSensorAt(1)->GetRange(), 1);
  EXPECT_EQ(Channels(), (std::vector<int>{0, 1}));
  // Reading the heart-rate sensor's range did not redo the setup over the
  // settings read.
  EXPECT_EQ(M().m_timerSetting.nRateRow, 21);
  EXPECT_EQ(M().m_timerSetting.nTimeRow, 5);
  EXPECT_EQ(M().GetCollectParam().dRate, 20.0);
}

}  // namespace
