// The special-experiment windows in real frames: a stand-in for the special
// page picks the window by the first sensor's type, and a stand-in for the
// main frame hands it each special-data notice. The Geiger counter and the
// double slit are fed by the simulated collector through the whole road
// (collector, driver, worker, special-view handler, notice, window); their
// pictures are saved and read back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Controller.h"
#include "WxTestSupport.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/CollectNotify.h"
#include "acquisition/FakeAcquisitionApp.h"
#include "acquisition/SensorTableSupport.h"
#include "acquisition/Sensor.h"
#include "acquisition/collector/CollectKavo.h"
#include "app/GlobalObjects.h"
#include "widgets/SelectedFlag.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/WindowMessage.h"
#include "data/SensorCodes.h"
#include "app/TempDir.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/DrawingRules.h"
#include "pages/gui/CtrlGrayBar.h"
#include "pages/gui/DoubleSlitWnd.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/SpecialWnd.h"
#include "pages/gui/SpirometerWnd.h"
#include "pages/special/SpecialRules.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimCollector.h"

namespace {

CCollectKavo& K() { return theCollectManager.GetCollector(); }

// The special page as far as these windows need it: one hosted window,
// chosen by sensor type, and the three forwarding calls.
class SpecPageStandIn : public wxPanel {
 public:
  explicit SpecPageStandIn(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}
  void SetSensorType(int type) {
    if (m_pDlg != nullptr) m_pDlg->Destroy();
    m_pDlg = CreateSpecDlg(this, type);
  }
  void OnRecvSpecData(int nLen, const BYTE* pData) {
    if (m_pDlg != nullptr) m_pDlg->OnRecvSpecData(nLen, pData);
  }
  void OnStartSampling() {
    if (m_pDlg != nullptr) m_pDlg->OnStartSampling();
  }
  void OnAppendData(long n, BOOL slow) {
    if (m_pDlg != nullptr) m_pDlg->OnAppendData(n, slow);
  }
  CDlgSpecBase* GetDlg() const { return m_pDlg; }

 private:
  CDlgSpecBase* m_pDlg = nullptr;
};

// The main frame's dispatch: the special data to the page, the rest to the
// controller's dispatcher.
class FrameDispatchStandIn : public CCollectNotifyReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    int code = 0;
    WORD sub = 0;
    if (DecodeCollectNotify(wParam, &code, &sub) && code == CN_SPEC_DATA) {
      ++specNotices;
      if (page != nullptr) page->OnRecvSpecData(sub, reinterpret_cast<const BYTE*>(lParam));
      return 0;
    }
    return DispatchCollectNotify(wParam, lParam);
  }
  SpecPageStandIn* page = nullptr;
  int specNotices = 0;
};

class CountingBeeper : public ISpecBeeper {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

class SpecialWindowsTest : public sensortest::SensorTableTest {
 protected:
  void SetUp() override {
    SensorTableTest::SetUp();
    START_WINDOW_SIDE_OR_SKIP();
    SetSpecBeeper(&m_beeper);
    CDlgSpecBase::SetSaveDialog([this](wxWindow*, const std::string& folder, const std::string& name,
                                       const std::string& filter, std::string* path) -> BOOL {
      m_dialogName = name;
      m_dialogFilter = filter;
      m_dialogFolder = folder;
      if (m_bCancel) return FALSE;
      *path = m_answer.empty() ? std::string(m_dir / name) : m_answer;
      return TRUE;
    });
    m_frame = new wxFrame(nullptr, wxID_ANY, "special");
    m_frame->SetClientSize(900, 640);
    m_page = new SpecPageStandIn(m_frame);
    m_page->SetSize(m_frame->GetClientSize());
    m_dispatch.page = m_page;
    m_frame->Show();
    wxtest::RunLoop(30);
  }
  void TearDown() override {
    // The windows go before the data, as in the program.
    if (m_frame != nullptr) m_frame->Destroy();
    m_frame = nullptr;
    wxtest::RunLoop(20);
    if (m_bRoad) {
      if (K().IsOpen()) K().Close();
      M().Reset();
      K().JoinStoppedWorkers(TRUE);
      GetCollectNotifyBridge().Disconnect();
      if (m_rig.pdo) m_rig.Unplug();
      m_rig = {};
      theDataManager.RemoveAll();
      ClockUseWall();
    }
    if (m_frame != nullptr) m_frame->Destroy();
    wxtest::RunLoop(20);
    CDlgSpecBase::SetSaveDialog(nullptr);
    SetSpecBeeper(nullptr);
    SensorTableTest::TearDown();
  }

  // The road: the simulated collector with `type` on CH1, opened and
  // identified; the bridge wakes this (the GUI) thread.
  void StartRoad(BYTE type) {
    m_bRoad = true;
    ClockUseStepped(1'000'000);
    RegisterSerialClasses();
    RegisterCollectorDrivers();
    theDataManager.CreateLiveGroup();
    M().Reset();
    M().m_bAutoIdentify = TRUE;
    M().Initialize();
    GetCollectNotifyBridge().Connect(&m_dispatch, [] {
      if (wxTheApp != nullptr) wxTheApp->CallAfter([] { GetCollectNotifyBridge().DispatchPending(); });
    });
    m_rig = CSimCollectorRig::Plug();
    for (int ch = 0; ch < 4; ++ch) m_rig.collector->PlugSensor(ch, ch == 0 ? type : 0);
    ASSERT_TRUE(K().FindAndOpen());
    ASSERT_TRUE(Wait([&] {
      return M().GetSensorCount() == 1 && K().GetWorkerState() == CCollectKavo::WS_COLLECTING &&
             K().GetPendingMask() == 0;
    })) << M().GetSensorCount();
    // From here time moves only as the test moves it.
    ClockSetAutoAdvance(false);
    m_page->SetSensorType(M().GetSensorAt(0)->GetType());
  }
  // Lets the event loop and, on the road, the stepped clock run (5 ms a
  // turn) until `done`.
  bool Wait(const std::function<bool()>& done, int ms = 20000) {
    return wxtest::WaitFor(
        [&] {
          if (m_bRoad && ClockIsStepped() && !clock_detail::AutoAdvance()) ClockAdvanceUs(5000);
          return done();
        },
        ms);
  }
  wxImage SavedPicture(CDlgSpecBase* dlg) {
    const int before = static_cast<int>(m_messages.GetShown().size());
    dlg->SavePicture(dynamic_cast<CDlgSpecLss*>(dlg) ? IDS_SLIT_PICTURE_NAME : IDS_GEIGER_PICTURE_NAME);
    EXPECT_EQ(static_cast<int>(m_messages.GetShown().size()), before);
    wxImage image;
    EXPECT_TRUE(image.LoadFile(ToWx(m_dir / m_dialogName), wxBITMAP_TYPE_BMP)) << m_dialogName;
    return image;
  }
  static int CountColour(const wxImage& image, const wxRect& area, int r, int g, int b, int tol = 10) {
    int n = 0;
    for (int y = area.y; y < area.GetBottom() && y < image.GetHeight(); ++y)
      for (int x = area.x; x < area.GetRight() && x < image.GetWidth(); ++x)
        if (std::abs(image.GetRed(x, y) - r) <= tol && std::abs(image.GetGreen(x, y) - g) <= tol &&
            std::abs(image.GetBlue(x, y) - b) <= tol)
          ++n;
    return n;
  }

  FakeAcquisitionApp m_app;
  CScriptedMessages m_messages;
  CMessageServiceScope m_messageScope{&m_messages};
  CountingBeeper m_beeper;
  FrameDispatchStandIn m_dispatch;
  CSimCollectorRig m_rig;
  TempDir m_dir;
  std::string m_dialogName, m_dialogFilter, m_dialogFolder;
  bool m_bCancel = false;
  // The path the dialog answers with; empty: the proposed name in m_dir.
  std::string m_answer;
  bool m_bRoad = false;
  wxFrame* m_frame = nullptr;
  SpecPageStandIn* m_page = nullptr;
};

TEST_F(SpecialWindowsTest, ThePagePicksTheWindowBySensorTypeAndPlacesItInTheMiddle) {
  struct Case {
    int type;
    const char* kind;
  };
  for (const Case& c : {Case{10, "slit"}, Case{16, "geiger"}, Case{56, "spirometer"}, Case{1, ""}, Case{0, ""}}) {
    m_page->SetSensorType(c.type);
    wxtest::RunLoop(10);
    CDlgSpecBase* dlg = m_page->GetDlg();
    const std::string kind = dynamic_cast<CDlgSpecLss*>(dlg)       ? "slit"
                             : dynamic_cast<CDlgSpecGMJSQ*>(dlg)   ? "geiger"
                             : dynamic_cast<CDlgSpecFHLJ*>(dlg)    ? "spirometer"
                                                                   : "";
    EXPECT_EQ(kind, c.kind) << c.type;
    if (dlg == nullptr) {
      // An empty page: the calls do nothing.
      const BYTE bytes[2] = {1, 0};
      m_page->OnRecvSpecData(2, bytes);
      m_page->OnStartSampling();
      m_page->OnAppendData(10, FALSE);
      continue;
    }
    EXPECT_TRUE(dlg->IsShown());
    const wxRect r = dlg->GetRect();
    const wxSize page = m_page->GetClientSize();
    EXPECT_NEAR(r.x, (page.x - r.width) / 2, 1) << c.type;
    EXPECT_NEAR(r.y, (page.y - r.height) / 2, 1) << c.type;
    EXPECT_EQ(dlg->GetBackgroundColour(), *wxWHITE);
  }
}

TEST_F(SpecialWindowsTest, EscapeAndEnterDoNotReachTheWindow) {
  m_page->SetSensorType(16);
  CDlgSpecBase* dlg = m_page->GetDlg();
  ASSERT_NE(dlg, nullptr);
  int reached = 0;
  dlg->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
    ++reached;
    e.Skip();
  });  // bound later: runs first and passes on
  for (int key : {static_cast<int>(WXK_ESCAPE), static_cast<int>(WXK_RETURN), static_cast<int>(WXK_NUMPAD_ENTER), static_cast<int>('A')}) {
    wxKeyEvent key_event(wxEVT_CHAR_HOOK);
    key_event.m_keyCode = key;
    key_event.SetEventObject(dlg);
    const bool skipped = !dlg->GetEventHandler()->ProcessEvent(key_event) || key_event.GetSkipped();
    EXPECT_EQ(skipped, key == 'A') << key;
  }
  EXPECT_EQ(reached, 4);
}

// ---------------------------------------------------------------- Geiger counter

TEST_F(SpecialWindowsTest, GeigerCounterThroughTheWholeRoad) {
  StartRoad(SENSOR_GEIGER);
  auto* geiger = dynamic_cast<CDlgSpecGMJSQ*>(m_page->GetDlg());
  ASSERT_NE(geiger, nullptr);
  EXPECT_EQ(geiger->GetTotalsText(), ToWx("总计："));
  // 100 only primes; 103 counts 3, the repeated 103 nothing, 110 seven more.
  for (WORD c : {100, 103, 103, 110}) m_rig.collector->AddGeigerCount(0, c);
  ASSERT_TRUE(Wait([&] { return m_dispatch.specNotices >= 4; })) << m_dispatch.specNotices;
  wxtest::RunLoop(20);
  EXPECT_EQ(m_dispatch.specNotices, 4);
  EXPECT_EQ(geiger->GetTimeline().GetHistory()[9], 10);
  EXPECT_EQ(m_beeper.beeps, 2);
  EXPECT_EQ(geiger->GetRedrawCount(), 2);
  EXPECT_EQ(geiger->GetTotalsText(), ToWx("总计："));

  // A minute later the minute completes; the average is per minute.
  ClockAdvanceUs(61'000'000);
  m_rig.collector->AddGeigerCount(0, 150);
  ASSERT_TRUE(Wait([&] { return m_dispatch.specNotices >= 5; }));
  EXPECT_EQ(geiger->GetTotalsText(), ToWx("总计：1分钟10次 平均：10次/分钟"));
  EXPECT_EQ(geiger->GetTimeline().GetHistory()[9], 40);
  EXPECT_EQ(m_beeper.beeps, 3);

  // The saved picture: the dose bands, the bars (blue for the complete
  // minute, white for the one in progress), no warning below 81 a minute.
  const wxImage picture = SavedPicture(geiger);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetSize(), geiger->GetClientSize());
  EXPECT_EQ(m_dialogName, "辐射测定实验.bmp");
  EXPECT_EQ(m_dialogFilter, "bmp位图文件|*.bmp");
  const wxRect chart = geiger->GetChartArea();
  EXPECT_GT(CountColour(picture, chart, 255, 255, 0), 1000);  // yellow
  EXPECT_GT(CountColour(picture, chart, 255, 0, 0), 1000);    // red band
  EXPECT_GT(CountColour(picture, chart, 0, 255, 0), 1000);    // green band
  EXPECT_GT(CountColour(picture, chart, 0, 0, 255), 100);     // the complete minute's bar
  EXPECT_EQ(CountColour(picture, geiger->GetWarningArea(), 255, 210, 0, 20), 0);

  // 81 in the minute in progress: the warning picture appears.
  m_rig.collector->AddGeigerCount(0, 300);
  ASSERT_TRUE(Wait([&] { return m_dispatch.specNotices >= 6; }));
  EXPECT_GT(CountColour(geiger->DrawPicture().ConvertToImage(), geiger->GetWarningArea(), 255, 210, 0, 20),
            20);
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

TEST_F(SpecialWindowsTest, GeigerCountAgainBeepSwitchAndFailedSaves) {
  ClockUseStepped(5'000'000, false);
  m_page->SetSensorType(16);
  auto* geiger = dynamic_cast<CDlgSpecGMJSQ*>(m_page->GetDlg());
  ASSERT_NE(geiger, nullptr);
  auto feed = [&](unsigned c) {
    const BYTE b[2] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)};
    m_page->OnRecvSpecData(2, b);
  };
  feed(5);
  feed(9);
  EXPECT_EQ(m_beeper.beeps, 1);
  const BYTE three[3] = {1, 2, 3};
  m_page->OnRecvSpecData(3, three);  // ignored, no message
  EXPECT_TRUE(m_messages.GetShown().empty());
  // The beep switch: no beep while off, the picture changes.
  geiger->ToggleBeep();
  EXPECT_FALSE(geiger->IsBeepOn());
  feed(12);
  EXPECT_EQ(m_beeper.beeps, 1);
  geiger->ToggleBeep();
  // Count again: the next value primes; the totals line is reset.
  ClockAdvanceUs(61'000'000);
  feed(20);
  EXPECT_NE(geiger->GetTotalsText(), ToWx("总计："));
  geiger->CountAgain();
  EXPECT_EQ(geiger->GetTotalsText(), ToWx("总计："));
  EXPECT_FALSE(geiger->GetTimeline().IsPrimed());
  feed(500);
  EXPECT_EQ(geiger->GetTimeline().GetHistory()[9], 0);

  // A cancelled dialog says nothing (it once said the save failed); a path
  // that cannot be written says the save failed; the working folder is
  // never moved.
  const std::string cwd = std::filesystem::current_path().string();
  m_bCancel = true;
  geiger->SavePicture(IDS_GEIGER_PICTURE_NAME);
  EXPECT_TRUE(m_messages.GetShown().empty());
  m_bCancel = false;
  m_answer = m_dir / "no-such-folder/x.bmp";
  geiger->SavePicture(IDS_GEIGER_PICTURE_NAME);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, "存储图片中出现错误，存储失败。");
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
  // A name without an extension in a folder whose name has a dot gets
  // ".bmp".
  std::filesystem::create_directories(m_dir / "lab.v2");
  m_answer = m_dir / "lab.v2/counts";
  geiger->SavePicture(IDS_GEIGER_PICTURE_NAME);
  EXPECT_TRUE(std::filesystem::is_regular_file(m_dir / "lab.v2/counts.bmp"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "lab.v2/counts"));
  EXPECT_EQ(m_messages.GetShown().size(), 1u);
  ClockUseWall();
}

// The real file dialog of "存储图片": the program's title for saving a
// picture (it had none), and Cancel says nothing.
TEST_F(SpecialWindowsTest, TheSavePictureDialogHasItsTitleAndCancelSaysNothing) {
  CDlgSpecBase::SetSaveDialog(nullptr);
  auto* geiger = dynamic_cast<CDlgSpecGMJSQ*>(MakeSpecDlg(SENSOR_GEIGER));
  ASSERT_NE(geiger, nullptr);
  ASSERT_TRUE(geiger->Create(m_page));
  geiger->Show();
  // The toolkit's own file chooser (not one of the toolkit's windows):
  // its title read and Cancel pressed.
  std::string title;
  bool seen = false;
  wxTimer look;
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l != nullptr; l = l->next) {
      if (seen || !GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      seen = true;
      const char* text = gtk_window_get_title(GTK_WINDOW(l->data));
      title = text != nullptr ? text : "";
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
    g_list_free(windows);
  });
  look.Start(50);
  geiger->SavePicture(IDS_GEIGER_PICTURE_NAME);
  look.Stop();
  EXPECT_TRUE(seen);
  EXPECT_EQ(title, "存储图片");
  EXPECT_TRUE(m_messages.GetShown().empty());
  geiger->Destroy();
}

// ---------------------------------------------------------------- double slit

TEST_F(SpecialWindowsTest, DoubleSlitThroughTheWholeRoad) {
  GetDoubleSlitState().nZoom = 1;
  StartRoad(SENSOR_LIGHT_DISTRIBUTION);
  auto* slit = dynamic_cast<CDlgSpecLss*>(m_page->GetDlg());
  ASSERT_NE(slit, nullptr);
  EXPECT_EQ(slit->GetRefreshText(), ToWx("暂停接受"));
  EXPECT_EQ(slit->GetWavelengthText(), ToWx("波长: (请选择条纹)"));
  EXPECT_EQ(slit->GetZoomRadio(), 0);
  auto* select = dynamic_cast<wxCheckBox*>(slit->FindWindow(CDlgSpecLss::IDC_SELECT));
  ASSERT_NE(select, nullptr);
  EXPECT_TRUE(select->GetValue());
  EXPECT_DOUBLE_EQ(slit->GetGraph().GetAxisX()->GetMin(), -3.5);
  EXPECT_EQ(slit->GetGraph().GetAxisX()->GetTitle(), "距离(mm)");

  std::vector<BYTE> scan(512);
  for (int i = 0; i < 512; ++i) scan[i] = static_cast<BYTE>(i / 2);
  scan[256] = 255;
  m_rig.collector->AddDoubleSlitScan(0, scan);
  ASSERT_TRUE(Wait([&] { return slit->GetShownScans() >= 1; })) << m_dispatch.specNotices;
  EXPECT_EQ(m_dispatch.specNotices, 8);
  CChartData& data = slit->GetGraph().GetSeriesGroup(1)->Data();
  ASSERT_EQ(data.GetPointCount(1), 512);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 257), 0.0);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 257), 5.0);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 101), 50 / 51.0);
  EXPECT_DOUBLE_EQ(data.GetXValue(1, 1), -3.2);
  ASSERT_NE(slit->GetGrayBar()->GetData(), nullptr);
  EXPECT_EQ(std::memcmp(slit->GetGrayBar()->GetData(), scan.data(), 512), 0);

  // 4X: the axis spans ±0.875 and the bar, under ±0.8 mm, shows samples 192 … 319.
  slit->OnZoomRadio(1);
  EXPECT_DOUBLE_EQ(slit->GetGraph().GetAxisX()->GetMax(), 0.875);
  EXPECT_EQ(slit->GetGrayBar()->GetZoom(), 4);
  EXPECT_EQ(GrayBarRange(4).first, 192);
  LONG left = 0, right = 0, py = 0;
  slit->GetGraph().GetSeriesGroup(1)->DataToPixel(-0.8, 0, left, py);
  slit->GetGraph().GetSeriesGroup(1)->DataToPixel(0.8, 0, right, py);
  const wxRect bar = slit->GetGrayBar()->GetRect();
  EXPECT_EQ(bar.x, slit->GetGraph().GetControl()->GetPosition().x + left - 1);
  EXPECT_EQ(bar.width, right - left + 2);

  // Paused: the packets are kept, the display waits.
  slit->OnToggleRefresh();
  EXPECT_EQ(slit->GetRefreshText(), ToWx("启动接受"));
  std::vector<BYTE> second(512, 7);
  m_rig.collector->AddDoubleSlitScan(0, second);
  ASSERT_TRUE(Wait([&] { return m_dispatch.specNotices >= 16; }));
  EXPECT_EQ(slit->GetShownScans(), 1);
  EXPECT_EQ(GetDoubleSlitState().scan[0], 7);
  EXPECT_DOUBLE_EQ(data.GetYValue(1, 257), 5.0);

  // The cursors 0.25 mm apart with spacing 0.2 and distance 1000.
  slit->OnSpacingEdited(0.2);
  slit->OnDistanceEdited(1000);
  PostWindowMessage(slit, WM_CURSOR_DISTANCE, 250, 0);
  wxtest::RunLoop(30);
  EXPECT_EQ(slit->GetFringeText(), ToWx("条纹宽度: 0.25 mm"));
  EXPECT_EQ(slit->GetWavelengthText(), ToWx("波长: 5e-05 mm"));
  slit->OnCursorDistance(7000);
  EXPECT_EQ(slit->GetFringeText(), ToWx("条纹宽度: 6.40 mm"));

  // The picture: the first scan's grey bar under the plot.
  const wxImage picture = SavedPicture(slit);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(m_dialogName, "光的干涉衍射.bmp");
  // Sample 256 (255, white) stands in the middle of the bar; left of it 127.
  const int mid = bar.x + 1 + (256 - 192) * 4 + 1;
  EXPECT_EQ(picture.GetRed(mid, bar.y + bar.height / 2), 255);
  EXPECT_EQ(picture.GetRed(mid - 8, bar.y + bar.height / 2), 127);
  EXPECT_TRUE(m_rig.collector->Violations().empty());
}

TEST_F(SpecialWindowsTest, DoubleSlitKeepsTheZoomAcrossWindowsButNotTheScan) {
  GetDoubleSlitState().nZoom = 1;
  m_page->SetSensorType(10);
  auto* slit = dynamic_cast<CDlgSpecLss*>(m_page->GetDlg());
  ASSERT_NE(slit, nullptr);
  slit->OnZoomRadio(2);
  std::vector<BYTE> packet(65, 9);
  packet[64] = 3;
  slit->OnRecvSpecData(65, packet.data());
  EXPECT_EQ(GetDoubleSlitState().scan[3 * 64], 9);
  EXPECT_EQ(slit->GetShownScans(), 0);
  slit->OnSelectFringes(FALSE);
  wxtest::RunLoop(10);
  m_page->SetSensorType(10);  // closed and opened again
  wxtest::RunLoop(10);
  slit = dynamic_cast<CDlgSpecLss*>(m_page->GetDlg());
  ASSERT_NE(slit, nullptr);
  EXPECT_EQ(slit->GetZoomRadio(), 2);
  EXPECT_DOUBLE_EQ(slit->GetGraph().GetAxisX()->GetMax(), 0.4375);
  EXPECT_EQ(GetDoubleSlitState().scan[3 * 64], 0);
  GetDoubleSlitState().nZoom = 1;
}

// ---------------------------------------------------------------- spirometer

TEST_F(SpecialWindowsTest, SpirometerFollowsItsColumnAndForgetsItWhenRemoved) {
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto add = [&](int type, const char* symbol) {
    auto owned = std::make_unique<CDataItem>(live, type);
    CDataItem* item = owned.get();
    item->SetSymbol(symbol, TRUE);
    live->AddItem(std::move(owned));
    return item;
  };
  CDataItem* time = add(DT_TIME, "t");
  datatest::CStubSensor sensor56, sensor1;
  sensor56.m_nType = SENSOR_SPIROMETER;
  sensor1.m_nType = 1;
  CDataItem* first = add(DT_SENSOR, "P1");
  first->BindSensor(&sensor56);
  CDataItem* pressure = add(DT_SENSOR, "P2");
  pressure->BindSensor(&sensor56);
  add(DT_SENSOR, "U")->BindSensor(&sensor1);

  m_page->SetSensorType(SENSOR_SPIROMETER);
  auto* spiro = dynamic_cast<CDlgSpecFHLJ*>(m_page->GetDlg());
  ASSERT_NE(spiro, nullptr);
  // The last column of type 56, searched from the end; time on X.
  EXPECT_EQ(spiro->GetPressureItem(), pressure);
  ASSERT_NE(spiro->GetChart(), nullptr);
  EXPECT_EQ(spiro->GetChart()->GetXItem(), time);
  EXPECT_TRUE(spiro->GetChart()->HasYItem(pressure));
  EXPECT_EQ(spiro->GetHintText(), ToWx("请按“开始”按钮开始"));
  EXPECT_EQ(spiro->GetPressureText(), ToWx("100.00pm"));
  // The timer writes the latest reading as the column writes it.
  pressure->SetCurrentValue(1.5);
  spiro->OnTimerTick();
  std::string expected;
  pressure->FormatValue(1.5, expected);
  EXPECT_EQ(spiro->GetPressureText(), ToWx(expected));
  // The column goes: the window no longer points at it, and ticks go on.
  live->RemoveItem(pressure, TRUE);
  EXPECT_EQ(spiro->GetPressureItem(), nullptr);
  spiro->OnTimerTick();
  wxtest::RunLoop(250);  // the window's own timer runs too
  EXPECT_EQ(spiro->GetHint(), SPIRO_HINT_START);
  EXPECT_TRUE(spiro->IsStartEnabled());
  // No collector: the start fails and the window stays ready.
  spiro->OnStartTest();
  EXPECT_TRUE(spiro->IsStartEnabled());
  EXPECT_EQ(spiro->GetHint(), SPIRO_HINT_START);
  const wxImage picture = spiro->DrawPicture().ConvertToImage();
  EXPECT_EQ(picture.GetSize(), spiro->GetClientSize());
  m_frame->Destroy();
  m_frame = nullptr;
  wxtest::RunLoop(20);
  theDataManager.RemoveAll();
}

// The toolkit's own picture of a control (as the screens program takes
// it): the radio buttons and check boxes are drawn by the theme.
wxImage ToolkitPicture(wxWindow* w) {
  GtkWidget* widget = w->GetHandle();
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  wxImage image(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* px = data + y * stride + 4 * x;  // B, G, R, unused
      image.SetRGB(x, y, px[2], px[1], px[0]);
    }
  cairo_surface_destroy(surface);
  return image;
}

// The filled pixels inside an indicator (the theme's mark at the left of
// the control): the indicator is the box of the drawn pixels in the
// control's left square; its inner part (a fifth off every side, inside
// the outline) is counted. A set mark fills it, an unset one leaves it
// white.
int IndicatorInk(const wxImage& img) {
  const int side = std::min(img.GetHeight(), img.GetWidth());
  auto sum = [&](int x, int y) { return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y); };
  int x0 = side, y0 = side, x1 = -1, y1 = -1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (sum(x, y) < 700) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < x0) return 0;
  const int dx = (x1 - x0 + 1) / 5, dy = (y1 - y0 + 1) / 5;
  int n = 0;
  for (int y = y0 + dy; y <= y1 - dy; ++y)
    for (int x = x0 + dx; x <= x1 - dx; ++x) n += sum(x, y) < 600;
  return n;
}

// The zoom the window starts with is shown: its radio button and the
// fringe selection's check box look set, unlike the radio buttons that are
// not.
TEST_F(SpecialWindowsTest, DoubleSlitShowsItsZoomAndFringeChoiceSet) {
  GetDoubleSlitState().nZoom = 4;
  m_page->SetSensorType(SENSOR_LIGHT_DISTRIBUTION);
  auto* slit = dynamic_cast<CDlgSpecLss*>(m_page->GetDlg());
  ASSERT_NE(slit, nullptr);
  wxtest::RunLoop(300);  // the theme's transitions end
  EXPECT_EQ(slit->GetZoomRadio(), 1);
  int ink[3];
  for (int i = 0; i < 3; ++i) {
    wxWindow* radio = slit->FindWindow(CDlgSpecLss::IDC_ZOOM_1 + i);
    ASSERT_NE(radio, nullptr);
    ink[i] = IndicatorInk(ToolkitPicture(radio));
  }
  EXPECT_GT(ink[1], ink[0] + 10) << ink[0] << " " << ink[1] << " " << ink[2];
  EXPECT_GT(ink[1], ink[2] + 10) << ink[0] << " " << ink[1] << " " << ink[2];
  auto* select = dynamic_cast<wxCheckBox*>(slit->FindWindow(CDlgSpecLss::IDC_SELECT));
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(select->GetValue());
  const int checked = IndicatorInk(ToolkitPicture(select));
  select->SetValue(false);
  wxtest::RunLoop(300);
  EXPECT_GT(checked, IndicatorInk(ToolkitPicture(select)) + 10);
  GetDoubleSlitState().nZoom = 1;
}

// The spirometer's frame shows its chart and controls only: the selection
// marker of the display windows, which its hosted chart makes, stays
// hidden until a display window shows it.
TEST_F(SpecialWindowsTest, SpirometerShowsNoSelectionMarker) {
  if (wxWindow* marker = theSelectedFlag.GetWindow()) marker->Destroy();
  wxtest::RunLoop(20);
  ASSERT_EQ(theSelectedFlag.GetWindow(), nullptr);
  theDataManager.CreateLiveGroup();
  m_page->SetSensorType(SENSOR_SPIROMETER);
  auto* spiro = dynamic_cast<CDlgSpecFHLJ*>(m_page->GetDlg());
  ASSERT_NE(spiro, nullptr);
  wxtest::RunLoop(50);
  wxWindow* marker = theSelectedFlag.GetWindow();
  ASSERT_NE(marker, nullptr);  // made by the first display window
  EXPECT_FALSE(marker->IsShown());
  // Every shown window of the frame lies in the spirometer's window.
  const wxRect own(spiro->GetScreenPosition(), spiro->GetSize());
  std::vector<wxWindow*> todo{m_frame};
  while (!todo.empty()) {
    wxWindow* w = todo.back();
    todo.pop_back();
    for (wxWindow* child : w->GetChildren()) {
      if (!child->IsShown()) continue;
      todo.push_back(child);
      if (child == m_page || child == spiro) continue;
      const wxRect r(child->GetScreenPosition(), child->GetSize());
      EXPECT_TRUE(own.Contains(r)) << child->GetClassInfo()->GetClassName() << " at " << r.x << ","
                                   << r.y << " " << r.width << "x" << r.height;
    }
  }
  // The X axis is titled as the table heads the time column.
  CDataItem* time = spiro->GetChart()->GetXItem();
  if (time != nullptr) {
    EXPECT_EQ(spiro->GetChart()->GetChart().GetAxisX()->GetTitle(), time->GetCaption());
  }
  m_frame->Destroy();
  m_frame = nullptr;
  wxtest::RunLoop(20);
  theDataManager.RemoveAll();
}

}  // namespace
