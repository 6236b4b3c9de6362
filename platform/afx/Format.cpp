/*
 * Formats text in the printf manner, doing its own decimal conversion so that digits, rounding and
 * exponent width do not depend on the C library. FormatWith copies plain text and hands each
 * conversion to ParseSpec, which fills a Spec; Convert then draws the value from an ArgSource and
 * builds the text. The source hides whether the arguments are a va_list, one double, or merely
 * being classified. Finite doubles in the decimal forms pass through ExactDecimal and RoundTo
 * before being laid out, and Pad applies the width last. Arguments must be drawn in format order,
 * stars before the value, because a va_list only moves forward.
 */
#include "platform/afx/Format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <vector>

namespace {

// ---- exact decimal digits of a double ---------------------------------

// The significant digits of |v| (no leading or trailing zeros) and the
// decimal exponent: |v| = 0.d1d2d3... x 10^exp10. Empty digits for zero.
struct Decimal {
  std::string digits;
  // 1234.5 is "12345" with exp10 4, 0.125 is "125" with 0, and 0.0625 is "625" with -1.
  int exp10 = 0;
};

// Unsigned big integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  // Zero leaves no limbs at all; ToString turns that into "0".
  explicit BigDecimal(std::uint64_t v) {
    while (v != 0) {
      m_limbs.push_back(static_cast<std::uint32_t>(v % kBase));
      v /= kBase;
    }
  }
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : m_limbs) {
      // A limb is below 10^9 and the factor below 2^32, so the product plus carry fits easily in
      // 64 bits.
      std::uint64_t x = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(x % kBase);
      carry = x / kBase;
    }
    // The last carry can exceed 10^9 when the factor does, so it may need more than one new limb.
    while (carry != 0) {
      m_limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  void MultiplyPow2(int n) {
    for (; n >= 29; n -= 29) Multiply(1u << 29);
    if (n > 0) Multiply(1u << n);
  }
  void MultiplyPow5(int n) {
    // 5^13 is the largest power of five that fits in 32 bits, so the remainder built below, at
    // most 5^12, fits too.
    for (; n >= 13; n -= 13) Multiply(1220703125u);  // 5^13
    std::uint32_t f = 1;
    for (; n > 0; --n) f *= 5;
    Multiply(f);
  }
  std::string ToString() const {
    if (m_limbs.empty()) return "0";
    // The top limb is printed without leading zeros, the others with them: limbs {5, 1} give
    // "1000000005".
    std::string s = std::to_string(m_limbs.back());
    s.reserve(s.size() + 9 * (m_limbs.size() - 1));
    // The lower limbs with their leading zeros, nine digits each (a table
    // formats every cell it shows through here: no printf per limb).
    char part[9];
    for (std::size_t i = m_limbs.size() - 1; i-- > 0;) {
      std::uint32_t limb = m_limbs[i];
      for (int k = 8; k >= 0; --k) {
        part[k] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      s.append(part, sizeof part);
    }
    return s;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> m_limbs;
};

// Expects a finite value; FormatFloating deals with infinities and NaN before calling this.
Decimal ExactDecimal(double v) {
  Decimal d;
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // The mask also drops the sign bit, so the result describes the magnitude only.
  int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 && mantissa == 0) return d;
  int e2;
  if (biased == 0) {
    // Subnormals have no hidden leading bit and share one fixed exponent.
    e2 = -1074;
  } else {
    mantissa |= std::uint64_t{1} << 52;
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, as the mantissa is treated as an
    // integer.
    e2 = biased - 1075;
  }
  // Dropping factors of two keeps the power of five small. For 0.5 the mantissa shrinks to 1 with
  // e2 = -1, so the number becomes 5 with shift -1. Whole numbers that fit the mantissa stop at e2
  // = 0.
  while ((mantissa & 1) == 0 && e2 < 0) {
    mantissa >>= 1;
    ++e2;
  }
  BigDecimal n(mantissa);
  // v = mantissa * 2^e2; for e2 < 0 that is mantissa * 5^-e2 / 10^-e2.
  int shift = 0;
  if (e2 >= 0) {
    n.MultiplyPow2(e2);
  } else {
    n.MultiplyPow5(-e2);
    shift = e2;
  }
  d.digits = n.ToString();
  // Taken before the trailing zeros go, since they still count as places: 100 gives "100", exp10
  // 3, and only then "1".
  d.exp10 = static_cast<int>(d.digits.size()) + shift;
  std::size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last + 1);
  return d;
}

// The old runtime produced at most 17 significant digits and filled the
// remaining places with zeros.
constexpr int kMaxSignificant = 17;

// Rounds to `keep` significant digits, half away from zero: a 5 at the cut
// rounds up.
void RoundTo(Decimal& d, int keep) {
  // Nothing lies beyond the cut; DigitAt supplies the missing zeros later.
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The cut is at least one place above the first digit, so the value is below a tenth of the last
  // kept place and becomes zero. With no decimals, 0.0625 has keep -1 and ends here.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  // With keep 0 the first digit decides alone: 0.5 without decimals rounds up to "1", while 0.25
  // becomes empty, that is, zero.
  bool up = d.digits[keep] >= '5';
  d.digits.erase(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // The nines ran out to the left, so the number gains a place: "999" with exp10 1 cut to two
      // digits becomes "1" with exp10 2, which is 10.
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp10;
    }
  }
  std::size_t last = d.digits.find_last_not_of('0');
  // Restores the rule that digits hold no trailing zeros; an empty string stands for zero.
  d.digits.erase(last == std::string::npos ? 0 : last + 1);
  if (d.digits.empty()) d.exp10 = 0;
}

char DigitAt(const Decimal& d, int i) {
  // Indexes outside the digits read as zero. Negative ones give the zeros after the point: 0.0625
  // has base -1, so its decimals start with '0' and then '6'.
  return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
}

// Only lays digits out; the caller must have rounded to this precision, because further digits are
// simply cut off. The point flag keeps a bare '.' when there are no decimals (the '#' flag).
std::string FixedText(const Decimal& d, int precision, bool point) {
  std::string s;
  if (d.exp10 <= 0 || d.digits.empty()) {
    s = "0";
  } else {
    for (int i = 0; i < d.exp10; ++i) s += DigitAt(d, i);
  }
  if (precision > 0 || point) s += '.';
  int base = d.digits.empty() ? 0 : d.exp10;
  for (int j = 0; j < precision; ++j) s += DigitAt(d, base + j);
  return s;
}

std::string ExponentText(const Decimal& d, int precision, bool point, char letter) {
  std::string s(1, DigitAt(d, 0));
  if (precision > 0 || point) s += '.';
  for (int j = 1; j <= precision; ++j) s += DigitAt(d, j);
  // The text puts one digit before the point while Decimal puts none, hence the minus one: 1234.5
  // with two decimals becomes "1.23e+003".
  int exp = d.digits.empty() ? 0 : d.exp10 - 1;
  char tail[16];
  // Three exponent digits at least, as the old runtime wrote them.
  std::snprintf(tail, sizeof tail, "%c%c%03d", letter, exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  return s + tail;
}

void StripTrailingZeros(std::string& s) {
  std::size_t point = s.find('.');
  // Without a point the zeros are part of the whole number, so "100" must stay as it is.
  if (point == std::string::npos) return;
  std::size_t end = s.find_first_of("eE", point);
  if (end == std::string::npos) end = s.size();
  std::size_t last = end;
  while (last > point + 1 && s[last - 1] == '0') --last;
  // No decimals are left, so the point goes as well: "2.00000e+010" becomes "2e+010".
  if (last == point + 1) last = point;
  s.erase(last, end - last);
}

// ---- conversion specifications ----------------------------------------

enum class Length { none, hh, h, l, ll, L, j, z, t, I64, I32, I };

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // What a missing precision means depends on the conversion: six for floating values, one digit
  // for integers, the whole text for strings.
  int precision = -1;  // -1: not given
  Length length = Length::none;
  char conv = 0;
};

// Pads sign + prefix + body to the width: spaces on the left or right, or
// zeros between the prefix and the body.
std::string Pad(const Spec& spec, const std::string& prefix, const std::string& body,
                bool zeroAllowed) {
  // Sizes are bytes, so a UTF-8 character of three bytes uses up three places of the width.
  std::size_t size = prefix.size() + body.size();
  std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  if (size >= width) return prefix + body;
  std::size_t fill = width - size;
  // Left alignment wins over the zero flag, since zeros on the right would change a number.
  if (spec.left) return prefix + body + std::string(fill, ' ');
  // "-" and "3.5" in a width of 8 give "-00003.5".
  if (spec.zero && zeroAllowed) return prefix + std::string(fill, '0') + body;
  return std::string(fill, ' ') + prefix + body;
}

std::string SignText(const Spec& spec, bool negative) {
  if (negative) return "-";
  if (spec.plus) return "+";
  if (spec.space) return " ";
  return "";
}

std::string FormatFloating(const Spec& spec, double value) {
  // signbit also catches negative zero, and a small negative value keeps its minus after rounding:
  // -0.001 with one decimal shows "-0.0".
  bool negative = std::signbit(value);
  bool upper = spec.conv == 'E' || spec.conv == 'G' || spec.conv == 'F' || spec.conv == 'A';
  std::string sign = SignText(spec, negative);
  if (!std::isfinite(value)) {
    std::string body = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    return Pad(spec, sign, body, false);
  }
  if (spec.conv == 'a' || spec.conv == 'A') {
    char buf[64];
    if (spec.precision >= 0) {
      std::snprintf(buf, sizeof buf, spec.conv == 'a' ? "%.*a" : "%.*A", spec.precision,
                    std::fabs(value));
    } else {
      std::snprintf(buf, sizeof buf, spec.conv == 'a' ? "%a" : "%A", std::fabs(value));
    }
    std::string body = buf;
    // The "0x" joins the sign in the prefix, so zero padding lands after it.
    return Pad(spec, sign + body.substr(0, 2), body.substr(2), true);
  }
  int precision = spec.precision < 0 ? 6 : spec.precision;
  // The old runtime first turned the double into a 17-digit mantissa and
  // then rounded that text to the precision asked for. The two roundings
  // are kept: 1.45 (1.4499999999999999556) becomes 1.4500000000000000 and
  // then "1.5" with one decimal.
  Decimal d = ExactDecimal(std::fabs(value));
  RoundTo(d, kMaxSignificant);
  std::string body;
  switch (spec.conv) {
    case 'f':
    case 'F':
      // The digits before the point plus the decimals asked for. 1234.5 without decimals keeps 4
      // digits and rounds to "1235".
      RoundTo(d, d.exp10 + precision);
      body = FixedText(d, precision, spec.alt);
      break;
    case 'e':
    case 'E':
      RoundTo(d, precision + 1);
      body = ExponentText(d, precision, spec.alt, spec.conv);
      break;
    default: {  // g, G
      if (precision == 0) precision = 1;
      // Rounding comes before the choice of form because it can raise the exponent: 999999.5 with
      // six digits becomes 10^6, so x is 6 and the exponent form is used, "1e+006".
      RoundTo(d, precision);
      int x = d.digits.empty() ? 0 : d.exp10 - 1;
      if (x < -4 || x >= precision) {
        body = ExponentText(d, precision - 1, spec.alt, spec.conv == 'G' ? 'E' : 'e');
      } else {
        // Here the precision counts significant digits, and x + 1 of them stand before the point:
        // 123.456 has x = 2 and gets three decimals.
        body = FixedText(d, precision - 1 - x, spec.alt);
      }
      if (!spec.alt) StripTrailingZeros(body);
      break;
    }
  }
  return Pad(spec, sign, body, true);
}

std::string FormatInteger(const Spec& spec, std::uint64_t magnitude, bool negative) {
  int base = 10;
  const char* digits = "0123456789abcdef";
  switch (spec.conv) {
    case 'x': base = 16; break;
    case 'X': base = 16; digits = "0123456789ABCDEF"; break;
    case 'o': base = 8; break;
    default: break;
  }
  std::string body;
  // Zero produces an empty body. The default precision of 1 then turns it into "0", while an
  // explicit precision of 0 leaves it empty, as in C.
  for (std::uint64_t m = magnitude; m != 0; m /= base) body.insert(body.begin(), digits[m % base]);
  int precision = spec.precision < 0 ? 1 : spec.precision;
  if (static_cast<int>(body.size()) < precision) {
    body.insert(0, static_cast<std::size_t>(precision) - body.size(), '0');
  }
  std::string prefix;
  bool isSigned = spec.conv == 'd' || spec.conv == 'i';
  if (isSigned) prefix = SignText(spec, negative);
  if (spec.alt && magnitude != 0 && base == 16) prefix = spec.conv == 'x' ? "0x" : "0X";
  // The precision may already have put a zero in front, in which case no second one is added.
  if (spec.alt && base == 8 && (body.empty() || body[0] != '0')) body.insert(0, "0");
  // An explicit precision switches zero padding off: 7 through "%05.3d" is "  007".
  return Pad(spec, prefix, body, spec.precision < 0);
}

std::string WideToUtf8(const wchar_t* text, int maxBytes) {
  std::string out;
  for (; *text; ++text) {
    auto cp = static_cast<std::uint32_t>(*text);
    char buf[4];
    int n;
    if (cp < 0x80) {
      buf[0] = static_cast<char>(cp);
      n = 1;
    } else if (cp < 0x800) {
      buf[0] = static_cast<char>(0xC0 | cp >> 6);
      buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      buf[0] = static_cast<char>(0xE0 | cp >> 12);
      buf[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      buf[0] = static_cast<char>(0xF0 | (cp >> 18 & 0x07));
      buf[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      buf[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 4;
    }
    // The limit is in bytes and is checked for whole characters, so none is split: a limit of 4
    // keeps one of two three-byte characters.
    if (maxBytes >= 0 && static_cast<int>(out.size()) + n > maxBytes) break;
    out.append(buf, n);
  }
  return out;
}

// Where the arguments of a format come from.
// The widest field or precision a text of the program asks for, with room.
constexpr int kWidestField = 64;

// Lets one parser and one converter serve all the entry points. Each call takes the next argument,
// so an implementation over a va_list must be asked for exactly the type that was passed.
class ArgSource {
 public:
  virtual ~ArgSource() = default;
  virtual int Int() = 0;                                   // '*' and %c
  virtual std::int64_t Signed(Length length) = 0;
  virtual std::uint64_t Unsigned(Length length) = 0;
  virtual double Floating(Length length) = 0;
  virtual const void* Pointer() = 0;
  virtual const char* Text() = 0;
  virtual const wchar_t* WideText() = 0;
  // Only the kinds of the arguments are asked for (FormatArguments): no
  // text needs to be made, and a field too wide is noted as a kind.
  virtual bool OnlyKinds() const { return false; }
  virtual void WideField() {}
};

class VaArgSource : public ArgSource {
 public:
  // Reads from its own copy, which the destructor ends; the caller still has to end the original
  // list.
  explicit VaArgSource(va_list args) { va_copy(m_args, args); }
  ~VaArgSource() override { va_end(m_args); }
  int Int() override { return va_arg(m_args, int); }
  std::int64_t Signed(Length length) override {
    switch (length) {
      // Small integers arrive promoted to int and are cut back here, so 300 through "%hhd" shows
      // 44.
      case Length::hh: return static_cast<signed char>(va_arg(m_args, int));
      case Length::h: return static_cast<short>(va_arg(m_args, int));
      case Length::l: return va_arg(m_args, long);
      case Length::ll:
      case Length::I64:
      case Length::j: return va_arg(m_args, long long);
      case Length::z: return va_arg(m_args, std::make_signed_t<std::size_t>);
      case Length::t: return va_arg(m_args, std::ptrdiff_t);
      case Length::I: return va_arg(m_args, std::intptr_t);
      default: return va_arg(m_args, int);
    }
  }
  std::uint64_t Unsigned(Length length) override {
    switch (length) {
      case Length::hh: return static_cast<unsigned char>(va_arg(m_args, unsigned));
      case Length::h: return static_cast<unsigned short>(va_arg(m_args, unsigned));
      case Length::l: return va_arg(m_args, unsigned long);
      case Length::ll:
      case Length::I64:
      case Length::j: return va_arg(m_args, unsigned long long);
      case Length::z: return va_arg(m_args, std::size_t);
      case Length::t: return static_cast<std::uint64_t>(va_arg(m_args, std::ptrdiff_t));
      case Length::I: return va_arg(m_args, std::uintptr_t);
      default: return va_arg(m_args, unsigned);
    }
  }
  double Floating(Length length) override {
    if (length == Length::L) return static_cast<double>(va_arg(m_args, long double));
    return va_arg(m_args, double);
  }
  const void* Pointer() override { return va_arg(m_args, const void*); }
  const char* Text() override { return va_arg(m_args, const char*); }
  const wchar_t* WideText() override { return va_arg(m_args, const wchar_t*); }

 private:
  va_list m_args;
};

// One double for every conversion (FormatDouble).
class DoubleArgSource : public ArgSource {
 public:
  explicit DoubleArgSource(double v) : m_value(v) {}
  int Int() override { return 0; }
  std::int64_t Signed(Length) override {
    // Converting a double outside the integer's range is undefined, so NaN, infinities and
    // magnitudes from 9.2e18, just under 2^63, give 0. Other values lose their fraction: 3.9 shows
    // 3.
    return std::isfinite(m_value) && std::fabs(m_value) < 9.2e18 ? static_cast<std::int64_t>(m_value) : 0;
  }
  // Negative values wrap round in 64 bits, so -1 through "%u" shows 18446744073709551615.
  std::uint64_t Unsigned(Length l) override { return static_cast<std::uint64_t>(Signed(l)); }
  double Floating(Length) override { return m_value; }
  const void* Pointer() override { return nullptr; }
  const char* Text() override { return ""; }
  const wchar_t* WideText() override { return L""; }

 private:
  double m_value;
};

// Takes no value: notes the kind of every argument a format asks for.
class KindArgSource : public ArgSource {
 public:
  // A star is an argument too, so "%*.2f" yields "id". Returning 0 means a starred width does not
  // count as wide.
  int Int() override { return Note('i', 0); }
  std::int64_t Signed(Length length) override { return Note(IntegerKind(length), 0); }
  std::uint64_t Unsigned(Length length) override { return Note(IntegerKind(length), 0u); }
  double Floating(Length length) override { return Note(length == Length::L ? 'D' : 'd', 0.0); }
  const void* Pointer() override { return Note('p', static_cast<const void*>(nullptr)); }
  const char* Text() override { return Note('s', ""); }
  const wchar_t* WideText() override { return Note('w', L""); }
  bool OnlyKinds() const override { return true; }
  void WideField() override { m_kinds += 'W'; }

  std::string m_kinds;

 private:
  // The integer argument's width as the varargs read it.
  static char IntegerKind(Length length) {
    switch (length) {
      case Length::none: case Length::hh: case Length::h: case Length::I32:
        // The short lengths and I32 are read as a plain int, so they count the same as no length
        // at all.
        return 'i';
      default:
        return 'l';
    }
  }
  template <class T>
  T Note(char kind, T value) {
    m_kinds += kind;
    return value;
  }
};

// Parses the conversion after '%' at p; returns the position after it.
const char* ParseSpec(const char* p, Spec& spec, ArgSource& args) {
  for (;; ++p) {
    if (*p == '-') spec.left = true;
    else if (*p == '+') spec.plus = true;
    else if (*p == ' ') spec.space = true;
    else if (*p == '#') spec.alt = true;
    else if (*p == '0') spec.zero = true;
    else break;
  }
  if (*p == '*') {
    int w = args.Int();
    if (w < 0) {
      spec.left = true;
      // INT32_MIN has no positive counterpart in an int, so it becomes no width instead of
      // overflowing.
      w = w == INT32_MIN ? 0 : -w;
    }
    spec.width = w;
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') {
      // The cap stops int overflow: the last step starts below 10^8 and ends at 999999999 at most.
      // Further digits are still skipped, so parsing goes on at the right place.
      if (spec.width < 100000000) spec.width = spec.width * 10 + (*p - '0');
      ++p;
    }
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      int prec = args.Int();
      // A negative starred precision counts as not given, as in C.
      spec.precision = prec < 0 ? -1 : prec;
      ++p;
    } else {
      // A point without digits means precision 0, not the default.
      spec.precision = 0;
      while (*p >= '0' && *p <= '9') {
        if (spec.precision < 100000000) spec.precision = spec.precision * 10 + (*p - '0');
        ++p;
      }
    }
  }
  // Longer prefixes are tested first; otherwise "hh" would match as "h" and leave the second 'h'
  // as the conversion letter.
  if (p[0] == 'h' && p[1] == 'h') { spec.length = Length::hh; p += 2; }
  else if (p[0] == 'l' && p[1] == 'l') { spec.length = Length::ll; p += 2; }
  else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') { spec.length = Length::I64; p += 3; }
  else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') { spec.length = Length::I32; p += 3; }
  else if (*p == 'I') { spec.length = Length::I; ++p; }
  else if (*p == 'h') { spec.length = Length::h; ++p; }
  else if (*p == 'l') { spec.length = Length::l; ++p; }
  else if (*p == 'L') { spec.length = Length::L; ++p; }
  else if (*p == 'q') { spec.length = Length::ll; ++p; }
  else if (*p == 'j') { spec.length = Length::j; ++p; }
  else if (*p == 'z') { spec.length = Length::z; ++p; }
  else if (*p == 't') { spec.length = Length::t; ++p; }
  spec.conv = *p;
  // At the end of the format p stays on the terminator, so the loop in FormatWith stops there.
  // Convert then copies the unfinished conversion, and "50%" comes out unchanged.
  return *p ? p + 1 : p;
}

std::string Convert(const Spec& spec, ArgSource& args, const char* start, const char* end) {
  switch (spec.conv) {
    case 'd':
    case 'i': {
      std::int64_t v = args.Signed(spec.length);
      // The negation is done unsigned because the lowest 64-bit value has no positive signed
      // counterpart.
      std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      return FormatInteger(spec, magnitude, v < 0);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return FormatInteger(spec, args.Unsigned(spec.length), false);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return FormatFloating(spec, args.Floating(spec.length));
    case 'c': {
      int c = args.Int();
      std::string body;
      if (spec.length == Length::l) {
        wchar_t w[2] = {static_cast<wchar_t>(c), 0};
        body = WideToUtf8(w, -1);
      } else {
        body.assign(1, static_cast<char>(c));
      }
      return Pad(spec, "", body, false);
    }
    case 's': {
      std::string body;
      if (spec.length == Length::l) {
        const wchar_t* w = args.WideText();
        body = w ? WideToUtf8(w, spec.precision) : "(null)";
      } else {
        const char* s = args.Text();
        if (s == nullptr) s = "(null)";
        // With a precision no byte beyond it is read, so such a text needs no terminator.
        std::size_t n = spec.precision < 0 ? std::strlen(s) : strnlen(s, spec.precision);
        body.assign(s, n);
      }
      return Pad(spec, "", body, false);
    }
    case 'p': {
      // Pointer-sized, upper-case and without a prefix, as the Windows
      // runtime wrote pointers.
      auto v = reinterpret_cast<std::uintptr_t>(args.Pointer());
      char buf[32];
      std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                    static_cast<unsigned long long>(v));
      return Pad(spec, "", buf, false);
    }
    case 'n':
      args.Pointer();  // never written through, but the argument is consumed
      return "";
    case '%':
      // Takes no argument and ignores flags and width: "%5%" writes a single "%".
      return "%";
    default:
      // An unknown conversion is copied as written.
      return std::string(start, end);
  }
}

std::string FormatWith(const char* format, ArgSource& args) {
  std::string out;
  if (format == nullptr) return out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      // Plain text is copied in one run up to the next '%'.
      const char* next = std::strchr(p, '%');
      if (next == nullptr) next = p + std::strlen(p);
      out.append(p, next);
      p = next;
      continue;
    }
    Spec spec;
    const char* end = ParseSpec(p + 1, spec, args);
    if (args.OnlyKinds()) {
      // A field wider or more precise than any text of the program needs
      // counts as a kind of its own ("W"), so a text from a file that asks
      // for one (a damaged "%999999999d", a gigabyte of padding at every
      // showing) never stands for a built-in text; and none is made here.
      if (spec.width > kWidestField || spec.precision > kWidestField) args.WideField();
      spec.width = 0;
      if (spec.precision > 0) spec.precision = 0;
    }
    out += Convert(spec, args, p, end);
    p = end;
  }
  return out;
}

}  // namespace

std::string FormatStringV(const char* format, va_list args) {
  VaArgSource source(args);
  return FormatWith(format, source);
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatStringV(format, args);
  va_end(args);
  return s;
}

// The spec is a whole format, so text around the conversion is kept: "%.2f mm" with 2.5 gives
// "2.50 mm".
std::string FormatDouble(const char* spec, double value) {
  DoubleArgSource source(value);
  return FormatWith(spec, source);
}

// Six significant digits without trailing zeros: 0.1 gives "0.1" and 1e10 gives "1e+010".
std::string FormatStreamDefault(double value) { return FormatDouble("%g", value); }

std::string FormatArguments(const char* format) {
  KindArgSource kinds;
  // The text produced is dropped; the run serves only to collect the kinds, so "%s: %d" returns
  // "si" and a null format returns an empty string.
  FormatWith(format, kinds);
  return kinds.m_kinds;
}
