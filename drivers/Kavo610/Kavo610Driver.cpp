#include "drivers/Kavo610/Kavo610Driver.h"

#include "drivers/Kavo610/Kavo610Device.h"
#include "drivers/common/DriverSkeleton.h"

Kavo610Driver::Kavo610Driver() : KDriver(KAVO610_POOL_TAG) {}
Kavo610Driver::~Kavo610Driver() = default;

NTSTATUS Kavo610Driver::DriverEntry(const char* RegistryPath) {
  m_Unit = 0;
  return STATUS_SUCCESS;
}

void Kavo610Driver::Unload() { KDriver::Unload(); }

NTSTATUS Kavo610Driver::AddDevice(KPhysicalDeviceObject* Pdo) {
  // No name and no link: the collector is found through its device interface.
  return AddCollectorDevice<Kavo610Device>(*this, Pdo, m_Unit, nullptr,
                                           DO_DIRECT_IO | DO_POWER_PAGABLE);
}
