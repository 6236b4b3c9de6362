// What the data model asks of the application goes through the installed
// document side: a provider of its own stands in for the application
// object here, and without one the model keeps to its defaults.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "DataTestSupport.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManagerRules.h"
#include "data/DataSubject.h"
#include "data/DocumentSide.h"

namespace {

using datatest::DataTest;

class CRecordingSide : public IDocumentSide {
 public:
  void OnColumnAdded(CDataItem* item, INT_PTR hint) override { added.emplace_back(item, hint); }
  int GetCurRecord() const override { return row; }
  void SetCurRecord(int r) override { rowsSet.push_back(r); }
  BOOL IsDataEditable() const override { return editable; }
  int GetRunState() const override { return runState; }
  void SetRunState(int state) override { runState = state; }
  BOOL IsRecording() const override { return runState == RUN_RECORDING; }
  void SetReplayGroup(CDataGroup*) override {}
  void ShowReplayRange(CDataGroup*, long, long) override {}

  std::vector<std::pair<CDataItem*, INT_PTR>> added;
  std::vector<int> rowsSet;
  int row = 0;
  BOOL editable = FALSE;
  int runState = RUN_IDLE;
};

class DocumentSideTest : public DataTest {
 protected:
  static void SetCurrent(CDataItem* item, double value) {
    INT_PTR p1;
    int p2;
    SplitDoubleParam(value, p1, p2);
    item->GetObserver()->OnDataChanged(nullptr, DC_SETCURRENT, p1, p2);
  }
};

TEST_F(DocumentSideTest, TheInstalledProviderIsAsked) {
  CRecordingSide side;
  CDocumentSideScope scope(&side);
  CDataGroupRT live;
  CDataItem* time = new CDataItem(&live, DT_TIME);
  live.AddItem(std::unique_ptr<CDataItem>(time), 7);
  CDataItem* sensor = new CDataItem(&live, DT_SENSOR);
  live.InsertItem(1, std::unique_ptr<CDataItem>(sensor));
  EXPECT_EQ(side.added, (std::vector<std::pair<CDataItem*, INT_PTR>>{{time, 7}, {sensor, 0}}));

  // A value for the current row lands on the provider's row.
  auto number = std::make_unique<CDataItem>(&live, DT_NUMBER);
  side.row = 2;
  SetCurrent(number.get(), 4.5);
  EXPECT_EQ(number->GetCount(), 3);
  EXPECT_EQ(number->GetValue(2), 4.5);

  // A recorded sensor row moves the current row to it.
  for (int i = 0; i < 3; ++i) sensor->AppendValue(i);
  INT_PTR p1;
  int p2;
  SplitDoubleParam(9.0, p1, p2);
  sensor->GetObserver()->OnDataChanged(nullptr, DC_RECORD, p1, p2);
  EXPECT_EQ(side.rowsSet, (std::vector<int>{3}));

  for (BOOL editable : {FALSE, TRUE}) {
    side.editable = editable;
    EXPECT_EQ(IsDataEditable(), editable == TRUE);
  }
  side.runState = RUN_REPLAYING;
  EXPECT_EQ(GetAppRunState(), RUN_REPLAYING);
  EXPECT_FALSE(IsAppRecording());
  side.runState = RUN_RECORDING;
  EXPECT_TRUE(IsAppRecording());
}

TEST_F(DocumentSideTest, WithoutAProviderTheModelKeepsItsDefaults) {
  CDocumentSideScope scope(nullptr);
  CDataGroupRT live;
  live.AddItem(std::make_unique<CDataItem>(&live, DT_NUMBER));  // no notice, no fault
  auto number = std::make_unique<CDataItem>(&live, DT_NUMBER);
  SetCurrent(number.get(), 1.5);
  EXPECT_EQ(number->GetCount(), 1);  // row 0
  EXPECT_EQ(number->GetValue(0), 1.5);
  EXPECT_EQ(GetCurRecordRow(), 0);
  EXPECT_FALSE(IsDataEditable());
  EXPECT_EQ(GetAppRunState(), RUN_IDLE);
  EXPECT_FALSE(IsAppRecording());
}

}  // namespace
