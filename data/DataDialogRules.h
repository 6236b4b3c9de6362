// The window-free checks of the data dialogs: the generate-data rule and its
// remembered entries, and the hand-entry lines of the manual recording mode.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

// ---- Generate data ----
constexpr int CREATE_SEQUENCE = 0;
constexpr int CREATE_CONSTANT = 1;
constexpr int CREATE_MAX_ROWS = 40000;

// The field a refused entry sends the focus to.
enum class ECreateField { None, Start, EndOrCount, Step };

struct TCreateDataCheck {
  UINT stringId = 0;              // 0: valid
  ECreateField focus = ECreateField::None;
  std::string message;            // the text shown (formatted)
};
TCreateDataCheck CheckCreateData(int mode, double start, double endOrCount, double step);

// The numbers of the three edits.
struct TCreateDataNumbers {
  double start = 0, endOrCount = 0, step = 0;
};
// The dialog's check of the edits' texts (start or number, end or count,
// step): every entry the rule uses (the step only for a sequence) must be
// a number, else it is refused with string IDS_CREATE_NOT_NUMBER naming
// it (its label without the colon) and the focus goes to it; the numbers
// then go through CheckCreateData. *numbers receives what was read.
TCreateDataCheck CheckCreateDataEntries(int mode, const std::string& item1, const std::string& item2,
                                        const std::string& item3, TCreateDataNumbers* numbers);

// The decimals the three edits accept: the column's decimals when above 0,
// otherwise 6 (the count of a constant fill always takes 0).
int CreateDataDecimals(const CDataItem& target);

// The label strings of a rule: start/end/step, or number/count (step 0: the
// step line is hidden).
struct TCreateDataLabels {
  UINT first, second, step;
};
TCreateDataLabels CreateDataLabels(int mode);

// The profile section "CreateData": the last valid entries.
struct TCreateDataEntries {
  int type = CREATE_SEQUENCE;
  std::string item1, item2, item3;
};
TCreateDataEntries LoadCreateDataEntries();
void SaveCreateDataEntries(const TCreateDataEntries& entries);

// ---- Hand entry ----

// The live group's columns asked for at a recorded row: those with the
// prompt flag, in group order.
std::vector<CDataItem*> CollectPromptColumns(const CDataGroup* group);
// TRUE when one of them has an empty text at the row (the dialog is shown).
bool NeedsHandEntry(const std::vector<CDataItem*>& columns, int row);
// The text a line starts with: the column's text at the row.
std::string HandEntryText(CDataItem* column, int row);

// Checks every line; on the first text of a number column that is no
// number, returns its index with the message to show and writes nothing.
// Otherwise writes the lines (last to first) and returns -1. An emptied
// line stores the missing value (number) or the empty text.
int ApplyHandEntry(const std::vector<CDataItem*>& columns, int row,
                   const std::vector<std::string>& texts, std::string* message);
