#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "app/GlobalObjects.h"
#include "base/Syslog.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/win/Profile.h"

namespace {

// 3 March 2011, 9:05:07 local time.
std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2011 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

const std::string kPrefix = "2011-3-3 9:5:7 :";  // 16 bytes

class SyslogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProfilePath(m_dir / "vantrel.ini");
    m_log.SetClock(FixedTime);
  }
  void TearDown() override { SetProfilePath(""); }

  // The program's own log settings, as the profile holds them.
  void Configure(const std::string& file, int fileCount, int flush) {
    ASSERT_TRUE(WriteProfileString("Log", "FileName", file));
    ASSERT_TRUE(WriteProfileInt("Log", "FileCount", fileCount));
    ASSERT_TRUE(WriteProfileInt("Log", "Flush", flush));
  }
  std::string LogPath() const { return m_dir / "zub.log"; }

  TempDir m_dir;
  CSyslog m_log;
};

TEST_F(SyslogTest, LineIsTimeStampAndMessageWithWindowsLineEnds) {
  Configure(LogPath(), 7, 0);
  m_log.Open();
  ASSERT_TRUE(m_log.IsOpen());
  m_log.WriteLog(1, TRUE, "abc\n");
  EXPECT_EQ(ReadFileBytes(LogPath()), kPrefix + "abc\r\n");

  // Nothing is added after a message: one without a line end runs on.
  m_log.WriteLog(1, TRUE, "%s=%d", "n", 5);
  m_log.WriteLog(1, TRUE, "two\nlines\n");
  EXPECT_EQ(ReadFileBytes(LogPath()),
            kPrefix + "abc\r\n" + kPrefix + "n=5" + kPrefix + "two\r\nlines\r\n");
}

TEST_F(SyslogTest, TextsFromOutsideAreArgumentsNotFormats) {
  Configure(LogPath(), 7, 0);
  m_log.Open();
  const std::string fromFile = "100% %s %n";
  m_log.WriteLog(1, TRUE, "%s\n", fromFile.c_str());
  EXPECT_EQ(ReadFileBytes(LogPath()), kPrefix + "100% %s %n\r\n");
}

TEST_F(SyslogTest, SilentAndEmptyLinesWriteNothing) {
  Configure(LogPath(), 7, 0);
  m_log.Open();
  m_log.WriteLog(1, FALSE, "trace %d\n", 1);
  m_log.WriteLog(1, TRUE, "%s", "");
  EXPECT_TRUE(FileExists(LogPath()));
  EXPECT_EQ(ReadFileBytes(LogPath()), "");
}

TEST_F(SyslogTest, LineOfTheFullBufferIsDroppedNotCut) {
  Configure(LogPath(), 7, 0);
  m_log.Open();
  // The prefix is 16 bytes; prefix, message and terminating zero must fit
  // in 1024 bytes.
  struct Case {
    std::size_t length;
    bool written;
  } cases[] = {{900, true}, {1000, true}, {1007, true}, {1008, false}, {5000, false}};
  std::string expected;
  for (const Case& c : cases) {
    const std::string message(c.length, 'x');
    m_log.WriteLog(1, TRUE, "%s", message.c_str());
    if (c.written) expected += kPrefix + message;
    EXPECT_EQ(ReadFileBytes(LogPath()), expected) << "message of " << c.length;
  }
}

TEST_F(SyslogTest, DefaultFlushSettingBuffersUntilTheTimer) {
  Configure(LogPath(), 7, 1000000);
  m_log.Open();
  m_log.WriteLog(1, TRUE, "buffered\n");
  EXPECT_EQ(ReadFileBytes(LogPath()), "");
  m_log.Flush();
  EXPECT_EQ(ReadFileBytes(LogPath()), kPrefix + "buffered\r\n");
}

TEST_F(SyslogTest, AppendsToAnExistingFile) {
  WriteFileBytes(LogPath(), "earlier\r\n");
  Configure(LogPath(), 7, 0);
  m_log.Open();
  m_log.WriteLog(1, TRUE, "later\n");
  EXPECT_EQ(ReadFileBytes(LogPath()), "earlier\r\n" + kPrefix + "later\r\n");
}

TEST_F(SyslogTest, FileCountZeroOrEmptyPathMeansNoFile) {
  Configure(LogPath(), 0, 0);
  m_log.Open();
  EXPECT_FALSE(m_log.IsOpen());
  m_log.WriteLog(1, TRUE, "dropped\n");
  m_log.Flush();
  EXPECT_FALSE(FileExists(LogPath()));

  Configure("", 7, 0);
  m_log.Open();
  EXPECT_FALSE(m_log.IsOpen());
  m_log.Rotate(7);  // no numbered files appear anywhere
  EXPECT_FALSE(FileExists("1"));
}

TEST_F(SyslogTest, UnopenableFileLeavesTheLogWithoutFile) {
  Configure(m_dir / "missing-folder/zub.log", 7, 0);
  m_log.Open();
  EXPECT_FALSE(m_log.IsOpen());
  m_log.WriteLog(1, TRUE, "dropped\n");
  EXPECT_FALSE(FileExists(m_dir / "missing-folder"));
}

TEST_F(SyslogTest, DefaultFileIsInTheUserStateFolder) {
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
  m_log.Open();  // the profile names no file
  const std::string expected = m_dir / "state/vantrel/zub.log";
  EXPECT_EQ(m_log.GetPath(), expected);
  EXPECT_EQ(CSyslog::GetDefaultPath(), expected);
  EXPECT_EQ(m_log.GetFileCount(), 7);
  EXPECT_EQ(m_log.GetFlushSetting(), 1000000);
  EXPECT_TRUE(m_log.IsOpen());
  EXPECT_TRUE(FileExists(expected));
  m_log.Close();
  if (old != nullptr)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

// A file of `size` zero bytes that takes no disk space.
void MakeSparseFile(const std::string& path, std::uintmax_t size) {
  WriteFileBytes(path, "");
  std::filesystem::resize_file(path, size);
}

// Older files with known contents, zub.log1 .. zub.log6.
void MakeOlderFiles(const std::string& path) {
  for (int k = 1; k <= 6; ++k) WriteFileBytes(path + std::to_string(k), "old" + std::to_string(k));
}

TEST_F(SyslogTest, RotatesOnceTheFileIsPastTheThreshold) {
  MakeOlderFiles(LogPath());
  const std::string line = kPrefix + "abc\r\n";  // 21 bytes on disk
  // A sparse file that the next line fills up to exactly the threshold.
  MakeSparseFile(LogPath(), CSyslog::ROTATE_AFTER - line.size());
  Configure(LogPath(), 7, 0);
  m_log.Open();

  m_log.WriteLog(1, TRUE, "abc\n");
  EXPECT_EQ(std::filesystem::file_size(LogPath()), 0x9FFFFFu);
  EXPECT_EQ(ReadFileBytes(LogPath() + "1"), "old1") << "rotated at the threshold itself";

  m_log.WriteLog(1, TRUE, "abc\n");
  EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u) << "a new, empty current file";
  EXPECT_EQ(std::filesystem::file_size(LogPath() + "1"), 0x9FFFFFu + line.size());
  for (int k = 2; k <= 6; ++k)
    EXPECT_EQ(ReadFileBytes(LogPath() + std::to_string(k)), "old" + std::to_string(k - 1));
  EXPECT_FALSE(FileExists(LogPath() + "7")) << "the oldest is overwritten";

  m_log.WriteLog(1, TRUE, "abc\n");
  EXPECT_EQ(ReadFileBytes(LogPath()), line);
}

TEST_F(SyslogTest, TimerFlushRotatesWithTheDefaultSetting) {
  MakeSparseFile(LogPath(), CSyslog::ROTATE_AFTER);
  Configure(LogPath(), 7, 1000000);
  m_log.Open();
  m_log.Flush();  // nothing written yet: no flush, no rotation
  EXPECT_FALSE(FileExists(LogPath() + "1"));
  m_log.WriteLog(1, TRUE, "x\n");
  EXPECT_FALSE(FileExists(LogPath() + "1")) << "the size is tested only when flushing";
  m_log.Flush();
  EXPECT_EQ(std::filesystem::file_size(LogPath() + "1"), 0x9FFFFFu + kPrefix.size() + 3);
  EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u);
  EXPECT_TRUE(m_log.IsOpen());
}

// Which file holds what after one rotation with the given file count, when
// "cur" was the current file and old1 .. old6 the older ones. Empty: the
// file does not exist.
struct RotationCase {
  int files;
  std::vector<std::string> expected;  // zub.log, zub.log1 .. zub.log7
};

class SyslogRotation : public SyslogTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(SyslogRotation, KeepsTheNumberedFiles) {
  const RotationCase& c = GetParam();
  MakeOlderFiles(LogPath());
  WriteFileBytes(LogPath(), "cur");
  Configure(LogPath(), c.files, 0);
  m_log.Open();
  m_log.Rotate(c.files);
  ASSERT_TRUE(m_log.IsOpen());
  for (int k = 0; k <= 7; ++k) {
    const std::string name = LogPath() + (k == 0 ? "" : std::to_string(k));
    const std::string& want = c.expected[static_cast<std::size_t>(k)];
    if (want.empty() && k > 0) {
      EXPECT_FALSE(FileExists(name)) << name;
    } else {
      EXPECT_EQ(ReadFileBytes(name), want) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileCounts, SyslogRotation,
    ::testing::Values(
        // One file: closed and reopened for appending, nothing renamed.
        RotationCase{1, {"cur", "old1", "old2", "old3", "old4", "old5", "old6", ""}},
        RotationCase{2, {"", "cur", "old2", "old3", "old4", "old5", "old6", ""}},
        RotationCase{3, {"", "cur", "old1", "old3", "old4", "old5", "old6", ""}},
        RotationCase{7, {"", "cur", "old1", "old2", "old3", "old4", "old5", ""}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) {
      return "Files" + std::to_string(info.param.files);
    });

// The log record of a document: archive string, int32 count, 64-bit flush.
std::vector<BYTE> LogRecord(const std::string& pathBytes, std::int32_t files, std::int64_t flush) {
  CArchive ar;
  ar.WriteStringBytes(pathBytes);
  ar << files << flush;
  return ar.GetBuffer();
}

TEST_F(SyslogTest, DocumentSettingsAreWrittenBackButNotActedOn) {
  MakeOlderFiles(LogPath());
  Configure(LogPath(), 7, 0);
  m_log.Open();

  // A document naming another file ("日志.log" in code page 936), one file
  // and flushing after every line, and then one that turns the log off.
  const std::string otherName = m_dir / "\xC8\xD5\xD6\xBE.log";
  for (std::int32_t files : {1, 0}) {
    const std::vector<BYTE> record = LogRecord(otherName, files, 0x123456789ALL);
    CArchive in(record.data(), record.size());
    m_log.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);

    CArchive out;
    m_log.Serialize(out);
    EXPECT_EQ(out.GetBuffer(), record) << "written back byte for byte";
    EXPECT_TRUE(m_log.HasDocumentSettings());
    EXPECT_EQ(m_log.GetDocumentFileCount(), files);
    EXPECT_EQ(m_log.GetDocumentFlushSetting(), 0x123456789ALL);
  }

  // The program's own log goes on as before.
  EXPECT_EQ(m_log.GetPath(), LogPath());
  EXPECT_EQ(m_log.GetFileCount(), 7);
  EXPECT_TRUE(m_log.IsOpen());
  m_log.WriteLog(1, TRUE, "still here\n");
  m_log.Rotate(m_log.GetFileCount());
  m_log.WriteLog(1, TRUE, "after\n");
  EXPECT_EQ(ReadFileBytes(LogPath() + "1"), kPrefix + "still here\r\n");
  EXPECT_EQ(ReadFileBytes(LogPath() + "2"), "old1");
  EXPECT_EQ(ReadFileBytes(LogPath()), kPrefix + "after\r\n");
  EXPECT_FALSE(FileExists(otherName));
  EXPECT_FALSE(FileExists(otherName + "1"));
}

// A document's log path longer than any path is refused before room is
// made for it, the refusal naming the field and its offset, and the held
// settings stay as they were; the longest path a system takes still reads.
TEST_F(SyslogTest, ALogPathLongerThanAnyPathIsRefusedBeforeItIsRead) {
  // 0xFF, 0xFFFF, then the 32-bit length 0x7FFFFFF0; zeros to 2.2 GB.
  class CPaddedRecord : public CArchive::ISource {
   public:
    std::size_t ReadSome(void* out, std::size_t size) override {
      static const BYTE kHead[7] = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F};
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSize - m_nTaken));
      for (std::size_t i = 0; i < n; ++i)
        static_cast<BYTE*>(out)[i] = m_nTaken + i < sizeof kHead ? kHead[m_nTaken + i] : 0;
      m_nTaken += n;
      return n;
    }
    const std::uint64_t kSize = 2200000000ull;
    std::uint64_t m_nTaken = 0;
  } source;
  CArchive in(source, static_cast<std::size_t>(source.kSize));
  try {
    m_log.Serialize(in);
    ADD_FAILURE() << "no archive error";
  } catch (const CArchiveException& e) {
    const std::string what = e.what();
    EXPECT_EQ(e.m_cause, CArchiveException::badValue);
    for (const char* part : {"log path", "2147483632", "offset 0"})
      EXPECT_NE(what.find(part), std::string::npos) << what;
  }
  EXPECT_LT(source.m_nTaken, 1u << 20);
  EXPECT_FALSE(m_log.HasDocumentSettings());

  // 32,767 characters of two bytes each at most: the longest path the
  // systems a document comes from take.
  for (std::size_t length : {std::size_t{65534}, std::size_t{65535}}) {
    const std::vector<BYTE> record = LogRecord(std::string(length, 'p'), 1, 2);
    CArchive ok(record.data(), record.size());
    m_log.Serialize(ok);
    EXPECT_EQ(m_log.GetDocumentFileCount(), 1) << length;
  }
  const std::vector<BYTE> longer = LogRecord(std::string(65536, 'p'), 3, 4);
  CArchive refused(longer.data(), longer.size());
  EXPECT_THROW(m_log.Serialize(refused), CArchiveException);
  EXPECT_EQ(m_log.GetDocumentFileCount(), 1);
}

// Without a document's settings the Windows program's defaults are stored,
// whatever this machine's log is: "C:\WINDOWS\zub.log", 7 files, 1000000.
const std::vector<BYTE> kDefaultRecord = {
    18,  'C', ':', '\\', 'W', 'I', 'N', 'D', 'O', 'W', 'S', '\\', 'z', 'u', 'b', '.', 'l', 'o', 'g',
    7,   0,   0,   0,                               // file count
    0x40, 0x42, 0x0F, 0, 0, 0, 0, 0};               // flush 1000000

TEST_F(SyslogTest, WithoutADocumentTheWindowsDefaultsAreStored) {
  Configure("/var/tmp/a.log", 5, 0);
  m_log.Open();
  CArchive out;
  m_log.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), kDefaultRecord);

  // After a document was read, a new document stores the defaults again.
  const std::vector<BYTE> record = LogRecord("x", 2, 3);
  CArchive in(record.data(), record.size());
  m_log.Serialize(in);
  m_log.ForgetDocumentSettings();
  CArchive again;
  m_log.Serialize(again);
  EXPECT_EQ(again.GetBuffer(), kDefaultRecord);
  EXPECT_EQ(m_log.GetPath(), "/var/tmp/a.log") << "the own log is not touched";
}

TEST_F(SyslogTest, NeverOpenedLogStoresTheDefaultsToo) {
  CArchive out;
  m_log.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), kDefaultRecord);
}

TEST_F(SyslogTest, TruncatedRecordFailsAndKeepsTheHeldSettings) {
  const std::vector<BYTE> good = LogRecord("kept", 4, 9);
  CArchive first(good.data(), good.size());
  m_log.Serialize(first);
  const std::vector<BYTE> full = LogRecord("other", 3, 1);
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    CArchive in(full.data(), cut);
    EXPECT_THROW(m_log.Serialize(in), CArchiveException) << "cut at " << cut;
  }
  CArchive out;
  m_log.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), good);
}

TEST_F(SyslogTest, RegisteredAsCSyslogSchemaOne) {
  RegisterSerialClasses();
  const CRuntimeClass* cls = FindRuntimeClass("CSyslog");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, RUNTIME_CLASS(CSyslog));
  EXPECT_EQ(cls->m_wSchema, 1);
  CObject* obj = cls->CreateObject();
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CSyslog)));
  delete obj;
}

TEST_F(SyslogTest, LinesFromTwoThreadsNeverInterleave) {
  Configure(LogPath(), 7, 1000000);
  m_log.Open();
  constexpr int kLines = 2000;
  auto writer = [this](char tag) {
    const std::string body(40, tag);
    for (int i = 0; i < kLines; ++i) m_log.WriteLog(1, TRUE, "%s %d\n", body.c_str(), i);
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  for (int i = 0; i < 20; ++i) m_log.Flush();
  a.join();
  b.join();
  m_log.Close();

  // Every line whole: prefix, one writer's 40 letters, its number, CR LF;
  // and each writer's numbers in order.
  std::istringstream text(ReadFileBytes(LogPath()));
  std::string line;
  int next[2] = {0, 0};
  while (std::getline(text, line)) {
    const std::string head = line.substr(0, kPrefix.size() + 40);
    const bool fromA = head == kPrefix + std::string(40, 'a');
    ASSERT_TRUE(fromA || head == kPrefix + std::string(40, 'b')) << line;
    int& expected = next[fromA ? 0 : 1];
    ASSERT_EQ(line.substr(kPrefix.size() + 40), " " + std::to_string(expected) + "\r") << line;
    ++expected;
  }
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
}

}  // namespace
