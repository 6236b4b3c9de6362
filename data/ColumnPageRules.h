// The window-free check of a column's name on its property sheet.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

struct TSymbolCheck {
  UINT stringId = 0;       // 0: valid; 388 empty, 386 blanks only, 387 taken
  std::string symbol;      // the trimmed symbol to apply
};
// `symbol` as typed for `item`, which ends up in `target` (its own group
// when the group does not change). The name is checked against the target
// group whenever the symbol or the group changed, in every sheet: a rename
// refused later by SetSymbol would be lost without a word.
TSymbolCheck CheckColumnSymbol(const CDataItem* item, const std::string& symbol, const CDataGroup* target);
