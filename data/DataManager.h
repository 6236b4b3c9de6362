// The data manager: every data group of the open experiment. Element 0 is
// the live group (CDataGroupRT), into which acquisition records; elements 1
// and up are history groups, copies of the live group taken when collected
// data are saved. At most 20 groups. It saves and loads the data part of
// the experiment document and finds columns by identity.
//
// There is one object, theDataManager (a global object, built before the
// application). GUI thread only: saving, deleting and loading happen while
// no acquisition runs.
#pragma once
#include <string>
#include <memory>
#include <vector>

#include "data/DataGroup.h"
#include "base/ModifiedNotifier.h"
#include "platform/afx/Object.h"
#include "platform/afx/WinTypes.h"

class CArchive;
class CColumnIndex;
class CDataID;
class CDataItem;

class CDataManager : public CModifiedNotifier,
                     public CObject,
                     public IDataGroupOwner {
  VANTREL_DECLARE_SERIAL(CDataManager)

 public:
  static constexpr int MAX_GROUPS = 20;

  // The program's manager (theDataManager) is the one its groups ask about
  // names and positions.
  explicit CDataManager(BOOL bProgramManager = FALSE);
  // Empties the manager as RemoveAll does (without marking a document:
  // there is none left at exit).
  ~CDataManager() override;
  CDataManager(const CDataManager&) = delete;
  CDataManager& operator=(const CDataManager&) = delete;

  // The data part: the group count, then each group as an object of class
  // "CDataGroupRT" (element 0) or "CDataGroup". Loading refuses, with the
  // archive error, a count of 0 or above 20, a first group that is not the
  // live group and a null group, and leaves the manager empty then; after
  // a load every formula column is compiled again from its text.
  void Serialize(CArchive& ar) override;

  // A live group with its default columns, when the manager is empty.
  void CreateLiveGroup();
  // Element 0; an empty manager raises CInvalidArgException.
  CDataGroupRT* GetLiveGroup() const;

  int GetGroupCount() const { return static_cast<int>(m_arrGroups.size()); }
  // Null outside.
  CDataGroup* GetGroup(int index) const;
  // The groups in order (the manager keeps them).
  std::vector<CDataGroup*> GetGroups() const;

  // The first column, searching the groups in order, with that identity.
  CDataItem* FindItemById(const CDataID* id) const;
  // The number of columns in all groups.
  int GetItemCount() const;
  // The group with exactly this name, searching from the last group.
  CDataGroup* FindGroup(const std::string& name) const;
  // TRUE when a group of the manager holds the column. Compares addresses
  // only, so it may be asked about a column already deleted.
  BOOL HoldsItem(const CDataItem* item) const;
  // The column a formula variable name ("@" form) stands for, when a group
  // of the manager holds it; null otherwise.
  CDataItem* FindItemByVarName(const std::string& name) const;
  // The index HoldsItem and the formula names go through while the loaded
  // formulas compile (CompileFormulas); null otherwise.
  const CColumnIndex* GetColumnIndex() const { return m_pColumnIndex; }

  // Trims blanks; a non-empty name that no group has is acceptable.
  // Otherwise (an empty name stands for string 418 "新数据组") a free
  // variant goes to *proposal when wanted, and the answer is FALSE.
  BOOL CheckGroupName(const std::string& name, std::string* proposal) override;
  int GetGroupIndex(const CDataGroup* group) const override;

  // Saves the live group as a new history group "历史n" (n the number of
  // groups before it; when that name is taken, the next free number). With
  // 20 groups already, tells the user (string 416) and returns FALSE.
  BOOL AddHistoryGroup(INT_PTR hint);
  // Compiles the group's formula columns again from their texts as
  // CompileFormulas does: the names found through one index of the groups,
  // each column computed once after the columns it reads. For a group whose
  // columns were just copied in; failures go to the log.
  void CompileGroupFormulas(CDataGroup* group);

  // Removes every column of the group with notification (windows and
  // dependent formula columns react), then deletes the group. An index
  // outside, or 0 (the live group), raises CInvalidArgException.
  void DeleteGroupAt(int index);
  // Nothing for a group not in the list.
  void DeleteGroup(CDataGroup* group);

  // Every column forgets its observers, the list is emptied and then the
  // groups are deleted, so no formula column dropping its sources meets a
  // deleted column in the list.
  void RemoveAll();

  // Compiles every formula column of every group again from its text, in
  // group order; failures go to the log and leave the column with its
  // values. The values of the compiled ones are computed once each, after
  // the columns they read.
  void CompileFormulas();

 private:
  void Empty(BOOL bMarkModified);
  // Compiles the formula columns of the groups in list order, then computes
  // each compiled one once after the columns it reads; failures go to the
  // log. The caller sets the index the names are found through.
  void CompileFormulasOf(const std::vector<CDataGroup*>& groups);

  std::vector<std::unique_ptr<CDataGroup>> m_arrGroups;
  const CColumnIndex* m_pColumnIndex = nullptr;
};

extern CDataManager theDataManager;
