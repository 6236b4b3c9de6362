// The formula panel's rules: the column menu (every column an id of its
// own, never the column edited), the inserted texts, the placeholder
// selected afterwards, and the check of a typed formula.
#include <gtest/gtest.h>

#include <set>

#include "FormulaTestSupport.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/ExprParser.h"
#include "data/FormulaEditRules.h"
#include "platform/afx/Format.h"
#include "vantrel_source_dir.h"

namespace {

using formulatest::FormulaTest;

class FormulaEditRulesTest : public FormulaTest {};

TEST_F(FormulaEditRulesTest, ColumnMenuGivesEveryColumnAnIdOfItsOwn) {
  std::vector<CDataItem*> columns;
  for (int i = 0; i < 150; ++i) columns.push_back(AddColumn(Live(), "c" + std::to_string(i), {1.0}));
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  CDataItem* old = AddColumn(history, "h", {2.0});
  const auto menu = BuildFormulaColumnMenu(columns[3]);
  ASSERT_EQ(menu.size(), 149u + history->GetItemCount());
  std::set<int> ids;
  for (const auto& e : menu) {
    EXPECT_NE(e.column, columns[3]);
    EXPECT_GE(e.id, FORMULA_COLUMN_ID_FIRST);
    EXPECT_LT(e.id, FORMULA_COLUMN_ID_FIRST + FORMULA_COLUMN_ID_COUNT);
    ids.insert(e.id);
  }
  EXPECT_EQ(ids.size(), menu.size());
  // Past the 101st column the ids stay clear of the function entries.
  EXPECT_GT(menu[120].id, FORMULA_FUNCTION_ID_FIRST + 100);
  EXPECT_EQ(menu.back().column, old);
  EXPECT_EQ(FormulaColumnInsertText(old), "\"" + history->GetName() + ":h\"");
}

TEST_F(FormulaEditRulesTest, InsertedTextsAndPlaceholders) {
  EXPECT_EQ(FormulaFunctionInsertText("power(参数1,参数2)\t乘方"), "power(参数1,参数2)");
  EXPECT_EQ(FormulaFunctionInsertText("sum(...)"), "sum(...)");
  struct Row { const char* text; long start, length; bool found; };
  const Row rows[] = {
      {"1+power(参数1,参数2)", 8, 3, true},
      {"\"甲\"*sum(...)", 8, 3, true},
      {"1+2", 0, 0, false},
  };
  for (const Row& r : rows) {
    long start = -1, length = -1;
    EXPECT_EQ(FindFormulaPlaceholder(r.text, start, length), r.found) << r.text;
    if (r.found) {
      EXPECT_EQ(start, r.start) << r.text;
      EXPECT_EQ(length, r.length) << r.text;
    }
  }
}

TEST_F(FormulaEditRulesTest, CheckOfTypedFormulas) {
  CDataItem* a = AddColumn(Live(), "a", {1, 2, 3});
  CDataItem* b = AddColumn(Live(), "b", {2, 4, 6});
  AddColumn(Live(), "c", {1, 1, 1});
  CDataItem* self = AddFormula(Live(), "f", "\"a\"*2");
  CExprParser parser;
  parser.DefineItemVars(self);
  struct Row { const char* text; bool ok; UINT id; };
  const Row rows[] = {
      {"  \"a\" + \"b\"  ", true, 0},
      {"derivate(\"a\",\"b\")", true, 0},
      {"derivate( \"b\" , \"a\" )", true, 0},
      {"2*derivate(\"a\",\"b\")", false, IDS_DERIVATIVE_FORM},
      {"derivate(\"a\",\"b\")+\"c\"", false, IDS_DERIVATIVE_FORM},
      {"derivate(\"a\",\"a\")", false, IDS_DERIVATIVE_FORM},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_EQ(CheckFormulaText(parser, self, r.text, &error), r.ok ? TRUE : FALSE) << r.text;
    if (r.id != 0) {
      EXPECT_EQ(error, LoadStr(r.id)) << r.text;
    }
  }
  std::string error;
  EXPECT_FALSE(CheckFormulaText(parser, self, "\"nobody\"+1", &error));
  EXPECT_NE(error.find("表达式不正确"), std::string::npos) << error;
  EXPECT_FALSE(CheckFormulaText(parser, self, "   ", &error));
  (void)a;
  (void)b;
}

// The panel's check refuses what the column's value type would refuse,
// a circle among formula columns too, before the page applies anything.
TEST_F(FormulaEditRulesTest, CheckRefusesAFormulaThatGoesRoundInACircle) {
  CDataItem* a = AddColumn(Live(), "A", {1, 2, 3});
  CDataItem* f = AddFormula(Live(), "F", "2*\"A\"");
  AddFormula(Live(), "G", "\"F\"+1");
  CExprParser parser;
  parser.DefineItemVars(a);
  std::string error;
  EXPECT_FALSE(CheckFormulaText(parser, a, "\"F\"+1", &error));
  EXPECT_EQ(error, FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(), "F"));
  EXPECT_FALSE(CheckFormulaText(parser, a, "\"G\"*2", &error));
  EXPECT_EQ(error, FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(), "G"));
  // A formula column may read the formula that reads the other one.
  CExprParser other;
  other.DefineItemVars(f);
  EXPECT_TRUE(CheckFormulaText(other, f, "3*\"A\"", &error)) << error;
}

// The English function menu writes its arguments "Parameter1", ... and
// the insertion selects the placeholder with its digit: 10 characters.
TEST_F(FormulaEditRulesTest, EnglishPlaceholderIsParameterWithItsDigit) {
  ASSERT_GT(LoadEnglishStrings(VANTREL_SOURCE_DIR "/resources/strings/en_data.txt"), 0);
  SetInterfaceEnglish(true);
  long start = -1, length = -1;
  const std::string text = "1+power(Parameter1,Parameter2)";
  EXPECT_TRUE(FindFormulaPlaceholder(text, start, length));
  EXPECT_EQ(start, 8);
  EXPECT_EQ(length, 10);
  CExprParser parser;
  bool seen = false;
  for (const auto& entry : parser.GetFunctionMenuTexts()) {
    if (entry.first != "power") continue;
    seen = true;
    EXPECT_EQ(FormulaFunctionInsertText(entry.second), "power(Parameter1,Parameter2)");
  }
  EXPECT_TRUE(seen);
  SetInterfaceEnglish(false);
  ResetStringTable();
}

}  // namespace
