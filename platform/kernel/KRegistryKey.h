// Registry keys of the kit: the Plug and Play driver key of a device, its
// values kept per device instance (so they outlive a re-plug, as the
// registry does).
#pragma once
#include <string>
#include <vector>

#include "platform/kernel/KPool.h"

class KPhysicalDeviceObject;

constexpr ULONG PLUGPLAY_REGKEY_DEVICE = 1;
constexpr ULONG PLUGPLAY_REGKEY_DRIVER = 2;
constexpr ULONG KEY_ALL_ACCESS = 0xF003F;
constexpr ULONG REG_SZ = 1;
constexpr ULONG REG_BINARY = 3;
constexpr ULONG REG_DWORD = 4;
constexpr NTSTATUS STATUS_OBJECT_TYPE_MISMATCH = NtStatus(0xC0000024);

class KRegistryKey {
 public:
  KRegistryKey(KPhysicalDeviceObject* pdo, ULONG whichKey, ULONG access);
  ~KRegistryKey() { Close(); }
  NTSTATUS LastError() const { return m_status; }
  // A REG_SZ value: a terminated copy from `pool` with `tag`, its length in
  // bytes without the terminator. Other types fail with
  // STATUS_OBJECT_TYPE_MISMATCH; nothing is allocated on failure.
  NTSTATUS QueryValue(const char* name, char*& data, ULONG& length, POOL_TYPE pool, ULONG tag);
  void Close() { m_open = false; }

 private:
  std::string m_instance;
  NTSTATUS m_status;
  bool m_open = false;
};

// The driver-key values of a device instance (set-up and tests write them).
void KSetDriverKeyValue(const std::string& instance, const std::string& name, ULONG type,
                        const std::vector<BYTE>& data);
void KClearDriverKey(const std::string& instance);
