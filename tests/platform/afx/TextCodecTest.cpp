#include "platform/afx/TextCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

// Bytes of a literal, embedded zeros included.
template <std::size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

struct Cp936Case {
  const char* utf8;
  std::string cp936;
};

TEST(TextCodec, ChineseTextRoundTripsThroughCp936) {
  const Cp936Case cases[] = {
      {"数据列", "\xCA\xFD\xBE\xDD\xC1\xD0"},
      {"宋体", "\xCB\xCE\xCC\xE5"},
      {"μ", "\xA6\xCC"},  // Greek mu is in the code page
      {"°C", "\xA1\xE3" "C"},
      {"Ω", "\xA6\xB8"},
      {"€", "\x80"},
      {"abc 123", "abc 123"},
      {"", ""},
  };
  for (const Cp936Case& c : cases) {
    bool lossy = true;
    EXPECT_EQ(Utf8ToCp936(c.utf8, &lossy), c.cp936) << c.utf8;
    EXPECT_FALSE(lossy) << c.utf8;
    EXPECT_EQ(Cp936ToUtf8(c.cp936), c.utf8);
    EXPECT_TRUE(IsCp936Representable(c.utf8)) << c.utf8;
    EXPECT_EQ(Cp936Length(c.utf8), c.cp936.size()) << c.utf8;
  }
}

TEST(TextCodec, CharactersOutsideCp936BecomeQuestionMarks) {
  std::vector<std::string> reported;
  SetTextLossHandler([&](const std::string& text) { reported.push_back(text); });
  const Cp936Case cases[] = {
      {"m²", "m?"},
      {"µs", "?s"},               // the micro sign, unlike Greek mu
      {"数²据", "\xCA\xFD?\xBE\xDD"},
      {"\xE6\x95", "?"},         // invalid UTF-8: a cut sequence
      {"a\xFF" "b", "a?b"},
  };
  for (const Cp936Case& c : cases) {
    reported.clear();
    bool lossy = false;
    EXPECT_EQ(Utf8ToCp936(c.utf8, &lossy), c.cp936) << c.utf8;
    EXPECT_TRUE(lossy) << c.utf8;
    EXPECT_EQ(reported, std::vector<std::string>{c.utf8});
    EXPECT_FALSE(IsCp936Representable(c.utf8)) << c.utf8;
    EXPECT_EQ(Cp936Length(c.utf8), c.cp936.size()) << c.utf8;
  }
  // Checking whether a text fits is not a loss.
  reported.clear();
  IsCp936Representable("²");
  Cp936Length("²");
  EXPECT_TRUE(reported.empty());
  SetTextLossHandler(nullptr);
}

// iconv converts the 128 tag characters to nothing without an error: each
// must still count as one character the code page cannot hold.
TEST(TextCodec, TagCharactersAreReportedNotDropped) {
  std::vector<std::string> reported;
  SetTextLossHandler([&](const std::string& text) { reported.push_back(text); });
  std::string all;
  for (unsigned cp = 0xE0000; cp <= 0xE007F; ++cp) {
    const std::string one = {static_cast<char>(0xF0 | cp >> 18),
                             static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                             static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                             static_cast<char>(0x80 | (cp & 0x3F))};
    EXPECT_FALSE(IsCp936Representable(one)) << std::hex << cp;
    EXPECT_EQ(Cp936Length(one), 1u) << std::hex << cp;
    all += one;
  }
  EXPECT_TRUE(reported.empty());

  // Mixed into text the code page holds: one "?" per tag character, the
  // rest as before, and the loss reported once with the original text.
  const std::string text = "数" + all + "据 a";
  bool lossy = false;
  EXPECT_EQ(Utf8ToCp936(text, &lossy), "\xCA\xFD" + std::string(128, '?') + "\xBE\xDD a");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(reported, std::vector<std::string>{text});
  SetTextLossHandler(nullptr);
}

TEST(TextCodec, LossHandlerIsNotReentered) {
  int calls = 0;
  SetTextLossHandler([&](const std::string&) {
    ++calls;
    Utf8ToCp936("²");  // a handler that logs in the code page meets the loss again
  });
  Utf8ToCp936("²");
  EXPECT_EQ(calls, 1);
  SetTextLossHandler(nullptr);
}

TEST(TextCodec, UndecodableCp936BytesBecomeReplacementCharacters) {
  struct Case {
    std::string cp936;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xFF", kFFFD},
      {"A\xCA", "A" + kFFFD},                         // lead byte at the end
      {"\x81 x", kFFFD + " x"},                       // lead byte before ASCII keeps it
      {"\xCA\xFD\xFF\xCA\xFD", "数" + kFFFD + "数"},
      {B("a\0b"), B("a\0b")},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp936ToUtf8(c.cp936), c.utf8);
}

TEST(TextCodec, Utf16LittleEndian) {
  struct Case {
    std::string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {B("A\0"), "A"},
      {B("\x70\x65\x6E\x63\x17\x52"), "数据列"},
      {B("\x3D\xD8\x00\xDE"), "\xF0\x9F\x98\x80"},  // surrogate pair
      {B("\x3D\xD8" "A\0"), kFFFD + "A"},            // unpaired high surrogate
      {B("\x00\xDE"), kFFFD},                         // lone low surrogate
      {B("A\0B"), "A" + kFFFD},                        // odd byte count
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16LeToUtf8(c.utf16), c.utf8);
  for (const char* text : {"", "A", "数据列", "\xF0\x9F\x98\x80 μ"}) {
    EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le(text)), text);
  }
  EXPECT_EQ(Utf8ToUtf16Le("\xFF"), B("\xFD\xFF"));
}

TEST(TextCodec, SanitizeReplacesInvalidSequences) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"数据", "数据"},
      {"a\x80" "b", "a" + kFFFD + "b"},
      {"\xC0\xAF", kFFFD + kFFFD},           // overlong
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},  // encoded surrogate
      {"\xE6\x95", kFFFD},                   // cut at the end
      {"\xE6\x95" "A", kFFFD + "A"},
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out);
}

}  // namespace
