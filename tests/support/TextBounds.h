#pragma once

// A text a record reads within the bound its use allows, tried at the
// bound, one byte past it, and with a length of 2^31 in a file of a few
// bytes: the first loads, the others are refused by the bound, naming the
// field and where its length stands (not by the end of the file, so nothing
// the length asks for was made).

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace textbounds {

// The record's bytes with `text` as the field's stored bytes; *at gets the
// offset of the field's length.
using TBuild = std::function<std::vector<BYTE>(const std::string& text, std::size_t* at)>;
// Reads a record from the bytes and gives the field as read.
using TRead = std::function<std::string(const std::vector<BYTE>& bytes)>;

inline void ExpectRefused(const TRead& read, const std::vector<BYTE>& bytes, const std::string& expected) {
  try {
    read(bytes);
    ADD_FAILURE() << expected << ": no refusal";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badValue) << e.what();
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

// `field` as the refusal names it, `bound` in stored bytes.
inline void ExpectTextBound(const std::string& field, std::size_t bound, const TBuild& build, const TRead& read) {
  SCOPED_TRACE(field);
  std::size_t at = 0;
  const std::string full(bound, 'x');
  EXPECT_EQ(read(build(full, &at)), full);

  const auto refusal = [&](unsigned long long length) {
    return "value out of range: " + field + " length " + std::to_string(length) + " at offset " +
           std::to_string(at) + " (at most " + std::to_string(bound) + ")";
  };
  const std::vector<BYTE> longer = build(full + 'x', &at);
  ExpectRefused(read, longer, refusal(bound + 1));

  // The long form of a length: 0xFF, 0xFFFF, then 2^31 as four bytes.
  std::vector<BYTE> huge(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(at));
  for (BYTE b : {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x78, 0x78, 0x78}) huge.push_back(b);
  ExpectRefused(read, huge, refusal(1ull << 31));
}

}  // namespace textbounds
