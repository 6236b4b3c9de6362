// The driver object of the collector model that transfers data.
#pragma once
#include "platform/kernel/KDriver.h"

constexpr ULONG KAVO610_POOL_TAG = KPoolTag("Wdm ");

class Kavo610Driver : public KDriver {
 public:
  Kavo610Driver();
  ~Kavo610Driver() override;
  NTSTATUS DriverEntry(const char* RegistryPath) override;
  void Unload() override;
  NTSTATUS AddDevice(KPhysicalDeviceObject* Pdo) override;

  ULONG m_Unit = 0;
};
