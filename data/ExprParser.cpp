#include "data/ExprParser.h"
#include "base/Utilities.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/MemPool.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/ColumnIndex.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "platform/afx/Format.h"

namespace {

constexpr double kMissing = 1e308;

// Engine error texts by condition. The engine numbers its conditions 0 to
// 18 as the system does; later conditions moved, so the texts are found by
// the engine's code through this table. Codes without a row of their own
// (conditions this engine added) take the generic parser error text.
struct TErrorText {
  int m_nEngineCode;
  const char* m_pszText;
};

const TErrorText kErrorTexts[] = {
    {mu::ecUNEXPECTED_OPERATOR, "意外的操作 \"$TOK$\" 发现错误位于 $POS$"},
    {mu::ecUNASSIGNABLE_TOKEN, "未定义的符号 \"$TOK$\" 发现错误位于 $POS$."},
    {mu::ecUNEXPECTED_EOF, "意外的公式结尾，错误位于 $POS$"},
    {mu::ecUNEXPECTED_ARG_SEP, "意外的逗号，错误位于 $POS$"},
    {mu::ecUNEXPECTED_ARG,
     "在没有函数的情况下函数的自变量被使用 (位于: $POS$)"},
    {mu::ecUNEXPECTED_VAL, "意外的数值 \"$TOK$\" 发现错误位于 $POS$"},
    {mu::ecUNEXPECTED_VAR, "意外的变量 \"$TOK$\" 发现错误位于 $POS$"},
    {mu::ecUNEXPECTED_PARENS, "意外的插入符 \"$TOK$\" 错误位于 $POS$"},
    {mu::ecUNEXPECTED_STR, "意外的字符串标记被发现位于 $POS$."},
    {mu::ecSTRING_EXPECTED, "用非字符串类型的自变量来调用字符串函数."},
    {mu::ecVAL_EXPECTED, "用非数值类型的自变量来调用数值函数."},
    {mu::ecMISSING_PARENS, "缺少插入符"},
    {mu::ecUNEXPECTED_FUN, "意外的函数 \"$TOK$\" 错误位于 $POS$"},
    {mu::ecUNTERMINATED_STRING, "非终止字符串开始位于 $POS$."},
    {mu::ecTOO_MANY_PARAMS, "该函数有过多的参数 \"$TOK$\" 在公式 $POS$ 处"},
    {mu::ecTOO_FEW_PARAMS, "该函数有过少的参数 \"$TOK$\" 在公式 $POS$ 处"},
    {mu::ecOPRT_TYPE_CONFLICT, "没有合适的重载对于操作 \"$TOK$\" 位于 $POS$."},
    {mu::ecSTR_RESULT, "函数的结果为一个字符串."},
    {mu::ecINVALID_NAME, "错误的 函数-, 变量- 或常量名."},
    {mu::ecBUILTIN_OVERLOAD, "二进制操作标识符与一个特定的操作相冲突."},
    {mu::ecINVALID_FUN_PTR, "指向回调函数的错误的指示器."},
    {mu::ecINVALID_VAR_PTR, "指向变量的错误的指示器."},
    {mu::ecNAME_CONFLICT, "冲突命名"},
    {mu::ecOPT_PRI, "在先前的操作过程中的错误的数值 (必须大于或等于零)."},
    {mu::ecDOMAIN_ERROR, "定义域错误"},
    {mu::ecDIV_BY_ZERO, "被零除"},
    {mu::ecGENERIC, "解析器错误."},
    {mu::ecINTERNAL_ERROR, "内部错误"},
};

const char* ErrorTemplate(int engineCode) {
  for (const TErrorText& row : kErrorTexts) {
    if (row.m_nEngineCode == engineCode) return row.m_pszText;
  }
  return "解析器错误.";
}

// Number of characters (UTF-8 code points) in the first `bytes` bytes.
int CharCount(const std::string& text, std::size_t bytes) {
  int n = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  if (bytes > text.size()) n += static_cast<int>(bytes - text.size());
  return n;
}

long long g_nQuotedNameBytes = 0;

// The first comma outside parentheses and quotes: where a second top-level
// result begins.
std::size_t TopLevelComma(const std::string& expr) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < expr.size(); ++i) {
    char c = expr[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// Walks the quoted names of a formula text from the left: at each double
// quote, the shortest stretch up to a later double quote that `match`
// accepts is taken, and the walk goes on after its closing quote. This is
// the leftmost-first, non-overlapping reading of "replace every quoted full
// name", found in one pass over the text instead of one search per column.
// The stretch up to the next quote is always tried; longer ones (names that
// hold a quote themselves) only across as many quotes as a name holds and
// with a length some name has, as told by shapes() (a TNameShapes, asked
// for at most once): a text of many quotes costs what it is long, whatever
// the length of the longest name.
template <class Shapes, class Match>
void ScanQuotedNames(const std::string& text, Shapes shapes, Match match) {
  std::vector<std::size_t> quotes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quotes.push_back(i);
  }
  const TNameShapes* known = nullptr;
  std::size_t copied = 0;
  for (std::size_t a = 0; a + 1 < quotes.size(); ++a) {
    const std::size_t open = quotes[a];
    if (open < copied) continue;
    const auto stretch = [&](std::size_t b) {
      g_nQuotedNameBytes += static_cast<long long>(quotes[b] - open - 1);
      return std::string_view(text).substr(open + 1, quotes[b] - open - 1);
    };
    if (match(open, stretch(a + 1))) {
      copied = quotes[a + 1] + 1;
      continue;
    }
    if (known == nullptr) known = &shapes();
    for (std::size_t b = a + 2; b < quotes.size() && b - a - 1 <= known->m_nMaxQuotes; ++b) {
      const std::size_t length = quotes[b] - open - 1;
      if (length >= known->m_lengths.size()) break;
      if (known->m_lengths[length] && match(open, stretch(b))) {
        copied = quotes[b] + 1;
        break;
      }
    }
  }
}

long long g_nItemVarsDefined = 0;

// The system's functions. Those the engine also knows compute the same
// values as the engine's own callbacks; log, if and power are the system's.
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
double Tan(double v) { return std::tan(v); }
double ASin(double v) { return std::asin(v); }
double ACos(double v) { return std::acos(v); }
double ATan(double v) { return std::atan(v); }
double Sinh(double v) { return std::sinh(v); }
double Cosh(double v) { return std::cosh(v); }
double Tanh(double v) { return std::tanh(v); }
double ASinh(double v) { return std::asinh(v); }
double ACosh(double v) { return std::acosh(v); }
double ATanh(double v) { return std::atanh(v); }
double Log2(double v) { return std::log2(v); }
double Log10(double v) { return std::log10(v); }
double Ln(double v) { return std::log(v); }
double Exp(double v) { return std::exp(v); }
double Sqrt(double v) { return std::sqrt(v); }
double Sign(double v) { return (v < 0) ? -1.0 : (v > 0) ? 1.0 : 0.0; }
double Rint(double v) { return std::floor(v + 0.5); }
double Abs(double v) { return std::fabs(v); }
double If(double condition, double whenTrue, double whenFalse) {
  return condition != 0.0 ? whenTrue : whenFalse;
}
double UnaryMinus(double v) { return -v; }

[[noreturn]] void TooFewArguments(const char* name) {
  throw mu::ParserError(std::string("too few arguments for function ") +
                        name + ".");
}

double Sum(const double* args, int n) {
  if (n == 0) TooFewArguments("sum");
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += args[i];
  return sum;
}
double Avg(const double* args, int n) {
  if (n == 0) TooFewArguments("avg");
  return Sum(args, n) / n;
}
double Min(const double* args, int n) {
  if (n == 0) TooFewArguments("min");
  double v = args[0];
  for (int i = 1; i < n; ++i) v = std::min(v, args[i]);
  return v;
}
double Max(const double* args, int n) {
  if (n == 0) TooFewArguments("max");
  double v = args[0];
  for (int i = 1; i < n; ++i) v = std::max(v, args[i]);
  return v;
}

struct TFunDesc {
  const char* m_pszName;
  const char* m_pszChinese;
  const char* m_pszEnglish;
};

const TFunDesc kFunDescs[] = {
    {"sin", "正弦", "sine"},
    {"cos", "余弦", "cosine"},
    {"tan", "正切", "tangent"},
    {"asin", "反正弦", "arc sine"},
    {"acos", "反余弦", "arc cosine"},
    {"atan", "反正切", "arc tangent "},
    {"sinh", "双曲正弦", "hyperbolic sine"},
    {"cosh", "双曲余弦", "hyperbolic cosine"},
    {"tanh", "双曲正切", "hyperbolic tangent"},
    {"asinh", "反双曲正弦", "arc-hyperbolic sine"},
    {"acosh", "反双曲余弦", "arc-hyperbolic cosine"},
    {"atanh", "反双曲正切", "arc-hyperbolic tangent"},
    {"log2", "以2为底数的对数", "logarithmic"},
    {"log10", "以10为底数的对数", "logarithmic"},
    {"log", "以10为底数的对数", "logarithmic"},
    {"ln", "自然对数", "natural logarithms"},
    {"power", "幂", "power"},
    {"exp", "LN函数的反函数", "inverse function of ln"},
    {"sqrt", "平方根", "square root"},
    {"sign", "确定是整数、负数还是零", "<0,==0,>0"},
    {"rint", "四舍五入", "rounded to"},
    {"abs", "绝对值", "absolute value"},
    {"if", "条件表达式", "condition expression"},
    {"sum", "求和", "summing"},
    {"avg", "求平均值", "average"},
    {"min", "最小值", "minimum"},
    {"max", "最大值", "maximum"},
    {"derivate", "导数", "derivate"},
};

}  // namespace

double* AllocVarCell() {
  double* cell = static_cast<double*>(PoolAlloc(sizeof(double), __LINE__));
  *cell = 0.0;
  return cell;
}

void FreeVarCell(double* cell) { PoolFree(cell); }

void WriteFormulaLog(const std::string& text) {
  theSyslog.WriteLog(1, TRUE, "%s\n", text.c_str());
}

CExprParser::CExprParser() {
  // The engine's constructor ran its own set-up; replace it with the
  // system's, in the order character sets, functions, constants, operators.
  // (The engine's numeric literal recogniser is installed by its
  // constructor.)
  InitCharSets();
  InitFun();
  InitConst();
  InitOprt();
}

CExprParser::~CExprParser() { ForgetVariables(); }

void CExprParser::InitCharSets() {
  DefineNameChars(
      "@0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  DefineOprtChars(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*^/?<>=#!$%&|~'_");
  DefineInfixOprtChars("/+-*^?<>=#!$%&|~'_");
}

void CExprParser::InitFun() {
  // The engine predefines functions of its own (atan2 among them) and a
  // natural log; the list must be the system's.
  ClearFun();
  DefineFun("sin", Sin);
  DefineFun("cos", Cos);
  DefineFun("tan", Tan);
  DefineFun("asin", ASin);
  DefineFun("acos", ACos);
  DefineFun("atan", ATan);
  DefineFun("sinh", Sinh);
  DefineFun("cosh", Cosh);
  DefineFun("tanh", Tanh);
  DefineFun("asinh", ASinh);
  DefineFun("acosh", ACosh);
  DefineFun("atanh", ATanh);
  DefineFun("log2", Log2);
  DefineFun("log10", Log10);
  DefineFun("log", Log10);
  DefineFun("ln", Ln);
  DefineFun("power", Power, true);
  DefineFun("exp", Exp);
  DefineFun("sqrt", Sqrt);
  DefineFun("sign", Sign);
  DefineFun("rint", Rint);
  DefineFun("abs", Abs);
  DefineFun("if", If);
  DefineFun("sum", Sum);
  DefineFun("avg", Avg);
  DefineFun("min", Min);
  DefineFun("max", Max);
  DefineFun("derivate", Derivate, true);

  m_funDesc.clear();
  const bool english = IsInterfaceEnglish();
  for (const TFunDesc& d : kFunDescs) {
    SetFunDesc(d.m_pszName, english ? d.m_pszEnglish : d.m_pszChinese);
  }
}

void CExprParser::InitConst() {
  ClearConst();
  DefineConst("_PI", 3.141592653589793);
  DefineConst("_E", 2.718281828459045);
}

void CExprParser::InitOprt() {
  // Unary minus binds below the power operator ("-x^2" is -(x^2)) and above
  // multiplication ("2*-x" works): the engine's infix precedence does that.
  ClearInfixOprt();
  ClearPostfixOprt();
  DefineInfixOprt("-", UnaryMinus, mu::prINFIX, true);
}

double CExprParser::Power(double base, double exponent) {
  return std::pow(base, exponent);
}

double CExprParser::Derivate(double y, double /*x*/) { return y; }

void CExprParser::EnableVarFactory(BOOL enable) {
  m_bVarFactory = enable;
  if (enable) {
    SetVarFactory(&CExprParser::VarFactory, this);
  } else {
    SetVarFactory(nullptr, nullptr);
  }
}

double* CExprParser::VarFactory(const char* /*name*/, void* userData) {
  auto* self = static_cast<CExprParser*>(userData);
  double* cell = AllocVarCell();
  self->m_factoryCells.push_back(cell);
  return cell;
}

void CExprParser::FreeFactoryCells() {
  for (double* cell : m_factoryCells) FreeVarCell(cell);
  m_factoryCells.clear();
}

void CExprParser::ClearItemVars() {
  for (auto& entry : m_itemVars) delete entry.second;
  m_itemVars.clear();
  ClearVar();
}

void CExprParser::ForgetVariables() {
  ClearItemVars();
  FreeFactoryCells();
  m_bParsed = FALSE;
}

void CExprParser::SetFunDesc(const std::string& name,
                             const std::string& text) {
  m_funDesc[name] = text;
}

std::string CExprParser::GetFunDesc(const std::string& name) const {
  auto it = m_funDesc.find(name);
  return it == m_funDesc.end() ? std::string() : it->second;
}

std::string CExprParser::ItemVarName(const CDataItem* item) {
  return FormatString("@%016" PRIX64,
                      static_cast<std::uint64_t>(
                          reinterpret_cast<std::uintptr_t>(item)));
}

CDataItem* CExprParser::ItemFromVarName(const std::string& name) {
  if (name.size() != kItemVarNameLength || name[0] != '@') return nullptr;
  std::uint64_t address = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return nullptr;
    }
    address = (address << 4) | static_cast<std::uint64_t>(digit);
  }
  return reinterpret_cast<CDataItem*>(static_cast<std::uintptr_t>(address));
}

CExprParser::TItemVar* CExprParser::DefineItemVar(
    CDataItem* item, const std::string& fullName) {
  std::string name = ItemVarName(item);
  auto it = m_itemVars.find(name);
  TItemVar* entry;
  if (it != m_itemVars.end()) {
    entry = it->second;
  } else {
    entry = new TItemVar;
    entry->m_strName = name;
    entry->m_pItem = item;
    m_itemVars[name] = entry;
  }
  entry->m_strFullName = fullName;
  entry->m_dValue = 0.0;
  DefineVar(name, &entry->m_dValue);
  ++g_nItemVarsDefined;
  return entry;
}

long long CExprParser::GetItemVarDefineCount() { return g_nItemVarsDefined; }
long long CExprParser::GetQuotedNameBytes() { return g_nQuotedNameBytes; }

BOOL CExprParser::DefineNamedItemVars(const std::string& text, CDataItem* except) {
  ClearItemVars();
  // While a document's formulas compile, the data manager's index finds the
  // names; otherwise the groups are walked.
  const CColumnIndex* index = theDataManager.GetColumnIndex();
  const std::vector<CDataGroup*> groups = theDataManager.GetGroups();
  // The shapes of the full names, needed only for a stretch that is no
  // name up to its next quote.
  TNameShapes shapes;
  auto nameShapes = [&]() -> const TNameShapes& {
    if (index != nullptr) return index->GetNameShapes();
    for (const CDataGroup* group : groups) {
      const std::string prefix = group->IsLiveGroup() ? std::string() : group->GetName() + ":";
      CountColumnVisits(group->GetItemCount());
      for (int i = 0; i < group->GetItemCount(); ++i) shapes.Add(prefix + group->GetItem(i)->GetSymbol());
    }
    return shapes;
  };
  // The column with that full name (the first in group order), except the
  // given one.
  auto find = [&](std::string_view name) -> CDataItem* {
    if (index != nullptr) return index->Find(name, except);
    for (CDataGroup* group : groups) {
      std::string_view symbol = name;
      if (!group->IsLiveGroup()) {
        const std::string& groupName = group->GetName();
        if (name.size() <= groupName.size() || name.substr(0, groupName.size()) != groupName ||
            name[groupName.size()] != ':') {
          continue;
        }
        symbol = name.substr(groupName.size() + 1);
      }
      for (int i = 0; i < group->GetItemCount(); ++i) {
        CountColumnVisits(1);
        CDataItem* item = group->GetItem(i);
        if (item != except && item->GetSymbol() == symbol) return item;
      }
    }
    return nullptr;
  };
  // A text may quote one name many times: each is looked up once.
  std::unordered_map<std::string, CDataItem*> seen;
  ScanQuotedNames(TrimText(text), nameShapes, [&](std::size_t, std::string_view name) {
    auto it = seen.find(std::string(name));
    if (it == seen.end()) it = seen.emplace(std::string(name), find(name)).first;
    CDataItem* item = it->second;
    if (item == nullptr) return false;
    if (m_itemVars.find(ItemVarName(item)) == m_itemVars.end()) {
      DefineItemVar(item, item->GetFullName());
    }
    return true;
  });
  return TRUE;
}

BOOL CExprParser::DefineItemVars(CDataItem* except) {
  ClearItemVars();
  for (CDataGroup* group : theDataManager.GetGroups()) {
    for (CDataItem* item : group->GetItems()) {
      if (item != except) DefineItemVar(item, item->GetFullName());
    }
  }
  return TRUE;
}

BOOL CExprParser::DefineVariable(const std::string& name, double* cell,
                                 std::string* error) {
  try {
    DefineVar(name, cell);
    return TRUE;
  } catch (const mu::ParserError& e) {
    if (error) *error = ErrorMessage(e.GetCode(), e.GetToken(), e.GetPos());
    return FALSE;
  }
}

std::string CExprParser::ErrorMessage(int engineCode, const std::string& token,
                                      int pos) {
  // The engine's limit is of its own text, the user's of characters: both
  // are told as the formula's limit.
  if (engineCode == mu::ecEXPRESSION_TOO_LONG) return FormatString(LoadStr(IDS_FORMULA_TOO_LONG).c_str(), kMaxFormulaChars);
  std::string text = ErrorTemplate(engineCode);
  // The engine pads the expression with a blank, which can end a token.
  std::string tok = token;
  while (!tok.empty() && (tok.back() == ' ' || tok.back() == '\t')) {
    tok.pop_back();
  }
  ReplaceAll(text, "$TOK$", tok);
  ReplaceAll(text, "$POS$", FormatString("%d", pos));
  return text;
}

std::string CExprParser::RenameQuotedNames(const std::string& text,
                                           const std::unordered_map<std::string, std::string>& names) {
  TNameShapes shapes;
  for (const auto& kv : names) shapes.Add(kv.first);
  std::string out;
  std::size_t copied = 0;
  ScanQuotedNames(text, [&]() -> const TNameShapes& { return shapes; },
                  [&](std::size_t pos, std::string_view name) {
                    const auto it = names.find(std::string(name));
                    if (it == names.end()) return false;
                    out.append(text, copied, pos - copied);
                    out += '"';
                    out += it->second;
                    out += '"';
                    copied = pos + name.size() + 2;
                    return true;
                  });
  out.append(text, copied, std::string::npos);
  return out;
}

BOOL CExprParser::SetItemExpr(const std::string& text, std::string* error) {
  if (text.empty()) {
    if (error) *error = LoadStr(IDS_EXPR_EMPTY);
    m_bParsed = FALSE;
    return FALSE;
  }
  std::string trimmed = TrimText(text);
  if (trimmed.empty()) {
    if (error) *error = LoadStr(IDS_EXPR_BLANK);
    m_bParsed = FALSE;
    return FALSE;
  }
  if (CharCount(trimmed, trimmed.size()) > kMaxFormulaChars) {
    m_nErrorCode = mu::ecEXPRESSION_TOO_LONG;
    m_bParsed = FALSE;
    if (error) {
      *error = FormatString(LoadStr(IDS_BAD_EXPRESSION).c_str(), ErrorMessage(m_nErrorCode, "", 0).c_str(),
                            m_nErrorCode);
    }
    return FALSE;
  }

  // Every quoted full name of a column entry becomes its variable name.
  // The replacements are remembered so that error texts can speak of the
  // user's names and positions again.
  struct TFound {
    std::size_t m_nPos;
    std::size_t m_nLen;
    const TItemVar* m_pEntry;
  };
  std::unordered_map<std::string_view, const TItemVar*> byFullName;
  TNameShapes shapes;
  for (const auto& kv : m_itemVars) {
    const std::string& name = kv.second->m_strFullName;
    byFullName.emplace(name, kv.second);
    shapes.Add(name);
  }
  std::vector<TFound> found;
  if (!byFullName.empty()) {
    auto nameShapes = [&]() -> const TNameShapes& { return shapes; };
    ScanQuotedNames(trimmed, nameShapes, [&](std::size_t pos, std::string_view name) {
      auto it = byFullName.find(name);
      if (it == byFullName.end()) return false;
      found.push_back({pos, name.size() + 2, it->second});
      return true;
    });
  }

  std::string expr;
  std::vector<TReplacement> replacements;
  std::size_t copied = 0;
  for (const TFound& f : found) {
    expr.append(trimmed, copied, f.m_nPos - copied);
    replacements.push_back(
        {f.m_nPos, f.m_nLen, expr.size(), f.m_pEntry->m_strName});
    expr += f.m_pEntry->m_strName;
    copied = f.m_nPos + f.m_nLen;
  }
  expr.append(trimmed, copied, std::string::npos);

  return ParseConverted(expr, trimmed, replacements, error);
}

BOOL CExprParser::ParseExpr(const std::string& expr, std::string* error) {
  return ParseConverted(expr, expr, {}, error);
}

BOOL CExprParser::ParseConverted(const std::string& expr,
                                 const std::string& original,
                                 const std::vector<TReplacement>& replacements,
                                 std::string* error) {
  // A position in the engine's text, as a character position in the
  // user's text.
  auto originalPos = [&](int pos) {
    if (pos < 0) return pos;
    std::size_t p = static_cast<std::size_t>(pos);
    std::ptrdiff_t delta = 0;  // user's bytes minus engine's bytes before p
    for (const TReplacement& r : replacements) {
      if (p < r.m_nExprPos) break;
      if (p < r.m_nExprPos + r.m_strVar.size()) {
        return CharCount(original, r.m_nOrigPos);
      }
      delta += static_cast<std::ptrdiff_t>(r.m_nOrigLen) -
               static_cast<std::ptrdiff_t>(r.m_strVar.size());
    }
    std::ptrdiff_t o = static_cast<std::ptrdiff_t>(p) + delta;
    return CharCount(original, static_cast<std::size_t>(std::max<std::ptrdiff_t>(o, 0)));
  };
  auto fail = [&](int code, const std::string& token, int pos) {
    m_nErrorCode = code;
    m_bParsed = FALSE;
    if (error) {
      std::string reason = ErrorMessage(code, token, originalPos(pos));
      for (const TReplacement& r : replacements) {
        ReplaceAll(reason, r.m_strVar, original.substr(r.m_nOrigPos, r.m_nOrigLen));
      }
      *error = FormatString(LoadStr(IDS_BAD_EXPRESSION).c_str(), reason.c_str(), code);
    }
    return FALSE;
  };

  try {
    SetExpr(expr);
    Eval();
    // The engine takes "1,5" as two results and answers the last one; a
    // decimal comma must not give a silently wrong value.
    if (GetNumResults() > 1) {
      std::size_t comma = TopLevelComma(expr);
      return fail(mu::ecUNEXPECTED_ARG_SEP, ",",
                  comma == std::string::npos ? 0 : static_cast<int>(comma));
    }
  } catch (const mu::ParserError& e) {
    return fail(e.GetCode(), e.GetToken(), e.GetPos());
  }
  m_nErrorCode = -1;
  m_bParsed = TRUE;
  return TRUE;
}

BOOL CExprParser::GetUsedItems(std::vector<TExprSource>* sources) {
  const mu::varmap_type* used = nullptr;
  try {
    used = &GetUsedVar();
  } catch (const mu::ParserError&) {
    return FALSE;
  }
  for (const auto& kv : *used) {
    TExprSource source;
    source.name = kv.first;
    source.cell = kv.second;
    // The address in the name is trusted only for a column the data
    // manager holds.
    source.source = theDataManager.FindItemByVarName(kv.first);
    auto it = std::find(m_factoryCells.begin(), m_factoryCells.end(),
                        kv.second);
    if (it != m_factoryCells.end()) m_factoryCells.erase(it);
    sources->push_back(source);
  }
  return TRUE;
}

namespace {

// One operation of the engine's compiled code as EvaluateColumns runs it:
// the code, the slot it leaves its value in, and what it reads.
struct TColumnOp {
  mu::ECmdCode cmd;
  int slot;       // stack position written (the engine's sidx after it)
  int input = -1; // variable: index into the inputs
  int argc = 0;   // function: arguments (negative: any number)
  double data = 0, data2 = 0;
  mu::generic_callable_type callback{};
};

// A function of fixed arguments over n rows: the arguments are the slots
// from `args[0]` on, the value goes to args[0] (as the engine's stack
// keeps it).
template <std::size_t... I>
void CallColumnCallback(const mu::generic_callable_type& callback, double* const* args, int n,
                        std::index_sequence<I...>) {
  double* out = args[0];
  for (int i = 0; i < n; ++i) out[i] = callback.call_fun<sizeof...(I)>(args[I][i]...);
}

template <std::size_t N>
void CallColumnCallbackN(const mu::generic_callable_type& callback, double* const* args, int n) {
  CallColumnCallback(callback, args, n, std::make_index_sequence<N>());
}

// Rows per block: the engine's stack for a block stays in the first-level
// cache (a slot is 2 KB).
constexpr int kColumnBlock = 256;

}  // namespace

BOOL CExprParser::EvaluateColumns(const std::vector<double*>& cells,
                                  const std::vector<const double*>& inputs, int rows,
                                  double* results) const {
  if (!m_bParsed || cells.size() != inputs.size()) return FALSE;
  if (rows <= 0) return TRUE;
  try {
    // A parse the engine has not turned into code yet (it compiles at its
    // next evaluation): compile it the same way.
    if (GetByteCode().GetSize() == 0) Eval();
    const mu::ParserByteCode& code = GetByteCode();
    if (code.GetSize() == 0) return FALSE;
    const mu::SToken* tokens = code.GetBase();

    // The code as operations on stack slots, checked once: the stack
    // positions as the engine moves them, every variable one of the cells.
    std::vector<TColumnOp> ops;
    int sidx = 0;
    int maxSlot = 0;
    for (const mu::SToken* tok = tokens; tok->Cmd != mu::cmEND; ++tok) {
      if (static_cast<std::size_t>(tok - tokens) >= code.GetSize()) return FALSE;
      TColumnOp op{tok->Cmd, 0};
      switch (tok->Cmd) {
        case mu::cmLE: case mu::cmGE: case mu::cmNEQ: case mu::cmEQ: case mu::cmLT:
        case mu::cmGT: case mu::cmADD: case mu::cmSUB: case mu::cmMUL: case mu::cmDIV:
        case mu::cmPOW: case mu::cmLAND: case mu::cmLOR:
          --sidx;
          break;
        case mu::cmVAL:
          ++sidx;
          op.data2 = tok->Val.data2;
          break;
        case mu::cmVAR: case mu::cmVARPOW2: case mu::cmVARPOW3: case mu::cmVARPOW4:
        case mu::cmVARMUL: {
          ++sidx;
          const auto it = std::find(cells.begin(), cells.end(), tok->Val.ptr);
          if (it == cells.end()) return FALSE;
          op.input = static_cast<int>(it - cells.begin());
          op.data = tok->Val.data;
          op.data2 = tok->Val.data2;
          break;
        }
        case mu::cmFUNC:
          op.argc = tok->Fun.argc;
          op.callback = tok->Fun.cb;
          if (op.argc > 10) return FALSE;
          if (op.argc == 0) {
            ++sidx;
          } else if (op.argc > 0) {
            sidx -= op.argc - 1;
          } else {
            sidx -= -op.argc - 1;
            if (sidx <= 0) return FALSE;  // the engine refuses it at run time
          }
          break;
        default:
          return FALSE;  // conditional jumps, assignments, string and bulk functions
      }
      if (sidx < 1) return FALSE;
      op.slot = sidx;
      maxSlot = std::max(maxSlot, sidx);
      ops.push_back(op);
    }
    const int resultSlot = GetNumResults();
    if (resultSlot < 1 || resultSlot > maxSlot) return FALSE;

    std::vector<double> stack(static_cast<std::size_t>(maxSlot + 1) * kColumnBlock);
    auto slot = [&](int s) { return stack.data() + static_cast<std::size_t>(s) * kColumnBlock; };
    std::vector<double> multiArgs;
    for (int row0 = 0; row0 < rows; row0 += kColumnBlock) {
      const int n = std::min(kColumnBlock, rows - row0);
      for (const TColumnOp& op : ops) {
        double* a = slot(op.slot);
        const double* b = a + kColumnBlock;  // the operand above, for binary operators
        const double* in = op.input >= 0 ? inputs[static_cast<std::size_t>(op.input)] + row0 : nullptr;
        // Each case is the engine's own expression for one row.
        switch (op.cmd) {
          case mu::cmLE: for (int i = 0; i < n; ++i) a[i] = a[i] <= b[i]; break;
          case mu::cmGE: for (int i = 0; i < n; ++i) a[i] = a[i] >= b[i]; break;
          case mu::cmNEQ: for (int i = 0; i < n; ++i) a[i] = a[i] != b[i]; break;
          case mu::cmEQ: for (int i = 0; i < n; ++i) a[i] = a[i] == b[i]; break;
          case mu::cmLT: for (int i = 0; i < n; ++i) a[i] = a[i] < b[i]; break;
          case mu::cmGT: for (int i = 0; i < n; ++i) a[i] = a[i] > b[i]; break;
          case mu::cmADD: for (int i = 0; i < n; ++i) a[i] += b[i]; break;
          case mu::cmSUB: for (int i = 0; i < n; ++i) a[i] -= b[i]; break;
          case mu::cmMUL: for (int i = 0; i < n; ++i) a[i] *= b[i]; break;
          case mu::cmDIV: for (int i = 0; i < n; ++i) a[i] /= b[i]; break;
          case mu::cmPOW: for (int i = 0; i < n; ++i) a[i] = mu::MathImpl<double>::Pow(a[i], b[i]); break;
          case mu::cmLAND: for (int i = 0; i < n; ++i) a[i] = a[i] && b[i]; break;
          case mu::cmLOR: for (int i = 0; i < n; ++i) a[i] = a[i] || b[i]; break;
          case mu::cmVAL: std::fill(a, a + n, op.data2); break;
          case mu::cmVAR: std::copy(in, in + n, a); break;
          case mu::cmVARPOW2:
            for (int i = 0; i < n; ++i) { const double v = in[i]; a[i] = v * v; }
            break;
          case mu::cmVARPOW3:
            for (int i = 0; i < n; ++i) { const double v = in[i]; a[i] = v * v * v; }
            break;
          case mu::cmVARPOW4:
            for (int i = 0; i < n; ++i) { const double v = in[i]; a[i] = v * v * v * v; }
            break;
          case mu::cmVARMUL:
            for (int i = 0; i < n; ++i) a[i] = in[i] * op.data + op.data2;
            break;
          case mu::cmFUNC: {
            if (op.argc < 0) {
              const int argc = -op.argc;
              multiArgs.resize(static_cast<std::size_t>(argc));
              for (int i = 0; i < n; ++i) {
                for (int k = 0; k < argc; ++k) multiArgs[static_cast<std::size_t>(k)] = a[k * kColumnBlock + i];
                a[i] = op.callback.call_multfun(multiArgs.data(), argc);
              }
              break;
            }
            double* args[10];
            for (int k = 0; k < op.argc; ++k) args[k] = a + k * kColumnBlock;
            switch (op.argc) {
              case 0: for (int i = 0; i < n; ++i) a[i] = op.callback.call_fun<0>(); break;
              case 1: CallColumnCallbackN<1>(op.callback, args, n); break;
              case 2: CallColumnCallbackN<2>(op.callback, args, n); break;
              case 3: CallColumnCallbackN<3>(op.callback, args, n); break;
              case 4: CallColumnCallbackN<4>(op.callback, args, n); break;
              case 5: CallColumnCallbackN<5>(op.callback, args, n); break;
              case 6: CallColumnCallbackN<6>(op.callback, args, n); break;
              case 7: CallColumnCallbackN<7>(op.callback, args, n); break;
              case 8: CallColumnCallbackN<8>(op.callback, args, n); break;
              case 9: CallColumnCallbackN<9>(op.callback, args, n); break;
              case 10: CallColumnCallbackN<10>(op.callback, args, n); break;
              default: return FALSE;
            }
            break;
          }
          default:
            return FALSE;
        }
      }
      std::copy(slot(resultSlot), slot(resultSlot) + n, results + row0);
    }
  } catch (const mu::ParserError&) {
    return FALSE;
  }
  return TRUE;
}

double CExprParser::Evaluate(std::string* error) const {
  try {
    double v = Eval();
    return std::isfinite(v) ? v : kMissing;
  } catch (const mu::ParserError& e) {
    if (error) *error = ErrorMessage(e.GetCode(), e.GetToken(), e.GetPos());
    return kMissing;
  }
}

std::vector<std::pair<std::string, std::string>>
CExprParser::GetFunctionMenuTexts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  const std::string param = LoadStr(IDS_EXPR_ARGUMENT);
  for (const auto& kv : GetFunDef()) {
    std::string args;
    int argc = kv.second.GetArgc();
    if (argc < 0) {
      args = "...";
    } else {
      for (int i = 1; i <= argc; ++i) {
        if (i > 1) args += ",";
        args += param + FormatString("%d", i);
      }
    }
    texts.emplace_back(kv.first,
                       kv.first + "(" + args + ")\t" + GetFunDesc(kv.first));
  }
  return texts;
}
