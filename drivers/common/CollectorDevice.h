// The part of a collector's device class that both models share: the lower
// USB device with its one interface (interface 0 of configuration 1), the bus
// interface asked of the bus driver, the unit number, and the requests that
// go down to the bus driver as they came.
#pragma once
#include "platform/kernel/KPnpDevice.h"
#include "platform/kernel/KUsb.h"

class CollectorDevice : public KPnpDevice {
 public:
  NTSTATUS SystemControl(KIrp& I) override;
  NTSTATUS OnQueryCapabilities(KIrp& I) override;
  NTSTATUS DefaultPnp(KIrp& I) override;
  NTSTATUS DefaultPower(KIrp& I) override;

  static NTSTATUS OnQueryCapabilitiesComplete(KDeviceObject* DeviceObject, KIrp* I, void* Context);

  bool BusInterfaceValid() const { return m_BusInterfaceValid; }

 protected:
  // Attaches to the physical device and declares the interface, unless the
  // kit's construction has already failed.
  CollectorDevice(KPhysicalDeviceObject* Pdo, const GUID* InterfaceClass, ULONG Unit);

  // Once the model's pipes are declared: asks for the bus interface and sets
  // the kit's Plug and Play and power policies.
  void CompleteSetUp();
  // Sends the capabilities query down with `Completion` to run on its way up.
  NTSTATUS PassCapabilitiesDown(KIrp& I, PIO_COMPLETION_ROUTINE Completion);

  KUsbLowerDevice m_Lower;
  KUsbInterface m_Interface;
  USB_BUS_INTERFACE_USBDI_V1 m_BusInterface;
  bool m_BusInterfaceValid = false;
  ULONG m_Unit;
};
