/*
 * Takes one pass over the groups and fills the held set, the name map and the name shapes
 * together, so that Find and Holds answer from hash lookups. The pass adds its column count to the
 * program-wide visit counter.
 */
#include "data/ColumnIndex.h"

#include <algorithm>

#include "data/DataGroup.h"
#include "data/DataItem.h"

namespace {

long long g_nColumnVisits = 0;

}  // namespace

long long GetColumnVisitCount() { return g_nColumnVisits; }
void CountColumnVisits(long long count) { g_nColumnVisits += count; }

void TNameShapes::Add(std::string_view name) {
  // A three-byte name needs four elements, since its length is used as the index.
  if (m_lengths.size() <= name.size()) m_lengths.resize(name.size() + 1);
  m_lengths[name.size()] = true;
  m_nMaxQuotes = std::max(m_nMaxQuotes, static_cast<std::size_t>(std::count(name.begin(), name.end(), '"')));
}

CColumnIndex::CColumnIndex(const std::vector<CDataGroup*>& groups) {
  for (const CDataGroup* group : groups) {
    const std::string prefix = group->IsLiveGroup() ? std::string() : group->GetName() + ":";
    CountColumnVisits(group->GetItemCount());
    for (CDataItem* item : group->GetItems()) {
      m_held.insert(item);
      std::string name = prefix;
      name += item->GetSymbol();
      m_shapes.Add(name);
      // A third column of the same name is dropped: excluding one column can rule out only one of
      // the two kept.
      TNamed& named = m_byName[std::move(name)];
      if (named.m_pFirst == nullptr) named.m_pFirst = item;
      else if (named.m_pSecond == nullptr) named.m_pSecond = item;
    }
  }
}

CDataItem* CColumnIndex::Find(std::string_view fullName, const CDataItem* except) const {
  const auto it = m_byName.find(std::string(fullName));
  if (it == m_byName.end()) return nullptr;
  // Gives null when the excluded column is the only one of that name.
  return it->second.m_pFirst != except ? it->second.m_pFirst : it->second.m_pSecond;
}
