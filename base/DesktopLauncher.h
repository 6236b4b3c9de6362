// Opening a file in the desktop's default application for its type (the
// report, the user manual), through the desktop's own launcher: GIO, as
// `gio open` does, the application its MIME lists name, started with an
// argument list and never through a shell (the toolkit's own way ran
// xdg-open, which a desktop need not have). Window-free; tests install
// their own launcher.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class IDesktopLauncher {
 public:
  virtual ~IDesktopLauncher() = default;
  // TRUE when an application was started for the file; FALSE when the
  // desktop names none or the one it names cannot be started.
  virtual BOOL OpenFile(const std::string& path) = 0;
};

// The launcher in use: the desktop's unless one was installed.
IDesktopLauncher& GetDesktopLauncher();
// Installs `launcher` (not owned); null puts the desktop's back.
void SetDesktopLauncher(IDesktopLauncher* launcher);
