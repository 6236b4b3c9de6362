/*
 * Text helpers that work on bytes and keep no state between calls, apart from one cached numeric
 * locale. Number reading first marks out the accepted decimal text by hand and only then converts
 * it, so the C library's wider number syntax never applies.
 */
#include "base/Utilities.h"

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "platform/afx/Format.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits counted up by one, keeping the width unless all were 9
// ("09" gives "10", "99" gives "100"). Works on the text, so any number of
// digits is fine.
std::string CountUp(std::string digits) {
  // Carries from the right: "199" turns both nines to zeros, then 1 into 2, giving "200".
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// A locale that always reads "." as the decimal point, whatever the
// process's locale is.
locale_t CNumericLocale() {
  // Made once, on the first call, and kept for the life of the process.
  static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

}  // namespace

std::string IncrementNameSuffix(const std::string& name) {
  std::size_t b = 0, e = name.size();
  while (b < e && IsBlank(name[b])) ++b;
  while (e > b && IsBlank(name[e - 1])) --e;
  const std::string trimmed = name.substr(b, e - b);

  std::size_t stemLength = trimmed.size();
  while (stemLength > 0 && IsDigit(trimmed[stemLength - 1])) --stemLength;
  // Digits count as a suffix only directly after "_": "A1" becomes "A1_1", "12" becomes "12_1",
  // and a blank name becomes "_1".
  if (stemLength < trimmed.size() && stemLength > 0 && trimmed[stemLength - 1] == '_') {
    return trimmed.substr(0, stemLength) + CountUp(trimmed.substr(stemLength));
  }
  return trimmed + "_1";
}

double StringToDouble(const std::string& text) {
  const char* s = text.c_str();
  while (IsBlank(*s)) ++s;
  const char* start = s;
  if (*s == '+' || *s == '-') ++s;
  std::size_t digits = 0;
  while (IsDigit(*s)) ++s, ++digits;
  if (*s == '.') {
    ++s;
    while (IsDigit(*s)) ++s, ++digits;
  }
  // One digit on either side of the point is enough, so "5." and ".5" are read, while "-" and "."
  // give 0.
  if (digits == 0) return 0.0;
  // An exponent counts only with at least one digit ("1e cm" reads 1).
  if (*s == 'e' || *s == 'E') {
    const char* x = s + 1;
    if (*x == '+' || *x == '-') ++x;
    if (IsDigit(*x)) {
      while (IsDigit(*x)) ++x;
      s = x;
    }
  }
  // Only plain decimal text reaches the conversion.
  const std::string accepted(start, s);
  double value = strtod_l(accepted.c_str(), nullptr, CNumericLocale());
  // Overflow comes back as infinity: "-1e999" ends as -DBL_MAX, so callers never receive an
  // infinite value.
  if (std::isinf(value)) value = std::copysign(DBL_MAX, value);
  return value;
}

std::string FormatVersion(DWORD version) {
  return FormatString("%d.%d.%d.%d", static_cast<int>(version & 0xFF),
                      static_cast<int>((version >> 8) & 0xFF),
                      static_cast<int>((version >> 16) & 0xFF),
                      static_cast<int>((version >> 24) & 0xFF));
}

std::string TrimLeftText(const std::string& text, const char* set) {
  const std::size_t first = text.find_first_not_of(set);
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimRightText(const std::string& text, const char* set) {
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimText(const std::string& text, const char* set) {
  return TrimLeftText(TrimRightText(text, set), set);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty `what` would be found at every position, and the loop would not end.
  if (what.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    // Stepping over the inserted text lets "a" be replaced by "aa" without matching its own result
    // forever.
    pos += with.size();
  }
}
