// The data manager's window-free rules: what deleting a node asks or
// refuses, the context menu of a node, the group dialog's date and rename.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "DataTestSupport.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataManagerRules.h"

namespace {

// Exercises the rules behind deleting, the context menu, the creation date and renaming without
// opening a window: each test passes columns, groups or plain flags to a rule function and
// compares the step, menu entries or text it returns. The tests share the global theDataManager,
// so the fixture empties it before and after each one and starts with a new live group at index 0;
// the first history group added is therefore at index 1.
class DataManagerRulesTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    datatest::DataTest::SetUp();
    // Must precede CreateLiveGroup, which adds nothing while a live group exists.
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
  }
  void TearDown() override {
    theDataManager.RemoveAll();
    datatest::DataTest::TearDown();
  }
};

TEST_F(DataManagerRulesTest, DeleteRefusesSampledColumnsAndTheLiveGroup) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  struct Row { int type; UINT id; bool ask; };
  const Row rows[] = {
      {DT_SENSOR, IDS_DELETE_SENSOR_COLUMN, false},
      {DT_TIME, IDS_DELETE_TIME_COLUMN, false},
      {DT_NUMBER, IDS_DELETE_COLUMN_ASK, true},
      {DT_TEXT, IDS_DELETE_COLUMN_ASK, true},
      {DT_EXPR, IDS_DELETE_COLUMN_ASK, true},
  };
  for (const Row& r : rows) {
    // Built with the live group as its owner but never added to it, so the group's default columns
    // stay as they were.
    CDataItem item(live, r.type);
    const TDeleteStep step = DeleteColumnStep(item);
    EXPECT_EQ(step.stringId, r.id) << r.type;
    EXPECT_EQ(step.ask, r.ask) << r.type;
    // Only refusals have a fixed text; a question has the group and column names filled in, as
    // checked below on a real column.
    if (!r.ask) {
      EXPECT_EQ(step.message, LoadStr(r.id));
    }
  }
  CDataItem* x = live->GetItem(0);
  EXPECT_EQ(DeleteColumnStep(*x).message, "此操作不可逆，确实要删除“当前”组中的“X”项吗？");

  const TDeleteStep liveStep = DeleteGroupStep(*live);
  EXPECT_FALSE(liveStep.ask);
  EXPECT_EQ(liveStep.message, "不能删除当前组！");
  const TDeleteStep historyStep = DeleteGroupStep(*history);
  EXPECT_TRUE(historyStep.ask);
  EXPECT_EQ(historyStep.message, "此操作不可逆，确实要删除“历史1”组，以及此数据组下的所有数据列吗？");
}

TEST_F(DataManagerRulesTest, ContextMenuOffersSavingOnlyOnTheLiveGroupAndGreysEditsWhenLocked) {
  struct Row { bool editable, liveWithChildren; std::vector<UINT> ids; std::vector<bool> enabled; };
  const Row rows[] = {
      {true, true, {33060, 33058, 33061, 0, 33062}, {true, true, true, true, true}},
      {false, true, {33060, 33058, 33061, 0, 33062}, {false, false, false, true, true}},
      {true, false, {33061, 0, 33062}, {true, true, true}},
      {false, false, {33061, 0, 33062}, {false, true, true}},
  };
  for (const Row& r : rows) {
    const auto items = DataGroupMenu(0, r.editable, r.liveWithChildren);
    // Stops the test on a length mismatch, because the loop indexes the expected vectors by the
    // menu's size.
    ASSERT_EQ(items.size(), r.ids.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].id, r.ids[i]);
      EXPECT_EQ(items[i].enabled, r.enabled[i]) << i;
    }
  }
  const auto zh = DataGroupMenu(0, true, true);
  EXPECT_EQ(zh[0].text, "保存采集数据(&S)");
  EXPECT_EQ(zh[1].text, "新增数据列(&S)");
  EXPECT_EQ(zh[2].text, "删除数据组");
  EXPECT_EQ(zh[4].text, "数据组属性(&P)...");
  // Without the two leading live-group entries, the properties entry moves from index 4 to 2.
  EXPECT_EQ(DataGroupMenu(1, true, false)[2].text, "Data group &properties...");
}

TEST_F(DataManagerRulesTest, CreationTimeInBothForms) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards old is only
  // tested for null.
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-03-05 07:08:09 UTC
  const std::int64_t t = 1772694489;
  // 1772694489 is 20517 days of 86400 seconds plus 25689 seconds, which is 07:08:09.
  EXPECT_EQ(FormatGroupCreated(t, true), "07:08:09 March 05, 2026");
  EXPECT_EQ(FormatGroupCreated(t, false), "2026-03-05  07:08:09");
  // An unset TZ is removed again rather than left as an empty string.
  if (old != nullptr) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(DataManagerRulesTest, RenameChecksEmptyBlanksAndTakenNames) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  // The second group holds "历史2", the name the first one is refused below.
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  struct Row { const char* typed; UINT id; const char* name; };
  // The rows run in order on one group, so the successful change of name comes last.
  const Row rows[] = {
      {"", IDS_NAME_EMPTY, "历史1"},
      {"   ", IDS_NAME_EMPTY, "历史1"},
      {"当前", IDS_GROUP_NAME_TAKEN, "历史1"},   // the live group's name
      {" 历史2 ", IDS_GROUP_NAME_TAKEN, "历史1"},
      {" 历史1 ", 0, "历史1"},                   // its own name, trimmed
      {" 摆 ", 0, "摆"},
  };
  for (const Row& r : rows) {
    const TGroupRename result = RenameGroup(*history, r.typed);
    EXPECT_EQ(result.stringId, r.id) << "'" << r.typed << "'";
    // Checked after refusals too: a refused name must leave the old one in place.
    EXPECT_EQ(history->GetName(), r.name) << "'" << r.typed << "'";
  }
}

}  // namespace
