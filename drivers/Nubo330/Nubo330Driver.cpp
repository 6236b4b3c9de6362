/*
 * Owns the trace channel for the lifetime of the driver object and adds one numbered device per
 * AddDevice call. The constructor creates the channel before DriverEntry runs, because driver and
 * device code trace through DriverTrace without checking for null.
 */
#include "drivers/Nubo330/Nubo330Driver.h"

#include <string>

#include "drivers/Nubo330/Nubo330Device.h"
#include "drivers/common/DriverSkeleton.h"

KTrace* DriverTrace = nullptr;

Nubo330Driver::Nubo330Driver() : KDriver(NUBO330_POOL_TAG) {
  DriverTrace = new KTrace("Nubo330", TraceTargetStandard, TraceAlways, TraceAlways);
}

Nubo330Driver::~Nubo330Driver() {
  delete DriverTrace;
  DriverTrace = nullptr;
}

NTSTATUS Nubo330Driver::DriverEntry(const char* RegistryPath) {
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::DriverEntry++. Compiled at %s on %s\n", __TIME__,
                     __DATE__);
  m_Unit = 0;
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::DriverEntry--. STATUS %x\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

void Nubo330Driver::Unload() {
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::Unload++.\n");
  KDriver::Unload();
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::Unload--.\n");
}

NTSTATUS Nubo330Driver::AddDevice(KPhysicalDeviceObject* Pdo) {
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::AddDevice++.\n");
  // Name and link are the same: the first device opens as "\\.\Nubo330Device0".
  const std::string name = "Nubo330Device" + std::to_string(m_Unit);
  // AddCollectorDevice takes m_Unit by reference and raises it only on success, so a failed add
  // leaves its number and name to the next device. After two successes m_Unit is 2 and the name is
  // "Nubo330Device2".
  const NTSTATUS status = AddCollectorDevice<Nubo330Device>(
      *this, Pdo, m_Unit, name.c_str(), DO_DIRECT_IO | DO_POWER_PAGABLE | DO_EXCLUSIVE);
  DriverTrace->Trace(TraceInfo, "Nubo330Driver::AddDevice--. STATUS %x\n", status);
  return status;
}
