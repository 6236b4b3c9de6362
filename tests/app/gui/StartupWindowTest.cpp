// The window side of start-up: the classes a document can name, and the
// program's start over the real window side (main frame, document, page
// view, the new-experiment dialog), in this test program's toolkit.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdio>
#include <string>

#include "app/StartupRules.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/Syslog.h"
#include "app/gui/DlgNew.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubDoc.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "data/DataManager.h"
#include "app/gui/DocumentClasses.h"
#include "platform/afx/Object.h"
#include "platform/win/Profile.h"
#include "WxTestSupport.h"
#include "vantrel_source_dir.h"

namespace {

// The window-free pass and the window side's pass together enter the
// fourteen classes a document can name, each under its own name.
TEST(StartupWindowTest, FourteenClassesAreKnownByName) {
  RegisterWindowClasses();
  const char* const kNames[] = {"CDataGroup", "CDataGroupRT", "CDataID", "CDataItem",
                                "CDataManager", "CZubView", "CLabChart", "CLabGrid",
                                "CLabMeter", "CLabPage", "CLabWnd", "CPage",
                                "CSensor", "CSyslog"};
  for (const char* name : kNames) {
    const CRuntimeClass* cls = FindRuntimeClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(std::string(cls->m_lpszClassName), name);
  }
}

class ProgramStartTest : public testing::Test {
 protected:
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    // The main frame's menu still gives the toolkit command numbers above
    // its window id range (the class library's file commands, 57600 on):
    // those checks are listed, every other one fails the test.
    m_previousAssert = wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      const std::string text = std::string(file.utf8_str().data()) + ":" + std::to_string(line) + " " +
                               func.utf8_str().data() + ": " + cond.utf8_str().data() + " " +
                               msg.utf8_str().data();
      if (msg == "invalid itemid value" || msg == "invalid id value") {
        std::fprintf(stderr, "known toolkit check (window ids above 0x7fff): %s\n", text.c_str());
      } else {
        ADD_FAILURE() << "toolkit check failed: " << text;
      }
    });
    RegisterWindowClasses();
    SetProfilePath(m_dir / "vantrel.ini");
    WriteProfileString("Log", "FileName", m_dir / "zub.log");
    theApp.SetModuleDir(VANTREL_SOURCE_DIR);
    theApp.GetInstanceLock().SetPath(m_dir / "instance.lock");
    theApp.SetShellFactory(&m_shell);
    m_previousMessages = GetMessageService();
    SetMessageService(&m_messages);
  }
  void TearDown() override {
    if (!wxtest::IsWxStarted()) return;
    m_shell.DestroyShell();
    wxSetAssertHandler(m_previousAssert);
    theApp.SetShellFactory(nullptr);
    theApp.SetCommandLine(TCommandLine{});
    theApp.SetModuleDir(std::string());
    theApp.GetInstanceLock().SetPath(CInstanceLock::DefaultPath("VANTREL_INSTANCE"));
    SetMessageService(m_previousMessages);
    theSyslog.Close();
    SetProfilePath(std::string());
    theSensorInfoTable.RemoveAll();
    theCollectManager.Reset();
    theDataManager.RemoveAll();
  }

  // Starts with `args`; every modal dialog that opens is noted and
  // cancelled, together with whether the main window showed by then.
  BOOL Start(const std::vector<std::string>& args) {
    theApp.SetCommandLine(ClassifyCommandLine(args));
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog == nullptr || !dialog->IsModal()) continue;
        m_dialogs.push_back(dynamic_cast<CDlgNew*>(dialog) != nullptr ? "CDlgNew" : "other");
        m_frameShownUnderDialog = m_shell.GetFrame() != nullptr && m_shell.GetFrame()->IsShown();
        dialog->EndModal(wxID_CANCEL);
      }
    });
    watch.Start(30);
    const BOOL started = theApp.InitInstance();
    watch.Stop();
    return started;
  }

  TempDir m_dir;
  wxAssertHandler_t m_previousAssert = nullptr;
  CWindowShell m_shell;
  CScriptedMessages m_messages;
  IMessageService* m_previousMessages = nullptr;
  std::vector<std::string> m_dialogs;
  bool m_frameShownUnderDialog = false;
};

TEST_F(ProgramStartTest, NoArgumentShowsTheMainWindowThenTheNewExperimentDialog) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(m_shell.GetFrame(), nullptr);
  EXPECT_TRUE(m_shell.GetFrame()->IsShown());
  EXPECT_EQ(theApp.GetMainFrame(), static_cast<IMainFrameLink*>(m_shell.GetFrame()));
  EXPECT_EQ(m_dialogs, std::vector<std::string>{"CDlgNew"});
  EXPECT_TRUE(m_frameShownUnderDialog);
  EXPECT_TRUE(m_messages.GetShown().empty());
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
  EXPECT_EQ(m_shell.GetFrame(), nullptr);
  EXPECT_EQ(theApp.GetMainFrame(), nullptr);
}

TEST_F(ProgramStartTest, DocumentPathShowsThatDocumentAndNoDialog) {
  // A document saved by a first start.
  ASSERT_TRUE(Start({}));
  const std::string path = m_dir / "斜面实验.kavo";
  ASSERT_TRUE(m_shell.GetFrame()->GetDocument()->OnSaveDocument(path));
  theApp.ExitInstance();
  m_dialogs.clear();

  ASSERT_TRUE(Start({path}));
  EXPECT_TRUE(m_dialogs.empty());
  ASSERT_NE(m_shell.GetFrame(), nullptr);
  EXPECT_EQ(m_shell.GetFrame()->GetDocument()->GetPathName(), path);
  EXPECT_NE(m_shell.GetFrame()->GetTitle().utf8_string().find("斜面实验"), std::string::npos);
  EXPECT_EQ(theApp.ExitInstance(), kExitOk);
}

// A file that is no document ends the start after the document's message;
// the main window goes with it.
TEST_F(ProgramStartTest, FileThatIsNoDocumentEndsTheStart) {
  const std::string path = m_dir / "notes.kavo";
  WriteFileBytes(path, "no experiment");
  EXPECT_FALSE(Start({path}));
  EXPECT_FALSE(m_messages.GetShown().empty());
  EXPECT_EQ(theApp.ExitInstance(), kExitNoDisplay);
  EXPECT_EQ(m_shell.GetFrame(), nullptr);
  EXPECT_EQ(theApp.GetMainFrame(), nullptr);
  EXPECT_EQ(theApp.GetActiveDocument(), nullptr);
}

}  // namespace
