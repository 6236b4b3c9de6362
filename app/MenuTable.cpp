/*
 * Turns one flat table of rows into nested menus, command texts and accelerators. The menu
 * builders, the text lookup and the accelerator table all start from GetMenuRows, so a row's texts
 * and keys stay together under its command id. Nesting comes from popup and end rows, which
 * ReadNodes follows recursively; key strings are split here and read piece by piece by
 * ParseAccelerator.
 */
#include "app/MenuTable.h"

#include <cctype>
#include <cstring>

namespace {

const TMenuRow kRows[] = {
#include "resources/strings/menu_128.inc"
};

// The chosen text must not be null, since callers build a std::string from it.
const char* TextOf(const TMenuRow& row, BOOL english) {
  return english ? row.pszEnglish : row.pszChinese;
}

// The nodes from `pos` up to the end of the popup that holds them.
std::vector<TMenuNode> ReadNodes(const std::vector<TMenuRow>& rows, std::size_t& pos, BOOL english) {
  std::vector<TMenuNode> nodes;
  while (pos < rows.size()) {
    // `pos` is shared with the recursive calls: a nested call moves it past its popup's MR_END, so
    // the parent goes on with the row after the popup.
    const TMenuRow& row = rows[pos++];
    if (row.kind == MR_END) break;
    // Rows of this kind stay out of the menu, but FindRow and BuildAcceleratorTable still use
    // them.
    if (row.kind == MR_KEYS) continue;
    TMenuNode node;
    node.kind = row.kind;
    node.nId = row.nId;
    node.strText = TextOf(row, english);
    if (row.kind == MR_POPUP) node.children = ReadNodes(rows, pos, english);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The first row with the id wins. Popups are passed over, and the pointer stays valid because the
// rows live in a static vector.
const TMenuRow* FindRow(UINT id) {
  for (const TMenuRow& row : GetMenuRows())
    if ((row.kind == MR_ITEM || row.kind == MR_KEYS) && row.nId == id) return &row;
  return nullptr;
}

}  // namespace

const std::vector<TMenuRow>& GetMenuRows() {
  static const std::vector<TMenuRow> rows(std::begin(kRows), std::end(kRows));
  return rows;
}

std::vector<TMenuNode> BuildMainMenu(BOOL english) {
  std::size_t pos = 0;
  return ReadNodes(GetMenuRows(), pos, english);
}

std::vector<TMenuNode> BuildNewMenu(BOOL english) {
  // The popup is recognised by its first child's id, not by its text, so the search works in both
  // languages. Only popups directly inside a menu bar popup are looked at.
  for (const TMenuNode& popup : BuildMainMenu(english))
    for (const TMenuNode& node : popup.children)
      if (node.kind == MR_POPUP && !node.children.empty() && node.children[0].nId == 33143)
        return node.children;
  return {};
}

std::string GetCommandText(UINT id, BOOL english) {
  const TMenuRow* row = FindRow(id);
  return row != nullptr ? TextOf(*row, english) : std::string();
}

std::string GetCommandCaption(UINT id, BOOL english) {
  // The order matters, as each later step looks only at the end of the text: "Open(&O)...\tCtrl+O"
  // loses the keys, then the dots, then the bracket, leaving "Open".
  std::string text = GetCommandText(id, english);
  const std::size_t tab = text.find('\t');
  if (tab != std::string::npos) text.erase(tab);
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.erase(text.size() - 3);
  // A mnemonic in brackets at the end: "(&G)" or "(C)".
  for (std::size_t n : {4u, 3u}) {
    // The longer form is tried first. "(10)" stays: it has no "&" for length 4, and at length 3
    // the text does not start with a bracket.
    if (text.size() < n || text.back() != ')') continue;
    const std::size_t open = text.size() - n;
    if (text[open] == '(' && (n == 3 || text[open + 1] == '&')) {
      text.erase(open);
      break;
    }
  }
  std::string caption;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A doubled "&&" stands for one real "&"; a single one is dropped, so "Save &As" gives "Save
      // As".
      if (i + 1 < text.size() && text[i + 1] == '&') caption += text[++i];
      continue;
    }
    caption += text[i];
  }
  return caption;
}

BOOL ParseAccelerator(const std::string& text, TAccelerator* out) {
  // Filled locally and copied out only on success, so `out` keeps its value when the text is
  // refused. The command id stays 0 for the caller to set.
  TAccelerator acc;
  std::string rest = text;
  struct Modifier {
    const char* name;
    int flag;
  };
  // Passes repeat until one removes nothing, so the modifiers may come in any order:
  // "Shift+Ctrl+A" loses "Shift+" in the first pass and "Ctrl+" in the second.
  for (bool more = true; more;) {
    more = false;
    for (const Modifier& m : {Modifier{"Ctrl+", ACC_CTRL}, Modifier{"Shift+", ACC_SHIFT},
                              Modifier{"Alt+", ACC_ALT}}) {
      const std::size_t n = std::strlen(m.name);
      if (rest.size() > n && rest.compare(0, n, m.name) == 0) {
        acc.nFlags |= m.flag;
        rest.erase(0, n);
        more = true;
      }
    }
  }
  if (rest.size() == 1 && std::isupper(static_cast<unsigned char>(rest[0]))) {
    acc.nKey = rest[0];
  } else if (rest == "Insert") {
    acc.nKey = KEY_INSERT;
  } else if (rest == "Delete") {
    acc.nKey = KEY_DELETE;
  } else if (rest == "Back") {
    acc.nKey = KEY_BACK;
  } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' &&
             std::isdigit(static_cast<unsigned char>(rest[1])) &&
             (rest.size() == 2 || std::isdigit(static_cast<unsigned char>(rest[2])))) {
    // Two digits at most reach this point, so stoi cannot overflow. "F12" gives KEY_F1 + 11; "F0"
    // and "F13" are refused.
    const int n = std::stoi(rest.substr(1));
    if (n < 1 || n > 12) return FALSE;
    acc.nKey = KEY_F1 + n - 1;
  } else {
    return FALSE;
  }
  *out = acc;
  return TRUE;
}

std::vector<TAccelerator> BuildAcceleratorTable() {
  std::vector<TAccelerator> table;
  for (const TMenuRow& row : GetMenuRows()) {
    std::string keys = row.pszKeys;
    while (!keys.empty()) {
      const std::size_t bar = keys.find('|');
      TAccelerator acc;
      // An unreadable piece is skipped without losing the others: "Ctrl+C|Ctrl+Insert" makes two
      // entries with the same id.
      if (ParseAccelerator(keys.substr(0, bar), &acc)) {
        acc.nId = row.nId;
        table.push_back(acc);
      }
      keys = bar == std::string::npos ? std::string() : keys.substr(bar + 1);
    }
  }
  return table;
}
