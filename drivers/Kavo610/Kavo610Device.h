// The device class of a collector that transfers data: each read is one bulk
// IN transfer on endpoint 0x82, each write one bulk OUT transfer on 0x02,
// each bounded by 1000 ms; one open handle at a time.
#pragma once
#include "drivers/common/CollectorDevice.h"

class Kavo610Device : public CollectorDevice {
 public:
  Kavo610Device(KPhysicalDeviceObject* Pdo, ULONG Unit);
  ~Kavo610Device() override;

  NTSTATUS Create(KIrp& I) override;
  NTSTATUS Close(KIrp& I) override;
  NTSTATUS Read(KIrp& I) override;
  NTSTATUS Write(KIrp& I) override;
  NTSTATUS DeviceControl(KIrp& I) override;
  NTSTATUS CleanUp(KIrp& I) override;
  NTSTATUS OnStartDevice(KIrp& I) override;
  NTSTATUS OnStopDevice(KIrp& I) override;
  NTSTATUS OnRemoveDevice(KIrp& I) override;

  // Diagnostics and tests.
  const char* KeyValue() const { return m_KeyValue; }

 protected:
  void Invalidate();
  NTSTATUS Transfer(KIrp& I, KUsbPipe& Pipe, bool In);

  KUsbPipe m_Pipe81;
  KUsbPipe m_Pipe01;
  KUsbPipe m_Pipe82;
  KUsbPipe m_Pipe02;
  char* m_KeyValue = nullptr;
};
