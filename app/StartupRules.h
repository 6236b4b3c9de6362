// The rules of start-up that need no window, checked by table: what the
// command line asks for, the interface language of the profile, and what
// is said and returned when the program cannot start (no display, an
// argument it does not take). No argument ever reaches a shell or another
// program: a path named here only goes to the document's open.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// The program's exit codes.
constexpr int kExitOk = 0;
constexpr int kExitNoDisplay = 1;  // also every other start that ends early
constexpr int kExitUsage = 2;

enum class ECommandLine {
  kNew,      // no file named: a new experiment, then the new-experiment dialog
  kOpen,     // a new experiment, then the named file through the document's open
  kHelp,     // --help: the accepted form on standard output, before the toolkit
  kVersion,  // --version: the same with the version
  kBad,      // anything else: the accepted form as a message, exit code 2
};

struct TCommandLine {
  ECommandLine kind = ECommandLine::kNew;
  std::string strPath;      // kOpen: the file
  std::string strOffender;  // kBad: the argument not understood
  BOOL bTooMany = FALSE;    // kBad: more arguments than one file
};

// `args` without the program's name. A lone argument not starting with "-"
// is a file; after "--" one argument is a file whatever it starts with
// ("--" alone names none). An empty argument names no file.
TCommandLine ClassifyCommandLine(const std::vector<std::string>& args);
TCommandLine ClassifyCommandLine(int argc, const char* const* argv);

// The texts of the command line, in the interface language in use.
std::string HelpText();     // --help, the accepted form included
std::string VersionText();  // --version: "Vantrel 4.1.0.2"
// The message of a kBad command line: what was wrong and the accepted form.
std::string UsageErrorText(const TCommandLine& line);

// The language index (0 Chinese, 1 English) of a profile value "UI" /
// "Language": the whole value compared without regard to case with the
// language table from index 1 down to 0; a value matching neither is 0.
int LanguageFromProfileValue(const std::string& value);
// The language the profile names (default "Chinese").
int ReadProfileLanguage();

// The text for standard error when neither DISPLAY nor WAYLAND_DISPLAY
// names a display (empty ones count as unset); empty when one does.
std::string MissingDisplayText(const char* display, const char* waylandDisplay);
// The text when the toolkit could not open the display that was named.
std::string DisplayNotOpenedText(const char* display, const char* waylandDisplay);

// What happens before the toolkit starts, with what to print.
struct TEarlyExit {
  int nExitCode = -1;  // -1: go on and start the toolkit
  std::string strOut;  // for standard output
  std::string strErr;  // for standard error
};
// --help and --version print and end with 0 whether there is a display or
// not; without a display a bad command line ends with 2 and its message
// (the arguments are wrong wherever the program runs), anything else with
// 1 and the missing display named. A bad command line with a display goes
// on: its message is shown as a box once the toolkit runs, and goes to
// standard error as well.
TEarlyExit DecideBeforeToolkit(const TCommandLine& line, const char* display,
                               const char* waylandDisplay);
