// The window-free rules of the data manager dialog and its tree: whether
// the data may be edited, what deleting a node asks or refuses, the
// context menu of a node, and the group properties dialog's date text and
// rename check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

// The document is unlocked and neither an acquisition nor a replay runs
// (also paused): names, types, new columns, saving and deleting may be
// changed.
bool IsDataEditable();

// ---- The tree ----
// Check modes: none, one group at a time, columns (mode 3 once a column's
// box was clicked; both behave alike).
constexpr int TREE_CHECK_NONE = 0;
constexpr int TREE_CHECK_GROUP = 1;
constexpr int TREE_CHECK_COLUMNS = 2;
constexpr int TREE_CHECK_COLUMNS_CLICKED = 3;
// Refresh flags: add the missing nodes, remove the stale ones.
constexpr int TREE_REFRESH_ADD = 1;
constexpr int TREE_REFRESH_REMOVE = 2;
// State images of the tree's check boxes.
constexpr int TREE_STATE_UNCHECKED = 1;
constexpr int TREE_STATE_CHECKED = 2;

// What deleting a node does first: refuse with an information box, or ask
// (a question with Yes and No; Yes deletes).
struct TDeleteStep {
  UINT stringId = 0;
  bool ask = false;      // false: refused with the information box
  std::string message;   // the text shown (formatted)
};
TDeleteStep DeleteColumnStep(const CDataItem& column);
TDeleteStep DeleteGroupStep(const CDataGroup& group);

// ---- Menu 302 ("数据组"), the context menu of a node ----
constexpr UINT IDR_MENU_DATAGROUP = 302;
constexpr UINT ID_DATAGROUP_NEW_COLUMN = 33058;
constexpr UINT ID_DATAGROUP_SAVE = 33060;
constexpr UINT ID_DATAGROUP_DELETE = 33061;
constexpr UINT ID_DATAGROUP_PROPERTIES = 33062;

struct TDataMenuItem {
  UINT id = 0;          // 0: a separator
  std::string text;
  bool enabled = true;
};
// The menu in the language (0 Chinese, 1 English) for a node: saving, new
// column and delete are greyed unless `editable`; saving and new column are
// offered only on the live group's node when it has children.
std::vector<TDataMenuItem> DataGroupMenu(int language, bool editable, bool liveGroupWithChildren);

// ---- Group properties (dialog 228) ----
// The creation time (seconds since 1970 UTC) as local time:
// "%H:%M:%S %B %d, %Y" in English, "%Y-%m-%d  %H:%M:%S" otherwise.
std::string FormatGroupCreated(std::int64_t utcSeconds, bool english);

// The characters the group dialog takes for a name. Renaming a history
// group rewrites every formula quoting its columns with the new name, so
// the name's length bounds how far a formula of the formula edit's
// characters can grow and still read back within a column's formula bound.
inline constexpr int kMaxGroupNameChars = 255;

struct TGroupRename {
  UINT stringId = 0;   // 0: renamed; 388 empty or blanks, 400 taken
  std::string name;    // the trimmed name
};
// Checks the typed name and renames the group when it is acceptable.
TGroupRename RenameGroup(CDataGroup& group, const std::string& typed);
