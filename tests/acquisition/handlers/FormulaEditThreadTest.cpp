// A formula column edited on the GUI thread while the acquisition worker
// appends rows to its source under theDataLock, as a recording's handler
// does: the worker computes the formula's new rows with the column's
// parser and source cells, so the column sheet's apply changes them under
// the same lock. ThreadSanitizer finds no race, AddressSanitizer no use of
// freed cells; and the column ends up holding its last formula's values.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "data/ColumnPageRules.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"

namespace {

class FormulaEditThreadTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
  }
  void TearDown() override {
    theDataManager.RemoveAll();
    DataTest::TearDown();
  }
};

TEST_F(FormulaEditThreadTest, TheSheetsFormulaChangeIsSerialisedWithTheWorkersAppends) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* a = live->GetItem(0);
  ASSERT_TRUE(a->SetSymbol("A", FALSE));
  CDataItem* f = live->GetItem(1);
  ASSERT_TRUE(f->SetSymbol("F", FALSE));
  f->SetType(DT_EXPR, FALSE);
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "2*\"A\"", nullptr));

  constexpr int kRows = 20000;
  std::atomic<bool> started{false};
  std::thread worker([&] {
    for (int row = 0; row < kRows; ++row) {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      a->AppendValue(row);
      started.store(true);
    }
  });
  while (!started.load()) std::this_thread::yield();

  // What the sheet applies when its OK is pressed on F's general page.
  TGeneralPageValues values;
  values.symbol = "F";
  values.description = f->GetDescription();
  values.type = DT_EXPR;
  values.locked = true;
  values.decimals = -1;
  int factor = 2;
  for (int i = 0; i < 200; ++i) {
    factor = 2 + i % 2;
    values.expression = std::to_string(factor) + "*\"A\"";
    std::string error;
    ASSERT_TRUE(ApplyGeneralPage(*f, values, false, true, &error)) << error;
  }
  worker.join();

  ASSERT_EQ(a->GetCount(), kRows);
  ASSERT_EQ(f->GetCount(), kRows);
  for (int row = 0; row < kRows; ++row) ASSERT_EQ(f->GetValue(row), factor * row) << row;
}

}  // namespace
