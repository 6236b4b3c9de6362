// The window-free rules of the formula panel: the column menu with an id of
// its own for every column, the placeholder selected after an insertion,
// and the check of the typed formula before the page applies it.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;
class CExprParser;

// Function menu entries take ids from 1000 (one per function, fewer than
// 100). Column menu entries take ids from FORMULA_COLUMN_ID_FIRST, one per
// column however many there are, clear of every other command of the
// panel.
constexpr int FORMULA_FUNCTION_ID_FIRST = 1000;
constexpr int FORMULA_COLUMN_ID_FIRST = 20000;
constexpr int FORMULA_COLUMN_ID_COUNT = 10000;

struct TFormulaColumnEntry {
  int id;
  std::string text;     // the full name shown
  CDataItem* column;
};
// Every column of every group of the data manager, in group and column
// order, except `except`.
std::vector<TFormulaColumnEntry> BuildFormulaColumnMenu(const CDataItem* except);
// The text a column entry inserts: its full name in straight double quotes.
std::string FormulaColumnInsertText(const CDataItem* column);
// The text a function entry inserts: the menu text up to the tab.
std::string FormulaFunctionInsertText(const std::string& menuText);

// The selection after an insertion, in characters (not bytes) of the
// edit's text: the first argument placeholder of the function menu in the
// interface language (string 551, "参数" or "Parameter") with its digit, else
// the first "..." (3 characters). FALSE when there is none.
bool FindFormulaPlaceholder(const std::string& text, long& start, long& length);

// The panel's check of a formula for `item`: the trimmed text compiles on
// `parser` (on which every other column is defined), a formula with
// "derivate" is exactly one derivative of one column against another, and
// the column's value type takes it (CDataTypeExpr::CheckExpression: no
// circle of formula columns). FALSE with the text to show.
BOOL CheckFormulaText(CExprParser& parser, CDataItem* item, const std::string& text,
                      std::string* error);
