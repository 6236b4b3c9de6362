// The formula parser: the system's functions, constants and operator
// precedence, its error texts, column names in quotes, the function menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"
#include "data/ExprParser.h"

using namespace formulatest;

namespace {

// ---- a formula column over a live column X = [2], row 0 -------------------

struct TRow0Case {
  const char* m_pszName;
  const char* m_pszFormula;
  double m_dExpected;  // 1e308: the row is missing
};

void PrintTo(const TRow0Case& c, std::ostream* os) { *os << c.m_pszFormula; }

class FormulaRow0 : public FormulaTest,
                    public ::testing::WithParamInterface<TRow0Case> {};

TEST_P(FormulaRow0, ComputesRowZero) {
  AddColumn(Live(), "X", {2.0});
  std::string error;
  BOOL ok = FALSE;
  CDataItem* f = AddFormula(Live(), "F", GetParam().m_pszFormula, &error, &ok);
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(f->GetCount(), 1);
  const double expected = GetParam().m_dExpected;
  if (expected == M) {
    EXPECT_EQ(f->GetValue(0), M);
  } else {
    EXPECT_NEAR(f->GetValue(0), expected, std::fabs(expected) * 1e-15);
  }
}

const TRow0Case kRow0Cases[] = {
    // Unary minus binds below the power and above multiplication.
    {"MinusBelowPower", "-\"X\"^2", -4.0},
    {"MinusAfterTimes", "2*-\"X\"+1", -3.0},
    {"PowerOfNegated", "(-\"X\")^2", 4.0},
    {"PowerRightAssoc", "\"X\"^3^0", 2.0},
    // log is base 10, as log10; ln is natural.
    {"LogBase10", "log(50*\"X\")", 2.0},
    {"Log10", "log10(\"X\"*5000)", 4.0},
    {"Log2", "log2(\"X\"*4)", 3.0},
    {"Ln", "ln(_E^\"X\")", 2.0},
    {"IfTrue", "if(\"X\">1,10,20)", 10.0},
    {"IfFalse", "if(\"X\"<1,10,20)", 20.0},
    {"RintHalfUp", "rint(\"X\"+0.5)", 3.0},
    {"RintNegative", "rint(-\"X\"-0.5)", -2.0},
    {"Power", "power(\"X\",10)", 1024.0},
    {"Pi", "_PI*\"X\"", 6.283185307179586},
    {"Sign", "sign(-\"X\")", -1.0},
    {"SumAvg", "sum(\"X\",1,3)+avg(\"X\",4)", 9.0},
    {"MinMax", "min(\"X\",5)*max(\"X\",-1)", 4.0},
    // Results that are no number are missing values.
    {"DivisionByZero", "1/(\"X\"-2)", M},
    {"SqrtOfNegative", "sqrt(-\"X\")", M},
    {"LogOfZero", "ln(\"X\"-2)", M},
};

INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaRow0, ::testing::ValuesIn(kRow0Cases),
    [](const ::testing::TestParamInfo<TRow0Case>& info) {
      return std::string(info.param.m_pszName);
    });

// ---- refused formulas: the user's message ----------------------------------

struct TRefusedCase {
  const char* m_pszName;
  const char* m_pszFormula;
  const char* m_pszError;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) { *os << c.m_pszFormula; }

class FormulaRefused : public FormulaTest,
                       public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(FormulaRefused, GivesTheMessageAndKeepsThePreviousFormula) {
  AddColumn(Live(), "X", {2.0, 3.0});
  AddColumn(Live(), "Y", {5.0, 7.0});
  BOOL ok = FALSE;
  CDataItem* f = AddFormula(Live(), "F", "\"X\"*10", nullptr, &ok);
  ASSERT_TRUE(ok);

  std::string error;
  EXPECT_FALSE(SetFormula(f, GetParam().m_pszFormula, &error));
  EXPECT_EQ(error, GetParam().m_pszError);
  EXPECT_EQ(f->GetExpression(), "\"X\"*10");
  EXPECT_EQ(Values(f), (std::vector<double>{20.0, 30.0}));
  // Still bound: an edit of X still reaches it.
  Live()->FindItemBySymbol("X")->SetValue(1, 4.0);
  EXPECT_EQ(f->GetValue(1), 40.0);
}

const TRefusedCase kRefusedCases[] = {
    {"UndefinedName", "2*foo",
     "表达式不正确，原因：未定义的符号 \"foo\" 发现错误位于 2.，错误代码：1"},
    // Positions count characters of the user's text, not of the engine's.
    {"UndefinedAfterColumn", "\"X\"*foo",
     "表达式不正确，原因：未定义的符号 \"foo\" 发现错误位于 4.，错误代码：1"},
    {"Empty", "", "表达为空"},
    {"Blanks", "   ", "表达不能只有空格！"},
    // A decimal comma: the engine would answer 5.
    {"TopLevelComma", "1,5",
     "表达式不正确，原因：意外的逗号，错误位于 1，错误代码：3"},
    {"TopLevelCommaAfterColumn", "\"X\",5",
     "表达式不正确，原因：意外的逗号，错误位于 3，错误代码：3"},
    {"CommaInParentheses", "(1,5)",
     "表达式不正确，原因：在没有函数的情况下函数的自变量被使用 (位于: 5)，"
     "错误代码：4"},
    // A column's variable name in the engine's message is the quoted name
    // again.
    {"UnexpectedColumn", "\"X\" \"Y\"",
     "表达式不正确，原因：意外的变量 \"\"Y\"\" 发现错误位于 4，错误代码：6"},
    {"UnexpectedEnd", "\"X\"+",
     "表达式不正确，原因：意外的公式结尾，错误位于 5，错误代码：2"},
    {"TooFewArguments", "power(\"X\")",
     "表达式不正确，原因：该函数有过少的参数 \"power\" 在公式 9 处，"
     "错误代码：15"},
    {"UnaryPlus", "+\"X\"",
     "表达式不正确，原因：意外的操作 \"+\" 发现错误位于 0，错误代码：0"},
    {"NotTheSystemsFunction", "atan2(\"X\",1)",
     "表达式不正确，原因：未定义的符号 \"atan2\" 发现错误位于 0.，错误代码：1"},
    // derivate is only the bare call.
    {"DerivativeInsideExpression", "2*derivate(\"Y\",\"X\")",
     "导数只能单独使用：公式应为 derivate(\"被求导的列\",\"自变量列\")，"
     "两个参数为两个不同的数据列。"},
    {"DerivativePlusConstant", "derivate(\"Y\",\"X\")+1",
     "导数只能单独使用：公式应为 derivate(\"被求导的列\",\"自变量列\")，"
     "两个参数为两个不同的数据列。"},
    {"DerivativeOfOneColumn", "derivate(\"Y\",\"Y\")",
     "导数只能单独使用：公式应为 derivate(\"被求导的列\",\"自变量列\")，"
     "两个参数为两个不同的数据列。"},
    {"DerivativeOfExpression", "derivate(\"Y\"*2,\"X\")",
     "导数只能单独使用：公式应为 derivate(\"被求导的列\",\"自变量列\")，"
     "两个参数为两个不同的数据列。"},
    {"DerivativeOfConstant", "derivate(3,\"X\")",
     "导数只能单独使用：公式应为 derivate(\"被求导的列\",\"自变量列\")，"
     "两个参数为两个不同的数据列。"},
    {"OwnName", "\"F\"+1", "公式用到的数据列 \"F\" 依赖于本列，不能循环计算。"},
};

INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaRefused, ::testing::ValuesIn(kRefusedCases),
    [](const ::testing::TestParamInfo<TRefusedCase>& info) {
      return std::string(info.param.m_pszName);
    });

// ---- the parser alone -------------------------------------------------------

double Eval(const std::string& text) {
  CExprParser parser;
  std::string error;
  EXPECT_TRUE(parser.SetItemExpr(text, &error)) << error;
  return parser.Evaluate();
}

TEST(ExprParser, ConstantsAndSystemFunctions) {
  EXPECT_EQ(Eval("2*_PI"), 6.283185307179586);
  EXPECT_EQ(Eval("_E"), 2.718281828459045);
  EXPECT_EQ(Eval("power(2,10)"), 1024.0);
  EXPECT_EQ(Eval("derivate(3,4)"), 3.0);
  EXPECT_EQ(Eval("log(1000)"), 3.0);
  EXPECT_EQ(Eval("  -2^2  "), -4.0);
}

TEST(ExprParser, PlainVariablesAreReadAtEachEvaluation) {
  CExprParser parser;
  double x = 0.0;
  ASSERT_TRUE(parser.DefineVariable("x", &x));
  std::string error;
  ASSERT_TRUE(parser.SetItemExpr("1.0/power(x,2.000000)", &error)) << error;
  x = 2.0;
  EXPECT_EQ(parser.Evaluate(), 0.25);
  x = 0.0;  // 1/0: a missing value, not infinity
  EXPECT_EQ(parser.Evaluate(), M);
  EXPECT_FALSE(parser.DefineVariable("2 x", &x, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ExprParser, ParseFailuresLeaveNoParsedExpression) {
  CExprParser parser;
  std::string error;
  ASSERT_TRUE(parser.ParseExpr("1+1"));
  EXPECT_TRUE(parser.IsParsed());
  EXPECT_FALSE(parser.ParseExpr("1+", &error));
  EXPECT_FALSE(parser.IsParsed());
  EXPECT_EQ(parser.GetErrorCode(), 2);
  EXPECT_EQ(error, "表达式不正确，原因：意外的公式结尾，错误位于 3，错误代码：2");

  // With the variable factory on, an unknown name is a variable; off again,
  // it is an error.
  parser.EnableVarFactory(TRUE);
  EXPECT_TRUE(parser.ParseExpr("foo*2"));
  parser.ForgetVariables();
  parser.EnableVarFactory(FALSE);
  EXPECT_FALSE(parser.ParseExpr("foo*2"));
  EXPECT_EQ(parser.GetErrorCode(), 1);
}

TEST(ExprParser, ErrorTextsFollowTheConditionNotTheNumber) {
  // This engine numbers its later conditions differently from the texts'
  // table; each keeps its own text.
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecNAME_CONFLICT, "", 0), "冲突命名");
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecDIV_BY_ZERO, "", 0), "被零除");
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecINTERNAL_ERROR, "", 0), "内部错误");
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecMISPLACED_COLON, "", 0),
            "解析器错误.");
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecUNEXPECTED_VAL, "4 ", 2),
            "意外的数值 \"4\" 发现错误位于 2");
}

TEST(ExprParser, VariableNamesHaveAFixedWidthAndReadBack) {
  auto* item = reinterpret_cast<CDataItem*>(static_cast<std::uintptr_t>(0xABC0));
  const std::string name = CExprParser::ItemVarName(item);
  EXPECT_EQ(name, "@000000000000ABC0");
  EXPECT_EQ(CExprParser::ItemFromVarName(name), item);
  EXPECT_EQ(CExprParser::ItemFromVarName("@000000000000abc0"), nullptr);
  EXPECT_EQ(CExprParser::ItemFromVarName("@ABC0"), nullptr);
  EXPECT_EQ(CExprParser::ItemFromVarName("x"), nullptr);
}

TEST(ExprParser, FunctionMenuListsTheSystemsFunctionsAlphabetically) {
  CExprParser parser;
  auto texts = parser.GetFunctionMenuTexts();
  ASSERT_EQ(texts.size(), 28u);
  EXPECT_EQ(texts[0].second, "abs(参数1)\t绝对值");
  EXPECT_EQ(texts[1].first, "acos");
  EXPECT_EQ(texts[2].first, "acosh");
  auto find = [&](const std::string& name) {
    for (const auto& t : texts) {
      if (t.first == name) return t.second;
    }
    return std::string();
  };
  EXPECT_EQ(find("if"), "if(参数1,参数2,参数3)\t条件表达式");
  EXPECT_EQ(find("sum"), "sum(...)\t求和");
  EXPECT_EQ(find("power"), "power(参数1,参数2)\t幂");
  EXPECT_EQ(find("log"), "log(参数1)\t以10为底数的对数");
  EXPECT_EQ(find("atan2"), "");
}

TEST(ExprParser, DescriptionsFollowTheInterfaceLanguage) {
  theApp.SetLanguage(CZubApp::LANG_ENGLISH);
  CExprParser english;
  theApp.SetLanguage(CZubApp::LANG_CHINESE);
  CExprParser chinese;
  EXPECT_EQ(english.GetFunDesc("atan"), "arc tangent ");
  EXPECT_EQ(english.GetFunDesc("sign"), "<0,==0,>0");
  EXPECT_EQ(chinese.GetFunDesc("exp"), "LN函数的反函数");
  EXPECT_EQ(chinese.GetFunDesc("nothing"), "");
}

// ---- quoted column names -----------------------------------------------------

class ExprParserColumns : public FormulaTest {};

TEST_F(ExprParserColumns, QuotedFullNamesBecomeColumnVariables) {
  CDataItem* v = AddColumn(Live(), "V", {1.0});
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  ASSERT_EQ(history->GetName(), "历史1");
  CDataItem* hv = history->FindItemBySymbol("V");
  ASSERT_NE(hv, nullptr);
  hv->SetValue(0, 3.0);

  CExprParser parser;
  ASSERT_TRUE(parser.DefineItemVars(nullptr));
  std::string error;
  ASSERT_TRUE(parser.SetItemExpr("\"V\"*2", &error)) << error;
  EXPECT_EQ(parser.GetExpr(), CExprParser::ItemVarName(v) + "*2 ");
  ASSERT_TRUE(parser.SetItemExpr("\"历史1:V\"-\"V\"", &error)) << error;
  EXPECT_EQ(parser.GetExpr(), CExprParser::ItemVarName(hv) + "-" +
                                  CExprParser::ItemVarName(v) + " ");

  // A name not quoted exactly stays text, and the engine refuses it.
  EXPECT_FALSE(parser.SetItemExpr("\"历史1:V \"*2", &error));
}

// Defining only the columns a text names converts every text as defining
// them all did, with the same error for a name that is no column.
TEST_F(ExprParserColumns, NamedColumnsOnlyConvertAsAllColumnsDo) {
  AddColumn(Live(), "V", {1.0});
  AddColumn(Live(), "W", {2.0});
  AddColumn(Live(), "+", {4.0});  // a name that is also an operator
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));  // 历史1 with V, W and +

  struct Case { const char* text; std::size_t defined; };
  const Case cases[] = {
      {"\"V\"*2", 1},
      {"\"历史1:V\"-\"V\"+\"V\"", 2},
      {"\"V\"\"W\"", 2},            // two names sharing no quote
      {"\"V\"+\"W\"", 2},           // "+" between them is no name here
      {"\"V\"W\"", 1},               // W" is left over
      {"\"+\"*\"W\"", 2},
      {"\"Z\"*2", 0},                 // no such column
      {"\"历史1:V \"*2", 0},
      {"\"历史1:\"", 0},
      {" \"W\" ", 1},
      {"\"", 0},
      {"1+2", 0},
  };
  for (const Case& c : cases) {
    CExprParser all, named;
    ASSERT_TRUE(all.DefineItemVars(nullptr));
    ASSERT_TRUE(named.DefineNamedItemVars(c.text, nullptr));
    EXPECT_EQ(named.GetItemVars().size(), c.defined) << c.text;
    std::string errorAll, errorNamed;
    const BOOL okAll = all.SetItemExpr(c.text, &errorAll);
    EXPECT_EQ(named.SetItemExpr(c.text, &errorNamed), okAll) << c.text;
    EXPECT_EQ(errorNamed, errorAll) << c.text;
    if (okAll) {
      EXPECT_EQ(named.GetExpr(), all.GetExpr()) << c.text;
    }
  }
}

TEST_F(ExprParserColumns, UsedItemsNameTheColumnsAndOnlyHeldOnes) {
  CDataItem* a = AddColumn(Live(), "A", {1.0});
  CDataItem* b = AddColumn(Live(), "B", {2.0});
  CExprParser parser;
  parser.EnableVarFactory(TRUE);
  const std::string stray = "@0000000000000010";
  ASSERT_TRUE(parser.ParseExpr(CExprParser::ItemVarName(b) + "+" +
                               CExprParser::ItemVarName(a) + "*" + stray));
  std::vector<TExprSource> used;
  ASSERT_TRUE(parser.GetUsedItems(&used));
  ASSERT_EQ(used.size(), 3u);
  for (const TExprSource& src : used) {
    if (src.name == CExprParser::ItemVarName(a)) {
      EXPECT_EQ(src.source, a);
    } else if (src.name == CExprParser::ItemVarName(b)) {
      EXPECT_EQ(src.source, b);
    } else {
      EXPECT_EQ(src.name, stray);
      EXPECT_EQ(src.source, nullptr);  // no column of the data manager
    }
    ASSERT_NE(src.cell, nullptr);
    FreeVarCell(src.cell);  // the entries own the factory's cells
  }
}

// ---- many rows at once ------------------------------------------------------

// Row values of x, y and z over more rows than two blocks: fractions of
// both signs, zeros, whole numbers, the missing value and huge values.
std::vector<double> RowValues(int which, int rows) {
  std::vector<double> v(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    double x = 0;
    switch (which) {
      case 0: x = (i % 7) - 3 + i * 0.013; break;
      case 1: x = i % 5 == 0 ? 0.0 : (i % 2 ? -1.0 : 1.0) / (i + 1); break;
      default: x = i % 50 == 7 ? M : i % 61 == 3 ? -1e300 : std::sin(i) * 100; break;
    }
    v[static_cast<std::size_t>(i)] = x;
  }
  return v;
}

bool SameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Each formula over the rows together gives, row for row, exactly the
// engine's value with the cells set to that row (before the missing-value
// rule: infinities and not-a-number stay), across block boundaries; what
// the rows-together form does not run is refused, so that the caller goes
// row by row.
TEST(ExprParser, RowsTogetherGiveTheEnginesRowValues) {
  struct Case {
    const char* formula;
    bool together;
  };
  const Case cases[] = {
      {"x*y+sin(z)", true},
      {"x/y-z", true},                     // 0 divisors: infinities
      {"x^y", true},                       // negative bases: not a number
      {"x^2+y^3-z^4", true},
      {"2*x+1", true},
      {"x*3-4/z", true},
      {"-x+_PI*y", true},
      {"(x<y)+(x<=y)*2+(x>y)*4+(x>=y)*8+(x==y)*16+(x!=y)*32", true},
      {"(x>0)&&(y<0)", true},
      {"(x>0)||(y<0)", true},
      {"if(x>0,y,z)", true},
      {"power(x,y)+power(z,2)", true},
      {"sum(x,y,z,1)-avg(x,y)", true},
      {"min(x,y,z)*max(x,2)", true},
      {"rint(x)*sign(y)+abs(z)", true},
      {"sqrt(x)+ln(y)+log(z)+log2(x)+log10(y)", true},
      {"exp(z)", true},                    // overflows
      {"sinh(x)-cosh(y)+tanh(z)+asin(y)+acos(y)+atan(x)+asinh(z)+acosh(x)+atanh(y)", true},
      {"cos(x)+tan(y)", true},
      {"x", true},
      {"5", true},
      {"x>0?y:z", false},                  // the engine's conditional jumps
  };
  constexpr int kRows = 600;
  const std::vector<double> xs = RowValues(0, kRows), ys = RowValues(1, kRows),
                            zs = RowValues(2, kRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    CExprParser parser;
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(parser.DefineVariable("x", &x));
    ASSERT_TRUE(parser.DefineVariable("y", &y));
    ASSERT_TRUE(parser.DefineVariable("z", &z));
    std::string error;
    ASSERT_TRUE(parser.SetItemExpr(c.formula, &error)) << error;
    std::vector<double> together(kRows, -7.0);
    const BOOL ok = parser.EvaluateColumns({&x, &y, &z}, {xs.data(), ys.data(), zs.data()},
                                           kRows, together.data());
    ASSERT_EQ(ok != FALSE, c.together);
    if (!ok) continue;
    int differing = 0;
    for (int row = 0; row < kRows; ++row) {
      x = xs[row];
      y = ys[row];
      z = zs[row];
      const double one = parser.Eval();
      if (!SameValue(one, together[row]) && ++differing <= 3) {
        ADD_FAILURE() << "row " << row << ": " << one << " row by row, " << together[row]
                      << " together";
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(ExprParser, RowsTogetherNeedAParsedExpressionAndItsCells) {
  CExprParser parser;
  double x = 1, other = 2;
  ASSERT_TRUE(parser.DefineVariable("x", &x));
  const double in[] = {1, 2, 3};
  double out[3] = {};
  EXPECT_FALSE(parser.EvaluateColumns({&x}, {in}, 3, out));  // nothing parsed
  std::string error;
  ASSERT_TRUE(parser.SetItemExpr("x*2", &error)) << error;
  EXPECT_TRUE(parser.EvaluateColumns({&x}, {in}, 0, out));
  EXPECT_FALSE(parser.EvaluateColumns({&other}, {in}, 3, out));  // x is not among them
  ASSERT_TRUE(parser.EvaluateColumns({&x}, {in}, 3, out));
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 4, 6}));
  // The cells keep what they held: the rows never pass through them.
  EXPECT_EQ(x, 1.0);
}

}  // namespace

namespace {

// The engine takes a text of fewer than its own limit of bytes; the parser
// takes 10,000 characters of a formula and refuses more with a text that
// says so (the engine's condition 37 had none).
TEST(ExprParser, AFormulaOfMoreThanTenThousandCharactersIsRefusedAsTooLong) {
  static_assert(CExprParser::kMaxFormulaChars == 10000);
  std::string longest;
  for (int k = 0; k < 4999; ++k) longest += "1+";
  longest += "11";  // 10,000 characters: 4,999 ones and eleven
  ASSERT_EQ(longest.size(), 10000u);
  CExprParser parser;
  std::string error;
  ASSERT_TRUE(parser.SetItemExpr(longest, &error)) << error;
  EXPECT_EQ(parser.Evaluate(), 5010);

  const std::string tooLong = longest + "1";
  const std::string reason = FormatString(LoadStr(IDS_FORMULA_TOO_LONG).c_str(), 10000);
  ASSERT_FALSE(reason.empty());
  for (const std::string& text : {tooLong, std::string(100000, '1')}) {
    EXPECT_FALSE(parser.SetItemExpr(text, &error));
    EXPECT_FALSE(parser.IsParsed());
    EXPECT_EQ(parser.GetErrorCode(), mu::ecEXPRESSION_TOO_LONG);
    EXPECT_EQ(error, FormatString(LoadStr(IDS_BAD_EXPRESSION).c_str(), reason.c_str(), 37));
  }
  // The engine's own refusal of a longer text has the same text.
  EXPECT_EQ(CExprParser::ErrorMessage(mu::ecEXPRESSION_TOO_LONG, "", 0), reason);
  EXPECT_FALSE(parser.ParseExpr(std::string(30000, '1'), &error));
  EXPECT_EQ(parser.GetErrorCode(), mu::ecEXPRESSION_TOO_LONG);
  EXPECT_NE(error.find(reason), std::string::npos);
}

}  // namespace
