#include "drivers/Nubo330/Nubo330Device.h"

#include <cstring>
#include <string>

#include "drivers/Nubo330/Nubo330Driver.h"
#include "drivers/common/DriverSkeleton.h"

#define ENTER(name) DriverTrace->Trace(TraceInfo, "Nubo330Device::" name "++.  IRP %p\n", (void*)&I)
#define LEAVE(name, status) \
  DriverTrace->Trace(TraceInfo, "Nubo330Device::" name "--.  IRP %p, STATUS %x\n", (void*)&I, status)

Nubo330Device::Nubo330Device(KPhysicalDeviceObject* Pdo, ULONG Unit)
    : KPnpDevice(Pdo, nullptr), m_Unit(Unit) {
  if (!NT_SUCCESS(m_ConstructorStatus)) {
    DriverTrace->Trace(TraceError,
                       "Nubo330Device::Nubo330Device: Failed to create device Nubo330Device "
                       "unit number %d status %x\n",
                       static_cast<int>(Unit), m_ConstructorStatus);
    return;
  }
  m_Lower.Initialize(this, Pdo);
  m_Interface.Initialize(m_Lower, 0, 1, 0);
  m_Pipe51.Initialize(m_Lower, 0x51, 40);
  m_Pipe04.Initialize(m_Lower, 0x04, 40);
  m_BusInterfaceValid = NT_SUCCESS(m_Lower.QueryBusInterface(&m_BusInterface));
  SetLowerDevice(&m_Lower);
  SetPnpPolicy();
  SetPowerPolicy(false);
}

Nubo330Device::~Nubo330Device() = default;

NTSTATUS Nubo330Device::OnStartDevice(KIrp& I) {
  ENTER("OnStartDevice");
  I.Information() = 0;
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  const AC_STATUS result = m_Lower.ActivateConfiguration(1, 1024);
  switch (result) {
    case AC_SUCCESS:
      DriverTrace->TraceDefault("USB ActivateConfiguration OK\n");
      if (m_BusInterfaceValid) DumpBusInterface();
      break;
    case AC_COULD_NOT_LOCATE_INTERFACE:
      DriverTrace->TraceDefault("ActivateConfiguration Error: Could not locate interface\n");
      break;
    case AC_COULD_NOT_GET_CONFIGURATION:
      DriverTrace->TraceDefault(
          "ActivateConfiguration Error: Could not get configuration descriptor\n");
      break;
    case AC_CONFIGURATION_REFUSED:
      DriverTrace->TraceDefault(
          "ActivateConfiguration Error: H/W did not accept configuration URB\n");
      break;
    case AC_INTERFACE_INIT_FAILED:
      DriverTrace->TraceDefault(
          "ActivateConfiguration Error: Failed to initialize interface object\n");
      break;
    case AC_COULD_NOT_GET_DEVICE_DESCRIPTOR:
      DriverTrace->TraceDefault("ActivateConfiguration Error: Failed to get device descriptor\n");
      break;
    case AC_PIPE_NOT_MATCHED:
      DriverTrace->TraceDefault("ActivateConfiguration Warning: Failed to open pipe object\n");
      break;
    default:
      DriverTrace->TraceDefault(
          "ActivateConfiguration Error: Unexpected error activating USB configuration\n");
      break;
  }
  status = ActivationStartStatus(result);
  LEAVE("OnStartDevice", status);
  return status;
}

void Nubo330Device::DumpBusInterface() {
  DriverTrace->Trace(TraceInfo, "USB Bus Interface Version: %u\n",
                     static_cast<unsigned>(m_BusInterface.Version));
  DriverTrace->Trace(TraceInfo, "High Speed Device: %s\n",
                     m_BusInterface.IsDeviceHighSpeed() ? "TRUE" : "FALSE");
  ULONG usbdi = 0, supported = 0;
  m_BusInterface.GetUSBDIVersion(usbdi, supported);
  DriverTrace->Trace(TraceInfo, "USBDI_Version: %u\n", usbdi);
  DriverTrace->Trace(TraceInfo, "Supported_USB_Version: %u\n", supported);
  USB_BUS_INFORMATION_LEVEL_0 level0{};
  ULONG length = sizeof level0;
  if (NT_SUCCESS(m_BusInterface.QueryBusInformation(0, &level0, length))) {
    DriverTrace->Trace(TraceInfo, "Total Bandwidth: %u\n", level0.TotalBandwidth);
    DriverTrace->Trace(TraceInfo, "Consumed Bandwidth: %u\n", level0.ConsumedBandwidth);
  }
  // Level 1 is asked once for its size, then read into a buffer of that size.
  length = 0;
  m_BusInterface.QueryBusInformation(1, nullptr, length);
  if (length > sizeof(ULONG)) {
    void* buffer = ExAllocatePoolWithTag(NonPagedPool, length, NUBO330_POOL_TAG);
    if (buffer) {
      if (NT_SUCCESS(m_BusInterface.QueryBusInformation(1, buffer, length))) {
        ULONG nameLength = 0;
        std::memcpy(&nameLength, buffer, sizeof nameLength);
        if (nameLength > 0) {
          const std::string name(static_cast<const char*>(buffer) + sizeof(ULONG), nameLength);
          DriverTrace->Trace(TraceInfo, "HC Name: %s\n", name.c_str());
        }
      }
      ExFreePoolWithTag(buffer, NUBO330_POOL_TAG);
    }
  }
  ULONG frame = 0;
  m_BusInterface.QueryBusTime(frame);
  DriverTrace->Trace(TraceInfo, "Current Frame: %u\n", frame);
}

NTSTATUS Nubo330Device::OnStopDevice(KIrp& I) {
  ENTER("OnStopDevice");
  Invalidate();
  LEAVE("OnStopDevice", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS Nubo330Device::OnRemoveDevice(KIrp& I) {
  ENTER("OnRemoveDevice");
  Invalidate();
  LEAVE("OnRemoveDevice", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

void Nubo330Device::Invalidate() {
  const NTSTATUS status = m_Lower.DeActivateConfiguration();
  if (!NT_SUCCESS(status))
    DriverTrace->Trace(TraceWarning,
                       "Nubo330Device::Invalidate DeActivateConfiguration failed, STATUS %x\n",
                       status);
  m_Lower.ReleaseResources();
}

NTSTATUS Nubo330Device::OnQueryCapabilities(KIrp& I) {
  ENTER("OnQueryCapabilities");
  I.CopyParametersDown();
  I.SetCompletionRoutine(OnQueryCapabilitiesComplete, this, true, true, true);
  const NTSTATUS status = m_Lower.PnpCall(I);
  LEAVE("OnQueryCapabilities", status);
  return status;
}

NTSTATUS Nubo330Device::OnQueryCapabilitiesComplete(KDeviceObject*, KIrp* I, void*) {
  DriverTrace->Trace(TraceInfo, "Nubo330Device::OnQueryCapabilitiesComplete++.");
  const NTSTATUS status = MarkSurpriseRemovalOK(*I);
  DriverTrace->Trace(TraceInfo, "Nubo330Device::OnQueryCapabilitiesComplete--.");
  return status;
}

NTSTATUS Nubo330Device::DefaultPnp(KIrp& I) {
  ENTER("DefaultPnp");
  DriverTrace->Trace(TraceInfo, "%s", I.Describe().c_str());
  I.SkipParameters();
  const NTSTATUS status = m_Lower.PnpCall(I);
  LEAVE("DefaultPnp", status);
  return status;
}

NTSTATUS Nubo330Device::DefaultPower(KIrp& I) {
  ENTER("DefaultPower");
  DriverTrace->Trace(TraceInfo, "%s", I.Describe().c_str());
  PoStartNextPowerIrp(I);
  I.CopyParametersDown();
  const NTSTATUS status = m_Lower.PnpPowerCall(I);
  LEAVE("DefaultPower", status);
  return status;
}

NTSTATUS Nubo330Device::SystemControl(KIrp& I) {
  ENTER("SystemControl");
  DriverTrace->Trace(TraceInfo, "%s", I.Describe().c_str());
  I.SkipParameters();
  const NTSTATUS status = m_Lower.PnpCall(I);
  LEAVE("SystemControl", status);
  return status;
}

NTSTATUS Nubo330Device::OnDevicePowerUp(KIrp& I) {
  ENTER("OnDevicePowerUp");
  LEAVE("OnDevicePowerUp", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS Nubo330Device::OnDeviceSleep(KIrp& I) {
  ENTER("OnDeviceSleep");
  LEAVE("OnDeviceSleep", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}
