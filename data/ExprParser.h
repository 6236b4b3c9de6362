// The system's formula parser: the muparser engine with the program's own
// character sets, constants, functions and error texts, and with data
// columns as variables.
//
// Column variables are named "@" followed by the column object's address in
// 16 upper-case hexadecimal digits (ItemVarName); a user's formula names a
// column by its full name in straight double quotes, which SetItemExpr
// turns into the variable name before the engine sees the text.
//
// Plain use (fit transforms, sensor conversions, fitted curves):
//   CExprParser p;
//   double x = 0;
//   p.DefineVariable("x", &x);
//   std::string error;
//   if (!p.SetItemExpr("1.0/x", &error)) { ... error is the full text ... }
//   x = 4;
//   double v = p.Evaluate();        // 1e308 on an engine error or non-finite
//
// The engine's own calls (SetExpr, Eval, DefineVar) are available as well
// but throw mu::ParserError; the wrappers above never throw.
//
// One parser object is used by one thread at a time. The engine's bulk
// mode is never used: it runs callbacks on OpenMP threads (an engine error
// thrown there ends the program) and re-parses on every call. Many rows at
// once go through EvaluateColumns instead, on the calling thread.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <muParser.h>

#include "platform/afx/WinTypes.h"

class CDataItem;

// One column a compiled formula reads (declared with the column, which
// holds its formula's sources).
struct TExprSource;

class CExprParser : public mu::Parser {
 public:
  // A data column visible to formulas: its variable name and cell.
  struct TItemVar {
    std::string m_strName;
    std::string m_strFullName;  // as quoted in formulas
    double m_dValue = 0.0;
    CDataItem* m_pItem = nullptr;
  };

  // Width of a column variable name: "@" and 16 hexadecimal digits.
  static constexpr std::size_t kItemVarNameLength = 17;
  // The most characters of a user's formula (SetItemExpr), and of the
  // formula edit. The engine refuses an expression of its own limit of
  // bytes, which quoted names turned into column variables may reach
  // sooner; both refusals have the text of string 9762.
  static constexpr int kMaxFormulaChars = 10000;

  CExprParser();
  ~CExprParser() override;
  CExprParser(const CExprParser&) = delete;
  CExprParser& operator=(const CExprParser&) = delete;

  // While on, every undefined name met while parsing becomes a variable
  // whose 8-byte cell comes from the memory pool. Cells the parser handed
  // out through GetUsedItems belong to the caller; the others are freed by
  // ForgetVariables and the destructor.
  void EnableVarFactory(BOOL enable);

  // Drops every column variable entry and every engine variable.
  void ClearItemVars();
  // ClearItemVars, frees the factory cells not handed out, and forgets the
  // current expression (IsParsed is FALSE until the next successful parse).
  void ForgetVariables();

  void SetFunDesc(const std::string& name, const std::string& text);
  std::string GetFunDesc(const std::string& name) const;

  // Defines every column of every group of the data manager, except the
  // given one, as a variable holding 0 under its "@" name.
  BOOL DefineItemVars(CDataItem* except);
  // Defines one column as a variable under its "@" name, quoted in formulas
  // as fullName. Returns the entry (owned by the parser).
  TItemVar* DefineItemVar(CDataItem* item, const std::string& fullName);
  // Defines, as DefineItemVars would, only the columns (except the given
  // one) whose quoted full names the user's text holds, so that compiling
  // costs what the text is long rather than what the document holds.
  BOOL DefineNamedItemVars(const std::string& text, CDataItem* except);
  // Column variables defined by all parsers since the program started: the
  // cost of compiling formulas, for tests.
  static long long GetItemVarDefineCount();
  // Bytes of quoted stretches of formula texts looked up as column names
  // since the program started: the cost of finding the names, for tests.
  static long long GetQuotedNameBytes();
  const std::unordered_map<std::string, TItemVar*>& GetItemVars() const {
    return m_itemVars;
  }

  // A plain variable by name (no column); FALSE with error text when the
  // engine refuses the name or the cell.
  BOOL DefineVariable(const std::string& name, double* cell,
                      std::string* error = nullptr);

  // Turns the user's text into an engine expression and parses it by
  // evaluating once. FALSE with string 547, 548 or 549 in error.
  BOOL SetItemExpr(const std::string& text, std::string* error);
  // Parses an expression already in engine form (column variables as "@"
  // names) by evaluating once. FALSE with the string 549 text in error.
  BOOL ParseExpr(const std::string& expr, std::string* error = nullptr);
  // TRUE after a successful SetItemExpr or ParseExpr.
  BOOL IsParsed() const { return m_bParsed; }
  // The engine's code of the last parse failure, -1 after a success.
  int GetErrorCode() const { return m_nErrorCode; }

  // Appends one entry per variable the current expression uses, in the
  // engine's order of variable names. An entry's column is set when the
  // name is a column variable of a column held by the data manager, else
  // null. Meant for a parser with its variable factory on (formula
  // columns): the factory's cells then pass to the entries, which free
  // them with FreeVarCell.
  BOOL GetUsedItems(std::vector<TExprSource>* sources);

  // Evaluates the current expression. An engine error gives 1e308 (with
  // the engine's message, in the system's text, in *error); so does a
  // result that is not finite (1/0, sqrt(-1)), so every caller treats it
  // as a missing value.
  double Evaluate(std::string* error = nullptr) const;

  // The current expression over `rows` rows at once: row i as Evaluate's
  // engine value (before its missing-value rule) with each variable cell
  // cells[k] holding inputs[k][i]. The engine's compiled code is run one
  // operation at a time over blocks of rows, with the engine's own
  // arithmetic and callbacks, so each value is the one the engine gives
  // row by row; only the dispatch is paid per block instead of per row.
  // Callbacks are called column-wise, so they must not keep state (the
  // system's functions do not). FALSE, results unspecified, when there is
  // no parsed expression, when it holds what this form does not run (the
  // conditional operator, assignments, string or bulk functions), reads a
  // variable that is not among the cells, or the engine or a callback
  // reports an error: then evaluate row by row, which reports it.
  BOOL EvaluateColumns(const std::vector<double*>& cells,
                       const std::vector<const double*>& inputs, int rows,
                       double* results) const;

  // Function names in alphabetical order with the entry text of the
  // function menu: "name(参数1,参数2)\tdescription", "sum(...)\t...".
  std::vector<std::pair<std::string, std::string>> GetFunctionMenuTexts()
      const;

  // A formula text with its quoted names rewritten: every quoted name that
  // is a key of `names` (found as SetItemExpr finds the names of its
  // columns) becomes its value, still quoted; the rest stays as it is.
  static std::string RenameQuotedNames(const std::string& text,
                                       const std::unordered_map<std::string, std::string>& names);

  // "@" and the address in 16 upper-case hexadecimal digits.
  static std::string ItemVarName(const CDataItem* item);
  // The address a column variable name gives; null for any other name.
  static CDataItem* ItemFromVarName(const std::string& name);

  // The system's text for an engine error: the message chosen by the
  // condition, with "$TOK$" and "$POS$" replaced.
  static std::string ErrorMessage(int engineCode, const std::string& token,
                                  int pos);

  static double Power(double base, double exponent);
  static double Derivate(double y, double x);

  // The engine's set-up hooks, run by the constructor in this order.
  void InitCharSets() override;
  void InitFun() override;
  void InitConst() override;
  void InitOprt() override;

 private:
  struct TReplacement {
    std::size_t m_nOrigPos;
    std::size_t m_nOrigLen;
    std::size_t m_nExprPos;
    std::string m_strVar;
  };

  static double* VarFactory(const char* name, void* userData);
  void FreeFactoryCells();
  BOOL ParseConverted(const std::string& expr, const std::string& original,
                      const std::vector<TReplacement>& replacements,
                      std::string* error);

  std::unordered_map<std::string, TItemVar*> m_itemVars;
  std::unordered_map<std::string, std::string> m_funDesc;
  std::vector<double*> m_factoryCells;
  BOOL m_bVarFactory = FALSE;
  BOOL m_bParsed = FALSE;
  int m_nErrorCode = -1;
};

// Cells of formula variables: 8 bytes from the memory pool.
double* AllocVarCell();
void FreeVarCell(double* cell);

// Writes a formula engine or compile message to the log as plain text.
void WriteFormulaLog(const std::string& text);
