// The tree of every data group and its columns (control 1020 of the data
// manager dialog), also used with check boxes by the chart and table option
// dialogs to choose columns.
//
// Content: under a hidden root, one node per group (text: the group's name)
// and under it one node per column (text: CDataItem::GetCaption), appended
// in group and column order. The tree fills itself when it is created
// (Refresh(TREE_REFRESH_ADD)) and applies the check mode given.
//
// Check modes (data/DataManagerRules.h):
//   TREE_CHECK_NONE (0)     no boxes; a double-click opens a node's properties
//   TREE_CHECK_GROUP (1)    boxes on the group nodes, one group ticked at a time
//   TREE_CHECK_COLUMNS (2), TREE_CHECK_COLUMNS_CLICKED (3)
//                           boxes on the column nodes; a click toggles one
//                           (the mode becomes 3)
//
// Use in an options dialog:
//   auto* tree = new CDataManagerTreeCtrl(this, 1020, pos, size, TREE_CHECK_COLUMNS);
//   for (CDataItem* y : chartColumns) tree->CheckItem(y);
//   ... on OK:
//   for (const auto& [column, checked] : tree->GetColumnChecks()) ...
// or walk the nodes: GetGroupNodes(), GetColumnNodes(groupNode),
// GetNodeItem(node), IsNodeChecked(node).
//
// Node pointers are compared, never followed, when a refresh looks for
// stale nodes, so a tree may outlive the columns it shows until its next
// Refresh(TREE_REFRESH_REMOVE).
#pragma once
#include <wx/treectrl.h>

#include <utility>
#include <vector>

#include "data/DataManagerRules.h"

class CDataGroup;
class CDataItem;

class CDataManagerTreeCtrl : public wxTreeCtrl {
 public:
  enum { IDC_TREE = 1020 };
  CDataManagerTreeCtrl(wxWindow* parent, wxWindowID id = IDC_TREE,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       int checkMode = TREE_CHECK_NONE);
  ~CDataManagerTreeCtrl() override;

  // Flags TREE_REFRESH_ADD (1): a node for every group and column that has
  // none, every group node expanded; TREE_REFRESH_REMOVE (2): the nodes of
  // groups no longer in the data manager and of columns no longer in their
  // group go. Existing texts are kept.
  using wxTreeCtrl::Refresh;
  void Refresh(int flags);

  // Stores the mode and gives every group node (1) or column node (2, 3)
  // the empty box; the other nodes lose theirs.
  void SetCheckMode(int mode);
  int GetCheckMode() const { return m_nCheckMode; }
  // Ticks the column's box (nothing for a column the tree does not show).
  void CheckItem(const CDataItem* item);

  // ---- Reading the nodes and their boxes
  std::vector<wxTreeItemId> GetGroupNodes() const;
  std::vector<wxTreeItemId> GetColumnNodes(const wxTreeItemId& groupNode) const;
  wxTreeItemId FindGroupNode(const CDataGroup* group) const;
  wxTreeItemId FindItemNode(const CDataItem* item) const;
  // The group of a group node, or of a column node's parent; null.
  CDataGroup* GetNodeGroup(const wxTreeItemId& node) const;
  // The column of a column node; null for a group node.
  CDataItem* GetNodeItem(const wxTreeItemId& node) const;
  bool IsGroupNode(const wxTreeItemId& node) const;
  bool IsNodeChecked(const wxTreeItemId& node) const;
  void SetNodeChecked(const wxTreeItemId& node, bool checked);
  bool IsItemChecked(const CDataItem* item) const;
  // Every column node in tree order with its box.
  std::vector<std::pair<CDataItem*, bool>> GetColumnChecks() const;
  // The ticked columns in tree order.
  std::vector<CDataItem*> GetCheckedItems() const;
  // Mode 1: the ticked group, null.
  CDataGroup* GetCheckedGroup() const;

  // ---- The data manager's actions on the selected node
  // A column for the selected node's group (the live group without a
  // selection), then Refresh(1).
  void NewColumn();
  // The live group saved as a history group, then Refresh(1).
  void SaveCollected();
  // Asks and deletes the selected column or group (refusing sensor and
  // time columns and the live group), then Refresh(2).
  void DeleteSelected();
  // The column's property sheet or the group's dialog, then the node's text.
  void ShowNodeProperties(const wxTreeItemId& node);

  // ---- Mouse handling (tests drive these)
  // A left click on the node's box in modes 1 to 3.
  void ClickCheckBox(const wxTreeItemId& node);
  // Menu 302 as the right click offers it for the node.
  std::vector<TDataMenuItem> GetContextMenuItems(const wxTreeItemId& node) const;
  // The right-click menu at a client point: shows it, selects the node
  // under the point and runs the chosen command.
  void ContextMenuAt(const wxPoint& point);
  // A command of menu 302 on the selected node.
  void OnContextCommand(UINT id);
  wxTreeItemId GetRightClicked() const { return m_rightClicked; }

 private:
  void AddMissing();
  void RemoveStale();
  wxTreeItemId AppendGroupNode(CDataGroup* group);
  wxTreeItemId AppendColumnNode(const wxTreeItemId& groupNode, CDataItem* item);
  void ApplyCheckState(const wxTreeItemId& node);
  void OnStateClick(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnRightDown(wxMouseEvent& event);

  int m_nCheckMode = TREE_CHECK_NONE;
  wxTreeItemId m_rightClicked;
};
