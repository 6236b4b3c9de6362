// The column sheet's name check: empty, blanks, and a name taken in the
// group the column ends up in, also when only the group changes.
#include <gtest/gtest.h>

#include <memory>

#include "DataTestSupport.h"
#include "base/StringIds.h"
#include "data/ColumnPageRules.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "platform/afx/Format.h"
#include "base/StringTable.h"

namespace {

class ColumnPageRulesTest : public datatest::DataTest {
 protected:
  // The group takes ownership through the unique_ptr, so the returned pointer is only borrowed and
  // must not be used after the group is gone or has dropped the column.
  CDataItem* Add(CDataGroup& group, const char* symbol) {
    auto* item = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    return item;
  }
};

TEST_F(ColumnPageRulesTest, SymbolChecksAgainstTheGroupTheColumnEndsUpIn) {
  // The column under test, t, sits in first. A row that targets second therefore asks about a
  // move, and a row that targets first asks about a rename in place.
  CDataGroup first, second;
  CDataItem* t = Add(first, "t");
  Add(first, "v");
  Add(second, "t2");
  Add(second, "s");
  // An id of 0 means the name is accepted; otherwise it is the string that explains the refusal.
  struct Row { const char* symbol; CDataGroup* target; UINT id; const char* trimmed; };
  const Row rows[] = {
      {"", &first, IDS_NAME_EMPTY, ""},
      {"   ", &first, IDS_NAME_BLANK, ""},
      {"t", &first, 0, "t"},          // its own name
      {" t ", &first, 0, "t"},
      {"v", &first, IDS_NAME_TAKEN, "v"},   // renamed onto another column
      {" v", &first, IDS_NAME_TAKEN, "v"},
      {"w", &first, 0, "w"},
      {"s", &second, IDS_NAME_TAKEN, "s"},  // free in its group, taken in the new one
      {"t", &second, 0, "t"},         // moving without a clash
  };
  for (const Row& r : rows) {
    const TSymbolCheck c = CheckColumnSymbol(t, r.symbol, r.target);
    EXPECT_EQ(c.stringId, r.id) << "'" << r.symbol << "'";
    // The trimmed name is compared only for accepted and taken names. For the empty and blank rows
    // the trimmed column of the table is not checked.
    if (r.id == 0 || r.id == IDS_NAME_TAKEN) {
      EXPECT_EQ(c.symbol, r.trimmed);
    }
  }
  // The same unchanged name clashing in another group is caught too.
  Add(second, "t");
  // The last table row accepted this same call. Only the contents of second have changed since, so
  // the check has to look at the target group even when the symbol is the column's own.
  EXPECT_EQ(CheckColumnSymbol(t, "t", &second).stringId, IDS_NAME_TAKEN);
}

TEST_F(ColumnPageRulesTest, TypeListOffersOnlyWhatTheColumnMayBecome) {
  // 0x18 has bits 3 and 4 set, matching entries 3 and 4, which the type switch test below sees
  // undone for a number column. 0x1F sets bits 0 to 4, so time and sensor columns are offered no
  // other type.
  EXPECT_EQ(DisabledTypeEntries(DT_NUMBER), 0x18u);
  EXPECT_EQ(DisabledTypeEntries(DT_TEXT), 0x18u);
  EXPECT_EQ(DisabledTypeEntries(DT_EXPR), 0x18u);
  EXPECT_EQ(DisabledTypeEntries(DT_TIME), 0x1Fu);
  EXPECT_EQ(DisabledTypeEntries(DT_SENSOR), 0x1Fu);
}

TEST_F(ColumnPageRulesTest, TypeSwitchShowsPanelsAndLock) {
  CDataGroup group;
  struct Row {
    // The selection is the entry just picked and last is the one in force before it, which a
    // refused pick falls back to.
    int type, selection, last;
    int shown;                 // the selection in force
    bool number, formula, explanation, lockEnabled, lockForced, listEnabled;
    UINT text;                 // explanation string, 0 none
  };
  // A number column asking for entry 3 with last 1 shows 1, and asking for 4 with last 2 shows 2.
  // A selection of -1 is different: it shows entry 0 although last is 2. A time column stays on
  // entry 3 whatever is picked.
  const Row rows[] = {
      {DT_NUMBER, 0, 0, 0, true, false, false, true, false, true, 0},
      {DT_NUMBER, 1, 0, 1, false, false, true, true, false, true, IDS_TYPE_TEXT_EXPLAIN},
      {DT_NUMBER, 2, 1, 2, false, true, false, false, true, true, 0},
      {DT_NUMBER, 3, 1, 1, false, false, true, true, false, true, IDS_TYPE_TEXT_EXPLAIN},  // undone
      {DT_NUMBER, 4, 2, 2, false, true, false, false, true, true, 0},                     // undone
      {DT_NUMBER, -1, 2, 0, true, false, false, true, false, true, 0},                    // none: entry 0
      {DT_TEXT, 4, 1, 1, false, false, true, true, false, true, IDS_TYPE_TEXT_EXPLAIN},
      {DT_TIME, 3, 3, 3, false, false, true, false, true, true, IDS_TYPE_TIME_EXPLAIN},
      {DT_TIME, 0, 3, 3, false, false, true, false, true, true, IDS_TYPE_TIME_EXPLAIN},   // keeps its type
  };
  for (const Row& r : rows) {
    // Each row gets a fresh column that is never added to the group, so no type or lock carries
    // over from the row before.
    CDataItem item(&group, r.type);
    const TTypeView v = TypeSwitch(item, r.selection, r.last, "", -1);
    SCOPED_TRACE(testing::Message() << "type " << r.type << " selection " << r.selection);
    EXPECT_EQ(v.selection, r.shown);
    EXPECT_EQ(v.numberPanel, r.number);
    EXPECT_EQ(v.formulaPanel, r.formula);
    EXPECT_EQ(v.explanation, r.explanation);
    EXPECT_EQ(v.lockEnabled, r.lockEnabled);
    EXPECT_EQ(v.lockForced, r.lockForced);
    EXPECT_EQ(v.typeListEnabled, r.listEnabled);
    // Rows with text 0 show no explanation, and what the view holds as text in that case is left
    // unchecked.
    if (r.text != 0) {
      EXPECT_EQ(v.explanationText, LoadStr(r.text));
    }
  }
  // A formula the application made for a sensor cannot be edited.
  CDataItem made(&group, DT_EXPR);
  made.SetOrigin(3);
  // Selection and last are both the formula entry, so no switch is being refused here; the origin
  // alone has to turn off the formula and the type list.
  const TTypeView v = TypeSwitch(made, 2, 2, "", -1);
  EXPECT_FALSE(v.formulaEnabled);
  EXPECT_FALSE(v.typeListEnabled);
}

TEST_F(ColumnPageRulesTest, SensorExplanationNamesTypeAndChannel) {
  CDataGroup group;
  CDataItem item(&group, DT_SENSOR);
  // The channel is counted from zero but shown from one, so 2 appears as 3 in the text.
  const TTypeView v = TypeSwitch(item, 4, 4, "电压传感器", 2);
  EXPECT_EQ(v.explanationText, "采集器类型: 电压传感器\n通道      :3" + LoadStr(IDS_TYPE_SENSOR_EXPLAIN));
  EXPECT_FALSE(v.typeListEnabled);
  EXPECT_TRUE(v.lockEnabled);
  EXPECT_TRUE(v.lockForced);
  // Unmatched: no channel line.
  EXPECT_EQ(SensorExplanation("温度", 0xFF), "采集器类型: 温度" + LoadStr(IDS_TYPE_SENSOR_EXPLAIN));
  // Channel 0 is a real channel and prints as 1; it must not be treated like the unmatched 0xFF
  // above.
  EXPECT_EQ(SensorExplanation("温度", 0), "采集器类型: 温度\n通道      :1" + LoadStr(IDS_TYPE_SENSOR_EXPLAIN));
}

TEST_F(ColumnPageRulesTest, DecimalsEntriesAndEnabling) {
  // Decimals 0 to 6 have an entry of their own, and entry 7 stands for automatic. Both -1 and
  // anything above 6 land there, so the mapping loses values: 15 becomes entry 7, which reads back
  // as -1.
  const int decimals[] = {-1, 0, 3, 6, 7, 15};
  const int entries[] = {7, 0, 3, 6, 7, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(DecimalsEntry(decimals[i]), entries[i]) << decimals[i];
  EXPECT_EQ(DecimalsFromEntry(7), -1);
  // A list with no selection also reads as automatic.
  EXPECT_EQ(DecimalsFromEntry(-1), -1);
  EXPECT_EQ(DecimalsFromEntry(4), 4);

  CDataGroup group;
  CDataItem number(&group, DT_NUMBER), expr(&group, DT_EXPR), time(&group, DT_TIME);
  TGeneralPageEnabling e = GeneralPageEnabling(number, true, false);
  EXPECT_FALSE(e.group);
  EXPECT_TRUE(e.names && e.typeList && e.lock && e.prompt);
  e = GeneralPageEnabling(number, false, true);  // locked document or recording
  EXPECT_FALSE(e.group || e.names || e.typeList || e.lock);
  // The group box needs both flags: it was off above with either one false and is on only here,
  // where both are true.
  EXPECT_TRUE(GeneralPageEnabling(number, true, true).group);
  // The prompt depends on the type as well: formula and time columns do not get it even when they
  // are editable.
  EXPECT_FALSE(GeneralPageEnabling(expr, true, false).prompt);
  EXPECT_FALSE(GeneralPageEnabling(time, true, false).prompt);
}

TEST_F(ColumnPageRulesTest, ApplyReachesTheColumnAndARefusedFormulaKeepsTheOld) {
  // The data manager is shared by the whole test program, so the test clears it before use and
  // again at the end to leave no columns for the next one.
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* x = live->GetItem(0);
  // Rows 0 to 2 become 1, 2 and 3, which is why the doubled formula is expected to give 6 at row
  // 2.
  x->FillValues(0, 1, 3, 1);
  CDataItem* f = Add(*live, "f");
  TGeneralPageValues values;
  values.symbol = "g";
  values.description = "两倍";
  values.unit = "m";
  values.type = DT_EXPR;
  values.decimals = 2;
  values.locked = false;
  values.expression = "\"X\"*2";
  std::string error;
  ASSERT_TRUE(ApplyGeneralPage(*f, values, false, true, &error)) << error;
  EXPECT_EQ(f->GetSymbol(), "g");
  EXPECT_EQ(f->GetDescription(), "两倍");
  EXPECT_EQ(f->GetUnit(), "m");
  EXPECT_EQ(f->GetType(), DT_EXPR);
  EXPECT_EQ(f->GetDecimals(), 2);
  EXPECT_DOUBLE_EQ(f->GetDataType()->GetValue(f, 2), 6);

  // No column has this symbol, so the formula cannot be compiled. The apply must fail with a
  // message and leave the earlier expression in place.
  values.expression = "\"nobody\"+1";
  EXPECT_FALSE(ApplyGeneralPage(*f, values, false, true, &error));
  EXPECT_NE(error.find("表达式不正确"), std::string::npos);
  EXPECT_EQ(f->GetExpression(), "\"X\"*2");

  // Back to a number column with automatic decimals; a text column keeps them.
  values.type = DT_NUMBER;
  values.decimals = -1;
  ASSERT_TRUE(ApplyGeneralPage(*f, values, false, true, &error));
  EXPECT_EQ(f->GetDecimals(), -1);
  values.type = DT_TEXT;
  // The column holds -1 from the step before, so a 4 taken over from the page would show in the
  // check below.
  values.decimals = 4;
  ASSERT_TRUE(ApplyGeneralPage(*f, values, false, true, &error));
  EXPECT_EQ(f->GetDecimals(), -1);
  theDataManager.RemoveAll();
}

// Locked or recording, only the display page and the lock box may change:
// names, type, the record-mode prompt and both panels (the formula, its
// decimals, the number panel's decimals) are read-only.
TEST_F(ColumnPageRulesTest, LockedOrRecordingLeavesNothingButTheLockToChange) {
  CDataGroup group;
  struct Row {
    int type;
    bool editable;
    bool names, typeList, prompt, formula, numberDecimals;
  };
  // Losing editability clears all five flags for each type. Among the editable rows only the
  // formula column differs, by having no prompt.
  const Row rows[] = {
      {DT_NUMBER, true, true, true, true, true, true},
      {DT_NUMBER, false, false, false, false, false, false},
      {DT_TEXT, true, true, true, true, true, true},
      {DT_TEXT, false, false, false, false, false, false},
      {DT_EXPR, true, true, true, false, true, true},
      {DT_EXPR, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << (r.editable ? " editable" : " locked"));
    CDataItem item(&group, r.type);
    const TGeneralPageEnabling e = GeneralPageEnabling(item, r.editable, false);
    EXPECT_EQ(e.names, r.names);
    EXPECT_EQ(e.typeList, r.typeList);
    EXPECT_EQ(e.prompt, r.prompt);
    EXPECT_EQ(e.formula, r.formula);
    EXPECT_EQ(e.numberDecimals, r.numberDecimals);
  }
}

// Applying a locked or recording column's page changes its lock and
// nothing else: a formula column is not compiled again (the acquisition
// worker computes it while a recording runs), a number column keeps its
// decimals.
TEST_F(ColumnPageRulesTest, ApplyingWhileNotEditableChangesOnlyTheLock) {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* a = live->GetItem(0);
  a->SetSymbol("A", FALSE);
  a->FillValues(0, 1, 3, 1);
  CDataItem* n = live->GetItem(1);
  CDataItem* f = Add(*live, "F");
  // The type is set first because the formula is handed to the column's current type object, which
  // has to be the formula one by then.
  f->SetType(DT_EXPR, FALSE);
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "2*\"A\"", nullptr));
  // The source cell's address and the count of evaluated rows are noted before the apply. Finding
  // both unchanged afterwards shows that the formula kept its binding and that no row was computed
  // again.
  const double* cell = f->GetSources().at(0).cell;
  const long long evaluated = CDataTypeExpr::GetEvaluatedRowCount();

  TGeneralPageValues values;
  // Symbol, decimals and expression all differ from what the column holds, so any of them slipping
  // through would fail a check below.
  values.symbol = "F2";
  values.type = DT_EXPR;
  values.locked = true;
  values.decimals = 3;
  values.expression = "3*\"A\"";
  std::string error;
  // Ignoring the other fields is not an error: the apply still reports success.
  EXPECT_TRUE(ApplyGeneralPage(*f, values, false, false, &error)) << error;
  EXPECT_EQ(f->GetSymbol(), "F");
  EXPECT_EQ(f->GetExpression(), "2*\"A\"");
  EXPECT_EQ(f->GetDecimals(), -1);
  EXPECT_EQ(f->GetSources().at(0).cell, cell);
  EXPECT_EQ(CDataTypeExpr::GetEvaluatedRowCount(), evaluated);
  // Row 2 of A is 3, so the old formula gives 6; the one on the page would give 9.
  EXPECT_DOUBLE_EQ(f->GetValue(2), 6);

  ASSERT_EQ(n->GetDecimals(), -1);
  // The decimals in values are still 3 from the formula column, which is what the number column
  // must ignore while its lock is taken over.
  values.symbol = n->GetSymbol();
  values.type = DT_NUMBER;
  values.locked = true;
  ASSERT_TRUE(ApplyGeneralPage(*n, values, false, false, &error));
  EXPECT_EQ(n->GetDecimals(), -1);
  EXPECT_TRUE(n->IsLocked());
  theDataManager.RemoveAll();
}

// A formula the value type refuses (here a circle: F reads A) leaves the
// column as it was: its name, type, lock and decimals are applied only
// with a formula that compiles.
TEST_F(ColumnPageRulesTest, ARefusedFormulaChangesNothing) {
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* a = live->GetItem(0);
  a->SetSymbol("A", FALSE);
  a->FillValues(0, 1, 3, 1);
  CDataItem* f = Add(*live, "F");
  f->SetType(DT_EXPR, FALSE);
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "2*\"A\"", nullptr));

  TGeneralPageValues values;
  values.symbol = "A2";
  values.description = "a";
  values.type = DT_EXPR;
  values.locked = true;
  values.decimals = 2;
  // F already reads A, so letting A read F would close the circle. The other fields are changed
  // too, to show that none of them is applied ahead of the refused formula.
  values.expression = "\"F\"+1";
  std::string error;
  EXPECT_FALSE(ApplyGeneralPage(*a, values, false, true, &error));
  // The message names F, the column through which the circle would run.
  EXPECT_EQ(error, FormatString(LoadStr(IDS_FORMULA_CYCLE).c_str(), "F"));
  EXPECT_EQ(a->GetSymbol(), "A");
  EXPECT_EQ(a->GetType(), DT_NUMBER);
  EXPECT_FALSE(a->IsLocked());
  EXPECT_EQ(a->GetDecimals(), -1);
  // Both columns keep their numbers, 1, 2, 3 and their doubles, and F still has A as its single
  // source.
  EXPECT_EQ(a->GetValues(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(f->GetExpression(), "2*\"A\"");
  ASSERT_EQ(f->GetSources().size(), 1u);
  EXPECT_EQ(f->GetSources()[0].source, a);
  EXPECT_EQ(f->GetValues(), (std::vector<double>{2, 4, 6}));
  theDataManager.RemoveAll();
}

TEST_F(ColumnPageRulesTest, PointStylesInListOrder) {
  const auto& styles = PointStyles();
  ASSERT_EQ(styles.size(), 16u);
  // List position and style differ by one: entry 0 is style 1 with text 130, and entry 15 is style
  // 16 with text 145.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(styles[i].style, i + 1);
    EXPECT_EQ(styles[i].textId, static_cast<UINT>(130 + i));
  }
  EXPECT_EQ(styles[2].iconId, 343);
  EXPECT_EQ(LoadStr(styles[15].textId), "下三角圈");
  // The sizes are not evenly spaced, so a list position has to be looked up here and cannot be
  // turned into a size by adding an offset: entry 1 is 3, entry 3 is 7.
  EXPECT_EQ(PointSizeEntries(), (std::vector<int>{2, 3, 5, 7, 9}));
}

}  // namespace
