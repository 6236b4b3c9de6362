// The window-free check of a column's name on its property sheet.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

struct TSymbolCheck {
  UINT stringId = 0;       // 0: valid; 388 empty, 386 blanks only, 387 taken
  std::string symbol;      // the trimmed symbol to apply
};
// `symbol` as typed for `item`, which ends up in `target` (its own group
// when the group does not change). The name is checked against the target
// group whenever the symbol or the group changed, in every sheet: a rename
// refused later by SetSymbol would be lost without a word.
TSymbolCheck CheckColumnSymbol(const CDataItem* item, const std::string& symbol, const CDataGroup* target);

// ---- The general page ----
// Entries of the type list: number, text, formula, time, sensor (the type
// codes); the page never offers time or sensor to another column.
constexpr int TYPE_ENTRY_COUNT = 5;
// Bit i set: entry i is drawn disabled. A time or sensor column gets the
// whole list disabled, any other column the entries 3 and 4.
unsigned DisabledTypeEntries(int type);

// What the page shows for a selection of the type list.
struct TTypeView {
  int selection = 0;            // the entry in force (a refused one undone)
  bool numberPanel = false;
  bool formulaPanel = false;
  bool explanation = false;     // the explanation text instead of a panel
  std::string explanationText;
  bool lockEnabled = true;
  bool lockForced = false;      // ticked by the switch
  bool typeListEnabled = true;
  bool formulaEnabled = true;   // the formula panel's controls
};
// The type switch: `selection` of the list (-1 none) for `column`, with the
// last valid selection. A disabled entry is undone (time and sensor are
// never offered to another column, and a time or sensor column keeps its
// type); no selection selects entry 0. `sensorTypeName` and `sensorChannel`
// (0 to 3, other values for none) are of the bound sensor.
TTypeView TypeSwitch(const CDataItem& column, int selection, int lastValid,
                     const std::string& sensorTypeName, int sensorChannel);
// The explanation of a sensor column: string 413 and the type name, then
// for channel 0 to 3 string 414 and the channel number 1 to 4, then 415.
std::string SensorExplanation(const std::string& typeName, int channel);

// Which controls of the general page take input at opening.
struct TGeneralPageEnabling {
  bool group, names, typeList, lock, prompt;
  bool formula;          // the formula panel: its edit, buttons and decimals
  bool numberDecimals;   // the number panel's decimals
};
TGeneralPageEnabling GeneralPageEnabling(CDataItem& column, bool editable, bool allowGroupChange);

// The decimals combos' entries: 0 to 6, then "自动" (index 7) for any other
// value; back from an entry index (none or "自动": -1).
int DecimalsEntry(int decimals);
int DecimalsFromEntry(int entry);

// What the general page applies (after its checks passed).
struct TGeneralPageValues {
  CDataGroup* group = nullptr;   // with group change allowed: the chosen group
  std::string symbol, description, unit;   // the symbol already checked and trimmed
  int type = 0;
  bool locked = false, prompt = false;
  int decimals = -1;             // from the panel of the type (number, formula)
  std::string expression;        // a formula column's text
};
// Sets the column's names, type, lock, prompt and decimals and, for a
// formula column, compiles the text (CDataType::SetExpression), under
// theDataLock. FALSE with the error text, the column left as it was, when
// the formula would not compile. Not `editable` (the document locked or a
// recording running, IsDataEditable): only the lock is applied.
bool ApplyGeneralPage(CDataItem& column, const TGeneralPageValues& values, bool allowGroupChange,
                      bool editable, std::string* error);

// ---- The display page ----
// Point styles 1 to 16 in list order: their text and 16 x 16 icon.
struct TPointStyleEntry {
  int style;
  UINT textId;
  int iconId;
};
const std::vector<TPointStyleEntry>& PointStyles();
// The sizes of the two size combos.
const std::vector<int>& FontSizeEntries();    // 9 to 20
const std::vector<int>& PointSizeEntries();   // 2, 3, 5, 7, 9
