// Splits a line into fields at one separator character; single quotes
// protect separators and never reach the field ('x,y',z gives x,y and z).
// The tokenizer reads the caller's text in place, so the text must outlive
// it; a field stays valid until the next call of Next.
#pragma once
#include <string>

class CTokenizer {
 public:
  static constexpr std::size_t MAX_TOKEN = 2047;  // bytes, without the zero

  CTokenizer(const char* text, char separator);
  explicit CTokenizer(const std::string& text, char separator)
      : CTokenizer(text.c_str(), separator) {}
  CTokenizer(std::string&&, char) = delete;  // the text must outlive the tokenizer
  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  // The next field, or `empty` when the field is empty (two separators in a
  // row, a field of only quotes, or past the last field). A field longer
  // than 2047 bytes keeps its first 2047 (cut at a whole UTF-8 character);
  // the rest of the field is skipped.
  const char* Next(const char* empty = "");

 private:
  const char* m_cursor;
  char m_separator;
  char m_token[MAX_TOKEN + 1];
};
