/*
 * Reduces its inputs to exactly TRUE or FALSE, so a BOOL of 5 compares equal to TRUE in the
 * enabling record.
 */
#include "pages/PageDialogRules.h"

TPageAddEnabling PageAddEnabling(BOOL bDocUnlocked, BOOL bIdle, BOOL bCopyAllowed, int nContent) {
  return TPageAddEnabling{bDocUnlocked && bIdle ? TRUE : FALSE, bCopyAllowed ? TRUE : FALSE,
                          nContent == 2 ? TRUE : FALSE};
}

BOOL IsPageRenamed(const std::string& oldName, const std::string& newName) {
  return oldName != newName ? TRUE : FALSE;
}
