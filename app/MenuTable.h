// Main menu 128 and accelerator table 128, window-free: one table keyed by
// command id gives both languages' texts and the keys
// (resources/strings/menu_128.inc). The main frame builds its menu bar and
// accelerators from it, the toolbars take their captions from it.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

enum EMenuRowKind { MR_POPUP, MR_END, MR_ITEM, MR_SEPARATOR, MR_KEYS };

struct TMenuRow {
  EMenuRowKind kind;
  UINT nId;
  const char* pszChinese;
  const char* pszEnglish;
  const char* pszKeys;
};

// The table's rows in order.
const std::vector<TMenuRow>& GetMenuRows();

// One node of the menu: a popup (its children), an item or a separator.
struct TMenuNode {
  EMenuRowKind kind = MR_ITEM;  // MR_POPUP, MR_ITEM or MR_SEPARATOR
  UINT nId = 0;
  std::string strText;          // with "&" mnemonics and "\t" keys shown
  std::vector<TMenuNode> children;
};
// The menu bar's popups in order, in the interface language asked for.
std::vector<TMenuNode> BuildMainMenu(BOOL english);
// Menu 57600, the new button's drop-down: the items of the "新建" popup.
std::vector<TMenuNode> BuildNewMenu(BOOL english);

// A command's text from the table ("" for an id it does not hold).
std::string GetCommandText(UINT id, BOOL english);
// The text a button shows: without mnemonic, "...", and the shown keys.
std::string GetCommandCaption(UINT id, BOOL english);

// One accelerator: modifier flags and a key (a character 'A'..'Z', or one
// of the named keys).
enum : int { ACC_CTRL = 1, ACC_SHIFT = 2, ACC_ALT = 4 };
enum : int {
  KEY_INSERT = 0x100, KEY_DELETE, KEY_BACK,
  KEY_F1 = 0x200,  // F1 to F12 follow
};
struct TAccelerator {
  int nFlags = 0;
  int nKey = 0;
  UINT nId = 0;
  bool operator==(const TAccelerator& o) const {
    return nFlags == o.nFlags && nKey == o.nKey && nId == o.nId;
  }
};
// "Ctrl+Insert" and the like; FALSE for a text it cannot read.
BOOL ParseAccelerator(const std::string& text, TAccelerator* out);
// Accelerator table 128 in table order.
std::vector<TAccelerator> BuildAcceleratorTable();
