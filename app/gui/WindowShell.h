// The window program's side of start-up and shut-down (IShellFactory): the
// run-mode dialog, the interface texts, the main frame with its document
// and first page view, the main window shown with files accepted by drop
// (the first dropped file opens as the document), and the windows that go
// at the end. With VANTREL_FIRST_PAINT=1 the program prints "first paint
// <ms>" (milliseconds since the process started) and, on the next line,
// "resident <n> kB" (its resident memory then) at the main window's first
// paint and closes through the normal shut-down, the new-experiment dialog
// cancelled.
#pragma once
#include "app/ShellFactory.h"

class CMainFrame;

class CWindowShell : public IShellFactory {
 public:
  CWindowShell() = default;
  ~CWindowShell() override;
  CWindowShell(const CWindowShell&) = delete;
  CWindowShell& operator=(const CWindowShell&) = delete;

  int RunModeDialog() override;
  BOOL StartTexts(bool english, std::string* why) override;
  BOOL CreateShell() override;
  BOOL OpenDocumentFile(const std::string& path) override;
  void ShowMainWindow(BOOL maximized) override;
  void DestroyReplayWindow() override;
  void DestroyShell() override;

  CMainFrame* GetFrame() const { return m_pFrame; }

 private:
  CMainFrame* m_pFrame = nullptr;
};

// Milliseconds from the process's start (as the system counts it) to now.
long MillisecondsSinceProcessStart();
// The process's resident memory now in kilobytes; -1 when unknown.
long ResidentKilobytes();
