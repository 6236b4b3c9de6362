// The table export, by its bytes: the three header lines, columns of unequal
// length, a table without columns, fields with separators in them, the file
// written whole or not at all, and the desktop's program for ".xls" files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/MessageService.h"
#include "app/TempDir.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/FormulaTestSupport.h"
#include "pages/TableExport.h"
#include "platform/afx/TextCodec.h"
#include "support/FifoWriter.h"

using namespace formulatest;

namespace {

class TableExportTest : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    m_scope = std::make_unique<CMessageServiceScope>(&m_messages);
    // A folder of this test's own: the tests run as parallel processes.
    m_dir = m_temp.path() + "/";
  }
  void TearDown() override {
    m_scope.reset();
    FormulaTest::TearDown();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  CScriptedMessages m_messages;
  std::unique_ptr<CMessageServiceScope> m_scope;
  TempDir m_temp;
  std::string m_dir;
};

TEST_F(TableExportTest, TableWithoutColumnsGivesThreeLines) {
  EXPECT_EQ(TableExportBytes({}), "\xD0\xF2\xBA\xC5\r\n \r\n \r\n");  // "序号" in the code page
}

TEST_F(TableExportTest, ColumnsOfUnequalLengthGiveEmptyFieldsAfterTheShorterOnesEnd) {
  CDataItem* x = AddColumn(Live(), "X", {1, 2, 3, 4, 5});
  CDataItem* y = AddColumn(Live(), "Y", {0.5, MISSING_VALUE, 7});
  x->SetUnit("m");
  x->SetDecimals(1);
  x->SetDescription("");  // an empty description gives a blank
  y->SetDescription("速度");
  y->SetDecimals(2);
  const std::string text = TableExportText({x, y});
  EXPECT_EQ(text,
            "序号\t当前\t当前\r\n"
            " \tX(m) \tY\r\n"
            " \t \t速度\r\n"
            "1\t1.0\t0.50\r\n"
            "2\t2.0\t\r\n"
            "3\t3.0\t7.00\r\n"
            "4\t4.0\t\r\n"
            "5\t5.0\t\r\n");
  EXPECT_EQ(TableExportBytes({x, y}), Utf8ToCp936(text));
  // Written to a file, it holds exactly these bytes.
  const std::string path = m_dir + "out.xls";
  ASSERT_TRUE(WriteTableExport(path, {x, y}));
  EXPECT_EQ(Read(path), Utf8ToCp936(text));
  EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(TableExportTest, SeparatorsInsideFieldsBecomeBlanks) {
  CDataItem* note = AddColumn(Live(), "N", {}, DT_TEXT);
  note->SetDescription("a\tb");
  note->GetDataType()->SetTextAt(note, 0, "one\ttwo");
  note->GetDataType()->SetTextAt(note, 1, "line\r\nbreak");
  const std::string text = TableExportText({note});
  EXPECT_EQ(text,
            "序号\t当前\r\n"
            " \tN\r\n"
            " \ta b\r\n"
            "1\tone two\r\n"
            "2\tline  break\r\n");
}

TEST_F(TableExportTest, AFailedExportLeavesNoFileAndTheOldOneUntouched) {
  CDataItem* x = AddColumn(Live(), "X", {1});
  EXPECT_FALSE(WriteTableExport(m_dir + "missing-folder/out.xls", {x}));
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_TABLE_EXPORT_FAILED));
  EXPECT_FALSE(std::filesystem::exists(m_dir + "missing-folder"));

  // The chosen name is a folder: the rename fails, the folder stays, and no
  // temporary file is left beside it.
  const std::string taken = m_dir + "taken.xls";
  std::filesystem::create_directories(taken + "/inside");
  EXPECT_FALSE(WriteTableExport(taken, {x}));
  EXPECT_TRUE(std::filesystem::is_directory(taken));
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir)) entries += e.exists();
  EXPECT_EQ(entries, 1);

  // An existing file is replaced whole.
  const std::string path = m_dir + "old.xls";
  { std::ofstream(path) << "old contents that are longer than the export"; }
  ASSERT_TRUE(WriteTableExport(path, {x}));
  EXPECT_EQ(Read(path), TableExportBytes({x}));
}

// An export of a name of 255 bytes is written (its temporary name was 7
// bytes longer and failed).
TEST_F(TableExportTest, AnExportOfANameOf255BytesIsWritten) {
  CDataItem* x = AddColumn(Live(), "X", {1});
  const std::string path = m_dir + std::string(251, 'e') + ".xls";
  ASSERT_TRUE(WriteTableExport(path, {x}));
  ASSERT_TRUE(WriteTableExport(path, {x}));
  EXPECT_EQ(Read(path), TableExportBytes({x}));
  EXPECT_TRUE(m_messages.GetShown().empty());
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir)) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST_F(TableExportTest, SpreadsheetProgramComesFromTheMimeLists) {
  const std::string user = m_dir + "mimeapps.list";
  const std::string cache = m_dir + "mimeinfo.cache";
  {
    std::ofstream(user) << "[Removed Associations]\napplication/vnd.ms-excel=gone.desktop;\n"
                        << "[Default Applications]\ntext/plain=editor.desktop\n";
    std::ofstream(cache) << "[MIME Cache]\napplication/vnd.ms-excel-other=x.desktop;\n"
                         << "application/vnd.ms-excel=;calc.desktop;other.desktop;\n";
  }
  EXPECT_EQ(FindSpreadsheetProgramIn({m_dir + "none.list", user, cache}), "calc.desktop");
  EXPECT_EQ(FindSpreadsheetProgramIn({user}), "");
  EXPECT_EQ(FindSpreadsheetProgramIn({}), "");

  // A FIFO among the lists is passed over, not waited on.
  testfifo::CFifoWriter fifo(m_dir + "fifo.list", "application/vnd.ms-excel=piped.desktop;\n");
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_EQ(FindSpreadsheetProgramIn({m_dir + "fifo.list", cache}), "calc.desktop");
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

TEST(TableExportNameTest, TheDialogStartsWithTheExperimentsName) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"单摆.kavo", "单摆.xls"},
      {"测电源的电动势和内阻", "测电源的电动势和内阻.xls"},
      {"run.2.kavo", "run.2.xls"},
      {"a*b?.kavo", "a_b_.xls"},
      {".kavo", ".kavo.xls"},  // a hidden file's name is all name
  };
  for (const auto& c : cases) EXPECT_EQ(TableExportFileName(c.title), c.name) << c.title;
  // Without a title: the untitled experiment's name.
  EXPECT_EQ(TableExportFileName(""), LoadStr(IDS_UNTITLED_EXPERIMENT) + ".xls");
}

TEST(TableExportNameTest, APatternIsNoPathToWrite) {
  const struct {
    const char* chosen;
    const char* path;
  } cases[] = {
      {"/home/t/data.xls", "/home/t/data.xls"},
      {"/home/t/data", "/home/t/data.xls"},
      {"/home/t/data.txt", "/home/t/data.txt"},
      {"/home/t.d/data", "/home/t.d/data.xls"},
      {"/home/t/*.xls", ""},
      {"/home/t/*", ""},
      {"/home/t/data?.xls", ""},
      {"/home/*/data.xls", "/home/*/data.xls"},  // a folder's name is the folder's own
      {"/home/t/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TableExportPath(c.chosen), c.path) << c.chosen;
}

}  // namespace
