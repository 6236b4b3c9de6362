// The page dialogs' rules without a window: the add-page dialog's enabling
// and its fields, and whether a rename changes anything.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

// The add-page dialog's fields: content 0 empty, 1 a copy of the current
// page, 2 the chosen counts; position 0 last, 1 before, 2 after the
// current page.
struct TPageAddFields {
  std::string strName;
  int nPosition = 0;
  int nContent = 0;
  int nGrids = 1;
  int nCharts = 1;
  int nMeters = 1;
  BOOL bCopyAllowed = FALSE;
};

struct TPageAddEnabling {
  BOOL bOk;      // OK: the document unlocked and the program idle
  BOOL bCopy;    // the copy radio: copy allowed
  BOOL bCounts;  // the three count lists: content 2
  bool operator==(const TPageAddEnabling&) const = default;
};

TPageAddEnabling PageAddEnabling(BOOL bDocUnlocked, BOOL bIdle, BOOL bCopyAllowed, int nContent);

// A page-name change: FALSE (nothing changes, the document stays as it is)
// when the new name equals the old one.
BOOL IsPageRenamed(const std::string& oldName, const std::string& newName);
