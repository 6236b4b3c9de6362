#include "data/DataTypeExpr.h"
#include "base/Utilities.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "data/DataLock.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/ColumnAnalysis.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataSubject.h"
#include "data/FormulaCycle.h"
#include "fit/FitSolvers.h"
#include "data/ExprParser.h"
#include "platform/afx/Format.h"

namespace {

bool IsPresent(double v) { return v < MISSING_VALUE; }

CDataTypeExpr::CDeferredValues* g_pDeferredValues = nullptr;
long long g_nRowsEvaluated = 0;

// A source's value at a row, as its value type reads it. Only text cells
// need their type (they are parsed); every other type reads its array, and
// that read is done here directly because it runs for every row of every
// source of every formula column.
inline double SourceValue(CDataItem* source, int row) {
  if (source->GetType() == DT_TEXT) return source->GetValue(row);
  if (row < 0 || row >= source->GetCount()) return MISSING_VALUE;
  return source->GetValues()[row];
}

bool IsItemVarName(const std::string& name) {
  if (name.size() != CExprParser::kItemVarNameLength || name[0] != '@') {
    return false;
  }
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  });
}

// A derivative is computed by the column itself, as the slope of its first
// argument against its second; the engine's derivate only passes its first
// argument on. So it must be the whole formula, over two different columns:
// inside a larger expression its value would be plainly wrong.
bool IsBareDerivative(const std::string& expr) {
  std::string s;
  for (char c : expr) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  }
  const std::string head = "derivate(";
  if (s.size() < head.size() + 1 || s.compare(0, head.size(), head) != 0 ||
      s.back() != ')') {
    return false;
  }
  std::string args = s.substr(head.size(), s.size() - head.size() - 1);
  std::size_t comma = args.find(',');
  if (comma == std::string::npos) return false;
  std::string y = args.substr(0, comma);
  std::string x = args.substr(comma + 1);
  return IsItemVarName(y) && IsItemVarName(x) && y != x;
}

// The first of the columns that reads `item` (or is it), if any: using it
// in item's formula would make formula columns compute each other without
// end. A column nothing observes is read by no formula column (a formula
// column observes its sources), so no walk leads back to it: compiling a
// document's chain column after column costs no walk at all.
const CDataItem* FindCycle(const CDataItem* item,
                           const std::vector<const CDataItem*>& uses) {
  if (item->GetObserverCount() == 0) {
    return std::find(uses.begin(), uses.end(), item) != uses.end() ? item : nullptr;
  }
  return FindFormulaCycle(item, uses, [](const CDataItem* column, auto visit) {
    if (column->GetType() != DT_EXPR) return;
    for (const TExprSource& src : column->GetSources()) visit(src.source);
  });
}

std::string CycleMessage(const CDataItem* used) {
  return FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(),
                      used->GetFullName().c_str());
}

// The name a copy of `source` has in `group`.
std::string NameInGroup(const CDataItem* source, const CDataGroup* group) {
  if (group->IsLiveGroup()) return source->GetSymbol();
  return group->GetName() + ":" + source->GetSymbol();
}

// EvaluateRow for rows first .. end - 1 of a formula column, the rows
// taken together: each source's values straight from its array (a text
// column's cells read through its type first), the engine's code run over
// all rows at once, then the missing-value rule applied row by row as
// EvaluateRow applies it (a row with a source value missing, or past a
// source's end, is missing; so is a value that is not finite) into
// out[0 .. end - first - 1]. FALSE, those values unspecified, when the
// engine cannot take the rows together (the caller goes row by row).
bool EvaluateFormulaColumns(const std::vector<TExprSource>& sources, const CExprParser* parser,
                            int first, int end, double* out) {
  if (end <= first) return true;
  // Rows from `limit` on lack a value of some source column.
  int limit = end;
  for (const TExprSource& src : sources) {
    if (src.source->GetType() != DT_TEXT) limit = std::min(limit, src.source->GetCount());
  }
  limit = std::max(limit, first);
  const int rows = limit - first;
  if (rows == 0) {  // no row has every source value (a source may hold no array at all)
    std::fill(out, out + (end - first), MISSING_VALUE);
    return true;
  }
  std::vector<double*> cells;
  std::vector<const double*> inputs;
  std::vector<std::vector<double>> texts;
  cells.reserve(sources.size());
  inputs.reserve(sources.size());
  texts.reserve(sources.size());
  for (const TExprSource& src : sources) {
    CDataItem* source = src.source;
    cells.push_back(src.cell);
    if (source->GetType() == DT_TEXT) {
      std::vector<double>& values = texts.emplace_back(static_cast<std::size_t>(rows));
      for (int i = 0; i < rows; ++i) values[static_cast<std::size_t>(i)] = source->GetValue(first + i);
      inputs.push_back(values.data());
    } else {
      inputs.push_back(source->GetValues().data() + first);
    }
  }
  if (!parser->EvaluateColumns(cells, inputs, rows, out)) return false;
  for (int i = 0; i < rows; ++i) {
    if (!std::isfinite(out[i])) out[i] = MISSING_VALUE;
  }
  for (const double* in : inputs) {
    for (int i = 0; i < rows; ++i) {
      if (!IsPresent(in[i])) out[i] = MISSING_VALUE;
    }
  }
  std::fill(out + rows, out + (end - first), MISSING_VALUE);
  return true;
}

}  // namespace

CDataTypeExpr* CDataTypeExpr::GetInstance() {
  return static_cast<CDataTypeExpr*>(GetTypeObject(DT_EXPR));
}

// ---- life of the parser and the sources -----------------------------------

void CDataTypeExpr::Attach(CDataItem* item) {
  CDataType::Attach(item);
  item->m_pParser = std::make_unique<CExprParser>();
  item->m_pParser->EnableVarFactory(TRUE);
}

void CDataTypeExpr::Detach(CDataItem* item) {
  ClearSources(item);
  item->m_pParser.reset();
  CDataType::Detach(item);
}

void CDataTypeExpr::Release(CDataItem* item) {
  ClearSources(item);
  item->m_pParser.reset();
  CDataType::Release(item);
}

void CDataTypeExpr::ClearSources(CDataItem* item) {
  for (TExprSource& src : item->m_arrSources) {
    // A source no longer held by a group may be deleted already (the data
    // manager empties its list before deleting the groups).
    if (theDataManager.HoldsItem(src.source)) src.source->RemoveObserver(item);
    FreeVarCell(src.cell);
  }
  item->m_arrSources.clear();
}

// ---- compiling ------------------------------------------------------------

CDataTypeExpr::CDeferredValues::CDeferredValues() {
  if (g_pDeferredValues == nullptr) g_pDeferredValues = this;
}

CDataTypeExpr::CDeferredValues::~CDeferredValues() {
  if (g_pDeferredValues == this) g_pDeferredValues = nullptr;
}

void CDataTypeExpr::CDeferredValues::Compute() {
  if (g_pDeferredValues != this) return;
  // Depth first over the waiting columns each one reads, on a stack of our
  // own (a chain may be far deeper than the call stack); a column is
  // computed once every waiting column it reads is.
  struct TFrame {
    CDataItem* m_pItem;
    std::size_t m_nNext;  // the next source to look at
  };
  std::unordered_set<const CDataItem*> entered;
  std::vector<TFrame> stack;
  for (CDataItem* start : m_order) {
    if (m_waiting.count(start) == 0 || !entered.insert(start).second) continue;
    stack.push_back({start, 0});
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      const std::vector<TExprSource>& sources = frame.m_pItem->GetSources();
      if (frame.m_nNext < sources.size()) {
        CDataItem* source = sources[frame.m_nNext++].source;
        if (m_waiting.count(source) != 0 && entered.insert(source).second) stack.push_back({source, 0});
        continue;
      }
      CDataItem* item = frame.m_pItem;
      stack.pop_back();
      m_waiting.erase(item);
      GetInstance()->ComputeValues(item);
    }
  }
  m_order.clear();
  g_pDeferredValues = nullptr;
}

BOOL CDataTypeExpr::SetExpression(CDataItem* item, const std::string& text,
                                  std::string* error) {
  std::string expr;
  if (!ConvertText(item, text, &expr, error)) return FALSE;
  // The acquisition worker computes a formula column's new rows with its
  // parser and cells while it appends under this lock.
  std::lock_guard<CCriticalSection> lock(theDataLock);
  item->m_strExpression = TrimText(text);
  return Compile(item, expr, error);
}

BOOL CDataTypeExpr::CheckExpression(CDataItem* item, const std::string& text, std::string* error) {
  std::string expr;
  return ConvertText(item, text, &expr, error);
}

BOOL CDataTypeExpr::ConvertText(CDataItem* item, const std::string& text, std::string* converted,
                                std::string* error) {
  const std::string trimmed = TrimText(text);
  // The column's own name is not a variable of its formula (it is left
  // out of the variables): say so plainly rather than with the engine's complaint
  // about a string.
  if (!trimmed.empty() &&
      trimmed.find("\"" + item->GetFullName() + "\"") != std::string::npos) {
    if (error) *error = CycleMessage(item);
    return FALSE;
  }

  CExprParser parser;
  parser.DefineNamedItemVars(text, item);
  // The parser is given the text as typed, so a text of blanks is told
  // apart from an empty one.
  if (!parser.SetItemExpr(text, error)) return FALSE;

  std::vector<const CDataItem*> uses;
  const std::string expr = parser.GetExpr();
  try {
    for (const auto& kv : parser.GetUsedVar()) {
      if (CDataItem* column = theDataManager.FindItemByVarName(kv.first)) {
        uses.push_back(column);
      }
    }
  } catch (const mu::ParserError& e) {
    // The engine lists the names by parsing the text again, which it has
    // just accepted; should it fail anyway, the text is refused with its
    // complaint rather than checked for cycles over a partial list.
    if (error) {
      *error = FormatString(LoadStr(IDS_BAD_EXPRESSION).c_str(),
                            CExprParser::ErrorMessage(e.GetCode(), e.GetToken(), e.GetPos()).c_str(),
                            e.GetCode());
    }
    return FALSE;
  }
  if (const CDataItem* cycle = FindCycle(item, uses)) {
    if (error) *error = CycleMessage(cycle);
    return FALSE;
  }
  if (expr.find("derivate") != std::string::npos && !IsBareDerivative(expr)) {
    if (error) *error = LoadStr(IDS_DERIVATIVE_ALONE);
    return FALSE;
  }
  *converted = expr;
  return TRUE;
}

BOOL CDataTypeExpr::Compile(CDataItem* item, const std::string& expr,
                            std::string* error) {
  std::lock_guard<CCriticalSection> lock(theDataLock);
  CExprParser* parser = item->m_pParser.get();
  if (g_pDeferredValues != nullptr) g_pDeferredValues->m_waiting.erase(item);
  ClearSources(item);
  if (parser == nullptr) return FALSE;
  parser->ForgetVariables();

  auto fail = [&](const std::string& text) {
    ClearSources(item);
    parser->ForgetVariables();
    if (error) *error = text;
    return FALSE;
  };

  item->m_nExprKind = expr.find("derivate") != std::string::npos
                          ? EXPR_DERIVATIVE
                          : EXPR_FORMULA;
  if (!parser->ParseExpr(expr, error)) return fail(error ? *error : "");
  if (item->m_nExprKind == EXPR_DERIVATIVE && !IsBareDerivative(expr)) {
    return fail(LoadStr(IDS_DERIVATIVE_ALONE));
  }
  parser->GetUsedItems(&item->m_arrSources);

  std::vector<const CDataItem*> uses;
  for (const TExprSource& src : item->m_arrSources) {
    if (src.source == nullptr) {
      // A name that is no column of the data manager.
      std::string reason = CExprParser::ErrorMessage(
          mu::ecUNASSIGNABLE_TOKEN, src.name,
          static_cast<int>(expr.find(src.name)));
      return fail(FormatString(LoadStr(IDS_BAD_EXPRESSION).c_str(),
                               reason.c_str(), mu::ecUNASSIGNABLE_TOKEN));
    }
    uses.push_back(src.source);
  }
  if (const CDataItem* cycle = FindCycle(item, uses)) {
    return fail(CycleMessage(cycle));
  }

  if (item->m_nExprKind == EXPR_DERIVATIVE) {
    if (item->m_arrSources.size() < 2) {
      return fail(LoadStr(IDS_DERIVATIVE_ALONE));
    }
    // Source 1 is the column differentiated (the first argument), source 0
    // the one it is differentiated against.
    const std::string first =
        expr.substr(expr.find('@'), CExprParser::kItemVarNameLength);
    if (first != item->m_arrSources[1].name) {
      std::swap(item->m_arrSources[0], item->m_arrSources[1]);
    }
  }

  for (TExprSource& src : item->m_arrSources) src.source->AddObserver(item);
  if (g_pDeferredValues != nullptr) {
    if (g_pDeferredValues->m_waiting.insert(item).second) g_pDeferredValues->m_order.push_back(item);
    return TRUE;
  }
  ComputeValues(item);
  return TRUE;
}

void CDataTypeExpr::ComputeValues(CDataItem* item) {
  int size = 0;
  for (const TExprSource& src : item->m_arrSources) {
    size = std::max(size, src.source->GetCount());
  }
  const int oldCount = item->GetCount();
  item->SetCount(size);
  if (size < oldCount) item->Notify(nullptr, DC_REMOVED, size, size);
  EvaluateRows(item, 0, size);
  item->Notify(nullptr, DC_VALUES, 0, size);
}

// ---- evaluating -----------------------------------------------------------

double CDataTypeExpr::EvaluateRow(CDataItem* item, int row) {
  if (item->m_nExprKind == EXPR_DERIVATIVE) return DerivativeAt(item, row);
  if (item->m_nExprKind != EXPR_FORMULA) return MISSING_VALUE;
  CExprParser* parser = item->m_pParser.get();
  if (parser == nullptr || !parser->IsParsed()) return MISSING_VALUE;
  for (TExprSource& src : item->m_arrSources) {
    const double v = SourceValue(src.source, row);
    if (!IsPresent(v)) return MISSING_VALUE;
    *src.cell = v;
  }
  std::string error;
  const double result = parser->Evaluate(&error);
  if (!error.empty()) WriteFormulaLog(error);
  return result;
}

long long CDataTypeExpr::GetEvaluatedRowCount() { return g_nRowsEvaluated; }

void CDataTypeExpr::EvaluateRows(CDataItem* item, int first, int end) {
  if (end > first) g_nRowsEvaluated += end - first;
  if (item->m_nExprKind == EXPR_DERIVATIVE && item->m_arrSources.size() >= 2) {
    // Whole ranges of slopes straight on the sources' arrays (text cells
    // are parsed row by row): the same windows and lines as DerivativeAt.
    CDataItem* x = item->m_arrSources[0].source;
    CDataItem* y = item->m_arrSources[1].source;
    if (x->GetType() != DT_TEXT && y->GetType() != DT_TEXT && x != item && y != item) {
      DerivativeSlopes(x->GetValues().data(), x->GetCount(), y->GetValues().data(),
                       y->GetCount(), first, end, item->m_arrValues.data(), MISSING_VALUE);
      return;
    }
  }
  CExprParser* parser = item->m_pParser.get();
  if (item->m_nExprKind == EXPR_FORMULA && parser != nullptr && parser->IsParsed()) {
    if (EvaluateFormulaColumns(item->m_arrSources, parser, first, end,
                               item->m_arrValues.data() + first)) {
      return;
    }
    // EvaluateRow over the range with each source's array taken once (a
    // text column's cells still go through its type): per row, only the
    // engine's evaluation remains.
    struct TRead {
      const double* values;
      int count;
      CDataItem* text;
      double* cell;
    };
    std::vector<TRead> reads;
    reads.reserve(item->m_arrSources.size());
    for (TExprSource& src : item->m_arrSources) {
      CDataItem* source = src.source;
      if (source->GetType() == DT_TEXT) {
        reads.push_back({nullptr, 0, source, src.cell});
      } else {
        reads.push_back({source->GetValues().data(), source->GetCount(), nullptr, src.cell});
      }
    }
    std::string error;
    for (int row = first; row < end; ++row) {
      bool present = true;
      for (const TRead& r : reads) {
        const double v = r.text != nullptr ? r.text->GetValue(row)
                         : row < r.count   ? r.values[row]
                                           : MISSING_VALUE;
        if (!IsPresent(v)) {
          present = false;
          break;
        }
        *r.cell = v;
      }
      double result = MISSING_VALUE;
      if (present) {
        result = parser->Evaluate(&error);
        if (!error.empty()) {
          WriteFormulaLog(error);
          error.clear();
        }
      }
      item->m_arrValues[row] = result;
    }
    return;
  }
  for (int row = first; row < end; ++row) {
    item->m_arrValues[row] = EvaluateRow(item, row);
  }
}

double CDataTypeExpr::EvaluateCurrent(CDataItem* item) {
  // The acquisition worker evaluates the same parser and cells while it
  // appends rows.
  std::lock_guard<CCriticalSection> lock(theDataLock);
  if (item->m_nExprKind != EXPR_FORMULA) return MISSING_VALUE;
  CExprParser* parser = item->m_pParser.get();
  if (parser == nullptr || !parser->IsParsed()) return MISSING_VALUE;
  for (TExprSource& src : item->m_arrSources) {
    const double v = src.source->GetDataType()->GetCurrentValue(src.source);
    if (!IsPresent(v)) return MISSING_VALUE;
    *src.cell = v;
  }
  std::string error;
  const double result = parser->Evaluate(&error);
  if (!error.empty()) WriteFormulaLog(error);
  return result;
}

double CDataTypeExpr::GetCurrentValue(CDataItem* item) {
  return EvaluateCurrent(item);
}

double CDataTypeExpr::DerivativeAt(CDataItem* item, int row) {
  if (item->m_arrSources.size() < 2) return MISSING_VALUE;
  return DerivativeSlope(item->m_arrSources[0].source,
                         item->m_arrSources[1].source, row);
}

double DerivativeSlope(CDataItem* x, CDataItem* y, int row) {
  if (row < 0) return MISSING_VALUE;
  const int n = row + 1;
  const int countX = x->GetCount();
  const int countY = y->GetCount();
  int first;
  int count;
  if (n >= countX || n >= countY) {
    // Only the last row of both columns has a slope from two rows.
    if (row <= 0 || n != countX || n != countY) return MISSING_VALUE;
    first = row - 1;
    count = 2;
  } else if (row <= 0) {
    first = 0;
    count = 2;
  } else {
    first = row - 1;
    count = 3;
  }
  return LineSlope(x, y, first, count);
}

BOOL CDataTypeExpr::IsSampled(CDataItem* item) {
  for (const TExprSource& src : item->m_arrSources) {
    if (src.source->GetDataType()->IsSampled(src.source)) return TRUE;
  }
  return FALSE;
}

// ---- reactions ------------------------------------------------------------

void CDataTypeExpr::OnSourceChanged(CDataItem* item, CDataSubject* source,
                                    int code, INT_PTR param1, int param2) {
  if (source == nullptr) return;
  CDataItem* sender = nullptr;
  for (const TExprSource& src : item->m_arrSources) {
    if (static_cast<CDataSubject*>(src.source) == source) {
      sender = src.source;
      break;
    }
  }
  if (sender == nullptr) return;
  const int p1 = static_cast<int>(param1);
  // A recording's every source append: handed on as the last thing done,
  // so that this path sets up no frame of its own.
  if (code == DC_APPEND && g_pDeferredValues == nullptr) {
    RecomputeAppend(item, sender, p1);
    return;
  }
  OnSourceEvent(item, sender, code, p1, param2);
}

void CDataTypeExpr::OnSourceEvent(CDataItem* item, CDataItem* sender, int code, int p1,
                                  int param2) {
  // A column whose values wait computes them from its sources' last values.
  if (g_pDeferredValues != nullptr && code != DC_ITEMREMOVED && g_pDeferredValues->m_waiting.count(item) != 0)
    return;
  switch (code) {
    case DC_VALUES:
      RecomputeRange(item, sender, p1, param2);
      break;
    case DC_APPEND:
      RecomputeAppend(item, sender, p1);
      break;
    case DC_REMOVED:
      RecomputeTruncate(item, p1, param2);
      break;
    case DC_ITEMREMOVED: {
      ClearSources(item);
      if (item->m_pParser != nullptr) item->m_pParser->ForgetVariables();
      // The column goes with its source, and formula columns built on it
      // follow in turn. The source's broadcast tolerates the removal.
      CDataGroup* group = item->GetGroup();
      if (group != nullptr && group->GetItemIndex(item) >= 0) {
        group->RemoveItem(item, TRUE);
      }
      break;
    }
    default:
      break;
  }
}

void CDataTypeExpr::RecomputeRange(CDataItem* item, CDataItem* sender,
                                   int first, int count) {
  if (first < 0 || count <= 0) return;
  if (item->m_nExprKind == EXPR_FORMULA) {
    const int end = first + count;
    if (item->GetCount() < end) item->SetCount(end);
    EvaluateRows(item, first, end);
    item->Notify(nullptr, DC_VALUES, first, count);
  } else if (item->m_nExprKind == EXPR_DERIVATIVE) {
    // A changed row also changes the slopes of its neighbours.
    const int end = std::min(first + count + 1, sender->GetCount());
    const int start = first == 0 ? 0 : first - 1;
    if (end <= start) return;
    if (item->GetCount() < end) item->SetCount(end);
    EvaluateRows(item, start, end);
    item->Notify(nullptr, DC_VALUES, start, end - start);
  }
}

void CDataTypeExpr::RecomputeAppend(CDataItem* item, CDataItem* sender,
                                    int index) {
  if (index < 0) return;
  if (item->m_nExprKind == EXPR_FORMULA) {
    // With several sources the row is appended at the first source append
    // at which all of them have it. A number source without the row makes
    // it missing as EvaluateRow would, told by the counts alone: a
    // recording appends each source in turn, and all but the last find one.
    bool rowHeld = true;
    for (const TExprSource& src : item->m_arrSources) {
      if (src.source->GetType() != DT_TEXT && src.source->GetCount() <= index) {
        rowHeld = false;
        break;
      }
    }
    if (!rowHeld) {
      if (item->GetCount() != index) item->SetCount(index);
      return;
    }
    const double value = EvaluateRow(item, index);
    if (item->GetCount() != index) item->SetCount(index);
    if (IsEqualValue(value, MISSING_VALUE)) return;
    item->AppendValue(value);
  } else if (item->m_nExprKind == EXPR_DERIVATIVE) {
    // Row index - 1 has its slope once both columns have the row after it.
    // A recording appends its columns one after the other, in channel
    // order, so either may be the last to bring the row.
    if (item->m_arrSources.size() < 2 || index < 2) return;
    CDataItem* x = item->m_arrSources[0].source;
    CDataItem* y = item->m_arrSources[1].source;
    CDataItem* other = sender == y ? x : y;
    if (other->GetCount() <= index) return;
    item->SetCount(index - 1);
    item->AppendValue(EvaluateRow(item, index - 1));
  }
}

void CDataTypeExpr::CompleteDerivatives(CDataGroup* group) {
  if (group == nullptr) return;
  // Rows are appended under the lock the acquisition worker appends under.
  std::lock_guard<CCriticalSection> lock(theDataLock);
  for (int i = 0; i < group->GetItemCount(); ++i) {
    CDataItem* item = group->GetItem(i);
    if (item == nullptr || item->GetType() != DT_EXPR || item->m_nExprKind != EXPR_DERIVATIVE ||
        item->m_arrSources.size() < 2) {
      continue;
    }
    const int rows = std::min(item->m_arrSources[0].source->GetCount(), item->m_arrSources[1].source->GetCount());
    const int had = std::min(item->GetCount(), rows);
    // The first row's slope waits for a recompute while rows are appended.
    if (had > 0 && !IsPresent(item->m_arrValues[0])) {
      const double first = EvaluateRow(item, 0);
      if (IsPresent(first)) {
        item->m_arrValues[0] = first;
        item->Notify(nullptr, DC_VALUES, 0, 1);
      }
    }
    for (int row = had; row < rows; ++row) item->AppendValue(EvaluateRow(item, row));
  }
}

void CDataTypeExpr::RecomputeTruncate(CDataItem* item, int first,
                                      int newCount) {
  const int count = item->GetCount();
  // The slope of the row before the cut was taken with the row after it.
  int start = first;
  if (item->m_nExprKind == EXPR_DERIVATIVE && start > 0) --start;
  if (start < 0 || start >= count) return;
  const int end = std::min(newCount, count);
  if (end < count) {
    item->SetCount(std::max(end, 0));
    item->Notify(nullptr, DC_REMOVED, std::max(end, 0), std::max(end, 0));
  }
  if (end <= start) return;
  EvaluateRows(item, start, end);
  item->Notify(nullptr, DC_VALUES, start, end - start);
}

// ---- renamed sources ------------------------------------------------------

void CDataTypeExpr::CarryRenames(const std::vector<std::pair<const CDataItem*, std::string>>& renamed) {
  // A formula column observes every column it reads.
  std::unordered_map<const CDataItem*, const std::string*> oldNames;
  std::vector<CDataItem*> readers;
  std::unordered_set<const CDataItem*> listed;
  for (const auto& [column, oldName] : renamed) {
    if (column == nullptr || column->GetFullName() == oldName) continue;
    oldNames.emplace(column, &oldName);
    for (CDataObserver* observer : column->GetObservers()) {
      auto* reader = dynamic_cast<CDataItem*>(observer);
      if (reader != nullptr && reader->GetType() == DT_EXPR && listed.insert(reader).second)
        readers.push_back(reader);
    }
  }
  for (CDataItem* reader : readers) {
    // Every name the text quotes, so that it is read as it was compiled.
    std::unordered_map<std::string, std::string> names;
    bool renamedSource = false;
    for (const TExprSource& src : reader->m_arrSources) {
      if (src.source == nullptr) continue;
      const auto it = oldNames.find(src.source);
      if (it != oldNames.end()) {
        names.emplace(*it->second, src.source->GetFullName());
        renamedSource = true;
      } else {
        const std::string name = src.source->GetFullName();
        names.emplace(name, name);
      }
    }
    if (renamedSource) reader->m_strExpression = CExprParser::RenameQuotedNames(reader->m_strExpression, names);
  }
}

// ---- copying into another group -------------------------------------------

void CDataTypeExpr::CopyValues(CDataItem* from, CDataItem* to) {
  CopyNumberValues(from, to);
  to->m_bLocked = TRUE;
  std::string text = from->m_strExpression;
  const CDataGroup* fromGroup = from->GetGroup();
  const CDataGroup* toGroup = to->GetGroup();
  if (toGroup != nullptr && toGroup != fromGroup) {
    // Names of columns of the copied column's own group become the names
    // of their copies in the target group ("Y" becomes "历史1:Y").
    for (const TExprSource& src : from->GetSources()) {
      if (src.source == nullptr || src.source->GetGroup() != fromGroup) continue;
      ReplaceAll(text, "\"" + src.source->GetFullName() + "\"",
                 "\"" + NameInGroup(src.source, toGroup) + "\"");
    }
  }
  to->m_strExpression = text;
  to->m_nExprKind = from->m_nExprKind;
}
