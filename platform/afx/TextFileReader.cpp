#include "platform/afx/TextFileReader.h"

#include <unistd.h>

#include <cerrno>

#include "platform/afx/RegularFile.h"
#include "platform/afx/TextCodec.h"

namespace {

constexpr long kReplacementCode = 0xFFFD;

void AppendUtf8(std::string& out, long c) {
  const auto u = static_cast<unsigned long>(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

CTextFileReader::CTextFileReader(std::istream& in) : m_in(in) {
  PeekByte();  // fills the buffer; the mark is looked for in its first bytes
  auto at = [this](std::size_t i) {
    return i < m_nFill ? static_cast<unsigned char>(m_buffer[i]) : -1;
  };
  if (at(0) == 0xFF && at(1) == 0xFE) {
    m_encoding = kUtf16Le;
    m_nPos = 2;
  } else if (at(0) == 0xFE && at(1) == 0xFF) {
    m_encoding = kUtf16Be;
    m_nPos = 2;
  } else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    m_encoding = kUtf8;
    m_nPos = 3;
  }
  // No mark: the file is read from its start in the Chinese code page.
}

int CTextFileReader::PeekByte() {
  if (m_nPos >= m_nFill) {
    m_in.read(m_buffer, sizeof m_buffer);
    m_nFill = static_cast<std::size_t>(m_in.gcount());
    m_nPos = 0;
    if (m_nFill == 0) return -1;
  }
  return static_cast<unsigned char>(m_buffer[m_nPos]);
}

int CTextFileReader::NextByte() {
  const int b = PeekByte();
  if (b >= 0) ++m_nPos;
  return b;
}

// Code points of the file (bytes for the code page). A UTF-8 lead byte of
// one to three bytes is decoded; any other lead byte, and a lead byte whose
// continuation is missing, gives U+FFFD on its own (the bytes after it are
// read as characters of their own).
long CTextFileReader::NextChar() {
  if (m_nPushedBack != -2) {
    const long c = m_nPushedBack;
    m_nPushedBack = -2;
    return c;
  }
  switch (m_encoding) {
    case kAnsi:
      return NextByte();
    case kUtf8: {
      const int b = NextByte();
      if (b < 0) return -1;
      if (b < 0x80) return b;
      int need;
      long c;
      if ((b & 0xE0) == 0xC0) {
        need = 1;
        c = b & 0x1F;
      } else if ((b & 0xF0) == 0xE0) {
        need = 2;
        c = b & 0x0F;
      } else {
        return kReplacementCode;
      }
      for (int i = 0; i < need; ++i) {
        const int n = PeekByte();
        if (n < 0 || (n & 0xC0) != 0x80) return kReplacementCode;
        ++m_nPos;
        c = (c << 6) | (n & 0x3F);
      }
      if (c >= 0xD800 && c <= 0xDFFF) return kReplacementCode;
      return c;
    }
    case kUtf16Le:
    case kUtf16Be: {
      auto unit = [this]() -> long {
        if (m_nPendingUnit != -2) {
          const long pending = m_nPendingUnit;
          m_nPendingUnit = -2;
          return pending;
        }
        const int a = NextByte();
        if (a < 0) return -1;
        const int b = NextByte();
        if (b < 0) return kReplacementCode;  // an odd last byte
        return m_encoding == kUtf16Le ? (a | (b << 8)) : ((a << 8) | b);
      };
      const long u = unit();
      if (u < 0) return -1;
      if (u >= 0xD800 && u <= 0xDBFF) {
        const long low = unit();
        if (low >= 0xDC00 && low <= 0xDFFF)
          return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        // Not a low surrogate: the unit is decoded on its own next, a
        // high surrogate among them.
        if (low >= 0) m_nPendingUnit = low;
        return kReplacementCode;
      }
      if (u >= 0xDC00 && u <= 0xDFFF) return kReplacementCode;
      return u;
    }
  }
  return -1;
}

void CTextFileReader::PushBackChar(long c) { m_nPushedBack = c; }

BOOL CTextFileReader::ReadLine(std::string& line) {
  line.clear();
  std::string bytes;  // the line as read, before conversion
  long c = NextChar();
  if (c < 0 && !m_bLineStarted) return FALSE;
  while (c >= 0) {
    if (c == '\r' || c == '\n') {
      if (c == '\r') {
        const long after = NextChar();
        if (after >= 0 && after != '\n') PushBackChar(after);
      }
      m_bLineStarted = true;
      line = m_encoding == kAnsi ? Cp936ToUtf8(bytes) : bytes;
      return TRUE;
    }
    if (m_encoding == kAnsi)
      bytes += static_cast<char>(c);
    else
      AppendUtf8(bytes, c);
    c = NextChar();
  }
  m_bLineStarted = false;
  line = m_encoding == kAnsi ? Cp936ToUtf8(bytes) : bytes;
  return TRUE;
}

BOOL ReadBoundedTextFile(const std::string& path, const TTextFileLimits& limits, std::string& text,
                         std::string& error, int* openError) {
  text.clear();
  error.clear();
  if (openError != nullptr) *openError = 0;
  std::uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) {
    const int why = errno;
    if (openError != nullptr) *openError = why;
    error = "cannot open \"" + path + "\": " + DescribeFileError(why);
    return FALSE;
  }
  auto tooLarge = [&](std::uint64_t bytes) {
    error = "\"" + path + "\" is " + std::to_string(bytes) + " bytes, larger than the " +
            std::to_string(limits.nMaxBytes) + " a file of its kind holds";
  };
  if (size > limits.nMaxBytes) {
    ::close(fd);
    tooLarge(size);
    return FALSE;
  }
  // One byte past the limit is asked for, so that a file grown since its
  // size was taken is seen.
  std::string bytes(static_cast<std::size_t>(limits.nMaxBytes) + 1, '\0');
  std::size_t filled = 0;
  int readError = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = errno;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (readError != 0) {
    error = "cannot read \"" + path + "\": " + DescribeFileError(readError);
    return FALSE;
  }
  if (filled > limits.nMaxBytes) {
    tooLarge(filled);
    return FALSE;
  }
  bytes.resize(filled);
  std::size_t start = 0;
  int lineNo = 1;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const bool end = i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r';
    if (!end) continue;
    if (i - start > limits.nMaxLine) {
      error = "\"" + path + "\", line " + std::to_string(lineNo) + ": " + std::to_string(i - start) +
              " bytes, longer than the " + std::to_string(limits.nMaxLine) + " a line of its kind holds";
      return FALSE;
    }
    if (i < bytes.size() && bytes[i] == '\n') ++lineNo;
    else if (i < bytes.size() && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ++lineNo;  // a CR alone
    start = i + 1;
  }
  text = std::move(bytes);
  return TRUE;
}
