/*
 * Checks opening and reading files through a plain descriptor and through a stream. The fixture
 * gives each test its own temporary folder and removes it afterwards. One test runs both ways of
 * opening over the same table of paths and expects the same verdict from each; the other reads a
 * longer file line by line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/afx/RegularFile.h"
#include "support/FifoWriter.h"

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not const, since mkdtemp replaces the X's in place with the name it chose.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-regular-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    std::ofstream(m_dir + "/file.txt", std::ios::binary) << "line one\nline two\n";
    // The relative target is resolved from the link's own folder, not the working directory.
    std::filesystem::create_symlink("file.txt", m_dir + "/link.txt");
    std::filesystem::create_directory(m_dir + "/folder");
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string m_dir;
};

// Only a regular file (also through a link) is opened; a FIFO is refused
// without waiting for a writer, as are a folder and a device.
TEST_F(RegularFileTest, OpensOnlyRegularFilesAndNeverWaits) {
  testfifo::CFifoWriter fifo(m_dir + "/fifo.txt", "from a pipe\n");
  ASSERT_TRUE(fifo.IsMade());
  struct Case {
    std::string path;
    int error;  // 0: opened
  };
  const Case cases[] = {
      {m_dir + "/file.txt", 0},
      {m_dir + "/link.txt", 0},
      {m_dir + "/none.txt", ENOENT},
      {m_dir + "/folder", EISDIR},
      {m_dir + "/fifo.txt", kNotRegularFileError},
      {"/dev/null", kNotRegularFileError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A marker value: a refused open must leave it at 7, while file.txt gives 18, two lines of
    // nine bytes.
    std::uint64_t size = 7;
    errno = 0;
    const int fd = OpenRegularFile(c.path, &size);
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(size, 18u);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(size, 7u);
    }

    CRegularFile in(c.path);
    EXPECT_EQ(in.GetOpenError(), c.error);
    EXPECT_EQ(in.IsOpen(), c.error == 0);
    // A stream that failed to open must read as empty, not as garbage or an endless loop.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.error == 0 ? "line one\nline two\n" : "");
  }
  EXPECT_FALSE(fifo.WasOpenedToRead());
  EXPECT_EQ(DescribeFileError(kNotRegularFileError), "not a regular file");
  EXPECT_EQ(DescribeFileError(ENOENT), std::strerror(ENOENT));
}

// The rows add up to 43890 bytes, and numbering them exposes a piece lost or repeated between
// buffer fills.
TEST_F(RegularFileTest, StreamReadsAFileLargerThanItsBuffer) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "row " + std::to_string(i) + "\n";
  std::ofstream(m_dir + "/big.txt", std::ios::binary) << big;
  CRegularFile in(m_dir + "/big.txt");
  ASSERT_TRUE(in);
  EXPECT_EQ(in.GetSize(), big.size());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) EXPECT_EQ(line, "row " + std::to_string(rows++));
  EXPECT_EQ(rows, 5000);
  // getline stops alike at the end of the file and on a failed read; only this tells them apart.
  EXPECT_EQ(in.GetReadError(), 0);
}

}  // namespace
