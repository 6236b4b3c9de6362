#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TempDir.h"
#include "platform/win/ProgramDir.h"
#include "platform/win/Profile.h"
#include "support/FifoWriter.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProfilePath(File()); }
  void TearDown() override { SetProfilePath(""); }
  std::string File() const { return m_dir / "cfg/vantrel.ini"; }
  TempDir m_dir;
};

// A profile of a name of 255 bytes is written (its temporary name was 7
// bytes longer and failed).
TEST_F(ProfileTest, AProfileOfANameOf255BytesIsWritten) {
  const std::string path = m_dir / (std::string(251, 'p') + ".ini");
  SetProfilePath(path);
  ASSERT_TRUE(WriteProfileInt("Chart", "DefXProportion", 0));
  ASSERT_TRUE(WriteProfileInt("Chart", "DefYProportion", 1));
  EXPECT_EQ(GetProfileInt("Chart", "DefYProportion", 7), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

TEST_F(ProfileTest, MissingFileGivesTheDefaults) {
  EXPECT_EQ(GetProfileString("UI", "Language", "Chinese"), "Chinese");
  EXPECT_EQ(GetProfileInt("MainWnd", "Maximized", 1), 1);
  EXPECT_FALSE(FileExists(File()));
}

// A FIFO under the profile's name is not read (the read would wait for a
// writer): the defaults serve, and a write puts a real file in its place.
TEST_F(ProfileTest, AFifoGivesTheDefaults) {
  std::filesystem::create_directories(m_dir / "cfg");
  {
    testfifo::CFifoWriter fifo(File(), "[UI]\nLanguage=English\n");
    ASSERT_TRUE(fifo.IsMade());
    EXPECT_EQ(GetProfileString("UI", "Language", "Chinese"), "Chinese");
    EXPECT_FALSE(fifo.WasOpenedToRead());
    ASSERT_TRUE(WriteProfileString("UI", "Language", "French"));
  }
  EXPECT_EQ(GetProfileString("UI", "Language", "Chinese"), "French");
}

TEST_F(ProfileTest, WrittenFileIsPlainIni) {
  ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
  ASSERT_TRUE(WriteProfileInt("MainWnd", "Maximized", 1));
  ASSERT_TRUE(WriteProfileString("UI", "Font", "宋体"));
  ASSERT_TRUE(WriteProfileString("ui", "language", "Chinese"));  // names ignore case
  EXPECT_EQ(ReadFileBytes(File()),
            "[UI]\nLanguage=Chinese\nFont=宋体\n\n[MainWnd]\nMaximized=1\n");
  EXPECT_EQ(GetProfileString("Ui", "LANGUAGE"), "Chinese");
  // Only the profile is in its folder: the temporary file was renamed.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir / "cfg")) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, ValuesKeepEveryCharacter) {
  const std::string values[] = {"", " lead", "trail ", "a\\b", "two\nlines\r", "tab\there",
                                "中文 /路径/文件.kavo", "= ; # [x]", " "};
  for (const std::string& v : values) {
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", v));
    EXPECT_EQ(GetProfileString("Recent File List", "File1", "?"), v);
  }
}

// A file name in another code page is no UTF-8: its bytes come back as
// they were, and the file stays UTF-8 (each such byte as \xHH); a file
// written before that holds the raw bytes still reads.
TEST_F(ProfileTest, ValuesKeepEveryByteAndTheFileStaysUtf8) {
  const struct {
    std::string value, line;
  } cases[] = {
      {"/学生/\xca\xb5\xd1\xe9.kavo", "File1=/学生/\xca\xb5\\xD1\\xE9.kavo"},  // "实验" in code page 936
      {"\x80 lone tail", "File1=\\x80 lone tail"},
      {"cut \xe5\xae", "File1=cut \\xE5\\xAE"},
      {"\xed\xa0\x80 surrogate, \xc0\xaf overlong, \xff", "File1=\\xED\\xA0\\x80 surrogate, \\xC0\\xAF overlong, \\xFF"},
      {"\\x41 typed", "File1=\\\\x41 typed"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", c.value));
    EXPECT_EQ(ReadFileBytes(File()), "[Recent File List]\n" + c.line + "\n");
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), c.value);
  }
  WriteFileBytes(File(), "[Recent File List]\nFile1=/old/\xd1\xe9.kavo\n");
  EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/old/\xd1\xe9.kavo");
}

TEST_F(ProfileTest, HandWrittenFileIsReadAndItsOtherLinesKept) {
  std::filesystem::create_directories(m_dir / "cfg");
  WriteFileBytes(File(),
                 "\xEF\xBB\xBF; settings\r\n"
                 "[Log]\r\n"
                 "  FileName = /tmp/x.log  \r\n"
                 "FileCount=3\r\n"
                 "\r\n"
                 "[Chart]\r\n"
                 "# colour\r\n"
                 "Back=12x\r\n");
  EXPECT_EQ(GetProfileString("Log", "FileName"), "/tmp/x.log");
  EXPECT_EQ(GetProfileInt("Log", "FileCount", 7), 3);
  EXPECT_EQ(GetProfileInt("Chart", "Back", 5), 5) << "not a number";
  EXPECT_EQ(GetProfileString("Chart", "FileName", "none"), "none") << "keys belong to sections";

  ASSERT_TRUE(WriteProfileInt("Log", "Flush", 0));
  EXPECT_EQ(ReadFileBytes(File()),
            "; settings\n[Log]\n  FileName = /tmp/x.log  \nFileCount=3\nFlush=0\n\n"
            "[Chart]\n# colour\nBack=12x\n");
}

// The writer ends its lines with LF alone and writes no mark: what it read
// as a line it writes back as one that reads the same, so a write changes
// no other value (extra CRs and a second mark made the next read see a
// section the first did not).
TEST_F(ProfileTest, AWriteChangesNoOtherValue) {
  std::filesystem::create_directories(m_dir / "cfg");
  WriteFileBytes(File(),
                 "\xEF\xBB\xBF\xEF\xBB\xBF[Log]\r\n"
                 "FileCount=3\r\r\n"
                 "[UI]\r\r\n"
                 "Language=English\r\r\n");
  auto values = [] {
    return std::vector<std::string>{GetProfileString("Log", "FileCount", "?"),
                                    GetProfileString("UI", "Language", "?")};
  };
  const std::vector<std::string> before = values();
  EXPECT_EQ(before, (std::vector<std::string>{"3", "English"}));
  ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "a.kavo"));
  EXPECT_EQ(values(), before);
  EXPECT_EQ(GetProfileString("Recent File List", "File1"), "a.kavo");
}

TEST_F(ProfileTest, Integers) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"0", 0},          {"-5", -5},          {"+7", 7},
               {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", 99},
               {"99999999999999999999", 99}, {"", 99},  {"-", 99},
               {"0x10", 99},      {"1.5", 99}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteProfileString("Settings", "N", c.text));
    EXPECT_EQ(GetProfileInt("Settings", "N", 99), c.value) << c.text;
  }
  ASSERT_TRUE(WriteProfileInt("Settings", "N", INT_MIN));
  EXPECT_EQ(GetProfileInt("Settings", "N", 0), INT_MIN);
}

TEST_F(ProfileTest, NamesAnIniFileCannotHoldAreRefused) {
  EXPECT_FALSE(WriteProfileString("", "Key", "v"));
  EXPECT_FALSE(WriteProfileString("UI", "", "v"));
  EXPECT_FALSE(WriteProfileString("UI", "a=b", "v"));
  EXPECT_FALSE(WriteProfileString("UI", "a\nb", "v"));
  EXPECT_FALSE(WriteProfileString("U]I", "Key", "v"));
  EXPECT_FALSE(WriteProfileString("UI", ";Key", "v"));
  EXPECT_FALSE(FileExists(File()));
}

TEST_F(ProfileTest, WriteFailsWhereNoFolderCanBe) {
  WriteFileBytes(m_dir / "plain", "not a folder");
  SetProfilePath(m_dir / "plain/vantrel.ini");
  EXPECT_FALSE(WriteProfileString("UI", "Language", "English"));
  EXPECT_EQ(ReadFileBytes(m_dir / "plain"), "not a folder");
}

TEST_F(ProfileTest, UnwritableFolderFailsTheWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  std::filesystem::create_directories(m_dir / "cfg");
  ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
  ::chmod((m_dir / "cfg").c_str(), 0500);
  EXPECT_FALSE(WriteProfileString("UI", "Language", "Chinese"));
  ::chmod((m_dir / "cfg").c_str(), 0700);
  EXPECT_EQ(GetProfileString("UI", "Language"), "English") << "the old file is untouched";
}

// A profile padded with zeros far past what a profile holds, and one with
// a value longer than a line of it can be, are not read: the defaults
// serve, the refusal names the file, and a write puts a real profile in
// its place (as for a FIFO).
TEST_F(ProfileTest, AProfileTooLargeOrWithALineTooLongGivesTheDefaultsAndIsNamed) {
  const std::string head = "[UI]\nLanguage=Chinese\n";
  const struct {
    const char* name;
    std::string text;
    off_t padTo;  // 0: as written
    const char* why;
  } cases[] = {
      {"padded", head, 64LL * 1024 * 1024, "larger than"},
      {"long value", head + "[Log]\nFileName=" + std::string(300 * 1024, 'x') + "\n", 0, "longer than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(m_dir / "cfg");
    WriteFileBytes(File(), c.text);
    if (c.padTo != 0) ASSERT_EQ(::truncate(File().c_str(), c.padTo), 0);
    TakeProfileRefusal();
    SetProfilePath(File());
    EXPECT_EQ(GetProfileString("UI", "Language", "none"), "none");
    const std::string refusal = TakeProfileRefusal();
    EXPECT_NE(refusal.find(File()), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.why), std::string::npos) << refusal;
    ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
    EXPECT_EQ(ReadFileBytes(File()), "[UI]\nLanguage=English\n");
  }
}

// The file is read once and then served from memory: values and writes do
// not read it again while it stays as this program left it.
TEST_F(ProfileTest, TheFileIsReadOnceForManyValuesAndWrites) {
  std::filesystem::create_directories(m_dir / "cfg");
  WriteFileBytes(File(), "[UI]\nLanguage=English\n[MainWnd]\nMaximized=1\n");
  SetProfilePath(File());
  const int before = ProfileFileReads();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(GetProfileString("UI", "Language"), "English");
    ASSERT_EQ(GetProfileInt("MainWnd", "Maximized", 0), 1);
    ASSERT_TRUE(WriteProfileInt("Chart", "Count", i));
  }
  EXPECT_EQ(GetProfileInt("Chart", "Count", -1), 99);
  EXPECT_EQ(ProfileFileReads() - before, 1);
  EXPECT_EQ(ReadFileBytes(File()), "[UI]\nLanguage=English\n[MainWnd]\nMaximized=1\n\n[Chart]\nCount=99\n");
}

// A second copy of the program writes the profile the same way (a new file
// renamed over the old): this copy sees its values, and its own next write
// keeps them.
TEST_F(ProfileTest, AProfileReplacedByAnotherCopyIsReadAgain) {
  ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
  EXPECT_EQ(GetProfileString("UI", "Language"), "English");
  const std::string other = m_dir / "cfg/other.ini";
  WriteFileBytes(other, "[UI]\nLanguage=Chinese\n[Log]\nFileCount=4\n");
  ASSERT_EQ(::rename(other.c_str(), File().c_str()), 0);
  EXPECT_EQ(GetProfileString("UI", "Language"), "Chinese");
  ASSERT_TRUE(WriteProfileInt("MainWnd", "Maximized", 1));
  EXPECT_EQ(GetProfileInt("Log", "FileCount", 0), 4);
  EXPECT_EQ(ReadFileBytes(File()), "[UI]\nLanguage=Chinese\n[Log]\nFileCount=4\n\n[MainWnd]\nMaximized=1\n");
}

TEST(ProfileDefault, LivesInTheUserConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(GetDefaultProfilePath(), "/some/where/vantrel/vantrel.ini");
  SetProfilePath("");
  EXPECT_EQ(GetProfilePath(), "/some/where/vantrel/vantrel.ini");
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(GetDefaultProfilePath(), std::string(home) + "/.config/vantrel/vantrel.ini");
  }
  if (old != nullptr)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(ProgramDir, IsTheFolderOfThisProgram) {
  const std::string dir = GetProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir[0], '/');
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(FileExists(dir + "/test_app"));
}

}  // namespace
