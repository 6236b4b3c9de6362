// The application object's services: the version gate, the sensor columns
// built and removed through the acquisition controller, recorded rows, run
// state notices, column creation and the application's commands. The
// document, the main frame and the page are stand-ins that record calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Controller.h"
#include "support/CollectorStandIn.h"
#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/Sensor.h"
#include "app/FrameLink.h"
#include "app/GlobalObjects.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "pages/LabWndRules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "support/PageStandIns.h"
#include "DocumentFileSupport.h"
#include "app/DocumentFile.h"
#include "platform/win/InstanceLock.h"
#include "platform/win/Profile.h"
#include "support/AppStandIns.h"

using namespace sensortest;

namespace {

using Calls = std::vector<std::string>;

using RecordingPage = standin::CPageLink;

class RecordingFrame : public IMainFrameLink {
 public:
  BOOL IsEnabled() override { return enabled; }
  void EnableRefreshTimer(BOOL on) override { calls.push_back(FormatString("refresh %d", on)); }
  void StartStopTimer() override { calls.push_back("timer 113"); }
  void UpdateFrameTitle() override { calls.push_back("title"); }
  BOOL HasActiveView() override { return view; }
  ILabPageLink* GetActivePage() override { return view && pageWindow ? &page : nullptr; }
  ILabPageLink* CreateActivePage() override {
    if (!view) return nullptr;
    if (!pageWindow) calls.push_back("create page");
    pageWindow = TRUE;
    return &page;
  }
  void SetSpecialMode(int oldMode, int newMode) override {
    calls.push_back(FormatString("mode %d->%d", oldMode, newMode));
  }
  void RunInputDialog(int row) override { calls.push_back(FormatString("input %d", row)); }
  BOOL RunNewExperimentDialog(std::string* path) override {
    calls.push_back("dlg new");
    *path = "/t/a.kavo";
    return dialogOk;
  }
  void DestroyReplayWindow() override { calls.push_back("replay gone"); }
  BOOL OpenFirstCollector() override {
    calls.push_back("open");
    return TRUE;
  }
  void CloseCollector() override { calls.push_back("close"); }

  BOOL enabled = TRUE;
  BOOL view = TRUE;
  BOOL pageWindow = TRUE;
  BOOL dialogOk = TRUE;
  RecordingPage page;
  Calls calls;
};

class RecordingDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL m) override { modified = m; }
  BOOL IsModified() override { return modified; }
  void SetReplayGroup(CDataGroup*) override {}
  void ShowReplayRange(CDataGroup*, long, long) override {}
  BOOL IsUnlocked() override { return unlocked; }
  void OnStartCollect() override { calls.push_back("start"); }
  void RemoveEmptyWindows() override { calls.push_back("remove empty"); }
  BOOL NewDocument() override {
    calls.push_back("new");
    return agreeNew;
  }
  void OpenTemplate(const std::string& path) override { calls.push_back("template " + path); }
  BOOL modified = FALSE;
  BOOL unlocked = FALSE;
  BOOL agreeNew = TRUE;
  Calls calls;
};

// Sensor rows with their own column symbols: force "F", pH "pH" and the
// transmittance sensor (23) "T" in percent.
std::map<int, RowSpec> ServiceOverrides() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[4].symbol = "F";
  o[6].symbol = "pH";
  o[23] = RowSpec{.name = "透射率", .symbol = "T",
                  .ranges = {{"0~100%(0.1%)", "-1", "0", "100", "1", "%", ""}}};
  return o;
}

class AppServicesTest : public SensorTableTest {
 protected:
  void SetUp() override {
    Install(MakeTableText(ServiceOverrides()));
    RegisterSerialClasses();
    theDataManager.CreateLiveGroup();
    CCollectorStandIn::SetOpen(M().GetCollector(), FALSE);
    M().Reset();
    M().Initialize();
    SetAcquisitionApp(&theApp);
    theApp.SetMainFrame(&m_frame);
    theApp.SetActiveDocument(&m_doc);
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    theApp.SetCurRecord(0);
    theApp.SetRunState(0);
    theApp.SetOffline(FALSE);
    theApp.GetInstanceLock().SetPath(m_dir / "instance.lock");
    m_messages.Clear();
  }
  void TearDown() override {
    SetAcquisitionApp(nullptr);
    M().Reset();
    theApp.SetMainFrame(nullptr);
    theApp.SetActiveDocument(nullptr);
    theApp.GetInstanceLock().Release();
    theApp.SetOffline(FALSE);
    theApp.SetCurRecord(0);
    theApp.SetRunState(0);
    theDataManager.RemoveAll();
    SensorTableTest::TearDown();
  }

  static CDataGroup* Live() { return theDataManager.GetLiveGroup(); }
  // "symbol:type" of every live column.
  static std::vector<std::string> Columns() {
    std::vector<std::string> out;
    for (CDataItem* item : Live()->GetItems())
      out.push_back(FormatString("%s:%d", item->GetSymbol().c_str(), item->GetType()));
    return out;
  }
  static void Fill(const char* symbol, std::vector<double> values) {
    CDataItem* item = Live()->FindItemBySymbol(symbol);
    ASSERT_NE(item, nullptr) << symbol;
    for (std::size_t i = 0; i < values.size(); ++i) item->SetValue(static_cast<int>(i), values[i]);
  }
  // History groups until the data manager holds twenty groups.
  static void FillHistory() {
    while (theDataManager.GetGroupCount() < CDataManager::MAX_GROUPS)
      ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : m_messages.GetShown()) out.push_back(s.text);
    return out;
  }

  TempDir m_dir;
  RecordingFrame m_frame;
  RecordingDocument m_doc;
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

// ---------------------------------------------------------------- version gate

TEST_F(AppServicesTest, DocVersionComparedFromTheLowByteEachByteSigned) {
  struct Case {
    DWORD doc, asked;
    BOOL expected;
  } cases[] = {
      {0x02000104, 0x00000104, TRUE},   // 4.1.0.2 reads what 4.1 added
      {0x00000003, 0x00000104, FALSE},  // 3.0.0.0 does not
      {0x01000104, 0x02000104, FALSE},  // 4.1.0.1 is older than 4.1.0.2
      {0x02000104, 0x02000104, TRUE},   // all equal
      {0x00000105, 0x02000104, TRUE},   // the minor byte decides before the build bytes
      {0x00000204, 0x00000105, FALSE},  // the major byte decides first
      {0x80000104, 0x02000104, FALSE},  // 0x80 is -128: below 2
      {0x000000FF, 0x00000001, FALSE},  // 0xFF is -1
      {0x00000001, 0x000000FF, TRUE},
  };
  for (const Case& c : cases) {
    theApp.SetDocVersion(c.doc);
    EXPECT_EQ(theApp.IsDocVersionAtLeast(c.asked), c.expected)
        << std::hex << c.doc << " vs " << c.asked;
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
  EXPECT_EQ(theApp.GetDocVersion(), 0x02000104u);
}

// The open document's version answers callers outside a read; a reader
// gates on the archive it reads from, whatever the application holds.
TEST_F(AppServicesTest, ReadersGateOnTheArchiveNotOnTheOpenDocument) {
  TChartRecord out;
  out.nAutoMode = 2;
  CArchive stored;
  out.Serialize(stored);
  const std::vector<BYTE>& bytes = stored.GetBuffer();
  struct {
    DWORD app, archive;
    int mode;
  } cases[] = {{kDocVersion3000, kDocVersion4102, 2}, {kDocVersion4102, kDocVersion4101, 1}};
  for (const auto& c : cases) {
    theApp.SetDocVersion(c.app);
    CArchive load(bytes.data(), bytes.size());
    load.SetFileVersion(c.archive);
    TChartRecord in;  // auto mode 1 unless read
    in.Serialize(load);
    EXPECT_EQ(in.nAutoMode, c.mode) << std::hex << c.app << " " << c.archive;
  }
  theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
}

TEST_F(AppServicesTest, RunStateQueries) {
  EXPECT_TRUE(theApp.IsIdle());
  M().SetCollectingForTest(TRUE);
  EXPECT_TRUE(theApp.IsCollecting());
  EXPECT_FALSE(theApp.IsIdle());
  M().SetCollectingForTest(FALSE);
  M().m_param.nMode = 4;
  EXPECT_FALSE(theApp.IsIdle());
  M().m_param.nMode = 0;
  theApp.SetRunState(2);
  EXPECT_TRUE(theApp.IsReplaying());
  EXPECT_FALSE(theApp.IsIdle());
  theApp.SetRunState(0);

  m_doc.unlocked = TRUE;
  EXPECT_TRUE(theApp.IsDocUnlocked());
  theApp.SetMainFrame(nullptr);
  EXPECT_FALSE(theApp.IsDocUnlocked());
  theApp.SetMainFrame(&m_frame);
  theApp.SetActiveDocument(nullptr);
  EXPECT_FALSE(theApp.IsDocUnlocked());
  EXPECT_FALSE(theApp.GetModuleDir().empty());
  EXPECT_NE(theApp.GetModuleDir().back(), '/');
}

// ---------------------------------------------------------------- sensors added

TEST_F(AppServicesTest, FirstSensorReplacesTheDefaultColumns) {
  Fill("X", {1, 2, 3});
  Fill("Y", {4, 5, 6});
  ASSERT_EQ(M().AddSensor(4), 0);

  ASSERT_EQ(theDataManager.GetGroupCount(), 2);
  CDataGroup* history = theDataManager.GetGroup(1);
  EXPECT_EQ(history->GetName(), "历史1");
  EXPECT_EQ(history->FindItemBySymbol("Y")->GetValue(2), 6.0);

  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4"}));
  CDataItem* t = Live()->GetItem(0);
  EXPECT_EQ(t->GetDescription(), "时间");
  EXPECT_EQ(t->GetUnit(), "s");
  CDataItem* f = Live()->GetItem(1);
  EXPECT_EQ(M().GetSensorAt(0)->GetDataItem(), f);
  EXPECT_EQ(f->GetSensor(), M().GetSensorAt(0));
}

TEST_F(AppServicesTest, SensorColumnsByCase) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // "symbol:type" of the live group before
    std::vector<int> sensors;
    std::vector<std::string> after;
  } cases[] = {
      // Empty default columns: nothing to keep, no history group.
      {"defaults", {}, {4}, {"t:3", "F:4"}},
      // A text column first is dropped and a time column appended.
      {"text first", {"名:1", "Y:0"}, {4}, {"t:3", "F:4"}},
      // Every column goes but the first; a "t" taken elsewhere is not here.
      {"number first", {"t:0", "a:0", "b:0"}, {4}, {"t:3", "F:4"}},
      // Later sensors go right after the last sensor column.
      {"second", {}, {4, 6}, {"t:3", "F:4", "pH:4"}},
      // Transmittance: the absorbance column follows.
      {"type 23", {}, {23}, {"t:3", "T:4", "A:2"}},
      {"type 23 second", {}, {4, 23}, {"t:3", "F:4", "T:4", "A:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M().Reset();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    if (!c.before.empty()) {
      Live()->RemoveAll(FALSE);
      for (const std::string& col : c.before) {
        const auto colon = col.find(':');
        auto item = std::make_unique<CDataItem>(Live(), std::stoi(col.substr(colon + 1)));
        item->SetSymbol(col.substr(0, colon), FALSE);
        Live()->AddItem(std::move(item));
      }
    }
    for (int type : c.sensors) ASSERT_GE(M().AddSensor(type), 0);
    EXPECT_EQ(Columns(), c.after);
    EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  }
}

TEST_F(AppServicesTest, LaterSensorGoesBeforeColumnsAfterTheSensorColumns) {
  ASSERT_EQ(M().AddSensor(4), 0);
  TColumnDesc d;
  d.strSymbol = "k";
  CDataItem* k = theApp.CreateColumn(d);
  Live()->RemoveItem(k, TRUE);
  auto own = std::make_unique<CDataItem>(Live(), DT_NUMBER);
  own->SetSymbol("k", FALSE);
  Live()->AddItem(std::move(own));
  ASSERT_EQ(M().AddSensor(6), 1);
  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4", "pH:4", "k:0"}));
}

TEST_F(AppServicesTest, AbsorbanceFormulaOfTheTransmittance) {
  ASSERT_EQ(M().AddSensor(23), 0);
  CDataItem* a = Live()->FindItemBySymbol("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetDescription(), "吸光度");
  EXPECT_EQ(a->GetDecimals(), 2);
  EXPECT_EQ(a->GetOrigin(), 3);
  EXPECT_TRUE(a->IsLocked());
  EXPECT_EQ(a->GetUnit(), "");
  Fill("T", {10.0, 100.0, 50.0});
  ASSERT_EQ(a->GetCount(), 3);
  EXPECT_NEAR(a->GetValue(0), 1.0, 1e-12);
  EXPECT_NEAR(a->GetValue(1), 0.0, 1e-12);
  EXPECT_NEAR(a->GetValue(2), -std::log10(0.5), 1e-12);
}

TEST_F(AppServicesTest, SensorRefusedWhenTheLiveDataCannotBeKept) {
  Fill("X", {1, 2});
  FillHistory();
  m_messages.Clear();
  EXPECT_EQ(M().AddSensor(4), -1);
  EXPECT_EQ(M().GetSensorCount(), 0);
  EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0"}));
  EXPECT_EQ(Live()->FindItemBySymbol("X")->GetValue(1), 2.0);
  const std::string name = GetSensorTypeName(4);
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         LoadStr(IDS_TOO_MANY_GROUPS),
                         FormatString(LoadStr(IDS_SENSOR_NOT_ADDED).c_str(), name.c_str())}));
  // Without data there is nothing to keep: the sensor is taken.
  Live()->FindItemBySymbol("X")->SetCount(0);
  EXPECT_EQ(M().AddSensor(4), 0);
}

// ---------------------------------------------------------------- sensors removed

TEST_F(AppServicesTest, RemovingSensorsByAnswer) {
  struct Case {
    const char* name;
    int answer;
    BOOL removed;
    int groups;
  } cases[] = {
      {"cancel", IDCANCEL, FALSE, 1},
      {"no", IDNO, TRUE, 1},
      {"yes", IDYES, TRUE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M().Reset();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    ASSERT_EQ(M().AddSensor(4), 0);
    Fill("F", {1, 2});
    m_messages.Clear();
    m_doc.calls.clear();
    m_frame.page.calls.clear();
    m_messages.Answer(c.answer);
    EXPECT_EQ(M().RemoveSensorAt(0), c.removed);
    const std::string name = GetSensorTypeName(4);
    EXPECT_EQ(Shown(), (std::vector<std::string>{FormatString(
                           LoadStr(IDS_REMOVE_SENSOR_SAVE).c_str(), name.c_str())}));
    EXPECT_EQ(theDataManager.GetGroupCount(), c.groups);
    if (c.removed) {
      EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0"}));
      EXPECT_EQ(m_frame.page.calls, (Calls{"chart 1"}));
      EXPECT_EQ(m_doc.calls, (Calls{"remove empty"}));
    } else {
      EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4"}));
      EXPECT_EQ(M().GetSensorCount(), 1);
      EXPECT_TRUE(m_doc.calls.empty());
    }
  }
}

TEST_F(AppServicesTest, RemovingOneOfTwoSensorsAndTheTransmittance) {
  ASSERT_EQ(M().AddSensor(4), 0);
  ASSERT_EQ(M().AddSensor(23), 1);
  m_frame.page.calls.clear();
  // No data: no question.
  EXPECT_TRUE(M().RemoveSensorAt(1));
  EXPECT_TRUE(m_messages.GetShown().empty());
  // The absorbance column went with its source.
  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4"}));
  EXPECT_TRUE(m_frame.page.calls.empty());
  EXPECT_TRUE(M().RemoveSensorAt(0));
  EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0"}));
}

TEST_F(AppServicesTest, SensorKeptWhenTheUserAsksToKeepDataThatCannotBeKept) {
  ASSERT_EQ(M().AddSensor(4), 0);
  // Saving a group takes the sampled values out of the live group: fill
  // the history first.
  FillHistory();
  Fill("F", {1, 2});
  m_messages.Clear();
  m_messages.Answer(IDYES);
  EXPECT_FALSE(M().RemoveSensorAt(0));
  EXPECT_EQ(M().GetSensorCount(), 1);
  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4"}));
  EXPECT_EQ(M().GetSensorAt(0)->GetDataItem(), Live()->GetItem(1));
  const std::string name = GetSensorTypeName(4);
  ASSERT_EQ(Shown().size(), 3u);
  EXPECT_EQ(Shown()[1], LoadStr(IDS_TOO_MANY_GROUPS));
  EXPECT_EQ(Shown()[2], FormatString(LoadStr(IDS_SENSOR_NOT_REMOVED).c_str(), name.c_str()));
}

// A sensor unplugged while the connection's worker is in the middle of a
// frame: the worker writes the live value into the sensor's column outside
// the data lock and appends the row (time column, sensor column) under it.
// The test thread stands in for the worker, keeping to its rules (pending
// changes at the top of each frame, no pointer kept from one frame to the
// next); the recording has just stopped, and the GUI thread removes the
// sensor, the last one, so the live time column goes too. A column freed under the worker shows under ASan/TSan.
TEST_F(AppServicesTest, SensorRemovedWhileTheWorkerWritesItsColumn) {
  CCollectKavo& collector = M().GetCollector();
  collector.GetState().slots[0].nType = 4;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(M().AddSensor(4), 0);
    ASSERT_EQ(collector.GetSlotSensor(0), M().GetSensorAt(0));
    CDataItem* time = Live()->GetTimeItem();
    ASSERT_NE(time, nullptr);
    // The worker's own copy of the time column, as a recording's settings
    // hand it over; taken back only through the hand-over.
    CDataItem* workerTime = time;
    CWorkerHandOver& handOver = collector.GetHandOver();
    handOver.Attach();
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread worker([&] {
      double t = 0;
      while (!stop.load()) {
        handOver.RunPending();
        CSensor* sensor = collector.GetSlotSensor(0);
        CDataItem* column = sensor != nullptr ? sensor->GetDataItem() : nullptr;
        if (column != nullptr) column->SetCurrentValue(t);
        if (workerTime != nullptr) workerTime->SetCurrentValue(t);
        std::this_thread::yield();
        {
          std::lock_guard<CCriticalSection> lock(theDataLock);
          if (workerTime != nullptr) workerTime->AppendValue(t);
          if (column != nullptr) column->AppendValue(t);
        }
        t += 0.01;
        frames.fetch_add(1);
      }
      handOver.Detach();
    });
    while (frames.load() < 3) std::this_thread::yield();
    // The recording stops: the worker lets go of the time column at its
    // next frame, as the handler's settings do.
    handOver.Apply([&workerTime, time] {
      if (workerTime == time) workerTime = nullptr;
    });
    {
      // The GUI thread reads the live group under the data lock; the rows
      // appended so far make the removal ask, and the data is let go.
      std::lock_guard<CCriticalSection> lock(theDataLock);
      m_messages.Answer(IDNO);
      EXPECT_TRUE(M().RemoveSensorAt(0));
    }
    // Still before the worker's next frame or just after it: nothing waits.
    const int before = frames.load();
    while (frames.load() < before + 3) std::this_thread::yield();
    stop.store(true);
    worker.join();
    // Once the worker passed a frame the columns go on the next clean-up.
    M().DeleteRetiredColumns();
    EXPECT_EQ(M().GetRetiredColumnCount(), 0);
    EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0"}));
    EXPECT_EQ(M().GetSensorCount(), 0);
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    m_messages.Clear();
  }
  collector.GetState().slots[0].nType = 0;
}

// The document emptied (new, open, a failed open putting the experiment
// back) while the connection's worker, idle between recordings, is inside
// a sensor's column writing its live value: the column must outlive that
// frame. The test thread stands in for the worker and stops inside the
// column until the GUI thread has emptied the document; a column freed
// under it shows under ASan, and the column waits among the retired ones.
TEST_F(AppServicesTest, AnEmptyingKeepsTheSensorColumnTheWorkerIsIn) {
  CCollectKavo& collector = M().GetCollector();
  collector.GetState().slots[0].nType = 4;
  ASSERT_EQ(M().AddSensor(4), 0);
  ASSERT_EQ(collector.GetSlotSensor(0), M().GetSensorAt(0));
  ASSERT_NE(M().GetSensorAt(0)->GetDataItem(), nullptr);
  CWorkerHandOver& handOver = collector.GetHandOver();
  handOver.Attach();
  std::atomic<int> step{0};
  std::thread worker([&] {
    handOver.RunPending();
    CSensor* sensor = collector.GetSlotSensor(0);
    CDataItem* column = sensor != nullptr ? sensor->GetDataItem() : nullptr;
    step.store(1);
    while (step.load() != 2) std::this_thread::yield();
    if (column != nullptr) column->SetCurrentValue(1.5);
    handOver.RunPending();  // the top of the next frame
    handOver.Detach();
  });
  while (step.load() != 1) std::this_thread::yield();
  doctest::CStandInPages pages;
  CDocumentFile::EmptyContents(pages);
  EXPECT_EQ(M().GetRetiredColumnCount(), 1) << "the column waits for the worker";
  step.store(2);
  worker.join();
  M().DeleteRetiredColumns();
  EXPECT_EQ(M().GetRetiredColumnCount(), 0);
  EXPECT_EQ(M().GetSensorCount(), 0);
  theDataManager.CreateLiveGroup();
  collector.GetState().slots[0].nType = 0;
}

// The document's end (the main window closed: the collector is closed
// only after it) while the worker is inside a sensor's column writing its
// live value: as with an emptying, the column outlives that frame.
TEST_F(AppServicesTest, TheDocumentsEndKeepsTheSensorColumnTheWorkerIsIn) {
  CCollectKavo& collector = M().GetCollector();
  collector.GetState().slots[0].nType = 4;
  ASSERT_EQ(M().AddSensor(4), 0);
  ASSERT_NE(M().GetSensorAt(0)->GetDataItem(), nullptr);
  CWorkerHandOver& handOver = collector.GetHandOver();
  handOver.Attach();
  std::atomic<int> step{0};
  std::thread worker([&] {
    handOver.RunPending();
    CSensor* sensor = collector.GetSlotSensor(0);
    CDataItem* column = sensor != nullptr ? sensor->GetDataItem() : nullptr;
    step.store(1);
    while (step.load() != 2) std::this_thread::yield();
    if (column != nullptr) column->SetCurrentValue(1.5);
    handOver.RunPending();
    handOver.Detach();
  });
  while (step.load() != 1) std::this_thread::yield();
  CDocumentFile::ReleaseContents();
  EXPECT_EQ(M().GetRetiredColumnCount(), 1) << "the column waits for the worker";
  EXPECT_EQ(theDataManager.GetGroupCount(), 0);
  step.store(2);
  worker.join();
  M().DeleteRetiredColumns();
  EXPECT_EQ(M().GetRetiredColumnCount(), 0);
  EXPECT_EQ(M().GetSensorCount(), 0);
  theDataManager.CreateLiveGroup();
  collector.GetState().slots[0].nType = 0;
}

// ---------------------------------------------------------------- recorded rows

TEST_F(AppServicesTest, RecordedRowsByKind) {
  ASSERT_EQ(M().AddSensor(4), 0);
  ASSERT_EQ(M().AddSensor(6), 1);
  TColumnDesc d;
  d.strSymbol = "n";
  CDataItem* n = theApp.CreateColumn(d);
  CDataItem* t = Live()->GetItem(0);
  CDataItem* f = Live()->FindItemBySymbol("F");
  CDataItem* ph = Live()->FindItemBySymbol("pH");
  m_frame.calls.clear();

  struct Case {
    int kind;
    Calls frame;
    Calls page;
    int rowAfter;
  } cases[] = {
      {TManualRecordData::KIND_TRIGGERED, {}, {"row 2->3"}, 3},
      {TManualRecordData::KIND_MANUAL, {"input 2"}, {"row 2->3"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (CDataItem* item : {t, f, ph, n}) item->SetCount(0);
    theApp.SetCurRecord(2);
    m_frame.calls.clear();
    m_frame.page.calls.clear();
    TManualRecordData r{};
    r.nCount = 4;
    r.pItems[0] = f;
    r.pItems[1] = nullptr;  // skipped
    r.pItems[2] = ph;
    r.pItems[3] = n;
    r.dValues[0] = 1.5;
    r.dValues[2] = 7.25;
    r.dValues[3] = 9.0;
    r.dElapsed = 0.75;
    r.nKind = c.kind;
    theApp.OnRecordData(MakeCollectNotifyWParam(CN_RECORD_ROW, 0), &r);
    EXPECT_EQ(f->GetValue(2), 1.5);
    EXPECT_EQ(ph->GetValue(2), 7.25);
    EXPECT_EQ(n->GetValue(2), 9.0);
    EXPECT_EQ(t->GetValue(2), 0.75);
    EXPECT_EQ(theApp.GetCurRecord(), c.rowAfter);
    EXPECT_EQ(m_frame.calls, c.frame);
    EXPECT_EQ(m_frame.page.calls, c.page);
  }

  // Kind 2: one value appended to the first column, nothing else.
  for (CDataItem* item : {t, f, ph, n}) item->SetCount(0);
  theApp.SetCurRecord(0);
  m_frame.calls.clear();
  TManualRecordData one{};
  one.nCount = 2;
  one.pItems[0] = f;
  one.pItems[1] = ph;
  one.dValues[0] = 4.0;
  one.dValues[1] = 5.0;
  one.dElapsed = 3.0;
  one.nKind = TManualRecordData::KIND_SINGLE;
  theApp.OnRecordData(0, &one);
  theApp.OnRecordData(0, &one);
  EXPECT_EQ(f->GetCount(), 2);
  EXPECT_EQ(f->GetValue(1), 4.0);
  EXPECT_EQ(ph->GetCount(), 0);
  EXPECT_EQ(t->GetCount(), 2);  // numbered by the record, not the elapsed time
  EXPECT_EQ(t->GetValue(1), 2.0);
  EXPECT_TRUE(m_frame.calls.empty());
}

// A manual recording the document started without clearing (the user's
// "No"): its first record row follows the rows kept, so its records go
// after them instead of over them.
TEST_F(AppServicesTest, ARecordingThatKeepsTheRowsBeforeItRecordsAfterThem) {
  ASSERT_EQ(M().AddSensor(6), 0);
  CDataItem* t = Live()->GetItem(0);
  CDataItem* ph = Live()->FindItemBySymbol("pH");
  for (int r = 0; r < 6; ++r) {
    t->AppendValue(0.25 * r);
    ph->AppendValue(7.0);
  }
  EXPECT_TRUE(theApp.OnCollectStarted());
  EXPECT_EQ(theApp.GetCurRecord(), 6);
  TManualRecordData r{};
  r.nCount = 1;
  r.pItems[0] = ph;
  r.dValues[0] = 4.5;
  r.dElapsed = 0.25;
  r.nKind = TManualRecordData::KIND_TRIGGERED;
  theApp.OnRecordData(0, &r);
  ASSERT_EQ(ph->GetCount(), 7);
  EXPECT_EQ(ph->GetValue(0), 7.0);
  EXPECT_EQ(ph->GetValue(6), 4.5);
  EXPECT_EQ(t->GetValue(5), 1.25);
  EXPECT_EQ(t->GetValue(6), 0.25);
  EXPECT_EQ(theApp.GetCurRecord(), 7);
}

TEST_F(AppServicesTest, RowNamingARemovedColumnSkipsIt) {
  ASSERT_EQ(M().AddSensor(4), 0);
  TColumnDesc d;
  d.strSymbol = "gone";
  CDataItem* gone = theApp.CreateColumn(d);
  CDataItem* f = Live()->FindItemBySymbol("F");
  TManualRecordData r{};
  r.nCount = 2;
  r.pItems[0] = gone;
  r.pItems[1] = f;
  r.dValues[1] = 2.0;
  r.nKind = TManualRecordData::KIND_TRIGGERED;
  theApp.RemoveColumn(gone);  // after the row was posted
  theApp.OnRecordData(0, &r);
  EXPECT_EQ(f->GetValue(0), 2.0);
  EXPECT_EQ(theApp.GetCurRecord(), 1);
}

// ---------------------------------------------------------------- run notices

TEST_F(AppServicesTest, StartAndStopNotices) {
  theApp.SetCurRecord(5);
  m_frame.page.calls.clear();
  EXPECT_TRUE(theApp.OnCollectStarted());
  EXPECT_EQ(theApp.GetRunState(), 1);
  EXPECT_EQ(theApp.GetCurRecord(), 0);
  EXPECT_EQ(m_doc.calls, (Calls{"start"}));
  EXPECT_EQ(m_frame.calls, (Calls{"refresh 1"}));
  EXPECT_EQ(m_frame.page.calls, (Calls{"row 5->0"}));

  struct Case {
    int reason;
    BOOL enabled;
    std::vector<std::string> shown;
  } cases[] = {
      {0, TRUE, {}},
      {1, TRUE, {LoadStr(IDS_COLLECTOR_LOST)}},
      {2, TRUE, {LoadStr(IDS_SENSOR_PLUGGED)}},
      {3, TRUE, {FormatString(LoadStr(IDS_ROW_LIMIT_REACHED).c_str(), MAX_DATA_COUNT)}},
      {4, TRUE, {}},
      {1, FALSE, {}},  // a modal dialog is open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    theApp.SetRunState(1);
    m_frame.enabled = c.enabled;
    m_frame.calls.clear();
    m_messages.Clear();
    theApp.OnCollectStopped(c.reason);
    EXPECT_EQ(theApp.GetRunState(), 0);
    EXPECT_EQ(m_frame.calls, (Calls{"timer 113"}));
    EXPECT_EQ(Shown(), c.shown);
  }
  // Without a main window: idle, no box, no timer.
  theApp.SetMainFrame(nullptr);
  m_messages.Clear();
  theApp.SetRunState(1);
  theApp.OnCollectStopped(1);
  EXPECT_EQ(theApp.GetRunState(), 0);
  EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(AppServicesTest, ModeAndSetupChanges) {
  theApp.OnModeChanged(0, 4);
  EXPECT_EQ(m_frame.calls, (Calls{"mode 0->4"}));
  m_frame.pageWindow = FALSE;
  m_frame.calls.clear();
  theApp.OnModeChanged(4, 0);
  EXPECT_TRUE(m_frame.calls.empty());

  // Set-up change without a time column: one appears first once a sensor
  // is listed.
  theApp.OnSetupChanged();
  EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0"}));
  ASSERT_EQ(M().AddSensor(4), 0);
  Live()->RemoveItem(Live()->GetItem(0), TRUE);
  theApp.OnSetupChanged();
  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "F:4"}));
  EXPECT_EQ(Live()->GetItem(0)->GetUnit(), "s");
}

// ---------------------------------------------------------------- columns

TEST_F(AppServicesTest, CreatedColumnsAndTheirPlace) {
  TColumnDesc plain;
  plain.strSymbol = "c";
  plain.strDescription = "desc";
  plain.strUnit = "m";
  plain.nDecimals = 3;
  CDataItem* c = theApp.CreateColumn(plain);
  EXPECT_EQ(Columns(), (std::vector<std::string>{"X:0", "Y:0", "c:0"}));  // no sensor: the end
  EXPECT_EQ(c->GetDescription(), "desc");
  EXPECT_EQ(c->GetUnit(), "m");
  EXPECT_EQ(c->GetDecimals(), 3);
  EXPECT_TRUE(c->IsLocked());
  EXPECT_FALSE(c->IsPromptInput());

  ASSERT_EQ(M().AddSensor(4), 0);
  plain.strSymbol = "d";
  theApp.CreateColumn(plain);  // after the last sensor column
  TColumnDesc after = plain;
  after.strSymbol = "e";
  after.pInsertAfter = Live()->GetItem(0);
  theApp.CreateColumn(after);
  EXPECT_EQ(Columns(), (std::vector<std::string>{"t:3", "e:0", "F:4", "d:0"}));

  TColumnDesc formula;
  formula.nType = DT_EXPR;
  formula.strSymbol = "g";
  formula.strExpression = "\"F\"*2";
  CDataItem* g = theApp.CreateColumn(formula);
  EXPECT_EQ(g->GetType(), DT_EXPR);
  Fill("F", {1.5});
  EXPECT_EQ(g->GetValue(0), 3.0);

  // A symbol already taken gets the free variant rather than a duplicate.
  plain.strSymbol = "d";
  EXPECT_EQ(theApp.CreateColumn(plain)->GetSymbol(), "d_1");
  theApp.RemoveColumn(g);
  EXPECT_EQ(Live()->FindItemBySymbol("g"), nullptr);
}

// ---------------------------------------------------------------- commands

TEST_F(AppServicesTest, CommandEnablingFollowsIdle) {
  const UINT idleCommands[] = {ID_FILE_NEW, ID_NEW_EMPTY, ID_FILE_TEMPLATE, ID_OFFLINE,
                               ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT_SETUP};
  struct Case {
    int running, mode, runState;
    BOOL idle;
  } cases[] = {{0, 0, 0, TRUE}, {1, 0, 1, FALSE}, {0, 4, 0, FALSE}, {0, 2, 0, TRUE},
               {0, 0, 2, FALSE}};  // replaying or paused
  for (const Case& c : cases) {
    M().SetCollectingForTest(c.running);
    M().m_param.nMode = c.mode;
    theApp.SetRunState(c.runState);
    for (UINT id : idleCommands) {
      TCommandState s;
      ASSERT_TRUE(theApp.OnUpdateCommand(id, &s)) << id;
      EXPECT_EQ(s.bEnabled, c.idle) << id;
    }
    TCommandState about;
    ASSERT_TRUE(theApp.OnUpdateCommand(ID_APP_ABOUT, &about));
    EXPECT_TRUE(about.bEnabled);
  }
  M().SetCollectingForTest(FALSE);
  M().m_param.nMode = 0;
  theApp.SetRunState(0);
  TCommandState other;
  EXPECT_FALSE(theApp.OnUpdateCommand(57602, &other));

  TCommandState offline;
  theApp.OnUpdateCommand(ID_OFFLINE, &offline);
  EXPECT_TRUE(offline.bHasText);
  EXPECT_EQ(offline.strText, LoadStr(IDS_WORK_WITHOUT_HARDWARE));
  theApp.SetOffline(TRUE);
  theApp.OnUpdateCommand(ID_OFFLINE, &offline);
  EXPECT_EQ(offline.strText, LoadStr(IDS_WORK_WITH_HARDWARE));
}

TEST_F(AppServicesTest, OfflineToggleAndTheInstanceLock) {
  ASSERT_EQ(theApp.GetInstanceLock().TryClaim(), EClaim::kClaimed);
  theApp.OnOffline();  // online -> offline: the hardware and the lock are let go
  EXPECT_TRUE(theApp.IsOffline());
  EXPECT_FALSE(theApp.GetInstanceLock().IsHeld());
  EXPECT_EQ(m_frame.calls, (Calls{"close", "title"}));

  // Another instance took the hardware: the program stays offline.
  CInstanceLock other("VANTREL_INSTANCE", theApp.GetInstanceLock().GetPath());
  ASSERT_EQ(other.TryClaim(), EClaim::kClaimed);
  m_frame.calls.clear();
  theApp.OnOffline();
  EXPECT_TRUE(theApp.IsOffline());
  EXPECT_EQ(Shown(), (std::vector<std::string>{LoadStr(IDS_HARDWARE_IN_USE)}));
  EXPECT_TRUE(m_frame.calls.empty());

  other.Release();
  theApp.OnOffline();
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_TRUE(theApp.GetInstanceLock().IsHeld());
  // The current sampling mode is applied again (the view hears of it).
  EXPECT_EQ(m_frame.calls, (Calls{"open", "mode 0->0", "title"}));
  EXPECT_EQ(other.TryClaim(), EClaim::kHeld);
}

// A lock file that cannot be made is no other instance: the program goes
// online without telling the user that the hardware is in use.
TEST_F(AppServicesTest, OfflineToggleWithALockThatCannotBeMade) {
  const std::string path = theApp.GetInstanceLock().GetPath();
  theApp.SetOffline(TRUE);
  theApp.GetInstanceLock().SetPath("/proc/self/vantrel-none/VANTREL_INSTANCE.lock");
  theApp.OnOffline();
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_FALSE(theApp.GetInstanceLock().IsHeld());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(m_frame.calls, (Calls{"open", "mode 0->0", "title"}));
  theApp.GetInstanceLock().SetPath(path);
}

TEST_F(AppServicesTest, NewExperimentAndTemplate) {
  m_doc.modified = TRUE;
  m_frame.pageWindow = FALSE;
  theApp.OnNewEmpty();
  EXPECT_EQ(m_frame.calls, (Calls{"replay gone", "create page"}));
  EXPECT_EQ(m_doc.calls, (Calls{"new"}));
  EXPECT_EQ(m_frame.page.calls, (Calls{"chart 1", "grid 0"}));
  EXPECT_FALSE(m_doc.modified);
  EXPECT_TRUE(M().GetAutoIdentify());

  // The user cancelled the offer to save: the document stays as it was.
  m_doc.calls.clear();
  m_frame.page.calls.clear();
  m_doc.modified = TRUE;
  m_doc.agreeNew = FALSE;
  theApp.OnFileNew();
  EXPECT_TRUE(m_doc.modified);
  EXPECT_TRUE(m_frame.page.calls.empty());
  EXPECT_TRUE(M().GetAutoIdentify());

  m_frame.calls.clear();
  m_doc.calls.clear();
  theApp.OnFileTemplate();
  EXPECT_EQ(m_frame.calls, (Calls{"replay gone", "dlg new"}));
  EXPECT_EQ(m_doc.calls, (Calls{"template /t/a.kavo"}));
  m_frame.dialogOk = FALSE;
  m_doc.calls.clear();
  theApp.OnFileTemplate();
  EXPECT_TRUE(m_doc.calls.empty());
}

// The setting takes effect at the next start: the running language stays.
TEST_F(AppServicesTest, LanguageSettingWritesOnlyTheProfile) {
  SetProfilePath(m_dir / "vantrel.ini");
  theApp.SaveLanguage(CZubApp::LANG_ENGLISH);
  EXPECT_EQ(GetProfileString("UI", "Language"), "English");
  EXPECT_FALSE(theApp.IsEnglish());
  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  theApp.SaveLanguage(CZubApp::LANG_CHINESE);
  EXPECT_EQ(GetProfileString("UI", "Language"), "Chinese");
  EXPECT_TRUE(theApp.IsEnglish());
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  SetProfilePath("");
}

}  // namespace
