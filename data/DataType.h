// The value type of a data column: how its values are stored, read,
// written, converted, copied, saved, and how the column reacts to events.
// One object per type is shared by all columns of that type. The base class
// holds the behaviour of the plain-number types (number, time, sensor and,
// unless it says otherwise, expression); the text type overrides it.
//
// Every event these operations broadcast goes through the column's subject
// with no excluded observer.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CArchive;
class CDataItem;
class CDataSubject;

class CDataType {
 public:
  CDataType() = default;
  CDataType(const CDataType&) = delete;
  CDataType& operator=(const CDataType&) = delete;
  virtual ~CDataType() = default;

  // The shared object of a type code (0 to 4), null for any other code.
  static CDataType* GetTypeObject(int code);
  // String-table number of the type's name (406, 407, 395, 408, 409); 0 outside.
  static UINT GetNameId(int code);

  // Events and commands reaching the column's own observer.
  virtual void OnSourceChanged(CDataItem* item, CDataSubject* source, int code,
                               INT_PTR param1, int param2);
  virtual BOOL IsEditable(CDataItem* item) { return TRUE; }
  // Attributes and values into a column of another group (history copies).
  virtual void CopyValues(CDataItem* from, CDataItem* to);
  virtual BOOL IsSampled(CDataItem* item) { return FALSE; }
  virtual BOOL SetExpression(CDataItem* item, const std::string& text, std::string* error) {
    return FALSE;
  }
  virtual void GetText(CDataItem* item, int index, std::string& text);
  virtual double GetValue(CDataItem* item, int index);
  virtual double GetCurrentValue(CDataItem* item);
  virtual void InsertText(CDataItem* item, int index, const std::string& text);
  virtual void InsertValue(CDataItem* item, int index, double value);
  virtual void SetTextAt(CDataItem* item, int index, const std::string& text);
  virtual void SetValueAt(CDataItem* item, int index, double value);
  // A negative count, or one past the end, is cut to the end; a first below
  // 0 or beyond the count raises CInvalidArgException.
  virtual void DeleteValues(CDataItem* item, int first, int count);
  virtual void ClearValues(CDataItem* item);
  virtual void Serialize(CDataItem* item, CArchive& ar);
  virtual void Attach(CDataItem* item) { ++m_nAttachCount; }
  virtual void Detach(CDataItem* item) { --m_nAttachCount; }
  // Frees the column's values (the destructor's call); sends nothing.
  virtual void Release(CDataItem* item);

  int GetAttachCount() const { return m_nAttachCount; }

 protected:
  // DC_SETCURRENT: store at the application's current record row.
  void StoreAtCurrentRow(CDataItem* item, INT_PTR param1, int param2);
  // The attributes and values the plain-number types copy; the copy ends
  // unlocked.
  void CopyNumberValues(CDataItem* from, CDataItem* to);
  // Locked flag, range, decimals, point style, symbol, unit and description;
  // the target's origin becomes 0.
  static void CopyAttributes(CDataItem* from, CDataItem* to);

  int m_nAttachCount = 0;
};

// Deletes the five shared type objects (application exit, after every
// column is gone).
void FreeDataTypeInstances();
