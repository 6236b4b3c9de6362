// The request handlers of Nubo330Device.
#include "drivers/Nubo330/Nubo330Device.h"
#include "drivers/Nubo330/Nubo330Driver.h"

#define ENTER(name) DriverTrace->Trace(TraceInfo, "Nubo330Device::" name "++.  IRP %p\n", (void*)&I)
#define LEAVE(name, status) \
  DriverTrace->Trace(TraceInfo, "Nubo330Device::" name "--.  IRP %p, STATUS %x\n", (void*)&I, status)

// The exclusive device object gives one handle; no open check of its own.
NTSTATUS Nubo330Device::Create(KIrp& I) {
  ENTER("Create");
  I.Information() = 0;
  const NTSTATUS status = PnpComplete(I, STATUS_SUCCESS);
  LEAVE("Create", status);
  return status;
}

NTSTATUS Nubo330Device::Close(KIrp& I) {
  ENTER("Close");
  I.Information() = 0;
  const NTSTATUS status = PnpComplete(I, STATUS_SUCCESS);
  LEAVE("Close", status);
  return status;
}

NTSTATUS Nubo330Device::CleanUp(KIrp& I) {
  ENTER("CleanUp");
  const NTSTATUS status = PnpComplete(I, STATUS_SUCCESS);
  LEAVE("CleanUp", status);
  return status;
}

NTSTATUS Nubo330Device::DeviceControl(KIrp& I) {
  ENTER("DeviceControl");
  const NTSTATUS status = PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST);
  LEAVE("DeviceControl", status);
  return status;
}

// Reads and writes succeed and move nothing; the caller's buffer stays as
// it was.
NTSTATUS Nubo330Device::Read(KIrp& I) {
  ENTER("Read");
  I.Information() = 0;
  const NTSTATUS status = PnpComplete(I, STATUS_SUCCESS);
  LEAVE("Read", status);
  return status;
}

NTSTATUS Nubo330Device::Write(KIrp& I) {
  ENTER("Write");
  I.Information() = 0;
  const NTSTATUS status = PnpComplete(I, STATUS_SUCCESS);
  LEAVE("Write", status);
  return status;
}
