#include "data/DataItem.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "data/BoundSensor.h"
#include "data/StyleSlots.h"
#include "base/StringIds.h"
#include "base/DocVersions.h"
#include "base/StringTable.h"
#include "base/Tokenizer.h"
#include "base/Utilities.h"
#include "data/DataGroup.h"
#include "data/DataManagerRules.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "data/DataTypeText.h"
#include "data/ExprParser.h"
#include "data/SensorCodes.h"
#include "data/TimeSettings.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"
#include "platform/afx/TextFileReader.h"

VANTREL_IMPLEMENT_SERIAL(CDataItem, CObject, 1)

namespace {

const char kDefaultFontFace[] = "宋体";
const char kEnglishFontFace[] = "Microsoft Sans Serif";

// Decimals a saved column may carry: -1 (automatic) to 15.
constexpr int kMinDecimals = -1;
constexpr int kMaxDecimals = 15;

// The longest texts a saved column may carry, in stored bytes (CP936 takes
// up to two bytes a character, a UTF-16 string two a unit). Each holds
// every text this program gives the column, with room to spare; a longer
// length is damage and is refused before anything is made for it.
// Symbol: 50 characters in the property page; a sensor's symbol is a field
// of the sensor-type file (a token of at most 2047 bytes), and a suffix may
// follow to make it unique.
constexpr std::size_t kMaxColumnSymbolBytes = 4096;
// Description: 32 characters in the page; sensors name columns from the
// sensor-type file, and the program from its texts, read from string-file
// lines of up to 16384 bytes, a unique suffix after either.
constexpr std::size_t kMaxColumnDescriptionBytes = 32768;
// Unit: 32 characters in the page, a sensor-type file field otherwise.
constexpr std::size_t kMaxColumnUnitBytes = 4096;
// Font face: a name from the system's font list, whose names have no fixed
// length here (the earlier program's held 31 characters).
constexpr std::size_t kMaxColumnFontFaceBytes = 4096;
// Formula: typed or set, at most kMaxFormulaChars characters, but renaming
// a source or copying the column into a history group rewrites each quoted
// name in the text, so a saved formula outgrows what was typed: at most
// 2,500 quoted names fit in 10,000 characters, and this leaves each name
// room to grow to 6 KiB (a sensor's symbol and a group name, which the
// group dialog holds to kMaxGroupNameChars).
constexpr std::size_t kMaxColumnFormulaBytes = std::size_t{16} << 20;
// Reserved text: never set by the program, only kept as it was read;
// earlier files leave it short or empty.
constexpr std::size_t kMaxColumnReservedBytes = 65536;

static_assert(kMaxColumnSymbolBytes >= 2 * 50 && kMaxColumnSymbolBytes >= CTokenizer::MAX_TOKEN + 64);
static_assert(kMaxColumnDescriptionBytes >= kStringFileLimits.nMaxLine + 64);
static_assert(kMaxColumnUnitBytes >= CTokenizer::MAX_TOKEN + 64);
static_assert(kMaxColumnFormulaBytes >= 2 * static_cast<std::size_t>(CExprParser::kMaxFormulaChars));
static_assert(kMaxColumnFormulaBytes >=
              static_cast<std::size_t>(CExprParser::kMaxFormulaChars) / 4 *
                  (4 * static_cast<std::size_t>(kMaxGroupNameChars) + kMaxColumnSymbolBytes + 8));

}  // namespace

BOOL IsEqualValue(double a, double b) { return std::fabs(a) * 1e-10 > std::fabs(a - b); }

double ParseValue(const std::string& text) {
  if (text.empty()) return MISSING_VALUE;
  const double value = StringToDouble(text);
  if (value != 0.0) return value;
  return text[0] == '0' ? 0.0 : MISSING_VALUE;
}

std::string FormatDataValue(double value, int decimals) {
  if (!(value < MISSING_VALUE)) return std::string();
  if (decimals < 0) return FormatStreamDefault(value);
  const std::string format = FormatString("%%.%df", std::min(decimals, kMaxDecimals));
  return FormatDouble(format.c_str(), value);
}

CDataItem::CDataItem(CDataGroup* pGroup, int nType)
    : m_strSymbol(kDefaultItemSymbol),
      m_strDescription(LoadStr(IDS_DATA_ITEM)),
      m_strFontFace(kDefaultFontFace),
      m_pGroup(pGroup) {
  if (m_pGroup != nullptr && CDataType::GetTypeObject(nType) == nullptr)
    throw CInvalidArgException("value type out of range");
  m_crColor = AllocColorSlot();
  m_nPointStyle = AllocMarkerSlot();
  if (m_pGroup != nullptr) {
    TakeUniqueNames();
    SetType(nType, TRUE);
  }
}

CDataItem::~CDataItem() {
  SetColorSlotUsed(m_crColor, FALSE);
  SetMarkerSlotUsed(m_nPointStyle, FALSE);
  if (m_pDataType != nullptr) m_pDataType->Release(this);
}

void CDataItem::TakeUniqueNames() {
  std::string proposal;
  if (!m_pGroup->MakeUniqueSymbol(this, m_strSymbol, &proposal)) m_strSymbol = proposal;
  proposal.clear();
  if (!m_pGroup->MakeUniqueDescription(this, m_strDescription, &proposal))
    m_strDescription = proposal;
}

void CDataItem::Notify(CDataObserver* except, int code, INT_PTR param1, int param2) {
  if (code != DC_APPEND) SetModifiedFlag(TRUE);
  if (m_bNotify) Broadcast(except, code, param1, param2);
}

void CDataItem::OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) {
  if (m_pDataType != nullptr) m_pDataType->OnSourceChanged(this, source, code, param1, param2);
}

void CDataItem::NotifyAttributes(int mask) { Notify(GetObserver(), DC_ATTRIBUTES, mask, 0); }

BOOL CDataItem::EnableNotify(BOOL bEnable) {
  const BOOL old = m_bNotify;
  m_bNotify = bEnable;
  return old;
}

// ---- names ------------------------------------------------------------

std::string CDataItem::GetFullName() const {
  if (m_pGroup == nullptr || m_pGroup->IsLiveGroup()) return m_strSymbol;
  return FormatString("%s:%s", m_pGroup->GetName().c_str(), m_strSymbol.c_str());
}

std::string CDataItem::GetCaption() const {
  if (m_strUnit.empty()) return m_strSymbol;
  return m_strSymbol + "(" + m_strUnit + ") ";
}

CDataItem* CDataItem::GetTimeItem() const {
  if (m_pGroup == nullptr) return nullptr;
  if (CDataItem* time = m_pGroup->GetTimeItem()) return time;
  return m_pGroup->GetItem(0);
}

int CDataItem::GetSensorType() const {
  return m_pSensor != nullptr ? m_pSensor->GetType() : SENSOR_NONE;
}

// ---- attribute setters --------------------------------------------------

BOOL CDataItem::SetSymbol(const std::string& name, BOOL bAutoRename) {
  if (name == m_strSymbol) return TRUE;
  std::string taken = name;
  if (m_pGroup != nullptr) {
    std::string proposal;
    if (!m_pGroup->MakeUniqueSymbol(this, name, &proposal)) {
      if (!bAutoRename) return FALSE;
      taken = proposal;
    }
  }
  if (taken == m_strSymbol) return TRUE;
  const std::string oldName = GetFullName();
  m_strSymbol = taken;
  CDataTypeExpr::CarryRenames({{this, oldName}});
  NotifyAttributes(DA_NAMES);
  return TRUE;
}

void CDataItem::SetDescription(const std::string& text) {
  if (text == m_strDescription) return;
  m_strDescription = text;
  NotifyAttributes(DA_NAMES);
}

void CDataItem::SetUnit(const std::string& unit) {
  if (unit == m_strUnit) return;
  m_strUnit = unit;
  NotifyAttributes(DA_NAMES);
}

void CDataItem::SetLocked(BOOL bLocked) {
  if (bLocked == m_bLocked) return;
  m_bLocked = bLocked;
  NotifyAttributes(DA_LOCK);
}

void CDataItem::SetPromptInput(BOOL bPrompt) {
  if (bPrompt == m_bPromptInput) return;
  m_bPromptInput = bPrompt;
  NotifyAttributes(DA_LOCK);
}

void CDataItem::SetDecimals(int decimals) {
  if (decimals == m_nDecimals) return;
  m_nDecimals = decimals;
  NotifyAttributes(DA_DECIMALS);
}

void CDataItem::SetColor(COLORREF color) {
  if (color == m_crColor) return;
  SetColorSlotUsed(m_crColor, FALSE);
  SetColorSlotUsed(color, TRUE);
  m_crColor = color;
  NotifyAttributes(DA_COLOR);
}

void CDataItem::SetBackColor(COLORREF color) {
  if (color == m_crBackColor) return;
  m_crBackColor = color;
  NotifyAttributes(DA_BACKCOLOR);
}

void CDataItem::SetFont(const std::string& face, int size, BOOL bBold) {
  if (face == m_strFontFace && size == m_nFontSize && bBold == m_bBold) return;
  m_strFontFace = face;
  m_nFontSize = size;
  m_bBold = bBold;
  NotifyAttributes(DA_FONT);
}

void CDataItem::SetPointStyle(int style, int size) {
  if (style == m_nPointStyle && size == m_nPointSize) return;
  if (style != m_nPointStyle) {
    SetMarkerSlotUsed(m_nPointStyle, FALSE);
    SetMarkerSlotUsed(style, TRUE);
    m_nPointStyle = style;
  }
  m_nPointSize = size;
  NotifyAttributes(DA_POINT);
}

void CDataItem::SetValueRange(double min, double max) {
  if (min == m_dMin && max == m_dMax) return;
  m_dMin = min;
  m_dMax = max;
  NotifyAttributes(DA_RANGE);
}

// ---- values -------------------------------------------------------------

double CDataItem::GetValue(int index) {
  return m_pDataType != nullptr ? m_pDataType->GetValue(this, index) : MISSING_VALUE;
}

void CDataItem::SetValue(int index, double value) {
  if (m_pDataType != nullptr) m_pDataType->SetValueAt(this, index, value);
}

void CDataItem::GetText(int index, std::string& text) {
  if (m_pDataType != nullptr) {
    m_pDataType->GetText(this, index, text);
  } else {
    text.clear();
  }
}

void CDataItem::AppendValue(double value) {
  MakeDense();
  const int index = GetCount();
  if (m_nType == DT_TEXT) {
    InsertSlot(index, MISSING_VALUE);
    m_arrTexts[index] = FormatDataValue(value, m_nDecimals);
    m_arrValues[index] = ParseValue(m_arrTexts[index]);
  } else {
    // At the end: what a recording does at every row, without the insert.
    m_arrValues.push_back(value);
  }
  // Notify's work for DC_APPEND (which marks nothing modified), without
  // its virtual call.
  if (m_bNotify) Broadcast(nullptr, DC_APPEND, index, 0);
}

BOOL CDataItem::GetMinMax(double& min, double& max, int first, int last) const {
  const int count = GetCount();
  if (last < 0 || last >= count) last = count - 1;
  if (first < 0) first = 0;
  BOOL found = FALSE;
  double lo = 0.0, hi = 0.0;
  const auto take = [&](double v) {
    if (!(v < MISSING_VALUE)) return;
    if (!found) {
      lo = hi = v;
      found = TRUE;
    } else {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  if (m_bReadCellsOnly) {
    for (const TTextCell& cell : m_readCells)
      if (cell.row >= first && cell.row <= last) take(cell.value);
  } else {
    for (int i = first; i <= last; ++i) take(m_arrValues[i]);
  }
  if (found) {
    min = lo;
    max = hi;
  }
  return found;
}

int CDataItem::GetValidCount() const {
  const int count = GetCount();
  if (m_bReadCellsOnly) {
    int row = 0;
    for (const TTextCell& cell : m_readCells) {
      if (cell.row != row || IsMissingValue(cell.value)) break;
      ++row;
    }
    return std::min(row, count);
  }
  for (int i = 0; i < count; ++i) {
    if (IsMissingValue(m_arrValues[i])) return i;
  }
  return count;
}

BOOL CDataItem::FillValues(int mode, double start, double endOrCount, double step) {
  MakeDense();
  const int oldCount = GetCount();
  double wanted;
  if (mode == 1) {
    wanted = std::trunc(endOrCount);
  } else if (mode == 0) {
    wanted = std::trunc((endOrCount - start) / step) + 1.0;
  } else {
    Notify(nullptr, DC_VALUES, 0, oldCount);
    return FALSE;
  }
  // Clamped while still a double: a huge range or a step of 0 must not
  // overflow the integer count.
  int count;
  if (!(wanted >= 1.0)) {
    count = 1;
  } else if (wanted > MAX_DATA_COUNT) {
    count = MAX_DATA_COUNT;
  } else {
    count = static_cast<int>(wanted);
  }

  SetCount(count);
  for (int i = 0; i < count; ++i) {
    const double value = mode == 1 ? start : start + step * i;
    if (m_nType == DT_TEXT) {
      m_arrTexts[i] = FormatDataValue(value, m_nDecimals);
      m_arrValues[i] = ParseValue(m_arrTexts[i]);
    } else {
      m_arrValues[i] = value;
    }
  }
  if (count < oldCount) Notify(nullptr, DC_REMOVED, count, count);
  Notify(nullptr, DC_VALUES, 0, count);
  return TRUE;
}

void CDataItem::FormatValue(double value, std::string& text) const {
  text = FormatDataValue(value, m_nDecimals);
}

// ---- raw storage --------------------------------------------------------

void CDataItem::SetCount(int n) {
  MakeDense();
  if (n < 0) n = 0;
  m_arrValues.resize(n, MISSING_VALUE);
  if (m_nType == DT_TEXT) m_arrTexts.resize(n);
}

const std::vector<std::string>& CDataItem::GetTexts() const {
  const_cast<CDataItem*>(this)->MakeDense();
  return m_arrTexts;
}

void CDataItem::AssignValues(std::vector<double> values) {
  MakeDense();
  m_arrValues = std::move(values);
  if (m_nType == DT_TEXT) m_arrTexts.resize(m_arrValues.size());
}

void CDataItem::InsertSlot(int index, double value) {
  MakeDense();
  if (index < 0 || index > GetCount()) throw CInvalidArgException("value index out of range");
  if (m_nType == DT_TEXT) {
    m_arrTexts.resize(m_arrValues.size());
    m_arrTexts.insert(m_arrTexts.begin() + index, std::string());
  }
  m_arrValues.insert(m_arrValues.begin() + index, value);
}

void CDataItem::EraseSlots(int first, int count) {
  MakeDense();
  const int size = GetCount();
  if (first < 0 || first > size || count < 0 || count > size - first)
    throw CInvalidArgException("value range out of range");
  if (m_nType == DT_TEXT) {
    m_arrTexts.resize(m_arrValues.size());
    m_arrTexts.erase(m_arrTexts.begin() + first, m_arrTexts.begin() + first + count);
  }
  m_arrValues.erase(m_arrValues.begin() + first, m_arrValues.begin() + first + count);
}

void CDataItem::FreeStorage() {
  std::vector<double>().swap(m_arrValues);
  std::vector<std::string>().swap(m_arrTexts);
  std::vector<TTextCell>().swap(m_readCells);
  m_nReadCount = 0;
  m_bReadCellsOnly = FALSE;
}

void CDataItem::SetReadCells(std::vector<TTextCell> cells, int count) {
  FreeStorage();
  m_readCells = std::move(cells);
  m_nReadCount = std::max(count, 0);
  m_bReadCellsOnly = TRUE;
}

const CDataItem::TTextCell* CDataItem::FindReadCell(int row) const {
  if (!m_bReadCellsOnly) return nullptr;
  auto it = std::lower_bound(m_readCells.begin(), m_readCells.end(), row,
                             [](const TTextCell& cell, int r) { return cell.row < r; });
  return it != m_readCells.end() && it->row == row ? &*it : nullptr;
}

void CDataItem::MakeReadCellsDense() {
  std::vector<TTextCell> cells;
  cells.swap(m_readCells);
  const int count = m_nReadCount;
  m_bReadCellsOnly = FALSE;
  m_nReadCount = 0;
  m_arrValues.assign(count, MISSING_VALUE);
  m_arrTexts.assign(count, std::string());
  for (TTextCell& cell : cells) {
    m_arrValues[cell.row] = cell.value;
    m_arrTexts[cell.row] = std::move(cell.text);
  }
}

std::size_t CDataItem::GetHeldSlotCount() const {
  return m_bReadCellsOnly ? m_readCells.size() : m_arrValues.size();
}

// ---- type and sensor ------------------------------------------------------

BOOL CDataItem::SetType(int type, BOOL bForce) {
  if (!bForce && type == m_nType) return TRUE;
  ApplyType(type);
  return TRUE;
}

void CDataItem::ApplyType(int type) {
  CDataType* newType = CDataType::GetTypeObject(type);
  if (newType == nullptr) throw CInvalidArgException("value type out of range");
  const int oldType = m_nType;
  if (oldType == DT_TEXT && type != DT_TEXT) MakeDense();  // converted cell by cell

  if (m_pDataType != nullptr) m_pDataType->Detach(this);
  m_pDataType = newType;
  m_pDataType->Attach(this);

  if (type == DT_EXPR || type == DT_TIME || type == DT_SENSOR) {
    m_bPromptInput = FALSE;
    m_bLocked = TRUE;
    if (type == DT_TIME) {
      m_nDecimals = GetTimeColumnDecimals();
      m_dMin = 0.0;
      m_dMax = GetTimeColumnSpan();
      Notify(nullptr, DC_ATTRIBUTES, DA_TIMECOLUMN, 0);
    }
  }

  m_nType = type;

  // A column that had no type yet (just created) holds nothing to convert.
  const bool toText = oldType >= 0 && type == DT_TEXT && oldType != DT_TEXT;
  const bool fromText = oldType == DT_TEXT && type != DT_TEXT;
  const BOOL wasNotifying = EnableNotify(FALSE);
  if (toText) {
    // Present values become their texts; missing ones stay missing.
    m_arrTexts.assign(m_arrValues.size(), std::string());
    for (int i = 0; i < GetCount(); ++i) {
      const double value = m_arrValues[i];
      if (!IsMissingValue(value)) m_pDataType->SetValueAt(this, i, value);
    }
  } else if (fromText) {
    std::vector<std::string> texts;
    texts.swap(m_arrTexts);
    texts.resize(m_arrValues.size());
    for (int i = 0; i < GetCount(); ++i) {
      m_arrValues[i] = MISSING_VALUE;
      if (!texts[i].empty()) m_pDataType->SetTextAt(this, i, texts[i]);
    }
  }
  EnableNotify(wasNotifying);

  NotifyAttributes(DA_TYPECHANGE);
  if (toText || fromText) Notify(nullptr, DC_VALUES, 0, GetCount());
}

void CDataItem::BindSensor(IBoundSensor* pSensor) {
  if (pSensor == m_pSensor) return;
  if (pSensor == nullptr) {
    // Unbinding keeps the column as it is.
    m_pSensor = nullptr;
    return;
  }
  const std::string oldName = GetFullName();
  std::string symbol = pSensor->GetSymbol();
  if (pSensor->GetType() == SENSOR_MULTIPLE && m_pGroup != nullptr) {
    // The kind of sensor used several at once: A, B, C after the symbol.
    const std::string base = symbol;
    for (const char* suffix : {"A", "B", "C"}) {
      if (m_pGroup->MakeUniqueSymbol(this, symbol, nullptr)) break;
      symbol = base + suffix;
    }
  }
  m_strSymbol = symbol;
  m_strDescription = pSensor->GetDescription();
  m_strUnit = pSensor->GetUnit();
  m_bLocked = TRUE;
  m_nDecimals = pSensor->GetDecimals();
  m_dMin = pSensor->GetRangeMin();
  m_dMax = pSensor->GetRangeMax();
  m_pSensor = pSensor;
  m_nExprKind = 0;
  m_strReserved.clear();
  if (m_pGroup != nullptr) TakeUniqueNames();
  CDataTypeExpr::CarryRenames({{this, oldName}});
  NotifyAttributes(DA_ALL);
}

// ---- serialisation -----------------------------------------------------------

void CDataItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The reader refuses decimals outside -1 to 15, yet the setters and a
    // sensor type's range may hand the column any number. Write what the
    // column shows: more than 15 shows 15, below -1 shows automatic.
    const int decimals = m_nDecimals < kMinDecimals ? kMinDecimals
                                                    : std::min(m_nDecimals, kMaxDecimals);
    m_id.Serialize(ar);
    ar << static_cast<std::int32_t>(m_nType) << m_strSymbol << m_strDescription << m_strUnit
       << static_cast<std::int32_t>(m_bLocked) << static_cast<std::int32_t>(decimals)
       << static_cast<std::uint32_t>(m_crColor) << static_cast<std::uint32_t>(m_crBackColor)
       << m_strFontFace << static_cast<std::int32_t>(m_nFontSize)
       << static_cast<std::int32_t>(m_bBold) << static_cast<std::int32_t>(m_nPointStyle)
       << static_cast<std::int32_t>(m_nPointSize) << m_dMax << m_dMin << m_strExpression
       << static_cast<std::int32_t>(m_nExprKind) << m_strReserved
       << static_cast<std::int32_t>(m_nOrigin);
    if (m_pDataType != nullptr) {
      m_pDataType->Serialize(this, ar);
    } else {
      ar.WriteCount(0);
    }
    return;
  }

  std::int32_t type, locked, decimals, fontSize, bold, pointStyle, pointSize, kind;
  std::uint32_t color, backColor;
  m_id.Serialize(ar);
  ar >> type;
  // A column without a value type cannot be used: refuse the file here.
  if (type < 0 || type >= DT_COUNT) AfxThrowArchiveException(CArchiveException::badValue, "value type");
  ar.ReadString(m_strSymbol, kMaxColumnSymbolBytes, "column symbol");
  // The later texts' refusals say whose they are.
  const std::string of = " of column \"" + m_strSymbol + "\"";
  ar.ReadString(m_strDescription, kMaxColumnDescriptionBytes, "description" + of);
  ar.ReadString(m_strUnit, kMaxColumnUnitBytes, "unit" + of);
  ar >> locked >> decimals;
  if (decimals < kMinDecimals || decimals > kMaxDecimals)
    AfxThrowArchiveException(CArchiveException::badValue, "decimals");
  ar >> color >> backColor;
  ar.ReadString(m_strFontFace, kMaxColumnFontFaceBytes, "font face" + of);
  ar >> fontSize >> bold >> pointStyle >> pointSize >> m_dMax >> m_dMin;
  ar.ReadString(m_strExpression, kMaxColumnFormulaBytes, "formula" + of);
  ar >> kind;
  ar.ReadString(m_strReserved, kMaxColumnReservedBytes, "reserved text" + of);
  m_nOrigin = 0;
  if (ar.IsFileVersionAtLeast(kDocVersion4100)) {
    std::int32_t origin;
    ar >> origin;
    m_nOrigin = origin;
  }
  m_bLocked = locked;
  m_nDecimals = decimals;
  // The slots taken at construction go back; the loaded colour and style
  // count as used, so later columns do not repeat them.
  SetColorSlotUsed(m_crColor, FALSE);
  m_crColor = color;
  SetColorSlotUsed(m_crColor, TRUE);
  SetMarkerSlotUsed(m_nPointStyle, FALSE);
  m_nPointStyle = pointStyle;
  SetMarkerSlotUsed(m_nPointStyle, TRUE);
  m_crBackColor = backColor;
  m_nFontSize = fontSize;
  m_bBold = bold;
  m_nPointSize = pointSize;
  m_nExprKind = kind;
  if (IsInterfaceEnglish() && m_strFontFace == kDefaultFontFace) {
    m_strFontFace = kEnglishFontFace;
    m_nFontSize = -11;
  }
  SetType(type, TRUE);
  m_pDataType->Serialize(this, ar);
}
