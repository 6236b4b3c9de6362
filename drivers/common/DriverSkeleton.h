// What both collector drivers share: adding a device object with the device
// class constructed in its extension, the status of a configuration
// activation, and the capabilities completion.
#pragma once
#include <new>

#include "platform/kernel/IoManager.h"
#include "platform/kernel/KPnpDevice.h"
#include "platform/kernel/KUsb.h"

// Creates the device object (type 0x22, characteristics 0, `flags`), named
// and linked as `name` when not null, constructs `TDevice` in it with the
// physical device and the current unit number and, on success, counts the
// unit and reports the device as working (D0).
template <class TDevice>
NTSTATUS AddCollectorDevice(KDriver& driver, KPhysicalDeviceObject* Pdo, ULONG& unit,
                            const char* name, ULONG flags) {
  KDeviceObject* object = driver.CreateDeviceObject(Pdo, name, FILE_DEVICE_UNKNOWN, name, 0,
                                                    flags, sizeof(TDevice));
  if (!object) return STATUS_INSUFFICIENT_RESOURCES;
  TDevice* device = new (object->Extension()) TDevice(Pdo, unit);
  object->SetDevice(device);
  const NTSTATUS status = device->ConstructorStatus();
  if (!NT_SUCCESS(status)) {
    driver.DeleteDeviceObject(object);
    return status;
  }
  ++unit;
  device->SetPowerState(PowerDeviceD0);
  return STATUS_SUCCESS;
}

// The start status of an ActivateConfiguration result: 0 and 8 (a declared
// pipe without endpoint, or an endpoint without pipe) start the device.
inline NTSTATUS ActivationStartStatus(AC_STATUS result) {
  return result == AC_SUCCESS || result == AC_PIPE_NOT_MATCHED ? STATUS_SUCCESS
                                                               : STATUS_UNSUCCESSFUL;
}

// The lower drivers' capabilities come back: the device may be pulled out
// without warning.
inline NTSTATUS MarkSurpriseRemovalOK(KIrp& I) {
  if (I.PendingReturned()) I.MarkPending();
  if (NT_SUCCESS(I.Status()) && I.DeviceCapabilities())
    I.DeviceCapabilities()->SurpriseRemovalOK = true;
  return I.Status();
}
