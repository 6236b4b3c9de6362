#include "data/DataGroup.h"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"
#include "data/DocumentSide.h"
#include "data/ExprParser.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/TextFileReader.h"

VANTREL_IMPLEMENT_SERIAL(CDataGroup, CObject, 1)
VANTREL_IMPLEMENT_SERIAL(CDataGroupRT, CDataGroup, 1)

namespace {

IDataGroupOwner* g_pGroupOwner = nullptr;

// The least a column takes in a file: its object tag and its identity.
constexpr std::size_t kMinColumnBytes = 2 + 16;

// The longest group name a file may carry, in stored bytes. The group's
// dialog takes a name of any length, and the program names groups from its
// texts (string-file lines) with a number or a suffix after them: a
// megabyte is far beyond any name a user gives a group, and a longer
// length is damage, refused before anything is made for it.
constexpr std::size_t kMaxGroupNameBytes = std::size_t{1} << 20;
static_assert(kMaxGroupNameBytes >= kStringFileLimits.nMaxLine + 64);

long long g_nNameProbes = 0;

// The names of the columns of a group that a copy is filling. Every new
// column of the copy first takes a free default name ("col_5"), which the
// copied names then replace; without the cache each such name would gather
// the group's names again and walk the suffixes from "_1". While the copy
// runs names are only added, so a suffix found free for a name is where the
// next walk for that name starts.
struct TNameCache {
  const CDataGroup* group = nullptr;
  std::unordered_set<const CDataItem*> items;  // the columns it covers
  std::unordered_multiset<std::string> names[2];          // descriptions, symbols
  std::unordered_map<std::string, std::string> cursor[2];  // name -> last proposal

  void Add(const CDataItem* item) {
    items.insert(item);
    names[0].insert(item->GetDescription());
    names[1].insert(item->GetSymbol());
    g_nNameProbes += 2;
  }
};

TNameCache* g_pNameCache = nullptr;

// Puts a cache over the group for the life of the object.
class CNameCacheScope {
 public:
  explicit CNameCacheScope(const CDataGroup* group) {
    if (g_pNameCache != nullptr) return;  // a copy within a copy keeps the outer one
    m_cache.group = group;
    for (int i = 0; i < group->GetItemCount(); ++i) m_cache.Add(group->GetItem(i));
    g_pNameCache = &m_cache;
  }
  ~CNameCacheScope() {
    if (g_pNameCache == &m_cache) g_pNameCache = nullptr;
  }
  CNameCacheScope(const CNameCacheScope&) = delete;
  CNameCacheScope& operator=(const CNameCacheScope&) = delete;
  void Add(const CDataItem* item) {
    if (g_pNameCache == &m_cache) m_cache.Add(item);
  }

 private:
  TNameCache m_cache;
};

}  // namespace

void SetDataGroupOwner(IDataGroupOwner* owner) { g_pGroupOwner = owner; }
IDataGroupOwner* GetDataGroupOwner() { return g_pGroupOwner; }
long long GetNameProbeCount() { return g_nNameProbes; }

int FindItemInArray(const std::vector<CDataItem*>& items, const CDataItem* item) {
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

CDataGroup::CDataGroup() : m_tCreated(static_cast<std::int64_t>(std::time(nullptr))) {}

CDataGroup::~CDataGroup() {
  // No notification and no modified mark: the application may already be
  // gone when the last groups are destroyed at exit.
  while (!m_arrItems.empty()) {
    std::unique_ptr<CDataItem> item = std::move(m_arrItems.back());
    m_arrItems.pop_back();
  }
}

// ---- columns --------------------------------------------------------------

int CDataGroup::AddItem(std::unique_ptr<CDataItem> item, INT_PTR hint) {
  CDataItem* added = item.get();
  m_arrItems.push_back(std::move(item));
  SetModifiedFlag(TRUE);
  NotifyColumnAdded(added, hint);
  return static_cast<int>(m_arrItems.size()) - 1;
}

int CDataGroup::InsertItem(int index, std::unique_ptr<CDataItem> item) {
  if (index < 0 || index > GetItemCount()) throw CInvalidArgException("column index out of range");
  CDataItem* added = item.get();
  m_arrItems.insert(m_arrItems.begin() + index, std::move(item));
  SetModifiedFlag(TRUE);
  NotifyColumnAdded(added, 0);
  return index;
}

std::unique_ptr<CDataItem> CDataGroup::DetachItemAt(int index, BOOL bNotify) {
  CDataItem* item = m_arrItems[index].get();
  if (bNotify) {
    item->Notify(nullptr, DC_ITEMREMOVED, 0, 0);
    // Formula columns built on this one removed themselves during the
    // notice, which shifts the array; one of them may even have removed
    // this column already. Only the pointer value is compared here.
    index = GetItemIndex(item);
    if (index < 0) return nullptr;
  }
  std::unique_ptr<CDataItem> detached = std::move(m_arrItems[index]);
  m_arrItems.erase(m_arrItems.begin() + index);
  return detached;
}

void CDataGroup::RemoveItemAt(int index, BOOL bNotify) {
  if (index < 0 || index >= GetItemCount()) throw CInvalidArgException("column index out of range");
  std::unique_ptr<CDataItem> removed = DetachItemAt(index, bNotify);
  if (removed == nullptr) return;
  removed.reset();
  SetModifiedFlag(TRUE);
}

void CDataGroup::RemoveItem(CDataItem* item, BOOL bNotify) {
  const int index = GetItemIndex(item);
  if (index < 0) throw CInvalidArgException("column not in the group");
  RemoveItemAt(index, bNotify);
}

std::unique_ptr<CDataItem> CDataGroup::TakeItem(CDataItem* item, BOOL bNotify) {
  const int index = GetItemIndex(item);
  if (index < 0) throw CInvalidArgException("column not in the group");
  std::unique_ptr<CDataItem> taken = DetachItemAt(index, bNotify);
  if (taken != nullptr) SetModifiedFlag(TRUE);
  return taken;
}

void CDataGroup::RemoveAll(BOOL bNotify) {
  while (!m_arrItems.empty()) RemoveItemAt(GetItemCount() - 1, bNotify);
}

CDataItem* CDataGroup::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_arrItems[index].get() : nullptr;
}

std::vector<CDataItem*> CDataGroup::GetItems() const {
  std::vector<CDataItem*> items;
  items.reserve(m_arrItems.size());
  for (const auto& item : m_arrItems) items.push_back(item.get());
  return items;
}

int CDataGroup::GetItemIndex(const CDataItem* item) const {
  for (std::size_t i = 0; i < m_arrItems.size(); ++i)
    if (m_arrItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

CDataItem* CDataGroup::FindItemBySymbol(const std::string& symbol) const {
  for (const auto& item : m_arrItems)
    if (item->GetSymbol() == symbol) return item.get();
  return nullptr;
}

CDataItem* CDataGroup::FindItemByDescription(const std::string& description) const {
  for (const auto& item : m_arrItems)
    if (item->GetDescription() == description) return item.get();
  return nullptr;
}

CDataItem* CDataGroup::FindItemById(const CDataID* id) const {
  if (id == nullptr) return nullptr;
  for (const auto& item : m_arrItems)
    if (item->GetID()->IsEqual(id)) return item.get();
  return nullptr;
}

int CDataGroup::CountItemsOfType(int type) const {
  return static_cast<int>(std::count_if(m_arrItems.begin(), m_arrItems.end(),
                                        [type](const auto& i) { return i->GetType() == type; }));
}

CDataItem* CDataGroup::FindLastItemOfType(int type) const {
  for (auto it = m_arrItems.rbegin(); it != m_arrItems.rend(); ++it)
    if ((*it)->GetType() == type) return it->get();
  return nullptr;
}

CDataItem* CDataGroup::GetTimeItem() const {
  for (const auto& item : m_arrItems)
    if (item->GetType() == DT_TIME) return item.get();
  return nullptr;
}

// ---- naming -----------------------------------------------------------------

int CDataGroup::GetIndex() const {
  return g_pGroupOwner != nullptr ? g_pGroupOwner->GetGroupIndex(this) : -1;
}

BOOL CDataGroup::SetName(const std::string& name) {
  if (name == m_strName) return TRUE;
  const BOOL acceptable = g_pGroupOwner != nullptr ? g_pGroupOwner->CheckGroupName(name, nullptr)
                                                   : !TrimText(name).empty();
  if (!acceptable) return FALSE;
  // The full names of a history group's columns hold its name.
  std::vector<std::pair<const CDataItem*, std::string>> renamed;
  if (!IsLiveGroup()) {
    for (const auto& item : m_arrItems)
      if (item->GetObserverCount() > 0) renamed.emplace_back(item.get(), item->GetFullName());
  }
  m_strName = name;
  CDataTypeExpr::CarryRenames(renamed);
  SetModifiedFlag(TRUE);
  for (auto it = m_arrItems.rbegin(); it != m_arrItems.rend(); ++it)
    (*it)->Notify(nullptr, DC_ATTRIBUTES, DA_NAMES, 0);
  return TRUE;
}

BOOL CDataGroup::IsLiveGroup() const { return IsKindOf(RUNTIME_CLASS(CDataGroupRT)); }

BOOL CDataGroup::MakeUniqueName(const CDataItem* item, const std::string& name,
                                std::string* proposal, bool bSymbol) const {
  const auto nameOf = [bSymbol](const CDataItem* other) -> const std::string& {
    return bSymbol ? other->GetSymbol() : other->GetDescription();
  };
  std::string trimmed = TrimText(name);
  if (g_pNameCache != nullptr && g_pNameCache->group == this &&
      g_pNameCache->items.count(item) == 0) {
    // A column the copy is adding: the cache knows every name of the group.
    const auto& names = g_pNameCache->names[bSymbol];
    ++g_nNameProbes;
    if (!trimmed.empty() && names.count(trimmed) == 0) return TRUE;
    if (trimmed.empty()) trimmed = bSymbol ? std::string(kDefaultItemSymbol) : LoadStr(IDS_GROUP_DATA_ITEM);
    if (proposal != nullptr) {
      auto& cursor = g_pNameCache->cursor[bSymbol];
      auto at = cursor.find(trimmed);
      std::string candidate = at != cursor.end() ? at->second : IncrementNameSuffix(trimmed);
      for (++g_nNameProbes; names.count(candidate) != 0; ++g_nNameProbes) {
        candidate = IncrementNameSuffix(candidate);
      }
      cursor[trimmed] = candidate;
      *proposal = candidate;
    }
    return FALSE;
  }
  bool taken = false;
  for (const auto& other : m_arrItems) {
    ++g_nNameProbes;
    if (other.get() != item && nameOf(other.get()) == trimmed) {
      taken = true;
      break;
    }
  }
  if (!trimmed.empty() && !taken) return TRUE;
  if (trimmed.empty()) trimmed = bSymbol ? std::string(kDefaultItemSymbol) : LoadStr(IDS_GROUP_DATA_ITEM);
  if (proposal != nullptr) {
    // The names taken, gathered once: walking the suffixes then costs one
    // look-up per candidate, not one pass over the columns.
    std::unordered_set<std::string_view> names;
    names.reserve(m_arrItems.size());
    for (const auto& other : m_arrItems) {
      ++g_nNameProbes;
      if (other.get() != item) names.insert(nameOf(other.get()));
    }
    // The suffix goes on before the first test: a blank name never comes
    // back as the bare default.
    std::string candidate = trimmed;
    do {
      candidate = IncrementNameSuffix(candidate);
      ++g_nNameProbes;
    } while (names.count(candidate) != 0);
    *proposal = candidate;
  }
  return FALSE;
}

BOOL CDataGroup::MakeUniqueSymbol(const CDataItem* item, const std::string& name,
                                  std::string* proposal) const {
  return MakeUniqueName(item, name, proposal, true);
}

BOOL CDataGroup::MakeUniqueDescription(const CDataItem* item, const std::string& name,
                                       std::string* proposal) const {
  return MakeUniqueName(item, name, proposal, false);
}

// ---- defaults and choices -------------------------------------------------

void CDataGroup::CreateDefaultItems(BOOL bAnnounce) {
  if (!m_arrItems.empty()) return;
  static const char* const kNames[2][2] = {{"X", "x"}, {"Y", "y"}};
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_unique<CDataItem>(this, DT_NUMBER);
    item->SetSymbol(kNames[i][0], FALSE);
    item->SetDescription(kNames[i][1]);
    if (bAnnounce) {
      InsertItem(i, std::move(item));
    } else {
      m_arrItems.insert(m_arrItems.begin() + i, std::move(item));
    }
  }
}

CDataItem* CDataGroup::GetDefaultYItem() const {
  if (m_arrItems.empty()) return nullptr;
  if (GetTimeItem() != nullptr) {
    if (CDataItem* sensor = FindLastItemOfType(DT_SENSOR)) return sensor;
  }
  return m_arrItems.back().get();
}

BOOL CDataGroup::GetDefaultXYItems(CDataItem*& x, CDataItem*& y) const {
  if (GetItemCount() < 2) return FALSE;
  if (CDataItem* time = GetTimeItem()) {
    x = time;
    y = GetDefaultYItem();
  } else if (CDataItem* named = FindItemBySymbol("x")) {
    x = named;
    y = FindItemBySymbol("y");
    if (y == nullptr) y = m_arrItems.back().get();
  } else {
    x = m_arrItems.front().get();
    y = m_arrItems.back().get();
  }
  return TRUE;
}

BOOL CDataGroup::IsEmpty() const {
  return std::none_of(m_arrItems.begin(), m_arrItems.end(),
                      [](const auto& i) { return i->GetCount() > 0; });
}

BOOL CDataGroup::HasSampledData() const {
  if (const CDataItem* time = GetTimeItem()) return time->GetCount() > 0;
  return std::any_of(m_arrItems.begin(), m_arrItems.end(), [](const auto& i) {
    return i->GetType() == DT_SENSOR && i->GetCount() > 0;
  });
}

namespace {

bool IsSampledColumn(const CDataItem& item) {
  return item.GetType() == DT_TIME || item.GetType() == DT_SENSOR || item.GetOrigin() != 0;
}

bool IsHandEnteredColumn(const CDataItem& item) {
  return item.IsPromptInput() && (item.GetType() == DT_NUMBER || item.GetType() == DT_TEXT);
}

}  // namespace

void CDataGroup::ClearSampledData() {
  for (const auto& item : m_arrItems) {
    if (IsSampledColumn(*item)) item->GetDataType()->ClearValues(item.get());
  }
}

int CDataGroup::GetSampledRowCount() const {
  int rows = 0;
  for (const auto& item : m_arrItems)
    if (IsSampledColumn(*item)) rows = std::max(rows, item->GetCount());
  return rows;
}

void CDataGroup::ClearHandEnteredData() {
  for (const auto& item : m_arrItems) {
    if (IsHandEnteredColumn(*item) && item->GetCount() > 0) item->GetDataType()->ClearValues(item.get());
  }
}

void CDataGroup::ClearRecordedData() {
  const BOOL recorded = HasSampledData();
  ClearSampledData();
  if (recorded) ClearHandEnteredData();
}

// ---- copy ---------------------------------------------------------------------

void CDataGroup::CopyTo(CDataGroup* target, INT_PTR hint) {
  // The source's value type may empty the source (time and sensor columns
  // move into the copy) but removes no column.
  CNameCacheScope names(target);
  for (CDataItem* source : GetItems()) {
    const int type = source->GetType() == DT_SENSOR ? DT_NUMBER : source->GetType();
    auto copy = std::make_unique<CDataItem>(target, type);
    CDataItem* added = copy.get();
    source->GetDataType()->CopyValues(source, added);
    target->AddItem(std::move(copy), reinterpret_cast<INT_PTR>(source));
    names.Add(added);
  }
  // As a load compiles: compiled one by one, each quoted name walked every
  // column of every group and a chain computed again down its length.
  theDataManager.CompileGroupFormulas(target);
}

// ---- serialisation ----------------------------------------------------------

void CDataGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strName << static_cast<std::int64_t>(m_tCreated)
       << static_cast<std::int32_t>(m_arrItems.size());
    for (const auto& item : m_arrItems) ar.WriteObject(item.get());
    return;
  }
  std::int64_t created;
  ar.ReadString(m_strName, kMaxGroupNameBytes, "group name");
  ar >> created;
  m_tCreated = created;
  ReadItems(ar);
}

void CDataGroup::ReadItems(CArchive& ar) {
  std::int32_t count;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badValue, "column count");
  if (static_cast<std::size_t>(count) > ar.Remaining() / kMinColumnBytes)
    AfxThrowArchiveException(CArchiveException::endOfFile, "column count");
  m_arrItems.reserve(m_arrItems.size() + count);
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CDataItem> item(ReadObjectAs<CDataItem>(ar));
    if (item == nullptr) AfxThrowArchiveException(CArchiveException::badValue, "null column");
    item->SetGroup(this);
    m_arrItems.push_back(std::move(item));
  }
}

CDataGroupRT::CDataGroupRT() {
  m_strName = LoadStr(IDS_LIVE_GROUP);
  CreateDefaultItems(FALSE);
}

void CDataGroupRT::Serialize(CArchive& ar) {
  if (ar.IsLoading() && GetItemCount() > 0) RemoveAll(TRUE);
  CDataGroup::Serialize(ar);
}
