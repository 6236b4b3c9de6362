// Start-up and shut-down of the application object over a stand-in window
// side and a scripted message service: every step that ends start-up with
// its message and exit code, followed by a shut-down that leaves no lock,
// collector or worker; the language as the profile names it; the run-mode
// choice against a lock held by another process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/DocumentFileSupport.h"
#include "app/FrameRules.h"
#include "app/GlobalObjects.h"
#include "app/StartupRules.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "base/ColorNames.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataManager.h"
#include "drivers/common/CollectorDrivers.h"
#include "fit/FitModel.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"
#include "sim/collector/SimulateMode.h"
#include "support/ShellStandIn.h"
#include "vantrel_source_dir.h"

namespace {

CCollectKavo& Collector() { return theCollectManager.GetCollector(); }

class StartupTest : public testing::Test {
 public:
  const TempDir& Dir() const { return m_dir; }
  CScriptedMessages& Messages() { return m_messages; }
  void SetArgs(const std::vector<std::string>& args) {
    theApp.SetCommandLine(ClassifyCommandLine(args));
  }

 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    std::memcpy(m_savedColors, g_colorNamesEx, sizeof m_savedColors);
    SetProfilePath(m_dir / "vantrel.ini");
    WriteProfileString("Log", "FileName", m_dir / "zub.log");
    theApp.SetModuleDir(VANTREL_SOURCE_DIR);
    theApp.GetInstanceLock().SetPath(m_dir / "instance.lock");
    theApp.SetShellFactory(&m_shell);
    theApp.SetCommandLine(TCommandLine{});
    theCollectManager.Reset();
  }
  void TearDown() override {
    theApp.SetShellFactory(nullptr);
    theApp.SetCommandLine(TCommandLine{});
    theApp.SetOffline(FALSE);
    theApp.SetModuleDir(std::string());
    theApp.GetInstanceLock().SetPath(CInstanceLock::DefaultPath("VANTREL_INSTANCE"));
    theSyslog.Close();
    SetProfilePath(std::string());
    theSensorInfoTable.RemoveAll();
    theCollectManager.Reset();
    theDataManager.RemoveAll();
    ResetStringTable();
    SetInterfaceEnglish(false);
    LoadFitModelNames();
    std::memcpy(g_colorNamesEx, m_savedColors, sizeof m_savedColors);
  }

  // Nothing of a run is left: no lock (another claimer gets it), no open
  // collector, no worker thread, no window side, no application installed.
  void ExpectNothingLeft() {
    EXPECT_FALSE(theApp.GetInstanceLock().IsHeld());
    CInstanceLock other("VANTREL_INSTANCE", theApp.GetInstanceLock().GetPath());
    EXPECT_EQ(other.TryClaim(), EClaim::kClaimed);
    EXPECT_FALSE(Collector().IsOpen());
    EXPECT_EQ(Collector().GetWorkerCount(), 0);
    EXPECT_EQ(theApp.GetMainFrame(), nullptr);
    EXPECT_EQ(theApp.GetActiveDocument(), nullptr);
    EXPECT_NE(&GetAcquisitionApp(), static_cast<IAcquisitionApp*>(&theApp));
  }
  std::string LogText() { return ReadFileBytes(m_dir / "zub.log"); }

  TempDir m_dir;
  CScriptedMessages m_messages;
  CMessageServiceScope m_messageScope{&m_messages};
  standin::CShell m_shell;
  TColorName m_savedColors[COLOR_NAME_EX_COUNT];
};

// The stand-in's open goes through the document file's own open, with its
// message shown as the document shows it.
class CFileOpeningShell : public standin::CShell {
 public:
  BOOL OpenDocumentFile(const std::string& path) override {
    standin::CShell::OpenDocumentFile(path);
    CDocumentFile file;
    doctest::CStandInPages pages;
    const TDocFileResult result = file.OpenFile(path, pages);
    if (!result.bOk) ShowMessageText(result.GetMessage(), MB_OK | MB_ICONWARNING);
    return result.bOk;
  }
};

struct EndingCase {
  const char* name;
  // Prepares the start after the arguments are set; `holder` may be given
  // the lock.
  std::function<void(StartupTest& test, CInstanceLock& holder, standin::CShell& shell)> prepare;
  std::vector<std::string> args;
  UINT messageId;       // the message shown first (its text begins with it);
                        // 0: the usage message of the arguments
  int exitCode;
  bool windowSideMade;  // the document and frame were made before the end
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class StartupEndingTest : public StartupTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(StartupEndingTest, ShowsItsMessageAndEndsCleanly) {
  const EndingCase& c = GetParam();
  CFileOpeningShell shell;
  theApp.SetShellFactory(&shell);
  CInstanceLock holder("VANTREL_INSTANCE", theApp.GetInstanceLock().GetPath());
  SetArgs(c.args);
  c.prepare(*this, holder, shell);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(theApp.InitInstance());
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(m_messages.GetShown().empty());
  const std::string& shown = m_messages.GetShown().front().text;
  const std::string expected =
      c.messageId != 0 ? LoadStr(c.messageId) : UsageErrorText(ClassifyCommandLine(c.args));
  EXPECT_EQ(shown.substr(0, expected.size()), expected) << shown;
  EXPECT_EQ(shell.m_nShellsMade > 0 && shell.m_bCanCreate, c.windowSideMade);
  EXPECT_EQ(shell.m_nShown, 0);  // the main window is never shown
  // A command line the program does not take also goes to standard error.
  if (c.exitCode == kExitUsage) {
    EXPECT_EQ(err, shown + "\n");
  } else {
    EXPECT_EQ(err, "");
  }

  holder.Release();
  EXPECT_EQ(theApp.ExitInstance(), c.exitCode);
  EXPECT_EQ(shell.m_nShellsDestroyed, c.windowSideMade ? 1 : 0);
  ExpectNothingLeft();
  theApp.SetShellFactory(&m_shell);
}

void Nothing(StartupTest&, CInstanceLock&, standin::CShell&) {}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupEndingTest,
    testing::Values(
        EndingCase{"RunModeRefused",
                   [](StartupTest& t, CInstanceLock& holder, standin::CShell&) {
                     ASSERT_EQ(holder.TryClaim(), EClaim::kClaimed);
                     t.Messages().Answer(IDCANCEL);  // "关闭"
                   },
                   {}, IDS_RUNMODE_TEXT, kExitNoDisplay, false},
        EndingCase{"SensorFileMissing",
                   [](StartupTest& t, CInstanceLock&, standin::CShell&) {
                     theApp.SetModuleDir(t.Dir() / "no-program-here");
                   },
                   {}, IDS_SENSOR_FILE_MISSING, kExitNoDisplay, false},
        EndingCase{"DocumentFailsToOpen",
                   [](StartupTest& t, CInstanceLock&, standin::CShell&) {
                     WriteFileBytes(t.Dir() / "notes.kavo", "these are no experiment's bytes");
                     t.SetArgs({t.Dir() / "notes.kavo"});
                   },
                   {}, IDS_BAD_KAVO_FORMAT, kExitNoDisplay, true},
        EndingCase{"AnOption", Nothing, {"-p"}, 0, kExitUsage, false},
        EndingCase{"TwoArguments", Nothing, {"a.kavo", "b.kavo"}, 0, kExitUsage, false}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST_F(StartupTest, NoArgumentShowsTheWindowThenTheNewExperimentDialog) {
  ASSERT_TRUE(WriteProfileInt("MainWnd", "Maximized", 1));
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(m_shell.m_nRunModeDialogs, 0);
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_TRUE(theApp.GetInstanceLock().IsHeld());
  EXPECT_EQ(&GetAcquisitionApp(), static_cast<IAcquisitionApp*>(&theApp));
  EXPECT_EQ(theApp.GetMainFrame(), &m_shell.m_frame);
  EXPECT_EQ(m_shell.m_nShown, 1);
  EXPECT_TRUE(m_shell.m_bMaximized);
  EXPECT_EQ(m_shell.m_frame.m_nNewExperimentDialogs, 1);
  EXPECT_GT(theSensorInfoTable.GetSize(), 0);
  EXPECT_TRUE(theSyslog.IsOpen());
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
  EXPECT_EQ(m_shell.m_nReplayWindowsDestroyed, 1);
  ExpectNothingLeft();
}

TEST_F(StartupTest, NamedDocumentOpensWithoutTheDialog) {
  SetArgs({"--", "-lab 1.kavo"});
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(m_shell.m_opened, std::vector<std::string>{"-lab 1.kavo"});
  EXPECT_EQ(m_shell.m_nShown, 1);
  EXPECT_FALSE(m_shell.m_bMaximized);
  EXPECT_EQ(m_shell.m_frame.m_nNewExperimentDialogs, 0);
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
  ExpectNothingLeft();
}

// The language is read before the texts start, and the Part's comparison
// decides it: the whole value without case, from English down to Chinese.
TEST_F(StartupTest, LanguageOfTheProfileStartsTheTexts) {
  struct Case {
    const char* value;  // null: no value
    bool english;
  };
  const Case cases[] = {{"english", true}, {"ENGLISH", true}, {"English", true},
                        {" English ", false}, {"French", false}, {"", false},
                        {"Chinese", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(missing)");
    ASSERT_TRUE(WriteProfileString("UI", "Language", c.value != nullptr ? c.value : "Chinese"));
    if (c.value == nullptr) {
      std::remove((m_dir / "vantrel.ini").c_str());
      WriteProfileString("Log", "FileName", m_dir / "zub.log");
    }
    m_shell.m_textLanguages.clear();
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(m_shell.m_textLanguages, std::vector<bool>{c.english});
    EXPECT_EQ(theApp.IsEnglish() != FALSE, c.english);
    EXPECT_STREQ(g_colorNamesEx[0].name, c.english ? "White" : m_savedColors[0].name);
    theApp.ExitInstance();
    std::memcpy(g_colorNamesEx, m_savedColors, sizeof m_savedColors);
    SetInterfaceEnglish(false);
  }
}

// English tables that cannot be read keep the Chinese texts (logged) while
// the names follow the English interface.
TEST_F(StartupTest, UnreadableEnglishTablesKeepTheChineseTextsAndSwitchTheNames) {
  ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
  m_shell.m_bEnglishReadable = false;
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_TRUE(theApp.IsEnglish());
  EXPECT_STREQ(g_colorNamesEx[0].name, "White");
  theApp.ExitInstance();
  theSyslog.Flush();
  EXPECT_NE(LogText().find("no English tables here"), std::string::npos) << LogText();
}

// A window side whose texts are the real tables: English loads the shipped
// English strings.
class CTextLoadingShell : public standin::CShell {
 public:
  BOOL StartTexts(bool english, std::string* why) override {
    if (!standin::CShell::StartTexts(english, why)) return FALSE;
    if (english && LoadEnglishStringDir(std::string(VANTREL_SOURCE_DIR) + "/resources/strings") <= 0) {
      *why = "no English tables";
      return FALSE;
    }
    return TRUE;
  }
};

// The sensor-type table is read in the running language (its file is the
// language's string 146): the type names, units and column descriptions
// the user sees are English in the English interface.
TEST_F(StartupTest, SensorTableIsTheRunningLanguages) {
  CTextLoadingShell shell;
  theApp.SetShellFactory(&shell);
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "zh");
    ASSERT_TRUE(WriteProfileString("UI", "Language", english ? "English" : "Chinese"));
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_TRUE(m_messages.GetShown().empty());
    ASSERT_EQ(theSensorInfoTable.GetSize(), 82);
    EXPECT_EQ(theSensorInfoTable.GetSensorTypeName(4), english ? "Force" : "力");
    EXPECT_EQ(theSensorInfoTable.GetAt(4).strDescription, english ? "Force" : "力");
    EXPECT_EQ(theSensorInfoTable.GetAt(2).ranges[1].strUnit, english ? "counts" : "次");
    theApp.ExitInstance();
    ResetStringTable();
    SetInterfaceEnglish(false);
  }
  theApp.SetShellFactory(&m_shell);
}

// A damaged sensor-type file ends the start as a missing one does, and the
// message names the file and the line: a lost line shifted every later type
// and the program recorded under the wrong sensors.
TEST_F(StartupTest, DamagedSensorFileEndsTheStartNamingItsLine) {
  const std::string program = m_dir / "program";
  std::filesystem::create_directories(program + "/resource/settings");
  const std::string path = program + "/resource/settings/sensors.kcfg";
  std::string text = ReadFileBytes(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg");
  const std::size_t second = text.find('\n') + 1;
  text.erase(second, text.find('\n', second) + 1 - second);  // line 2 deleted
  WriteFileBytes(path, text);
  theApp.SetModuleDir(program);
  EXPECT_FALSE(theApp.InitInstance());
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown().front().text,
            FormatString(LoadStr(IDS_SENSOR_FILE_DAMAGED).c_str(), path.c_str(), 2));
  EXPECT_EQ(m_shell.m_nShellsMade, 0);
  EXPECT_EQ(theSensorInfoTable.GetSize(), 0);
  EXPECT_EQ(theApp.ExitInstance(), kExitNoDisplay);
  ExpectNothingLeft();
  theSyslog.Flush();
  EXPECT_NE(LogText().find(path + " cannot be used, line 2"), std::string::npos) << LogText();
}

// A damaged text of the English table is not used (the question it asks
// would read past its arguments): its built-in text serves, and the log
// names the number and the file.
TEST_F(StartupTest, DamagedEnglishTextsAreLogged) {
  class CDamagedTextShell : public standin::CShell {
   public:
    explicit CDamagedTextShell(std::string file) : m_file(std::move(file)) {}
    BOOL StartTexts(bool english, std::string* why) override {
      if (!standin::CShell::StartTexts(english, why)) return FALSE;
      return english && LoadEnglishStrings(m_file) > 0 ? TRUE : FALSE;
    }
    std::string m_file;
  };
  const std::string file = m_dir / "en_document.txt";
  WriteFileBytes(file, "181\tNot a document\n9604\tSave chang%s to \"%s\"?\n");
  CDamagedTextShell shell(file);
  theApp.SetShellFactory(&shell);
  ASSERT_TRUE(WriteProfileString("UI", "Language", "English"));
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(LoadStr(181), "Not a document");
  EXPECT_EQ(LoadStr(9604), "是否保存对“%s”的更改？");
  theApp.ExitInstance();
  theSyslog.Flush();
  EXPECT_NE(LogText().find("string 9604 of " + file), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find("string 181 "), std::string::npos) << LogText();
  theApp.SetShellFactory(&m_shell);
}

// A lock file that cannot be made is no other instance: logged, and the
// program goes on with the hardware.
TEST_F(StartupTest, LockThatCannotBeMadeIsLoggedAndStartGoesOn) {
  WriteFileBytes(m_dir / "plain-file", "x");
  theApp.GetInstanceLock().SetPath(m_dir / "plain-file/instance.lock");
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(m_shell.m_nRunModeDialogs, 0);
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_TRUE(m_messages.GetShown().empty());
  theApp.ExitInstance();
  theSyslog.Flush();
  EXPECT_NE(LogText().find("plain-file/instance.lock cannot be made"), std::string::npos) << LogText();
}

// The lock held by another process: the run-mode dialog; OK works without
// hardware (no collector opened although one is plugged in, the offline
// note in the title) and leaves the holder's lock alone; once the holder is
// gone the next start claims it and opens the collector.
TEST_F(StartupTest, SecondInstanceWorksOfflineUntilTheHolderEnds) {
  const std::string runtime = m_dir / "runtime";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The holder: its own runtime folder, the lock, then nothing until it
    // is killed.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    CInstanceLock lock("VANTREL_INSTANCE");
    const char answer = lock.TryClaim() == EClaim::kClaimed ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // The holder never outlives the test, whatever fails.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{holder};
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'y');
  // The file the holder locked, in the runtime folder it was given.
  const std::string holderPath = runtime + "/vantrel/VANTREL_INSTANCE.lock";
  theApp.GetInstanceLock().SetPath(holderPath);

  RegisterCollectorDrivers();
  std::unique_ptr<CSimCollectorRig> rig = StartSimulatedCollector("1");
  ASSERT_TRUE(rig);

  m_messages.Answer(IDOK);
  ASSERT_TRUE(theApp.InitInstance());
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_RUNMODE_TEXT));
  EXPECT_TRUE(theApp.IsOffline());
  EXPECT_FALSE(Collector().IsOpen());
  EXPECT_NE(m_shell.m_frame.m_strTitle.find(LoadStr(IDS_TITLE_OFFLINE)), std::string::npos)
      << m_shell.m_frame.m_strTitle;
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
  {
    CInstanceLock other("VANTREL_INSTANCE", holderPath);
    EXPECT_EQ(other.TryClaim(), EClaim::kHeld);  // the holder still has it
  }

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  reaper.pid = 0;
  m_messages.Clear();
  m_shell.m_nRunModeDialogs = 0;
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(m_shell.m_nRunModeDialogs, 0);
  EXPECT_FALSE(theApp.IsOffline());
  EXPECT_TRUE(theApp.GetInstanceLock().IsHeld());
  EXPECT_TRUE(Collector().IsOpen());
  EXPECT_EQ(m_shell.m_frame.m_strTitle.find(LoadStr(IDS_TITLE_OFFLINE)), std::string::npos);
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
  ExpectNothingLeft();
  rig->Unplug();
}

}  // namespace
