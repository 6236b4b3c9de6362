#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/base/StringTable.h"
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

}  // namespace
