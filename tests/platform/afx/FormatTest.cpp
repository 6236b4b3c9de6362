#include "platform/afx/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct DoubleCase {
  const char* spec;
  double value;
  const char* expected;
};

// Number texts as the Windows C runtime wrote them. Where glibc differs the
// comment gives its text.
const DoubleCase kDoubleCases[] = {
    // Three-digit exponents.
    {"%1.5E", 0.0051, "5.10000E-003"},
    {"%e", 1.0, "1.000000e+000"},
    {"%E", 2.0, "2.000000E+000"},
    {"%e", 0.0, "0.000000e+000"},
    {"%e", 1e100, "1.000000e+100"},
    {"%e", -1e-300, "-1.000000e-300"},
    {"%e", 5e-324, "4.940656e-324"},
    {"%1.1e", 250.0, "2.5e+002"},
    {"%.0e", 2.5, "3e+000"},       // glibc: 2e+00
    {"%#.0e", 2.5, "3.e+000"},
    {"%12.3e", 12345.678, "  1.235e+004"},
    // Fixed notation: exact ties away from zero, everything else by the
    // exact value of the double.
    {"%.1f", 0.25, "0.3"},         // glibc: 0.2
    {"%.1f", -0.25, "-0.3"},
    {"%.2f", 0.125, "0.13"},       // glibc: 0.12
    {"%.0f", 0.5, "1"},            // glibc: 0
    {"%.0f", 2.5, "3"},            // glibc: 2
    {"%.0f", -1.5, "-2"},
    {"%.2f", 1.005, "1.00"},       // 1.00499999999999989...
    {"%.1f", 0.35, "0.3"},         // 0.34999999999999997...
    {"%.1f", 0.45, "0.5"},         // 0.45000000000000001...
    {"%.2f", 2.675, "2.67"},
    {"%.3f", 9.9995, "9.999"},
    // The runtime rounded a 17-digit mantissa, not the exact value: a double
    // just below a tie whose 17 digits reach the tie rounds up.
    {"%.1f", 1.45, "1.5"},         // 1.44999999999999995559..., glibc: 1.4
    {"%.1f", -1.95, "-2.0"},       // glibc: -1.9
    {"%.1f", 10.35, "10.4"},       // 10.34999999999999964...
    {"%.1e", 1.45, "1.5e+000"},    // glibc: 1.4e+00
    {"%.2g", 1.45, "1.5"},         // glibc: 1.4
    {"%.1f", 9.96, "10.0"},
    {"%5.1f", 99.96, "100.0"},
    {"%f", 0.0, "0.000000"},
    {"%f", -0.0, "-0.000000"},
    {"%.1f", -0.01, "-0.0"},
    {"%.5f", 1234.5, "1234.50000"},
    {"%.0f", 123.0, "123"},
    {"%#.0f", 123.0, "123."},
    {"%f", 1e20, "100000000000000000000.000000"},
    {"%.3f", 1e-10, "0.000"},
    // At most 17 significant digits, then zeros.
    {"%.0f", 1208925819614629174706176.0, "1208925819614629200000000"},
    {"%.20f", 0.1, "0.10000000000000001000"},
    // Digits of the exact value nine at a time, zeros inside kept.
    {"%.0f", 1000000001.0, "1000000001"},
    {"%.0f", 1000000000.0, "1000000000"},
    {"%.0f", 1000000000000000000.0, "1000000000000000000"},
    {"%.9f", 1.000000001, "1.000000001"},
    {"%.17g", 2.0000000000000004, "2.0000000000000004"},
    {"%.16f", 0.0000000010000005, "0.0000000010000005"},
    // Flags and width.
    {"%10.3f", 3.14159, "     3.142"},
    {"%-10.3f", 3.14159, "3.142     "},
    {"%010.3f", -3.14159, "-00003.142"},
    {"%+.2f", 1.0, "+1.00"},
    {"% .2f", 1.0, " 1.00"},
    {"%+.2e", -1.0, "-1.00e+000"},
    // General format: six significant digits, exponent below -4 or from
    // the precision on, trailing zeros dropped.
    {"%g", 1e10, "1e+010"},
    {"%g", 1e-5, "1e-005"},
    {"%g", 0.0001, "0.0001"},
    {"%g", 123456.0, "123456"},
    {"%g", 1234567.0, "1.23457e+006"},
    {"%g", 100000.0, "100000"},
    {"%g", 1e6, "1e+006"},
    {"%g", 999999.5, "1e+006"},
    {"%g", 9.9999996, "10"},
    {"%g", 0.0, "0"},
    {"%g", 0.5, "0.5"},
    {"%g", -2.5e-5, "-2.5e-005"},
    {"%G", 1e-10, "1E-010"},
    {"%#g", 1.0, "1.00000"},
    {"%.3g", 3.14159, "3.14"},
    {"%.0g", 25.0, "3e+001"},
    {"%10g", 0.5, "       0.5"},
    // Not numbers.
    {"%f", std::numeric_limits<double>::infinity(), "inf"},
    {"%f", -std::numeric_limits<double>::infinity(), "-inf"},
    {"%E", std::numeric_limits<double>::infinity(), "INF"},
    {"%g", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"%6f", std::numeric_limits<double>::infinity(), "   inf"},
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.spec << " of " << c.value; }

class FormatDoubleTable : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(FormatDoubleTable, WritesTheRuntimeText) {
  const DoubleCase& c = GetParam();
  EXPECT_EQ(FormatDouble(c.spec, c.value), c.expected) << c.spec << " of " << c.value;
  EXPECT_EQ(FormatString(c.spec, c.value), c.expected) << c.spec << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDoubleTable, ::testing::ValuesIn(kDoubleCases));

TEST(Format, StreamDefault) {
  const DoubleCase cases[] = {
      {"", 1e-5, "1e-005"},      {"", 0.1, "0.1"},         {"", 1.5, "1.5"},
      {"", -2.0, "-2"},          {"", 0.0, "0"},           {"", 123456789.0, "1.23457e+008"},
      {"", 1e308, "1e+308"},     {"", 3.0 / 7.0, "0.428571"}, {"", 100.0, "100"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(FormatStreamDefault(c.value), c.expected);
}

// Formats the compiler's format check would question (Windows length
// modifiers, a null text) go through the unchecked entry.
std::string Unchecked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatStringV(format, args);
  va_end(args);
  return s;
}

// The formats with every other kind of argument.
TEST(Format, IntegersTextsAndFlags) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  const int* none = nullptr;
  const char* noText = nullptr;
  const Case cases[] = {
      {FormatString("%d", 42), "42"},
      {FormatString("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
      {FormatString("%+d % d", 7, 7), "+7  7"},
      {FormatString("%.3d|%.0d", 7, 0), "007|"},
      {Unchecked("%08.3d", 7), "     007"},  // zeros give way to a precision
      {FormatString("%i", -2147483647 - 1), "-2147483648"},
      {FormatString("%u", 4294967295u), "4294967295"},
      {FormatString("%x %X %#x %#X %#x", 255u, 255u, 255u, 255u, 0u), "ff FF 0xff 0XFF 0"},
      {FormatString("%o %#o", 8u, 8u), "10 010"},
      {FormatString("%lld", static_cast<long long>(INT64_MIN)), "-9223372036854775808"},
      {FormatString("%llu", 18446744073709551615ull), "18446744073709551615"},
      {FormatString("%ld", 1234567890123L), "1234567890123"},
      {FormatString("%hd", static_cast<short>(-1)), "-1"},
      {FormatString("%zu", static_cast<std::size_t>(12)), "12"},
      {FormatString("%c%c", 'A', 'b'), "Ab"},
      {FormatString("%3c|", 'x'), "  x|"},
      {FormatString("%s|%5s|%-5s|%.2s", "ab", "ab", "ab", "abcdef"), "ab|   ab|ab   |ab"},
      {FormatString("%8s|", "数据"), "  数据|"},  // widths count bytes
      {Unchecked("%s", noText), "(null)"},
      {FormatString("%*d|%-*d|%*d", 5, 42, 4, 1, -4, 1), "   42|1   |1   "},
      {FormatString("%.*f", 2, 3.14159), "3.14"},
      {FormatString("%*.*e", 12, 2, 1234.5), "   1.23e+003"},
      {FormatString("%d%%", 50), "50%"},
      {FormatString("%p", static_cast<const void*>(reinterpret_cast<const int*>(0x1234))), "0000000000001234"},
      {FormatString("%p", static_cast<const void*>(none)), "0000000000000000"},
      {FormatString("%s:%s", "组1", "x"), "组1:x"},
      {FormatString("no conversions"), "no conversions"},
      {FormatString("%d %s %.1f %c", 3, "x", 0.25, 'z'), "3 x 0.3 z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}


// The Windows length modifiers are read as the sizes they name.
TEST(Format, WindowsLengthModifiers) {
  EXPECT_EQ(Unchecked("%I64d|%I64u", static_cast<long long>(-5), 5ull), "-5|5");
  EXPECT_EQ(Unchecked("%I32d|%Id", -6, static_cast<std::intptr_t>(-7)), "-6|-7");
  EXPECT_EQ(Unchecked("%I64d after %d", static_cast<long long>(1) << 40, 9), "1099511627776 after 9");
}

TEST(Format, ArgumentsAreNeverFormats) {
  // A text with conversions in it is copied, not interpreted.
  EXPECT_EQ(FormatString("%s", "%d %s %n"), "%d %s %n");
}

// The arguments a format takes, as the formatting reads them.
TEST(Format, ArgumentKindsOfAFormat) {
  const struct {
    const char* format;
    const char* kinds;
  } cases[] = {
      {"plain text", ""},
      {"100%% and 50%", ""},
      {"Save changes to \"%s\"?", "s"},
      {"Save chang%s to \"%s\"?", "ss"},
      {"%d points, %.3f s", "id"},
      {"%-*.*s|%c", "iisi"},
      {"%ld %lld %I64u %I32d %zu %hd", "lllili"},
      {"%Lf %e %p %n %ls", "Ddppw"},
      {"%qd", "l"},       // "q" is "ll", as the formatting reads it
      {"%y %", ""},       // no conversion: copied as written
      // Fields wider or more precise than a text of the program needs are
      // noted, not made (a gigabyte of padding).
      {"%64d %.64f", "id"},
      {"%999999999d|%.100000000f|%65s", "WiWdWs"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatArguments(c.format), c.kinds) << c.format;
}

}  // namespace
