// A stand-in window side for start-up and shut-down (app/ShellFactory.h):
// the run-mode dialog asks the installed message service (a scripted one
// in tests answers it), the document and main frame are the stand-ins of
// AppStandIns.h installed as theApp's links, and every call is counted.
// A test derives and overrides what it watches. Window-free.
#pragma once
#include <string>
#include <vector>

#include "app/FrameRules.h"
#include "app/ShellFactory.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "support/AppStandIns.h"

namespace standin {

// The main frame as start-up sees it: the new-experiment dialog counted,
// the title built from the application's state.
class CStartFrame : public CMainFrame {
 public:
  void UpdateFrameTitle() override {
    TFrameTitleInput input;
    input.bOffline = theApp.IsOffline();
    m_strTitle = BuildFrameTitle(input);
  }
  BOOL RunNewExperimentDialog(std::string*) override {
    ++m_nNewExperimentDialogs;
    return FALSE;
  }
  std::string m_strTitle;
  int m_nNewExperimentDialogs = 0;
};

class CShell : public IShellFactory {
 public:
  ~CShell() override { DestroyShell(); }

  int RunModeDialog() override {
    ++m_nRunModeDialogs;
    return ShowMessage(IDS_RUNMODE_TEXT, MB_OKCANCEL);
  }
  BOOL StartTexts(bool english, std::string* why) override {
    m_textLanguages.push_back(english);
    if (english && !m_bEnglishReadable) {
      *why = "no English tables here";
      return FALSE;
    }
    return TRUE;
  }
  BOOL CreateShell() override {
    ++m_nShellsMade;
    if (!m_bCanCreate) return FALSE;
    theApp.SetActiveDocument(&m_document);
    theApp.SetMainFrame(&m_frame);
    m_bMade = true;
    return TRUE;
  }
  BOOL OpenDocumentFile(const std::string& path) override {
    m_opened.push_back(path);
    return TRUE;
  }
  void ShowMainWindow(BOOL maximized) override {
    ++m_nShown;
    m_bMaximized = maximized;
    m_frame.UpdateFrameTitle();
  }
  void DestroyReplayWindow() override { ++m_nReplayWindowsDestroyed; }
  void DestroyShell() override {
    if (!m_bMade) return;
    if (theApp.GetMainFrame() == &m_frame) theApp.SetMainFrame(nullptr);
    if (theApp.GetActiveDocument() == &m_document) theApp.SetActiveDocument(nullptr);
    m_bMade = false;
    ++m_nShellsDestroyed;
  }

  bool m_bEnglishReadable = true;
  bool m_bCanCreate = true;
  bool m_bMade = false;
  int m_nRunModeDialogs = 0;
  std::vector<bool> m_textLanguages;
  int m_nShellsMade = 0;
  int m_nShellsDestroyed = 0;
  std::vector<std::string> m_opened;
  int m_nShown = 0;
  BOOL m_bMaximized = FALSE;
  int m_nReplayWindowsDestroyed = 0;
  CDocument m_document;
  CStartFrame m_frame;
};

}  // namespace standin
