#include "base/Syslog.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <mutex>
#include <thread>

#include "platform/afx/Archive.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "platform/win/UserDirs.h"

VANTREL_IMPLEMENT_SERIAL(CSyslog, CObject, 1)

namespace {

// The longest log path a document may name, in code-page bytes.
constexpr std::size_t kMaxDocumentLogPathBytes = 65535;

constexpr int kOpenAttempts = 20;
constexpr int kRenameRetries = 21;
constexpr auto kRetryPause = std::chrono::milliseconds(10);
constexpr std::size_t kStreamBuffer = 16 * 1024;

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Text mode of the Windows runtime: "\n" goes to the file as "\r\n".
std::string ToTextMode(const std::string& line) {
  std::string out;
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The rename of the current file is retried while the file is held
// elsewhere; other failures are not retried.
bool IsHeldError(int error) { return error == EACCES || error == EBUSY || error == ETXTBSY; }

}  // namespace

CSyslog::CSyslog() = default;

CSyslog::~CSyslog() { Close(); }

std::string CSyslog::GetDefaultPath() { return GetUserStateHome() + "/vantrel/zub.log"; }

void CSyslog::Open() {
  const std::string defaultPath = GetDefaultPath();
  std::string path = GetProfileString("Log", "FileName", defaultPath);
  int files = GetProfileInt("Log", "FileCount", DEFAULT_FILE_COUNT);
  LONGLONG flush = GetProfileInt("Log", "Flush", static_cast<int>(DEFAULT_FLUSH));
  if (path == defaultPath) MakeDirectories(DirectoryOf(defaultPath));
  {
    std::lock_guard<CCriticalSection> guard(*this);
    m_strPath = path;
    m_nFileCount = files;
    m_llFlush = flush;
  }
  Reopen();
}

void CSyslog::Reopen() {
  std::lock_guard<CCriticalSection> guard(*this);
  CloseFile();
  if (m_nFileCount != 0 && !m_strPath.empty()) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
      // Appending; "e" keeps the file from leaking into child processes.
      m_pFile = std::fopen(m_strPath.c_str(), "ae");
      if (m_pFile != nullptr) {
        std::setvbuf(m_pFile, nullptr, _IOFBF, kStreamBuffer);
        break;
      }
    }
  }
  errno = 0;
}

void CSyslog::WriteLog(int category, BOOL enabled, const char* format, ...) {
  if (!enabled || format == nullptr) return;
  // Formatting happens in the caller's thread before the lock is taken.
  va_list args;
  va_start(args, format);
  std::string message = FormatStringV(format, args);
  va_end(args);
  if (message.empty()) return;
  const std::tm now = m_clock ? m_clock() : LocalNow();
  std::string line = FormatString("%d-%d-%d %d:%d:%d :", now.tm_year + 1900, now.tm_mon + 1,
                                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  line += message;
  // A line too long for the buffer is dropped, not cut.
  if (line.size() + 1 > MAX_LINE) return;
  const std::string bytes = ToTextMode(line);

  std::lock_guard<CCriticalSection> guard(*this);
  if (m_pFile != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), m_pFile);
  m_bWritten = TRUE;
  if (m_llFlush == 0 && m_pFile != nullptr) {
    CommitFile();
    if (FilePosition() > ROTATE_AFTER) Rotate(m_nFileCount);
  }
}

void CSyslog::Flush() {
  std::lock_guard<CCriticalSection> guard(*this);
  if (m_pFile == nullptr || !m_bWritten) return;
  CommitFile();
  if (FilePosition() > ROTATE_AFTER) Rotate(m_nFileCount);
}

void CSyslog::Rotate(int files) {
  std::lock_guard<CCriticalSection> guard(*this);
  CloseFile();
  // Without a path there are no files to shift (and "1", "2"... would name
  // files in the working folder).
  if (!m_strPath.empty()) {
    auto numbered = [this](int k) { return m_strPath + std::to_string(k); };
    if (files > 2) {
      for (int k = files - 2; k >= 1; --k) {
        ::unlink(numbered(k + 1).c_str());
        ::rename(numbered(k).c_str(), numbered(k + 1).c_str());
      }
    }
    if (files > 1) {
      const std::string first = numbered(1);
      ::unlink(first.c_str());
      int retries = 0;
      while (::rename(m_strPath.c_str(), first.c_str()) != 0 && IsHeldError(errno) &&
             retries++ < kRenameRetries) {
        std::this_thread::sleep_for(kRetryPause);
      }
    }
  }
  Reopen();
}

void CSyslog::Close() {
  std::lock_guard<CCriticalSection> guard(*this);
  CloseFile();
}

void CSyslog::CloseFile() {
  if (m_pFile == nullptr) return;
  CommitFile();
  std::fclose(m_pFile);
  m_pFile = nullptr;
}

void CSyslog::CommitFile() {
  // The file was opened with commit-on-flush: a flush reaches the disk.
  std::fflush(m_pFile);
  ::fdatasync(fileno(m_pFile));
}

long long CSyslog::FilePosition() { return static_cast<long long>(std::ftell(m_pFile)); }

void CSyslog::Serialize(CArchive& ar) {
  std::lock_guard<CCriticalSection> guard(*this);
  if (ar.IsStoring()) {
    if (m_bDocSettings) {
      ar.WriteStringBytes(m_strDocPathBytes);
      ar << m_nDocFileCount;
      ar << static_cast<std::int64_t>(m_llDocFlush);
    } else {
      // A document that read no settings carries the Windows program's
      // default, not this machine's log: a reader there keeps a log it can
      // write, and a file sent to others holds no user's folder.
      ar.WriteStringBytes(kDocumentDefaultPath);
      ar << static_cast<std::int32_t>(DEFAULT_FILE_COUNT);
      ar << static_cast<std::int64_t>(DEFAULT_FLUSH);
    }
  } else {
    // At most 32,767 characters of two bytes: the longest path the
    // systems a document comes from take.
    std::string path = ar.ReadStringBytes(kMaxDocumentLogPathBytes, "log path");
    std::int32_t files = 0;
    std::int64_t flush = 0;
    ar >> files;
    ar >> flush;
    // Only a completely read record replaces the held settings.
    m_strDocPathBytes = std::move(path);
    m_nDocFileCount = files;
    m_llDocFlush = flush;
    m_bDocSettings = TRUE;
  }
}

void CSyslog::ForgetDocumentSettings() {
  std::lock_guard<CCriticalSection> guard(*this);
  m_bDocSettings = FALSE;
  m_strDocPathBytes.clear();
  m_nDocFileCount = DEFAULT_FILE_COUNT;
  m_llDocFlush = DEFAULT_FLUSH;
}

std::string CSyslog::GetPath() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_strPath;
}

int CSyslog::GetFileCount() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_nFileCount;
}

LONGLONG CSyslog::GetFlushSetting() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_llFlush;
}

BOOL CSyslog::IsOpen() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_pFile != nullptr ? TRUE : FALSE;
}

BOOL CSyslog::HasDocumentSettings() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_bDocSettings;
}

std::string CSyslog::GetDocumentPathBytes() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_strDocPathBytes;
}

int CSyslog::GetDocumentFileCount() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_nDocFileCount;
}

LONGLONG CSyslog::GetDocumentFlushSetting() const {
  std::lock_guard<CCriticalSection> guard(LockOf());
  return m_llDocFlush;
}

void CSyslog::SetClock(Clock clock) {
  std::lock_guard<CCriticalSection> guard(*this);
  m_clock = std::move(clock);
}
