#include "platform/afx/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

int KindError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : kNotRegularFileError; }

}  // namespace

int OpenRegularFile(const std::string& path, std::uint64_t* size) {
  // A name that is no regular file is not opened at all: opening some
  // devices does something. The check after the open holds against a name
  // replaced meanwhile.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = KindError(st.st_mode);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = KindError(st.st_mode);
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag is only for the open.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

std::string DescribeFileError(int error) {
  if (error == kNotRegularFileError) return "not a regular file";
  return std::strerror(error);
}

CFileReadBuffer::~CFileReadBuffer() {
  if (m_fd >= 0) ::close(m_fd);
}

CFileReadBuffer::int_type CFileReadBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (m_fd < 0 || m_nReadError != 0) return traits_type::eof();
  ssize_t n;
  do {
    n = ::read(m_fd, m_buffer, sizeof m_buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) m_nReadError = errno;
    return traits_type::eof();
  }
  setg(m_buffer, m_buffer, m_buffer + n);
  return traits_type::to_int_type(*gptr());
}

int CRegularFile::Open(const std::string& path, std::uint64_t* size, int* error) {
  const int fd = OpenRegularFile(path, size);
  *error = fd < 0 ? (errno != 0 ? errno : EIO) : 0;
  return fd;
}

CRegularFile::CRegularFile(const std::string& path)
    : std::istream(nullptr), m_buffer(Open(path, &m_nSize, &m_nOpenError)) {
  rdbuf(&m_buffer);
  if (m_nOpenError != 0) setstate(std::ios::failbit);
}
