#include "data/ColumnPageRules.h"

#include "app/StringIds.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"

TSymbolCheck CheckColumnSymbol(const CDataItem* item, const std::string& symbol, const CDataGroup* target) {
  TSymbolCheck check;
  if (symbol.empty()) {
    check.stringId = IDS_NAME_EMPTY;
    return check;
  }
  const auto first = symbol.find_first_not_of(" \t");
  if (first == std::string::npos) {
    check.stringId = IDS_NAME_BLANK;
    return check;
  }
  const auto last = symbol.find_last_not_of(" \t");
  check.symbol = symbol.substr(first, last - first + 1);
  const bool groupChanged = item != nullptr && target != nullptr && item->GetGroup() != target;
  const bool renamed = item == nullptr || check.symbol != item->GetSymbol();
  if (target != nullptr && (renamed || groupChanged) &&
      !target->MakeUniqueSymbol(groupChanged ? nullptr : item, check.symbol, nullptr))
    check.stringId = IDS_NAME_TAKEN;
  return check;
}
