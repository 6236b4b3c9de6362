// One data column: a named series of values with display attributes, an
// identity, an owning group, an optional bound sensor and, for formula
// columns, a formula. What depends on the value type (storage, conversion,
// copying, saving, reactions) is delegated to the shared CDataType object.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "data/DataID.h"
#include "data/DataSubject.h"
#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/Sync.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CDataGroup;
class CDataItem;
class CDataType;
class CExprParser;
class IBoundSensor;

// The missing-value marker (bits 0x7FE1CCF385EBC8A0).
constexpr double MISSING_VALUE = 1e308;
// Highest index a value write accepts; also the row limit of acquisition.
constexpr int MAX_DATA_COUNT = 40000;
// The symbol a column gets when none is given.
constexpr char kDefaultItemSymbol[] = "col";

// Value type codes.
enum {
  DT_NUMBER = 0,
  DT_TEXT = 1,
  DT_EXPR = 2,
  DT_TIME = 3,
  DT_SENSOR = 4,
  DT_COUNT = 5,
};

// |a| * 1e-10 > |a - b|: the tolerance comes from the first argument, so 0
// equals nothing, not even 0.
BOOL IsEqualValue(double a, double b);
// TRUE when the value is the missing marker (IsEqualValue(x, 1e308)).
inline BOOL IsMissingValue(double x) { return IsEqualValue(x, MISSING_VALUE); }
// Text to value: empty gives 1e308; otherwise the longest leading decimal
// number (blanks, sign, digits, point, exponent) is converted; a non-zero
// result is taken; zero only when the text begins with "0", else 1e308.
// Hex, "inf", "nan" and a decimal comma are not numbers here.
double ParseValue(const std::string& text);
// Value to text as a column with `decimals` shows it: empty for a value not
// below 1e308; -1 (automatic) as a standard stream writes a double; N fixed
// decimals otherwise.
std::string FormatDataValue(double value, int decimals);

// One column a formula uses. The cell comes from the memory pool and is
// owned by the entry; the source column is not owned.
struct TExprSource {
  std::string name;            // the engine's variable name ("@" form)
  double* cell = nullptr;      // the variable's value cell
  CDataItem* source = nullptr; // the column
};

class CDataItem : public CModifiedNotifier,
                  public CObject,
                  public CDataSubject,
                  public CDataObserver {
  VANTREL_DECLARE_SERIAL(CDataItem)

 public:
  // With a group: unique symbol and description in that group and the type
  // set (as SetType forced). Without one (creation by class name) the type
  // stays -1 until Serialize sets it. Does not add itself to the group.
  explicit CDataItem(CDataGroup* pGroup = nullptr, int nType = DT_NUMBER);
  ~CDataItem() override;
  CDataItem(const CDataItem&) = delete;
  CDataItem& operator=(const CDataItem&) = delete;

  // TRUE when the expression kind is above 0 (a derivative).
  virtual BOOL IsDerivative() { return m_nExprKind > 0; }

  void Serialize(CArchive& ar) override;

  // Every code but DC_APPEND marks the document modified first; the
  // broadcast happens only while notifications are on.
  void Notify(CDataObserver* except, int code, INT_PTR param1, int param2) override;
  // Hands the event to the value type.
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;
  BOOL IsViewObserver() override { return FALSE; }
  // The column's own observer (excluded from its setters' broadcasts).
  CDataObserver* GetObserver() { return this; }

  // Names and identity.
  std::string GetFullName() const;  // symbol, or "group:symbol" outside the live group
  std::string GetCaption() const;   // symbol, then "(unit) " when there is a unit
  CDataItem* GetTimeItem() const;   // the group's time column, else its first column
  int GetSensorType() const;        // the bound sensor's type code, 0 without
  std::string GetExpression() const { return m_strExpression; }

  int GetType() const { return m_nType; }
  CDataType* GetDataType() const { return m_pDataType; }
  int GetOrigin() const { return m_nOrigin; }
  void SetOrigin(int origin) { m_nOrigin = origin; }
  const std::string& GetSymbol() const { return m_strSymbol; }
  const std::string& GetDescription() const { return m_strDescription; }
  const std::string& GetUnit() const { return m_strUnit; }
  BOOL IsLocked() const { return m_bLocked; }
  BOOL IsPromptInput() const { return m_bPromptInput; }
  int GetDecimals() const { return m_nDecimals; }
  COLORREF GetColor() const { return m_crColor; }
  COLORREF GetBackColor() const { return m_crBackColor; }
  const std::string& GetFontFace() const { return m_strFontFace; }
  int GetFontSize() const { return m_nFontSize; }
  BOOL IsBold() const { return m_bBold; }
  int GetPointStyle() const { return m_nPointStyle; }
  int GetPointSize() const { return m_nPointSize; }
  const std::string& GetReserved() const { return m_strReserved; }
  double GetMin() const { return m_dMin; }
  double GetMax() const { return m_dMax; }
  CDataID* GetID() { return &m_id; }
  const CDataID* GetID() const { return &m_id; }
  CDataGroup* GetGroup() const { return m_pGroup; }
  void SetGroup(CDataGroup* pGroup) { m_pGroup = pGroup; }
  IBoundSensor* GetSensor() const { return m_pSensor; }
  int GetExprKind() const { return m_nExprKind; }

  // Attribute setters: nothing when unchanged; otherwise store and broadcast
  // DC_ATTRIBUTES with the mask, excluding the column's own observer.
  // SetSymbol returns FALSE (changing nothing) for a name taken in the group
  // unless bAutoRename takes the proposed free variant.
  BOOL SetSymbol(const std::string& name, BOOL bAutoRename);
  void SetDescription(const std::string& text);
  void SetUnit(const std::string& unit);
  void SetLocked(BOOL bLocked);
  void SetPromptInput(BOOL bPrompt);
  void SetDecimals(int decimals);
  void SetColor(COLORREF color);
  void SetBackColor(COLORREF color);
  void SetFont(const std::string& face, int size, BOOL bBold);
  void SetPointStyle(int style, int size);
  void SetValueRange(double min, double max);  // mask DA_RANGE

  // Values, through the value type.
  double GetValue(int index);
  void SetValue(int index, double value);
  void GetText(int index, std::string& text);
  // The latest acquired reading (an atomic, see m_dCurrentValue).
  void SetCurrentValue(double value) { m_dCurrentValue.store(value, std::memory_order_release); }
  double ReadCurrentValue() const { return m_dCurrentValue.load(std::memory_order_acquire); }
  // Grows by one and broadcasts DC_APPEND (no modified mark). Acquisition
  // worker, under theDataLock.
  void AppendValue(double value);
  // Scans first..last (last < 0 or beyond the end: the last index), skipping
  // values not below 1e308; FALSE when none was found.
  BOOL GetMinMax(double& min, double& max, int first = 0, int last = -1) const;
  // Leading values before the first missing one.
  int GetValidCount() const;
  // Mode 0 sequence start, start+step, ... up to endOrCount; mode 1 constant
  // start, endOrCount times. 1 to 40000 values. Other modes change nothing
  // and return FALSE.
  BOOL FillValues(int mode, double start, double endOrCount, double step);
  // The value as this column shows it (its decimals).
  void FormatValue(double value, std::string& text) const;

  // Type and sensor.
  BOOL SetType(int type, BOOL bForce = FALSE);
  void BindSensor(IBoundSensor* pSensor);

  // Raw storage, for the value types and formula columns. The text cells
  // are kept aligned with the value slots of a text column.
  int GetCount() const {
    return m_bReadCellsOnly ? m_nReadCount : static_cast<int>(m_arrValues.size());
  }
  // Exactly n slots; new ones missing (and empty text cells).
  void SetCount(int n);
  void InsertSlot(int index, double value);
  void EraseSlots(int first, int count);
  void FreeStorage();

  // A text column read from a file holds only the cells it read: a cell at
  // row 40000 must not make it hold 40001 slots. Its rows without a cell are
  // empty texts and missing values. The first operation that needs a slot
  // per row (an edit, an insertion, a type change) makes them (MakeDense).
  struct TTextCell {
    int row;
    std::string text;
    double value;  // ParseValue(text)
  };
  // Replaces the storage of an empty text column by these cells (in row
  // order, rows 0 to count - 1, no empty text) and the count.
  void SetReadCells(std::vector<TTextCell> cells, int count);
  BOOL HoldsReadCellsOnly() const { return m_bReadCellsOnly; }
  const std::vector<TTextCell>& GetReadCells() const { return m_readCells; }
  // The read cell of a row; null when the row has none or the column holds
  // a slot per row.
  const TTextCell* FindReadCell(int row) const;
  void MakeDense() {
    if (m_bReadCellsOnly) MakeReadCellsDense();
  }
  // Value slots (a text column's with their text cells) held in memory.
  std::size_t GetHeldSlotCount() const;

  BOOL IsNotifyEnabled() const { return m_bNotify; }
  // Returns the previous state.
  BOOL EnableNotify(BOOL bEnable);

  // Raw storage read and written as a whole, without notification: the
  // values, a text column's text cells, a formula column's sources and
  // parser. A text column holding only the cells it read gets its slots
  // when its values or texts are asked for as a whole.
  // (No column object is ever defined const: the slots are made in place.)
  const std::vector<double>& GetValues() const {
    const_cast<CDataItem*>(this)->MakeDense();
    return m_arrValues;
  }
  // The values, in place of the present ones (a text column's cells follow
  // the count, empty).
  void AssignValues(std::vector<double> values);
  const std::vector<std::string>& GetTexts() const;
  const std::vector<TExprSource>& GetSources() const { return m_arrSources; }
  CExprParser* GetParser() const { return m_pParser.get(); }

 private:
  // MakeDense's work when the column holds only the cells it read.
  void MakeReadCellsDense();

  // The value types work on the fields directly: what a column stores and
  // how it reacts is theirs.
  friend class CDataType;
  friend class CDataTypeNumber;
  friend class CDataTypeText;
  friend class CDataTypeExpr;
  friend class CDataTypeTime;
  friend class CDataTypeSensor;
  // Tests build states that only loading makes (saved-only fields).
  friend struct TDataItemTestAccess;

  void NotifyAttributes(int mask);
  void TakeUniqueNames();
  void ApplyType(int type);

  int m_nType = -1;
  int m_nOrigin = 0;           // 3: a formula column the application made for a sensor
  std::string m_strSymbol;
  std::string m_strDescription;
  std::string m_strUnit;
  BOOL m_bLocked = FALSE;
  BOOL m_bPromptInput = FALSE; // not saved
  int m_nDecimals = -1;
  COLORREF m_crColor = 0;
  COLORREF m_crBackColor = 0xFFFFFF;
  std::string m_strFontFace;
  int m_nFontSize = 12;
  BOOL m_bBold = TRUE;
  int m_nPointStyle = 2;
  int m_nPointSize = 5;
  std::string m_strReserved;   // saved and loaded only
  std::vector<double> m_arrValues;
  // Text columns: one cell per value slot (empty text for a missing or
  // empty cell); the value slot holds ParseValue of the cell. Empty for
  // every other type.
  std::vector<std::string> m_arrTexts;
  // A text column read from a file, until it needs a slot per row: the
  // cells read, in row order, and its count (see SetReadCells).
  std::vector<TTextCell> m_readCells;
  int m_nReadCount = 0;
  BOOL m_bReadCellsOnly = FALSE;
  CDataID m_id{TRUE};
  CDataGroup* m_pGroup = nullptr;  // not owned
  double m_dMin = 0.0;
  double m_dMax = 100.0;
  IBoundSensor* m_pSensor = nullptr;    // not owned
  std::string m_strExpression;
  std::unique_ptr<CExprParser> m_pParser;   // formula columns only
  std::vector<TExprSource> m_arrSources;     // formula columns only
  int m_nExprKind = 0;         // 0 formula, 1 first derivative
  BOOL m_bNotify = TRUE;
  CDataType* m_pDataType = nullptr;
  // Written by the acquisition worker at every sample, read by the windows:
  // one double, so an atomic rather than a lock per sample.
  std::atomic<double> m_dCurrentValue{MISSING_VALUE};
};
