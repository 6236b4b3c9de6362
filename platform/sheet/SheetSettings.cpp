#include "platform/sheet/SheetSettings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/afx/Format.h"

namespace {

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return s;
}

std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    parts.push_back(Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Each setter parses one value into the settings and returns the reason
// when the value is not acceptable.
using Setter = std::function<std::string(const std::string&, TSheetSettings&)>;

Setter SizeSetter(LONG TSheetSettings::*field, long long lo, long long hi) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    long long n = 0;
    if (!ParseInt(v, lo, hi, n))
      return FormatString("expected a whole number from %lld to %lld", lo, hi);
    s.*field = static_cast<LONG>(n);
    return std::string();
  };
}

Setter ColourSetter(COLORREF TSheetSettings::*field) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    std::vector<std::string> parts = SplitCommas(v);
    long long c[3] = {0, 0, 0};
    if (parts.size() != 3 || !ParseInt(parts[0], 0, 255, c[0]) ||
        !ParseInt(parts[1], 0, 255, c[1]) || !ParseInt(parts[2], 0, 255, c[2]))
      return "expected a colour \"red, green, blue\" with values 0 to 255";
    s.*field = RGB(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
    return std::string();
  };
}

Setter FontSetter(TSheetFont TSheetSettings::*field) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    std::vector<std::string> parts = SplitCommas(v);
    long long size = 0;
    std::string weight = parts.size() == 3 ? Lower(parts[2]) : std::string();
    if (parts.size() != 3 || parts[0].empty() || !ParseInt(parts[1], 4, 72, size) ||
        (weight != "normal" && weight != "bold"))
      return "expected a font \"face, size 4 to 72, normal|bold\"";
    TSheetFont font = s.*field;
    font.face = parts[0];
    font.height = static_cast<LONG>(size);
    font.weight = weight == "bold" ? 700 : 400;
    s.*field = font;
    return std::string();
  };
}

const std::map<std::string, std::map<std::string, Setter>>& Keys() {
  static const std::map<std::string, std::map<std::string, Setter>> keys = {
      {"fonts",
       {{"cell", FontSetter(&TSheetSettings::cellFont)},
        {"header", FontSetter(&TSheetSettings::headerFont)}}},
      {"colours",
       {{"background", ColourSetter(&TSheetSettings::background)},
        {"text", ColourSetter(&TSheetSettings::text)},
        {"grid", ColourSetter(&TSheetSettings::grid)},
        {"header_background", ColourSetter(&TSheetSettings::headerBackground)},
        {"header_text", ColourSetter(&TSheetSettings::headerText)},
        {"header_lines", ColourSetter(&TSheetSettings::headerLines)},
        {"selection", ColourSetter(&TSheetSettings::selection)}}},
      {"sizes",
       {{"row_height", SizeSetter(&TSheetSettings::rowHeight, 8, 400)},
        {"column_width", SizeSetter(&TSheetSettings::columnWidth, 8, 2000)},
        {"header_row_height", SizeSetter(&TSheetSettings::headerRowHeight, 8, 400)},
        {"row_header_width", SizeSetter(&TSheetSettings::rowHeaderWidth, 0, 400)}}},
  };
  return keys;
}

}  // namespace

BOOL ParseSheetSettings(const std::string& text, TSheetSettings& settings, std::string& error) {
  TSheetSettings result = settings;
  const std::map<std::string, Setter>* section = nullptr;
  std::string sectionName;
  std::set<std::string> seen;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A byte-order mark before the first line is not part of it.
    if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        error = FormatString("line %d: a section name must end with \"]\"", lineNo);
        return FALSE;
      }
      sectionName = Lower(Trim(line.substr(1, line.size() - 2)));
      auto it = Keys().find(sectionName);
      if (it == Keys().end()) {
        error = FormatString("line %d: unknown section \"%s\"", lineNo, sectionName.c_str());
        return FALSE;
      }
      section = &it->second;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = FormatString("line %d: expected \"key = value\"", lineNo);
      return FALSE;
    }
    std::string key = Lower(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    if (!section) {
      error = FormatString("line %d: \"%s\" is outside a section", lineNo, key.c_str());
      return FALSE;
    }
    auto it = section->find(key);
    if (it == section->end()) {
      error = FormatString("line %d: unknown key \"%s\"", lineNo, key.c_str());
      return FALSE;
    }
    // A second value for a key is a mistake in the file, not a choice.
    if (!seen.insert(sectionName + "." + key).second) {
      error = FormatString("line %d: \"%s\" is given twice", lineNo, key.c_str());
      return FALSE;
    }
    std::string reason = it->second(value, result);
    if (!reason.empty()) {
      error = FormatString("line %d: %s: %s", lineNo, key.c_str(), reason.c_str());
      return FALSE;
    }
  }
  settings = result;
  error.clear();
  return TRUE;
}

BOOL LoadSheetSettings(const std::string& path, TSheetSettings& settings, std::string& error) {
  std::string local = path;
  std::replace(local.begin(), local.end(), '\\', '/');
  std::ifstream file(local, std::ios::binary);
  if (!file) {
    error = FormatString("cannot open \"%s\"", local.c_str());
    return FALSE;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    error = FormatString("cannot read \"%s\"", local.c_str());
    return FALSE;
  }
  std::string reason;
  if (!ParseSheetSettings(text.str(), settings, reason)) {
    error = FormatString("%s: %s", local.c_str(), reason.c_str());
    return FALSE;
  }
  error.clear();
  return TRUE;
}
