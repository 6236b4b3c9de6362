/*
 * Turns chart settings text into values in a TChartSettings through a table of sections and keys,
 * where each key is bound to a small setter function. The factories below build those setters from
 * pointers to members, so a setter names a field but no particular object, and the object to
 * change arrives with each call. A setter returns an empty string when it accepts the value and
 * otherwise the reason it was refused. Loading from a path ends in the same parser as text in
 * memory, so both accept the same keys and values.
 */
#include "platform/chart/ChartSettings.h"

#include <map>

#include "platform/afx/SettingsFile.h"

namespace {

using Setter = TSettingsSetter<TChartSettings>;

Setter IntSetter(LONG TChartSettings::*field, long long lo, long long hi) {
  // The captures are copies because the setter stays in the table long after this call has
  // returned.
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    return SettingsParseWholeNumber(v, lo, hi, s.*field);
  };
}

// A margin: pixels, or "auto" (measured by the control).
Setter MarginSetter(LONG TChartSettings::*field, BOOL TChartSettings::*automatic) {
  // With the struct's defaults, "auto" sets the flag and leaves marginLeft at 90 as the starting
  // width, while "60" stores 60 and clears the flag.
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    if (SettingsLower(v) == "auto") {
      s.*automatic = TRUE;
      return std::string();
    }
    long long n = 0;
    if (!SettingsParseInt(v, 0, 1000, n)) return "expected \"auto\" or a whole number from 0 to 1000";
    s.*field = static_cast<LONG>(n);
    // Cleared only once the number has parsed, so a refused value changes neither the margin nor
    // its flag.
    s.*automatic = FALSE;
    return std::string();
  };
}

Setter FlagSetter(BOOL TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    // The text must match exactly: "true" or "01" is refused.
    if (v != "0" && v != "1") return "expected 0 or 1";
    s.*field = v == "1" ? TRUE : FALSE;
    return std::string();
  };
}

Setter ColourSetter(COLORREF TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    return SettingsParseColour(v, s.*field);
  };
}

Setter FontSetter(TChartFont TChartSettings::*field) {
  return [=](const std::string& v, TChartSettings& s) -> std::string {
    // Parsed into a temporary, so a malformed font leaves the field as it was.
    TSettingsFont font;
    std::string reason = SettingsParseFont(v, font);
    if (reason.empty()) s.*field = TChartFont{font.face, font.pointSize, font.bold ? TRUE : FALSE};
    return reason;
  };
}

Setter GridStyleSetter() {
  return [](const std::string& v, TChartSettings& s) -> std::string {
    // Letter case doesn't matter here: "Dashed" selects the same style as "dashed".
    std::string w = SettingsLower(v);
    if (w == "solid") s.gridStyle = CHART_GRID_SOLID;
    else if (w == "dashed") s.gridStyle = CHART_GRID_DASHED;
    else if (w == "dotted") s.gridStyle = CHART_GRID_DOTTED;
    else return "expected solid, dashed or dotted";
    return std::string();
  };
}

const TSettingsTable<TChartSettings>& Keys() {
  // Built on the first call and shared by later ones; this works because the setters hold no
  // settings object.
  static const TSettingsTable<TChartSettings> keys = {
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
  return ReadSettingsInto(text, Keys(), false, settings, error);
}

BOOL LoadChartSettings(const std::string& path, TChartSettings& settings,
                       std::string& error) {
  return LoadSettingsFile(
      path,
      [&](const std::string& text, std::string& reason) {
        // The reason goes back through the loader's own string, and the caller's `error` is handed
        // to the loader separately.
        return ParseChartSettings(text, settings, reason);
      },
      error);
}
