// The special-experiment windows' arithmetic from scripted streams: the
// Geiger timeline over minutes on an injected clock, its chart layout, the
// double slit's scan assembly, zoom and optics texts, the spirometer's test
// steps and capacity, and the picture dialog's folder.
#include "pages/special/SpecialRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "app/TempDir.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataTestSupport.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

namespace {

std::vector<BYTE> Counter(unsigned c) { return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)}; }

// ---- Geiger timeline ----------------------------------------------------------

struct GeigerStep {
  ULONGLONG atMs;      // tick of the notification
  unsigned counter;    // the 16-bit counter value
  BOOL used;           // beeps and redraws
  int increment;
  std::vector<int> history;  // entries 0 .. 9 afterwards, empty: not checked
  const char* totals;  // the totals line afterwards
};

struct GeigerCase {
  const char* name;
  std::vector<GeigerStep> steps;
};

class GeigerTimelineTest : public ::testing::TestWithParam<GeigerCase> {};

TEST_P(GeigerTimelineTest, Stream) {
  CGeigerTimeline t(1000);
  int n = 0;
  for (const GeigerStep& s : GetParam().steps) {
    SCOPED_TRACE(::testing::Message() << "step " << n++ << " at " << s.atMs);
    const std::vector<BYTE> bytes = Counter(s.counter);
    const CGeigerTimeline::TResult r = t.OnData(2, bytes.data(), s.atMs);
    EXPECT_EQ(r.bUsed, s.used);
    EXPECT_EQ(r.bBeep, s.used);
    EXPECT_EQ(r.nIncrement, s.increment);
    if (!s.history.empty()) {
      EXPECT_EQ(std::vector<int>(t.GetHistory().begin(), t.GetHistory().end()), s.history);
    }
    EXPECT_EQ(GeigerTotalsText(t), s.totals);
  }
}

const std::vector<int> H(std::vector<int> v) { return v; }

INSTANTIATE_TEST_SUITE_P(
    Streams, GeigerTimelineTest,
    ::testing::Values(
        // The first value only primes; a repeated value neither beeps nor redraws.
        GeigerCase{"PrimingAndRepeats",
                   {{2000, 100, FALSE, 0, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "总计："},
                    {3000, 103, TRUE, 3, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 3}), "总计："},
                    {4000, 103, FALSE, 0, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 3}), "总计："},
                    {5000, 110, TRUE, 7, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 10}), "总计："}}},
        // A smaller value: the sensor restarted and counts that many; the
        // 16-bit counter wrapping from 65535 to 2 is such a restart too.
        GeigerCase{"RestartAndWrap",
                   {{2000, 500, FALSE, 0, {}, "总计："},
                    {3000, 40, TRUE, 40, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 40}), "总计："},
                    {4000, 65535, TRUE, 65495, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 65535}), "总计："},
                    {5000, 2, TRUE, 2, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 65537}), "总计："}}},
        // Exactly 60 s is still the same minute; later, the minute shifts,
        // the new minute starts with the increment, and a shift with no new
        // pulse still beeps.
        GeigerCase{"MinuteShifts",
                   {{1000, 0, FALSE, 0, {}, "总计："},
                    {61000, 25, TRUE, 25, H({0, 0, 0, 0, 0, 0, 0, 0, 0, 25}), "总计："},
                    {61001, 30, TRUE, 5, H({0, 0, 0, 0, 0, 0, 0, 0, 25, 5}),
                     "总计：1分钟25次 平均：25次/分钟"},
                    {121002, 30, TRUE, 0, H({0, 0, 0, 0, 0, 0, 0, 25, 5, 0}),
                     "总计：2分钟30次 平均：15次/分钟"},
                    {121500, 30, FALSE, 0, {}, "总计：2分钟30次 平均：15次/分钟"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeigerTimeline, FromTheNinthMinuteOnTheTotalsCoverNineMinutes) {
  CGeigerTimeline t(0);
  const std::vector<BYTE> prime = Counter(0);
  t.OnData(2, prime.data(), 0);
  unsigned counter = 0;
  ULONGLONG now = 0;
  for (int minute = 1; minute <= 12; ++minute) {
    now += 60001;
    counter += 10 * minute;  // minute k (from 1) counts 10 k at its start
    const std::vector<BYTE> bytes = Counter(counter);
    ASSERT_TRUE(t.OnData(2, bytes.data(), now).bMinuteChanged);
    EXPECT_EQ(t.GetMinutes(), std::min(minute, 9)) << minute;
  }
  // Entries 0 .. 8 are minutes 3 .. 11 (30, 40, ... 110), entry 9 minute 12.
  EXPECT_EQ(t.GetTotal(), 630);
  EXPECT_EQ(t.GetHistory()[9], 120);
  EXPECT_EQ(t.GetFirstValidRaw(), 9 - 12);
  EXPECT_EQ(GeigerTotalsText(t),
            FormatString("总计：9分钟%d次 平均：%d次/分钟", t.GetTotal(), t.GetTotal() / 9));
}

TEST(GeigerTimeline, OtherLengthsAreIgnoredAndRestartPrimesAgain) {
  CGeigerTimeline t(0);
  const BYTE three[3] = {1, 2, 3};
  EXPECT_FALSE(t.OnData(3, three, 10).bUsed);
  EXPECT_FALSE(t.OnData(1, three, 10).bUsed);
  EXPECT_FALSE(t.IsPrimed());
  const std::vector<BYTE> a = Counter(5), b = Counter(9);
  t.OnData(2, a.data(), 20);
  EXPECT_TRUE(t.OnData(2, b.data(), 30).bUsed);
  t.Restart(40);
  EXPECT_FALSE(t.IsPrimed());
  EXPECT_FALSE(t.OnData(2, a.data(), 50).bUsed);  // primes again
  EXPECT_EQ(t.GetHistory()[9], 0);
}

// ---- Geiger chart layout ----------------------------------------------------

TEST(GeigerChart, BandsFollowTheScaleEvenBelowOne) {
  CGeigerTimeline t(0);
  // No counts: top 101; bars are (0 + 1) × scale high and labelled 0.
  TGeigerChart c = LayoutGeigerChart(t, 620, 303);
  EXPECT_EQ(c.top, 101);
  EXPECT_DOUBLE_EQ(c.scale, 3.0);
  EXPECT_EQ(c.redHeight, (101 - 79) * 3);
  EXPECT_EQ(c.greenHeight, 60);
  EXPECT_FALSE(c.bWarning);
  ASSERT_EQ(c.bars.size(), 1u);  // only the minute in progress
  EXPECT_EQ(c.bars[0].height, 3);
  EXPECT_EQ(c.bars[0].value, 0);
  EXPECT_TRUE(c.bars[0].bInProgress);
  EXPECT_EQ(c.bars[0].x, 18);
  EXPECT_EQ(c.bars[0].width, (620 - 198) / 10);

  // A scale below 1: the red band keeps its share of the height.
  c = LayoutGeigerChart(t, 620, 50);
  EXPECT_LT(c.scale, 1.0);
  EXPECT_EQ(c.redHeight, static_cast<int>(22 * 50.0 / 101));
  EXPECT_GT(c.redHeight, 0);
}

TEST(GeigerChart, WarningAboveEightyAndBarsOfCompleteMinutes) {
  CGeigerTimeline t(0);
  const std::vector<BYTE> c0 = Counter(0), c80 = Counter(80), c161 = Counter(161);
  t.OnData(2, c0.data(), 0);
  t.OnData(2, c80.data(), 60001);  // minute 1 ends with 0, minute 2 starts with 80
  EXPECT_FALSE(LayoutGeigerChart(t, 620, 300).bWarning);
  t.OnData(2, c161.data(), 120002);  // minute 2 completes with 80, minute 3 starts with 81
  const TGeigerChart c = LayoutGeigerChart(t, 620, 300);
  EXPECT_TRUE(c.bWarning);
  EXPECT_EQ(c.top, 101);  // 81 × 1.15 = 93.15, below 101
  ASSERT_EQ(c.bars.size(), 3u);
  EXPECT_EQ(c.bars[1].value, 80);
  EXPECT_FALSE(c.bars[1].bInProgress);
  EXPECT_EQ(c.bars[1].x, 18 + 42 + 18);
  EXPECT_EQ(c.bars[2].height, static_cast<int>(82 * (300.0 / 101)));
  // A larger maximum raises the top.
  const std::vector<BYTE> c1161 = Counter(1161);
  t.OnData(2, c1161.data(), 120003);
  EXPECT_EQ(LayoutGeigerChart(t, 620, 300).top, static_cast<int>(1081 * 1.15));
}

// ---- double slit ------------------------------------------------------------

std::vector<BYTE> Packet(int number, BYTE fill) {
  std::vector<BYTE> p(kScanPacketBytes, fill);
  p[64] = static_cast<BYTE>(number);
  return p;
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(GetDoubleSlitState().scan, 0, kScanSamples);
    SetProfilePath(m_dir / "vantrel.ini");
    WriteProfileString("Log", "FileName", m_dir / "zub.log");
    WriteProfileInt("Log", "FileCount", 2);
    WriteProfileInt("Log", "Flush", 0);
    theSyslog.Open();
  }
  void TearDown() override {
    theSyslog.Close();
    SetProfilePath("");
  }
  std::string Log() {
    theSyslog.Flush();
    return ReadFileBytes(m_dir / "zub.log");
  }
  TempDir m_dir;
};

TEST_F(ScanTest, PacketsAssembleAScanThatIsCompleteAtItsLast) {
  struct Step {
    int len;
    int number;
    BYTE fill;
    EScanPacket result;
  };
  const std::vector<Step> steps = {
      {65, 0, 10, SCAN_STORED},  {65, 1, 11, SCAN_STORED},  {65, 2, 12, SCAN_STORED},
      {65, 3, 13, SCAN_STORED},  {65, 4, 14, SCAN_STORED},  {65, 5, 15, SCAN_STORED},
      {64, 6, 99, SCAN_BAD_LENGTH},  // short: logged and dropped
      {65, 6, 16, SCAN_STORED},  {65, 8, 99, SCAN_BAD_NUMBER},  // an extra packet: dropped
      {65, 7, 17, SCAN_COMPLETE}, {65, 7, 18, SCAN_COMPLETE},   // a repeated last packet
  };
  for (const Step& s : steps) {
    std::vector<BYTE> p = Packet(s.number, s.fill);
    EXPECT_EQ(StoreScanPacket(s.len, p.data()), s.result) << s.number << " " << s.len;
  }
  const BYTE* scan = GetDoubleSlitState().scan;
  for (int i = 0; i < kScanSamples; ++i) ASSERT_EQ(scan[i], i < 448 ? 10 + i / 64 : 18) << i;
  const std::string log = Log();
  EXPECT_NE(log.find("SpecLass::OnRecvSpecData data len error 64!=65."), std::string::npos) << log;
}

TEST(DoubleSlit, PointsZoomAndTexts) {
  EXPECT_DOUBLE_EQ(ScanPointY(255), 5.0);
  EXPECT_DOUBLE_EQ(ScanPointX(256), 0.0);
  EXPECT_DOUBLE_EQ(ScanPointX(0), -3.2);
  // Zoom radios and ranges: 4X spans −0.875 to 0.875 and shows samples 192 … 319.
  EXPECT_EQ(ZoomOfRadio(0), 1);
  EXPECT_EQ(ZoomOfRadio(1), 4);
  EXPECT_EQ(ZoomOfRadio(2), 8);
  EXPECT_EQ(RadioOfZoom(1), 0);
  EXPECT_EQ(RadioOfZoom(4), 1);
  EXPECT_EQ(RadioOfZoom(8), 2);
  EXPECT_EQ(RadioOfZoom(3), 2);
  EXPECT_DOUBLE_EQ(ZoomAxisHalf(1), 3.5);
  EXPECT_DOUBLE_EQ(ZoomAxisHalf(4), 0.875);
  EXPECT_DOUBLE_EQ(ZoomAxisHalf(8), 0.4375);
  EXPECT_DOUBLE_EQ(ZoomHalfWidth(4), 0.8);
  // The first sample inside ±0.8 mm is 192, the last 319.
  EXPECT_LT(ScanPointX(191), -0.8);
  EXPECT_GE(ScanPointX(192), -0.8);
  EXPECT_LE(ScanPointX(319), 0.8);

  struct FringeCase {
    WPARAM param;
    double width;
    const char* text;
  };
  for (const FringeCase& c : {FringeCase{0, 0.0, "条纹宽度: (未选择)"}, FringeCase{250, 0.25, "条纹宽度: 0.25 mm"},
                              FringeCase{7000, 6.4, "条纹宽度: 6.40 mm"}}) {
    EXPECT_DOUBLE_EQ(FringeWidthOfParam(c.param), c.width);
    EXPECT_EQ(FringeWidthText(FringeWidthOfParam(c.param)), c.text);
  }

  struct WaveCase {
    double spacing, distance, fringe;
    const char* text;
  };
  for (const WaveCase& c : {
           WaveCase{0, 1000, 0.25, "波长: (未输入双缝间距或为零)"},
           WaveCase{0, 0, 0, "波长: (未输入双缝间距或为零)"},
           WaveCase{0.2, 0, 0.25, "波长: (未输入缝到屏的距离或为零)"},
           WaveCase{0.2, 1000, 0, "波长: (请选择条纹)"},
           WaveCase{0.2, 1000, 0.25, "波长: 5e-05 mm"},        // the stream's exponent form
           WaveCase{3.0, 0.01, 0.25, "波长: 75 mm"},
           WaveCase{0.25, 1000, 2.0, "波长: 0.0005 mm"},
           WaveCase{1.0, 3.0, 1.0, "波长: 0.333333 mm"},       // six significant digits
       })
    EXPECT_EQ(WavelengthText(c.spacing, c.distance, c.fringe), c.text) << c.spacing << " " << c.distance;
}

// ---- spirometer -------------------------------------------------------------

TEST(Spirometer, StepsFollowTheAcquisition) {
  CSpirometerSteps s;
  EXPECT_EQ(s.GetHint(), SPIRO_HINT_START);
  struct Tick {
    BOOL running;
    int rows;
    int hint;      // shown afterwards
    int changed;   // the hint the tick set, −1 none
    BOOL stopped;
  };
  s.OnStartPressed();
  EXPECT_EQ(s.GetHint(), SPIRO_HINT_BLOW);
  const std::vector<Tick> ticks = {
      {FALSE, 0, SPIRO_HINT_BLOW, -1, FALSE},            // not yet running
      {TRUE, 0, SPIRO_HINT_BLOW, SPIRO_HINT_BLOW, FALSE}, // first tick of the run
      {TRUE, 0, SPIRO_HINT_BLOW, -1, FALSE},              // waiting for the level
      {TRUE, 5, SPIRO_HINT_HARDER, SPIRO_HINT_HARDER, FALSE},
      {TRUE, 40, SPIRO_HINT_HARDER, -1, FALSE},
      {FALSE, 42, SPIRO_HINT_DONE, SPIRO_HINT_DONE, TRUE},
      {FALSE, 42, SPIRO_HINT_DONE, -1, FALSE},            // only the first tick after
      {TRUE, 0, SPIRO_HINT_BLOW, SPIRO_HINT_BLOW, FALSE}, // the next test
      {FALSE, 0, SPIRO_HINT_BLOW, -1, TRUE},              // ended with no rows: no capacity
  };
  int n = 0;
  for (const Tick& t : ticks) {
    const CSpirometerSteps::TTick r = s.OnTick(t.running, t.rows);
    EXPECT_EQ(s.GetHint(), t.hint) << n;
    EXPECT_EQ(r.nHint, t.changed) << n;
    EXPECT_EQ(r.bStopped, t.stopped) << n;
    if (r.bStopped) {
      EXPECT_EQ(r.nRows, t.rows) << n;
    }
    ++n;
  }
  EXPECT_EQ(LoadStr(SpirometerHintString(SPIRO_HINT_DONE)), "本次测试结束，按“开始”按钮再次测试");
}

class SpirometerColumns : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    m_group.CreateDefaultItems(FALSE);
    ASSERT_TRUE(m_group.GetDefaultXYItems(m_x, m_y));
    const std::vector<double> xs = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
    const std::vector<double> ys = {1, 3, 5, 3, 1, 100};
    m_x->SetCount(6);
    m_y->SetCount(6);
    for (int i = 0; i < 6; ++i) {
      m_x->SetValue(i, xs[i]);
      m_y->SetValue(i, ys[i]);
    }
  }
  CDataGroup m_group;
  CDataItem* m_x = nullptr;
  CDataItem* m_y = nullptr;
};

TEST_F(SpirometerColumns, CapacityIsTheAreaOverTheTestsRowsWithTwoDecimals) {
  // Rows 0 .. 4 by trapezoids: 0.1 × (2 + 4 + 4 + 2) = 1.2; row 5 is not part of the test.
  EXPECT_EQ(SpirometerCapacityText(m_x, m_y, 5), "1.20");
  EXPECT_EQ(SpirometerCapacityText(m_x, m_y, 2), "0.20");
  EXPECT_EQ(SpirometerCapacityText(m_x, m_y, 1), "0.00");  // one row is no area, not the whole column
  EXPECT_EQ(SpirometerCapacityText(nullptr, m_y, 5), "");
  // No column of type 56 in a group without sensors.
  EXPECT_EQ(FindSpirometerColumn(&m_group), nullptr);
  EXPECT_EQ(FindSpirometerColumn(nullptr), nullptr);
}

// ---- pictures ---------------------------------------------------------------

TEST(SpecPicture, DialogStartsInTheStudentsFolderOnlyWhenItExists) {
  TempDir dir;
  const std::string before = std::filesystem::current_path().string();
  EXPECT_EQ(SpecPictureFolder(dir.path()), "");
  std::filesystem::create_directory(std::filesystem::path(dir.path()) / "学生实验");
  EXPECT_EQ(SpecPictureFolder(dir.path()), (std::filesystem::path(dir.path()) / "学生实验").string());
  // The working folder stays where it was.
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  EXPECT_EQ(SpecPictureFilter(), "bmp位图文件|*.bmp");
}

}  // namespace
