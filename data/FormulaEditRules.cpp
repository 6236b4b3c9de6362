#include "data/FormulaEditRules.h"

#include <set>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataTypeExpr.h"
#include "data/ExprParser.h"

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Characters before byte `pos` of a UTF-8 text.
long CharsBefore(const std::string& text, std::size_t pos) {
  long n = 0;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::vector<TFormulaColumnEntry> BuildFormulaColumnMenu(const CDataItem* except) {
  std::vector<TFormulaColumnEntry> entries;
  for (CDataGroup* group : theDataManager.GetGroups()) {
    for (CDataItem* item : group->GetItems()) {
      if (item == except || item == nullptr) continue;
      if (static_cast<int>(entries.size()) >= FORMULA_COLUMN_ID_COUNT) return entries;
      entries.push_back({FORMULA_COLUMN_ID_FIRST + static_cast<int>(entries.size()), item->GetFullName(), item});
    }
  }
  return entries;
}

std::string FormulaColumnInsertText(const CDataItem* column) {
  return "\"" + column->GetFullName() + "\"";
}

std::string FormulaFunctionInsertText(const std::string& menuText) {
  return menuText.substr(0, menuText.find('\t'));
}

bool FindFormulaPlaceholder(const std::string& text, long& start, long& length) {
  // The menu's own placeholder word, so the English menu's arguments are
  // found as well as the Chinese ones.
  const std::string mark = LoadStr(IDS_EXPR_ARGUMENT);
  std::size_t pos = mark.empty() ? std::string::npos : text.find(mark);
  if (pos != std::string::npos) {
    start = CharsBefore(text, pos);
    length = CharsBefore(mark, mark.size()) + 1;
    return true;
  }
  pos = text.find("...");
  if (pos == std::string::npos) return false;
  start = CharsBefore(text, pos);
  length = 3;
  return true;
}

BOOL CheckFormulaText(CExprParser& parser, CDataItem* item, const std::string& text,
                      std::string* error) {
  const std::string trimmed = Trim(text);
  if (!parser.SetItemExpr(trimmed, error)) return FALSE;
  // What the panel accepts, the column's value type must take as it is:
  // it also refuses formula columns computing each other in a circle.
  auto valueTypeTakes = [&] {
    return item == nullptr || CDataTypeExpr::GetInstance()->CheckExpression(item, trimmed, error);
  };
  if (trimmed.find("derivate") == std::string::npos) return valueTypeTakes();
  std::vector<std::string> names;
  try {
    for (const auto& kv : parser.GetUsedVar())
      if (CExprParser::ItemFromVarName(kv.first) != nullptr) names.push_back(kv.first);
  } catch (const mu::ParserError&) {
    // The engine lists the names by parsing the text again, which it has
    // just accepted; should it fail anyway, no names are known and the
    // derivative's form cannot be confirmed: refused as below.
    names.clear();
  }
  std::string expr;
  for (char c : parser.GetExpr())
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') expr += c;
  const bool ok = names.size() == 2 && (expr == "derivate(" + names[0] + "," + names[1] + ")" ||
                                        expr == "derivate(" + names[1] + "," + names[0] + ")");
  if (!ok) {
    if (error != nullptr) *error = LoadStr(IDS_DERIVATIVE_FORM);
    return FALSE;
  }
  return valueTypeTakes();
}
