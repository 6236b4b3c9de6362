/*
 * Connects a driver's interface and pipe objects to the USB device below it. The objects register
 * with the lower device through their Initialize; ActivateConfiguration then checks them against
 * the device's descriptors, selects the configuration and gives a handle to each pipe whose
 * endpoint it finds. BuildBulkTransfer puts that handle into a request block, which SubmitUrb
 * sends down to the physical device object. The registration lists hold plain pointers, so the
 * links are cut on both sides when either party goes.
 */
#include "platform/kernel/KUsb.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/Clock.h"
#include "platform/kernel/IoManager.h"
#include "platform/kernel/KPnpDevice.h"

// Interface and pipe objects may die before or after the lower device: each
// side drops its link to the other.
KUsbLowerDevice::~KUsbLowerDevice() { ReleaseResources(); }

// m_registeredWith is null once the lower device has released its registrations, so this does not
// reach for a lower device that is already gone.
KUsbInterface::~KUsbInterface() {
  if (m_registeredWith) m_registeredWith->Unregister(this);
}

KUsbPipe::~KUsbPipe() {
  if (m_registeredWith) m_registeredWith->Unregister(this);
}

void KUsbLowerDevice::Unregister(KUsbInterface* iface) {
  m_interfaces.erase(std::remove(m_interfaces.begin(), m_interfaces.end(), iface),
                     m_interfaces.end());
  iface->m_registeredWith = nullptr;
}

void KUsbLowerDevice::Unregister(KUsbPipe* pipe) {
  m_pipes.erase(std::remove(m_pipes.begin(), m_pipes.end(), pipe), m_pipes.end());
  pipe->m_registeredWith = nullptr;
}

void KUsbLowerDevice::Initialize(KPnpDevice* owner, KPhysicalDeviceObject* pdo) {
  m_owner = owner;
  m_pdo = pdo;
}

ULONG KUsbLowerDevice::PoolTag() const { return m_owner ? m_owner->PoolTag() : 0; }

void KUsbLowerDevice::Register(KUsbInterface* iface) {
  if (std::find(m_interfaces.begin(), m_interfaces.end(), iface) == m_interfaces.end())
    m_interfaces.push_back(iface);
  iface->m_registeredWith = this;
}

void KUsbLowerDevice::Register(KUsbPipe* pipe) {
  if (std::find(m_pipes.begin(), m_pipes.end(), pipe) == m_pipes.end()) m_pipes.push_back(pipe);
  pipe->m_registeredWith = this;
}

// The descriptor reads and interface checks come before SelectConfiguration, so those failures
// leave the selected configuration and the pipe handles as they were. AC_PIPE_NOT_MATCHED is
// different: by then the configuration is selected and the matched pipes are open.
AC_STATUS KUsbLowerDevice::ActivateConfiguration(UCHAR configurationValue,
                                                 ULONG maxConfigurationSize) {
  if (!m_pdo || !m_pdo->Usb()) return AC_COULD_NOT_GET_DEVICE_DESCRIPTOR;
  KUsbPhysicalDevice& usb = *m_pdo->Usb();
  const int forced = usb.ForcedActivationResult();
  if (forced >= 0) return static_cast<AC_STATUS>(forced);
  if (!usb.ReadDeviceDescriptor()) return AC_COULD_NOT_GET_DEVICE_DESCRIPTOR;
  auto config = std::make_unique<KUsbConfigInfo>();
  if (!usb.ReadConfiguration(configurationValue, maxConfigurationSize, *config))
    return AC_COULD_NOT_GET_CONFIGURATION;

  // The interfaces to configure: the registered interface objects of this
  // configuration, or every interface's first setting when none is
  // registered (after a stop released the registrations).
  std::vector<const KUsbInterfaceInfo*> chosen;
  // Runs parallel to chosen: objects[i] is the object that asked for chosen[i]. It stays empty in
  // the fallback case, where there is no object to receive a pipe count.
  std::vector<KUsbInterface*> objects;
  for (KUsbInterface* iface : m_interfaces) {
    if (iface->ConfigurationValue() != configurationValue) continue;
    bool numberFound = false;
    const KUsbInterfaceInfo* setting = nullptr;
    for (const KUsbInterfaceInfo& info : config->interfaces) {
      if (info.number != iface->InterfaceNumber()) continue;
      numberFound = true;
      if (info.alternate == iface->AlternateSetting()) setting = &info;
    }
    if (!numberFound) return AC_COULD_NOT_LOCATE_INTERFACE;
    if (!setting) return AC_INTERFACE_INIT_FAILED;
    chosen.push_back(setting);
    objects.push_back(iface);
  }
  // Tests the registrations themselves, not chosen: objects registered for another configuration
  // leave chosen empty but do not trigger the fallback.
  if (m_interfaces.empty()) {
    for (const KUsbInterfaceInfo& info : config->interfaces)
      if (info.alternate == 0) chosen.push_back(&info);
  }
  if (!NT_SUCCESS(usb.SelectConfiguration(configurationValue))) return AC_CONFIGURATION_REFUSED;
  m_configured = true;

  ULONG endpoints = 0;
  ULONG matched = 0;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    endpoints += static_cast<ULONG>(chosen[i]->endpoints.size());
    if (i < objects.size()) objects[i]->m_numberOfPipes = static_cast<ULONG>(chosen[i]->endpoints.size());
  }
  for (KUsbPipe* pipe : m_pipes) {
    // A handle from an earlier activation is dropped first, so a pipe whose endpoint is missing
    // now ends up closed.
    pipe->m_handle.reset();
    for (const KUsbInterfaceInfo* info : chosen) {
      for (const KUsbEndpointInfo& ep : info->endpoints) {
        if (ep.address == pipe->EndpointAddress()) {
          pipe->m_handle = std::make_unique<KUsbPipeHandle>(KUsbPipeHandle{ep.address, ep.maxPacketSize});
        }
      }
    }
    if (pipe->m_handle) ++matched;
  }
  m_config = std::move(config);
  // matched counts pipes, endpoints counts the endpoints of the chosen settings. With endpoints
  // 0x81 and 0x02 but a pipe for 0x81 alone, this compares 1 with 2 and returns
  // AC_PIPE_NOT_MATCHED.
  return matched == endpoints ? AC_SUCCESS : AC_PIPE_NOT_MATCHED;
}

NTSTATUS KUsbLowerDevice::DeActivateConfiguration() {
  // The pipes are closed before the device is looked for, so they lose their handles even when
  // STATUS_NO_SUCH_DEVICE is returned.
  for (KUsbPipe* pipe : m_pipes) pipe->m_handle.reset();
  m_configured = false;
  if (!m_pdo || !m_pdo->Usb()) return STATUS_NO_SUCH_DEVICE;
  return m_pdo->Usb()->SelectConfiguration(0);
}

// Cuts links and frees memory; nothing is sent to the device. The objects must go through
// Initialize again before a later activation can match them.
void KUsbLowerDevice::ReleaseResources() {
  for (KUsbPipe* pipe : m_pipes) {
    pipe->m_handle.reset();
    pipe->m_registeredWith = nullptr;
  }
  for (KUsbInterface* iface : m_interfaces) iface->m_registeredWith = nullptr;
  m_pipes.clear();
  m_interfaces.clear();
  m_config.reset();
}

NTSTATUS KUsbLowerDevice::SubmitUrb(PURB urb, PIO_COMPLETION_ROUTINE completion, void* context,
                                    ULONG timeoutMs) {
  if (!m_pdo) return STATUS_NO_SUCH_DEVICE;
  KIrp irp(IRP_MJ_INTERNAL_DEVICE_CONTROL);
  irp.m_ioctl = IOCTL_INTERNAL_USB_SUBMIT_URB;
  irp.m_argument = urb;
  // The deadline is absolute and in microseconds: 250 ms becomes the current time plus 250000.
  // Zero means no time-out and maps to the largest value.
  irp.m_deadlineUs = timeoutMs ? ClockNowUs() + ULONGLONG(timeoutMs) * 1000 : ~0ULL;
  if (completion) irp.SetCompletionRoutine(completion, context, true, true, true);
  // The transfer belongs to the request being handled: cancelling that one
  // (close or removal during a read) cancels the transfer too.
  KIrp* outer = KCurrentRequest();
  int wake = 0;
  // The callback shares ownership of the cancel object. It is removed again after Dispatch, so
  // that a later cancellation of the outer request does not act on this finished transfer.
  std::shared_ptr<KCancel> own = irp.Cancel();
  if (outer) wake = outer->Cancel()->OnSet([own] { own->Set(); });
  const NTSTATUS status = m_pdo->Dispatch(irp);
  if (outer) outer->Cancel()->Remove(wake);
  return status;
}

NTSTATUS KUsbLowerDevice::PnpCall(KIrp& irp) {
  return m_pdo ? m_pdo->Dispatch(irp) : STATUS_NO_SUCH_DEVICE;
}
NTSTATUS KUsbLowerDevice::QueryBusInterface(USB_BUS_INTERFACE_USBDI_V1* busInterface) {
  KIrp irp(IRP_MJ_PNP, IRP_MN_QUERY_INTERFACE);
  irp.m_argument = busInterface;
  // Preset to a failure, after the PnP convention that a driver leaves the status alone for a
  // query it does not handle.
  irp.m_status = STATUS_NOT_SUPPORTED;
  return PnpCall(irp);
}

NTSTATUS KUsbLowerDevice::PnpPowerCall(KIrp& irp) { return PnpCall(irp); }
NTSTATUS KUsbLowerDevice::CallDriver(KIrp& irp) { return PnpCall(irp); }

void KUsbInterface::Initialize(KUsbLowerDevice& lower, UCHAR interfaceNumber,
                               UCHAR configurationValue, UCHAR alternateSetting) {
  m_number = interfaceNumber;
  m_configuration = configurationValue;
  m_alternate = alternateSetting;
  lower.Register(this);
}

void KUsbPipe::Initialize(KUsbLowerDevice& lower, UCHAR endpointAddress,
                          ULONG maximumTransferSize) {
  m_lower = &lower;
  m_address = endpointAddress;
  m_maxTransfer = maximumTransferSize;
  m_handle.reset();
  lower.Register(this);
}

PURB KUsbPipe::BuildBulkTransfer(KMdl* mdl, ULONG length, BOOLEAN in, PURB link,
                                 BOOLEAN shortOk) {
  void* block = ExAllocatePoolWithTag(NonPagedPool, URB_BLOCK_BYTES, m_lower ? m_lower->PoolTag() : 0);
  if (!block) return nullptr;
  // The URB is constructed in place in the pool block; the static_assert against URB_BLOCK_BYTES
  // guarantees that it fits. For an unmatched pipe, the handle stored below is null.
  URB* urb = new (block) URB;
  urb->UrbHeader.Length = URB_BULK_HEADER_LENGTH;
  urb->UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
  urb->PipeHandle = Handle();
  urb->TransferFlags = (in ? USBD_TRANSFER_DIRECTION_IN : 0) | (shortOk ? USBD_SHORT_TRANSFER_OK : 0);
  urb->TransferBufferLength = length;
  urb->TransferBuffer = nullptr;
  urb->TransferBufferMDL = mdl;
  urb->UrbLink = link;
  return urb;
}

BOOLEAN USB_BUS_INTERFACE_USBDI_V1::IsDeviceHighSpeed() const {
  return m_device && m_device->BusData().highSpeed;
}

void USB_BUS_INTERFACE_USBDI_V1::GetUSBDIVersion(ULONG& usbdiVersion,
                                                 ULONG& supportedUsbVersion) const {
  const KUsbBusData d = m_device ? m_device->BusData() : KUsbBusData{};
  usbdiVersion = d.usbdiVersion;
  supportedUsbVersion = d.supportedUsbVersion;
}

NTSTATUS USB_BUS_INTERFACE_USBDI_V1::QueryBusInformation(ULONG level, void* buffer,
                                                         ULONG& length) const {
  if (!m_device) return STATUS_NO_SUCH_DEVICE;
  const KUsbBusData d = m_device->BusData();
  if (level == 0) {
    if (!d.bandwidthKnown) return STATUS_NOT_SUPPORTED;
    if (length < sizeof(USB_BUS_INFORMATION_LEVEL_0)) {
      length = sizeof(USB_BUS_INFORMATION_LEVEL_0);
      return STATUS_INVALID_PARAMETER;
    }
    USB_BUS_INFORMATION_LEVEL_0 info{d.totalBandwidth, d.consumedBandwidth};
    std::memcpy(buffer, &info, sizeof info);
    length = sizeof info;
    return STATUS_SUCCESS;
  }
  if (level == 1) {
    if (d.hostControllerName.empty()) return STATUS_NOT_SUPPORTED;
    // length is the space offered and, on return, the size used or needed. For the name "libusb"
    // and a 4-byte ULONG that is 4 + 6 = 10 bytes; the name is stored without a terminator.
    const ULONG need = static_cast<ULONG>(sizeof(ULONG) + d.hostControllerName.size());
    if (!buffer || length < need) {
      length = need;
      return STATUS_INVALID_PARAMETER;
    }
    const ULONG n = static_cast<ULONG>(d.hostControllerName.size());
    std::memcpy(buffer, &n, sizeof n);
    std::memcpy(static_cast<BYTE*>(buffer) + sizeof n, d.hostControllerName.data(), n);
    length = need;
    return STATUS_SUCCESS;
  }
  return STATUS_NOT_SUPPORTED;
}

NTSTATUS USB_BUS_INTERFACE_USBDI_V1::QueryBusTime(ULONG& currentFrame) const {
  if (!m_device) return STATUS_NO_SUCH_DEVICE;
  currentFrame = m_device->BusData().currentFrame;
  return STATUS_SUCCESS;
}
