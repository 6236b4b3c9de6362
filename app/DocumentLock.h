// The lock of the active experiment document as the unlock dialog sees it.
// The document implements it; tests stand in their own. Window-free.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class IDocumentLock {
 public:
  virtual ~IDocumentLock() = default;
  // TRUE when `password` is the document's lock password.
  virtual BOOL MatchPassword(const std::string& password) = 0;
  // The unlocked flag: TRUE opens the page and configuration commands.
  virtual void SetUnlocked(BOOL unlocked) = 0;
};
