/*
 * Supplies a driver's default request path and its pool-backed memory, turning a refused
 * allocation into std::bad_alloc.
 */
#include "platform/kernel/KDriver.h"

#include "platform/kernel/KPnpDevice.h"

KDriver::KDriver(ULONG poolTag) : m_poolTag(poolTag) {}
KDriver::~KDriver() = default;
void KDriver::Unload() {}

NTSTATUS KDriver::DispatchFilter(KPnpDevice* device, KIrp& irp) { return device->Dispatch(irp); }

void* KDriver::operator new(std::size_t bytes, POOL_TYPE pool, ULONG tag) {
  void* block = ExAllocatePoolWithTag(pool, bytes, tag);
  if (!block) throw std::bad_alloc();
  return block;
}
void KDriver::operator delete(void* block) { ExFreePool(block); }
// Matches the placement new above; C++ calls it when a constructor throws.
void KDriver::operator delete(void* block, POOL_TYPE, ULONG) { ExFreePool(block); }
