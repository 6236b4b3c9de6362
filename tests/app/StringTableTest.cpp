#include <gtest/gtest.h>

#include "TempDir.h"
#include "base/StringTable.h"
#include "support/FifoWriter.h"
#include "vantrel_source_dir.h"

namespace {

const char kMissingLibrary[] =
    "即将退出应用程序，缺少表格控件DLL文件，请技术人员查看log文件获取更详细的信息。";

class StringTableTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetStringTable(); }
  TempDir m_dir;
};

TEST_F(StringTableTest, ChineseTextsAreCompiledIn) {
  EXPECT_TRUE(HasStr(166));
  EXPECT_EQ(LoadStr(166), kMissingLibrary);
}

TEST_F(StringTableTest, MissingNumberGivesTheEmptyText) {
  EXPECT_FALSE(HasStr(9499));
  EXPECT_EQ(LoadStr(9499), "");
  EXPECT_EQ(LoadStr(0), "");
}

TEST_F(StringTableTest, EnglishFileOverridesAndKeepsTheRest) {
  const std::string file = m_dir / "en.txt";
  WriteFileBytes(file,
                 "# comment\r\n"
                 "166\tLibrary missing\\nsee the log\r\n"
                 "9498\tTab\\there, back\\\\slash\n"
                 "bad line\n"
                 "12x\tnot a number\n");
  EXPECT_EQ(LoadEnglishStrings(file), 2);
  EXPECT_EQ(LoadStr(166), "Library missing\nsee the log");
  EXPECT_EQ(LoadStr(9498), "Tab\there, back\\slash");
  EXPECT_EQ(LoadStr(9499), "");

  ResetStringTable();
  EXPECT_EQ(LoadStr(166), kMissingLibrary);
  EXPECT_FALSE(HasStr(9498));
}

TEST_F(StringTableTest, UnreadableEnglishFileChangesNothing) {
  EXPECT_EQ(LoadEnglishStrings(m_dir / "none.txt"), -1);
  EXPECT_EQ(LoadStr(166), kMissingLibrary);
}

TEST_F(StringTableTest, ShippedEnglishFileLoads) {
  EXPECT_GT(LoadEnglishStrings(std::string(VANTREL_SOURCE_DIR) + "/resources/strings/en_app.txt"), 0);
  EXPECT_NE(LoadStr(166), kMissingLibrary);
  EXPECT_FALSE(LoadStr(166).empty());
}

// A text of the file replaces the built-in one only when it takes the same
// arguments and is UTF-8; otherwise the built-in text serves (a damaged
// question "Save chang%s to..." read past its one argument) and a note says
// which number of which file.
TEST_F(StringTableTest, DamagedTextsLeaveTheBuiltInTextWithANote) {
  const std::string builtInSave = LoadStr(9604);  // "%s" the document's name
  const std::string builtInLimit = LoadStr(432);  // "%s" the advised page limit
  ASSERT_NE(builtInSave.find("%s"), std::string::npos);
  const struct {
    std::string line;
    UINT id;
    std::string expected;  // the text after loading
    const char* note;      // null: taken without a note
  } cases[] = {
      {"9604\tSave changes to \"%s\"?", 9604, "Save changes to \"%s\"?", nullptr},
      {"9604\tSave chang%s to \"%s\"?", 9604, builtInSave, "conversions"},
      {"9604\tSave changes to \"%d\"?", 9604, builtInSave, "conversions"},
      {"9604\tSave changes?", 9604, builtInSave, "conversions"},
      {"9604\tSave changes to \"%999999999s\"?", 9604, builtInSave, "conversions"},
      {"9604\tSave changes to \"%s\"\xC0\xAF?", 9604, builtInSave, "UTF-8"},
      {"432\tNo more than %s pages, 100%% sure", 432, "No more than %s pages, 100%% sure", nullptr},
      {"432\tNo more than %s pages, %s", 432, builtInLimit, "conversions"},
      {"9497\tA number of its own", 9497, "A number of its own", nullptr},
      {"9497\tA number of its own %s", 9497, "", "conversions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetStringTable();
    const std::string file = m_dir / "en_damaged.txt";
    WriteFileBytes(file, c.line + "\n");
    EXPECT_EQ(LoadEnglishStrings(file), c.note == nullptr ? 1 : 0);
    EXPECT_EQ(LoadStr(c.id), c.expected);
    const std::vector<std::string> notes = TakeStringTableNotes();
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_NE(notes[0].find("string " + std::to_string(c.id) + " of " + file), std::string::npos)
          << notes[0];
      EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
    }
    EXPECT_TRUE(TakeStringTableNotes().empty()) << "taken once";
  }
}

// The last row of a number is the file's word on it: refused, it leaves the
// built-in text, not the text of an earlier row it replaced.
TEST_F(StringTableTest, ARefusedLastRowLeavesTheBuiltInText) {
  const std::string builtInSave = LoadStr(9604);
  const std::string file = m_dir / "en_twice.txt";
  WriteFileBytes(file, "9604\tSave changes to \"%s\"?\n9604\tSave chang%s to \"%s\"?\n9497\tOwn\n9497\tOwn %s\n");
  EXPECT_EQ(LoadEnglishStrings(file), 2);
  EXPECT_EQ(LoadStr(9604), builtInSave);
  EXPECT_EQ(LoadStr(9497), "");
  EXPECT_EQ(TakeStringTableNotes().size(), 2u);
}

// Every shipped English text takes the arguments of its built-in text.
TEST_F(StringTableTest, ShippedEnglishTablesAreTakenWhole) {
  EXPECT_GT(LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings"), 0);
  for (const std::string& note : TakeStringTableNotes()) ADD_FAILURE() << note;
}

// A FIFO under a table's name is no table (it would wait for a writer).
TEST_F(StringTableTest, AFifoIsNoTable) {
  testfifo::CFifoWriter fifo(m_dir / "en_fifo.txt", "166\tFrom a pipe\n");
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_EQ(LoadEnglishStrings(m_dir / "en_fifo.txt"), -1);
  EXPECT_FALSE(fifo.WasOpenedToRead());
  EXPECT_EQ(LoadStr(166), kMissingLibrary);
}

}  // namespace
