#include "data/DataSubject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void SplitDoubleParam(double value, INT_PTR& param1, int& param2) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  param1 = static_cast<INT_PTR>(static_cast<std::uint32_t>(bits));
  param2 = static_cast<int>(static_cast<std::uint32_t>(bits >> 32));
}

double JoinDoubleParam(INT_PTR param1, int param2) {
  std::uint64_t bits = static_cast<std::uint32_t>(param1) |
                       (static_cast<std::uint64_t>(static_cast<std::uint32_t>(param2)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// One broadcast in progress. Broadcasts nest (an observer's reaction may
// notify the same subject again), so they form a stack through m_pOuter.
struct CDataSubject::TBroadcast {
  std::vector<CDataObserver*> m_removed;  // removed since this walk began
  bool m_bSubjectGone = false;
  TBroadcast* m_pOuter = nullptr;
};

CDataSubject::~CDataSubject() {
  for (TBroadcast* b = m_pBroadcast; b != nullptr; b = b->m_pOuter) b->m_bSubjectGone = true;
}

void CDataSubject::AddObserver(CDataObserver* observer) {
  if (observer == nullptr || HasObserver(observer)) return;
  m_observers.insert(m_observers.begin(), observer);
}

void CDataSubject::RemoveObserver(CDataObserver* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it == m_observers.end()) return;
  m_observers.erase(it);
  MarkRemoved(observer);
}

void CDataSubject::RemoveAllObservers() {
  for (CDataObserver* o : m_observers) MarkRemoved(o);
  m_observers.clear();
}

BOOL CDataSubject::HasObserver(const CDataObserver* observer) const {
  return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void CDataSubject::MarkRemoved(CDataObserver* observer) {
  for (TBroadcast* b = m_pBroadcast; b != nullptr; b = b->m_pOuter) b->m_removed.push_back(observer);
}

void CDataSubject::Notify(CDataObserver* except, int code, INT_PTR param1, int param2) {
  Broadcast(except, code, param1, param2);
}

void CDataSubject::BroadcastToAll(CDataObserver* except, int code, INT_PTR param1, int param2) {
  // The observers as the broadcast began (one may add or remove others);
  // a few fit on the stack, as every append of a recording broadcasts.
  constexpr std::size_t kInline = 8;
  CDataObserver* inlineCopy[kInline];
  std::vector<CDataObserver*> heapCopy;
  const std::size_t n = m_observers.size();
  CDataObserver* const* snapshot = inlineCopy;
  if (n <= kInline) {
    std::copy(m_observers.begin(), m_observers.end(), inlineCopy);
  } else {
    heapCopy = m_observers;
    snapshot = heapCopy.data();
  }

  TBroadcast frame;
  frame.m_pOuter = m_pBroadcast;
  m_pBroadcast = &frame;
  // Unlinks the frame however the walk ends, unless the subject is gone.
  struct TUnlink {
    CDataSubject* m_pSubject;
    TBroadcast* m_pFrame;
    ~TUnlink() {
      if (!m_pFrame->m_bSubjectGone) m_pSubject->m_pBroadcast = m_pFrame->m_pOuter;
    }
  } unlink{this, &frame};

  for (std::size_t i = 0; i < n; ++i) {
    CDataObserver* observer = snapshot[i];
    if (observer == except) continue;
    if (std::find(frame.m_removed.begin(), frame.m_removed.end(), observer) != frame.m_removed.end())
      continue;
    observer->OnDataChanged(this, code, param1, param2);
    if (frame.m_bSubjectGone) return;
  }
}
