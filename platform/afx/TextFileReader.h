// A general reader of text files, line by line, whatever their encoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "platform/afx/WinTypes.h"

// Reads a text file line by line: UTF-8 or UTF-16 (either byte order) when a
// byte-order mark says so, otherwise the Chinese code page; lines end at CR,
// LF or CR LF and are returned as UTF-8. Does not own the stream.
class CTextFileReader {
 public:
  explicit CTextFileReader(std::istream& in);
  // The next line; FALSE once the end was reached before a new line began
  // (a file ending with a line end yields one final empty line).
  BOOL ReadLine(std::string& line);

 private:
  enum Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };
  int PeekByte();             // -1 at the end
  int NextByte();
  long NextChar();            // a code point (U+FFFD for bad input), -1 at the end
  void PushBackChar(long c);

  std::istream& m_in;
  char m_buffer[1024];
  std::size_t m_nFill = 0;
  std::size_t m_nPos = 0;
  Encoding m_encoding = kAnsi;
  bool m_bLineStarted = true;
  long m_nPushedBack = -2;    // -2: none
  long m_nPendingUnit = -2;   // a UTF-16 unit read after an unpaired high surrogate; -2: none
};

// What a text or settings file of one kind can sensibly hold: its size and
// the length of one line in bytes (the line end not counted).
struct TTextFileLimits {
  std::uint64_t nMaxBytes;
  std::size_t nMaxLine;
};

// Each kind's limits, generous for the real files: the program's settings
// files are under 1 KB (chart, table, usb) and the sensor tables 11 KB with
// lines of 250 bytes; an English string table is under 4 KB with lines of
// 300 bytes; a list of lab types is a few short folder names. A file of the
// kind past 20 to 100 times its real size, or a line past 15 times the
// longest real one, is damage, not settings.
constexpr TTextFileLimits kSettingsFileLimits{256 * 1024, 4096};
constexpr TTextFileLimits kSensorFileLimits{1024 * 1024, 4096};
constexpr TTextFileLimits kStringFileLimits{1024 * 1024, 16384};
constexpr TTextFileLimits kListFileLimits{64 * 1024, 1024};

// Reads the regular file at `path` whole into `text`, once, when it fits
// `limits`: its size is checked before anything is read (and no more than
// the limit is read, should it grow meanwhile), then the length of every
// line (bytes between CR or LF). FALSE otherwise, with `error` naming the
// file and saying why, and `openError` (may be null) the errno of a failed
// open (0 for any other refusal); `text` is then empty.
BOOL ReadBoundedTextFile(const std::string& path, const TTextFileLimits& limits, std::string& text,
                         std::string& error, int* openError = nullptr);
