#include "platform/chart/ChartSettings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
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
using Setter = std::function<std::string(const std::string&, TChartSettings&)>;

Setter IntSetter(LONG TChartSettings::*field, long long lo, long long hi) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    long long n = 0;
    if (!ParseInt(v, lo, hi, n))
      return FormatString("expected a whole number from %lld to %lld", lo, hi);
    s.*field = static_cast<LONG>(n);
    return std::string();
  };
}

// A margin: pixels, or "auto" (measured by the control).
Setter MarginSetter(LONG TChartSettings::*field, BOOL TChartSettings::*automatic) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    if (Lower(v) == "auto") {
      s.*automatic = TRUE;
      return std::string();
    }
    long long n = 0;
    if (!ParseInt(v, 0, 1000, n)) return "expected \"auto\" or a whole number from 0 to 1000";
    s.*field = static_cast<LONG>(n);
    s.*automatic = FALSE;
    return std::string();
  };
}

Setter FlagSetter(BOOL TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    if (v != "0" && v != "1") return "expected 0 or 1";
    s.*field = v == "1" ? TRUE : FALSE;
    return std::string();
  };
}

Setter ColourSetter(COLORREF TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    std::vector<std::string> parts = SplitCommas(v);
    long long c[3] = {0, 0, 0};
    if (parts.size() != 3 || !ParseInt(parts[0], 0, 255, c[0]) ||
        !ParseInt(parts[1], 0, 255, c[1]) || !ParseInt(parts[2], 0, 255, c[2]))
      return "expected a colour \"red, green, blue\" with values 0 to 255";
    s.*field = RGB(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
    return std::string();
  };
}

Setter FontSetter(TChartFont TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    std::vector<std::string> parts = SplitCommas(v);
    long long size = 0;
    std::string weight = parts.size() == 3 ? Lower(parts[2]) : std::string();
    if (parts.size() != 3 || parts[0].empty() || !ParseInt(parts[1], 4, 72, size) ||
        (weight != "normal" && weight != "bold"))
      return "expected a font \"face, size 4 to 72, normal|bold\"";
    s.*field = TChartFont{parts[0], static_cast<int>(size), weight == "bold" ? TRUE : FALSE};
    return std::string();
  };
}

Setter GridStyleSetter() {
  return [](const std::string& v, TChartSettings& s) -> std::string {
    std::string w = Lower(v);
    if (w == "solid") s.gridStyle = CHART_GRID_SOLID;
    else if (w == "dashed") s.gridStyle = CHART_GRID_DASHED;
    else if (w == "dotted") s.gridStyle = CHART_GRID_DOTTED;
    else return "expected solid, dashed or dotted";
    return std::string();
  };
}

const std::map<std::string, std::map<std::string, Setter>>& Keys() {
  static const std::map<std::string, std::map<std::string, Setter>> keys = {
      {"fonts",
       {{"title", FontSetter(&TChartSettings::titleFont)},
        {"label", FontSetter(&TChartSettings::labelFont)}}},
      {"colours",
       {{"background", ColourSetter(&TChartSettings::background)},
        {"plot", ColourSetter(&TChartSettings::plotBackground)},
        {"border", ColourSetter(&TChartSettings::border)},
        {"axis", ColourSetter(&TChartSettings::axis)},
        {"text", ColourSetter(&TChartSettings::text)},
        {"grid", ColourSetter(&TChartSettings::grid)},
        {"cursor", ColourSetter(&TChartSettings::cursor)},
        {"curve", ColourSetter(&TChartSettings::curve)}}},
      {"grid",
       {{"visible", FlagSetter(&TChartSettings::gridVisible)},
        {"style", GridStyleSetter()},
        {"width", IntSetter(&TChartSettings::gridWidth, 1, 10)}}},
      {"layout",
       {{"inset", IntSetter(&TChartSettings::inset, 0, 200)},
        {"margin_left", MarginSetter(&TChartSettings::marginLeft, &TChartSettings::marginLeftAuto)},
        {"margin_right", MarginSetter(&TChartSettings::marginRight, &TChartSettings::marginRightAuto)},
        {"margin_top", MarginSetter(&TChartSettings::marginTop, &TChartSettings::marginTopAuto)},
        {"margin_bottom", MarginSetter(&TChartSettings::marginBottom, &TChartSettings::marginBottomAuto)},
        {"tick_length", IntSetter(&TChartSettings::tickLength, 0, 50)},
        {"tick_spacing_x", IntSetter(&TChartSettings::tickSpacingX, 10, 1000)},
        {"tick_spacing_y", IntSetter(&TChartSettings::tickSpacingY, 10, 1000)}}},
  };
  return keys;
}

}  // namespace

BOOL ParseChartSettings(const std::string& text, TChartSettings& settings,
                        std::string& error) {
  TChartSettings result = settings;
  const std::map<std::string, Setter>* section = nullptr;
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
      std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
      auto it = Keys().find(name);
      if (it == Keys().end()) {
        error = FormatString("line %d: unknown section \"%s\"", lineNo, name.c_str());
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

BOOL LoadChartSettings(const std::string& path, TChartSettings& settings,
                       std::string& error) {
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
  if (!ParseChartSettings(text.str(), settings, reason)) {
    error = FormatString("%s: %s", local.c_str(), reason.c_str());
    return FALSE;
  }
  error.clear();
  return TRUE;
}
