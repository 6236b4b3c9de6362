// Main menu 128 and accelerator table 128 from the one table of both
// languages.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameRules.h"
#include "app/MenuTable.h"

namespace {

// Top level only: the texts of child nodes are not collected.
std::vector<std::string> Titles(const std::vector<TMenuNode>& nodes) {
  std::vector<std::string> titles;
  for (const TMenuNode& n : nodes) titles.push_back(n.strText);
  return titles;
}

// Walks the tree depth first and appends commands in menu order, passing over separators and
// popups but entering their children. The pointers lead into the given nodes, so the menu must
// outlive the list and stay unchanged.
void CollectItems(const std::vector<TMenuNode>& nodes, std::vector<const TMenuNode*>* out) {
  for (const TMenuNode& n : nodes) {
    if (n.kind == MR_ITEM) out->push_back(&n);
    CollectItems(n.children, out);
  }
}

TEST(MenuTable, PopupsInOrderInBothLanguages) {
  const auto zh = BuildMainMenu(FALSE);
  const auto en = BuildMainMenu(TRUE);
  EXPECT_EQ(Titles(zh), (std::vector<std::string>{"文件(&F)", "实验配置(&C)", "页面配置(&P)", "数据采集(&D)",
                                                  "数据分析(&A)", "实验结果(&O)", "语言(L)", "帮助(&H)"}));
  ASSERT_EQ(en.size(), zh.size());
  // The same commands in the same places, each with a text in both.
  std::vector<const TMenuNode*> zhItems, enItems;
  CollectItems(zh, &zhItems);
  CollectItems(en, &enItems);
  // Must stop the test on a mismatch, because the loop below indexes both lists by the size of the
  // first.
  ASSERT_EQ(zhItems.size(), enItems.size());
  std::set<UINT> ids;
  for (std::size_t i = 0; i < zhItems.size(); ++i) {
    EXPECT_EQ(zhItems[i]->nId, enItems[i]->nId);
    EXPECT_FALSE(zhItems[i]->strText.empty()) << zhItems[i]->nId;
    EXPECT_FALSE(enItems[i]->strText.empty()) << zhItems[i]->nId;
    // The second member is false when the id is already in the set, so a command may stand in the
    // menu only once.
    EXPECT_TRUE(ids.insert(zhItems[i]->nId).second) << "twice " << zhItems[i]->nId;
  }
  // Menu texts come whole, with the mnemonic, the dots and the key after the tab; an id the table
  // lacks gives an empty text.
  EXPECT_EQ(GetCommandText(32773, FALSE), "调零(&Z)...");
  EXPECT_EQ(GetCommandText(33143, FALSE), "空实验(&N)\tCtrl+N");
  EXPECT_EQ(GetCommandText(1, FALSE), "");
}

TEST(MenuTable, PageListIsLastInThePagesPopupAfterASeparator) {
  const std::vector<TMenuNode> menu = BuildMainMenu(FALSE);
  // The pages popup is third in the order checked by the first test.
  const TMenuNode& pages = menu[2];
  // Both the last child and the one before it are read below, so fewer than two would index out of
  // range.
  ASSERT_GE(pages.children.size(), 2u);
  const TMenuNode& list = pages.children.back();
  EXPECT_EQ(list.kind, MR_POPUP);
  ASSERT_FALSE(list.children.empty());
  EXPECT_EQ(list.children[0].nId, 33034u);
  EXPECT_EQ(pages.children[pages.children.size() - 2].kind, MR_SEPARATOR);
  // The new button's drop-down.
  const auto news = BuildNewMenu(FALSE);
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0].nId, 33143u);
  EXPECT_EQ(news[1].nId, 33127u);
}

TEST(MenuTable, AcceleratorsBindEachKeyOnce) {
  // The comparison is by position, so the order of the table counts too. KEY_F1 + 5 is F6.
  const std::vector<TAccelerator> expected = {
      {ACC_CTRL, 'O', 57601},           {ACC_CTRL, 'S', 57603},
      {ACC_CTRL, 'P', 57607},           {0, KEY_F1, 33084},
      {ACC_CTRL, 'N', 57600},           {ACC_CTRL, KEY_INSERT, 57634},
      {ACC_SHIFT, KEY_DELETE, 57635},   {ACC_CTRL, 'X', 57635},
      {ACC_SHIFT, KEY_INSERT, 57637},   {ACC_ALT, KEY_BACK, 57643},
      {ACC_CTRL, 'Z', 57643},           {0, KEY_F1 + 5, 57680},
      {ACC_SHIFT, KEY_F1 + 5, 57681},   {ACC_CTRL, 'C', 32956},
      {ACC_CTRL, 'V', 32960},
  };
  const std::vector<TAccelerator> table = BuildAcceleratorTable();
  EXPECT_EQ(table, expected);
  // A key with its modifiers may appear once, but a command may have several keys: 57635 is bound
  // to both Shift+Delete and Ctrl+X.
  std::set<std::pair<int, int>> keys;
  for (const TAccelerator& a : table)
    EXPECT_TRUE(keys.insert({a.nFlags, a.nKey}).second) << a.nFlags << " " << a.nKey;
}

TEST(MenuTable, AcceleratorTexts) {
  struct Case {
    const char* text;
    BOOL ok;
    int flags;
    int key;
  };
  // Modifiers come first, joined by plus signs, and the last part is the key: F12 is KEY_F1 + 11.
  // F13, a missing key, a lower-case letter and an empty text are refused, and then only the
  // return value is checked.
  for (const Case& c : {Case{"Ctrl+Shift+F12", TRUE, ACC_CTRL | ACC_SHIFT, KEY_F1 + 11},
                        Case{"Alt+Back", TRUE, ACC_ALT, KEY_BACK}, Case{"F13", FALSE, 0, 0},
                        Case{"Ctrl+", FALSE, 0, 0}, Case{"Ctrl+c", FALSE, 0, 0},
                        Case{"", FALSE, 0, 0}}) {
    TAccelerator a;
    EXPECT_EQ(ParseAccelerator(c.text, &a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a.nFlags, c.flags) << c.text;
      EXPECT_EQ(a.nKey, c.key) << c.text;
    }
  }
}

TEST(MenuTable, ToolbarCaptions) {
  struct Case {
    UINT id;
    const char* zh;
    const char* en;
  };
  // A caption is the bare word without mnemonic, dots or key: the menu text of 32773 is
  // "调零(&Z)...", its caption "调零".
  for (const Case& c : {Case{32775, "开始", "Start"}, Case{32773, "调零", "Zero"},
                        Case{32850, "选择区域", "Select region"}, Case{33169, "自动滚屏", "Auto scroll"},
                        Case{57600, "新建", "New"}, Case{57601, "打开", "Open"}}) {
    EXPECT_EQ(GetCommandCaption(c.id, FALSE), c.zh) << c.id;
    EXPECT_EQ(GetCommandCaption(c.id, TRUE), c.en) << c.id;
  }
  // Every toolbar command has a text in the table.
  for (const TToolbarDesc* bar : {&GetStandardToolbar(), &GetExperimentToolbar()})
    for (UINT id : bar->commands)
      if (id != 0) {
        // Zeros are separators and have no text, hence the test before this.
        EXPECT_FALSE(GetCommandCaption(id, FALSE).empty()) << id;
        EXPECT_FALSE(GetCommandCaption(id, TRUE).empty()) << id;
      }
}

}  // namespace
