// The calibration dialogs and the sampling sheet in real windows: the
// one-point reading follows the live value on its timer, the two-point
// readings are captured by switching the radios, and the sheet applies only
// the page that is showing.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "WxTestSupport.h"
#include "acquisition/Calibration.h"
#include "acquisition/ControllerFixture.h"
#include "acquisition/gui/CalibrationDialogs.h"
#include "acquisition/gui/SamplingSheet.h"
#include "base/StringIds.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "support/FrameTest.h"
#include "widgets/gui/NumberEdit.h"

using namespace sensortest;

namespace {

std::map<int, RowSpec> Rows() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[5] = RowSpec{.name = "电压", .ranges = {{"±10V(0.01V)", "7.00", "-10", "10", "2", "V", "@var/100-10"}}};
  return o;
}

class AcquisitionDialogsTest : public ControllerFixture {
 protected:
  std::string TableText() override { return MakeTableText(Rows()); }
  void SetUp() override {
    // Comes first, because nothing below can run without a window system.
    START_WINDOW_SIDE_OR_SKIP();
    ControllerFixture::SetUp();
    m_frame = wxtest::ShowFrame("frame", wxDefaultSize, 20);
  }
  void TearDown() override {
    // googletest calls TearDown even after a skipped SetUp; the frame and the base fixture were
    // then never set up, so neither is torn down.
    if (!wxtest::IsWxStarted()) return;
    wxtest::DestroyFrame(m_frame);
    ControllerFixture::TearDown();
  }
  // A matched sensor with a live column of its own.
  CSensor* AddWithColumn(int type) {
    SetDetected({type, 0, 0, 0});
    CSensor* s = Add(type);
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto* item = new CDataItem(live, DT_SENSOR);
    // The live group takes ownership; `item` stays usable as a plain pointer because the group
    // keeps the column alive.
    live->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetDecimals(2);
    s->SetDataItem(item);
    return s;
  }
  // Converts with the calibration in force at the call, so the order of feeding and calibrating
  // matters. The sensor needs its column first.
  static void Feed(CSensor* s, unsigned raw) { s->GetDataItem()->SetCurrentValue(s->Convert(raw)); }
  // Handlers run inside ProcessEvent, so the result can be checked on the next line, without
  // running the event loop.
  static void Click(wxWindow& w, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(e);
  }
  static void Check(wxRadioButton* radio) {
    // SetValue sends no event in wxWidgets, so the one a user's click would cause is sent by hand.
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
    e.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(e);
  }

  wxFrame* m_frame = nullptr;
};

TEST_F(AcquisitionDialogsTest, OnePointReadingFollowsTheLiveValueAndOKCalibrates) {
  CSensor* s = AddWithColumn(5);
  Feed(s, 1720);
  CDlgAdjust dlg(s, m_frame);
  dlg.Show();
  EXPECT_EQ(dlg.GetStandard()->GetValue(), "7.00");
  EXPECT_TRUE(wxtest::WaitFor([&] { return dlg.GetReading()->GetValue() == "7.20"; }));
  Feed(s, 1750);
  EXPECT_TRUE(wxtest::WaitFor([&] { return dlg.GetReading()->GetValue() == "7.50"; }));
  // Out of range: refused, nothing changes.
  dlg.GetStandard()->ChangeValue("12");
  // 12 is above the range's upper limit of 10.
  Click(dlg, wxID_OK);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_STANDARD_OUT_OF_RANGE));
  EXPECT_EQ(s->GetZeroOffset(), 0.0);
  dlg.GetStandard()->ChangeValue("7.00");
  Click(dlg, wxID_OK);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  // The live reading was 7.50 against a standard of 7.00, so calibrating shifts the conversion by
  // 0.5 and raw 1750 now gives 7.0.
  EXPECT_NEAR(s->Convert(1750), 7.0, 1e-9);
}

TEST_F(AcquisitionDialogsTest, TwoPointCapturesByTheRadiosAndCancelRestores) {
  CSensor* s = AddWithColumn(4);  // 力: standards "0,9.80", two points
  ASSERT_TRUE(s->IsTwoPoint());
  // A non-zero offset makes both the clearing on opening and the restoring on cancel visible.
  s->SetZeroOffset(0.5);
  {
    // The block destroys the cancelled dialog before a second one opens on the same sensor.
    CDlgAdjustTwopt dlg(s, m_frame);
    dlg.Show();
    EXPECT_EQ(s->GetZeroOffset(), 0.0);
    EXPECT_EQ(dlg.GetStandard(0)->GetValue(), "0");
    EXPECT_EQ(dlg.GetStandard(1)->GetValue(), "9.80");
    EXPECT_TRUE(dlg.GetStandard(0)->IsEnabled());
    EXPECT_FALSE(dlg.GetStandard(1)->IsEnabled());
    Click(dlg, wxID_CANCEL);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_CANCEL);
  }
  EXPECT_EQ(s->GetZeroOffset(), 0.5);

  CDlgAdjustTwopt dlg(s, m_frame);
  dlg.Show();
  Feed(s, 2048);
  // Taken while the dialog is open, when the offset is cleared, so the expected text uses the same
  // conversion as the reading.
  const wxString first = wxString::FromUTF8(FormatLiveValue(*s));
  EXPECT_TRUE(wxtest::WaitFor([&] { return dlg.GetReading(0)->GetValue() == first; }));
  Check(dlg.GetPointRadio(1));
  EXPECT_FALSE(dlg.GetStandard(0)->IsEnabled());
  EXPECT_TRUE(dlg.GetStandard(1)->IsEnabled());
  Feed(s, 3072);
  const wxString second = wxString::FromUTF8(FormatLiveValue(*s));
  EXPECT_TRUE(wxtest::WaitFor([&] { return dlg.GetReading(1)->GetValue() == second; }));
  // Gives the timer time to overwrite the first reading, if it still could.
  wxtest::RunLoop(250);
  EXPECT_EQ(dlg.GetReading(0)->GetValue(), first);  // kept after the switch
  Click(dlg, wxID_OK);
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_NEAR(s->Convert(2048), 0.0, 1e-9);
  EXPECT_NEAR(s->Convert(3072), 9.80, 1e-9);
}

TEST_F(AcquisitionDialogsTest, ChannelDialogMaskAndZeroing) {
  SetDetected({4, 6, 5, 0});
  Add(4);
  Add(6);  // pH: not offered
  CSensor* volts = Add(5);
  CChannelSelDlg dlg(m_frame);
  dlg.Show();
  ASSERT_EQ(dlg.GetList()->GetCount(), 2u);
  // The second entry is channel 3, since channel 2 is left out. The mask must therefore follow the
  // channel, 1 << 2 = 0b100, and not the list position, which would give 0b010.
  EXPECT_EQ(dlg.GetList()->GetString(1), wxString::FromUTF8("CH3: 电压"));
  dlg.GetList()->SetSelection(1);
  Click(dlg, wxID_OK);
  EXPECT_EQ(dlg.m_nChannelMask, 0b100);
  SetChannelRaw(2, 1500);
  ZeroChannelsOfMask(M(), dlg.m_nChannelMask);
  // Raw 1500 converted to 1500/100-10 = 5.00 before zeroing.
  EXPECT_NEAR(volts->Convert(1500), 0.0, 1e-12);
}

TEST_F(AcquisitionDialogsTest, SheetAppliesOnlyTheShowingPage) {
  SetDetected({4, 0, 0, 0});
  Add(4);
  auto* sheet = new CSamplingSheet(m_frame);
  auto* timer = new CDlgTimerPage(sheet->GetPageParent(), M().m_timerSetting);
  // A copy is changed, so row 18 can reach the controller only through the sheet's OK.
  TTriggerModeSetting trigger = M().m_triggerSetting;
  trigger.nRateRow = 18;
  auto* triggerPage = new CDlgTriggerPage(sheet->GetPageParent(), trigger);
  sheet->AddPage(timer, IDS_TIMER_PAGE);
  sheet->AddPage(triggerPage, IDS_TRIGGER_PAGE);
  sheet->Finish(1);
  sheet->Show();
  wxtest::RunLoop(20);
  // The hidden page gets a pending edit too; without it the last check would hold even if both
  // pages were applied.
  ASSERT_TRUE(timer->GetModel().MoveRate(23));
  const int timerRowBefore = M().m_timerSetting.nRateRow;
  Click(*sheet, wxID_OK);
  EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
  EXPECT_EQ(M().GetMode(), 1);
  EXPECT_EQ(M().m_triggerSetting.nRateRow, 18);
  EXPECT_EQ(M().m_timerSetting.nRateRow, timerRowBefore);
  // Frees the sheet along with its child pages, so the pages are not deleted here.
  sheet->Destroy();
}

}  // namespace
