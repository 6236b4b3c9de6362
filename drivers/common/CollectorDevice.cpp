/*
 * Binds a collector to its lower USB device and hands that device the requests needing no work
 * here. Only the capabilities query is seen again on its way back up, through a completion
 * routine.
 */
#include "drivers/common/CollectorDevice.h"

#include "drivers/common/DriverSkeleton.h"

CollectorDevice::CollectorDevice(KPhysicalDeviceObject* Pdo, const GUID* InterfaceClass,
                                 ULONG Unit)
    : KPnpDevice(Pdo, InterfaceClass), m_Unit(Unit) {
  if (!NT_SUCCESS(m_ConstructorStatus)) return;
  m_Lower.Initialize(this, Pdo);
  m_Interface.Initialize(m_Lower, 0, 1, 0);
}

void CollectorDevice::CompleteSetUp() {
  // A failed query does not stop the set-up; m_BusInterface holds usable data only while this flag
  // is true.
  m_BusInterfaceValid = NT_SUCCESS(m_Lower.QueryBusInterface(&m_BusInterface));
  SetLowerDevice(&m_Lower);
  SetPnpPolicy();
  SetPowerPolicy(false);
}

NTSTATUS CollectorDevice::PassCapabilitiesDown(KIrp& I, PIO_COMPLETION_ROUTINE Completion) {
  // Copy first: the routine is stored in the next stack location, which the copy would overwrite.
  I.CopyParametersDown();
  I.SetCompletionRoutine(Completion, this, true, true, true);
  return m_Lower.PnpCall(I);
}

NTSTATUS CollectorDevice::OnQueryCapabilities(KIrp& I) {
  return PassCapabilitiesDown(I, OnQueryCapabilitiesComplete);
}

NTSTATUS CollectorDevice::OnQueryCapabilitiesComplete(KDeviceObject*, KIrp* I, void*) {
  return MarkSurpriseRemovalOK(*I);
}

NTSTATUS CollectorDevice::DefaultPnp(KIrp& I) {
  I.SkipParameters();
  return m_Lower.PnpCall(I);
}

NTSTATUS CollectorDevice::DefaultPower(KIrp& I) {
  // Must precede the pass down, while the request is still this driver's.
  PoStartNextPowerIrp(I);
  I.CopyParametersDown();
  return m_Lower.PnpPowerCall(I);
}

NTSTATUS CollectorDevice::SystemControl(KIrp& I) {
  I.SkipParameters();
  return m_Lower.PnpCall(I);
}
