/*
 * Reads settings text into a TSheetSettings through a table of sections and keys. Each key has a
 * setter, built from a pointer to the member it fills, that parses the value and returns an empty
 * string on success or the reason for refusing it. LoadSheetSettings hands the file's text to
 * ParseSheetSettings, so text and file follow the same rules.
 */
#include "platform/sheet/SheetSettings.h"

#include <map>

#include "platform/afx/SettingsFile.h"

namespace {

using Setter = TSettingsSetter<TSheetSettings>;

// The lambda copies the member pointer and the bounds, so it stays usable in the table after this
// function has returned.
Setter SizeSetter(LONG TSheetSettings::*field, long long lo, long long hi) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    return SettingsParseWholeNumber(v, lo, hi, s.*field);
  };
}

Setter ColourSetter(COLORREF TSheetSettings::*field) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    return SettingsParseColour(v, s.*field);
  };
}

// Face, height and weight come from the file; the rest of the font stays.
Setter FontSetter(TSheetFont TSheetSettings::*field) {
  return [=](const std::string& v, TSheetSettings& s) -> std::string {
    // Parsed into a separate record first, so a refused value leaves the font as it was.
    TSettingsFont parsed;
    std::string reason = SettingsParseFont(v, parsed);
    if (!reason.empty()) return reason;
    TSheetFont font = s.*field;
    font.face = parsed.face;
    font.height = static_cast<LONG>(parsed.pointSize);
    font.weight = parsed.bold ? 700 : 400;
    s.*field = font;
    return std::string();
  };
}

const TSettingsTable<TSheetSettings>& Keys() {
  // Built at the first call and shared from then on. A new setting needs its line here as well as
  // its field in TSheetSettings. Only row_header_width may be 0; the other sizes start at 8.
  static const TSettingsTable<TSheetSettings> keys = {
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
  // A second value for a key is a mistake in the file, not a choice.
  return ReadSettingsInto(text, Keys(), true, settings, error);
}

BOOL LoadSheetSettings(const std::string& path, TSheetSettings& settings, std::string& error) {
  return LoadSettingsFile(
      path,
      [&](const std::string& text, std::string& reason) {
        return ParseSheetSettings(text, settings, reason);
      },
      error);
}
