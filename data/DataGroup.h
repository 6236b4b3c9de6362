// Data groups: a named, time-stamped list of data columns that the group
// owns. The live group (CDataGroupRT, "当前") receives acquisition and starts
// with the columns "X" and "Y"; history groups are copies of it.
#pragma once
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CDataGroup;
class CDataID;
class CDataItem;

// What a group asks of the holder of all groups (the data manager): whether
// a group name is acceptable, and a group's position. The holder registers
// itself with SetDataGroupOwner; without one every name that is not blank
// is acceptable and groups have no position.
class IDataGroupOwner {
 public:
  virtual ~IDataGroupOwner() = default;
  // TRUE for a name that is not blank and no group has; otherwise FALSE,
  // with a free variant in *proposal when wanted.
  virtual BOOL CheckGroupName(const std::string& name, std::string* proposal) = 0;
  // The group's index in the holder's list, -1 when not held.
  virtual int GetGroupIndex(const CDataGroup* group) const = 0;
};
void SetDataGroupOwner(IDataGroupOwner* owner);
IDataGroupOwner* GetDataGroupOwner();
// Names compared or looked up by MakeUniqueSymbol and MakeUniqueDescription
// since the program started: the cost of finding free names, for tests.
long long GetNameProbeCount();

// The index of a column in an array of columns, -1 when absent.
int FindItemInArray(const std::vector<CDataItem*>& items, const CDataItem* item);

class CDataGroup : public CModifiedNotifier, public CObject {
  VANTREL_DECLARE_SERIAL(CDataGroup)

 public:
  CDataGroup();
  // Deletes every column, from the last down, without notification.
  ~CDataGroup() override;
  CDataGroup(const CDataGroup&) = delete;
  CDataGroup& operator=(const CDataGroup&) = delete;

  // Takes the column, appends it, marks modified, tells the application
  // (IDocumentSide::OnColumnAdded) and returns the index. The caller has
  // set the column's group.
  virtual int AddItem(std::unique_ptr<CDataItem> item, INT_PTR hint = 0);
  // With bNotify the column first broadcasts DC_ITEMREMOVED (formula columns
  // built on it remove themselves); then it is taken out and deleted. An
  // index outside raises CInvalidArgException before anything happens.
  virtual void RemoveItemAt(int index, BOOL bNotify);
  // Copies every column into target (sensor columns as numbers), then
  // compiles the copied formula columns; failures go to the log.
  virtual void CopyTo(CDataGroup* target, INT_PTR hint = 0);

  void Serialize(CArchive& ar) override;

  int InsertItem(int index, std::unique_ptr<CDataItem> item);
  void RemoveItem(CDataItem* item, BOOL bNotify);
  // As RemoveItem, but the column is handed to the caller instead of being
  // deleted (null when the notice removed it already): a column another
  // thread may still be writing is deleted later.
  std::unique_ptr<CDataItem> TakeItem(CDataItem* item, BOOL bNotify);
  // From the last column down, looking the last one up again after each
  // removal (dependent formula columns may go with a column).
  void RemoveAll(BOOL bNotify);

  int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
  CDataItem* GetItem(int index) const;
  int GetItemIndex(const CDataItem* item) const;
  // The columns in order (the group keeps them).
  std::vector<CDataItem*> GetItems() const;
  CDataItem* FindItemBySymbol(const std::string& symbol) const;
  CDataItem* FindItemByDescription(const std::string& description) const;
  CDataItem* FindItemById(const CDataID* id) const;
  int CountItemsOfType(int type) const;
  CDataItem* FindLastItemOfType(int type) const;
  CDataItem* GetTimeItem() const;  // the first time column

  // Position in the data manager, -1 when not held.
  int GetIndex() const;
  const std::string& GetName() const { return m_strName; }
  // FALSE for a name the data manager refuses (blank or taken).
  BOOL SetName(const std::string& name);
  std::int64_t GetCreated() const { return m_tCreated; }
  // The live group answers TRUE.
  BOOL IsLiveGroup() const;

  // TRUE when the trimmed name is free in this group (or only `item` has
  // it); otherwise FALSE with a free variant ("col_1") in *proposal.
  BOOL MakeUniqueSymbol(const CDataItem* item, const std::string& name,
                        std::string* proposal) const;
  BOOL MakeUniqueDescription(const CDataItem* item, const std::string& name,
                             std::string* proposal) const;

  // Two number columns "X"/"x" and "Y"/"y" in an empty group; bAnnounce
  // inserts them as InsertItem does, otherwise they are placed directly.
  void CreateDefaultItems(BOOL bAnnounce);
  CDataItem* GetDefaultYItem() const;
  BOOL GetDefaultXYItems(CDataItem*& x, CDataItem*& y) const;
  BOOL IsEmpty() const;          // no column holds a value
  BOOL HasSampledData() const;
  void ClearSampledData();       // time, sensor and origin-marked columns
  // The rows the sampled columns (time, sensor, origin-marked) hold.
  int GetSampledRowCount() const;
  // The hand-entered columns: number and text columns marked to be asked
  // for at each manual record. Their values belong to the recording's rows.
  void ClearHandEnteredData();
  // A recording's data cleared: the sampled data and, when there were any,
  // the values typed beside them (values typed before any row was recorded
  // wait for the rows of the next recording).
  void ClearRecordedData();

  std::string m_strName;
  std::int64_t m_tCreated = 0;   // seconds since 1970-01-01 UTC

 protected:
  void ReadItems(CArchive& ar);

 private:
  std::vector<std::unique_ptr<CDataItem>> m_arrItems;

  // The column at `index` out of the array, after its removal notice when
  // `bNotify` (null when the notice removed it already). The modified flag
  // is the caller's.
  std::unique_ptr<CDataItem> DetachItemAt(int index, BOOL bNotify);

  BOOL MakeUniqueName(const CDataItem* item, const std::string& name, std::string* proposal,
                      bool bSymbol) const;
};

// The live group: named "当前", created with its default columns.
class CDataGroupRT : public CDataGroup {
  VANTREL_DECLARE_SERIAL(CDataGroupRT)

 public:
  CDataGroupRT();
  // Loading into a non-empty group first removes its columns with
  // notification.
  void Serialize(CArchive& ar) override;
};
