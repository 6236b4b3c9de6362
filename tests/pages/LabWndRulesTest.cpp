#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/TempDir.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "pages/LabWndRules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "support/TextBounds.h"
#include "platform/win/ProgramDir.h"
#include "platform/win/Profile.h"

namespace {

class LabWndRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { theApp.SetLanguage(CZubApp::LANG_CHINESE); }
};

std::vector<BYTE> Stored(const CArchive& ar) { return ar.GetBuffer(); }

TEST_F(LabWndRulesTest, YTitleJoinsCaptionsUnlessOneIsStored) {
  CDataGroup group;
  CDataItem* v = new CDataItem(&group, DT_NUMBER);
  group.AddItem(std::unique_ptr<CDataItem>(v));
  v->SetSymbol("v", FALSE);
  v->SetUnit("m/s");
  CDataItem* a = new CDataItem(&group, DT_NUMBER);
  group.AddItem(std::unique_ptr<CDataItem>(a));
  a->SetSymbol("a", FALSE);
  const std::vector<std::string> captions{v->GetCaption(), a->GetCaption()};
  struct {
    std::string stored;
    std::vector<std::string> captions;
    std::string expected;
  } cases[] = {
      {"", captions, "v(m/s) a"},  // the unit in brackets and one blank, then the symbol
      {"速度", captions, "速度"},
      {"", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartYTitle(c.stored, c.captions), c.expected) << c.stored;
}

TEST_F(LabWndRulesTest, XRangeCutsTimeSpansAboveTen) {
  struct {
    BOOL time;
    double min, max, outMin, outMax;
  } cases[] = {
      {TRUE, 0, 100, 0, 10}, {TRUE, 5, 15, 5, 15}, {TRUE, 2, 12.5, 2, 12},
      {FALSE, 0, 100, 0, 100}, {TRUE, -3, 3, -3, 3},
  };
  for (const auto& c : cases) {
    double lo = -1, hi = -1;
    ChartXRange(c.time, c.min, c.max, lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.outMin);
    EXPECT_DOUBLE_EQ(hi, c.outMax) << c.min << ".." << c.max;
  }
}

TEST_F(LabWndRulesTest, UnionYRange) {
  struct {
    std::vector<TChartRange> in;
    double min, max;
  } cases[] = {
      {{}, 0, 100},
      {{{-1, 1}}, -1, 1},
      {{{0, 5}, {-2, 3}, {1, 9}}, -2, 9},
  };
  for (const auto& c : cases) {
    const TChartRange r = ChartUnionYRange(c.in);
    EXPECT_DOUBLE_EQ(r.min, c.min);
    EXPECT_DOUBLE_EQ(r.max, c.max);
  }
}

TEST_F(LabWndRulesTest, PictureFileName) {
  const std::string untitled = LoadStr(IDS_UNTITLED_EXPERIMENT);
  const std::string suffix = LoadStr(IDS_PICTURE_SUFFIX);
  ASSERT_EQ(untitled, "无标题试验");
  ASSERT_EQ(suffix, "_图");
  struct {
    std::string title, expected;
  } cases[] = {
      {"", untitled + suffix + ".bmp"},
      {"单摆.kavo", "单摆" + suffix + ".bmp"},
      {"a.b.kavo", "a.b" + suffix + ".bmp"},
      {".kavo", ".kavo" + suffix + ".bmp"},  // a leading "." is no extension
      {"实验一", "实验一" + suffix + ".bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartPictureFileName(c.title), c.expected) << c.title;
}

// A picture's path gets ".bmp" when its file name has no extension,
// whatever dots the folders' names have ("/home/u/lab.v2/pic" once stayed
// without one).
TEST_F(LabWndRulesTest, APictureNameWithoutAnExtensionGetsBmp) {
  struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/home/u/pic", "/home/u/pic.bmp"},
      {"/home/u/lab.v2/pic", "/home/u/lab.v2/pic.bmp"},
      {"/home/u/.config/单摆_图", "/home/u/.config/单摆_图.bmp"},
      {"/home/u/pic.bmp", "/home/u/pic.bmp"},
      {"/home/u/lab.v2/pic.png", "/home/u/lab.v2/pic.png"},
      {"/home/u/.hidden", "/home/u/.hidden.bmp"},  // a leading "." is no extension
      {"pic", "pic.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturePathWithExtension(c.path), c.expected) << c.path;
}

TEST_F(LabWndRulesTest, FastAcquisitionByModeTable) {
  struct {
    BOOL idle;
    int mode, sub;
    BOOL fast;
  } cases[] = {
      {FALSE, 0, 0, TRUE},  {FALSE, 1, 0, TRUE},  {FALSE, 2, 0, FALSE}, {FALSE, 3, 1, TRUE},
      {FALSE, 3, 0, FALSE}, {FALSE, 3, 2, FALSE}, {FALSE, 4, 0, FALSE}, {TRUE, 0, 0, FALSE},
      {TRUE, 4, 0, FALSE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFastAcquisition(c.idle, c.mode, c.sub), c.fast) << c.idle << c.mode << c.sub;
}

TEST_F(LabWndRulesTest, MenusGreyInFastAcquisitionAndCheckTheChartState) {
  const std::vector<UINT> gridGreyed{ID_LAB_DELETE, ID_LAB_COPY, ID_LAB_PASTE, ID_LAB_EXPORTEXCEL,
                                     ID_GRID_CLEARCELLS, ID_GRID_DELETECELLS, ID_GRID_INSERTROW};
  for (int menu : {IDR_MENU_CHART, IDR_MENU_GRID, IDR_MENU_METER}) {
    for (BOOL fast : {FALSE, TRUE}) {
      std::vector<TLabMenuItem> items = LoadLabMenu(menu, 0);
      ApplyLabMenuState(menu, items, fast, nullptr);
      for (UINT id : gridGreyed) {
        TLabMenuItem* item = FindLabMenuItem(items, id);
        if (item == nullptr) continue;
        const bool greyed = fast && (id == ID_LAB_DELETE || menu == IDR_MENU_GRID);
        EXPECT_EQ(item->bEnabled == FALSE, greyed) << menu << " " << id << " fast " << fast;
      }
      EXPECT_TRUE(FindLabMenuItem(items, ID_LAB_PROPERTIES)->bEnabled);
    }
  }
  std::vector<TLabMenuItem> chart = LoadLabMenu(IDR_MENU_CHART, 0);
  ASSERT_EQ(chart.size(), 22u);
  EXPECT_EQ(chart[2].text, "自动滚屏(C)");
  EXPECT_EQ(chart.back().text, "删除");
  EXPECT_EQ(FindLabMenuItem(chart, ID_GRID_SUM), nullptr);
  std::vector<TLabMenuItem> grid = LoadLabMenu(IDR_MENU_GRID, 0);
  ASSERT_NE(FindLabMenuItem(grid, ID_GRID_MIN), nullptr);
  EXPECT_EQ(FindLabMenuItem(grid, ID_GRID_MIN)->text, "最小值(&I)");
  EXPECT_EQ(grid.back().text, "删除表格");
  EXPECT_TRUE(LoadLabMenu(175, 0).empty());

  struct {
    TChartMenuState state;
    std::vector<UINT> checked;
  } cases[] = {
      {{TRUE, FALSE, FALSE, 1}, {ID_CHART_LINES, ID_CHART_AUTOSCROLL}},
      {{FALSE, TRUE, TRUE, 0}, {ID_CHART_POINTS, ID_CHART_COORDHINT}},
      {{TRUE, TRUE, FALSE, 2}, {ID_CHART_LINESPOINTS, ID_CHART_AUTOGROW}},
  };
  const UINT checkable[] = {ID_CHART_POINTS, ID_CHART_LINES, ID_CHART_LINESPOINTS,
                            ID_CHART_COORDHINT, ID_CHART_AUTOSCROLL, ID_CHART_AUTOGROW};
  for (const auto& c : cases) {
    std::vector<TLabMenuItem> items = LoadLabMenu(IDR_MENU_CHART, 0);
    ApplyLabMenuState(IDR_MENU_CHART, items, FALSE, &c.state);
    for (UINT id : checkable) {
      const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
      EXPECT_EQ(FindLabMenuItem(items, id)->bChecked != FALSE, want) << id;
    }
  }
}

TEST_F(LabWndRulesTest, FrameCommands) {
  EXPECT_EQ(LabFrameCommand(ID_LAB_PREVIEWCHART), 32790u);
  EXPECT_EQ(LabFrameCommand(ID_LAB_PRINTCHART), 32793u);
  EXPECT_EQ(LabFrameCommand(ID_LAB_PREVIEWGRID), 32791u);
  EXPECT_EQ(LabFrameCommand(ID_LAB_PRINTGRID), 32794u);
  EXPECT_EQ(LabFrameCommand(ID_LAB_DELETE), 0u);
}

TEST_F(LabWndRulesTest, BaseRecordWritesNoExtraAndReadsWithinTheBytesLeft) {
  TLabWndRecord out;
  out.nAttr = 1;
  CArchive store;
  out.Serialize(store);
  EXPECT_EQ(Stored(store), (std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0}));

  const std::vector<BYTE> five{0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0x77};
  CArchive load(five.data(), five.size());
  TLabWndRecord in;
  in.Serialize(load);
  EXPECT_EQ(in.nAttr, 0);
  EXPECT_EQ(in.extra, (std::vector<BYTE>{'a', 'b', 'c', 'd', 'e'}));
  EXPECT_EQ(load.Remaining(), 1u);  // exactly five bytes consumed

  // A negative length, one longer than the bytes left, a huge one: each
  // refusal names the length and its value.
  const struct {
    std::vector<BYTE> bytes;
    const char* reason;
  } damaged[] = {
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "value out of range: window extra data length -1"},
      {{0, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3}, "value out of range: window extra data length 9"},
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, "value out of range: window extra data length 2147483647"},
  };
  const auto read = [](const std::vector<BYTE>& bytes) {
    CArchive bad(bytes.data(), bytes.size());
    TLabWndRecord r;
    r.Serialize(bad);
    return std::string();
  };
  for (const auto& d : damaged) textbounds::ExpectRefused(read, d.bytes, d.reason);
}

std::vector<BYTE> ChartBytes(const TChartRecord& record) {
  CArchive store;
  TChartRecord copy = record;
  copy.Serialize(store);
  return store.GetBuffer();
}

TEST_F(LabWndRulesTest, ChartRecordGatesTheAutoModeOnTheDocumentVersion) {
  TChartRecord out;
  out.nAutoMode = 2;
  out.bHasX = TRUE;
  out.xId.assign(16, 0xAB);
  out.yIds = {std::vector<BYTE>(16, 1), std::vector<BYTE>(16, 2)};
  out.dXMax = 10;
  out.dYMax = 5;
  const std::vector<BYTE> bytes = ChartBytes(out);
  struct {
    DWORD version;
    int mode;
  } cases[] = {{0x02000104, 2}, {0x09090004, 1}, {0x03000104, 2}};
  for (const auto& c : cases) {
    CArchive load(bytes.data(), bytes.size());
    load.SetFileVersion(c.version);
    TChartRecord in;  // auto mode 1 unless read
    in.Serialize(load);
    EXPECT_EQ(in.nAutoMode, c.mode) << std::hex << c.version;
    EXPECT_TRUE(in.bHasX);
    EXPECT_EQ(in.xId, out.xId);
    EXPECT_EQ(in.yIds, out.yIds);
    EXPECT_DOUBLE_EQ(in.dXMax, 10);
    EXPECT_EQ(load.Remaining(), 0u);
  }
}

TEST_F(LabWndRulesTest, ChartRecordWithoutXAndDamagedCounts) {
  TChartRecord none;
  const std::vector<BYTE> bytes = ChartBytes(none);
  // "NoneX" and no identity follows: the record ends with the Y count 0.
  const std::string tail(bytes.end() - 10, bytes.end());
  EXPECT_EQ(tail, std::string("\x05NoneX\0\0\0\0", 10));
  {
    CArchive load(bytes.data(), bytes.size());
    TChartRecord in;
    in.Serialize(load);
    EXPECT_FALSE(in.bHasX);
    EXPECT_TRUE(in.yIds.empty());
  }
  // Any marker but "ItemX" means no X column.
  std::vector<BYTE> other = bytes;
  other[other.size() - 9] = 'Q';
  {
    CArchive load(other.data(), other.size());
    TChartRecord in;
    in.Serialize(load);
    EXPECT_FALSE(in.bHasX);
  }
  for (std::int32_t count : {-1, 3, 0x7FFFFFFF}) {
    std::vector<BYTE> bad(bytes.begin(), bytes.end() - 4);
    for (int i = 0; i < 4; ++i) bad.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(count) >> (8 * i)));
    bad.insert(bad.end(), 16, 0x11);  // one identity only
    CArchive load(bad.data(), bad.size());
    TChartRecord in;
    try {
      in.Serialize(load);
      ADD_FAILURE() << count << ": no refusal";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::badValue) << count;
      EXPECT_EQ(e.what(), "value out of range: chart Y column count " + std::to_string(count));
    }
  }
}

// The chart's Y title is kept as read (no window of the program sets it):
// up to 64 KiB loads. The X marker is one of two five-letter words the
// program writes: up to 64 bytes loads. A longer text (or a length of 2^31
// in a short file) is refused naming it.
TEST_F(LabWndRulesTest, ChartTextsAreReadWithinTheirBounds) {
  const auto chart = [](const std::string& title, const std::string& marker, std::size_t* titleAt,
                        std::size_t* markerAt) {
    CArchive ar;
    *titleAt = ar.GetPosition();
    ar.WriteStringBytes(title);
    ar << std::int32_t{1} << std::int32_t{0} << 0.0 << 10.0 << 0.0 << 5.0 << std::int32_t{1};
    *markerAt = ar.GetPosition();
    ar.WriteStringBytes(marker);
    ar << std::int32_t{0};
    return ar.GetBuffer();
  };
  const auto read = [](const std::vector<BYTE>& bytes) {
    CArchive load(bytes.data(), bytes.size());
    TChartRecord in;
    in.Serialize(load);
    EXPECT_EQ(load.Remaining(), 0u);
    return in;
  };
  std::size_t unused = 0;
  textbounds::ExpectTextBound(
      "chart Y title", 65536,
      [&](const std::string& title, std::size_t* at) { return chart(title, "NoneX", at, &unused); },
      [&](const std::vector<BYTE>& bytes) { return read(bytes).strYTitle; });
  textbounds::ExpectTextBound(
      "chart X marker", 64,
      [&](const std::string& marker, std::size_t* at) { return chart("", marker, &unused, at); },
      [&](const std::vector<BYTE>& bytes) {
        EXPECT_FALSE(read(bytes).bHasX);
        return std::string(64, 'x');  // read as "no X column", as any marker but "ItemX"
      });
}

TEST_F(LabWndRulesTest, AutoModeTable) {
  struct {
    int mode;
    BOOL time;
    double xmin, xmax, first, last;
    BOOL move;
    double newMin, newMax;
    BOOL draw;
  } cases[] = {
      // none: the axis stays; points off screen are only counted
      {0, TRUE, 0, 10, 10.1, 10.5, FALSE, 0, 0, FALSE},
      {0, TRUE, 0, 10, 9.5, 10.5, FALSE, 0, 0, TRUE},
      // scroll: re-centred on the first new point once they leave the view
      {1, TRUE, 0, 10, 10.1, 10.5, TRUE, 5.1, 15.1, TRUE},
      {1, TRUE, 0, 10, 9.5, 10.5, FALSE, 0, 0, TRUE},
      {1, FALSE, 0, 4, -3, -2, TRUE, -5, -1, TRUE},
      // grow: a time axis is pushed forward
      {2, TRUE, 0, 10, 9.9, 10.2, TRUE, 0, 10.5, TRUE},
      {2, TRUE, 0, 10, 11, 12, TRUE, 0, 12, TRUE},
      {2, TRUE, 0, 10, 5, 6, FALSE, 0, 0, TRUE},
      {2, TRUE, 5, 10, 1, 2, TRUE, 2, 4, TRUE},
      {2, FALSE, 0, 10, 11, 12, FALSE, 0, 0, TRUE},
      // a new row without its X value moves no axis (centred on it, the
      // axis had no width left)
      {1, FALSE, -0.6, 0.6, MISSING_VALUE, MISSING_VALUE, FALSE, 0, 0, TRUE},
      {1, FALSE, -0.6, 0.6, MISSING_VALUE, 0.2, FALSE, 0, 0, TRUE},
      {2, TRUE, 0, 10, 9.9, MISSING_VALUE, FALSE, 0, 0, TRUE},
  };
  for (const auto& c : cases) {
    const TAutoModeResult r = ChartAutoMode(c.mode, c.time, c.xmin, c.xmax, c.first, c.last);
    EXPECT_EQ(r.bMoveAxis, c.move) << c.mode << " " << c.first << ".." << c.last;
    EXPECT_EQ(r.bDraw, c.draw) << c.mode << " " << c.first;
    if (c.move) {
      EXPECT_DOUBLE_EQ(r.newMin, c.newMin);
      EXPECT_DOUBLE_EQ(r.newMax, c.newMax);
    }
  }
}

// A recording's time axis starts at 0 s as wide as the view was: a view
// scrolled along (the last recording's end, a replay, the arrow keys) or
// the -5..5 a scroll to 0 s left. A view without a width (never shown, or
// collapsed) takes the time column's window of at most 10 s.
TEST_F(LabWndRulesTest, ARecordingsTimeAxisStartsAtZeroAsWideAsTheView) {
  struct {
    double xmin, xmax, columnMax;
    double min, max;
  } cases[] = {
      {6, 16, 300, 0, 10},
      {-5, 5, 300, 0, 10},
      {1.5, 4.5, 3, 0, 3},
      // A 3-s view dragged along: its limits' difference 4e-16 short of 3 s.
      {1.4856405898675731, 4.4856405898675726, 3, 0, 3},
      {0.25, 0.25 + 1e-3, 3, 0, 1e-3},
      {0, 25, 300, 0, 25},
      {0, 0, 300, 0, 10},
      {3, 3, 4, 0, 4},
      {5, 1, 30, 0, 10},
      {MISSING_VALUE, MISSING_VALUE, 2, 0, 2},
      {0, std::numeric_limits<double>::infinity(), 30, 0, 10},
      {0, 0, 0, 0, 10},
  };
  for (const auto& c : cases) {
    const TChartRange r = RecordingTimeAxis(c.xmin, c.xmax, c.columnMax);
    EXPECT_EQ(r.min, c.min) << c.xmin << ".." << c.xmax;
    EXPECT_EQ(r.max, c.max) << c.xmin << ".." << c.xmax;
  }
}

class LabWndColumnsTest : public datatest::DataTest {};

// The identities the chart, table and meter records keep name the column
// they were taken from, and no column once it is gone.
TEST_F(LabWndColumnsTest, ColumnIdentityBytesFindTheirColumn) {
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* a = new CDataItem(live, DT_NUMBER);
  live->AddItem(std::unique_ptr<CDataItem>(a));
  CDataItem* b = new CDataItem(live, DT_NUMBER);
  live->AddItem(std::unique_ptr<CDataItem>(b));

  const std::vector<BYTE> idA = ColumnIdBytes(a);
  const std::vector<BYTE> idB = ColumnIdBytes(b);
  ASSERT_EQ(idA.size(), 16u);
  EXPECT_NE(idA, idB);
  EXPECT_EQ(FindColumnByIdBytes(idA), a);
  EXPECT_EQ(FindColumnByIdBytes(idB), b);
  EXPECT_EQ(FindColumnByIdBytes(std::vector<BYTE>(16, 0)), nullptr);
  // A short identity is read as far as it goes, never past its end.
  EXPECT_EQ(FindColumnByIdBytes(std::vector<BYTE>(idA.begin(), idA.begin() + 8)), nullptr);
  EXPECT_EQ(FindColumnByIdBytes({}), nullptr);

  live->RemoveItem(b, FALSE);
  EXPECT_EQ(FindColumnByIdBytes(idB), nullptr);
  live->RemoveItem(a, FALSE);
}

TEST_F(LabWndColumnsTest, ValueAtIsMissingOutsideTheRows) {
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* item = new CDataItem(live, DT_NUMBER);
  live->AddItem(std::unique_ptr<CDataItem>(item));
  for (int i = 0; i < 3; ++i) item->AppendValue(i * 1.5);
  ASSERT_EQ(item->GetCount(), 3);
  const struct {
    int row;
    double value;
  } cases[] = {{-1, MISSING_VALUE}, {0, 0.0}, {2, 3.0}, {3, MISSING_VALUE}, {100, MISSING_VALUE}};
  for (const auto& c : cases) EXPECT_EQ(ColumnValueAt(item, c.row), c.value) << c.row;
  live->RemoveItem(item, FALSE);
}

// A settings file the control could not use is logged with the load's
// reason (file and line), once however many windows are made.
TEST(LabWndSettingsTest, AnUnusedSettingsFileIsLoggedOnce) {
  TempDir dir;
  SetProfilePath(dir / "vantrel.ini");
  WriteProfileString("Log", "FileName", dir / "zub.log");
  theSyslog.Open();
  const std::string chart = dir.path() + "/chart.kcfg: line 3: unknown key \"gird\"";
  const std::string table = dir.path() + "/table.kcfg: line 1: expected \"key = value\"";
  for (int window = 0; window < 3; ++window) LogDisplaySettingsFailure(chart);
  LogDisplaySettingsFailure(table);
  theSyslog.Flush();
  const std::string log = ReadFileBytes(dir / "zub.log");
  theSyslog.Close();
  SetProfilePath(std::string());
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("the defaults serve: " + chart), 1u) << log;
  EXPECT_EQ(count("the defaults serve: " + table), 1u) << log;
}

TEST(LabWndSettingsTest, SettingsFileUnderTheProgramFolderWithSlashes) {
  for (UINT id : {IDS_CHART_SETTINGS_FILE, IDS_TABLE_SETTINGS_FILE}) {
    std::string rel = LoadStr(id);
    ASSERT_NE(rel.find('\\'), std::string::npos) << id;
    for (char& c : rel)
      if (c == '\\') c = '/';
    EXPECT_EQ(DisplaySettingsPath(id), GetProgramDir() + rel);
  }
}

}  // namespace
