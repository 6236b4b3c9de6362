// Value type 1: free text for display. The texts sit in the column's text
// cells, one per value slot.
#pragma once
#include "data/DataType.h"

class CDataTypeText : public CDataType {
 public:
  // The shared object (of the value-type table of CDataType::GetTypeObject).
  static CDataTypeText* GetInstance();

  void CopyValues(CDataItem* from, CDataItem* to) override;
  void GetText(CDataItem* item, int index, std::string& text) override;
  double GetValue(CDataItem* item, int index) override;
  void InsertText(CDataItem* item, int index, const std::string& text) override;
  void InsertValue(CDataItem* item, int index, double value) override;
  void SetTextAt(CDataItem* item, int index, const std::string& text) override;
  void SetValueAt(CDataItem* item, int index, double value) override;
  // Index and text pairs of the non-empty cells, ended by -1.
  void Serialize(CDataItem* item, CArchive& ar) override;

 private:
  static void StoreCell(CDataItem* item, int index, const std::string& text);
};
