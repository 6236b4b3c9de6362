/*
 * Keeps driver-key values in a process-wide store, mapped by device instance and then by value
 * name. KRegistryKey holds only the instance id and looks values up at each query, so it sees
 * values written or cleared after it was opened.
 */
#include "platform/kernel/KRegistryKey.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/IoManager.h"

namespace {

struct Value {
  ULONG type;
  std::vector<BYTE> data;
};

struct Store {
  std::mutex lock;
  std::map<std::string, std::map<std::string, Value>> keys;
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

void KSetDriverKeyValue(const std::string& instance, const std::string& name, ULONG type,
                        const std::vector<BYTE>& data) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  s.keys[instance][name] = Value{type, data};
}

void KClearDriverKey(const std::string& instance) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.lock);
  s.keys.erase(instance);
}

KRegistryKey::KRegistryKey(KPhysicalDeviceObject* pdo, ULONG whichKey, ULONG access)
    : m_status(STATUS_OBJECT_NAME_NOT_FOUND) {
  // Opening does not consult the store: a device without any values still opens, and the queries
  // then report STATUS_OBJECT_NAME_NOT_FOUND.
  if (!pdo || whichKey != PLUGPLAY_REGKEY_DRIVER) return;
  m_instance = pdo->InstanceId();
  m_status = STATUS_SUCCESS;
  m_open = true;
}

NTSTATUS KRegistryKey::QueryValue(const char* name, char*& data, ULONG& length, POOL_TYPE pool,
                                  ULONG tag) {
  // The outputs are reset first, so every failure leaves a null pointer and zero length.
  data = nullptr;
  length = 0;
  if (!m_open) return STATUS_INVALID_HANDLE;
  Store& s = TheStore();
  // Held until the copy is done, because the bytes are read in place from the store.
  std::lock_guard<std::mutex> lock(s.lock);
  auto key = s.keys.find(m_instance);
  if (key == s.keys.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  auto value = key->second.find(name);
  if (value == key->second.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  if (value->second.type != REG_SZ) return STATUS_OBJECT_TYPE_MISMATCH;
  const std::vector<BYTE>& bytes = value->second.data;
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  // The text ends at the first zero byte or at the end of the data. Bytes 'A', 'B', 0, 'C' give n
  // = 2, a 3-byte block and length 2. The caller owns the block.
  char* copy = static_cast<char*>(ExAllocatePoolWithTag(pool, n + 1, tag));
  if (!copy) return STATUS_INSUFFICIENT_RESOURCES;
  if (n) std::memcpy(copy, bytes.data(), n);
  copy[n] = 0;
  data = copy;
  length = static_cast<ULONG>(n);
  return STATUS_SUCCESS;
}
