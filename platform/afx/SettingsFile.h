// The reader shared by the controls' settings files (chart.kcfg, table.kcfg)
// and the parsers of the values they have in common. Window-free.
//
// File format (UTF-8 text, one setting per line; a byte-order mark before
// the first line is skipped):
//   # comment                     blank lines and lines starting with # or ;
//   [section]
//   key = value
// Section names and keys are read in lower case. The first fault ends the
// read with "line N: reason"; which sections and keys exist, and what each
// value means, is the caller's.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// Text without leading and trailing blanks (space, tab, CR, LF).
std::string SettingsTrim(const std::string& s);
// ASCII letters in lower case; other bytes as they are.
std::string SettingsLower(std::string s);
// The parts between commas, each trimmed ("a, b" gives "a" and "b").
std::vector<std::string> SettingsSplitCommas(const std::string& s);
// A whole decimal number from `lo` to `hi` and nothing else.
bool SettingsParseInt(const std::string& s, long long lo, long long hi, long long& out);

// The value parsers return the reason a value is refused, or "" when it was
// taken (`out` is changed only then).
std::string SettingsParseWholeNumber(const std::string& v, long long lo, long long hi, LONG& out);
// "red, green, blue", 0 to 255 each.
std::string SettingsParseColour(const std::string& v, COLORREF& out);
// "face, size 4 to 72, normal|bold".
struct TSettingsFont {
  std::string face;
  int pointSize = 0;
  bool bold = false;
};
std::string SettingsParseFont(const std::string& v, TSettingsFont& out);

// What the reader asks of the caller about each line.
struct TSettingsKeys {
  std::function<bool(const std::string& section)> hasSection;
  std::function<bool(const std::string& section, const std::string& key)> hasKey;
  // Takes the value; returns the reason it is refused, or "".
  std::function<std::string(const std::string& section, const std::string& key,
                            const std::string& value)>
      apply;
  // A second value for a key fails the read ("... is given twice").
  bool eachKeyOnce = false;
};

// Reads `text` line by line through `keys`. Returns FALSE with
// "line N: reason" in `error` at the first fault (lines before it have
// already been applied: callers apply to a copy).
BOOL ReadSettingsText(const std::string& text, const TSettingsKeys& keys, std::string& error);

// A table of keys by section, each with its setter into a settings struct.
template <class T>
using TSettingsSetter = std::function<std::string(const std::string& value, T& settings)>;
template <class T>
using TSettingsTable = std::map<std::string, std::map<std::string, TSettingsSetter<T>>>;

// Reads `text` over `settings` through `table`. On failure returns FALSE,
// leaves `settings` unchanged and puts "line N: reason" into `error`.
template <class T>
BOOL ReadSettingsInto(const std::string& text, const TSettingsTable<T>& table, bool eachKeyOnce,
                      T& settings, std::string& error) {
  T result = settings;
  TSettingsKeys keys;
  keys.hasSection = [&](const std::string& section) { return table.count(section) != 0; };
  keys.hasKey = [&](const std::string& section, const std::string& key) {
    return table.at(section).count(key) != 0;
  };
  keys.apply = [&](const std::string& section, const std::string& key, const std::string& value) {
    return table.at(section).at(key)(value, result);
  };
  keys.eachKeyOnce = eachKeyOnce;
  if (!ReadSettingsText(text, keys, error)) return FALSE;
  settings = result;
  error.clear();
  return TRUE;
}

// Reads the whole file at `path` and hands its text to `parse`. A path
// written with backslashes (the program's own "\resource\settings\...") is
// read with slashes. A file larger or with a line longer than a settings
// file holds (kSettingsFileLimits) is refused before it is read. On failure
// returns FALSE with "cannot open", "cannot read", the refusal (the file
// named) or "<path>: <reason of parse>" in `error`.
BOOL LoadSettingsFile(const std::string& path,
                      const std::function<BOOL(const std::string& text, std::string& reason)>& parse,
                      std::string& error);
