/*
 * Checks what is typed for generated data and for hand entry before it is used. Generated data
 * passes through ReadWholeNumber for its form and then CheckCreateData for its range, with
 * CreateDataLabels deciding which entries count. The entries are kept in the profile between runs,
 * and their texts are loaded unchecked. For hand entry, CollectPromptColumns picks the columns,
 * NeedsHandEntry tells whether a row still lacks a text, and ApplyHandEntry expects its texts in
 * the same order as the columns.
 */
#include "data/DataDialogRules.h"

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "platform/afx/Format.h"
#include "platform/win/Profile.h"

namespace {
constexpr const char* kSection = "CreateData";

// An edit's text that is one decimal number and nothing else (blanks
// around it aside): an optional sign, digits with an optional point (at
// least one digit), an optional exponent.
bool ReadWholeNumber(const std::string& text, double* value) {
  const std::string t = TrimText(text);
  std::size_t i = 0;
  // Moves i past a run of digits and returns its length, which may be 0.
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Digits on both sides of the point are added up, so "5." and ".5" pass while "." and "-" fail.
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent mark needs digits after it: "2e" and "2e+" are refused.
    if (digits() == 0) return false;
  }
  // Anything left over refuses the text: "12ab" stops at index 2 of 4.
  if (i != t.size()) return false;
  *value = StringToDouble(t);
  return true;
}

// An entry's name in a message: its label without the closing colon.
std::string EntryName(UINT label) {
  std::string name = TrimText(LoadStr(label));
  // Compares bytes, as the full-width colon takes more than one. The size test keeps the
  // subtraction from wrapping on a short name.
  for (const char* colon : {":", "："}) {
    const std::string c = colon;
    if (name.size() >= c.size() && name.compare(name.size() - c.size(), c.size(), c) == 0)
      name.erase(name.size() - c.size());
  }
  return TrimText(name);
}
}  // namespace

TCreateDataCheck CheckCreateData(int mode, double start, double endOrCount, double step) {
  TCreateDataCheck check;
  if (mode == CREATE_CONSTANT) {
    // Both limits are allowed: 1 and 40000 pass, 0.5 does not.
    if (endOrCount < 1 || endOrCount > CREATE_MAX_ROWS) {
      check.stringId = IDS_CREATE_ROWS_RANGE;
      check.focus = ECreateField::EndOrCount;
      check.message = FormatString(LoadStr(IDS_CREATE_ROWS_RANGE).c_str(), CREATE_MAX_ROWS);
    }
    return check;
  }
  // Zero is refused first because the sign of the step sets the direction. From 5 to 1 passes with
  // step -1 and is refused with step 1; an equal start and end passes either way.
  if (step == 0) {
    check.stringId = IDS_CREATE_STEP_ZERO;
    check.focus = ECreateField::Step;
  } else if (step > 0 && start > endOrCount) {
    check.stringId = IDS_CREATE_END_ABOVE;
    check.focus = ECreateField::Start;
  } else if (step < 0 && start < endOrCount) {
    check.stringId = IDS_CREATE_END_BELOW;
    check.focus = ECreateField::Start;
  }
  if (check.stringId != 0) check.message = LoadStr(check.stringId);
  return check;
}

TCreateDataCheck CheckCreateDataEntries(int mode, const std::string& item1, const std::string& item2,
                                        const std::string& item3, TCreateDataNumbers* numbers) {
  const TCreateDataLabels labels = CreateDataLabels(mode);
  struct TEntry {
    const std::string& text;
    UINT label;
    ECreateField field;
    double* value;
  };
  // Starts at zero, so after a refusal the entries not yet read are handed back as 0.
  TCreateDataNumbers n;
  const TEntry entries[] = {
      {item1, labels.first, ECreateField::Start, &n.start},
      {item2, labels.second, ECreateField::EndOrCount, &n.endOrCount},
      {item3, labels.step, ECreateField::Step, &n.step},
  };
  for (const TEntry& e : entries) {
    // The step then stays 0, which CheckCreateData does not look at in this mode.
    if (e.label == 0) continue;  // the constant fill has no step
    if (!ReadWholeNumber(e.text, e.value)) {
      TCreateDataCheck check;
      check.stringId = IDS_CREATE_NOT_NUMBER;
      check.focus = e.field;
      check.message = FormatString(LoadStr(IDS_CREATE_NOT_NUMBER).c_str(), EntryName(e.label).c_str());
      if (numbers != nullptr) *numbers = n;
      return check;
    }
  }
  // Filled in even when the range check below refuses the numbers.
  if (numbers != nullptr) *numbers = n;
  return CheckCreateData(mode, n.start, n.endOrCount, n.step);
}

int CreateDataDecimals(const CDataItem& target) {
  // A column with 0 decimals gets 6 as well, not 0.
  return target.GetDecimals() > 0 ? target.GetDecimals() : 6;
}

TCreateDataLabels CreateDataLabels(int mode) {
  if (mode == CREATE_CONSTANT) return {IDS_CREATE_NUMBER, IDS_CREATE_ROWS, 0};
  return {IDS_CREATE_START, IDS_CREATE_END, IDS_CREATE_STEP};
}

TCreateDataEntries LoadCreateDataEntries() {
  TCreateDataEntries e;
  e.type = GetProfileInt(kSection, "type", CREATE_SEQUENCE);
  // A stored number that is no known rule falls back to the sequence.
  if (e.type != CREATE_SEQUENCE && e.type != CREATE_CONSTANT) e.type = CREATE_SEQUENCE;
  e.item1 = GetProfileString(kSection, "item1", "");
  e.item2 = GetProfileString(kSection, "item2", "");
  e.item3 = GetProfileString(kSection, "item3", "");
  return e;
}

void SaveCreateDataEntries(const TCreateDataEntries& e) {
  WriteProfileInt(kSection, "type", e.type);
  WriteProfileString(kSection, "item1", e.item1);
  WriteProfileString(kSection, "item2", e.item2);
  WriteProfileString(kSection, "item3", e.item3);
}

std::vector<CDataItem*> CollectPromptColumns(const CDataGroup* group) {
  std::vector<CDataItem*> columns;
  if (group == nullptr) return columns;
  for (CDataItem* item : group->GetItems()) {
    if (item == nullptr || !item->IsPromptInput()) continue;
    // Formula, time and sensor columns are left out even when their prompt flag is set.
    if (item->GetType() != DT_NUMBER && item->GetType() != DT_TEXT) continue;
    columns.push_back(item);
  }
  return columns;
}

std::string HandEntryText(CDataItem* column, int row) {
  std::string text;
  // A null column or one without a type object yields an empty text, which NeedsHandEntry counts
  // as still to be filled in.
  if (column != nullptr && column->GetDataType() != nullptr)
    column->GetDataType()->GetText(column, row, text);
  return text;
}

bool NeedsHandEntry(const std::vector<CDataItem*>& columns, int row) {
  for (CDataItem* c : columns)
    if (HandEntryText(c, row).empty()) return true;
  return false;
}

int ApplyHandEntry(const std::vector<CDataItem*>& columns, int row, const std::vector<std::string>& texts,
                   std::string* message) {
  // Surplus columns or texts in the longer list are ignored.
  const std::size_t n = std::min(columns.size(), texts.size());
  for (std::size_t i = 0; i < n; ++i) {
    // An empty text is accepted here, since it clears the value; text columns take anything.
    if (columns[i]->GetType() != DT_NUMBER || texts[i].empty()) continue;
    if (IsMissingValue(ParseValue(texts[i]))) {
      if (message != nullptr)
        *message = FormatString(LoadStr(IDS_INPUT_NOT_NUMBER).c_str(), columns[i]->GetSymbol().c_str(),
                                texts[i].c_str());
      // Nothing is stored yet, because the writing loop starts only after every line has passed.
      return static_cast<int>(i);
    }
  }
  // Tests i before lowering it, so the unsigned index runs from n - 1 to 0 and the loop is skipped
  // when n is 0.
  for (std::size_t i = n; i-- > 0;) {
    // An unchanged line leaves the stored value as it is (a number shown
    // with fewer decimals than it holds keeps its digits).
    if (texts[i] == HandEntryText(columns[i], row)) continue;
    columns[i]->GetDataType()->SetTextAt(columns[i], row, texts[i]);
  }
  return -1;
}
