#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WxTestSupport.h"
#include "base/ColorNames.h"
#include "base/MessageService.h"
#include "app/ZubApp.h"
#include "widgets/gui/DataWidgets.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "widgets/gui/ColorComboBox.h"
#include "pages/gui/LabMeter.h"
#include "pages/gui/MeterDlg.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "support/LabWindowTest.h"
#include "support/PageStandIns.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CMeterPage : public standin::CPage {
 public:
  void RemoveWindow(CLabWnd* pWnd) override {
    CPage::RemoveWindow(pWnd);
    pWnd->Destroy();
  }
};

class LabMeterTest : public wxtest::LabWindowTest {
 protected:
  void SetUp() override {
    LabWindowTest::SetUp();
    if (IsSkipped()) return;
    theApp.SetActiveDocument(&m_doc);
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    SetMessageService(&m_messages);
    UseLiveGroup();
    m_time = Add(DT_TIME, "t", "s");
    m_force = Add(DT_SENSOR, "F", "N");
    m_force->SetValueRange(0, 100);
    m_temp = Add(DT_SENSOR, "T", "℃");
    m_temp->SetValueRange(0, 100);
    m_frame = wxtest::ShowFrame("meter", wxSize(400, 320), 20);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    LabWindowTest::TearDown();
    theApp.SetActiveDocument(nullptr);
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
  }

  CDataItem* Add(int type, const char* symbol, const char* unit) {
    return AddColumn(type, symbol, unit, TRUE);
  }

  CLabMeter* MakeMeter(int style, wxSize size = wxSize(400, 320)) {
    CLabMeter* meter = new CLabMeter(0);
    meter->SetOwnerPage(&m_page);
    meter->SetStyle(style);
    EXPECT_TRUE(meter->Create(wxRect(wxPoint(0, 0), size), m_frame, 1000));
    meter->Show();
    wxtest::RunLoop(20);
    return meter;
  }

  // The meter drawn into a bitmap of its client size.
  static wxImage Picture(CLabMeter* meter) {
    const wxSize size = meter->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      meter->Draw(dc);
    }
    return bitmap.ConvertToImage();
  }

  // One sample of a recording: the live reading the handler stores, and
  // while recording the row appended under the data lock.
  void Sample(double t, double force, double temp) {
    m_force->SetCurrentValue(force);
    m_temp->SetCurrentValue(temp);
    theDataLock.Lock();
    m_time->AppendValue(t);
    m_force->AppendValue(force);
    m_temp->AppendValue(temp);
    theDataLock.Unlock();
  }

  CMeterPage m_page;
  datatest::CFakeDocument m_doc;
  CScriptedMessages m_messages;
  CDataItem* m_time = nullptr;
  CDataItem* m_force = nullptr;
  CDataItem* m_temp = nullptr;
};

TEST_F(LabMeterTest, ANewMeterShowsTheLastSensorColumnAndRunsItsTimer) {
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  EXPECT_EQ(meter->GetDataItem(), m_temp);
  EXPECT_EQ(meter->GetCaption(), "T");
  EXPECT_EQ(meter->GetUnitText(), "℃");
  EXPECT_EQ(meter->GetTextColor(), m_temp->GetColor());
  EXPECT_EQ(meter->GetKind(), 0);
  EXPECT_TRUE(meter->IsTimerRunning());
  EXPECT_GE(m_doc.m_nMarks, 1);  // taking the column marks the document
}

TEST_F(LabMeterTest, DigitsFollowASimulatedRecordingOnTheirOwnTimer) {
  m_temp->SetDecimals(1);
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  meter->OnStartSampling();
  for (int i = 0; i < 5; ++i) {
    const double temp = 20.0 + i * 1.25;
    Sample(i * 0.1, i * 10.0, temp);
    // No refresh tick reaches the meter: its own 100 ms timer reads the
    // live value.
    ASSERT_TRUE(wxtest::WaitFor([&] { return meter->GetValue() == temp; }, 2000)) << i;
    EXPECT_EQ(meter->GetValueText(), FormatDataValue(temp, 1));
  }
  EXPECT_EQ(meter->GetValueText(), "25.0");
  const wxImage picture = Picture(meter);
  EXPECT_NE(meter->GetLastFontHeight(), 0);
  // The digits are drawn in the column's colour on the background.
  const COLORREF ink = m_temp->GetColor();
  int inked = 0;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      if (picture.GetRed(x, y) == GetRValue(ink) && picture.GetGreen(x, y) == GetGValue(ink) &&
          picture.GetBlue(x, y) == GetBValue(ink))
        ++inked;
  EXPECT_GT(inked, 100);
  // The text sits inside the 7 % margins.
  EXPECT_EQ(picture.GetRed(3, 3), 255);
  EXPECT_EQ(picture.GetGreen(picture.GetWidth() - 3, picture.GetHeight() - 3), 255);
}

TEST_F(LabMeterTest, DialNeedleFollowsTheRecordingAndShowsNoReadingWhenThereIsNone) {
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_DIAL);
  meter->SetDataItem(m_force);
  struct {
    double value, degrees;
  } steps[] = {{50, 90}, {0, 120}, {100, 60}, {25, 105}, {150, 60}, {-10, 120}};
  for (const auto& s : steps) {
    Sample(0, s.value, 0);
    meter->OnAppendData(1, FALSE);
    const wxImage picture = Picture(meter);
    double degrees = 0;
    ASSERT_TRUE(meter->HasNeedle(&degrees)) << s.value;
    EXPECT_NEAR(degrees, s.degrees, 1e-9);
    // A pixel on the needle, just outside the inner arc, is the needle's
    // red (1.5 pixels towards the middle of the dial: at either end the
    // needle lies on the sector's edge and only its inner half shows); the
    // dial's white shows off the needle.
    const double a = (degrees + (degrees < 90 ? 1 : degrees > 90 ? -1 : 0) * 0.67) * kPi / 180;
    const int x = static_cast<int>(std::lround(200 + 128 * std::cos(a)));
    const int y = static_cast<int>(std::lround(300 - 128 * std::sin(a)));
    EXPECT_GT(picture.GetRed(x, y), 200) << s.value;
    EXPECT_LT(picture.GetGreen(x, y), 80) << s.value;
    const double off = (degrees > 90 ? degrees - 20 : degrees + 20) * kPi / 180;
    const int ox = static_cast<int>(std::lround(200 + 180 * std::cos(off)));
    const int oy = static_cast<int>(std::lround(300 - 180 * std::sin(off)));
    EXPECT_EQ(picture.GetGreen(ox, oy), 255) << s.value;
    // The needle is clipped to the ring: its line inside the inner arc is
    // not red.
    const int ix = static_cast<int>(std::lround(200 + 110 * std::cos(a)));
    const int iy = static_cast<int>(std::lround(300 - 110 * std::sin(a)));
    EXPECT_FALSE(picture.GetRed(ix, iy) > 200 && picture.GetGreen(ix, iy) < 80) << s.value;
  }
  EXPECT_TRUE(meter->HasFaceCache());

  // No reading (missing) and a formula's non-finite reading draw no needle.
  m_force->SetCurrentValue(MISSING_VALUE);
  meter->UpdateValue(FALSE);
  Picture(meter);
  EXPECT_FALSE(meter->HasNeedle());
  // A zero-width display range points to 60 degrees.
  m_force->SetValueRange(5, 5);
  EXPECT_FALSE(meter->HasFaceCache());  // the range event dropped the face
  m_force->SetCurrentValue(5);
  meter->UpdateValue(FALSE);
  Picture(meter);
  double degrees = 0;
  ASSERT_TRUE(meter->HasNeedle(&degrees));
  EXPECT_DOUBLE_EQ(degrees, 60);
}

TEST_F(LabMeterTest, ASmallMeterWithALongCaptionShrinksToAStandardSize) {
  CDataItem* longName = Add(DT_NUMBER, "Acceleration_of_the_cart", "m/s2");
  CLabMeter* big = MakeMeter(CLabMeter::STYLE_TEXT, wxSize(400, 320));
  big->SetDataItem(m_force);
  Picture(big);
  const int roomy = big->GetLastFontHeight();
  CLabMeter* small = MakeMeter(CLabMeter::STYLE_TEXT, wxSize(160, 200));
  small->SetDataItem(longName);
  Picture(small);
  const int shrunk = small->GetLastFontHeight();
  // First height for the 172-pixel text rectangle (-72 at 96 dpi); the long
  // caption does not fit the 138 pixels of width and shrinks to the next
  // standard size that is small enough.
  const int first = MeterFontHeight(200 - 2 * 14, small->GetDPI().y);
  EXPECT_LT(first, -12);
  EXPECT_GT(shrunk, first);
  EXPECT_EQ(SnapFontHeight(shrunk), shrunk);
  EXPECT_LT(roomy, 0);
}

TEST_F(LabMeterTest, RemovingTheShownColumnRemovesTheMeter) {
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  ASSERT_EQ(meter->GetDataItem(), m_temp);
  m_doc.m_nMarks = 0;
  m_group->RemoveItem(m_temp, TRUE);
  std::erase(m_added, m_temp);
  ASSERT_EQ(m_page.m_removed.size(), 1u);
  EXPECT_EQ(m_page.m_removed[0], meter);
  EXPECT_EQ(m_page.m_nLayouts, 1);
  EXPECT_GE(m_doc.m_nMarks, 1);
}

TEST_F(LabMeterTest, ReplayShowsTheRecordedTextsOfItsGroup) {
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  meter->SetDataItem(m_force);
  for (int i = 0; i < 4; ++i) Sample(i, i * 2.5, 0);
  meter->OnReplayGroup(m_group);
  EXPECT_TRUE(meter->IsReplaying());
  EXPECT_EQ(meter->GetValueText(), " ");
  meter->OnReplayStep(m_group, -1, 2);
  EXPECT_EQ(meter->GetValueText(), "5");
  meter->OnReplayStep(m_group, 2, -1);  // no new point: unchanged
  EXPECT_EQ(meter->GetValueText(), "5");
  meter->OnReplayGroup(nullptr);        // the replay ends: blank, the flag kept
  EXPECT_EQ(meter->GetValueText(), " ");
  EXPECT_TRUE(meter->IsReplaying());
  CDataGroup other;
  meter->OnReplayGroup(&other);
  EXPECT_FALSE(meter->IsReplaying());
  meter->OnReplayStep(&other, -1, 1);
  EXPECT_EQ(meter->GetValueText(), " ");
}

TEST_F(LabMeterTest, RecordRoundTripFaceMappingAndUnresolvedColumns) {
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_DIAL);
  meter->SetDataItem(m_force);
  meter->SetBackColor(0x00FFFF);
  CArchive store;
  meter->Serialize(store);
  const std::vector<BYTE> bytes = store.GetBuffer();
  // Base record (attribute, no extra data), style 1, "宋体", bold 1,
  // italic 0, colour, the column flag and its identity.
  ASSERT_EQ(bytes.size(), 8u + 4 + 5 + 4 + 4 + 4 + 4 + 16);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 16, &m_force->GetID()->m_guid, 16), 0);

  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  {
    CLabMeter back(1);
    CArchive load(bytes.data(), bytes.size());
    m_doc.m_nMarks = 0;
    back.Serialize(load);
    EXPECT_EQ(back.GetDataItem(), m_force);
    EXPECT_EQ(back.GetStyle(), CLabMeter::STYLE_DIAL);
    EXPECT_EQ(back.GetFontFace(), "Microsoft Sans Serif");
    EXPECT_EQ(back.GetBackColor(), 0x00FFFFu);
    EXPECT_EQ(back.GetCaption(), "F");
    EXPECT_EQ(m_doc.m_nMarks, 0);  // reading does not mark the document
  }
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  {
    // An identity no column has: no column.
    std::vector<BYTE> stray = bytes;
    stray[stray.size() - 1] ^= 0x5A;
    CLabMeter back(1);
    CArchive load(stray.data(), stray.size());
    back.Serialize(load);
    EXPECT_EQ(back.GetDataItem(), nullptr);
    EXPECT_EQ(back.GetFontFace(), "宋体");
    EXPECT_EQ(back.GetCaption(), "  ");
  }
  {
    // A damaged record fails the load.
    std::vector<BYTE> damaged = bytes;
    damaged[8] = 9;  // style 9
    CLabMeter back(1);
    CArchive load(damaged.data(), damaged.size());
    EXPECT_THROW(back.Serialize(load), CArchiveException);
  }
}

TEST_F(LabMeterTest, DialogShowsTheMeterAndStoresOnlyWhatChanged) {
  CDataItem* v1 = Add(DT_NUMBER, "v1", "");
  CDataItem* v = Add(DT_NUMBER, "v", "");
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  meter->SetDataItem(v);
  meter->SetBackColor(RGB(255, 255, 0));
  {
    CLabMeterDlg dlg(meter, m_frame);
    dlg.Show();
    wxtest::RunLoop(20);
    // "v1" is listed first and begins with "v": the list still shows v.
    EXPECT_EQ(dlg.GetColumnAt(dlg.GetColumnList()->GetSelection()), v);
    EXPECT_LT(dlg.GetColumnList()->FindString("v1", true), dlg.GetColumnList()->GetSelection());
    EXPECT_TRUE(dlg.GetTextStyle()->GetValue());
    EXPECT_TRUE(dlg.GetBold()->GetValue());
    EXPECT_FALSE(dlg.GetItalic()->GetValue());
    EXPECT_EQ(dlg.GetColorList()->GetCount(), 16u);
    EXPECT_EQ(dlg.GetColorList()->GetItemColor(dlg.GetColorList()->GetSelection()), RGB(255, 255, 0));
    EXPECT_EQ(dlg.GetFontList()->GetStyle(), 1);
    // The meter's face is what the font list shows, installed or not.
    EXPECT_EQ(dlg.GetFontList()->GetString(dlg.GetFontList()->GetSelection()), wxString::FromUTF8("宋体"));
    EXPECT_TRUE(dlg.GetColorList()->IsEnabled());
    // Choosing the dial greys the text controls; back to text enables them.
    dlg.GetDialStyle()->SetValue(true);
    dlg.OnStyleClicked();
    EXPECT_FALSE(dlg.GetColorList()->IsEnabled());
    EXPECT_FALSE(dlg.GetFontList()->IsEnabled());
    EXPECT_FALSE(dlg.GetItalic()->IsEnabled());
    EXPECT_FALSE(dlg.GetBold()->IsEnabled());
    // Only the style changes: one mark, the dial's face drawn afresh.
    m_doc.m_nMarks = 0;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg.OnOK(ok);
    EXPECT_EQ(m_doc.m_nMarks, 1);
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  }
  EXPECT_EQ(meter->GetStyle(), CLabMeter::STYLE_DIAL);
  EXPECT_EQ(meter->GetDataItem(), v);
  EXPECT_EQ(meter->GetFontFace(), "宋体");
  EXPECT_EQ(meter->GetBackColor(), RGB(255, 255, 0));
  {
    // Another column and colour; Cancel changes nothing.
    CLabMeterDlg dlg(meter, m_frame);
    dlg.Show();
    EXPECT_FALSE(dlg.GetColorList()->IsEnabled());  // opened on the dial
    dlg.GetColumnList()->SetSelection(dlg.GetColumnList()->FindString("v1", true));
    dlg.GetTextStyle()->SetValue(true);
    dlg.OnStyleClicked();
    dlg.GetItalic()->SetValue(true);
    m_doc.m_nMarks = 0;
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(&dlg);
    dlg.GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(m_doc.m_nMarks, 0);
  }
  EXPECT_EQ(meter->GetDataItem(), v);
  EXPECT_FALSE(meter->IsItalic());
  {
    CLabMeterDlg dlg(meter, m_frame);
    dlg.Show();
    dlg.GetColumnList()->SetSelection(dlg.GetColumnList()->FindString("v1", true));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg.OnOK(ok);
  }
  EXPECT_EQ(meter->GetDataItem(), v1);
  EXPECT_EQ(meter->GetCaption(), "v1");
}

// A background a document brings that the colour list lacks: the list
// selects nothing, and OK keeps the colour (it once turned black).
TEST_F(LabMeterTest, DialogKeepsABackgroundColourItsListLacks) {
  CDataItem* v = Add(DT_NUMBER, "v", "");
  CLabMeter* meter = MakeMeter(CLabMeter::STYLE_TEXT);
  meter->SetDataItem(v);
  meter->SetBackColor(RGB(12, 34, 56));
  CLabMeterDlg dlg(meter, m_frame);
  dlg.Show();
  EXPECT_EQ(dlg.GetColorList()->GetSelection(), wxNOT_FOUND);
  m_doc.m_nMarks = 0;
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  dlg.OnOK(ok);
  EXPECT_EQ(meter->GetBackColor(), RGB(12, 34, 56));
  EXPECT_EQ(m_doc.m_nMarks, 0);
}

}  // namespace
