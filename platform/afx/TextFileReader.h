// A general reader of text files, line by line, whatever their encoding.
#pragma once
#include <cstddef>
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
