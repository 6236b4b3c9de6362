/*
 * Holds the decisions behind a column's property sheet: whether a name is accepted, what each type
 * selection shows, which controls take input, and how the values are stored. Of these functions
 * only ApplyGeneralPage calls setters on the column, under theDataLock when the page is editable.
 * It does not check the symbol itself, so CheckColumnSymbol has to run first with the same target
 * group. The tables at the end are built on first use and handed out by reference.
 */
#include "data/ColumnPageRules.h"

#include <mutex>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "platform/afx/Format.h"

TSymbolCheck CheckColumnSymbol(const CDataItem* item, const std::string& symbol, const CDataGroup* target) {
  TSymbolCheck check;
  if (symbol.empty()) {
    check.stringId = IDS_NAME_EMPTY;
    return check;
  }
  const auto first = symbol.find_first_not_of(" \t");
  if (first == std::string::npos) {
    check.stringId = IDS_NAME_BLANK;
    return check;
  }
  // A character other than a blank exists by now, so this search succeeds. For " U1 " first is 1
  // and last is 2, which gives the two characters "U1".
  const auto last = symbol.find_last_not_of(" \t");
  check.symbol = symbol.substr(first, last - first + 1);
  // Without an item this stays false, but such a name counts as renamed below and is still
  // checked.
  const bool groupChanged = item != nullptr && target != nullptr && item->GetGroup() != target;
  const bool renamed = item == nullptr || check.symbol != item->GetSymbol();
  // An unchanged name in an unchanged group skips the lookup. The item is passed along only while
  // it stays in its own group.
  if (target != nullptr && (renamed || groupChanged) &&
      !target->MakeUniqueSymbol(groupChanged ? nullptr : item, check.symbol, nullptr))
    check.stringId = IDS_NAME_TAKEN;
  return check;
}

// ---- The general page ----

unsigned DisabledTypeEntries(int type) {
  // Bits 0 to 4, the whole list.
  if (type == DT_TIME || type == DT_SENSOR) return 0x1F;
  return (1u << DT_TIME) | (1u << DT_SENSOR);
}

std::string SensorExplanation(const std::string& typeName, int channel) {
  std::string text = LoadStr(IDS_TYPE_SENSOR_KIND) + typeName;
  // Channels count from 0 but are shown from 1: channel 2 reads as 3. Any other value leaves the
  // channel part out.
  if (channel >= 0 && channel <= 3)
    text += LoadStr(IDS_TYPE_SENSOR_CHANNEL) + FormatString("%d", channel + 1);
  return text + LoadStr(IDS_TYPE_SENSOR_EXPLAIN);
}

TTypeView TypeSwitch(const CDataItem& column, int selection, int lastValid,
                     const std::string& sensorTypeName, int sensorChannel) {
  TTypeView view;
  const unsigned disabled = DisabledTypeEntries(column.GetType());
  // The range test comes first because a shift by -1 would be undefined. For a time or sensor
  // column every entry is disabled, so any pick falls back to lastValid.
  if (selection >= 0 && selection < TYPE_ENTRY_COUNT && (disabled & (1u << selection)) != 0)
    selection = lastValid;
  // Catches no selection as well as a lastValid that is itself out of range.
  if (selection < 0 || selection >= TYPE_ENTRY_COUNT) selection = 0;
  view.selection = selection;
  switch (selection) {
    case DT_NUMBER:
      view.numberPanel = true;
      break;
    case DT_TEXT:
      view.explanation = true;
      view.explanationText = LoadStr(IDS_TYPE_TEXT_EXPLAIN);
      break;
    case DT_EXPR:
      view.formulaPanel = true;
      view.lockForced = true;
      view.lockEnabled = false;
      // A formula the application made for a sensor stays as it is.
      if (column.GetOrigin() == 3) {
        view.formulaEnabled = false;
        view.typeListEnabled = false;
      }
      break;
    case DT_TIME:
      view.explanation = true;
      view.explanationText = LoadStr(IDS_TYPE_TIME_EXPLAIN);
      view.lockForced = true;
      view.lockEnabled = false;
      break;
    default:
      // Only the sensor entry gets here, as the selection was brought into 0 to 4 above. The lock
      // is ticked, but its box stays enabled, unlike for formula and time.
      view.explanation = true;
      view.explanationText = SensorExplanation(sensorTypeName, sensorChannel);
      view.typeListEnabled = false;
      view.lockForced = true;
      break;
  }
  return view;
}

TGeneralPageEnabling GeneralPageEnabling(CDataItem& column, bool editable, bool allowGroupChange) {
  TGeneralPageEnabling e{};
  e.group = editable && allowGroupChange;
  e.names = editable;
  e.typeList = editable;
  CDataType* type = CDataType::GetTypeObject(column.GetType());
  // The type object decides whether the lock can be changed; a column without one gets the box
  // disabled.
  e.lock = editable && type != nullptr && type->IsEditable(&column);
  // Locked or recording, the display page and the lock box alone take
  // input.
  e.prompt = editable && (column.GetType() == DT_NUMBER || column.GetType() == DT_TEXT);
  e.formula = editable;
  e.numberDecimals = editable;
  return e;
}

// 6 gives entry 6, while -1 and 9 both give entry 7.
int DecimalsEntry(int decimals) { return decimals >= 0 && decimals <= 6 ? decimals : 7; }

// Entry 7 comes back as -1, so a stored 9 does not survive the round trip.
int DecimalsFromEntry(int entry) { return entry >= 0 && entry <= 6 ? entry : -1; }

bool ApplyGeneralPage(CDataItem& column, const TGeneralPageValues& values, bool allowGroupChange,
                      bool editable, std::string* error) {
  if (!editable) {
    column.SetLocked(values.locked ? TRUE : FALSE);
    return true;
  }
  // A formula the value type refuses changes nothing: it is checked before
  // the names, type and lock are applied.
  if (values.type == DT_EXPR &&
      !CDataTypeExpr::GetInstance()->CheckExpression(&column, values.expression, error))
    return false;
  // The acquisition worker reads a formula column's parser and sources,
  // and the observers of its source columns, while it appends rows.
  std::lock_guard<CCriticalSection> lock(theDataLock);
  // The group goes first, so that the symbol is set while the column already belongs to the group
  // the name was checked against.
  if (allowGroupChange && values.group != nullptr) column.SetGroup(values.group);
  column.SetSymbol(values.symbol, FALSE);
  column.SetDescription(values.description);
  column.SetUnit(values.unit);
  column.SetType(values.type, FALSE);
  column.SetLocked(values.locked ? TRUE : FALSE);
  column.SetPromptInput(values.prompt ? TRUE : FALSE);
  // Reads the type back from the column, so it must follow SetType; a text column keeps its
  // decimals.
  if (column.GetType() == DT_NUMBER || column.GetType() == DT_EXPR) column.SetDecimals(values.decimals);
  if (column.GetType() != DT_EXPR) return true;
  CDataType* type = CDataType::GetTypeObject(DT_EXPR);
  // A local text keeps *error untouched unless the compilation fails.
  std::string message;
  if (type->SetExpression(&column, values.expression, &message)) return true;
  if (error != nullptr) *error = message;
  return false;
}

// ---- The display page ----

const std::vector<TPointStyleEntry>& PointStyles() {
  // The icon ids follow no order and cannot be computed from the style: style 3 has icon 343,
  // style 4 has 225.
  static const std::vector<TPointStyleEntry> styles = {
      {1, 130, 219},  {2, 131, 216},  {3, 132, 343},  {4, 133, 225},
      {5, 134, 215},  {6, 135, 224},  {7, 136, 226},  {8, 137, 217},
      {9, 138, 213},  {10, 139, 212}, {11, 140, 223}, {12, 141, 218},
      {13, 142, 214}, {14, 143, 222}, {15, 144, 220}, {16, 145, 221},
  };
  return styles;
}

const std::vector<int>& FontSizeEntries() {
  static const std::vector<int> sizes = {9, 10, 11, 12, 14, 16, 18, 20};
  return sizes;
}

const std::vector<int>& PointSizeEntries() {
  static const std::vector<int> sizes = {2, 3, 5, 7, 9};
  return sizes;
}
