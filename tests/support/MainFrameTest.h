// The real main window in window tests, as the program's start makes it
// through the window shell: the menu's commands sent as the menu sends them
// after its update pass, a tool of the experiment bar clicked with the
// mouse, and, for the suites that record, the simulated collector plugged
// in process and pulled out again.
//
//   class MainWindowTest : public wxtest::MainFrameTest {
//    protected:
//     MainWindowTest() : MainFrameTest(TSensorTable::Standard) {}
//   };
#pragma once
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>

#include "WxTestSupport.h"
#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/SensorTableSupport.h"
#include "app/GlobalObjects.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "app/gui/DocumentClasses.h"
#include "app/gui/FrameBars.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "base/MessageService.h"
#include "base/StringTable.h"
#include "data/DataManager.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimCollector.h"
#include "vantrel_source_dir.h"

namespace wxtest {

// The main window made by `shell` and shown as the program's start shows
// it (maximised when the profile says the last one closed so); `frame` is
// set to it.
inline void MakeMainWindow(CWindowShell& shell, CMainFrame*& frame) {
  ASSERT_TRUE(shell.CreateShell());
  frame = shell.GetFrame();
  ASSERT_NE(frame, nullptr);
  shell.ShowMainWindow(GetProfileInt("MainWnd", "Maximized", 0) != 0 ? TRUE : FALSE);
  RunLoop(80);
}

// The main window (if any) closed without the save question, and the
// toolkit done with it.
inline void DropMainWindow(CWindowShell& shell, CMainFrame*& frame) {
  if (frame == nullptr) return;
  frame->GetDocument()->SetModifiedFlag(FALSE);
  shell.DestroyShell();
  frame = nullptr;
  RunLoop(30);
}

// The menu's update pass over the popup that holds `id` (under its own id,
// or under the one the menu bar gives a command the toolkit has an id
// for), then the click on its item when the pass enabled it. FALSE when it
// stayed disabled.
inline BOOL ClickMenu(CMainFrame& frame, UINT id) {
  wxMenu* popup = nullptr;
  wxMenuItem* item = frame.GetMenuBar()->FindItem(static_cast<int>(id), &popup);
  if (item == nullptr) item = frame.GetMenuBar()->FindItem(CMainFrame::MenuItemId(id), &popup);
  EXPECT_NE(item, nullptr) << id;
  if (item == nullptr) return FALSE;
  wxMenu* top = popup;
  while (top->GetParent() != nullptr) top = top->GetParent();
  top->UpdateUI(&frame);
  if (!item->IsEnabled()) return FALSE;
  wxCommandEvent event(wxEVT_MENU, item->GetId());
  event.SetEventObject(popup);
  frame.GetEventHandler()->ProcessEvent(event);
  RunLoop(30);
  return TRUE;
}

// A mouse click on a tool of the experiment bar, once the bar's own update
// pass (on idle) has enabled it.
inline void ClickTool(CMainFrame& frame, UINT id) {
  wxAuiToolBar* bar = frame.GetShell().GetBars().GetExperimentBar();
  ASSERT_TRUE(WaitFor([&] { return bar->GetToolEnabled(static_cast<int>(id)); }, 3000)) << id;
  const wxRect rect = bar->GetToolRect(static_cast<int>(id));
  ASSERT_FALSE(rect.IsEmpty()) << id;
  frame.Raise();
  RunLoop(30);
  wxUIActionSimulator sim;
  sim.MouseMove(bar->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
  RunLoop(60);
  sim.MouseClick();
  RunLoop(100);
}

// The collector's recording (if any) stopped, the collector closed and its
// workers joined: what goes before its simulated device is pulled out.
inline void CloseCollector() {
  CCollectKavo& k = theCollectManager.GetCollector();
  if (theCollectManager.IsRunning()) theCollectManager.StopCollect(0);
  RunLoop(20);
  if (k.IsOpen()) k.Close();
  k.JoinStoppedWorkers(TRUE);
}

// The program's global state a main-window test set, back as it was: the
// collector's manager, the data, the acquisition side, the messages, the
// profile and the sensor table.
inline void ClearProgramState() {
  theCollectManager.Reset();
  theDataManager.RemoveAll();
  SetAcquisitionApp(nullptr);
  SetMessageService(nullptr);
  SetProfilePath("");
  theSensorInfoTable.RemoveAll();
}

// The standard sensor table of the tests, installed.
struct MainFrameSensorTable : sensortest::SensorTableTest {
  using sensortest::SensorTableTest::Install;
  void TestBody() override {}
};

// A test of the main window on the simulated collector: the program's
// classes and collector drivers, a sensor table, the profile in a folder
// of the test's own, scripted messages and the acquisition side; the frame
// made by MakeFrame, and everything undone again at the end (the collector
// pulled out, the frame closed). A suite with more to set up calls SetUp
// first and returns when it skipped or failed; one with more to undo calls
// TearDown.
class MainFrameTest : public testing::Test {
 protected:
  enum class TSensorTable {
    Standard,  // the tests' own table
    Shipped,   // the table the program ships (resource/settings)
  };
  explicit MainFrameTest(TSensorTable table) : m_table(table) {}

  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    RegisterSerialClasses();
    RegisterWindowClasses();
    RegisterCollectorDrivers();
    if (m_table == TSensorTable::Standard) {
      MainFrameSensorTable::Install(sensortest::MakeTableText(sensortest::StandardOverrides()));
    } else {
      theSensorInfoTable.RemoveAll();
      ASSERT_TRUE(theSensorInfoTable.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg"));
    }
    SetProfilePath(m_dir / "vantrel.ini");
    SetMessageService(&m_messages);
    SetAcquisitionApp(&theApp);
    theCollectManager.Reset();
    theCollectManager.Initialize();
  }
  void TearDown() override {
    if (!IsWxStarted()) return;
    Unplug();
    DropFrame();
    CMainFrame::SetDeviceNoticeStarter({});
    ClearProgramState();
  }

  // The main window as the program's start makes and shows it.
  void MakeFrame() { MakeMainWindow(m_shell, m_frame); }
  void DropFrame() { DropMainWindow(m_shell, m_frame); }
  CZubDoc& Doc() { return *m_frame->GetDocument(); }

  // The interface language of the next frame, as a start in it sets it.
  static void UseLanguage(bool english) {
    ResetStringTable();
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    if (!english) return;
    ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
    theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  }
  // The frame closed, and made again as a start in that language makes it.
  void RestartIn(bool english) {
    DropFrame();
    UseLanguage(english);
    MakeFrame();
  }

  // A command from the frame's menu; a tool of its experiment bar.
  BOOL Menu(UINT id) { return ClickMenu(*m_frame, id); }
  void ClickTool(UINT id) { wxtest::ClickTool(*m_frame, id); }

  // The simulated collector, plugged while the frame listens, with a
  // sensor of type `ch1` on CH1 and one of type `ch2` on CH2 (unless told,
  // a voltage and a temperature sensor).
  void Plug(int ch1 = 1, int ch2 = 19) {
    m_rig = CSimCollectorRig::Plug();
    m_rig.collector->PlugSensor(0, ch1);
    m_rig.collector->PlugSensor(1, ch2);
    m_bPlugged = true;
  }
  // The collector pulled out again (after its recording is stopped and it
  // is closed); nothing when it is not plugged.
  void Unplug() {
    if (!m_bPlugged) return;
    CloseCollector();
    if (m_rig.pdo) m_rig.Unplug();
    m_rig = {};
    m_bPlugged = false;
    RunLoop(20);
  }
  // The collector open with `sensors` sensors identified and idle.
  static bool CollectorReady(int sensors = 2) {
    CCollectKavo& k = theCollectManager.GetCollector();
    return WaitFor([&] {
      return k.IsOpen() && theCollectManager.GetSensorCount() == sensors &&
             k.GetWorkerState() == CCollectKavo::WS_COLLECTING && k.GetPendingMask() == 0;
    }, 20000);
  }

  TempDir m_dir;
  CScriptedMessages m_messages;
  CWindowShell m_shell;
  CMainFrame* m_frame = nullptr;
  CSimCollectorRig m_rig;
  bool m_bPlugged = false;

 private:
  TSensorTable m_table;
};

}  // namespace wxtest
