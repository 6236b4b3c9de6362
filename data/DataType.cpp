/*
 * Carries out the default operations on a column's values and hands out the shared object of each
 * type code. The type objects hold an attach count but no column data here, so each operation is
 * given its column. Text edits are parsed into value edits, and writes past the end meet in
 * SetValueAt, which grows the column. Edits change the array first and notify last, so observers
 * read the new state; the column is not touched after Notify, since an observer may delete it.
 */
#include "data/DataType.h"

#include <array>
#include <memory>

#include "base/StringIds.h"
#include "data/DataItem.h"
#include "data/DataTypeExpr.h"
#include "data/DataTypeNumber.h"
#include "data/DataTypeSensor.h"
#include "data/DataTypeText.h"
#include "data/DataTypeTime.h"
#include "data/DocumentSide.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace {

// The most values a number column takes from a file: 8 MB of them.
constexpr std::uint32_t kMaxNumberValuesLoaded = 1u << 20;

using TTypeTable = std::array<std::unique_ptr<CDataType>, DT_COUNT>;

// The shared value-type objects, one per code, made on first use. The table
// itself lives to the end of the process, since columns destroyed with the
// global objects at exit still release their type.
TTypeTable& TypeTable() {
  static TTypeTable* table = new TTypeTable;
  return *table;
}

std::unique_ptr<CDataType> MakeTypeObject(int code) {
  switch (code) {
    case DT_NUMBER: return std::make_unique<CDataTypeNumber>();
    case DT_TEXT: return std::make_unique<CDataTypeText>();
    case DT_EXPR: return std::make_unique<CDataTypeExpr>();
    case DT_TIME: return std::make_unique<CDataTypeTime>();
    case DT_SENSOR: return std::make_unique<CDataTypeSensor>();
    default: return nullptr;
  }
}

}  // namespace

CDataType* CDataType::GetTypeObject(int code) {
  if (code < 0 || code >= DT_COUNT) return nullptr;
  std::unique_ptr<CDataType>& slot = TypeTable()[code];
  // Made on the first request for the code; later calls return the same object, so its attach
  // count covers all columns of the type.
  if (!slot) slot = MakeTypeObject(code);
  return slot.get();
}

UINT CDataType::GetNameId(int code) {
  // Indexed by type code, so the order must follow the DT_ codes.
  static const UINT kIds[DT_COUNT] = {IDS_TYPE_NUMBER, IDS_TYPE_TEXT, IDS_TYPE_EXPR,
                                       IDS_TYPE_TIME, IDS_TYPE_SENSOR};
  return code >= 0 && code < DT_COUNT ? kIds[code] : 0;
}

void FreeDataTypeInstances() {
  // Pointers handed out earlier dangle after this. The table itself stays, so a later
  // GetTypeObject would make a new object whose attach count starts at 0.
  for (std::unique_ptr<CDataType>& slot : TypeTable()) slot.reset();
}

void CDataType::OnSourceChanged(CDataItem* item, CDataSubject* source, int code, INT_PTR param1,
                                int param2) {
  if (code == DC_SETCURRENT) StoreAtCurrentRow(item, param1, param2);
}

void CDataType::StoreAtCurrentRow(CDataItem* item, INT_PTR param1, int param2) {
  // Rejoins the two halves of the double. Going through the virtual SetValueAt lets a type's own
  // storing rule apply, and a row past the end extends the column.
  SetValueAt(item, GetCurRecordRow(), JoinDoubleParam(param1, param2));
}

void CDataType::CopyValues(CDataItem* from, CDataItem* to) { CopyNumberValues(from, to); }

void CDataType::CopyNumberValues(CDataItem* from, CDataItem* to) {
  CopyAttributes(from, to);
  // Copying a column onto itself leaves its values alone but still unlocks it and resets its
  // origin.
  if (from != to) {
    to->m_arrValues = from->m_arrValues;
    // A text column gets one empty string per value, so both arrays keep the same length.
    if (to->m_nType == DT_TEXT) to->m_arrTexts.assign(to->m_arrValues.size(), std::string());
  }
  // Must follow CopyAttributes, which has just copied the source's lock.
  to->m_bLocked = FALSE;
}

void CDataType::CopyAttributes(CDataItem* from, CDataItem* to) {
  to->m_bLocked = from->m_bLocked;
  to->m_dMax = from->m_dMax;
  to->m_dMin = from->m_dMin;
  to->m_nDecimals = from->m_nDecimals;
  // Only the style is taken from the source; the target keeps its own point size.
  to->SetPointStyle(from->m_nPointStyle, to->m_nPointSize);
  to->m_strSymbol = from->m_strSymbol;
  to->m_strUnit = from->m_strUnit;
  to->m_strDescription = from->m_strDescription;
  to->m_nOrigin = 0;
}

void CDataType::GetText(CDataItem* item, int index, std::string& text) {
  item->FormatValue(GetValue(item, index), text);
}

double CDataType::GetValue(CDataItem* item, int index) {
  // An index outside the column reads as missing instead of failing, and GetText formats that same
  // value.
  if (index < 0 || index >= item->GetCount()) return MISSING_VALUE;
  return item->m_arrValues[index];
}

double CDataType::GetCurrentValue(CDataItem* item) { return item->ReadCurrentValue(); }

void CDataType::InsertText(CDataItem* item, int index, const std::string& text) {
  InsertValue(item, index, ParseValue(text));
}

void CDataType::InsertValue(CDataItem* item, int index, double value) {
  const int count = item->GetCount();
  if (index >= count) {
    // At or past the end there is nothing to shift, so this becomes a plain store.
    SetValueAt(item, index, value);
    return;
  }
  item->InsertSlot(index, value);
  // Every value from index on has moved. With 5 values and index 2, the column now has 6 and rows
  // 2 to 5 changed: 5 - 2 + 1 = 4.
  item->Notify(nullptr, DC_VALUES, index, count - index + 1);
}

void CDataType::SetTextAt(CDataItem* item, int index, const std::string& text) {
  SetValueAt(item, index, ParseValue(text));
}

void CDataType::SetValueAt(CDataItem* item, int index, double value) {
  if (index < 0 || index > MAX_DATA_COUNT) return;
  const int count = item->GetCount();
  if (index >= count) {
    item->SetCount(index + 1);
    item->m_arrValues[index] = value;
    // Reports the filler rows as well as the stored one. With 3 values and index 5, the column
    // grows to 6 and the event covers 3 rows from row 3.
    item->Notify(nullptr, DC_VALUES, count, index - count + 1);
  } else {
    item->m_arrValues[index] = value;
    item->Notify(nullptr, DC_VALUES, index, 1);
  }
}

void CDataType::DeleteValues(CDataItem* item, int first, int count) {
  const int size = item->GetCount();
  if (first < 0 || first > size) throw CInvalidArgException("first value out of range");
  // With 10 values, first 8 and count 5, the count is cut to 2; the event then says 8 values
  // remain. Comparing with size - first avoids the overflow that first + count could cause.
  if (count < 0 || count > size - first) count = size - first;
  item->EraseSlots(first, count);
  item->Notify(nullptr, DC_REMOVED, first, item->GetCount());
}

void CDataType::ClearValues(CDataItem* item) {
  // Noted before the storage is freed, so that clearing an empty column sends no event.
  const bool held = item->GetCount() > 0;
  item->FreeStorage();
  if (held) item->Notify(nullptr, DC_REMOVED, 0, 0);
}

void CDataType::Serialize(CDataItem* item, CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<std::uint32_t>(item->GetCount()));
    ar.WriteDoubles(item->m_arrValues.data(), item->m_arrValues.size());
  } else {
    // Checked before any room is made: at most what the rest of the file
    // holds, and at most what a column sensibly holds (far more rows than
    // a recording takes, which files made elsewhere may hold).
    const std::uint32_t count =
        ar.ReadCount(sizeof(double), kMaxNumberValuesLoaded, "values count of column \"" + item->GetSymbol() + "\"");
    std::vector<double> values(count);
    ar.ReadDoubles(values.data(), values.size());
    // Swapped in only after the whole read succeeded; if reading throws, the column keeps its
    // former values.
    item->m_arrValues.swap(values);
  }
}

void CDataType::Release(CDataItem* item) {
  item->FreeStorage();
  // Gives back the count taken by Attach, just as Detach does, so a column must not go through
  // both for one Attach.
  --m_nAttachCount;
}
