// The sensor choice dialog's rules over a small table (fewer than 82 rows,
// some types without a picture): the listing, the entry texts, the details,
// the timing-mode changes, the time-difference box and the electrode
// constant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "acquisition/ControllerFixture.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "support/AppStandIns.h"
#include "app/SensorChoiceRules.h"
#include "app/SensorImageList.h"
#include "base/StringIds.h"
#include "base/StringTable.h"

using namespace sensortest;

namespace {

// Codes 0 to 19 only; subjects and listing vary.
std::string SmallTable() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[1] = RowSpec{.name = "电压", .text = "测电压", .subjects = "PC"};
  o[5] = RowSpec{.listed = "0", .name = "隐藏"};
  o[7] = RowSpec{.name = "温度", .subjects = "CB",
                 .ranges = {{"-20~120℃(0.1℃)", "-1", "-20", "120", "1", "℃", ""},
                            {"0~1000℃(1℃)", "-1", "0", "1000", "0", "℃", ""}}};
  o[8] = RowSpec{.name = "心电", .subjects = "B"};
  o[9] = RowSpec{.name = "声音", .ranges = {{"波形(0.01)", "-1", "-5", "5", "2", "", ""},
                                           {"声强(0.1dB)", "-1", "0", "120", "1", "dB", ""}}};
  o[18] = RowSpec{.name = "电导率", .subjects = "C",
                  .ranges = {{"0~200(1μS)", "0,84", "0", "200", "0", "μS", ""}}};
  std::string text;
  for (int code = 0; code < 20; ++code) {
    RowSpec row = o.count(code) ? o[code] : RowSpec{};
    if (row.name.empty()) row.name = "T" + std::to_string(code);
    text += MakeLine(std::to_string(code), row) + "\n";
  }
  return text;
}

class SensorChoiceRulesTest : public ControllerFixture {
 protected:
  std::string TableText() override { return SmallTable(); }
  static std::vector<int> Types(int filter) {
    std::vector<int> t;
    for (const TAvailableSensor& e : ListAvailableSensors(theSensorInfoTable, GetSubjectMask(filter)))
      t.push_back(e.nType);
    return t;
  }
};

TEST_F(SensorChoiceRulesTest, ListsBySubjectAndOfferedField) {
  ASSERT_EQ(theSensorInfoTable.GetSize(), 20);
  // Codes 0 (none) and 5 (not offered) never; the table ends at 19.
  std::vector<int> all;
  for (int c = 1; c < 20; ++c)
    if (c != 5) all.push_back(c);
  EXPECT_EQ(Types(0), all);
  EXPECT_EQ(Types(7), all);   // a stored filter outside 0 to 3
  EXPECT_EQ(Types(-1), all);
  std::vector<int> physics = all;
  std::erase_if(physics, [](int c) { return c == 7 || c == 8 || c == 18; });
  EXPECT_EQ(Types(1), physics);
  EXPECT_EQ(Types(2), (std::vector<int>{1, 7, 18}));
  EXPECT_EQ(Types(3), (std::vector<int>{7, 8}));
  const TAvailableSensor first = ListAvailableSensors(theSensorInfoTable, 7).front();
  EXPECT_EQ(first.strText, "电压\r\n测电压");
  EXPECT_EQ(first.strTooltip, theSensorInfoTable.GetAt(1).GetSummary());
}

TEST_F(SensorChoiceRulesTest, PicturesOnePerCodeWithinTheTable) {
  TempDir dir;
  std::filesystem::create_directories(dir / "resource/bitmaps");
  for (int code : {1, 3, 7}) std::ofstream(dir / ("resource/bitmaps/" + std::to_string(code) + ".bmp")) << "x";
  theSensorInfoTable.LoadBitmapsFrom(dir.path());
  const std::vector<std::string> paths = ListSensorPicturePaths(theSensorInfoTable);
  ASSERT_EQ(paths.size(), 82u);
  for (int code = 0; code < 82; ++code)
    EXPECT_EQ(!paths[code].empty(), code == 1 || code == 3 || code == 7) << code;
  EXPECT_NE(paths[7].find("/7.bmp"), std::string::npos);
}

TEST_F(SensorChoiceRulesTest, EntryTextsAndDetails) {
  SetDetected({9, 0, 0, 0});
  CSensor* sound = Add(9);
  CSensor* temp = Add(7);
  EXPECT_EQ(FormatChosenSensor(*sound), "声音 (CH1)\n数据列：X\n量程：波形");
  EXPECT_EQ(FormatChosenSensor(*temp), "温度\n数据列：X\n量程：-20~120℃");

  TSensorDetails d = GetSensorDetails(sound, 0, TRUE);
  EXPECT_EQ(d.strTitle, "声音");
  EXPECT_EQ(d.strLabel, "输出:");
  EXPECT_EQ(d.combo, (std::vector<std::string>{"波形", "声强"}));
  EXPECT_TRUE(d.bComboEnabled);
  EXPECT_EQ(d.strResolution, "0.01");
  EXPECT_FALSE(d.bElectrodeShown);
  // Not editable: the range stays.
  EXPECT_FALSE(GetSensorDetails(sound, 0, FALSE).bComboEnabled);
  EXPECT_EQ(ChangeSensorCombo(M(), temp, 1), 0u);
  EXPECT_EQ(temp->GetRange(), 1);
  EXPECT_EQ(GetSensorDetails(temp, 0, TRUE).strLabel, "量程：");

  d = GetSensorDetails(nullptr, 0, TRUE);
  EXPECT_EQ(d.strTitle, "");
  EXPECT_FALSE(d.bComboShown);

  CSensor* one = Add(1);
  EXPECT_FALSE(GetSensorDetails(one, 0, TRUE).bComboEnabled);  // a single range
  EXPECT_TRUE(IsSensorsEditable(FALSE, TRUE));
  EXPECT_FALSE(IsSensorsEditable(TRUE, TRUE));
  EXPECT_FALSE(IsSensorsEditable(FALSE, FALSE));
  EXPECT_FALSE(CanIdentifySensors(TRUE, FALSE));
  EXPECT_FALSE(CanIdentifySensors(FALSE, TRUE));
  EXPECT_TRUE(CanIdentifySensors(TRUE, TRUE));
}

TEST_F(SensorChoiceRulesTest, TimingModeOfTheGrating) {
  SetDetected({2, 2, 0, 0});
  CSensor* gate = Add(2);
  TSensorDetails d = GetSensorDetails(gate, 0, TRUE);
  EXPECT_EQ(d.strLabel, "计时方式:");
  EXPECT_EQ(d.combo.size(), 5u);
  EXPECT_EQ(d.combo[4], "滴定计数");
  // One photogate: into the grating with the time difference, out without.
  EXPECT_EQ(ChangeSensorCombo(M(), gate, 3), 0u);
  EXPECT_EQ(M().GetGDMTimingMode(), 3);
  EXPECT_TRUE(M().GetTimeDiff());
  EXPECT_EQ(ChangeSensorCombo(M(), gate, 1), 0u);
  EXPECT_FALSE(M().GetTimeDiff());
  // Two photogates: the grating is refused, nothing changes.
  CSensor* second = Add(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ChangeSensorCombo(M(), gate, 3), IDS_GRATING_ONE_SENSOR);
  EXPECT_EQ(M().GetGDMTimingMode(), 1);
}

TEST_F(SensorChoiceRulesTest, PhotogateRangesFollowTheCountingMode) {
  SetDetected({2, 2, 0, 0});
  CSensor* a = Add(2);
  CSensor* b = Add(2);
  struct Step {
    int mode;
    int range;
  };
  a->SetRange(2);  // shows that changes between 0 and 3 leave the ranges
  for (Step s : {Step{1, 2}, Step{4, 1}, Step{0, 0}, Step{4, 1}, Step{2, 0}}) {
    EXPECT_EQ(ChangeSensorCombo(M(), b, s.mode), 0u);
    EXPECT_EQ(M().GetGDMTimingMode(), s.mode);
    EXPECT_EQ(a->GetRange(), s.range) << s.mode;
    EXPECT_EQ(b->GetRange(), s.mode == 4 ? 1 : 0) << s.mode;
  }
  EXPECT_NE(FormatChosenSensor(*a), FormatChosenSensor(*b));  // each its own channel
}

TEST_F(SensorChoiceRulesTest, TimeDifferenceBox) {
  // Nothing to measure: cleared and disabled.
  EXPECT_FALSE(GetTimeDiffBox(M()).bEnabled);
  SetDetected({2, 2, 0, 0});
  CSensor* gate = Add(2);
  // One photogate: never to be switched by the box.
  ChangeSensorCombo(M(), gate, 3);
  EXPECT_TRUE(M().GetTimeDiff());
  TTimeDiffBox box = GetTimeDiffBox(M());
  EXPECT_FALSE(box.bEnabled);
  ChangeSensorCombo(M(), gate, 0);
  EXPECT_FALSE(M().GetTimeDiff());
  // Two in gate timing: enabled, follows the flag.
  Add(2);
  box = GetTimeDiffBox(M());
  EXPECT_TRUE(box.bEnabled);
  EXPECT_FALSE(box.bChecked);
  EXPECT_EQ(ClickTimeDiff(M(), TRUE), 0u);
  EXPECT_TRUE(GetTimeDiffBox(M()).bChecked);
  EXPECT_EQ(ClickTimeDiff(M(), FALSE), 0u);
  EXPECT_FALSE(M().GetTimeDiff());
  // Photogate mode with every gate on its own: refused before the controller.
  M().m_gdmSetting.nSensor = -1;
  std::string message;
  M().ApplyGDMMode(&M().m_gdmSetting, &message);
  ASSERT_EQ(M().GetMode(), 3);
  EXPECT_EQ(ClickTimeDiff(M(), TRUE), IDS_TIME_DIFF_NO_TRIGGER);
  EXPECT_FALSE(M().GetTimeDiff());
  // The controller refuses (the first gate not in its timing range): the
  // box shows the flag, not the click.
  M().m_gdmSetting.nSensor = 0;
  M().ApplyGDMMode(&M().m_gdmSetting, &message);
  gate->SetRange(2);
  EXPECT_EQ(ClickTimeDiff(M(), TRUE), IDS_TIME_DIFF_REFUSED);
  box = GetTimeDiffBox(M());
  EXPECT_FALSE(box.bChecked);
  EXPECT_FALSE(box.bEnabled);
}

TEST_F(SensorChoiceRulesTest, ElectrodeConstant) {
  CSensor* cell = Add(18);
  TSensorDetails d = GetSensorDetails(cell, 0, TRUE);
  EXPECT_TRUE(d.bElectrodeShown);
  EXPECT_EQ(d.strElectrode, "1");
  struct Case {
    const char* text;
    BOOL editable;
    UINT expected;
    double scale;
  };
  for (Case c : {Case{"  ", TRUE, IDS_ELECTRODE_EMPTY, 1.0}, Case{"0", TRUE, IDS_ELECTRODE_INVALID, 1.0},
                 Case{"-1", TRUE, IDS_ELECTRODE_INVALID, 1.0},
                 Case{"1e400", TRUE, IDS_ELECTRODE_INVALID, 1.0},
                 Case{"abc", TRUE, IDS_ELECTRODE_INVALID, 1.0}, Case{" 0.5 ", TRUE, 0, 0.5},
                 Case{"2", FALSE, 0, 1.0}}) {
    cell->SetScale(1.0);
    EXPECT_EQ(SetElectrodeConstant(cell, c.text, c.editable), c.expected) << c.text;
    EXPECT_EQ(cell->GetScale(), c.scale) << c.text;
  }
  cell->SetScale(0.00001);
  EXPECT_EQ(GetSensorDetails(cell, 0, TRUE).strElectrode, "1e-005");
  EXPECT_FALSE(GetSensorDetails(cell, 0, FALSE).bElectrodeEnabled);
}

// The application builds the sensors' columns, with a main window: the
// time column takes the settings of each mode made current.
class RangeChangeTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    SetAcquisitionApp(&theApp);
    theApp.SetMainFrame(&m_frame);
  }
  void TearDown() override {
    theApp.SetMainFrame(nullptr);
    SetAcquisitionApp(&m_app);
    ControllerFixture::TearDown();
  }
  // `rows` rows 5 ms apart, as a recording at 200 points per second.
  static void Record(CDataItem* time, CDataItem* column, int rows) {
    for (int r = 0; r < rows; ++r) {
      time->SetValue(r, r * 0.005);
      column->SetValue(r, 64 + r % 3);
    }
  }
  standin::CMainFrame m_frame;
};

// A range change converts only what is recorded after it: the run recorded
// in the pulse wave (4 s at 200 points per second, in %) keeps its values,
// unit and times as a history group, and the live columns start empty in
// the beat rate (per minute, 1 point per second). Without a run nothing is
// kept. When the run cannot be kept (twenty groups), the range stays and
// so does the run.
TEST_F(RangeChangeTest, ARangeChangeConvertsOnlyWhatIsRecordedAfterIt) {
  SetDetected({SENSOR_HEART_RATE, 0, 0, 0});
  CSensor* heart = Add(SENSOR_HEART_RATE);
  ASSERT_NE(heart, nullptr);
  ASSERT_EQ(ChangeSensorCombo(M(), heart, 1), 0u);
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* time = live->GetTimeItem();
  CDataItem* wave = heart->GetDataItem();
  ASSERT_NE(time, nullptr);
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->GetUnit(), "%");
  ASSERT_EQ(time->GetDecimals(), 3);
  Record(time, wave, 801);

  ASSERT_EQ(ChangeSensorCombo(M(), heart, 0), 0u);
  EXPECT_EQ(heart->GetRange(), 0);
  // The live columns hold no value of the run in their new settings.
  EXPECT_EQ(heart->GetDataItem(), wave);
  EXPECT_EQ(wave->GetUnit(), "次/分");
  EXPECT_EQ(wave->GetCount(), 0);
  EXPECT_EQ(time->GetCount(), 0);
  EXPECT_EQ(time->GetDecimals(), 0);
  ASSERT_EQ(theDataManager.GetGroupCount(), 2);
  CDataGroup* run = theDataManager.GetGroup(1);
  const CDataItem* keptTime = run->GetItem(live->GetItemIndex(time));
  const CDataItem* keptWave = run->GetItem(live->GetItemIndex(wave));
  ASSERT_NE(keptTime, nullptr);
  ASSERT_NE(keptWave, nullptr);
  EXPECT_EQ(keptWave->GetUnit(), "%");
  EXPECT_EQ(keptWave->GetDecimals(), 1);
  ASSERT_EQ(keptWave->GetCount(), 801);
  EXPECT_EQ(keptWave->GetValues()[1], 65.0);
  EXPECT_EQ(keptTime->GetUnit(), "s");
  EXPECT_EQ(keptTime->GetDecimals(), 3);
  ASSERT_EQ(keptTime->GetCount(), 801);
  EXPECT_DOUBLE_EQ(keptTime->GetValues()[800], 4.0);

  while (theDataManager.GetGroupCount() < CDataManager::MAX_GROUPS)
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  Record(time, wave, 10);
  m_messages.Clear();
  EXPECT_EQ(ChangeSensorCombo(M(), heart, 1), IDS_RANGE_NOT_CHANGED);
  EXPECT_EQ(heart->GetRange(), 0);
  EXPECT_EQ(wave->GetUnit(), "次/分");
  EXPECT_EQ(wave->GetCount(), 10);
  EXPECT_EQ(time->GetCount(), 10);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);  // the data manager's refusal
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_TOO_MANY_GROUPS));
}

// Into counting a photogate's range turns times into counts: the times
// recorded before are kept in seconds; out of it again, the counts in
// their unit. Changes between the timing modes keep the range and the run.
TEST_F(RangeChangeTest, ThePhotogateRunIsKeptAroundTheCountingMode) {
  SetDetected({SENSOR_PHOTOGATE, 0, 0, 0});
  CSensor* gate = Add(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* time = live->GetTimeItem();
  CDataItem* column = gate->GetDataItem();
  ASSERT_NE(time, nullptr);
  ASSERT_NE(column, nullptr);
  Record(time, column, 5);
  ASSERT_EQ(ChangeSensorCombo(M(), gate, GDM_TIMING_MOTION), 0u);
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  EXPECT_EQ(column->GetCount(), 5);

  ASSERT_EQ(ChangeSensorCombo(M(), gate, GDM_TIMING_COUNTING), 0u);
  ASSERT_EQ(theDataManager.GetGroupCount(), 2);
  const CDataItem* kept = theDataManager.GetGroup(1)->GetItem(live->GetItemIndex(column));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetUnit(), "s");
  EXPECT_EQ(kept->GetCount(), 5);
  EXPECT_EQ(column->GetUnit(), "次");
  EXPECT_EQ(column->GetCount(), 0);

  Record(time, column, 3);
  ASSERT_EQ(ChangeSensorCombo(M(), gate, GDM_TIMING_GATE), 0u);
  ASSERT_EQ(theDataManager.GetGroupCount(), 3);
  kept = theDataManager.GetGroup(2)->GetItem(live->GetItemIndex(column));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetUnit(), "次");
  EXPECT_EQ(kept->GetCount(), 3);
  EXPECT_EQ(column->GetUnit(), "s");
}

}  // namespace
