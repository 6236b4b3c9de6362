// The main frame and the windows it owns, as the window-free application
// services see them: its timers, enabled state and title, the active view
// with its page, and the modal dialogs and the replay window the services
// open or close. The main frame (window code, app/gui/) implements it; until
// it exists there is no main window. Every operation is the frame's to
// carry out: there are no defaults; tests stand in their own
// (tests/support/AppStandIns.h).
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class ILabPageLink;

class IMainFrameLink {
 public:
  virtual ~IMainFrameLink() = default;

  // FALSE while a modal dialog is open over the main window.
  virtual BOOL IsEnabled() = 0;
  // The 100 ms page refresh timer (107).
  virtual void EnableRefreshTimer(BOOL on) = 0;
  // The one-shot timer (113, 250 ms) that ends the refresh timer after
  // recording stopped.
  virtual void StartStopTimer() = 0;
  // Rebuilds the title (it shows working without hardware).
  virtual void UpdateFrameTitle() = 0;

  // There is an active view.
  virtual BOOL HasActiveView() = 0;
  // The active view's page when its window exists, else null.
  virtual ILabPageLink* GetActivePage() = 0;
  // The active view's page, its window created over the view's client area
  // when it does not exist yet; null without an active view.
  virtual ILabPageLink* CreateActivePage() = 0;
  // The active view follows a sampling-mode change (its page window exists).
  virtual void SetSpecialMode(int oldMode, int newMode) = 0;

  // The hand-entry dialog for the record row, modal; it returns at once
  // when no column asks for input.
  virtual void RunInputDialog(int row) = 0;
  // The new-experiment dialog, modal: TRUE (and the chosen template's path)
  // on OK.
  virtual BOOL RunNewExperimentDialog(std::string* templatePath) = 0;
  // Destroys the replay dialog's window when it exists.
  virtual void DestroyReplayWindow() = 0;

  // The collector connection as the offline command switches it: opens the
  // first collector found, and closes it.
  virtual BOOL OpenFirstCollector() = 0;
  virtual void CloseCollector() = 0;
};
