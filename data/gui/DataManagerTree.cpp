/*
 * Shows the data groups and their columns as a two-level tree under a hidden root and carries out
 * the commands on them. Each node keeps a plain pointer into the data model, and Refresh brings
 * the nodes in line with the model by comparing these pointers. Deleting and showing properties
 * first look the pointers up in the model, because a node can outlast its group or column. Buttons
 * and the context menu share the same command methods, which work on the selected node. The check
 * mode decides which nodes have a box and how a click changes it.
 */
#include "data/gui/DataManagerTree.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>

#include <unordered_set>

#include "base/MessageService.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/gui/DataSheets.h"
#include "widgets/gui/GuiText.h"

namespace {

// A node's data: the group of a group node, or the column of a column node.
// The pointers are only compared once the data model may have moved on.
class CNodeData : public wxTreeItemData {
 public:
  // One of the two pointers is null: group nodes are made with a group only, column nodes with a
  // column only. The tree deletes this object along with its node, but not the group or column it
  // points to.
  CNodeData(CDataGroup* group, CDataItem* item) : m_pGroup(group), m_pItem(item) {}
  CDataGroup* m_pGroup;
  CDataItem* m_pItem;
};

// The state images: 0 none, 1 an empty box, 2 a ticked box, 16 pixels wide.
wxImageList* MakeStateImages(wxWindow* window) {
  // The caller takes over the list; the constructor hands it to the tree with
  // AssignStateImageList, which deletes it later.
  auto* images = new wxImageList(16, 16, true, 3);
  for (int state = 0; state < 3; ++state) {
    wxBitmap bitmap(16, 16);
    {
      // The inner block ends the DC's life before the bitmap goes into the list, as a bitmap must
      // not be selected into a DC when it is used elsewhere.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      if (state > 0)
        wxRendererNative::Get().DrawCheckBox(window, dc, wxRect(1, 1, 14, 14),
                                             state == TREE_STATE_CHECKED ? static_cast<int>(wxCONTROL_CHECKED) : 0);
    }
    // White is the mask colour, so the white background turns transparent and image 0 shows
    // nothing.
    images->Add(bitmap, *wxWHITE);
  }
  return images;
}

}  // namespace

CDataManagerTreeCtrl::CDataManagerTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, int checkMode)
    : wxTreeCtrl(parent, id, pos, size,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN),
      m_nCheckMode(checkMode) {
  AssignStateImageList(MakeStateImages(this));
  // The root must exist before Refresh, which appends the groups under it. The check mode is
  // already set in the initializer list, because each new node gets its box from it.
  AddRoot(wxString());
  Refresh(TREE_REFRESH_ADD);
  SetCheckMode(checkMode);
  Bind(wxEVT_TREE_STATE_IMAGE_CLICK, &CDataManagerTreeCtrl::OnStateClick, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &CDataManagerTreeCtrl::OnActivated, this);
  Bind(wxEVT_RIGHT_DOWN, &CDataManagerTreeCtrl::OnRightDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CDataManagerTreeCtrl::OnContextMenu, this);
}

CDataManagerTreeCtrl::~CDataManagerTreeCtrl() = default;

// ---- Content

void CDataManagerTreeCtrl::Refresh(int flags) {
  // This takes TREE_REFRESH flags and updates the nodes; it is not the repaint of wxWindow. With
  // both flags set, nodes without a counterpart go first and the missing ones are added after.
  if ((flags & TREE_REFRESH_REMOVE) != 0) RemoveStale();
  if ((flags & TREE_REFRESH_ADD) != 0) AddMissing();
}

wxTreeItemId CDataManagerTreeCtrl::AppendGroupNode(CDataGroup* group) {
  const wxTreeItemId node = AppendItem(GetRootItem(), ToWx(group->GetName()), -1, -1,
                                       new CNodeData(group, nullptr));
  // Only after appending, since ApplyCheckState tells groups from columns by the node's parent.
  ApplyCheckState(node);
  return node;
}

wxTreeItemId CDataManagerTreeCtrl::AppendColumnNode(const wxTreeItemId& groupNode, CDataItem* item) {
  const wxTreeItemId node = AppendItem(groupNode, ToWx(item->GetCaption()), -1, -1,
                                       new CNodeData(nullptr, item));
  ApplyCheckState(node);
  return node;
}

void CDataManagerTreeCtrl::AddMissing() {
  // Each group's nodes are looked at once: a walk per column would cost
  // the square of a group's columns.
  for (CDataGroup* group : theDataManager.GetGroups()) {
    // Existing nodes are left as they are, with their ticks and texts. New ones go to the end of
    // their level, even if the model holds the group or column further up.
    wxTreeItemId groupNode = FindGroupNode(group);
    if (!groupNode.IsOk()) groupNode = AppendGroupNode(group);
    std::unordered_set<const CDataItem*> shown;
    for (const wxTreeItemId& child : GetColumnNodes(groupNode)) shown.insert(GetNodeItem(child));
    for (CDataItem* item : group->GetItems())
      if (shown.count(item) == 0) AppendColumnNode(groupNode, item);
  }
  // Runs on every adding refresh, so a group the user has collapsed opens again.
  for (const wxTreeItemId& groupNode : GetGroupNodes())
    if (ItemHasChildren(groupNode)) Expand(groupNode);
}

void CDataManagerTreeCtrl::RemoveStale() {
  // GetGroupNodes returns a copy of the node ids, so deleting nodes does not disturb this walk.
  for (const wxTreeItemId& groupNode : GetGroupNodes()) {
    CDataGroup* group = GetNodeGroup(groupNode);
    // The pointer is only compared here, as the group may be gone. Its columns are read further
    // down only if the manager still holds it. Deleting a group node takes its column nodes along,
    // hence the `continue`.
    if (theDataManager.GetGroupIndex(group) < 0) {
      Delete(groupNode);
      continue;
    }
    const std::vector<CDataItem*>& items = group->GetItems();
    const std::unordered_set<const CDataItem*> held(items.begin(), items.end());
    for (const wxTreeItemId& child : GetColumnNodes(groupNode))
      if (held.count(GetNodeItem(child)) == 0) Delete(child);
  }
}

std::vector<wxTreeItemId> CDataManagerTreeCtrl::GetGroupNodes() const {
  // The groups are the children of the hidden root, so the same walk serves both levels.
  return GetColumnNodes(GetRootItem());
}

std::vector<wxTreeItemId> CDataManagerTreeCtrl::GetColumnNodes(const wxTreeItemId& groupNode) const {
  std::vector<wxTreeItemId> nodes;
  // An invalid node gives an empty list, which lets FindItemNode pass on the result of a failed
  // group search.
  if (!groupNode.IsOk()) return nodes;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(groupNode, cookie); child.IsOk();
       child = GetNextChild(groupNode, cookie))
    nodes.push_back(child);
  return nodes;
}

wxTreeItemId CDataManagerTreeCtrl::FindGroupNode(const CDataGroup* group) const {
  // Compares addresses without reading the group.
  for (const wxTreeItemId& node : GetGroupNodes())
    if (GetNodeGroup(node) == group) return node;
  return wxTreeItemId();
}

wxTreeItemId CDataManagerTreeCtrl::FindItemNode(const CDataItem* item) const {
  if (item == nullptr) return wxTreeItemId();
  // Reads the group from the column itself, so `item` must still exist, unlike the argument of
  // FindGroupNode.
  const wxTreeItemId groupNode = FindGroupNode(item->GetGroup());
  for (const wxTreeItemId& node : GetColumnNodes(groupNode))
    if (GetNodeItem(node) == item) return node;
  return wxTreeItemId();
}

bool CDataManagerTreeCtrl::IsGroupNode(const wxTreeItemId& node) const {
  return node.IsOk() && node != GetRootItem() && GetItemParent(node) == GetRootItem();
}

CDataGroup* CDataManagerTreeCtrl::GetNodeGroup(const wxTreeItemId& node) const {
  if (!node.IsOk() || node == GetRootItem()) return nullptr;
  // A column node has no group pointer of its own, so the answer comes from its parent. Callers
  // therefore get a group for both kinds of node.
  const wxTreeItemId groupNode = IsGroupNode(node) ? node : GetItemParent(node);
  auto* data = static_cast<CNodeData*>(GetItemData(groupNode));
  return data != nullptr ? data->m_pGroup : nullptr;
}

CDataItem* CDataManagerTreeCtrl::GetNodeItem(const wxTreeItemId& node) const {
  // Null for a group node; the delete and properties commands use this to tell the two kinds
  // apart.
  if (!node.IsOk() || node == GetRootItem() || IsGroupNode(node)) return nullptr;
  auto* data = static_cast<CNodeData*>(GetItemData(node));
  return data != nullptr ? data->m_pItem : nullptr;
}

// ---- Check boxes

void CDataManagerTreeCtrl::ApplyCheckState(const wxTreeItemId& node) {
  const bool group = IsGroupNode(node);
  // Group mode puts boxes on groups, both column modes put them on columns, and other modes show
  // none.
  const bool boxed = (m_nCheckMode == TREE_CHECK_GROUP && group) ||
                     ((m_nCheckMode == TREE_CHECK_COLUMNS || m_nCheckMode == TREE_CHECK_COLUMNS_CLICKED) && !group);
  // Always starts from the empty box, so applying the state to a ticked node clears its tick.
  SetItemState(node, boxed ? TREE_STATE_UNCHECKED : wxTREE_ITEMSTATE_NONE);
}

void CDataManagerTreeCtrl::SetCheckMode(int mode) {
  m_nCheckMode = mode;
  // Switching the mode, or setting the same one again, loses all ticks.
  for (const wxTreeItemId& groupNode : GetGroupNodes()) {
    ApplyCheckState(groupNode);
    for (const wxTreeItemId& node : GetColumnNodes(groupNode)) ApplyCheckState(node);
  }
}

bool CDataManagerTreeCtrl::IsNodeChecked(const wxTreeItemId& node) const {
  return node.IsOk() && GetItemState(node) == TREE_STATE_CHECKED;
}

void CDataManagerTreeCtrl::SetNodeChecked(const wxTreeItemId& node, bool checked) {
  // Does not look at the check mode: a node without a box would get one here, even with `checked`
  // false.
  if (node.IsOk()) SetItemState(node, checked ? TREE_STATE_CHECKED : TREE_STATE_UNCHECKED);
}

void CDataManagerTreeCtrl::CheckItem(const CDataItem* item) {
  const wxTreeItemId node = FindItemNode(item);
  // Ticks from code and leaves the mode alone; only ClickCheckBox moves it on to
  // TREE_CHECK_COLUMNS_CLICKED.
  if (node.IsOk()) SetNodeChecked(node, true);
}

bool CDataManagerTreeCtrl::IsItemChecked(const CDataItem* item) const {
  return IsNodeChecked(FindItemNode(item));
}

std::vector<std::pair<CDataItem*, bool>> CDataManagerTreeCtrl::GetColumnChecks() const {
  // In tree order, with an entry for unticked columns too.
  std::vector<std::pair<CDataItem*, bool>> checks;
  for (const wxTreeItemId& groupNode : GetGroupNodes())
    for (const wxTreeItemId& node : GetColumnNodes(groupNode))
      checks.emplace_back(GetNodeItem(node), IsNodeChecked(node));
  return checks;
}

std::vector<CDataItem*> CDataManagerTreeCtrl::GetCheckedItems() const {
  std::vector<CDataItem*> items;
  for (const auto& [item, checked] : GetColumnChecks())
    if (checked) items.push_back(item);
  return items;
}

CDataGroup* CDataManagerTreeCtrl::GetCheckedGroup() const {
  // Takes the first ticked group. In group mode ClickCheckBox keeps at most one ticked; in the
  // column modes groups have no box, so the answer is null.
  for (const wxTreeItemId& node : GetGroupNodes())
    if (IsNodeChecked(node)) return GetNodeGroup(node);
  return nullptr;
}

void CDataManagerTreeCtrl::ClickCheckBox(const wxTreeItemId& node) {
  if (!node.IsOk()) return;
  if (m_nCheckMode == TREE_CHECK_GROUP) {
    // Groups behave like radio buttons. With A ticked, a click on B clears A and ticks B; a second
    // click on B changes nothing, so a click cannot leave the tree without a choice.
    if (!IsGroupNode(node) || IsNodeChecked(node)) return;
    for (const wxTreeItemId& other : GetGroupNodes())
      if (IsNodeChecked(other)) SetNodeChecked(other, false);
    SetNodeChecked(node, true);
  } else if (m_nCheckMode == TREE_CHECK_COLUMNS || m_nCheckMode == TREE_CHECK_COLUMNS_CLICKED) {
    if (IsGroupNode(node)) return;
    SetNodeChecked(node, !IsNodeChecked(node));
    // Records that a column box has been clicked. Both column modes show the same boxes, so
    // nothing has to be redrawn.
    m_nCheckMode = TREE_CHECK_COLUMNS_CLICKED;
  }
}

void CDataManagerTreeCtrl::OnStateClick(wxTreeEvent& event) {
  ClickCheckBox(event.GetItem());
  event.Skip();
}

// ---- Actions

void CDataManagerTreeCtrl::NewColumn() {
  const wxTreeItemId node = GetSelection();
  CDataGroup* group = node.IsOk() ? GetNodeGroup(node) : nullptr;
  // With nothing selected, the new column goes to the live group.
  if (group == nullptr) group = theDataManager.GetLiveGroup();
  if (NewItemDialog(group, this)) Refresh(TREE_REFRESH_ADD);
}

void CDataManagerTreeCtrl::SaveCollected() {
  theDataManager.AddHistoryGroup(1);
  // The manager does the saving; the tree then finds the added groups and columns by comparison.
  Refresh(TREE_REFRESH_ADD);
}

void CDataManagerTreeCtrl::DeleteSelected() {
  const wxTreeItemId node = GetSelection();
  if (!node.IsOk() || node == GetRootItem()) return;
  CDataGroup* group = GetNodeGroup(node);
  // The group is looked up before anything is read from it, and the column is then looked up in
  // that group. If either is gone, the command ends without a message.
  if (group == nullptr || theDataManager.GetGroupIndex(group) < 0) return;
  if (CDataItem* item = GetNodeItem(node)) {
    if (group->GetItemIndex(item) < 0) return;
    const TDeleteStep step = DeleteColumnStep(*item);
    // Without `ask` the message is only information and nothing is deleted; otherwise only Yes
    // goes on.
    if (!step.ask) {
      ShowMessageText(step.message, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (ShowMessageText(step.message, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    group->RemoveItem(item, TRUE);
  } else {
    const TDeleteStep step = DeleteGroupStep(*group);
    if (!step.ask) {
      ShowMessageText(step.message, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (ShowMessageText(step.message, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    theDataManager.DeleteGroup(group);
  }
  // Comes after the model has changed, because RemoveStale finds the nodes to drop by what the
  // model no longer holds.
  Refresh(TREE_REFRESH_REMOVE);
}

void CDataManagerTreeCtrl::ShowNodeProperties(const wxTreeItemId& node) {
  if (!node.IsOk() || node == GetRootItem()) return;
  CDataGroup* group = GetNodeGroup(node);
  if (group == nullptr || theDataManager.GetGroupIndex(group) < 0) return;
  // Follows the same order of checks as DeleteSelected: the group first, then the column in it.
  if (CDataItem* item = GetNodeItem(node)) {
    if (group->GetItemIndex(item) < 0) return;
    ShowItemProperties(item, this);
    // The text is read again whatever the dialog returned; after Cancel this just writes the
    // present caption.
    SetItemText(node, ToWx(item->GetCaption()));
  } else {
    ShowGroupProperties(group, this);
    SetItemText(node, ToWx(group->GetName()));
  }
}

void CDataManagerTreeCtrl::OnActivated(wxTreeEvent& event) {
  // In the modes with boxes the tree serves for picking, so a double click or Enter opens no
  // properties.
  if (m_nCheckMode == TREE_CHECK_NONE) ShowNodeProperties(event.GetItem());
}

// ---- Context menu

std::vector<TDataMenuItem> CDataManagerTreeCtrl::GetContextMenuItems(const wxTreeItemId& node) const {
  CDataGroup* group = GetNodeGroup(node);
  // The IsGroupNode test is needed because GetNodeGroup also answers for columns; a column of the
  // live group gives false here.
  const bool liveWithChildren = group != nullptr && IsGroupNode(node) && group->IsLiveGroup() &&
                                ItemHasChildren(node);
  return DataGroupMenu(GetInterfaceLanguage(), IsDataEditable(), liveWithChildren);
}

void CDataManagerTreeCtrl::OnRightDown(wxMouseEvent& event) {
  // The right button asks for the context menu at the mouse position.
  ContextMenuAt(event.GetPosition());
}

void CDataManagerTreeCtrl::OnContextMenu(wxContextMenuEvent& event) {
  wxPoint point = event.GetPosition();
  // The default position means the menu was asked for by keyboard. It then opens at the selected
  // node's label, or not at all if nothing is selected or the node is not visible. Mouse positions
  // arrive in screen coordinates and are converted.
  if (point == wxDefaultPosition) {
    const wxTreeItemId node = GetSelection();
    wxRect rect;
    if (!node.IsOk() || !GetBoundingRect(node, rect, true)) return;
    point = rect.GetPosition();
  } else {
    point = ScreenToClient(point);
  }
  ContextMenuAt(point);
}

void CDataManagerTreeCtrl::ContextMenuAt(const wxPoint& point) {
  int flags = 0;
  const wxTreeItemId node = HitTest(point, flags);
  // Only a hit on a node or to the right of its label opens a menu; the indent and the empty area
  // do not.
  if (!node.IsOk() || (flags & (wxTREE_HITTEST_ONITEM | wxTREE_HITTEST_ONITEMRIGHT)) == 0) return;
  m_rightClicked = node;
  wxMenu menu;
  for (const TDataMenuItem& item : GetContextMenuItems(node)) {
    // An id of 0 stands for a separator.
    if (item.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    menu.Append(static_cast<int>(item.id), ToWx(item.text))->Enable(item.enabled);
  }
  // Waits until the menu closes and returns the chosen id instead of sending a command event;
  // wxID_NONE means it was dismissed. The node is selected below in either case.
  const int chosen = GetPopupMenuSelectionFromUser(menu, point);
  // The command acts on the right-clicked node.
  SelectItem(node);
  if (chosen != wxID_NONE) OnContextCommand(static_cast<UINT>(chosen));
}

void CDataManagerTreeCtrl::OnContextCommand(UINT id) {
  // The commands read the tree's selection, so ContextMenuAt has to select the node before calling
  // this.
  switch (id) {
    case ID_DATAGROUP_SAVE: SaveCollected(); break;
    case ID_DATAGROUP_NEW_COLUMN: NewColumn(); break;
    case ID_DATAGROUP_DELETE: DeleteSelected(); break;
    case ID_DATAGROUP_PROPERTIES: ShowNodeProperties(GetSelection()); break;
    default: break;
  }
}
