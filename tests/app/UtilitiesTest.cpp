/*
 * Checks the text helpers: splitting a text into fields, raising a name's number suffix, reading a
 * number from the front of a text and writing a version as four parts. Each splitting row is a
 * test of its own, and its fields must come from successive calls in order. The suffix and number
 * tables loop inside one test and print the failing input.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/Tokenizer.h"
#include "base/Utilities.h"

namespace {

struct SplitCase {
  const char* text;
  char separator;
  std::vector<std::string> fields;  // then the empty text for ever
};

class TokenizerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TokenizerSplit, Fields) {
  const SplitCase& c = GetParam();
  CTokenizer tok(c.text, c.separator);
  // The comparisons with this pointer check the address, not the characters, so an equal but
  // different empty text would fail.
  const char* empty = "";
  for (const std::string& field : c.fields) {
    const char* got = tok.Next(empty);
    EXPECT_EQ(std::string(got), field);
    if (field.empty()) {
      EXPECT_EQ(got, empty) << "an empty field is the caller's empty text";
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tok.Next(empty), empty);
}

// Quotes hide a separator and are dropped, even inside a field: a'b,c'd is the one field ab,cd. An
// unclosed quote runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Quoting, TokenizerSplit,
    ::testing::Values(SplitCase{"a,,b", ',', {"a", "", "b"}},
                      SplitCase{"'x,y',z", ',', {"x,y", "z"}},
                      SplitCase{"a'b,c'd", ',', {"ab,cd"}},
                      SplitCase{"'',b", ',', {"", "b"}},
                      SplitCase{"'x,y", ',', {"x,y"}},
                      SplitCase{"a,", ',', {"a"}},
                      SplitCase{",a", ',', {"", "a"}},
                      SplitCase{"", ',', {}},
                      SplitCase{"温度\t'摄氏,度'\t0.5", '\t', {"温度", "摄氏,度", "0.5"}},
                      SplitCase{"1.5e+003", 'e', {"1.5", "+003"}}));

TEST(Tokenizer, LongFieldIsCutToTheBufferAndTheRestSkipped) {
  const std::string text = std::string(3000, 'x') + ",next";
  CTokenizer tok(text, ',');
  EXPECT_EQ(std::string(tok.Next("")), std::string(2047, 'x'));
  EXPECT_EQ(std::string(tok.Next("")), "next");

  // A cut never leaves half a UTF-8 character.
  const std::string chinese = std::string(2046, 'x') + "中文";
  // The first Chinese character takes 3 bytes and only 1 of the 2047 is left, so it is dropped
  // whole.
  CTokenizer tok2(chinese, ',');
  EXPECT_EQ(std::string(tok2.Next("")), std::string(2046, 'x'));
}

TEST(IncrementNameSuffix, Table) {
  const struct {
    const char* name;
    const char* next;
  } cases[] = {
      {"X", "X_1"},     {"  X \t", "X_1"}, {"X_1", "X_2"},   {"X_09", "X_10"},
      {"X_99", "X_100"}, {"X7", "X7_1"},   {"X_", "X__1"},   {"_5", "_6"},
      {"123", "123_1"},  {"", "_1"},       {"电压_1", "电压_2"}, {"a_b_007", "a_b_008"},
      // Counting works on the digits, so no width overflows.
      {"X_99999999999999999999", "X_100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncrementNameSuffix(c.name), c.next) << c.name;
}

TEST(StringToDouble, Table) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5},       {" 1e3 cm", 1000.0}, {"abc", 0.0},      {"", 0.0},
      {"0x10", 0.0},      {"inf", 0.0},        {"-inf", 0.0},     {"nan", 0.0},
      {"INFINITY", 0.0},  {"+1.5", 1.5},       {"-.5", -0.5},     {"5.", 5.0},
      {".", 0.0},         {"-", 0.0},          {"1e", 1.0},       {"1e+", 1.0},
      {"2E-2x", 0.02},    {"\t\n 7", 7.0},     {"3,5", 3.0},      {"1e999", DBL_MAX},
      {"-1e999", -DBL_MAX}, {"1e-999", 0.0},   {"0.1", 0.1},      {"12abc", 12.0},
  };
  // Out of range values are held at the largest double or fall to 0; an unfinished exponent is
  // ignored, so 1e+ reads as 1.
  for (const auto& c : cases) EXPECT_EQ(StringToDouble(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatVersion, BytesFromTheLowestUp) {
  // 260 is 0x104: the lowest byte 4 comes first, then 1.
  EXPECT_EQ(FormatVersion(260), "4.1.0.0");
  EXPECT_EQ(FormatVersion(0), "0.0.0.0");
  EXPECT_EQ(FormatVersion(0x02000104), "4.1.0.2");
  EXPECT_EQ(FormatVersion(0xFFFFFFFF), "255.255.255.255");
}

}  // namespace
