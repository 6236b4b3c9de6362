// The add-page dialog's enabling and the page-name change.
#include <gtest/gtest.h>

#include "pages/PageDialogRules.h"

namespace {

// Each output follows its own inputs: the first needs unlocked and idle together, the second
// copies copyAllowed, and of the contents 0, 1 and 2 the third is set for 2. In the last row idle
// is FALSE and content is 2, so the first goes FALSE while the third stays TRUE.
TEST(PageAddEnabling, OkCopyAndCountsFollowTheirConditions) {
  const struct {
    BOOL unlocked, idle, copyAllowed;
    int content;
    TPageAddEnabling expected;
  } rows[] = {
      {TRUE, TRUE, FALSE, 0, {TRUE, FALSE, FALSE}},
      {TRUE, TRUE, TRUE, 1, {TRUE, TRUE, FALSE}},
      {TRUE, TRUE, TRUE, 2, {TRUE, TRUE, TRUE}},
      {FALSE, TRUE, TRUE, 2, {FALSE, TRUE, TRUE}},   // a locked document
      {TRUE, FALSE, FALSE, 2, {FALSE, FALSE, TRUE}},  // acquisition or replay running
  };
  for (const auto& r : rows)
    EXPECT_EQ(PageAddEnabling(r.unlocked, r.idle, r.copyAllowed, r.content), r.expected)
        << r.unlocked << r.idle << r.copyAllowed << r.content;
}

TEST(PageAddFields, StartAsTheDialogOpens) {
  const TPageAddFields f;
  EXPECT_EQ(f.nPosition, 0);
  EXPECT_EQ(f.nContent, 0);
  EXPECT_EQ(f.nGrids + f.nCharts + f.nMeters, 3);
  EXPECT_FALSE(f.bCopyAllowed);
}

TEST(PageRename, TheSameTextChangesNothing) {
  EXPECT_FALSE(IsPageRenamed("实验页面", "实验页面"));
  // A trailing space counts as a change, so the names are compared untrimmed.
  EXPECT_TRUE(IsPageRenamed("实验页面", "实验页面 "));
  EXPECT_TRUE(IsPageRenamed("", "a"));
}

}  // namespace
