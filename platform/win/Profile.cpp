#include "platform/win/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/afx/TemporaryName.h"
#include "platform/afx/TextFileReader.h"
#include "platform/win/UserDirs.h"

namespace {

std::mutex g_profileLock;
std::string g_profilePath;  // empty: the default file

const char kBlanks[] = " \t";

std::string Trim(const std::string& s) {
  std::string::size_type b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return std::string();
  std::string::size_type e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The length of the well-formed UTF-8 sequence at `i`; 0 when the byte
// there starts none.
std::size_t Utf8SequenceAt(const std::string& s, std::size_t i) {
  auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  auto tail = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
  const unsigned b = byte(i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return byte(i + 1) >= lo && byte(i + 1) <= hi && tail(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return byte(i + 1) >= lo && byte(i + 1) <= hi && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Escape(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    bool edge = i == 0 || i + 1 == value.size();
    const std::size_t sequence = Utf8SequenceAt(value, i);
    if (sequence == 0) {
      // A byte of no UTF-8 character (a file name in another code page):
      // the file stays UTF-8 and the value keeps the byte.
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      continue;
    }
    if (sequence > 1) {
      out.append(value, i, sequence);
      i += sequence - 1;
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ': out += edge ? "\\s" : " "; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
      continue;
    }
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      default: out += c; break;  // "\\" and any unknown escape: the character
    }
  }
  return out;
}

std::string CurrentPath() {
  return g_profilePath.empty() ? GetDefaultProfilePath() : g_profilePath;
}

// A profile holds window places, a few settings and the recent-file list:
// a few KB. Its longest line is a path of at most 4096 bytes, each byte at
// worst written as \xHH: 16 KB. Four times that a line and 1 MB a file are
// far past any real profile; more is damage, and the defaults serve.
constexpr TTextFileLimits kProfileLimits{1024 * 1024, 64 * 1024};

int g_nFileReads = 0;
std::string g_refusal;  // the last profile refused, for TakeProfileRefusal

std::vector<std::string> ReadLines(const std::string& path) {
  ++g_nFileReads;
  std::vector<std::string> lines;
  // A FIFO or a device under the profile's name gives the defaults, as
  // does a file too large or with a line too long for a profile.
  std::string text, error;
  int openError = 0;
  if (!ReadBoundedTextFile(path, kProfileLimits, text, error, &openError)) {
    if (openError == 0) g_refusal = error;
    return lines;
  }
  // The writer ends lines with LF alone and writes no mark: every CR at a
  // line's end and every mark before the first line go, so that a line
  // written back reads as it did (with one taken off, a second CR or mark
  // stayed and a rewrite made the line a section the first read missed).
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  while (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
  return lines;
}

// What tells one state of the file from another: another copy of the
// program (or an editor) replaces or rewrites it, and the next value or
// write reads it again.
struct TFileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified = 0;  // ns
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path) {
  TFileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

// The profile's lines as last read or written, and the file they are of.
struct TProfileCache {
  bool valid = false;
  std::string path;
  TFileStamp stamp;
  std::vector<std::string> lines;
};
TProfileCache g_cache;

// The lines of the profile at `path`: read once, then served from memory
// as long as the file stays as it was read or last written.
const std::vector<std::string>& Lines(const std::string& path) {
  const TFileStamp now = StampOf(path);
  if (g_cache.valid && g_cache.path == path && g_cache.stamp == now) return g_cache.lines;
  g_cache.lines = ReadLines(path);
  g_cache.path = path;
  g_cache.stamp = now;
  g_cache.valid = true;
  return g_cache.lines;
}

// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

// "key=value" gives key and the raw value; comments and other lines false.
bool KeyLine(const std::string& line, std::string* key, std::string* raw) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  std::string::size_type eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *raw = Trim(t.substr(eq + 1));
  return true;
}

bool FindValue(const std::vector<std::string>& lines, const std::string& section,
               const std::string& key, std::string* value) {
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name, k, raw;
    if (SectionName(line, &name)) {
      inSection = SameName(name, section);
    } else if (inSection && KeyLine(line, &k, &raw) && SameName(k, key)) {
      *value = Unescape(raw);
      return true;
    }
  }
  return false;
}

bool ValidNames(const std::string& section, const std::string& key) {
  auto plain = [](const std::string& s) {
    if (s.empty() || s != Trim(s)) return false;
    for (char c : s)
      if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
  };
  if (!plain(section) || !plain(key)) return false;
  if (section.find(']') != std::string::npos) return false;
  if (key.find('=') != std::string::npos) return false;
  return key[0] != '[' && key[0] != ';' && key[0] != '#';
}

// Writes the lines to a temporary file beside `path` and renames it over
// `path`, keeping the old file's permissions.
bool WriteAtomically(const std::string& path, const std::vector<std::string>& lines) {
  if (!MakeDirectories(DirectoryOf(path))) return false;
  const std::string folder = DirectoryOf(path);
  const std::size_t slash = path.rfind('/');
  std::string temp = folder + "/" +
                     TemporaryNamePrefix(folder, slash == std::string::npos ? path : path.substr(slash + 1), 6) +
                     "XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old;
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Writes the whole profile and keeps it as the lines in memory.
bool WriteWhole(const std::string& path, std::vector<std::string> lines) {
  if (!WriteAtomically(path, lines)) return false;
  g_cache.lines = std::move(lines);
  g_cache.path = path;
  g_cache.stamp = StampOf(path);
  g_cache.valid = true;
  return true;
}

}  // namespace

std::string GetDefaultProfilePath() { return GetUserConfigHome() + "/vantrel/vantrel.ini"; }

void SetProfilePath(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_profileLock);
  g_profilePath = path;
}

std::string GetProfilePath() {
  std::lock_guard<std::mutex> guard(g_profileLock);
  return CurrentPath();
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
  std::lock_guard<std::mutex> guard(g_profileLock);
  std::string value;
  if (FindValue(Lines(CurrentPath()), section, key, &value)) return value;
  return defaultValue;
}

int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) {
  std::string text = Trim(GetProfileString(section, key, std::string()));
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return defaultValue;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return defaultValue;
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return defaultValue;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return defaultValue;
  return static_cast<int>(value);
}

BOOL WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!ValidNames(section, key)) return FALSE;
  std::lock_guard<std::mutex> guard(g_profileLock);
  std::string path = CurrentPath();
  std::vector<std::string> lines = Lines(path);
  const std::string entry = key + "=" + Escape(value);

  // Replace the key where it stands, or add it after the section's last
  // entry; a missing section goes at the end of the file.
  bool inSection = false;
  std::size_t insertAt = lines.size();
  bool sectionFound = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, raw;
    if (SectionName(lines[i], &name)) {
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection && KeyLine(lines[i], &k, &raw)) {
      if (SameName(k, key)) {
        lines[i] = k + "=" + Escape(value);  // the name keeps its spelling
        return WriteWhole(path, std::move(lines)) ? TRUE : FALSE;
      }
      insertAt = i + 1;
    }
  }
  if (sectionFound) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(std::string());
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return WriteWhole(path, std::move(lines)) ? TRUE : FALSE;
}

BOOL WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

std::string TakeProfileRefusal() {
  std::lock_guard<std::mutex> guard(g_profileLock);
  return std::exchange(g_refusal, std::string());
}

int ProfileFileReads() {
  std::lock_guard<std::mutex> guard(g_profileLock);
  return g_nFileReads;
}
