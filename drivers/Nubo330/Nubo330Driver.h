// The driver object of the second collector model: its devices are present
// and openable, one program at a time, but move no data.
#pragma once
#include "platform/kernel/KDriver.h"
#include "platform/kernel/KTrace.h"

constexpr ULONG NUBO330_POOL_TAG = KPoolTag("Nubo");

// The driver's trace channel, alive while the driver is loaded.
extern KTrace* DriverTrace;

class Nubo330Driver : public KDriver {
 public:
  Nubo330Driver();
  ~Nubo330Driver() override;
  NTSTATUS DriverEntry(const char* RegistryPath) override;
  void Unload() override;
  NTSTATUS AddDevice(KPhysicalDeviceObject* Pdo) override;

  ULONG m_Unit = 0;
};
