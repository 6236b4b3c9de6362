// The generate-data checks and remembered entries, and the hand-entry
// lines: which columns are asked for, what they start with, and what
// accepting them writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DataTestSupport.h"
#include "app/TempDir.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataDialogRules.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

namespace {

// Runs the fill checks over tables of inputs, then the hand-entry functions on a small real group.
// Entry texts go to CheckCreateDataEntries, which turns them into TCreateDataNumbers and hands
// acceptable ones on to the range rules that CheckCreateData tests directly. For hand entry,
// CollectPromptColumns yields the column list that NeedsHandEntry and ApplyHandEntry work on, with
// texts matched to columns by position. The profile path is shared state, so the test that
// redirects it also resets it.
TEST(CreateDataRulesTest, ChecksOfBothRules) {
  struct Row { int mode; double start, end, step; UINT id; ECreateField focus; };
  // For a constant fill the second number is a row count: 1 and 40000 pass, 0 and 40001 do not.
  // For a sequence the sign of the step decides the direction: 5 to 1 passes with step -1 but
  // fails with step 1. Equal ends pass, since 2 to 2 is one value.
  const Row rows[] = {
      {CREATE_CONSTANT, 3, 0, 0, IDS_CREATE_ROWS_RANGE, ECreateField::EndOrCount},
      {CREATE_CONSTANT, 3, 40001, 0, IDS_CREATE_ROWS_RANGE, ECreateField::EndOrCount},
      {CREATE_CONSTANT, 3, -5, 0, IDS_CREATE_ROWS_RANGE, ECreateField::EndOrCount},
      {CREATE_CONSTANT, 3, 1e308, 0, IDS_CREATE_ROWS_RANGE, ECreateField::EndOrCount},  // empty edit
      {CREATE_CONSTANT, 3, 1, 0, 0, ECreateField::None},
      {CREATE_CONSTANT, 3, 40000, 0, 0, ECreateField::None},
      {CREATE_SEQUENCE, 1, 5, 0, IDS_CREATE_STEP_ZERO, ECreateField::Step},
      {CREATE_SEQUENCE, 5, 1, 1, IDS_CREATE_END_ABOVE, ECreateField::Start},
      {CREATE_SEQUENCE, 5, 1, -1, 0, ECreateField::None},
      {CREATE_SEQUENCE, 1, 5, -1, IDS_CREATE_END_BELOW, ECreateField::Start},
      {CREATE_SEQUENCE, 1, 5, 0.5, 0, ECreateField::None},
      {CREATE_SEQUENCE, 2, 2, 1, 0, ECreateField::None},
  };
  for (const Row& r : rows) {
    const TCreateDataCheck c = CheckCreateData(r.mode, r.start, r.end, r.step);
    EXPECT_EQ(c.stringId, r.id) << r.mode << " " << r.start << " " << r.end << " " << r.step;
    EXPECT_EQ(c.focus, r.focus);
    // An accepted input must carry no message, and a refused one must have a text to show.
    EXPECT_EQ(c.message.empty(), r.id == 0);
  }
  EXPECT_EQ(CheckCreateData(CREATE_CONSTANT, 0, 0, 0).message, "行数必须大于1，并且小于40000！");
  EXPECT_EQ(CheckCreateData(CREATE_SEQUENCE, 5, 1, 1).message, "递增数值大于0时，终止值必须大于开始值！");
}

// The edits' texts: every entry the rule uses must hold a number, else it
// is refused by its name (the label without its colon) and the focus goes
// to it; the step is not read for a constant fill.
TEST(CreateDataRulesTest, EmptyOrNonNumericEntriesAreRefusedByName) {
  struct Row {
    int mode;
    const char *item1, *item2, *item3;
    const char* named;     // the entry refused by name, null: passed on
    ECreateField focus;
  };
  // Entries are judged in order, so three empty ones name only the first. The whole text must be a
  // number: "1x" fails, while blanks around " 1 " are tolerated.
  const Row rows[] = {
      {CREATE_SEQUENCE, "", "", "", "开始", ECreateField::Start},   // the dialog's first use
      {CREATE_SEQUENCE, "1", "", "1", "终止", ECreateField::EndOrCount},
      {CREATE_SEQUENCE, "1", "5", "", "递增", ECreateField::Step},
      {CREATE_SEQUENCE, "1", "5", "abc", "递增", ECreateField::Step},
      {CREATE_SEQUENCE, "1x", "5", "1", "开始", ECreateField::Start},
      {CREATE_SEQUENCE, "  ", "5", "1", "开始", ECreateField::Start},
      {CREATE_CONSTANT, "", "3", "", "数字", ECreateField::Start},
      {CREATE_CONSTANT, "2.5", "", "", "行数", ECreateField::EndOrCount},
      {CREATE_CONSTANT, "2.5", "3", "", nullptr, ECreateField::None},      // no step needed
      {CREATE_CONSTANT, "2.5", "3", "junk", nullptr, ECreateField::None},
      {CREATE_SEQUENCE, " 1 ", "5", ".5", nullptr, ECreateField::None},
      {CREATE_SEQUENCE, "-0", "2", "1e-1", nullptr, ECreateField::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " '" << r.item1 << "' '" << r.item2 << "' '" << r.item3 << "'");
    TCreateDataNumbers numbers;
    const TCreateDataCheck c = CheckCreateDataEntries(r.mode, r.item1, r.item2, r.item3, &numbers);
    if (r.named != nullptr) {
      EXPECT_EQ(c.stringId, IDS_CREATE_NOT_NUMBER);
      // The three entries share one string id, so only the formatted message proves which of them
      // was named.
      EXPECT_EQ(c.message, FormatString(LoadStr(IDS_CREATE_NOT_NUMBER).c_str(), r.named));
    } else {
      EXPECT_EQ(c.stringId, 0u) << c.message;
    }
    EXPECT_EQ(c.focus, r.focus);
  }
  TCreateDataNumbers numbers;
  // The numbers are worth reading only after acceptance, hence the assertion that stops the test
  // here.
  ASSERT_EQ(CheckCreateDataEntries(CREATE_SEQUENCE, " 1 ", "5", ".5", &numbers).stringId, 0u);
  EXPECT_EQ(numbers.start, 1);
  EXPECT_EQ(numbers.endOrCount, 5);
  EXPECT_EQ(numbers.step, 0.5);
  // Numbers pass on to the rule's own checks.
  EXPECT_EQ(CheckCreateDataEntries(CREATE_SEQUENCE, "5", "1", "1", &numbers).stringId, IDS_CREATE_END_ABOVE);
  // The empty step is no obstacle for a constant fill, so the count of 0 reaches the range rule
  // and is refused there.
  EXPECT_EQ(CheckCreateDataEntries(CREATE_CONSTANT, "5", "0", "", &numbers).stringId, IDS_CREATE_ROWS_RANGE);
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one.
class CreateDataColumnTest : public datatest::DataTest {};

TEST_F(CreateDataColumnTest, DecimalsAndLabelsFollowTheColumnAndRule) {
  CDataGroup group;
  CDataItem item(&group);
  // Each pair is the column's decimals and the expected result: 2 and 5 are kept, while 0 and -1
  // give 6.
  const std::pair<int, int> rows[] = {{2, 2}, {0, 6}, {-1, 6}, {5, 5}};
  for (const auto& [decimals, expected] : rows) {
    item.SetDecimals(decimals);
    EXPECT_EQ(CreateDataDecimals(item), expected) << decimals;
  }
  EXPECT_EQ(CreateDataLabels(CREATE_SEQUENCE).first, IDS_CREATE_START);
  EXPECT_EQ(CreateDataLabels(CREATE_SEQUENCE).step, IDS_CREATE_STEP);
  EXPECT_EQ(CreateDataLabels(CREATE_CONSTANT).second, IDS_CREATE_ROWS);
  // An id of 0 means a constant fill has no label for the step.
  EXPECT_EQ(CreateDataLabels(CREATE_CONSTANT).step, 0u);
}

TEST(CreateDataRulesTest, EntriesRoundTripThroughTheProfile) {
  TempDir tmp;
  const std::filesystem::path dir = tmp.path();
  // Must come before the first load, so that the defaults checked below come from this path and
  // not from another profile.
  SetProfilePath((dir / "vantrel.ini").string());
  TCreateDataEntries first = LoadCreateDataEntries();
  EXPECT_EQ(first.type, CREATE_SEQUENCE);
  EXPECT_EQ(first.item1, "");
  SaveCreateDataEntries({CREATE_CONSTANT, "2.5", "10", ""});
  const TCreateDataEntries back = LoadCreateDataEntries();
  EXPECT_EQ(back.type, CREATE_CONSTANT);
  EXPECT_EQ(back.item1, "2.5");
  EXPECT_EQ(back.item2, "10");
  // Reads the raw key to pin the stored number. Renumbering the fill modes would change what saved
  // profiles mean.
  EXPECT_EQ(GetProfileInt("CreateData", "type", -1), 1);
  WriteProfileInt("CreateData", "type", 7);  // a damaged value
  // 7 is no known mode, so loading falls back to the sequence, the same default as with nothing
  // saved.
  EXPECT_EQ(LoadCreateDataEntries().type, CREATE_SEQUENCE);
  SetProfilePath("");
  std::filesystem::remove_all(dir);
}

class HandEntryTest : public datatest::DataTest {
 protected:
  // Leaves row 0 filled in all three columns and row 1 without a value. Only x and note are
  // prompted for; y is there to be skipped.
  void SetUp() override {
    datatest::DataTest::SetUp();
    m_number = Add(DT_NUMBER, "x", true);
    m_text = Add(DT_TEXT, "note", true);
    m_other = Add(DT_NUMBER, "y", false);
    // Two decimals make the stored 1.5 appear as "1.50" in its entry line.
    m_number->SetDecimals(2);
    for (CDataItem* c : {m_number, m_other}) {
      c->GetDataType()->SetTextAt(c, 0, "1.5");
      c->GetDataType()->SetTextAt(c, 1, "");
    }
    m_text->GetDataType()->SetTextAt(m_text, 0, "first");
  }
  CDataItem* Add(int type, const char* symbol, bool prompt) {
    auto* item = new CDataItem(&m_group, type);
    // The group takes ownership, so the returned pointer is good only while the group keeps the
    // column.
    m_group.AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    item->SetPromptInput(prompt);
    return item;
  }
  std::string Text(CDataItem* c, int row) { return HandEntryText(c, row); }
  CDataGroup m_group;
  CDataItem* m_number = nullptr;
  CDataItem* m_text = nullptr;
  CDataItem* m_other = nullptr;
};

TEST_F(HandEntryTest, PromptedColumnsAndWhetherTheDialogIsShown) {
  const auto columns = CollectPromptColumns(&m_group);
  // The order is that of the group, and the texts passed to ApplyHandEntry rely on it.
  ASSERT_EQ(columns, (std::vector<CDataItem*>{m_number, m_text}));
  EXPECT_FALSE(NeedsHandEntry(columns, 0));  // both have values
  EXPECT_TRUE(NeedsHandEntry(columns, 1));   // neither
  m_text->GetDataType()->SetTextAt(m_text, 1, "b");
  EXPECT_TRUE(NeedsHandEntry(columns, 1));   // one lacks a value: both lines shown
  EXPECT_TRUE(NeedsHandEntry(columns, 5));   // past the end
  // With no prompted columns there is nothing to ask, whatever the row.
  EXPECT_FALSE(NeedsHandEntry({}, 1));
}

TEST_F(HandEntryTest, UntouchedLinesKeepValuesAndEmptiedLinesClearThem) {
  const auto columns = CollectPromptColumns(&m_group);
  EXPECT_EQ(Text(m_number, 0), "1.50");
  EXPECT_EQ(Text(m_text, 0), "first");
  // Accepting the lines as they start changes nothing.
  std::vector<std::string> texts = {Text(m_number, 0), Text(m_text, 0)};
  // -1 reports that every line was accepted; the message pointer may be null.
  EXPECT_EQ(ApplyHandEntry(columns, 0, texts, nullptr), -1);
  EXPECT_DOUBLE_EQ(m_number->GetDataType()->GetValue(m_number, 0), 1.5);
  EXPECT_EQ(Text(m_text, 0), "first");
  // Emptied: the missing value and the empty text.
  EXPECT_EQ(ApplyHandEntry(columns, 0, {"", ""}, nullptr), -1);
  EXPECT_TRUE(IsMissingValue(m_number->GetDataType()->GetValue(m_number, 0)));
  EXPECT_EQ(Text(m_text, 0), "");
  // New values.
  EXPECT_EQ(ApplyHandEntry(columns, 1, {"2.25", "b"}, nullptr), -1);
  EXPECT_DOUBLE_EQ(m_number->GetDataType()->GetValue(m_number, 1), 2.25);
  EXPECT_EQ(Text(m_text, 1), "b");
}

TEST_F(HandEntryTest, ATextThatIsNoNumberIsRefusedAndNothingIsWritten) {
  const auto columns = CollectPromptColumns(&m_group);
  std::string message;
  // The result is the index of the refused line, here 0 for x. The text "changed" is valid for its
  // column, yet must not be written either: one bad line holds back the whole row.
  EXPECT_EQ(ApplyHandEntry(columns, 0, {"abc", "changed"}, &message), 0);
  EXPECT_EQ(message, "\"x\" 的输入不是数字：\"abc\"，请重新输入。");
  EXPECT_DOUBLE_EQ(m_number->GetDataType()->GetValue(m_number, 0), 1.5);
  EXPECT_EQ(Text(m_text, 0), "first");
  // Any text is fine for a text column.
  EXPECT_EQ(ApplyHandEntry(columns, 0, {"3", "abc"}, nullptr), -1);
  EXPECT_EQ(Text(m_text, 0), "abc");
}

}  // namespace
