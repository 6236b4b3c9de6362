/*
 * Decides what an unlock entry leads to, composes an information text and scales a logo into a
 * frame. DecideUnlock changes the lock and may show a message; the other two compute a result from
 * their arguments and constants. They share no state and can be called in any order.
 */
#include "base/StringIds.h"
#include "app/SmallWindowRules.h"

#include "app/DocumentLock.h"
#include "base/DocVersions.h"
#include "base/MessageService.h"
#include "base/Utilities.h"
#include "platform/afx/Format.h"

EUnlock DecideUnlock(IDocumentLock& lock, const std::string& entry) {
  // Tried before the empty test, so an empty entry that the lock accepts unlocks without a
  // question.
  if (lock.MatchPassword(entry)) {
    lock.SetUnlocked(TRUE);
    return EUnlock::kUnlocked;
  }
  if (!entry.empty()) {
    ShowMessage(IDS_WRONG_PASSWORD, MB_OK | MB_ICONERROR);
    return EUnlock::kRetry;
  }
  if (ShowMessage(IDS_UNLOCK_WITHOUT_PASSWORD, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    lock.SetUnlocked(FALSE);
    return EUnlock::kStayLocked;
  }
  return EUnlock::kRetry;
}

std::string BuildAboutText(const char* buildDate, const char* buildTime) {
  std::string text;
  text += FormatString("Compile Time:  %s %s\r\n\r\n", buildDate, buildTime);
  text += FormatString("Supported File Version:  %s %s %s\r\n", FormatVersion(kDocVersion3000).c_str(),
                       FormatVersion(kDocVersion4000).c_str(), FormatVersion(kDocVersion4100).c_str());
  text += FormatString("Current File version:  %s\r\n\r\n", FormatVersion(kDocVersionCurrent).c_str());
  text += FormatString("Supported Max Data Number:  %d\r\n", 40000);
  text += FormatString("Supported Sensor Type:  %d and Extended.(ID Ver1.0)\r\n", 80);
  return text;
}

TPixelSize FitLogo(int frameWidth, int frameHeight, int logoWidth, int logoHeight) {
  // Keeps the divisions below from meeting a zero; the answer is then 0 by 0.
  if (frameWidth <= 0 || frameHeight <= 0 || logoWidth <= 0 || logoHeight <= 0) return {};
  const double frameRatio = static_cast<double>(frameWidth) / frameHeight;
  const double logoRatio = static_cast<double>(logoWidth) / logoHeight;
  // The other side in integers, so equal proportions give the whole frame.
  if (frameRatio > logoRatio) {  // a wider frame narrows the drawing
    // Frame 200x100 with logo 100x100: 2.0 > 1.0, so 100 * 100 / 100 gives 100x100. The product is
    // taken in long long so that large sides do not overflow int.
    return {static_cast<int>(static_cast<long long>(frameHeight) * logoWidth / logoHeight), frameHeight};
  }
  return {frameWidth, static_cast<int>(static_cast<long long>(frameWidth) * logoHeight / logoWidth)};  // a taller one shortens it
}
