// What start-up and shut-down (CZubApp::InitInstance, CZubApp::ExitInstance)
// ask of the window side: the run-mode dialog, the interface texts, the
// document with its main frame and first view, the named file's open, the
// main window's showing, and the windows that go at the end. The window
// program installs its own (app/gui/), tests stand in theirs
// (tests/support/ShellStandIn.h). Pure virtual: every operation is the
// window side's to carry out.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class IShellFactory {
 public:
  virtual ~IShellFactory() = default;

  // Dialog 382, modal, while another instance holds the single-instance
  // lock: IDOK works without hardware, any other answer ends start-up.
  virtual int RunModeDialog() = 0;
  // The interface texts of the language read from the profile: the English
  // tables when `english`, else the program's own. FALSE (and why) when the
  // English tables cannot be read; the Chinese texts are then kept.
  virtual BOOL StartTexts(bool english, std::string* why) = 0;
  // The document, the main frame and the frame's first view, made once and
  // installed as theApp's active document and main frame. FALSE when one of
  // them could not be made (what went wrong has been shown).
  virtual BOOL CreateShell() = 0;
  // The named file through the document's open. FALSE when it is no
  // document or cannot be read (the document told the user why).
  virtual BOOL OpenDocumentFile(const std::string& path) = 0;
  // Shows the main window (maximised or not) and lets files be dropped on
  // it.
  virtual void ShowMainWindow(BOOL maximized) = 0;
  // The end: destroys the replay window when it exists (stopping a replay
  // first).
  virtual void DestroyReplayWindow() = 0;
  // A start that ended early: the main window and the document go (they
  // leave theApp's links); nothing when they were never made.
  virtual void DestroyShell() = 0;
};
