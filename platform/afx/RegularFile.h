// Opening a file that a user or the system names (a document, a template, a
// guide, a settings or sensor file, a string table, the profile) for
// reading. Only a regular file is opened, and the open never waits: a FIFO
// would hold the open until some writer came, and a device may never end.
#pragma once
#include <cerrno>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

// The errno of a refused open of a name that is neither a regular file nor
// a folder (a FIFO, a socket, a device). No open(2) error has this value.
constexpr int kNotRegularFileError = ESPIPE;

// A read-only, close-on-exec descriptor of the regular file at `path`, or -1
// with errno: the open's own error, EISDIR for a folder, or
// kNotRegularFileError. `size` (may be null) receives the file's size.
int OpenRegularFile(const std::string& path, std::uint64_t* size = nullptr);

// An errno as a text: the system's, and "not a regular file" for
// kNotRegularFileError.
std::string DescribeFileError(int error);

// The read buffer of CRegularFile over an open descriptor, which it closes.
class CFileReadBuffer : public std::streambuf {
 public:
  explicit CFileReadBuffer(int fd) : m_fd(fd) {}
  ~CFileReadBuffer() override;
  CFileReadBuffer(const CFileReadBuffer&) = delete;
  CFileReadBuffer& operator=(const CFileReadBuffer&) = delete;

  // The errno of a read that failed; the stream saw the end of the file.
  int GetReadError() const { return m_nReadError; }

 protected:
  int_type underflow() override;

 private:
  int m_fd;
  int m_nReadError = 0;
  char m_buffer[16 * 1024];
};

// An input stream over the regular file at `path`, in place of an
// std::ifstream (whose open waits on a FIFO). When the file cannot be
// opened the stream starts failed and GetOpenError says why.
class CRegularFile : public std::istream {
 public:
  explicit CRegularFile(const std::string& path);
  CRegularFile(const CRegularFile&) = delete;
  CRegularFile& operator=(const CRegularFile&) = delete;

  bool IsOpen() const { return m_nOpenError == 0; }
  int GetOpenError() const { return m_nOpenError; }
  // The size at the open.
  std::uint64_t GetSize() const { return m_nSize; }
  int GetReadError() const { return m_buffer.GetReadError(); }

 private:
  std::uint64_t m_nSize = 0;
  int m_nOpenError = 0;
  CFileReadBuffer m_buffer;

  static int Open(const std::string& path, std::uint64_t* size, int* error);
};
