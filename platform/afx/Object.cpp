/*
 * Implements the run-time type records: creation through a stored function pointer, the walk up
 * the base classes, and a mutex-guarded registry that finds a record by name. The registry keeps
 * the pointers it is given, so a registered record must outlive it.
 */
#include "platform/afx/Object.h"

#include <map>
#include <mutex>

#include "platform/afx/Archive.h"

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, const CRuntimeClass*> byName;
  std::vector<const CRuntimeClass*> inOrder;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (base == nullptr) return false;
  // Records compare by address, not by name, and the walk starts at the class itself, so a class
  // counts as derived from itself.
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
    if (c == base) return true;
  }
  return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

void RegisterRuntimeClass(const CRuntimeClass* cls) {
  if (cls == nullptr || cls->m_lpszClassName == nullptr) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // emplace leaves an existing name alone and reports false, so inOrder gets one entry per name,
  // in order of first registration.
  if (r.byName.emplace(cls->m_lpszClassName, cls).second) r.inOrder.push_back(cls);
}

const CRuntimeClass* FindRuntimeClass(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const CRuntimeClass*> RegisteredRuntimeClasses() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.inOrder;
}
