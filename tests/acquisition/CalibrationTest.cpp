// The zeroing and calibration rules: the channels offered, zeroing through
// the controller, the standards text, and the one- and two-point arithmetic
// read back through the sensor's own conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "acquisition/Calibration.h"
#include "acquisition/ControllerFixture.h"
#include "base/StringIds.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"

using namespace sensortest;

namespace {

// A raw reading r converts to r/100 - 10 in range 0 of type 5 ("@var/100-10"),
// with a one-point standard; type 7 has two points; type 18, the
// conductivity type, two points and a scale.
std::map<int, RowSpec> CalibrationRows() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[5] = RowSpec{.name = "电压", .ranges = {{"±10V(0.01V)", "7.00", "-10", "10", "2", "V", "@var/100-10"}}};
  o[7] = RowSpec{.name = "两点", .ranges = {{"R(0.1)", " \"4.0, 10.0\" ", "-100", "100", "1", "V", "@var/100"}}};
  o[18] = RowSpec{.name = "电导率", .ranges = {{"0~200(1)", "0,84", "0", "200", "0", "μS", "@var/100"}}};
  return o;
}

class CalibrationTest : public ControllerFixture {
 protected:
  std::string TableText() override { return MakeTableText(CalibrationRows()); }
  void TearDown() override {
    for (auto& s : m_sensors) s->SetDataItem(nullptr);
    ControllerFixture::TearDown();
  }
  // A sensor of `type` with a column whose live value the test sets.
  CSensor* Make(int type) {
    m_sensors.push_back(std::make_unique<CSensor>());
    CSensor* s = m_sensors.back().get();
    s->SetType(type);
    s->ResetCalibration();
    theDataManager.CreateLiveGroup();
    CDataGroup* live = theDataManager.GetLiveGroup();
    auto* item = new CDataItem(live, DT_SENSOR);
    live->AddItem(std::unique_ptr<CDataItem>(item));
    s->SetDataItem(item);
    return s;
  }
  // What the worker would make the live value at raw reading `raw`.
  static void Feed(CSensor* s, unsigned raw) { s->GetDataItem()->SetCurrentValue(s->Convert(raw)); }

  std::vector<std::unique_ptr<CSensor>> m_sensors;
};

// ---------------------------------------------------------------- channels

TEST_F(CalibrationTest, ChannelListLeavesOutTheUnzeroableTypesAndThePhotogateOutsideCounting) {
  SetDetected({4, 2, 6, 5});
  Add(4);
  Add(2);
  Add(6);
  Add(5);
  auto texts = [] {
    std::vector<std::string> t;
    for (const TZeroChannelEntry& e : ListZeroChannels(M().GetSensors(), M().GetGDMTimingMode()))
      t.push_back(e.strText + FormatString(" %d", e.nMask));
    return t;
  };
  // pH (type 6) never; the photogate only in its counting mode.
  EXPECT_EQ(texts(), (std::vector<std::string>{"CH1: 力 1", "CH4: 电压 8"}));
  M().SetGDMTimingMode(kZeroTimingCounting);
  EXPECT_EQ(texts(), (std::vector<std::string>{"CH1: 力 1", "CH2: 光电门 2", "CH4: 电压 8"}));

  struct Case {
    int type;
    BOOL offered;
  };
  for (Case c : {Case{1, TRUE}, Case{3, FALSE}, Case{9, FALSE}, Case{18, TRUE}, Case{19, FALSE},
                 Case{28, FALSE}, Case{29, TRUE}})
    EXPECT_EQ(IsZeroingOffered(c.type, 0), c.offered) << c.type;
}

TEST_F(CalibrationTest, ZeroingDividesByTheScaleAndSkipsAReadingWithoutValue) {
  SetDetected({5, 18, 0, 0});
  CSensor* volts = Add(5);
  CSensor* cell = Add(18);
  ASSERT_EQ(cell->GetChannel(), 1);
  cell->SetScale(2.0);
  SetChannelRaw(0, 1250);  // 2.5 V
  SetChannelRaw(1, 3000);  // 30 raw units, 60 shown
  ZeroChannelsOfMask(M(), 0b11);
  EXPECT_NEAR(volts->Convert(1250), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(cell->GetZeroOffset(), 30.0);
  EXPECT_NEAR(cell->Convert(3000), 0.0, 1e-12);
  EXPECT_NEAR(cell->Convert(4000), 20.0, 1e-12);
}

// ---------------------------------------------------------------- standards

TEST(StandardsTextTest, SplitsAtTheFirstCommaWithBlanksAndQuotesOff) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  };
  for (Case c : {Case{"0,9.80", "0", "9.80"}, Case{" \"4.0, 10.0\" ", "4.0", "10.0"},
                 Case{"7.00", "7.00", ""}, Case{"1,2,3", "1", "2,3"}, Case{"", "", ""}}) {
    std::string a, b;
    SplitStandards(c.text, &a, &b);
    EXPECT_EQ(a, c.first) << c.text;
    EXPECT_EQ(b, c.second) << c.text;
  }
}

// ---------------------------------------------------------------- one point

TEST_F(CalibrationTest, OnePointShowsTheStandardWhateverOffsetOrScaleIsInForce) {
  struct Case {
    const char* name;
    double zeroBefore;
    double scale;
  };
  for (Case c : {Case{"no offset", 0.0, 1.0}, Case{"offset in force", 0.5, 1.0},
                 Case{"scale 2", 0.0, 2.0}, Case{"scale and offset", -0.3, 0.5}}) {
    CSensor* s = Make(5);
    s->SetZeroOffset(c.zeroBefore);
    s->SetScale(c.scale);
    COnePointCalibration one(s);
    EXPECT_EQ(one.GetStandardsText(), "7.00");
    Feed(s, 1720);
    ASSERT_EQ(one.Calibrate(" 7.00 ", GetLiveValue(*s)), 0u) << c.name;
    EXPECT_NEAR(s->Convert(1720), 7.0, 1e-9) << c.name;
    // Calibrating again at once keeps the offset.
    const double zero = s->GetZeroOffset();
    Feed(s, 1720);
    ASSERT_EQ(one.Calibrate("7.00", GetLiveValue(*s)), 0u) << c.name;
    EXPECT_NEAR(s->GetZeroOffset(), zero, 1e-12) << c.name;
    EXPECT_NEAR(s->Convert(1720), 7.0, 1e-9) << c.name;
    // The readings that follow shift with the raw value.
    EXPECT_NEAR(s->Convert(1820), 7.0 + c.scale * 1.0, 1e-9) << c.name;
  }
  // The example of a reading of 7.20 against a standard of 7.00.
  CSensor* s = Make(5);
  Feed(s, 1720);
  ASSERT_EQ(COnePointCalibration(s).Calibrate("7.00", 7.20), 0u);
  EXPECT_NEAR(s->GetZeroOffset(), 0.20, 1e-12);
  COnePointCalibration(s).CancelCalibration();
  EXPECT_EQ(s->GetZeroOffset(), 0.0);
}

TEST_F(CalibrationTest, OnePointRefusalsLeaveTheSensorAlone) {
  struct Case {
    const char* text;
    double live;
    UINT expected;
  };
  for (Case c : {Case{"  ", 7.2, IDS_STANDARD_EMPTY}, Case{"abc", 7.2, IDS_STANDARD_INVALID},
                 Case{"10.5", 7.2, IDS_STANDARD_OUT_OF_RANGE},
                 Case{"-10.01", 7.2, IDS_STANDARD_OUT_OF_RANGE},
                 // No reading yet: the column's live value is the missing marker.
                 Case{"7.00", MISSING_VALUE, IDS_NO_LIVE_READING},
                 Case{"7.00", NAN, IDS_NO_LIVE_READING},
                 Case{"7.00", INFINITY, IDS_NO_LIVE_READING}}) {
    CSensor* s = Make(5);
    s->SetZeroOffset(0.25);
    EXPECT_EQ(COnePointCalibration(s).Calibrate(c.text, c.live), c.expected) << c.text;
    EXPECT_EQ(s->GetZeroOffset(), 0.25) << c.text;
  }
  // An unfed column: the live value is missing.
  CSensor* s = Make(5);
  EXPECT_TRUE(IsMissingValue(GetLiveValue(*s)));
  EXPECT_EQ(FormatLiveValue(*s), "");
}

// ---------------------------------------------------------------- two points

TEST_F(CalibrationTest, TwoPointsGiveGainAndOffsetThatReadEachStandardBack) {
  // The example: readings 2.0 and 4.0 for standards 4.0 and 10.0.
  CSensor* s = Make(7);
  ASSERT_TRUE(s->IsTwoPoint());
  CTwoPointCalibration two(s);
  EXPECT_EQ(two.GetFirstStandard(), "4.0");
  EXPECT_EQ(two.GetSecondStandard(), "10.0");
  ASSERT_EQ(two.Calibrate("2.0", "4.0", "4.0", "10.0"), 0u);
  EXPECT_DOUBLE_EQ(s->GetGain(), 3.0);
  EXPECT_DOUBLE_EQ(s->GetOffset(), -2.0);
  EXPECT_NEAR(s->Convert(200), 4.0, 1e-9);
  EXPECT_NEAR(s->Convert(400), 10.0, 1e-9);

  // Type 18 with electrode constant 2: the readings shown include it.
  CSensor* cell = Make(18);
  cell->SetScale(2.0);
  CTwoPointCalibration twoCell(cell);
  EXPECT_EQ(twoCell.GetFirstStandard(), "0");
  const double r1 = cell->Convert(1000), r2 = cell->Convert(5200);
  ASSERT_EQ(twoCell.Calibrate(FormatDataValue(r1, 2), FormatDataValue(r2, 2), "0", "84"), 0u);
  EXPECT_NEAR(cell->Convert(1000), 0.0, 1e-9);
  EXPECT_NEAR(cell->Convert(5200), 84.0, 1e-9);
}

TEST_F(CalibrationTest, TwoPointRefusals) {
  struct Case {
    const char *r1, *r2, *s1, *s2;
    UINT expected;
  };
  for (Case c : {Case{"", "4", "1", "2", IDS_NO_FIRST_READING},
                 Case{"2", " ", "1", "2", IDS_NO_SECOND_READING},
                 Case{"2", "4", "", "2", IDS_NO_FIRST_STANDARD},
                 Case{"2", "4", "1", "", IDS_NO_SECOND_STANDARD},
                 Case{"3.0", "3.0", "1", "2", IDS_STANDARDS_EQUAL},
                 Case{"2", "4", "5", "5.0", IDS_STANDARDS_EQUAL},
                 Case{"2", "4", "x", "5", IDS_STANDARD_INVALID}}) {
    CSensor* s = Make(7);
    CTwoPointCalibration two(s);
    EXPECT_EQ(two.Calibrate(c.r1, c.r2, c.s1, c.s2), c.expected) << c.r1 << c.r2 << c.s1 << c.s2;
    EXPECT_EQ(s->GetGain(), 1.0);
    EXPECT_EQ(s->GetOffset(), 0.0);
  }
}

TEST_F(CalibrationTest, CancelBringsBackGainOffsetAndZeroOffset) {
  CSensor* s = Make(7);
  s->SetCalibration(3.0, -2.0);
  s->SetZeroOffset(0.7);
  {
    CTwoPointCalibration two(s);
    // Uncalibrated while the dialog is open.
    EXPECT_EQ(s->GetGain(), 1.0);
    EXPECT_EQ(s->GetOffset(), 0.0);
    EXPECT_EQ(s->GetZeroOffset(), 0.0);
    two.Cancel();
  }
  EXPECT_EQ(s->GetGain(), 3.0);
  EXPECT_EQ(s->GetOffset(), -2.0);
  EXPECT_EQ(s->GetZeroOffset(), 0.7);

  // "取消校准" then Cancel: gain 1 and offset 0 stay, the zeroing comes back.
  CTwoPointCalibration two(s);
  two.CancelCalibration();
  two.Cancel();
  EXPECT_EQ(s->GetGain(), 1.0);
  EXPECT_EQ(s->GetOffset(), 0.0);
  EXPECT_EQ(s->GetZeroOffset(), 0.7);
}

}  // namespace
