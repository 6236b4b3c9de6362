// The rules behind the shell's small windows, window-free so that tests
// check them by table: unlocking and the About box's text and logo size.
// The floating text window's and the number edit's rules are the widgets'
// (widgets/WidgetRules.h).
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class IDocumentLock;

// What the unlock dialog does after OK.
enum class EUnlock {
  kUnlocked,    // right password: the document is unlocked, the dialog closes
  kStayLocked,  // empty entry answered Yes: still locked, the dialog closes
  kRetry,       // wrong password, or empty entry answered No: the dialog stays
};
// The decision for the entry; a wrong password shows string 607 and an
// empty entry asks string 606 through the message service.
EUnlock DecideUnlock(IDocumentLock& lock, const std::string& entry);

// The About box's information text for the build date ("Mmm dd yyyy") and
// time ("hh:mm:ss").
std::string BuildAboutText(const char* buildDate, const char* buildTime);

// The logo's drawn size in a frame: the largest that keeps its proportions,
// drawn from the frame's top-left corner.
struct TPixelSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TPixelSize&) const = default;
};
TPixelSize FitLogo(int frameWidth, int frameHeight, int logoWidth, int logoHeight);
