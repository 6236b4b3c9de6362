#include "data/DataManager.h"

#include <memory>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "data/ColumnIndex.h"
#include "data/DataItem.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "data/ExprParser.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Format.h"

VANTREL_IMPLEMENT_SERIAL(CDataManager, CObject, 1)

namespace {

// An information box through the message service; without a service (no
// window program) the text goes to the log.
void TellUser(UINT stringId) { ShowMessage(stringId, MB_OK | MB_ICONINFORMATION); }

}  // namespace

CDataManager::CDataManager(BOOL bProgramManager) {
  // Groups ask the one manager of the program about names and positions; a
  // manager made for any other purpose (creation by class name) must not
  // take that place.
  if (bProgramManager) SetDataGroupOwner(this);
}

CDataManager::~CDataManager() {
  Empty(FALSE);
  if (GetDataGroupOwner() == this) SetDataGroupOwner(nullptr);
}

void CDataManager::CreateLiveGroup() {
  if (!m_arrGroups.empty()) return;
  m_arrGroups.push_back(std::make_unique<CDataGroupRT>());
}

CDataGroupRT* CDataManager::GetLiveGroup() const {
  if (m_arrGroups.empty()) {
    throw CInvalidArgException("the data manager holds no live group");
  }
  return static_cast<CDataGroupRT*>(m_arrGroups[0].get());
}

CDataGroup* CDataManager::GetGroup(int index) const {
  if (index < 0 || index >= GetGroupCount()) return nullptr;
  return m_arrGroups[index].get();
}

std::vector<CDataGroup*> CDataManager::GetGroups() const {
  std::vector<CDataGroup*> groups;
  groups.reserve(m_arrGroups.size());
  for (const auto& group : m_arrGroups) groups.push_back(group.get());
  return groups;
}

CDataItem* CDataManager::FindItemById(const CDataID* id) const {
  for (const auto& group : m_arrGroups) {
    if (CDataItem* item = group->FindItemById(id)) return item;
  }
  return nullptr;
}

int CDataManager::GetItemCount() const {
  int count = 0;
  for (const auto& group : m_arrGroups) count += group->GetItemCount();
  return count;
}

CDataGroup* CDataManager::FindGroup(const std::string& name) const {
  for (auto it = m_arrGroups.rbegin(); it != m_arrGroups.rend(); ++it) {
    if ((*it)->GetName() == name) return it->get();
  }
  return nullptr;
}

BOOL CDataManager::HoldsItem(const CDataItem* item) const {
  if (item == nullptr) return FALSE;
  if (m_pColumnIndex != nullptr) return m_pColumnIndex->Holds(item);
  for (const auto& group : m_arrGroups) {
    const int index = group->GetItemIndex(item);
    CountColumnVisits(index >= 0 ? index + 1 : group->GetItemCount());
    if (index >= 0) return TRUE;
  }
  return FALSE;
}

CDataItem* CDataManager::FindItemByVarName(const std::string& name) const {
  CDataItem* item = CExprParser::ItemFromVarName(name);
  return HoldsItem(item) ? item : nullptr;
}

BOOL CDataManager::CheckGroupName(const std::string& name,
                                  std::string* proposal) {
  std::string trimmed = TrimText(name);
  if (!trimmed.empty() && FindGroup(trimmed) == nullptr) return TRUE;
  if (trimmed.empty()) trimmed = LoadStr(IDS_NEW_GROUP);
  if (proposal != nullptr) {
    std::string candidate = trimmed;
    do {
      candidate = IncrementNameSuffix(candidate);
    } while (FindGroup(candidate) != nullptr);
    *proposal = candidate;
  }
  return FALSE;
}

int CDataManager::GetGroupIndex(const CDataGroup* group) const {
  for (int i = 0; i < GetGroupCount(); ++i) {
    if (m_arrGroups[i].get() == group) return i;
  }
  return -1;
}

BOOL CDataManager::AddHistoryGroup(INT_PTR hint) {
  if (GetGroupCount() >= MAX_GROUPS) {
    TellUser(IDS_TOO_MANY_GROUPS);
    return FALSE;
  }
  CDataGroupRT* live = GetLiveGroup();
  auto group = std::make_unique<CDataGroup>();
  // The number is the count of groups before the new one; after a history
  // group was deleted that name may be taken, and the next free number is
  // used instead of leaving the group unnamed.
  const std::string format = LoadStr(IDS_HISTORY_GROUP);
  BOOL named = FALSE;
  for (int n = GetGroupCount(); !named && n <= GetGroupCount() + MAX_GROUPS; ++n) {
    named = group->SetName(FormatString(format.c_str(), n));
  }
  if (!named) {
    // Only a translated text without a number can get here.
    std::string proposal;
    CheckGroupName(FormatString(format.c_str(), GetGroupCount()), &proposal);
    group->SetName(proposal);
  }
  CDataGroup* added = group.get();
  m_arrGroups.push_back(std::move(group));
  SetModifiedFlag(TRUE);
  live->CopyTo(added, hint);
  // The copy moved the recording's time and sensor values out of the live
  // group; the values typed by hand at its records go with them, or the
  // next recording would pair its rows with the kept run's typed values.
  live->ClearHandEnteredData();
  SetModifiedFlag(TRUE);
  return TRUE;
}

void CDataManager::CompileGroupFormulas(CDataGroup* group) {
  // The copied columns are all in place and none is added, removed or
  // renamed while they compile: one index serves every lookup.
  const CColumnIndex index(GetGroups());
  struct TIndexScope {
    const CColumnIndex*& m_pIndex;
    const CColumnIndex* m_pOuter;
    ~TIndexScope() { m_pIndex = m_pOuter; }
  } scope{m_pColumnIndex, m_pColumnIndex};
  m_pColumnIndex = &index;
  CompileFormulasOf({group});
}

void CDataManager::DeleteGroupAt(int index) {
  if (index < 0 || index >= GetGroupCount()) {
    throw CInvalidArgException("data group index out of range");
  }
  // Element 0 stays the live group while a document is open (acquisition
  // records into it); RemoveAll empties the manager.
  if (index == 0) throw CInvalidArgException("the live group is not deleted");
  CDataGroup* group = m_arrGroups[index].get();
  // Each removal looks the last column up again: formula columns of this
  // group built on a removed column remove themselves during its notice.
  group->RemoveAll(TRUE);
  // Formula columns elsewhere may have gone too; find the group again.
  int at = GetGroupIndex(group);
  if (at >= 0) {
    std::unique_ptr<CDataGroup> removed = std::move(m_arrGroups[at]);
    m_arrGroups.erase(m_arrGroups.begin() + at);
  }
  SetModifiedFlag(TRUE);
}

void CDataManager::DeleteGroup(CDataGroup* group) {
  int index = GetGroupIndex(group);
  if (index >= 0) DeleteGroupAt(index);
}

void CDataManager::RemoveAll() { Empty(TRUE); }

void CDataManager::Empty(BOOL bMarkModified) {
  BOOL hadItems = FALSE;
  for (const auto& group : m_arrGroups) {
    for (CDataItem* item : group->GetItems()) {
      item->RemoveAllObservers();
      hadItems = TRUE;
    }
  }
  if (hadItems && bMarkModified) SetModifiedFlag(TRUE);
  std::vector<std::unique_ptr<CDataGroup>> groups;
  groups.swap(m_arrGroups);
  groups.clear();
}

void CDataManager::CompileFormulas() {
  // No column is added, removed or renamed while the formulas compile, so
  // one index serves every lookup of them.
  const std::vector<CDataGroup*> groups = GetGroups();
  const CColumnIndex index(groups);
  struct TIndexScope {
    const CColumnIndex*& m_pIndex;
    ~TIndexScope() { m_pIndex = nullptr; }
  } scope{m_pColumnIndex};
  m_pColumnIndex = &index;
  CompileFormulasOf(groups);
}

void CDataManager::CompileFormulasOf(const std::vector<CDataGroup*>& groups) {
  CDataTypeExpr::CDeferredValues values;
  for (CDataGroup* group : groups) {
    for (int i = 0; i < group->GetItemCount(); ++i) {
      CDataItem* item = group->GetItem(i);
      if (item->GetType() != DT_EXPR) continue;
      std::string error;
      if (!item->GetDataType()->SetExpression(item, item->GetExpression(), &error)) WriteFormulaLog(error);
    }
  }
  values.Compute();
}

void CDataManager::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_arrGroups.size());
    for (const auto& group : m_arrGroups) ar.WriteObject(group.get());
    return;
  }

  if (!m_arrGroups.empty()) Empty(TRUE);
  std::int32_t count = 0;
  ar >> count;
  if (count < 1 || count > MAX_GROUPS) {
    AfxThrowArchiveException(CArchiveException::badValue,
                             FormatString("data group count %d", count));
  }
  // Groups read so far are not yet the manager's: a failure part-way leaves
  // the manager empty and frees what was read.
  std::vector<std::unique_ptr<CDataGroup>> loaded;
  for (std::int32_t i = 0; i < count; ++i) {
    CDataGroup* group = ReadObjectAs<CDataGroup>(ar);
    if (group == nullptr) {
      AfxThrowArchiveException(CArchiveException::badValue,
                               "null object where a data group must be");
    }
    loaded.emplace_back(group);
    // Element 0 is the live group and every other one a history group: a
    // second live group would take the live group's names and lose its
    // formulas' sources.
    if (i == 0 && group->GetRuntimeClass() != RUNTIME_CLASS(CDataGroupRT)) {
      AfxThrowArchiveException(CArchiveException::badClass,
                               "the first data group is not the live group");
    }
    if (i > 0 && group->GetRuntimeClass() != RUNTIME_CLASS(CDataGroup)) {
      AfxThrowArchiveException(CArchiveException::badClass,
                               FormatString("data group %d is not a history group", i));
    }
  }
  for (auto& group : loaded) m_arrGroups.push_back(std::move(group));
  // Formula sources are references to columns, not saved: compile every
  // formula again now that all loaded columns are in place.
  CompileFormulas();
}
