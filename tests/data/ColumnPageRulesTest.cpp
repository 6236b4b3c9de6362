// The column sheet's name check: empty, blanks, and a name taken in the
// group the column ends up in, also when only the group changes.
#include <gtest/gtest.h>

#include <memory>

#include "DataTestSupport.h"
#include "app/StringIds.h"
#include "data/ColumnPageRules.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"

namespace {

class ColumnPageRulesTest : public datatest::DataTest {
 protected:
  CDataItem* Add(CDataGroup& group, const char* symbol) {
    auto* item = new CDataItem(&group);
    group.AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    return item;
  }
};

TEST_F(ColumnPageRulesTest, SymbolChecksAgainstTheGroupTheColumnEndsUpIn) {
  CDataGroup first, second;
  CDataItem* t = Add(first, "t");
  Add(first, "v");
  Add(second, "t2");
  Add(second, "s");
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
    if (r.id == 0 || r.id == IDS_NAME_TAKEN) EXPECT_EQ(c.symbol, r.trimmed);
  }
  // The same unchanged name clashing in another group is caught too.
  Add(second, "t");
  EXPECT_EQ(CheckColumnSymbol(t, "t", &second).stringId, IDS_NAME_TAKEN);
}

}  // namespace
