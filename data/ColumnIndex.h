// The columns of a set of data groups by full name ("U" in the live group,
// "历史1:U" in a history group), and which columns they hold, taken once.
// Loading a document compiles every formula column; with the index each
// name a formula quotes, and each column it reads, is found without a walk
// over every column of every group. An index holds as long as no column is
// added, removed or renamed.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;

// What finding a set of full names quoted in a formula needs to know of
// them: the lengths some name has, and the most double quotes one name
// holds (a stretch of a formula across more quotes than that is no name).
struct TNameShapes {
  std::vector<bool> m_lengths;  // element n set when some name has n bytes
  std::size_t m_nMaxQuotes = 0;
  void Add(std::string_view name);
};

class CColumnIndex {
 public:
  explicit CColumnIndex(const std::vector<CDataGroup*>& groups);
  CColumnIndex(const CColumnIndex&) = delete;
  CColumnIndex& operator=(const CColumnIndex&) = delete;

  // The first column in group order with that full name, other than
  // `except`; null when there is none.
  CDataItem* Find(std::string_view fullName, const CDataItem* except) const;
  const TNameShapes& GetNameShapes() const { return m_shapes; }
  // Compares addresses only, as CDataManager::HoldsItem does.
  BOOL Holds(const CDataItem* item) const { return m_held.count(item) != 0 ? TRUE : FALSE; }

 private:
  // The first two columns of a name (names are unique within a group, not
  // across groups): the first other than one column is one of them.
  struct TNamed {
    CDataItem* m_pFirst = nullptr;
    CDataItem* m_pSecond = nullptr;
  };
  std::unordered_map<std::string, TNamed> m_byName;
  std::unordered_set<const CDataItem*> m_held;
  TNameShapes m_shapes;
};

// Columns looked at by the walks of the name and holding lookups
// (CExprParser::DefineNamedItemVars, CDataManager::HoldsItem) and by
// building indexes, since the program started: the cost of finding the
// columns formulas read, for tests.
long long GetColumnVisitCount();
void CountColumnVisits(long long count);
