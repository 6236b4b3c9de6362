// The device class of the second collector model: a named, exclusive device
// whose reads and writes succeed without moving data. Every handler traces
// its entry and exit.
#pragma once
#include "drivers/Nubo330/Nubo330Driver.h"
#include "drivers/common/CollectorDevice.h"

class Nubo330Device : public CollectorDevice {
 public:
  Nubo330Device(KPhysicalDeviceObject* Pdo, ULONG Unit);
  ~Nubo330Device() override;

  NTSTATUS Create(KIrp& I) override;
  NTSTATUS Close(KIrp& I) override;
  NTSTATUS Read(KIrp& I) override;
  NTSTATUS Write(KIrp& I) override;
  NTSTATUS DeviceControl(KIrp& I) override;
  NTSTATUS CleanUp(KIrp& I) override;
  NTSTATUS SystemControl(KIrp& I) override;
  NTSTATUS OnStartDevice(KIrp& I) override;
  NTSTATUS OnStopDevice(KIrp& I) override;
  NTSTATUS OnRemoveDevice(KIrp& I) override;
  NTSTATUS OnQueryCapabilities(KIrp& I) override;
  NTSTATUS DefaultPnp(KIrp& I) override;
  NTSTATUS DefaultPower(KIrp& I) override;
  NTSTATUS OnDevicePowerUp(KIrp& I) override;
  NTSTATUS OnDeviceSleep(KIrp& I) override;

  static NTSTATUS OnQueryCapabilitiesComplete(KDeviceObject* DeviceObject, KIrp* I, void* Context);

 protected:
  // Writes the entry line of handler `Name`, runs `Body` and writes the exit
  // line with the status it returns.
  template <class Body>
  NTSTATUS Traced(const char* Name, KIrp& I, Body&& body);
  // The request's description, traced by the handlers that pass it down.
  static void TraceRequest(KIrp& I);
  // Completes the request successfully with nothing transferred.
  NTSTATUS CompleteEmpty(KIrp& I);
  void Invalidate();
  void DumpBusInterface();

  KUsbPipe m_Pipe51;
  KUsbPipe m_Pipe04;
};

template <class Body>
NTSTATUS Nubo330Device::Traced(const char* Name, KIrp& I, Body&& body) {
  DriverTrace->Trace(TraceInfo, "Nubo330Device::%s++.  IRP %p\n", Name, (void*)&I);
  const NTSTATUS status = body();
  DriverTrace->Trace(TraceInfo, "Nubo330Device::%s--.  IRP %p, STATUS %x\n", Name, (void*)&I,
                     status);
  return status;
}
