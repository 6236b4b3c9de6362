#include "data/DataTypeText.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "data/DataItem.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

namespace {

// The longest text a saved cell may carry, in stored bytes. The table cuts
// what is typed or pasted into a cell at the cell's length, but the
// hand-entry line takes a text of any length and code may set any text: a
// megabyte is far beyond what anyone puts into one cell of a lab table,
// and a longer length is damage, refused before anything is made for it.
constexpr std::size_t kMaxCellTextBytes = std::size_t{1} << 20;

// The name a refusal gives a cell's text.
std::string CellTextField(const CDataItem* item, std::int32_t row) {
  return "text of row " + std::to_string(row) + " of column \"" + item->GetSymbol() + "\"";
}

// Switches a column's broadcasts off for a scope.
class CNotifyOff {
 public:
  explicit CNotifyOff(CDataItem* item) : m_pItem(item), m_bOld(item->EnableNotify(FALSE)) {}
  ~CNotifyOff() { m_pItem->EnableNotify(m_bOld); }

 private:
  CDataItem* m_pItem;
  BOOL m_bOld;
};

}  // namespace

// Stores a text cell and keeps the value slot at its parsed value.
void CDataTypeText::StoreCell(CDataItem* item, int index, const std::string& text) {
  item->MakeDense();
  item->m_arrTexts.resize(item->m_arrValues.size());
  item->m_arrTexts[index] = text;
  item->m_arrValues[index] = ParseValue(text);
}

CDataTypeText* CDataTypeText::GetInstance() {
  return static_cast<CDataTypeText*>(GetTypeObject(DT_TEXT));
}

void CDataTypeText::CopyValues(CDataItem* from, CDataItem* to) {
  CopyAttributes(from, to);
  to->SetType(from->m_nType);
  to->m_bLocked = FALSE;
  if (from == to) return;
  if (from->HoldsReadCellsOnly() && to->GetType() == DT_TEXT && to->GetCount() == 0) {
    // A copy of what was read holds no more than it.
    to->SetReadCells(from->GetReadCells(), from->GetCount());
    to->Notify(nullptr, DC_VALUES, 0, to->GetCount());
    return;
  }
  CDataType* target = to->GetDataType();
  std::string text;
  for (int i = 0; i < from->GetCount(); ++i) {
    from->GetDataType()->GetText(from, i, text);
    target->SetTextAt(to, i, text);
  }
}

void CDataTypeText::GetText(CDataItem* item, int index, std::string& text) {
  if (item->HoldsReadCellsOnly()) {
    const CDataItem::TTextCell* cell = item->FindReadCell(index);
    text = cell != nullptr ? cell->text : std::string();
    return;
  }
  if (index < 0 || index >= static_cast<int>(item->m_arrTexts.size()) ||
      index >= item->GetCount()) {
    text.clear();
    return;
  }
  text = item->m_arrTexts[index];
}

double CDataTypeText::GetValue(CDataItem* item, int index) {
  std::string text;
  GetText(item, index, text);
  return ParseValue(text);
}

void CDataTypeText::InsertText(CDataItem* item, int index, const std::string& text) {
  const int count = item->GetCount();
  if (index >= count) {
    SetTextAt(item, index, text);
    return;
  }
  item->InsertSlot(index, MISSING_VALUE);
  SetTextAt(item, index, text);
  item->Notify(nullptr, DC_VALUES, index, count - index + 1);
}

void CDataTypeText::InsertValue(CDataItem* item, int index, double value) {
  std::string text;
  item->FormatValue(value, text);
  InsertText(item, index, text);
}

void CDataTypeText::SetTextAt(CDataItem* item, int index, const std::string& text) {
  if (index < 0 || index > MAX_DATA_COUNT) return;
  item->MakeDense();
  const int count = item->GetCount();
  if (index >= count) {
    item->SetCount(index + 1);
    StoreCell(item, index, text);
    item->Notify(nullptr, DC_VALUES, count, index - count + 1);
  } else {
    StoreCell(item, index, text);
    item->Notify(nullptr, DC_VALUES, index, 1);
  }
}

void CDataTypeText::SetValueAt(CDataItem* item, int index, double value) {
  std::string text;
  item->FormatValue(value, text);
  SetTextAt(item, index, text);
}

void CDataTypeText::Serialize(CDataItem* item, CArchive& ar) {
  CNotifyOff quiet(item);
  if (ar.IsStoring()) {
    if (item->HoldsReadCellsOnly()) {
      for (const CDataItem::TTextCell& cell : item->GetReadCells())
        ar << static_cast<std::int32_t>(cell.row) << cell.text;
      ar << static_cast<std::int32_t>(-1);
      return;
    }
    for (int i = 0; i < item->GetCount() && i < static_cast<int>(item->m_arrTexts.size()); ++i) {
      if (item->m_arrTexts[i].empty()) continue;
      ar << static_cast<std::int32_t>(i) << item->m_arrTexts[i];
    }
    ar << static_cast<std::int32_t>(-1);
    return;
  }
  if (item->GetCount() > 0) {
    // Cells read into a column that holds rows already go in row by row.
    for (;;) {
      std::int32_t index;
      ar >> index;
      if (index == -1) break;
      std::string text;
      ar.ReadString(text, kMaxCellTextBytes, CellTextField(item, index));
      SetTextAt(item, index, text);
    }
    return;
  }
  // Only the cells read are kept (a later record for a row replaces an
  // earlier one); the count reaches the highest row read, as writing the
  // cells one by one would. Rows outside 0 to 40000 are skipped.
  std::map<int, std::string> cells;
  int count = 0;
  for (;;) {
    std::int32_t index;
    ar >> index;
    if (index == -1) break;
    std::string text;
    ar.ReadString(text, kMaxCellTextBytes, CellTextField(item, index));
    if (index < 0 || index > MAX_DATA_COUNT) continue;
    count = std::max(count, index + 1);
    if (text.empty()) {
      cells.erase(index);
    } else {
      cells[index] = std::move(text);
    }
  }
  std::vector<CDataItem::TTextCell> read;
  read.reserve(cells.size());
  for (auto& [row, text] : cells) {
    const double value = ParseValue(text);
    read.push_back({row, std::move(text), value});
  }
  item->SetReadCells(std::move(read), count);
}
