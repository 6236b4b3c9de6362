// The request handlers of Kavo610Device.
#include "drivers/Kavo610/Kavo610Device.h"
#include "drivers/Kavo610/Kavo610Driver.h"

NTSTATUS Kavo610Device::Create(KIrp& I) {
  I.Information() = 0;
  // Runs under the kit's device mutex; the kit counts the handle afterwards.
  return PnpComplete(I, OpenHandleCount() > 0 ? STATUS_SHARING_VIOLATION : STATUS_SUCCESS);
}

NTSTATUS Kavo610Device::Close(KIrp& I) {
  I.Information() = 0;
  return PnpComplete(I, STATUS_SUCCESS);
}

NTSTATUS Kavo610Device::CleanUp(KIrp& I) { return PnpComplete(I, STATUS_SUCCESS); }

NTSTATUS Kavo610Device::DeviceControl(KIrp& I) {
  return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS Kavo610Device::Read(KIrp& I) { return Transfer(I, m_Pipe82, true); }
NTSTATUS Kavo610Device::Write(KIrp& I) { return Transfer(I, m_Pipe02, false); }

NTSTATUS Kavo610Device::Transfer(KIrp& I, KUsbPipe& Pipe, bool In) {
  I.Information() = 0;
  if (!I.Mdl()) return PnpComplete(I, STATUS_INVALID_PARAMETER);
  const ULONG length = In ? I.ReadSize() : I.WriteSize();
  if (length == 0) return PnpComplete(I, STATUS_SUCCESS);
  // A pipe that the active configuration did not match (the collector lacks
  // the endpoint, or a start after a stop matched nothing) has no handle; a
  // transfer on it must never reach the bus.
  if (!Pipe.IsOpen()) return PnpComplete(I, STATUS_INVALID_DEVICE_STATE);
  PURB urb = Pipe.BuildBulkTransfer(I.Mdl(), length, In, nullptr, In);
  if (!urb) return PnpComplete(I, STATUS_INSUFFICIENT_RESOURCES);
  const NTSTATUS status = m_Lower.SubmitUrb(urb, nullptr, nullptr, 1000);
  I.Information() = urb->TransferBufferLength;
  ExFreePool(urb);
  return PnpComplete(I, status);
}
