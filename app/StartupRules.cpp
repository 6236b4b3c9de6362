/*
 * Sorts the command-line arguments into a kind, finds the interface language and composes what is
 * printed when a start stops early. ClassifyCommandLine fills a TCommandLine, and
 * DecideBeforeToolkit turns it and the display names into an exit code with its text, or leaves
 * the code at -1 to go on.
 */
#include "app/StartupRules.h"

#include <strings.h>

#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

namespace {

bool Named(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

TCommandLine ClassifyCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  if (args.empty()) return line;
  // Handled ahead of the single-argument forms, where a leading dash would make it an unknown
  // option.
  if (args[0] == "--") {
    if (args.size() == 1) return line;
    if (args.size() == 2 && !args[1].empty()) {
      line.kind = ECommandLine::kOpen;
      line.strPath = args[1];
      return line;
    }
    line.kind = ECommandLine::kBad;
    // "--", "a", "b" counts as too many; "--" with an empty argument does not, and leaves
    // strOffender empty.
    line.bTooMany = args.size() > 2;
    return line;  // "--" and an empty argument
  }
  // Bad until a known form matches, so a new option has to set its own kind.
  line.kind = ECommandLine::kBad;
  if (args.size() > 1) {
    line.bTooMany = TRUE;
    // Returns before looking at the words: "--help x" is too many arguments, not a request for
    // help.
    return line;
  }
  const std::string& arg = args[0];
  if (arg == "--help") {
    line.kind = ECommandLine::kHelp;
  } else if (arg == "--version") {
    line.kind = ECommandLine::kVersion;
  } else if (!arg.empty() && arg[0] != '-') {
    line.kind = ECommandLine::kOpen;
    line.strPath = arg;
  } else {
    line.strOffender = arg;
  }
  return line;
}

TCommandLine ClassifyCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to skip the program's name. A null entry becomes an empty string, so the argument
  // count stays right.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return ClassifyCommandLine(args);
}

std::string HelpText() { return LoadStr(IDS_CMDLINE_HELP); }

std::string VersionText() { return "Vantrel 4.1.0.2"; }

std::string UsageErrorText(const TCommandLine& line) {
  const std::string what = line.bTooMany
                               ? LoadStr(IDS_CMDLINE_TOO_MANY)
                               : FormatString(LoadStr(IDS_CMDLINE_UNKNOWN).c_str(),
                                              line.strOffender.c_str());
  return what + "\n" + LoadStr(IDS_CMDLINE_USAGE);
}

int LanguageFromProfileValue(const std::string& value) {
  for (int index = CZubApp::LANG_ENGLISH; index >= CZubApp::LANG_CHINESE; --index) {
    // strcasecmp compares whole strings, so "ENGLISH" matches but "English " with a trailing space
    // does not and falls back to Chinese.
    if (::strcasecmp(value.c_str(), CZubApp::LanguageProfileValue(index)) == 0) return index;
  }
  return CZubApp::LANG_CHINESE;
}

int ReadProfileLanguage() {
  return LanguageFromProfileValue(
      GetProfileString("UI", "Language", CZubApp::LanguageProfileValue(CZubApp::LANG_CHINESE)));
}

std::string MissingDisplayText(const char* display, const char* waylandDisplay) {
  if (Named(display) || Named(waylandDisplay)) return std::string();
  return LoadStr(IDS_NO_DISPLAY);
}

std::string DisplayNotOpenedText(const char* display, const char* waylandDisplay) {
  std::string name;
  if (Named(waylandDisplay)) name = std::string("WAYLAND_DISPLAY=") + waylandDisplay;
  // The separator is added only after a first name: "WAYLAND_DISPLAY=wayland-0, DISPLAY=:0" when
  // both are set.
  if (Named(display)) name += (name.empty() ? "" : ", ") + std::string("DISPLAY=") + display;
  return FormatString(LoadStr(IDS_DISPLAY_NOT_OPENED).c_str(), name.c_str());
}

TEarlyExit DecideBeforeToolkit(const TCommandLine& line, const char* display,
                               const char* waylandDisplay) {
  TEarlyExit decision;
  // Help and version are answered before the display is examined, so they work without one.
  switch (line.kind) {
    case ECommandLine::kHelp:
      decision.nExitCode = kExitOk;
      decision.strOut = HelpText() + "\n";
      return decision;
    case ECommandLine::kVersion:
      decision.nExitCode = kExitOk;
      decision.strOut = VersionText() + "\n";
      return decision;
    default:
      break;
  }
  const std::string missing = MissingDisplayText(display, waylandDisplay);
  // With a display named, even a bad command line returns here with -1.
  if (missing.empty()) return decision;
  if (line.kind == ECommandLine::kBad) {
    decision.nExitCode = kExitUsage;
    decision.strErr = UsageErrorText(line) + "\n";
  } else {
    decision.nExitCode = kExitNoDisplay;
    decision.strErr = missing + "\n";
  }
  return decision;
}
