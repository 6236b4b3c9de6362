// The request handlers of Nubo330Device.
#include "drivers/Nubo330/Nubo330Device.h"

NTSTATUS Nubo330Device::CompleteEmpty(KIrp& I) {
  I.Information() = 0;
  return PnpComplete(I, STATUS_SUCCESS);
}

// The exclusive device object gives one handle; no open check of its own.
NTSTATUS Nubo330Device::Create(KIrp& I) {
  return Traced("Create", I, [&] { return CompleteEmpty(I); });
}

NTSTATUS Nubo330Device::Close(KIrp& I) {
  return Traced("Close", I, [&] { return CompleteEmpty(I); });
}

NTSTATUS Nubo330Device::CleanUp(KIrp& I) {
  return Traced("CleanUp", I, [&] { return PnpComplete(I, STATUS_SUCCESS); });
}

NTSTATUS Nubo330Device::DeviceControl(KIrp& I) {
  return Traced("DeviceControl", I, [&] { return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST); });
}

// Reads and writes succeed and move nothing; the caller's buffer stays as
// it was.
NTSTATUS Nubo330Device::Read(KIrp& I) {
  return Traced("Read", I, [&] { return CompleteEmpty(I); });
}

NTSTATUS Nubo330Device::Write(KIrp& I) {
  return Traced("Write", I, [&] { return CompleteEmpty(I); });
}
