/*
 * Runs a collector's plug and play and power handling with a trace around nearly every step. The
 * constructor ties two pipes to the lower device, OnStartDevice activates the configuration, and
 * stop and removal both undo it through Invalidate. Most request handlers add only tracing and
 * leave the work to CollectorDevice. When the bus interface is available, a successful start also
 * writes the bus details to the trace.
 */
#include "drivers/Nubo330/Nubo330Device.h"

#include <cstring>
#include <string>

#include "drivers/common/DriverSkeleton.h"

Nubo330Device::Nubo330Device(KPhysicalDeviceObject* Pdo, ULONG Unit)
    : CollectorDevice(Pdo, nullptr, Unit) {
  // After a failed base construction the object exists but is not usable: the pipes stay
  // uninitialized and CompleteSetUp is skipped. The status stays in m_ConstructorStatus.
  if (!NT_SUCCESS(m_ConstructorStatus)) {
    DriverTrace->Trace(TraceError,
                       "Nubo330Device::Nubo330Device: Failed to create device Nubo330Device "
                       "unit number %d status %x\n",
                       static_cast<int>(Unit), m_ConstructorStatus);
    return;
  }
  m_Pipe51.Initialize(m_Lower, 0x51, 40);
  m_Pipe04.Initialize(m_Lower, 0x04, 40);
  CompleteSetUp();
}

Nubo330Device::~Nubo330Device() = default;

NTSTATUS Nubo330Device::OnStartDevice(KIrp& I) {
  return Traced("OnStartDevice", I, [&] {
    I.Information() = 0;
    const AC_STATUS result = m_Lower.ActivateConfiguration(1, 1024);
    // The switch only chooses the trace text. The status returned comes from ActivationStartStatus
    // below, so a new case here does not change whether the start succeeds.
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
      // Traced as a warning, where the other failures are traced as errors.
      case AC_PIPE_NOT_MATCHED:
        DriverTrace->TraceDefault("ActivateConfiguration Warning: Failed to open pipe object\n");
        break;
      default:
        DriverTrace->TraceDefault(
            "ActivateConfiguration Error: Unexpected error activating USB configuration\n");
        break;
    }
    return ActivationStartStatus(result);
  });
}

// Serves the trace alone: it returns nothing, and a failed query or allocation just leaves out its
// lines, so it cannot make the start fail.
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
  // The data begins with a ULONG, so a size of 4 or less leaves no byte for a name. A size of 5 is
  // the smallest that is read.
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
      // Reached whether or not the second query succeeded, so the buffer is freed on both paths.
      ExFreePoolWithTag(buffer, NUBO330_POOL_TAG);
    }
  }
  ULONG frame = 0;
  m_BusInterface.QueryBusTime(frame);
  DriverTrace->Trace(TraceInfo, "Current Frame: %u\n", frame);
}

NTSTATUS Nubo330Device::OnStopDevice(KIrp& I) {
  return Traced("OnStopDevice", I, [&] {
    Invalidate();
    return STATUS_SUCCESS;
  });
}

NTSTATUS Nubo330Device::OnRemoveDevice(KIrp& I) {
  return Traced("OnRemoveDevice", I, [&] {
    Invalidate();
    return STATUS_SUCCESS;
  });
}

// A failed deactivation is traced but does not stop the release of the resources, and the callers
// report success either way. It runs at stop and again at removal, so whatever is added here must
// stand being run twice.
void Nubo330Device::Invalidate() {
  const NTSTATUS status = m_Lower.DeActivateConfiguration();
  if (!NT_SUCCESS(status))
    DriverTrace->Trace(TraceWarning,
                       "Nubo330Device::Invalidate DeActivateConfiguration failed, STATUS %x\n",
                       status);
  m_Lower.ReleaseResources();
}

// Hands down this class's own completion routine, so that the answer passes through the traced
// version below before the base class handles it.
NTSTATUS Nubo330Device::OnQueryCapabilities(KIrp& I) {
  return Traced("OnQueryCapabilities", I,
                [&] { return PassCapabilitiesDown(I, OnQueryCapabilitiesComplete); });
}

NTSTATUS Nubo330Device::OnQueryCapabilitiesComplete(KDeviceObject* DeviceObject, KIrp* I,
                                                    void* Context) {
  DriverTrace->Trace(TraceInfo, "Nubo330Device::OnQueryCapabilitiesComplete++.");
  // The base class's status is returned unchanged, because a completion routine's return value
  // decides whether completion of the request goes on.
  const NTSTATUS status = CollectorDevice::OnQueryCapabilitiesComplete(DeviceObject, I, Context);
  DriverTrace->Trace(TraceInfo, "Nubo330Device::OnQueryCapabilitiesComplete--.");
  return status;
}

void Nubo330Device::TraceRequest(KIrp& I) {
  // The description is passed as an argument and not as the format, so a percent sign in it is
  // printed as it stands.
  DriverTrace->Trace(TraceInfo, "%s", I.Describe().c_str());
}

NTSTATUS Nubo330Device::DefaultPnp(KIrp& I) {
  return Traced("DefaultPnp", I, [&] {
    // The request is described before the base class gets it. Once a request has been passed on or
    // completed it may no longer exist, so it must not be read afterwards.
    TraceRequest(I);
    return CollectorDevice::DefaultPnp(I);
  });
}

NTSTATUS Nubo330Device::DefaultPower(KIrp& I) {
  return Traced("DefaultPower", I, [&] {
    TraceRequest(I);
    return CollectorDevice::DefaultPower(I);
  });
}

NTSTATUS Nubo330Device::SystemControl(KIrp& I) {
  return Traced("SystemControl", I, [&] {
    TraceRequest(I);
    return CollectorDevice::SystemControl(I);
  });
}

// Succeeds without touching the configuration or the pipes; they stay as OnStartDevice left them.
NTSTATUS Nubo330Device::OnDevicePowerUp(KIrp& I) {
  return Traced("OnDevicePowerUp", I, [] { return STATUS_SUCCESS; });
}

// Does not deactivate the configuration, which is why OnDevicePowerUp has nothing to restore.
NTSTATUS Nubo330Device::OnDeviceSleep(KIrp& I) {
  return Traced("OnDeviceSleep", I, [] { return STATUS_SUCCESS; });
}
