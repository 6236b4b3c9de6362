/*
 * Walks the caller's text with one cursor, copying a field per call into a buffer that the next
 * call overwrites. A quote without a partner runs to the end of the text.
 */
#include "base/Tokenizer.h"

CTokenizer::CTokenizer(const char* text, char separator)
    : m_cursor(text != nullptr ? text : ""), m_separator(separator) {
  m_token[0] = '\0';
}

const char* CTokenizer::Next(const char* empty) {
  std::size_t length = 0;
  bool cut = false;
  auto copy = [&](char c) {
    if (length < MAX_TOKEN)
      m_token[length++] = c;
    else
      cut = true;
  };
  while (*m_cursor != '\0' && *m_cursor != m_separator) {
    if (*m_cursor == '\'') {
      ++m_cursor;
      while (*m_cursor != '\0' && *m_cursor != '\'') copy(*m_cursor++);
      if (*m_cursor == '\'') ++m_cursor;
    } else {
      copy(*m_cursor++);
    }
  }
  // At the terminating zero the cursor stays put, so further calls keep returning `empty`.
  if (*m_cursor == m_separator && *m_cursor != '\0') ++m_cursor;
  if (cut) {
    // Do not leave half a UTF-8 character at the end of a cut field.
    std::size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(m_token[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      unsigned char lead = static_cast<unsigned char>(m_token[start - 1]);
      // With 0xE5 at index 2045 and length 2047, three bytes are needed but two are present, so
      // length drops to 2045.
      std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length - (start - 1) < need) length = start - 1;
    }
  }
  m_token[length] = '\0';
  return length > 0 ? m_token : empty;
}
