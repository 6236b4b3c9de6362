// Start-up's window-free rules: the command line's classes, the profile's
// language value, and what is printed and returned before the toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartupRules.h"
#include "app/TempDir.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/win/Profile.h"

namespace {

// Checks the start-up decisions that need no window, each as a plain function from inputs to a
// result. ClassifyCommandLine turns the arguments into a TCommandLine, and that value feeds both
// UsageErrorText and DecideBeforeToolkit, so the classification table underlies the later tests.
// The early-exit tests pass the display values in as arguments, so the outcome does not depend on
// the environment the test runs in. The profile test works on a file in its own temporary folder,
// and must set that path before it reads or writes a value.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  ECommandLine kind;
  const char* path;      // kOpen
  const char* offender;  // kBad
  BOOL tooMany;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

// All four fields are compared for every case, so a path left over in a refused line, or an
// offender named in an accepted one, fails too.
TEST_P(CommandLineTest, Classifies) {
  const CommandLineCase& c = GetParam();
  const TCommandLine line = ClassifyCommandLine(c.args);
  EXPECT_EQ(line.kind, c.kind);
  EXPECT_EQ(line.strPath, c.path);
  EXPECT_EQ(line.strOffender, c.offender);
  EXPECT_EQ(line.bTooMany, c.tooMany);
}

const ECommandLine kNew = ECommandLine::kNew, kOpen = ECommandLine::kOpen,
                   kHelp = ECommandLine::kHelp, kVersion = ECommandLine::kVersion,
                   kBad = ECommandLine::kBad;

// The first "--" ends the options and is not counted itself: {"--", "--help"} opens a file called
// --help, while {"--"} alone is a new document. More than one remaining argument is refused before
// any is acted on, so {"--help", "a.kavo"} gives kBad with bTooMany set and no offender. An empty
// argument is also kBad with an empty offender, which leaves bTooMany as the only field that tells
// the two apart.
INSTANTIATE_TEST_SUITE_P(
    StartupRules, CommandLineTest,
    testing::Values(
        CommandLineCase{"None", {}, kNew, "", "", FALSE},
        CommandLineCase{"OnePath", {"/home/a/实验.kavo"}, kOpen, "/home/a/实验.kavo", "", FALSE},
        CommandLineCase{"RelativePath", {"a b.kavo"}, kOpen, "a b.kavo", "", FALSE},
        // What a shell would act on stays text: it only reaches the open.
        CommandLineCase{"ShellCharactersArePlainText", {"x;rm -rf ~ $(id).kavo"}, kOpen,
                        "x;rm -rf ~ $(id).kavo", "", FALSE},
        CommandLineCase{"AfterDoubleDash", {"--", "-odd.kavo"}, kOpen, "-odd.kavo", "", FALSE},
        CommandLineCase{"OptionNameAfterDoubleDash", {"--", "--help"}, kOpen, "--help", "", FALSE},
        CommandLineCase{"DoubleDashAlone", {"--"}, kNew, "", "", FALSE},
        CommandLineCase{"Help", {"--help"}, kHelp, "", "", FALSE},
        CommandLineCase{"Version", {"--version"}, kVersion, "", "", FALSE},
        CommandLineCase{"PrintSwitch", {"/p"}, kOpen, "/p", "", FALSE},  // a path here
        CommandLineCase{"OtherOption", {"-p"}, kBad, "", "-p", FALSE},
        CommandLineCase{"LongOption", {"--print"}, kBad, "", "--print", FALSE},
        CommandLineCase{"OptionWithValue", {"--help=all"}, kBad, "", "--help=all", FALSE},
        CommandLineCase{"LoneDash", {"-"}, kBad, "", "-", FALSE},
        CommandLineCase{"EmptyArgument", {""}, kBad, "", "", FALSE},
        CommandLineCase{"EmptyAfterDoubleDash", {"--", ""}, kBad, "", "", FALSE},
        CommandLineCase{"TwoPaths", {"a.kavo", "b.kavo"}, kBad, "", "", TRUE},
        CommandLineCase{"HelpAndPath", {"--help", "a.kavo"}, kBad, "", "", TRUE},
        CommandLineCase{"PathAndHelp", {"a.kavo", "--help"}, kBad, "", "", TRUE},
        CommandLineCase{"TwoAfterDoubleDash", {"--", "a", "b"}, kBad, "", "", TRUE}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(StartupRulesTest, ArgvFormSkipsTheProgramName) {
  const char* argv[] = {"vantrel", "a.kavo"};
  const TCommandLine line = ClassifyCommandLine(2, argv);
  EXPECT_EQ(line.kind, ECommandLine::kOpen);
  EXPECT_EQ(line.strPath, "a.kavo");
  // The same array with a count of 1 must stop at the program name, so a.kavo is not looked at and
  // the result is kNew.
  EXPECT_EQ(ClassifyCommandLine(1, argv).kind, ECommandLine::kNew);
}

TEST(StartupRulesTest, UsageMessagesNameTheArgumentAndTheAcceptedForm) {
  const std::string usage = LoadStr(IDS_CMDLINE_USAGE);
  const std::string unknown = UsageErrorText(ClassifyCommandLine({"-p"}));
  EXPECT_NE(unknown.find("“-p”"), std::string::npos) << unknown;
  // The message for an unknown option ends with the usage text, so its tail of that length is
  // compared; the part before it names the option.
  EXPECT_EQ(unknown.substr(unknown.size() - usage.size()), usage);
  const std::string many = UsageErrorText(ClassifyCommandLine({"a", "b"}));
  // With too many arguments no single one is at fault, so the text is fixed and can be compared
  // whole.
  EXPECT_EQ(many, LoadStr(IDS_CMDLINE_TOO_MANY) + "\n" + usage);
  // An argument is only ever an argument of the text, never its format.
  const std::string percent = UsageErrorText(ClassifyCommandLine({"-%s%n"}));
  EXPECT_NE(percent.find("“-%s%n”"), std::string::npos) << percent;
}

struct LanguageCase {
  const char* value;
  int language;
};

// Case is ignored but blanks and line ends are not trimmed: "eNgLiSh" gives 1, "English " gives 0.
// Any value other than English falls to 0, so "French" and "Chinese" give the same result.
TEST(StartupRulesTest, LanguageValueIsComparedWholeWithoutCase) {
  const LanguageCase cases[] = {
      {"English", 1}, {"english", 1}, {"ENGLISH", 1}, {"eNgLiSh", 1},
      {" English ", 0}, {"English ", 0}, {" english", 0}, {"Englisch", 0},
      {"English\n", 0}, {"Chinese", 0}, {"chinese", 0}, {"French", 0}, {"", 0},
  };
  for (const LanguageCase& c : cases)
    EXPECT_EQ(LanguageFromProfileValue(c.value), c.language) << "\"" << c.value << "\"";
}

TEST(StartupRulesTest, ProfileLanguageWithItsDefault) {
  TempDir dir;
  SetProfilePath(dir / "vantrel.ini");
  EXPECT_EQ(ReadProfileLanguage(), 0);  // no profile
  // Writing another key makes the profile exist without a Language value, a different path to the
  // default than the missing file above.
  ASSERT_TRUE(WriteProfileString("UI", "Font", "x"));
  EXPECT_EQ(ReadProfileLanguage(), 0);  // no value
  const LanguageCase cases[] = {{"english", 1}, {"French", 0}, {"", 0}, {"ENGLISH", 1}};
  for (const LanguageCase& c : cases) {
    // Each write replaces the value before it, and the expected 1, 0, 0, 1 shows that the profile
    // is read afresh on each call.
    ASSERT_TRUE(WriteProfileString("UI", "Language", c.value));
    EXPECT_EQ(ReadProfileLanguage(), c.language) << c.value;
  }
  // The profile path outlives this test, so it is moved off the temporary folder at the end.
  SetProfilePath("");
}

struct EarlyCase {
  const char* name;
  std::vector<std::string> args;
  // Null stands for a variable that is not set, "" for one set to nothing; both count as no
  // display.
  const char* display;
  const char* wayland;
  // -1 means start-up goes on to the toolkit; other values end the program with that code.
  int code;
  UINT errText;  // 0: nothing on standard error
  bool out;      // something on standard output
};

// The command line is weighed before the display: help and version succeed without one, and a bad
// line without one ends with kExitUsage, not kExitNoDisplay. With a display the bad line gives -1
// and prints nothing.
TEST(StartupRulesTest, BeforeTheToolkit) {
  const EarlyCase cases[] = {
      {"help without display", {"--help"}, nullptr, nullptr, kExitOk, 0, true},
      {"version with display", {"--version"}, ":0", nullptr, kExitOk, 0, true},
      {"new with X display", {}, ":0", nullptr, -1, 0, false},
      {"new with Wayland", {}, nullptr, "wayland-0", -1, 0, false},
      {"file with display", {"a.kavo"}, "", "wayland-0", -1, 0, false},
      // The box shows with the toolkit.
      {"bad with display", {"-x"}, ":0", nullptr, -1, 0, false},
      {"new without display", {}, nullptr, nullptr, kExitNoDisplay, IDS_NO_DISPLAY, false},
      {"empty display values", {"a.kavo"}, "", "", kExitNoDisplay, IDS_NO_DISPLAY, false},
      {"bad without display", {"-x"}, nullptr, nullptr, kExitUsage, IDS_CMDLINE_USAGE, false},
  };
  for (const EarlyCase& c : cases) {
    const TEarlyExit early = DecideBeforeToolkit(ClassifyCommandLine(c.args), c.display, c.wayland);
    EXPECT_EQ(early.nExitCode, c.code) << c.name;
    EXPECT_EQ(!early.strOut.empty(), c.out) << c.name;
    if (c.errText == 0) {
      EXPECT_EQ(early.strErr, "") << c.name;
    } else {
      // Searched for rather than compared whole, because the usage error also names the offending
      // argument ahead of this text.
      EXPECT_NE(early.strErr.find(LoadStr(c.errText)), std::string::npos) << c.name;
    }
  }
  EXPECT_EQ(DecideBeforeToolkit(ClassifyCommandLine({"--version"}), nullptr, nullptr).strOut,
            "Vantrel 4.1.0.2\n");
  EXPECT_EQ(DecideBeforeToolkit(ClassifyCommandLine({"--help"}), nullptr, nullptr).strOut,
            LoadStr(IDS_CMDLINE_HELP) + "\n");
}

TEST(StartupRulesTest, DisplayTexts) {
  // One display value is enough for an empty text; the other may be null.
  EXPECT_EQ(MissingDisplayText(":1", nullptr), "");
  EXPECT_EQ(MissingDisplayText(nullptr, nullptr), LoadStr(IDS_NO_DISPLAY));
  const std::string both = DisplayNotOpenedText(":7", "wayland-1");
  EXPECT_NE(both.find("WAYLAND_DISPLAY=wayland-1, DISPLAY=:7"), std::string::npos) << both;
  // An empty Wayland value is left out of the message altogether, name included, so only the
  // display that was set is reported.
  const std::string x = DisplayNotOpenedText(":7", "");
  EXPECT_NE(x.find("DISPLAY=:7"), std::string::npos) << x;
  EXPECT_EQ(x.find("WAYLAND"), std::string::npos) << x;
}

}  // namespace
