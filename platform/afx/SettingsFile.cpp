/*
 * Reads settings text made of "[section]" headers and "key = value" lines, and turns single values
 * into numbers, colours and fonts. LoadSettingsFile fetches the text and hands it to the caller's
 * parse function; ReadSettingsText walks its lines and asks the caller's TSettingsKeys which names
 * exist and what to do with a value. The value parsers return an empty string for success and
 * otherwise the reason, the same convention ReadSettingsText expects from keys.apply.
 */
#include "platform/afx/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

#include "platform/afx/Format.h"
#include "platform/afx/TextFileReader.h"

std::string SettingsTrim(const std::string& s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Only A to Z change, whatever the locale, so the bytes of UTF-8 letters outside ASCII pass
// through intact.
std::string SettingsLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return s;
}

// Empty parts are kept, so callers can check the count: "a,,b" gives three parts, and an empty
// text gives one empty part.
std::vector<std::string> SettingsSplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    parts.push_back(SettingsTrim(
        s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The whole text must be the number: "12x" stops before the end and fails, as do a leading "+" and
// a value too large for long long. `out` keeps its old value on failure.
bool SettingsParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The range must itself fit in a LONG, since the cast below does not check.
std::string SettingsParseWholeNumber(const std::string& v, long long lo, long long hi, LONG& out) {
  long long n = 0;
  if (!SettingsParseInt(v, lo, hi, n))
    return FormatString("expected a whole number from %lld to %lld", lo, hi);
  out = static_cast<LONG>(n);
  return std::string();
}

std::string SettingsParseColour(const std::string& v, COLORREF& out) {
  std::vector<std::string> parts = SettingsSplitCommas(v);
  long long c[3] = {0, 0, 0};
  if (parts.size() != 3 || !SettingsParseInt(parts[0], 0, 255, c[0]) ||
      !SettingsParseInt(parts[1], 0, 255, c[1]) || !SettingsParseInt(parts[2], 0, 255, c[2]))
    return "expected a colour \"red, green, blue\" with values 0 to 255";
  out = RGB(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
  return std::string();
}

std::string SettingsParseFont(const std::string& v, TSettingsFont& out) {
  std::vector<std::string> parts = SettingsSplitCommas(v);
  long long size = 0;
  // The weight is read only when there are three parts, as parts[2] would otherwise not exist. A
  // face name cannot contain a comma.
  std::string weight = parts.size() == 3 ? SettingsLower(parts[2]) : std::string();
  if (parts.size() != 3 || parts[0].empty() || !SettingsParseInt(parts[1], 4, 72, size) ||
      (weight != "normal" && weight != "bold"))
    return "expected a font \"face, size 4 to 72, normal|bold\"";
  out = TSettingsFont{parts[0], static_cast<int>(size), weight == "bold"};
  return std::string();
}

// Stops at the first bad line. Values are applied as they are read, so those before that line have
// already reached keys.apply when FALSE is returned.
BOOL ReadSettingsText(const std::string& text, const TSettingsKeys& keys, std::string& error) {
  bool inSection = false;
  std::string sectionName;
  std::set<std::string> seen;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A byte-order mark before the first line is not part of it.
    if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    std::string line = SettingsTrim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        error = FormatString("line %d: a section name must end with \"]\"", lineNo);
        return FALSE;
      }
      // The line starts with "[" and ends with "]", so it has at least two characters and size() -
      // 2 cannot wrap.
      sectionName = SettingsLower(SettingsTrim(line.substr(1, line.size() - 2)));
      if (!keys.hasSection(sectionName)) {
        error = FormatString("line %d: unknown section \"%s\"", lineNo, sectionName.c_str());
        return FALSE;
      }
      inSection = true;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = FormatString("line %d: expected \"key = value\"", lineNo);
      return FALSE;
    }
    std::string key = SettingsLower(SettingsTrim(line.substr(0, eq)));
    // Only the first "=" separates, so "a = b=c" gives the value "b=c". A "#" after the value
    // stays part of it, and an empty value is passed on to keys.apply.
    std::string value = SettingsTrim(line.substr(eq + 1));
    if (!inSection) {
      error = FormatString("line %d: \"%s\" is outside a section", lineNo, key.c_str());
      return FALSE;
    }
    if (!keys.hasKey(sectionName, key)) {
      error = FormatString("line %d: unknown key \"%s\"", lineNo, key.c_str());
      return FALSE;
    }
    if (keys.eachKeyOnce && !seen.insert(sectionName + "." + key).second) {
      error = FormatString("line %d: \"%s\" is given twice", lineNo, key.c_str());
      return FALSE;
    }
    std::string reason = keys.apply(sectionName, key, value);
    if (!reason.empty()) {
      error = FormatString("line %d: %s: %s", lineNo, key.c_str(), reason.c_str());
      return FALSE;
    }
  }
  error.clear();
  return TRUE;
}

BOOL LoadSettingsFile(const std::string& path,
                      const std::function<BOOL(const std::string& text, std::string& reason)>& parse,
                      std::string& error) {
  std::string local = path;
  // Paths written with Windows separators work too; the changed path is also the one named in
  // parse errors.
  std::replace(local.begin(), local.end(), '\\', '/');
  std::string text;
  if (!ReadBoundedTextFile(local, kSettingsFileLimits, text, error)) return FALSE;
  std::string reason;
  if (!parse(text, reason)) {
    error = FormatString("%s: %s", local.c_str(), reason.c_str());
    return FALSE;
  }
  error.clear();
  return TRUE;
}
