/*
 * Feeds byte strings through CTextFileReader and compares the UTF-8 lines that come out. ReadLines
 * turns one input into a vector of lines, and a single table test runs it over line ends, buffer
 * edges, byte order marks and broken encodings. Two rows build a value with the codec, so they
 * check agreement with it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/afx/TextCodec.h"
#include "platform/afx/TextFileReader.h"

namespace {

// Stops at the first false from ReadLine, so an empty input must still return true once to give
// its one empty line.
std::vector<std::string> ReadLines(const std::string& bytes) {
  std::istringstream in(bytes);
  CTextFileReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

struct ReaderCase {
  const char* what;
  // Inputs with zero bytes need the constructor with a length: a plain literal would end at the
  // first zero.
  std::string bytes;
  std::vector<std::string> lines;
};

// N line ends give N + 1 lines, with CR LF as one end: "a\nb\n" yields three.
TEST(TextFileReader, SplitsLinesAndDecodes) {
  const std::string longLine(5000, 'x');
  // With the CR this makes 1024 bytes; the LF that follows must not count as a second line end.
  const std::string edge(1023, 'y');  // CR as the last byte of the first buffer
  const ReaderCase cases[] = {
      {"empty file", "", {""}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"final line end gives an empty last line", "a\nb\n", {"a", "b", ""}},
      {"CR, LF and CR LF", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"empty lines", "\r\n\r\n", {"", "", ""}},
      {"two CRs are two line ends", "a\r\rb", {"a", "", "b"}},
      {"CR LF across the buffer", edge + "\r\nz", {edge, "z"}},
      {"long line", longLine + "\nq", {longLine, "q"}},
      {"mark only", "\xEF\xBB\xBF", {""}},
      {"EF BB without BF is no mark", "\xEF\xBB" "A", {Cp936ToUtf8("\xEF\xBB" "A")}},
      {"code page text", Utf8ToCp936("电压\t±20V"), {"电压\t±20V"}},
      {"UTF-8 three bytes", "\xEF\xBB\xBF" "℃", {"℃"}},
      {"UTF-8 lead without continuation", "\xEF\xBB\xBF" "\xC3x", {"\xEF\xBF\xBDx"}},
      {"UTF-8 four-byte lead", "\xEF\xBB\xBF" "\xF0\x9F\x98\x80",
       {"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"UTF-16LE pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {"\xF0\x9F\x98\x80"}},
      {"UTF-16LE lone surrogate", std::string("\xFF\xFE\x00\xDE" "a\0", 6), {"\xEF\xBF\xBD" "a"}},
      {"UTF-16BE", std::string("\xFE\xFF\x75\x35\x00\x0A\x53\x8B", 8), {"电", "压"}},
      // The unit after an unpaired high surrogate is decoded as any other
      // (it came out as an encoded surrogate, text that is no UTF-8).
      {"UTF-16BE two high surrogates", std::string("\xFE\xFF\xD8\xD8\xD8\xD8\x00" "a", 8),
       {"\xEF\xBF\xBD\xEF\xBF\xBD" "a"}},
      {"UTF-16LE high surrogate before a pair", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
       {"\xEF\xBF\xBD\xF0\x9F\x98\x80"}},
      {"UTF-16LE high surrogate before a line end", std::string("\xFF\xFE\x3D\xD8\x0A\x00" "b\0", 8),
       {"\xEF\xBF\xBD", "b"}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(ReadLines(c.bytes), c.lines) << c.what;
}

}  // namespace
