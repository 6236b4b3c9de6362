// The device class of the second collector model: a named, exclusive device
// whose reads and writes succeed without moving data. Every handler traces
// its entry and exit.
#pragma once
#include "platform/kernel/KPnpDevice.h"
#include "platform/kernel/KUsb.h"

class Nubo330Device : public KPnpDevice {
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

  bool BusInterfaceValid() const { return m_BusInterfaceValid; }

 protected:
  void Invalidate();
  void DumpBusInterface();

  KUsbLowerDevice m_Lower;
  KUsbInterface m_Interface;
  KUsbPipe m_Pipe51;
  KUsbPipe m_Pipe04;
  USB_BUS_INTERFACE_USBDI_V1 m_BusInterface;
  bool m_BusInterfaceValid = false;
  ULONG m_Unit;
};
