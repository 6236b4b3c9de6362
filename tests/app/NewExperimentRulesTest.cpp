// The new-experiment dialog's rules: what is read of a template file (the
// header, its lengths, nothing past the file), the information text over a
// small sensor table, the tab chosen from "sequence.txt", the guide test by
// read access, the profile value and the shipped lab-type lists.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "acquisition/SensorTableSupport.h"
#include "app/NewExperimentRules.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"
#include "support/FifoWriter.h"
#include "support/TemplateFiles.h"
#include "vantrel_source_dir.h"

using namespace templatefiles;

namespace {

// ---- ReadDocHeader

struct HeaderCase {
  // Also becomes the test's name, so only letters and digits will do.
  const char* name;
  std::string bytes;
  BOOL ok;
  std::string text;  // the equipment text when read
};

// Builds a template file with sensor codes 4 and 6. A given length is written in place of the
// matching one, so a case can make the file lie about its text.
std::string Valid(const std::string& equipment, std::optional<std::int32_t> length = std::nullopt) {
  TTemplateSpec spec{.sensors = {4, 6}, .equipment = equipment, .length = length};
  return TemplateBytes(spec);
}

std::vector<HeaderCase> HeaderCases() {
  std::vector<HeaderCase> cases;
  cases.push_back({"Plain", Valid("stand, clamp"), TRUE, "stand, clamp"});
  // The equipment text is code page 936 on disk.
  cases.push_back({"CodePageText", Valid("\xCC\xFA\xBC\xDC\xCC\xA8"), TRUE, "铁架台"});
  // The header and block take 312 bytes. One byte less is refused, while exactly 312 is a readable
  // file with no equipment text.
  const std::string full = Valid("");
  cases.push_back({"OneByteShort", full.substr(0, 311), FALSE, ""});
  cases.push_back({"HeaderAndBlockOnly", full.substr(0, 312), TRUE, ""});
  cases.push_back({"Empty", "", FALSE, ""});
  TTemplateSpec wrong{.sensors = {4}, .equipment = "x", .magic = "KAVP"};
  cases.push_back({"WrongMagic", TemplateBytes(wrong), FALSE, ""});
  TTemplateSpec lower{.sensors = {4}, .equipment = "x", .magic = "kavo"};
  cases.push_back({"MagicCase", TemplateBytes(lower), FALSE, ""});
  // A bad length does not refuse the file, it only leaves the text empty. Zero and negative values
  // are covered down to INT32_MIN, which has no positive counterpart in 32 bits.
  cases.push_back({"LengthZero", Valid("abc", 0), TRUE, ""});
  cases.push_back({"LengthNegative", Valid("abc", -5), TRUE, ""});
  cases.push_back({"LengthMostNegative", Valid("abc", INT32_MIN), TRUE, ""});
  // "abc" and its zero are 4 bytes, so a length of 5 runs one past the end: the text is dropped
  // whole, not cut to what is there.
  cases.push_back({"LengthPastEnd", Valid("abc", 5), TRUE, ""});
  cases.push_back({"LengthHuge", Valid("abc", INT32_MAX), TRUE, ""});
  // The length counts the zero: the bytes left hold exactly four.
  cases.push_back({"LengthExact", Valid("abc", 4), TRUE, "abc"});
  // Without a zero the text is the bytes the length names.
  cases.push_back({"NoZero", Valid("abc", 3), TRUE, "abc"});
  // The explicit count keeps the bytes after the zero; a plain literal would end at "ab" and test
  // nothing.
  cases.push_back({"StopsAtFirstZero", Valid(std::string("ab\0cd", 5)), TRUE, "ab"});
  cases.push_back({"ShorterThanText", Valid("abcdef", 3), TRUE, "abc"});
  return cases;
}

class ReadDocHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(ReadDocHeaderTest, ReadsHeaderAndText) {
  const HeaderCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "t.kavo";
  WriteFileBytes(path, c.bytes);
  TDocInfoBlock block;
  // The fill and the text "before" are marks that show whether a refused file left both outputs
  // untouched.
  block.fill(0xAA);
  std::string text = "before";
  EXPECT_EQ(ReadDocHeader(path, &block, &text), c.ok);
  if (c.ok) {
    EXPECT_EQ(text, c.text);
    // The sensor codes start at byte 256 of the block, one byte each.
    EXPECT_EQ(block[256], 4);
    EXPECT_EQ(block[257], 6);
    EXPECT_EQ(block[0], 't');
  } else {
    EXPECT_EQ(text, "before");
    EXPECT_EQ(block[256], 0xAA);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDocHeaderTest, testing::ValuesIn(HeaderCases()),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(ReadDocHeader, MissingFileFolderAndFifo) {
  TempDir dir;
  TDocInfoBlock block {};
  std::string text;
  EXPECT_FALSE(ReadDocHeader(dir / "none.kavo", &block, &text));
  EXPECT_FALSE(ReadDocHeader(dir.path(), &block, &text));
  // A FIFO named like a template is none (its read would wait for a writer).
  testfifo::CFifoWriter fifo(dir / "fifo.kavo", Valid("from a pipe"));
  // Without the FIFO the read would fail as for a missing file, and the test would pass for the
  // wrong reason.
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_FALSE(ReadDocHeader(dir / "fifo.kavo", &block, &text));
  // Refusing is not enough: the kind of file must be known before it is opened for reading, or the
  // dialog could hang.
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

// ---- the information text

class TemplateInfoTextTest : public sensortest::SensorTableTest {
 protected:
  // Codes 0 to 19 only: 20 to 81 are sensor codes the table lacks.
  void SetUp() override {
    std::map<int, sensortest::RowSpec> o = sensortest::StandardOverrides();
    std::string text;
    for (int code = 0; code < 20; ++code) {
      // Codes without an override get a default row and the name "T" plus the code, so each row
      // has a name.
      sensortest::RowSpec row = o.count(code) ? o[code] : sensortest::RowSpec{};
      if (row.name.empty()) row.name = "T" + std::to_string(code);
      text += sensortest::MakeLine(std::to_string(code), row) + "\n";
    }
    Install(text);
    ASSERT_EQ(theSensorInfoTable.GetSize(), 20);
  }
  // Puts the codes at the sensor offset and leaves the rest of the block zero. It reads the global
  // table, so the fixture must have installed its rows first.
  static std::string Info(std::initializer_list<int> codes) {
    TDocInfoBlock block {};
    std::size_t i = kDocInfoSensorOffset;
    for (int c : codes) block[i++] = static_cast<BYTE>(c);
    return TemplateInfoText(block, theSensorInfoTable);
  }
};

TEST_F(TemplateInfoTextTest, NamesTheFirstFourSensorTypes) {
  const std::string head = "使用传感器：\r\n";
  // The heading ends in CR LF but the sensor lines in LF alone. A zero is skipped and does not end
  // the list: 4, 6, 0, 2 still shows the sensor of code 2. When none of the four gives a line, the
  // text for none stands in.
  const struct { std::initializer_list<int> codes; std::string lines; } cases[] = {
      {{4}, "    力传感器\n"},
      {{4, 6, 0, 2}, "    力传感器\n    pH传感器\n    光电门传感器\n"},
      // Only the first four bytes count; the fifth to eighth are not shown.
      {{4, 6, 2, 3, 11, 12, 13, 15}, "    力传感器\n    pH传感器\n    光电门传感器\n    运动传感器\n"},
      {{0, 0, 0, 0, 4}, "    无\n"},
      {{}, "    无\n"},
      // 82 and above are no sensor codes; 20 and 81 are, but this table
      // lacks them: skipped.
      {{82, 255, 20, 81}, "    无\n"},
      {{20, 4, 200, 6}, "    力传感器\n    pH传感器\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Info(c.codes), head + c.lines);
}

TEST_F(TemplateInfoTextTest, EnglishTexts) {
  // The language flag and the string table are shared by the whole process, so both are put back
  // at the end for the tests that expect Chinese.
  SetInterfaceEnglish(true);
  ASSERT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
  // The sensor's name comes from the table and stays Chinese; only the words around it come from
  // the English strings.
  EXPECT_EQ(Info({4}), "Sensors used:\r\n    力 sensor\n");
  EXPECT_EQ(Info({0}), "Sensors used:\r\n    none\n");
  ResetStringTable();
  SetInterfaceEnglish(false);
}

// ---- the tab choice

struct TabCase {
  const char* name;
  std::vector<std::string> lines;
  std::string stored;
  // Index into the lines; 0 when nothing matches and -1 when there are no lines at all.
  int selected;
};

class ChooseLabTypeTabTest : public testing::TestWithParam<TabCase> {};

TEST_P(ChooseLabTypeTabTest, LastEqualLineWins) {
  const TabCase& c = GetParam();
  EXPECT_EQ(ChooseLabTypeTab(c.lines, c.stored), c.selected);
  // The same through the file, each line ending in CR LF.
  TempDir dir;
  std::string text;
  for (const std::string& line : c.lines) text += line + "\r\n";
  // Takes off the last CR LF, since a line end at the end of the file would add an empty tab.
  if (!text.empty()) text.resize(text.size() - 2);
  WriteSequence(dir.path(), text);
  const TLabTypeTabs tabs = ReadLabTypeTabs(dir / "sequence.txt", c.stored);
  // An empty file still holds one empty line, so it gives one unnamed tab with index 0, unlike the
  // empty list passed directly above.
  EXPECT_EQ(tabs.names, c.lines.empty() ? std::vector<std::string>{""} : c.lines);
  EXPECT_EQ(tabs.selected, c.lines.empty() ? 0 : c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseLabTypeTabTest,
    testing::Values(TabCase{"Exact", {"Physics", "Chemistry", "Biology"}, "Chemistry", 1},
                    TabCase{"Case", {"Physics", "Chemistry", "Biology"}, "bIOLOGY", 2},
                    TabCase{"Chinese", {"物理", "化学", "生物"}, "生物", 2},
                    TabCase{"NoMatch", {"Physics", "Chemistry"}, "Astronomy", 0},
                    TabCase{"NothingStored", {"Physics", "Chemistry"}, "", 0},
                    TabCase{"EmptyLineMatchesNothingStored", {"Physics", "", "Biology"}, "", 1},
                    TabCase{"RepeatedLastWins", {"Physics", "Chemistry", "physics", "Biology"}, "PHYSICS", 2},
                    TabCase{"PrefixIsNoMatch", {"Physics", "Chem"}, "Chemistry", 0},
                    TabCase{"NoLines", {}, "Physics", -1}),
    [](const testing::TestParamInfo<TabCase>& info) { return info.param.name; });

// A missing file gives no names and -1, which keeps it apart from an empty one.
TEST(ReadLabTypeTabs, NoFileNoTabs) {
  TempDir dir;
  const TLabTypeTabs tabs = ReadLabTypeTabs(dir / "sequence.txt", "Physics");
  EXPECT_TRUE(tabs.names.empty());
  EXPECT_EQ(tabs.selected, -1);
}

TEST(ReadLabTypeTabs, AFifoGivesNoTabs) {
  TempDir dir;
  testfifo::CFifoWriter fifo(dir / "sequence.txt", "Physics\nBiology\n");
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_TRUE(ReadLabTypeTabs(dir / "sequence.txt", "Physics").names.empty());
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

TEST(ReadLabTypeTabs, TrailingLineEndGivesAnEmptyTab) {
  TempDir dir;
  WriteSequence(dir.path(), "Physics\nBiology\n");
  EXPECT_EQ(ReadLabTypeTabs(dir / "sequence.txt", "").names,
            (std::vector<std::string>{"Physics", "Biology", ""}));
}

// ---- paths, the guide and the profile

TEST(NewExperimentPaths, JoinedWithSlash) {
  EXPECT_EQ(TemplateRootPath("/opt/v", FALSE), "/opt/v/实验模板");
  EXPECT_EQ(TemplateRootPath("/opt/v", TRUE), "/opt/v/template");
  const std::string tab = "Physics";
  EXPECT_EQ(LabTypeFolderPath("/opt/v/template", &tab), "/opt/v/template/Physics");
  // With no tab the folder part is empty but the slash stays.
  EXPECT_EQ(LabTypeFolderPath("/opt/v/template", nullptr), "/opt/v/template/");
  EXPECT_EQ(TemplateFilePath("/r/Physics", "单摆"), "/r/Physics/单摆.kavo");
  EXPECT_EQ(GuideFilePath("/r/Physics", "单摆"), "/r/Physics/单摆.mht");
  EXPECT_FALSE(IsNewExperimentOkEnabled(0));
  EXPECT_TRUE(IsNewExperimentOkEnabled(1));
}

TEST(IsGuidePresent, ReadAccessOnlyAndNothingWritten) {
  TempDir dir;
  const std::string guide = dir / "a.mht";
  WriteFileBytes(guide, "MIME-Version: 1.0\r\n");
  // Read-only for everyone, so a check that asks for write access as well would fail for an
  // ordinary user.
  ASSERT_EQ(::chmod(guide.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(guide.c_str(), &before), 0);
  // A readable guide the user may not write counts as present.
  EXPECT_TRUE(IsGuidePresent(guide));
  struct stat after {};
  ASSERT_EQ(::stat(guide.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // The nanoseconds catch a write made within the same second as the first stat.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFileBytes(guide), "MIME-Version: 1.0\r\n");
  EXPECT_FALSE(IsGuidePresent(dir / "missing.mht"));
  // A folder can be readable too, so access alone does not decide.
  EXPECT_FALSE(IsGuidePresent(dir.path()));  // a folder is no guide
  if (::geteuid() != 0) {  // root reads everything
    ASSERT_EQ(::chmod(guide.c_str(), 0000), 0);
    EXPECT_FALSE(IsGuidePresent(guide));
  }
  ::chmod(guide.c_str(), 0644);
}

TEST(LastLabType, StoredUnderUi) {
  TempDir dir;
  // Points the profile at the temporary folder so the test does not touch the user's own settings.
  SetProfilePath(dir / "vantrel.ini");
  EXPECT_EQ(LoadLastLabType(), "");
  EXPECT_TRUE(StoreLastLabType("化学"));
  // Reads the raw section and key, so a rename made in both the store and the load is still
  // noticed.
  EXPECT_EQ(GetProfileString("UI", "NewGuide_Labtype"), "化学");
  EXPECT_EQ(LoadLastLabType(), "化学");
  SetProfilePath("");
}

// ---- shipped content

TEST(ShippedTemplates, EachRootListsItsLabTypes) {
  const std::string shipped = std::string(VANTREL_SOURCE_DIR) + "/shipped";
  const struct { BOOL english; std::vector<std::string> names; } roots[] = {
      {FALSE, {"物理", "化学", "生物"}},
      {TRUE, {"Physics", "Chemistry", "Biology"}},
  };
  for (const auto& root : roots) {
    const std::string path = TemplateRootPath(shipped, root.english) + "/sequence.txt";
    // UTF-8 with its mark, so the reader does not take it for the code page.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 3), "\xEF\xBB\xBF") << path;
    // An empty stored value would match an empty line, so a stray line end in the shipped file
    // would show both as a fourth name and as selected index 3.
    const TLabTypeTabs tabs = ReadLabTypeTabs(path, "");
    EXPECT_EQ(tabs.names, root.names) << path;
    EXPECT_EQ(tabs.selected, 0);
  }
}

}  // namespace
