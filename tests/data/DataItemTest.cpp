/*
 * Exercises data columns from the outside: first the free rules for comparing, parsing and
 * formatting one value, then whole columns held by a group. Edits go through the column's
 * CDataType, which is handed the column on each call, or arrive as commands at the column's own
 * observer. Most column tests attach a CRecordingObserver after the setup steps, so the recorded
 * events (code and two numbers) cover just the change under test and can be compared exactly,
 * order included. A missing value is the ordinary number M, so plain equality works on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "platform/afx/Exceptions.h"

using namespace datatest;

namespace {

using datatest::M;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reads through GetValue rather than the stored vector, so padded rows show up as M. Two results
// can be compared as vectors because M equals itself, which a NaN would not.
std::vector<double> Values(CDataItem& item) {
  std::vector<double> out;
  for (int i = 0; i < item.GetCount(); ++i) out.push_back(item.GetValue(i));
  return out;
}

// One string is reused for all cells, so this also relies on GetText overwriting its output for an
// empty cell. If it left the string alone, the text of the row above would appear again.
std::vector<std::string> Texts(CDataItem& item) {
  std::vector<std::string> out;
  std::string t;
  for (int i = 0; i < item.GetCount(); ++i) {
    item.GetText(i, t);
    out.push_back(t);
  }
  return out;
}

}  // namespace

// ---- value rules ---------------------------------------------------------

TEST(DataValueRules, IsEqualValueTakesTheToleranceFromTheFirstArgument) {
  // The tolerance is relative to a: for a = 1 it lies between 1e-11 (still equal) and 1e-9 (no
  // longer equal). With a = 0 the tolerance shrinks to nothing, so even a difference of 1e-300
  // counts.
  struct Row { double a, b; BOOL equal; };
  const Row rows[] = {
      {0.0, 0.0, FALSE},            // 0 equals nothing, not even 0
      {0.0, 1e-300, FALSE},
      {1e308, 1e308, TRUE},
      {1.0, 1.0, TRUE},
      {1.0, 1.0 + 1e-11, TRUE},
      {1.0, 1.0 + 1e-9, FALSE},
      {-2.0, -2.0, TRUE},
      {1e-300, 1e-300, TRUE},
      {1e308, 1e308 * (1 - 1e-12), TRUE},
      {kNaN, kNaN, FALSE},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IsEqualValue(r.a, r.b), r.equal) << r.a << " vs " << r.b;
  }
  // Only the first argument scales the tolerance.
  EXPECT_FALSE(IsEqualValue(1e-12, 1.0));
  EXPECT_FALSE(IsEqualValue(1.0, 0.0));
}

TEST(DataValueRules, ParseValueFollowsTheDecimalRuleOnly) {
  // The longest leading decimal number is taken and the rest ignored, so "12 cm" gives 12. A
  // result of zero could also mean that nothing was read, so it is accepted just for texts whose
  // first character is "0": "0x10" gives 0, while " 0" and "-0" give M.
  struct Row { const char* text; double value; };
  const Row rows[] = {
      {"", M},
      {"-0", M},         // zero counts only for a text beginning with "0"
      {" 0", M},
      {"abc", M},
      {"0", 0.0},
      {"0.5", 0.5},
      {"0.0", 0.0},
      {"0x", 0.0},
      {"0x10", 0.0},     // no hexadecimal
      {"0e5", 0.0},
      {"inf", M},        // no infinity or NaN words
      {"-inf", M},
      {"nan", M},
      {"1,5", 1.0},      // a comma ends the number
      {" 2.5e3xyz", 2500.0},
      {"\t-1.5E-2", -0.015},
      {"+3", 3.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e", 1.0},       // an exponent needs digits
      {"1e+", 1.0},
      {".", M},
      {"- 5", M},
      {"12 cm", 12.0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ParseValue(r.text), r.value) << '"' << r.text << '"';
  }
}

TEST(DataValueRules, FormatValueWritesStreamDefaultOrFixedDecimals) {
  // Decimals of -1 select the automatic form with six significant digits, so 1234567 becomes
  // "1.23457e+006" with a three-digit exponent. Zero or more selects fixed decimals. Anything not
  // below 1e308, NaN included, has no text.
  struct Row { double value; int decimals; const char* text; };
  const Row rows[] = {
      {M, -1, ""},
      {M, 2, ""},
      {1.5e308, -1, ""},        // not below 1e308
      {kInf, 3, ""},
      {kNaN, -1, ""},
      {1.5, 2, "1.50"},
      {1.5, -1, "1.5"},
      {100.0, -1, "100"},
      {123456.0, -1, "123456"},
      {1234567.0, -1, "1.23457e+006"},
      {0.0001, -1, "0.0001"},
      {0.00001, -1, "1e-005"},
      {-0.5, -1, "-0.5"},
      {0.25, 1, "0.3"},        // exact ties away from zero
      {-2.5, 0, "-3"},
      {3.14159, 0, "3"},
      {1.0 / 3.0, 6, "0.333333"},
      {0.0, 3, "0.000"},
  };
  for (const Row& r : rows) {
    // A column without a group or a type is enough here: formatting depends on the decimals alone.
    CDataItem item;
    item.SetDecimals(r.decimals);
    // The old content makes the empty results meaningful: a missing value has to clear the output,
    // not leave it as it was.
    std::string text = "junk";
    item.FormatValue(r.value, text);
    EXPECT_EQ(text, r.text) << r.value << " with " << r.decimals;
  }
}

// ---- construction, names, attributes ------------------------------------------

class DataItemTest : public DataTest {
 protected:
  // The group owns the column once it is added; the returned pointer is a plain view that stays
  // usable while m_group holds the column, and must not be deleted by the test.
  CDataItem* Add(int type = DT_NUMBER) {
    CDataItem* item = new CDataItem(&m_group, type);
    m_group.AddItem(std::unique_ptr<CDataItem>(item));
    return item;
  }
  CDataGroup m_group;
};

TEST_F(DataItemTest, NewColumnsTakeDefaultsAndUniqueNames) {
  CDataItem* first = Add();
  EXPECT_EQ(first->GetType(), DT_NUMBER);
  EXPECT_EQ(first->GetSymbol(), "col");
  EXPECT_EQ(first->GetDescription(), "数据列");
  EXPECT_EQ(first->GetFontFace(), "宋体");
  EXPECT_EQ(first->GetFontSize(), 12);
  EXPECT_TRUE(first->IsBold());
  EXPECT_EQ(first->GetDecimals(), -1);
  EXPECT_EQ(first->GetBackColor(), 0xFFFFFFu);
  EXPECT_EQ(first->GetPointSize(), 5);
  EXPECT_EQ(first->GetMin(), 0.0);
  EXPECT_EQ(first->GetMax(), 100.0);
  EXPECT_EQ(first->ReadCurrentValue(), M);
  EXPECT_FALSE(first->GetID()->GetGuid().IsNull());

  // Both default names are already taken by the first column, so symbol and description each get
  // the suffix _1.
  CDataItem* second = Add();
  EXPECT_EQ(second->GetSymbol(), "col_1");
  EXPECT_EQ(second->GetDescription(), "数据列_1");
  EXPECT_NE(second->GetID()->GetGuid(), first->GetID()->GetGuid());

  // Created by class name: no type until loading sets one.
  CDataItem loose;
  // Type -1 goes with a null type object, so nothing may be called through GetDataType() on such a
  // column until a type is set.
  EXPECT_EQ(loose.GetType(), -1);
  EXPECT_EQ(loose.GetDataType(), nullptr);
}

TEST_F(DataItemTest, SetSymbolRefusesOrRenamesTakenNames) {
  struct Row { const char* name; BOOL autoRename; BOOL result; const char* symbol; bool broadcast; };
  // Each row starts from the symbols "col", "col_2" and "T". A taken name is numbered on from its
  // own suffix: "col" becomes "col_1", and "col_2" becomes "col_3", not "col_2_1".
  const Row rows[] = {
      {"T", FALSE, TRUE, "T", false},         // its own name
      {"col", FALSE, FALSE, "T", false},
      {"col", TRUE, TRUE, "col_1", true},
      {"col_2", TRUE, TRUE, "col_3", true},
      {"", FALSE, FALSE, "T", false},
      {"", TRUE, TRUE, "col_1", true},        // a blank name proposes col_1
      {"new", FALSE, TRUE, "new", true},
  };
  for (const Row& r : rows) {
    CDataGroup group;
    CDataItem* a = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(a));
    CDataItem* b = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(b));
    // A second column would be called "col_1" by default. Renaming it leaves "col_1" free, which
    // the rows expecting that name depend on.
    ASSERT_TRUE(b->SetSymbol("col_2", FALSE));
    CDataItem* t = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(t));
    ASSERT_TRUE(t->SetSymbol("T", FALSE));
    CRecordingObserver view;
    t->AddObserver(&view);

    EXPECT_EQ(t->SetSymbol(r.name, r.autoRename), r.result) << r.name;
    EXPECT_EQ(t->GetSymbol(), r.symbol) << r.name;
    // Silence has two meanings: the name was refused (FALSE) or it was the column's own already
    // (TRUE). The return value is what tells them apart.
    EXPECT_EQ(!view.m_events.empty(), r.broadcast) << r.name;
    if (r.broadcast) {
      EXPECT_EQ(view.m_events[0], (TEvent{DC_ATTRIBUTES, DA_NAMES, 0}));
    }
  }
}

TEST_F(DataItemTest, SettersBroadcastTheirMaskOnlyOnChange) {
  CDataItem* item = Add();
  CRecordingObserver view;
  item->AddObserver(&view);
  struct Row { const char* what; std::function<void()> change; int mask; };
  // The rows share one column and build on each other. "font" changes just the face, since 12 and
  // bold are the defaults, and "bold" then differs from it in the flag alone; reordering them
  // would change what each row proves.
  const Row rows[] = {
      {"description", [&] { item->SetDescription("d"); }, DA_NAMES},
      {"unit", [&] { item->SetUnit("m"); }, DA_NAMES},
      {"locked", [&] { item->SetLocked(TRUE); }, DA_LOCK},
      {"prompt", [&] { item->SetPromptInput(TRUE); }, DA_LOCK},
      {"decimals", [&] { item->SetDecimals(3); }, DA_DECIMALS},
      {"colour", [&] { item->SetColor(RGB(1, 2, 3)); }, DA_COLOR},
      {"background", [&] { item->SetBackColor(RGB(9, 9, 9)); }, DA_BACKCOLOR},
      {"font", [&] { item->SetFont("Sans", 12, TRUE); }, DA_FONT},
      {"bold", [&] { item->SetFont("Sans", 12, FALSE); }, DA_FONT},
      {"point size", [&] { item->SetPointStyle(item->GetPointStyle(), 7); }, DA_POINT},
      {"range", [&] { item->SetValueRange(-1.0, 1.0); }, DA_RANGE},
  };
  for (const Row& r : rows) {
    view.m_events.clear();
    r.change();
    EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, r.mask, 0}})) << r.what;
    view.m_events.clear();
    r.change();  // the same value again
    EXPECT_TRUE(view.m_events.empty()) << r.what;
  }
}

TEST_F(DataItemTest, NamesAndCaptions) {
  CDataItem* item = Add();
  item->SetSymbol("v", FALSE);
  EXPECT_EQ(item->GetCaption(), "v");
  // The unit is put in brackets after the symbol with a trailing space, which is part of the
  // expected caption. Without a unit the symbol stands alone.
  item->SetUnit("m/s");
  EXPECT_EQ(item->GetCaption(), "v(m/s) ");
  m_group.m_strName = "历史1";
  EXPECT_EQ(item->GetFullName(), "历史1:v");

  // A CDataGroupRT already has a column "X" at index 0 when constructed, and its columns' full
  // names carry no group prefix.
  CDataGroupRT live;
  EXPECT_EQ(live.GetItem(0)->GetFullName(), "X");
}

// ---- values -----------------------------------------------------------------

TEST_F(DataItemTest, NumberWritesGrowShiftAndReport) {
  CDataItem* item = Add();
  CDataType* type = item->GetDataType();
  CRecordingObserver view;
  item->AddObserver(&view);

  // Writing row 5 of an empty column pads rows 0 to 4 with M. The event gives the first changed
  // row and the number of changed rows, so the padding is included: 0 and 6.
  type->SetValueAt(item, 5, 7.0);
  EXPECT_EQ(Values(*item), (std::vector<double>{M, M, M, M, M, 7.0}));
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_VALUES, 0, 6}}));

  view.m_events.clear();
  type->SetValueAt(item, 2, 1.0);
  type->InsertValue(item, 1, 9.0);  // [M, 9, M, 1, M, M, 7]
  type->InsertValue(item, 10, 3.0); // beyond the end: as SetValueAt
  // The insert at row 1 moves everything behind it, so it reports rows 1 to 6 of the seven. The
  // insert at row 10 pads from the old end, row 7, and reports the four rows 7 to 10.
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_VALUES, 2, 1}, {DC_VALUES, 1, 6}, {DC_VALUES, 7, 4}}));
  EXPECT_EQ(item->GetCount(), 11);
  EXPECT_EQ(item->GetValue(1), 9.0);
  EXPECT_EQ(item->GetValue(3), 1.0);
  EXPECT_EQ(item->GetValue(-1), M);
  EXPECT_EQ(item->GetValue(11), M);

  view.m_events.clear();
  // Writes outside 0 to MAX_DATA_COUNT are dropped without an event. The upper limit is itself a
  // valid row, so a full column has MAX_DATA_COUNT + 1 values.
  type->SetValueAt(item, -1, 1.0);
  type->SetValueAt(item, MAX_DATA_COUNT + 1, 1.0);
  EXPECT_TRUE(view.m_events.empty());
  type->SetValueAt(item, MAX_DATA_COUNT, 4.0);
  EXPECT_EQ(item->GetCount(), MAX_DATA_COUNT + 1);
  EXPECT_EQ(item->GetValue(MAX_DATA_COUNT), 4.0);

  type->InsertText(item, 0, "2.5");
  EXPECT_EQ(item->GetValue(0), 2.5);
  std::string text;
  type->GetText(item, 0, text);
  EXPECT_EQ(text, "2.5");
  // Unlike SetValueAt, which ignores a negative row, an insert there throws.
  EXPECT_THROW(type->InsertValue(item, -1, 1.0), CInvalidArgException);
}

TEST_F(DataItemTest, DeleteAndClearCutAndReport) {
  CDataItem* item = Add();
  CDataType* type = item->GetDataType();
  for (int i = 0; i < 10; ++i) item->AppendValue(i);
  CRecordingObserver view;
  item->AddObserver(&view);

  // A count of -1 means up to the end. The event does not carry the number of rows removed:
  // cutting ten rows to two reports 2 and 2, not 8.
  type->DeleteValues(item, 2, -1);
  EXPECT_EQ(Values(*item), (std::vector<double>{0, 1}));
  type->DeleteValues(item, 0, 99);  // past the end: cut
  EXPECT_EQ(item->GetCount(), 0);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_REMOVED, 2, 2}, {DC_REMOVED, 0, 0}}));
  // Only an overlong count is cut to fit. A start row that is negative or past the end is an
  // error.
  EXPECT_THROW(type->DeleteValues(item, 1, 1), CInvalidArgException);
  EXPECT_THROW(type->DeleteValues(item, -1, 1), CInvalidArgException);

  view.m_events.clear();
  type->ClearValues(item);  // nothing held: nothing said
  EXPECT_TRUE(view.m_events.empty());
  item->AppendValue(1.0);
  view.m_events.clear();
  type->ClearValues(item);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_REMOVED, 0, 0}}));
}

TEST_F(DataItemTest, TextCellsKeepTextsInTheirSlots) {
  CDataItem* item = Add(DT_TEXT);
  CDataType* type = item->GetDataType();
  CRecordingObserver view;
  item->AddObserver(&view);

  type->SetTextAt(item, 3, "abc");
  type->SetTextAt(item, 0, "12");
  type->InsertText(item, 4, "end");   // at the end: the text itself
  type->InsertText(item, 1, "mid");
  EXPECT_EQ(Texts(*item), (std::vector<std::string>{"12", "mid", "", "", "abc", "end"}));
  EXPECT_EQ(item->GetValue(0), 12.0);
  EXPECT_EQ(item->GetValue(1), M);
  // The last insert is announced twice: first the one cell at row 1, then rows 1 to 5, because
  // every row behind it has moved.
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_VALUES, 0, 4}, {DC_VALUES, 0, 1},
                                                {DC_VALUES, 4, 1}, {DC_VALUES, 1, 1},
                                                {DC_VALUES, 1, 5}}));
  // A number written to a text column is stored as its formatted text, so the cell reads "0.5"
  // afterwards.
  type->SetValueAt(item, 2, 0.5);
  std::string text;
  item->GetText(2, text);
  EXPECT_EQ(text, "0.5");
  type->InsertValue(item, 0, 7.0);
  item->GetText(0, text);
  EXPECT_EQ(text, "7");

  // The column is now 7, 12, mid, 0.5, empty, abc, end; removing two rows from row 1 takes out
  // "12" and "mid", and the texts behind them move up with their slots.
  type->DeleteValues(item, 1, 2);
  EXPECT_EQ(Texts(*item), (std::vector<std::string>{"7", "0.5", "", "abc", "end"}));
  // Reading past the end empties the output, which still held "7" from the read above.
  item->GetText(99, text);
  EXPECT_EQ(text, "");
  type->ClearValues(item);
  EXPECT_EQ(item->GetCount(), 0);
  item->AppendValue(2.5);  // an appended reading becomes its text
  item->GetText(0, text);
  EXPECT_EQ(text, "2.5");
  EXPECT_EQ(item->GetValue(0), 2.5);
}

TEST_F(DataItemTest, MinMaxAndValidCount) {
  CDataItem* item = Add();
  for (double v : {3.0, -1.0, M, 8.0, 2.0}) item->AppendValue(v);
  double lo = 0, hi = 0;
  EXPECT_TRUE(item->GetMinMax(lo, hi));
  EXPECT_EQ(lo, -1.0);
  EXPECT_EQ(hi, 8.0);
  // Both row limits are inclusive and an end past the last row is cut, so this looks at 8 and 2.
  // Missing values are skipped.
  EXPECT_TRUE(item->GetMinMax(lo, hi, 3, 99));
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(hi, 8.0);
  lo = hi = 42;
  EXPECT_FALSE(item->GetMinMax(lo, hi, 2, 2));
  EXPECT_EQ(lo, 42);  // untouched
  // Counts the run of values before the first missing one, not all values present: rows 0 and 1
  // here, although four rows hold a number.
  EXPECT_EQ(item->GetValidCount(), 2);
}

TEST_F(DataItemTest, FillValuesClampsTheCountBeforeConverting) {
  // Mode 0 runs from start to end by step: (2 - 1) / 0.25 + 1 gives 5 values. Mode 1 repeats
  // start, with the count cut to a whole number, so 3.9 gives 3. Both are held between 1 and 40000
  // while still a double, because 1e300 / 1e-300 is infinite and has no int value.
  struct Row { int mode; double start, endOrCount, step; int count; double last; };
  const Row rows[] = {
      {0, 1.0, 2.0, 0.25, 5, 2.0},
      {0, 0.0, 10.0, 1.0, 11, 10.0},
      {0, 5.0, 1.0, 1.0, 1, 5.0},              // backwards: one value
      {0, 0.0, 1e300, 1e-300, 40000, 39999e-300},  // would overflow an int
      {0, 0.0, 1.0, 0.0, 40000, 0.0},          // step 0
      {0, 0.0, kNaN, 1.0, 1, 0.0},
      {1, 7.0, 50000.0, 0.0, 40000, 7.0},
      {1, 7.0, 3.9, 0.0, 3, 7.0},
      {1, 7.0, 0.5, 0.0, 1, 7.0},
      {1, 7.0, -1e300, 0.0, 1, 7.0},
  };
  for (const Row& r : rows) {
    CDataItem* item = Add();
    EXPECT_TRUE(item->FillValues(r.mode, r.start, r.endOrCount, r.step));
    ASSERT_EQ(item->GetCount(), r.count) << r.mode << " " << r.endOrCount;
    EXPECT_DOUBLE_EQ(item->GetValue(r.count - 1), r.last);
  }
}

TEST_F(DataItemTest, ShorterFillReportsTheRemovalFirst) {
  CDataItem* item = Add();
  item->FillValues(1, 1.0, 10.0, 0.0);
  CRecordingObserver view;
  item->AddObserver(&view);
  item->FillValues(1, 2.0, 3.0, 0.0);
  // The cut from ten rows to three is announced before the new values, so an observer drops the
  // rows that are gone before it reads the rest.
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_REMOVED, 3, 3}, {DC_VALUES, 0, 3}}));
  view.m_events.clear();
  // An unknown mode returns FALSE and keeps the row count, yet the rows held are still announced.
  EXPECT_FALSE(item->FillValues(7, 0.0, 0.0, 0.0));
  EXPECT_EQ(item->GetCount(), 3);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_VALUES, 0, 3}}));
}

// ---- type changes -------------------------------------------------------------

TEST_F(DataItemTest, NumberToTextAndBack) {
  CDataItem* item = Add();
  item->SetDecimals(2);
  for (double v : {1.5, M, 2.0, 0.0}) item->AppendValue(v);
  CRecordingObserver view;
  item->AddObserver(&view);

  EXPECT_TRUE(item->SetType(DT_TEXT));
  // The texts are made with the column's decimals, hence "1.50", and a missing value becomes an
  // empty cell. Zero becomes "0.00", which begins with "0" and therefore reads back as zero, not
  // as missing.
  EXPECT_EQ(Texts(*item), (std::vector<std::string>{"1.50", "", "2.00", "0.00"}));
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_TYPECHANGE, 0}, {DC_VALUES, 0, 4}}));

  item->GetDataType()->SetTextAt(item, 1, "abc");
  // An empty text still adds a row, so the column goes back to numbers with five values, the last
  // one missing.
  item->GetDataType()->SetTextAt(item, 4, "");
  view.m_events.clear();
  EXPECT_TRUE(item->SetType(DT_NUMBER));
  EXPECT_EQ(Values(*item), (std::vector<double>{1.5, M, 2.0, 0.0, M}));
  EXPECT_TRUE(item->GetTexts().empty());
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_TYPECHANGE, 0}, {DC_VALUES, 0, 5}}));

  view.m_events.clear();
  EXPECT_TRUE(item->SetType(DT_NUMBER));  // unchanged: nothing
  EXPECT_TRUE(view.m_events.empty());
}

TEST_F(DataItemTest, SampledAndFormulaTypesLockTheColumn) {
  CDataItem* item = Add();
  // Set beforehand so that the type change has something to clear.
  item->SetPromptInput(TRUE);
  item->AppendValue(4.0);
  CRecordingObserver view;
  item->AddObserver(&view);

  item->SetType(DT_TIME);
  EXPECT_TRUE(item->IsLocked());
  EXPECT_FALSE(item->IsPromptInput());
  EXPECT_EQ(item->GetDecimals(), m_timeSettings.m_nDecimals);
  EXPECT_EQ(item->GetMax(), m_timeSettings.m_dSpan);
  EXPECT_EQ(item->GetValue(0), 4.0);  // values stay between number types
  // There is no DC_VALUES event, since a change between number types leaves the values as they
  // are.
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_TIMECOLUMN, 0},
                                                {DC_ATTRIBUTES, DA_TYPECHANGE, 0}}));
  EXPECT_FALSE(item->GetDataType()->IsEditable(item));
  EXPECT_TRUE(item->GetDataType()->IsSampled(item));

  item->SetType(DT_NUMBER);
  // Going back to a number column does not unlock it here by assumption; the explicit unlock makes
  // sure the lock seen below comes from DT_EXPR.
  item->SetLocked(FALSE);
  item->SetType(DT_EXPR);
  EXPECT_TRUE(item->IsLocked());
  // The column points at the type object registered for its code rather than holding one of its
  // own, which is why the type's methods take the column as an argument.
  EXPECT_EQ(item->GetDataType(), CDataType::GetTypeObject(DT_EXPR));
}

// ---- commands to the column's own observer ------------------------------------

TEST_F(DataItemTest, SetCurrentStoresAtTheRecordRow) {
  CDataItem* item = Add();
  theApp.SetCurRecord(3);
  INT_PTR p1;
  int p2;
  // An observer call has room for two integers only, so a double travels split over both and the
  // column's observer joins it again.
  SplitDoubleParam(6.25, p1, p2);
  item->GetObserver()->OnDataChanged(nullptr, DC_SETCURRENT, p1, p2);
  // The row comes from the application's current record, not from the column's length: with record
  // 3, rows 0 to 2 are padded.
  EXPECT_EQ(Values(*item), (std::vector<double>{M, M, M, 6.25}));
}

TEST_F(DataItemTest, RecordAppendsAndNumbersTheTimeColumn) {
  CDataGroupRT live;
  CDataItem* time = new CDataItem(&live, DT_TIME);
  live.AddItem(std::unique_ptr<CDataItem>(time));
  CDataItem* sensor = new CDataItem(&live, DT_SENSOR);
  live.AddItem(std::unique_ptr<CDataItem>(sensor));
  for (int i = 0; i < 5; ++i) sensor->AppendValue(i);

  INT_PTR p1;
  int p2;
  SplitDoubleParam(3.5, p1, p2);
  sensor->GetObserver()->OnDataChanged(nullptr, DC_RECORD, p1, p2);
  EXPECT_EQ(sensor->GetCount(), 6);
  EXPECT_EQ(sensor->GetValue(5), 3.5);
  // The time column was empty, yet one record brings it to the sensor column's length. Its value
  // is the row number counted from one, 6 for row 5, while the current record counts from zero.
  EXPECT_EQ(time->GetCount(), 6);
  EXPECT_EQ(time->GetValue(5), 6.0);
  EXPECT_EQ(theApp.GetCurRecord(), 5);
}

TEST_F(DataItemTest, TimeColumnTakesTheSamplingSettingsOnRemovedCommand) {
  CDataItem* time = Add(DT_TIME);
  // Moves decimals and range away from the settings, so that taking them over again is visible.
  time->SetDecimals(6);
  time->SetValueRange(0.0, 1.0);
  CRecordingObserver view;
  time->AddObserver(&view);
  time->GetObserver()->OnDataChanged(nullptr, DC_REMOVED, 0, 0);
  EXPECT_EQ(time->GetDecimals(), m_timeSettings.m_nDecimals);
  EXPECT_EQ(time->GetMax(), m_timeSettings.m_dSpan);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_TIMESETTINGS, 0}}));
}

TEST_F(DataItemTest, BindSensorCommandRenamesAndRanges) {
  CDataItem* other = Add();
  other->SetSymbol("U", FALSE);
  CDataItem* item = Add(DT_SENSOR);
  CStubSensor sensor;
  // The type number alone decides symbol, description, unit, range and decimals in this command.
  sensor.m_nType = 5;
  CRecordingObserver view;
  item->AddObserver(&view);

  item->GetObserver()->OnDataChanged(nullptr, DC_BINDSENSOR, sensor.AsBindParam(), 5);
  EXPECT_EQ(item->GetSensor(), &sensor);
  EXPECT_EQ(item->GetSymbol(), "U_1");  // "U" is taken
  EXPECT_EQ(item->GetDescription(), "电压");
  EXPECT_EQ(item->GetUnit(), "V");
  EXPECT_EQ(item->GetMin(), -10.0);
  EXPECT_EQ(item->GetMax(), 10.0);
  EXPECT_EQ(item->GetDecimals(), 2);
  // The many changed fields go out as one DA_ALL event, not one event per setter.
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_ALL, 0}}));

  // The timer sensor on its counting range.
  CStubSensor timer;
  timer.m_nType = 2;
  timer.m_nRange = 1;
  item->GetObserver()->OnDataChanged(nullptr, DC_BINDSENSOR, timer.AsBindParam(), 2);
  EXPECT_EQ(item->GetSymbol(), "D");
  EXPECT_EQ(item->GetDescription(), LoadStr(176));
  EXPECT_THROW(item->GetObserver()->OnDataChanged(nullptr, DC_BINDSENSOR, 0, 2), CInvalidArgException);
}

TEST_F(DataItemTest, BindSensorTakesTheSensorsNamesAndLocks) {
  CDataItem* a = Add();
  a->SetSymbol("I", FALSE);
  CDataItem* b = Add();
  b->SetSymbol("IA", FALSE);
  CDataItem* item = Add();
  // Leftovers from an earlier use of the column, which binding has to reset.
  TDataItemTestAccess::SetReserved(*item, "old");
  TDataItemTestAccess::SetExprKind(*item, 1);
  CStubSensor sensor;
  sensor.m_nType = 19;  // the kind that comes in sets: I, IA, IB, IC
  sensor.m_strSymbol = "I";
  CRecordingObserver view;
  item->AddObserver(&view);

  item->BindSensor(&sensor);
  // For this kind a letter is added instead of a number: "I" and "IA" are taken, so "IB" is the
  // first free one. The other sensor below, with the same symbol, gets the usual "I_1".
  EXPECT_EQ(item->GetSymbol(), "IB");
  EXPECT_TRUE(item->IsLocked());
  EXPECT_EQ(item->GetReserved(), "");
  EXPECT_EQ(item->GetExprKind(), 0);
  EXPECT_EQ(item->GetSensorType(), 19);
  EXPECT_EQ(view.m_events, (std::vector<TEvent>{{DC_ATTRIBUTES, DA_ALL, 0}}));
  view.m_events.clear();
  item->BindSensor(&sensor);  // already bound
  EXPECT_TRUE(view.m_events.empty());

  CStubSensor plain;
  plain.m_strSymbol = "I";
  CDataItem* next = Add();
  next->BindSensor(&plain);
  EXPECT_EQ(next->GetSymbol(), "I_1");
}
