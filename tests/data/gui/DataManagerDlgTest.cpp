// The data manager's tree and dialogs in real windows: the tree following
// the data model, its check modes, deleting through the questions, the
// context menu's offers, the dialog's buttons and the group properties.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "WxTestSupport.h"
#include "acquisition/CollectManager.h"
#include "app/FrameLink.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataManager.h"
#include "data/DataManagerRules.h"
#include "data/DataTestSupport.h"
#include "data/DataType.h"
#include "data/gui/DataManagerDlg.h"
#include "data/gui/DataManagerTree.h"
#include "support/DataWindowTest.h"

namespace {

class DataManagerDlgTest : public datatest::DataWindowTest {
 protected:
  void SetUp() override {
    datatest::DataWindowTest::SetUp();
    if (IsSkipped()) return;
    m_frame = wxtest::ShowFrame(
        new wxFrame(nullptr, wxID_ANY, "frame", wxDefaultPosition, wxSize(400, 400)), 20);
  }
  CDataItem* Add(CDataGroup* group, int type, const char* symbol) {
    auto* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, FALSE);
    return item;
  }
  CDataManagerTreeCtrl* MakeTree(int mode = TREE_CHECK_NONE) {
    return new CDataManagerTreeCtrl(m_frame, 1020, wxDefaultPosition, wxSize(300, 300), mode);
  }
  static std::vector<std::string> Texts(CDataManagerTreeCtrl* tree, const wxTreeItemId& node) {
    std::vector<std::string> texts;
    for (const wxTreeItemId& n : tree->GetColumnNodes(node)) texts.push_back(FromWx(tree->GetItemText(n)));
    return texts;
  }
  CScriptedMessages m_messages;
  CMessageServiceScope m_scope{&m_messages};
};

TEST_F(DataManagerDlgTest, TreeFollowsTheGroupsAndColumns) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->GetItem(0)->SetUnit("s");
  CDataManagerTreeCtrl* tree = MakeTree();
  ASSERT_EQ(tree->GetGroupNodes().size(), 1u);
  const wxTreeItemId liveNode = tree->GetGroupNodes()[0];
  EXPECT_EQ(FromWx(tree->GetItemText(liveNode)), "当前");
  EXPECT_EQ(Texts(tree, liveNode), (std::vector<std::string>{live->GetItem(0)->GetCaption(), "Y"}));
  EXPECT_TRUE(tree->IsExpanded(liveNode));
  EXPECT_EQ(tree->GetNodeGroup(tree->GetColumnNodes(liveNode)[1]), live);

  // Saving adds the history group's node with its columns; a new column of
  // the live group goes under its node.
  tree->SaveCollected();
  CDataItem* z = Add(live, DT_NUMBER, "z");
  tree->Refresh(TREE_REFRESH_ADD);
  ASSERT_EQ(tree->GetGroupNodes().size(), 2u);
  EXPECT_EQ(FromWx(tree->GetItemText(tree->GetGroupNodes()[1])), "历史1");
  EXPECT_EQ(tree->GetColumnNodes(tree->GetGroupNodes()[1]).size(), 2u);
  EXPECT_EQ(tree->GetNodeItem(tree->GetColumnNodes(liveNode)[2]), z);

  // Stale nodes go only with the remove flag; texts are kept.
  live->RemoveItem(z, TRUE);
  theDataManager.DeleteGroupAt(1);
  tree->Refresh(TREE_REFRESH_ADD);
  EXPECT_EQ(tree->GetGroupNodes().size(), 2u);
  tree->Refresh(TREE_REFRESH_REMOVE);
  ASSERT_EQ(tree->GetGroupNodes().size(), 1u);
  EXPECT_EQ(tree->GetColumnNodes(liveNode).size(), 2u);
}

TEST_F(DataManagerDlgTest, CheckModes) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* y = live->GetItem(1);
  // Mode 3 (the table's): column boxes; a click toggles, twice leaves it clear.
  CDataManagerTreeCtrl* tree = MakeTree(TREE_CHECK_COLUMNS_CLICKED);
  const auto groups = tree->GetGroupNodes();
  EXPECT_EQ(tree->GetItemState(groups[0]), wxTREE_ITEMSTATE_NONE);
  const wxTreeItemId yNode = tree->FindItemNode(y);
  EXPECT_EQ(tree->GetItemState(yNode), TREE_STATE_UNCHECKED);
  tree->CheckItem(y);
  EXPECT_TRUE(tree->IsItemChecked(y));
  tree->ClickCheckBox(yNode);
  EXPECT_FALSE(tree->IsItemChecked(y));
  tree->ClickCheckBox(yNode);
  tree->ClickCheckBox(yNode);
  EXPECT_FALSE(tree->IsItemChecked(y));
  tree->CheckItem(y);
  tree->CheckItem(theDataManager.GetGroup(1)->GetItem(0));
  const auto checks = tree->GetColumnChecks();
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_EQ(checks[1], std::make_pair(y, true));
  EXPECT_EQ(checks[0].second, false);
  EXPECT_EQ(tree->GetCheckedItems(),
            (std::vector<CDataItem*>{y, theDataManager.GetGroup(1)->GetItem(0)}));

  // Mode 2 becomes 3 with the first click.
  tree->SetCheckMode(TREE_CHECK_COLUMNS);
  EXPECT_TRUE(tree->GetCheckedItems().empty());  // every box starts empty
  tree->ClickCheckBox(yNode);
  EXPECT_EQ(tree->GetCheckMode(), TREE_CHECK_COLUMNS_CLICKED);

  // Mode 1: group boxes only, one group at a time; a ticked one stays.
  tree->SetCheckMode(TREE_CHECK_GROUP);
  EXPECT_EQ(tree->GetItemState(yNode), wxTREE_ITEMSTATE_NONE);
  tree->ClickCheckBox(groups[1]);
  EXPECT_EQ(tree->GetCheckedGroup(), theDataManager.GetGroup(1));
  tree->ClickCheckBox(groups[0]);
  EXPECT_EQ(tree->GetCheckedGroup(), live);
  EXPECT_FALSE(tree->IsNodeChecked(groups[1]));
  tree->ClickCheckBox(groups[0]);
  EXPECT_TRUE(tree->IsNodeChecked(groups[0]));
  tree->ClickCheckBox(yNode);  // no box on columns in this mode
  EXPECT_FALSE(tree->IsNodeChecked(yNode));

  // Nodes added later get the mode's box.
  tree->SetCheckMode(TREE_CHECK_COLUMNS);
  CDataItem* z = Add(live, DT_NUMBER, "z");
  tree->Refresh(TREE_REFRESH_ADD);
  EXPECT_EQ(tree->GetItemState(tree->FindItemNode(z)), TREE_STATE_UNCHECKED);
}

TEST_F(DataManagerDlgTest, DeleteAsksAndRefuses) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* x = live->GetItem(0);
  CDataItem* f = Add(live, DT_EXPR, "f");
  std::string error;
  ASSERT_TRUE(f->GetDataType()->SetExpression(f, "\"X\"*2", &error)) << error;
  CDataItem* t = Add(live, DT_TIME, "t");
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataManagerTreeCtrl* tree = MakeTree();

  // Nothing selected: nothing happens.
  tree->UnselectAll();
  tree->DeleteSelected();
  EXPECT_TRUE(m_messages.GetShown().empty());

  tree->SelectItem(tree->FindItemNode(t));
  tree->DeleteSelected();
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_DELETE_TIME_COLUMN));
  EXPECT_EQ(live->GetItemIndex(t), 3);

  // No keeps the column; Yes removes it with the formula built on it.
  tree->SelectItem(tree->FindItemNode(x));
  m_messages.Answer(IDNO);
  tree->DeleteSelected();
  EXPECT_EQ(live->GetItemIndex(x), 0);
  EXPECT_EQ(m_messages.GetShown().back().type, MB_YESNO | MB_ICONQUESTION);
  m_messages.Answer(IDYES);
  tree->DeleteSelected();
  EXPECT_EQ(live->GetItemCount(), 2);  // Y and t
  EXPECT_EQ(Texts(tree, tree->GetGroupNodes()[0]), (std::vector<std::string>{"Y", "t"}));

  // The live group is refused; a history group goes after Yes.
  tree->SelectItem(tree->GetGroupNodes()[0]);
  tree->DeleteSelected();
  EXPECT_EQ(m_messages.GetShown().back().text, "不能删除当前组！");
  tree->SelectItem(tree->GetGroupNodes()[1]);
  m_messages.Answer(IDYES);
  tree->DeleteSelected();
  EXPECT_EQ(theDataManager.GetGroupCount(), 1);
  EXPECT_EQ(tree->GetGroupNodes().size(), 1u);
}

TEST_F(DataManagerDlgTest, ContextMenuAndButtonsFollowTheRecordingState) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  {
    CDataManagerDlg dialog(m_frame);
    CDataManagerTreeCtrl* tree = dialog.GetTree();
    const auto groups = tree->GetGroupNodes();
    const auto liveMenu = tree->GetContextMenuItems(groups[0]);
    ASSERT_EQ(liveMenu.size(), 5u);
    EXPECT_TRUE(liveMenu[0].enabled);
    // A history group and a column node offer delete and properties only.
    EXPECT_EQ(tree->GetContextMenuItems(groups[1]).size(), 3u);
    EXPECT_EQ(tree->GetContextMenuItems(tree->GetColumnNodes(groups[0])[0]).size(), 3u);
    for (int id : {1021, 1022, 1024}) EXPECT_TRUE(dialog.GetButton(id)->IsEnabled()) << id;
    // The save button makes a history group.
    wxCommandEvent click(wxEVT_BUTTON, CDataManagerDlg::IDC_SAVE);
    dialog.GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(theDataManager.GetGroupCount(), 3);
    EXPECT_EQ(tree->GetGroupNodes().size(), 3u);
  }
  theCollectManager.SetCollectingForTest(TRUE);
  {
    CDataManagerDlg dialog(m_frame);
    for (int id : {1021, 1022, 1024}) EXPECT_FALSE(dialog.GetButton(id)->IsEnabled()) << id;
    const auto menu = dialog.GetTree()->GetContextMenuItems(dialog.GetTree()->GetGroupNodes()[0]);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_FALSE(menu[2].enabled);
    EXPECT_TRUE(menu[4].enabled);  // properties stay available
  }
  theCollectManager.SetCollectingForTest(FALSE);
  // A replay, also paused (run state 2), keeps the replayed group from
  // being deleted and the data from being changed under it.
  theApp.SetRunState(2);
  {
    CDataManagerDlg dialog(m_frame);
    for (int id : {1021, 1022, 1024}) EXPECT_FALSE(dialog.GetButton(id)->IsEnabled()) << id;
    const auto menu = dialog.GetTree()->GetContextMenuItems(dialog.GetTree()->GetGroupNodes()[1]);
    EXPECT_FALSE(menu[0].enabled);  // delete
  }
  theApp.SetRunState(0);
  m_unlocked.m_bUnlocked = FALSE;
  CDataManagerDlg locked(m_frame);
  EXPECT_FALSE(locked.GetButton(1022)->IsEnabled());
}

TEST_F(DataManagerDlgTest, GroupPropertiesRenameAndRefuse) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  CDataGroupAttributeDlg dialog(history, m_frame);
  EXPECT_EQ(FromWx(dialog.GetNameEdit()->GetValue()), "历史1");
  EXPECT_EQ(FromWx(dialog.GetCreated()->GetLabel()), FormatGroupCreated(history->GetCreated(), false));
  dialog.Show();
  wxtest::RunLoop(20);
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  dialog.GetNameEdit()->SetValue("当前");
  dialog.GetEventHandler()->ProcessEvent(ok);
  ASSERT_EQ(m_messages.GetShown().size(), 1u);
  EXPECT_EQ(m_messages.GetShown()[0].text, LoadStr(IDS_GROUP_NAME_TAKEN));
  EXPECT_EQ(m_messages.GetShown()[0].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(dialog.IsShown());
  EXPECT_EQ(history->GetName(), "历史1");
  dialog.GetNameEdit()->SetValue("  ");
  dialog.GetEventHandler()->ProcessEvent(ok);
  EXPECT_EQ(m_messages.GetShown().back().text, LoadStr(IDS_NAME_EMPTY));
  dialog.GetNameEdit()->SetValue(" 单摆 ");
  dialog.GetEventHandler()->ProcessEvent(ok);
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_EQ(history->GetName(), "单摆");

  // A name takes at most the characters a group name holds: typing stops
  // there and a longer text is not taken (every formula quoting the
  // group's columns grows by the name, and a document must stay readable).
  CDataGroupAttributeDlg longer(history, m_frame);
  const std::size_t most = static_cast<std::size_t>(kMaxGroupNameChars);
  longer.GetNameEdit()->SetValue(wxString(most, wxUniChar(0x6C34)));
  longer.GetNameEdit()->AppendText(wxString(1, wxUniChar(0x6C34)));
  EXPECT_EQ(longer.GetNameEdit()->GetValue().length(), most);
  longer.GetNameEdit()->SetValue(wxString(300, wxUniChar(0x6C34)));
  EXPECT_LE(longer.GetNameEdit()->GetValue().length(), most);

  // The tree's node takes the new name after the properties.
  CDataManagerTreeCtrl* tree = MakeTree();
  EXPECT_EQ(FromWx(tree->GetItemText(tree->GetGroupNodes()[1])), "单摆");

  // Read-only during recording.
  theCollectManager.SetCollectingForTest(TRUE);
  CDataGroupAttributeDlg recording(history, m_frame);
  EXPECT_FALSE(recording.GetNameEdit()->IsEnabled());
  EXPECT_FALSE(recording.FindWindow(wxID_OK)->IsEnabled());
}

// The context command "数据组属性(&P)..." on a group node opens the group
// dialog; the node shows the name accepted there.
TEST_F(DataManagerDlgTest, PropertiesCommandRenamesTheNode) {
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataManagerTreeCtrl* tree = MakeTree();
  tree->SelectItem(tree->GetGroupNodes()[1]);
  bool seen = false;
  wxTheApp->CallAfter([&seen] {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CDataGroupAttributeDlg*>(w);
      if (dialog == nullptr || !dialog->IsModal()) continue;
      seen = true;
      dialog->GetNameEdit()->SetValue("自由落体");
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      dialog->GetEventHandler()->ProcessEvent(ok);
    }
  });
  tree->OnContextCommand(ID_DATAGROUP_PROPERTIES);
  EXPECT_TRUE(seen);
  EXPECT_EQ(theDataManager.GetGroup(1)->GetName(), "自由落体");
  EXPECT_EQ(FromWx(tree->GetItemText(tree->GetGroupNodes()[1])), "自由落体");
  // The save command from the menu adds a history group and its node.
  tree->OnContextCommand(ID_DATAGROUP_SAVE);
  EXPECT_EQ(tree->GetGroupNodes().size(), 3u);
}

}  // namespace
