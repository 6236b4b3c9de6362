// The sensor choice dialog in a real window against the controller: adding,
// removing and identifying, with the collector's reported sensors standing
// in for a plugged collector and once against the simulated collector; the
// editable state, the timing mode of two photogates and the electrode
// constant.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>

#include "support/CollectorStandIn.h"
#include "WxTestSupport.h"
#include "support/CollectorStandIn.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/collector/CollectKavo.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimCollector.h"
#include "acquisition/ControllerFixture.h"
#include "app/FrameLink.h"
#include "app/SensorChoiceRules.h"
#include "base/StringIds.h"
#include "app/gui/DlgSensors.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "widgets/gui/NumberEdit.h"
#include "platform/win/Profile.h"
#include "support/AppStandIns.h"
#include "support/FrameTest.h"
#include "app/TempDir.h"
#include "base/StringTable.h"
#include "vantrel_source_dir.h"

using namespace sensortest;

namespace {

// An unlocked document in a main frame: the dialog is editable.
class UnlockedDocument : public standin::CDocument {
 public:
  BOOL IsUnlocked() override { return TRUE; }
};
using Frame = standin::CMainFrame;

class DlgSensorsTest : public ControllerFixture {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    ControllerFixture::SetUp();
    theApp.SetMainFrame(&m_mainFrame);
    theApp.SetActiveDocument(&m_document);
    // Empties the folder before the profile path is set, so no stored setting, such as a filter,
    // carries into the test.
    std::filesystem::remove_all(m_dir);
    SetProfilePath((m_dir / "vantrel.ini").string());
    m_frame = wxtest::ShowFrame("frame", wxDefaultSize, 20);
  }
  void TearDown() override {
    // googletest calls TearDown even when SetUp skipped, so the same condition is tested again
    // before anything is undone.
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    // theApp holds plain pointers to members of this fixture; they are cleared before those
    // members are destroyed.
    theApp.SetMainFrame(nullptr);
    theApp.SetActiveDocument(nullptr);
    SetProfilePath("");
    std::filesystem::remove_all(m_dir);
    ControllerFixture::TearDown();
  }
  // ProcessEvent runs the handler before it returns, so the checks after a Click need no event
  // loop.
  static void Click(wxWindow& w, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(e);
  }
  // Finds a row by the sensor type kept in the entry's data, since the row number is a list
  // position and not the type code. Gives -1 if the type is not listed.
  static int IndexOfType(CSensorListBox* list, int type) {
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetEntry(i).data == type) return i;
    return -1;
  }

  TempDir m_tmp;
  // Initialised from m_tmp, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::filesystem::path m_dir = m_tmp.path();
  wxFrame* m_frame = nullptr;
  UnlockedDocument m_document;
  Frame m_mainFrame;
};

// The sensor count goes 0, 1 by Add, 2 by Identify, 1 by Remove and 0 by Remove all. Each step is
// checked in both the controller and the list box, so neither can drift from the other unnoticed.
TEST_F(DlgSensorsTest, AddRemoveAndIdentify) {
  // One type per channel, in channel order: type 4 is on CH1 and type 2 on CH2.
  SetDetected({4, 2, 0, 0});
  CCollectorStandIn::SetOpen(M().GetCollector(), TRUE);
  // With automatic identifying off, the second sensor can only come from the Identify click; the
  // check after that click makes sure the setting was not switched on by it.
  M().SetAutoIdentify(FALSE);
  ASSERT_TRUE(theApp.IsDocUnlocked());
  ASSERT_FALSE(M().IsRunning());
  ASSERT_TRUE(M().GetCollector().IsOpen());
  CDlgSensors dlg(m_frame);
  dlg.Show();
  EXPECT_EQ(dlg.GetChosen()->GetCount(), 0);
  EXPECT_TRUE(dlg.GetButton(CDlgSensors::IDC_IDENTIFY)->IsEnabled());

  // Add the force sensor: it finds its channel.
  dlg.GetAvailable()->SetSelection(IndexOfType(dlg.GetAvailable(), 4));
  Click(dlg, CDlgSensors::IDC_ADD);
  ASSERT_EQ(M().GetSensorCount(), 1);
  ASSERT_EQ(dlg.GetChosen()->GetCount(), 1);
  EXPECT_EQ(dlg.GetChosen()->GetEntry(0).text.utf8_string(), "力 (CH1)\n数据列：X\n量程：±10N");
  EXPECT_TRUE(dlg.GetChosen()->GetEntry(0).bBold);
  // The newly added sensor becomes the selected one without a separate click.
  EXPECT_EQ(dlg.GetSelectedSensor(), M().GetSensorAt(0));

  // Identify: the photogate on CH2 comes too.
  Click(dlg, CDlgSensors::IDC_IDENTIFY);
  EXPECT_EQ(M().GetSensorCount(), 2);
  EXPECT_EQ(dlg.GetChosen()->GetCount(), 2);
  EXPECT_FALSE(M().GetAutoIdentify());

  // Remove the selected one, then all.
  dlg.GetChosen()->SetSelection(1);
  Click(dlg, CDlgSensors::IDC_REMOVE);
  EXPECT_EQ(M().GetSensorCount(), 1);
  EXPECT_EQ(dlg.GetChosen()->GetCount(), 1);
  // Row 1 was selected and removed, so the selection has to move to the remaining row 0.
  EXPECT_EQ(dlg.GetChosen()->GetSelection(), 0);
  Click(dlg, CDlgSensors::IDC_REMOVE_ALL);
  EXPECT_EQ(M().GetSensorCount(), 0);
  EXPECT_EQ(dlg.GetChosen()->GetCount(), 0);
  EXPECT_FALSE(dlg.GetCombo()->IsShown());
}

TEST_F(DlgSensorsTest, RunningLocksTheEditsAndTheFilterIsStored) {
  // 9 matches no entry of the filter box: the box shows no selection, and the list is expected to
  // hold as many types as ListAvailableSensors gives for 7.
  WriteProfileInt(kSensorsProfileSection, kSensorsProfileFilter, 9);
  M().SetCollectingForTest(TRUE);
  {
    CDlgSensors dlg(m_frame);
    dlg.Show();
    EXPECT_EQ(dlg.GetFilter()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dlg.GetAvailable()->GetCount(),
              static_cast<int>(ListAvailableSensors(theSensorInfoTable, 7).size()));
    for (int id : {CDlgSensors::IDC_ADD, CDlgSensors::IDC_REMOVE, CDlgSensors::IDC_REMOVE_ALL,
                   CDlgSensors::IDC_IDENTIFY})
      EXPECT_FALSE(dlg.GetButton(id)->IsEnabled()) << id;
    // The filter stays usable while collecting. Setting the selection from code sends no event, so
    // OnFilter is called directly.
    dlg.GetFilter()->SetSelection(1);
    dlg.OnFilter();
    Click(dlg, wxID_OK);
  }
  // Read after the dialog has gone out of scope. The expected 1 differs from both the 9 stored
  // earlier and the default 0, so a store that did not happen fails here.
  EXPECT_EQ(GetProfileInt(kSensorsProfileSection, kSensorsProfileFilter, 0), 1);
}

TEST_F(DlgSensorsTest, TimingModeReachesBothPhotogatesAndTheElectrodeConstantIsChecked) {
  SetDetected({2, 2, 18, 0});
  // Adding the same type twice gives two sensors on separate channels; the second is checked as
  // CH2 below.
  Add(2);
  Add(2);
  CSensor* cell = Add(18);
  CDlgSensors dlg(m_frame);
  dlg.Show();
  ASSERT_EQ(dlg.GetChosen()->GetCount(), 3);
  dlg.GetChosen()->SetSelection(0);
  // SetSelection does not notify the dialog, so the test sends the selection event itself; without
  // it the combo would not be set up for the chosen sensor.
  wxCommandEvent select(wxEVT_LISTBOX, CDlgSensors::IDC_CHOSEN);
  dlg.GetChosen()->GetEventHandler()->ProcessEvent(select);
  ASSERT_EQ(dlg.GetCombo()->GetCount(), 5u);
  dlg.GetCombo()->SetSelection(4);
  dlg.OnCombo();
  EXPECT_EQ(M().GetGDMTimingMode(), 4);
  EXPECT_NE(dlg.GetChosen()->GetEntry(1).text.Find(wxString::FromUTF8("(CH2)")), wxNOT_FOUND);
  // Only the first photogate was selected, yet mode 4 must give both of them range 1.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(M().GetSensorAt(i)->GetRange(), 1) << i;
  // The grating with three sensors is refused and the combo goes back.
  dlg.GetCombo()->SetSelection(3);
  dlg.OnCombo();
  EXPECT_EQ(M().GetGDMTimingMode(), 4);
  EXPECT_EQ(dlg.GetCombo()->GetSelection(), 4);
  // Guards the back() call below, which is undefined on an empty vector.
  ASSERT_FALSE(m_messages.GetShown().empty());
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_GRATING_ONE_SENSOR));

  dlg.GetChosen()->SetSelection(2);
  dlg.GetChosen()->GetEventHandler()->ProcessEvent(select);
  ASSERT_TRUE(dlg.GetElectrode()->IsShown());
  // ChangeValue sends no text event, so the value is judged only in OnElectrodeDone. There -1 is
  // refused: the scale stays 1.0 and the field returns to "1", whereas 2.5 further down is taken
  // over.
  dlg.GetElectrode()->ChangeValue("-1");
  dlg.OnElectrodeDone();
  EXPECT_EQ(cell->GetScale(), 1.0);
  EXPECT_EQ(dlg.GetElectrode()->GetValue(), "1");
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_ELECTRODE_INVALID));
  dlg.GetElectrode()->ChangeValue("2.5");
  dlg.OnElectrodeDone();
  EXPECT_EQ(cell->GetScale(), 2.5);
}

// The English interface: the table is the English file string 146 names,
// so the offered types, the chosen entries, the range choice and what the
// sensors' columns are named after are English throughout.
TEST_F(DlgSensorsTest, EnglishInterfaceShowsTheEnglishSensorTable) {
  // The destructor restores the strings and the language even if an ASSERT returns early. It is
  // declared before the dialog, so the dialog is destroyed first, while English is still on.
  struct EnglishScope {
    EnglishScope() { SetInterfaceEnglish(true); }
    ~EnglishScope() {
      ResetStringTable();
      SetInterfaceEnglish(false);
    }
  } english;
  // The strings have to be loaded before the sensor table, because the table's file name is itself
  // taken from a string.
  ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
  theSensorInfoTable.RemoveAll();
  ASSERT_TRUE(theSensorInfoTable.LoadFrom(VANTREL_SOURCE_DIR));
  SetDetected({4, 25, 0, 0});
  CDlgSensors dlg(m_frame);
  dlg.Show();
  const auto isChinese = [](const wxString& text) {
    for (wxUniChar c : text)
      if (c.GetValue() >= 0x2E80) return true;
    return false;
  };
  CSensorListBox* available = dlg.GetAvailable();
  // Keeps the loop from passing on an empty or nearly empty list.
  ASSERT_GT(available->GetCount(), 40);
  for (int i = 0; i < available->GetCount(); ++i) {
    EXPECT_FALSE(isChinese(available->GetEntry(i).text)) << available->GetEntry(i).text;
    EXPECT_FALSE(isChinese(available->GetEntry(i).tooltip)) << available->GetEntry(i).tooltip;
  }
  const int force = IndexOfType(available, 4);
  ASSERT_GE(force, 0);
  EXPECT_EQ(available->GetEntry(force).text.utf8_string(), "Force\r\nMeasures pulling and pushing forces");

  available->SetSelection(force);
  Click(dlg, CDlgSensors::IDC_ADD);
  available->SetSelection(IndexOfType(available, 25));
  Click(dlg, CDlgSensors::IDC_ADD);
  ASSERT_EQ(M().GetSensorCount(), 2);
  EXPECT_EQ(dlg.GetChosen()->GetEntry(0).text.utf8_string(), "Force (CH1)\nColumn: F\nRange: ±10N");
  // What the sensors' columns are named after.
  EXPECT_EQ(M().GetSensorAt(0)->GetDefaultDescription(), "Force");
  EXPECT_EQ(M().GetSensorAt(1)->GetDefaultDescription(), "Heart rate");
  EXPECT_EQ(M().GetSensorAt(1)->GetUnit(), "1/min");

  dlg.GetChosen()->SetSelection(1);
  wxCommandEvent select(wxEVT_LISTBOX, CDlgSensors::IDC_CHOSEN);
  dlg.GetChosen()->GetEventHandler()->ProcessEvent(select);
  // Type 25 offers two ranges that differ in what is measured, so the combo shows names instead of
  // numeric limits.
  ASSERT_EQ(dlg.GetCombo()->GetCount(), 2u);
  EXPECT_EQ(dlg.GetCombo()->GetString(0).utf8_string(), "Heart rate");
  EXPECT_EQ(dlg.GetCombo()->GetString(1).utf8_string(), "Pulse wave");
  EXPECT_EQ(dlg.GetResolution()->GetLabel().utf8_string(), "1/min");
}

// The same dialog against the simulated collector: the controller's
// notices reach this (the GUI) thread through the bridge.
// A range change refused because the recorded data cannot be kept (twenty
// groups): the message, and the combo goes back to the sensor's range.
TEST_F(DlgSensorsTest, ARefusedRangeChangePutsTheComboBackToTheRange) {
  SetDetected({SENSOR_HEART_RATE, 0, 0, 0});
  CSensor* heart = Add(SENSOR_HEART_RATE);
  ASSERT_NE(heart, nullptr);
  // Set before the dialog is built, so that the combo has to start on 1 and the later choice of 0
  // is a real change.
  heart->SetRange(1);
  // One recorded value in the live group gives the range change data to keep.
  theDataManager.GetLiveGroup()->GetItem(0)->SetValue(0, 1.0);
  // Fills the manager up to its limit, leaving no room for another group. The ASSERT also ends the
  // loop: if adding failed, the count would stop growing and the loop would never finish.
  while (theDataManager.GetGroupCount() < CDataManager::MAX_GROUPS)
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDlgSensors dlg(m_frame);
  dlg.Show();
  dlg.GetChosen()->SetSelection(0);
  wxCommandEvent select(wxEVT_LISTBOX, CDlgSensors::IDC_CHOSEN);
  dlg.GetChosen()->GetEventHandler()->ProcessEvent(select);
  ASSERT_EQ(dlg.GetCombo()->GetSelection(), 1);
  // Drops earlier messages, so the one found below must come from the refused change.
  m_messages.Clear();
  dlg.GetCombo()->SetSelection(0);
  dlg.OnCombo();
  EXPECT_EQ(heart->GetRange(), 1);
  EXPECT_EQ(dlg.GetCombo()->GetSelection(), 1);
  ASSERT_FALSE(m_messages.GetShown().empty());
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_RANGE_NOT_CHANGED));
}

// Receiver for the bridge that passes each notice unchanged to DispatchCollectNotify and returns
// its result.
class DispatchStandIn : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    return DispatchCollectNotify(wParam, lParam);
  }
};

// Extends the dialog fixture with a stepped clock, the registered drivers and a connected notice
// bridge, for tests that run the real collector code on simulated hardware. A test plugs m_rig
// itself; TearDown unplugs it if it was plugged.
class DlgSensorsRoadTest : public DlgSensorsTest {
 protected:
  void SetUp() override {
    DlgSensorsTest::SetUp();
    if (!wxtest::IsWxStarted()) return;
    ClockUseStepped(1'000'000);
    RegisterCollectorDrivers();
    // The callback only queues DispatchPending with CallAfter, so notices are handled in the GUI
    // thread's event loop whichever thread raised them.
    GetCollectNotifyBridge().Connect(&m_dispatch, [] {
      if (wxTheApp != nullptr) wxTheApp->CallAfter([] { GetCollectNotifyBridge().DispatchPending(); });
    });
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    // Lets calls already queued by the bridge run while the collector and the receiver still
    // exist.
    wxtest::RunLoop(20);
    CCollectKavo& k = M().GetCollector();
    if (k.IsOpen()) k.Close();
    M().Reset();
    // Workers are joined before the bridge is disconnected and the rig unplugged, so no stopped
    // worker is still using either of them.
    k.JoinStoppedWorkers(TRUE);
    GetCollectNotifyBridge().Disconnect();
    if (m_rig.pdo) m_rig.Unplug();
    m_rig = {};
    ClockUseWall();
    DlgSensorsTest::TearDown();
  }
  DispatchStandIn m_dispatch;
  CSimCollectorRig m_rig;
};

TEST_F(DlgSensorsRoadTest, AddRemoveAndIdentifyAgainstTheSimulatedCollector) {
  m_rig = CSimCollectorRig::Plug();
  // Channels count from 0 here, so 0 is CH1 and 1 is CH2; GetChannel below uses the same
  // numbering.
  m_rig.collector->PlugSensor(0, 4);
  m_rig.collector->PlugSensor(1, 2);
  CCollectKavo& k = M().GetCollector();
  ASSERT_TRUE(k.FindAndOpen());
  // Both sensors are added without a click once the collector is open. The wait also requires a
  // collecting worker and an empty pending mask, so the dialog does not open halfway through that
  // exchange.
  ASSERT_TRUE(wxtest::WaitFor([&] {
    return M().GetSensorCount() == 2 && k.GetWorkerState() == CCollectKavo::WS_COLLECTING &&
           k.GetPendingMask() == 0;
  }, 20000)) << M().GetSensorCount();
  // Switched off only after both sensors have arrived; from here a removed sensor should return
  // through the Identify click alone.
  M().SetAutoIdentify(FALSE);

  CDlgSensors dlg(m_frame);
  dlg.Show();
  ASSERT_TRUE(dlg.GetButton(CDlgSensors::IDC_IDENTIFY)->IsEnabled());
  ASSERT_EQ(dlg.GetChosen()->GetCount(), 2);
  EXPECT_NE(dlg.GetChosen()->GetEntry(1).text.Find("(CH2)"), wxNOT_FOUND);
  // The photogate goes; identify brings it back from the collector.
  dlg.GetChosen()->SetSelection(1);
  Click(dlg, CDlgSensors::IDC_REMOVE);
  EXPECT_EQ(M().GetSensorCount(), 1);
  Click(dlg, CDlgSensors::IDC_IDENTIFY);
  ASSERT_EQ(M().GetSensorCount(), 2);
  EXPECT_EQ(M().GetSensorAt(1)->GetType(), 2);
  EXPECT_EQ(M().GetSensorAt(1)->GetChannel(), 1);
  EXPECT_EQ(dlg.GetChosen()->GetCount(), 2);
  // A type the collector does not report is listed without a channel.
  dlg.GetAvailable()->SetSelection(IndexOfType(dlg.GetAvailable(), 1));
  Click(dlg, CDlgSensors::IDC_ADD);
  ASSERT_EQ(dlg.GetChosen()->GetCount(), 3);
  EXPECT_FALSE(dlg.GetChosen()->GetEntry(2).bBold);
  EXPECT_EQ(dlg.GetChosen()->GetSelection(), 2);
  // Checked last, so it covers everything sent to the simulated collector since it was plugged.
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

}  // namespace
