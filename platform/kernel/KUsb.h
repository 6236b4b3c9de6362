// The kit's USB side of a function driver: the lower device (the USB device
// below the driver, reached through the bus), interface and pipe objects,
// and the transfer request block.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/KIrp.h"
#include "platform/kernel/KPool.h"
#include "platform/kernel/KUsbBus.h"

class KPnpDevice;
class KPhysicalDeviceObject;
class KUsbPipe;
class KUsbInterface;

constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
// The transfer request block is allocated at this size, whatever it holds.
constexpr std::size_t URB_BLOCK_BYTES = 96;
constexpr USHORT URB_BULK_HEADER_LENGTH = 72;

using USBD_PIPE_HANDLE = void*;
using USBD_STATUS = LONG;

struct URB {
  struct {
    USHORT Length = 0;
    USHORT Function = 0;
    USBD_STATUS Status = 0;
  } UrbHeader;
  USBD_PIPE_HANDLE PipeHandle = nullptr;
  ULONG TransferFlags = 0;
  ULONG TransferBufferLength = 0;
  void* TransferBuffer = nullptr;
  KMdl* TransferBufferMDL = nullptr;
  URB* UrbLink = nullptr;
};
using PURB = URB*;
static_assert(sizeof(URB) <= URB_BLOCK_BYTES);

// Results of ActivateConfiguration.
enum AC_STATUS {
  AC_SUCCESS = 0,
  AC_COULD_NOT_LOCATE_INTERFACE = 1,
  AC_COULD_NOT_GET_CONFIGURATION = 2,
  AC_CONFIGURATION_REFUSED = 3,
  AC_INTERFACE_INIT_FAILED = 4,
  AC_COULD_NOT_GET_DEVICE_DESCRIPTOR = 7,
  AC_PIPE_NOT_MATCHED = 8,
};

// The USB bus interface of the bus driver (USBDI, version 1): diagnostics.
struct USB_BUS_INTERFACE_USBDI_V1 {
  USHORT Version = 0;
  std::shared_ptr<KUsbPhysicalDevice> m_device;
  BOOLEAN IsDeviceHighSpeed() const;
  void GetUSBDIVersion(ULONG& usbdiVersion, ULONG& supportedUsbVersion) const;
  // Level 0: bandwidth; level 1: the host controller's name. Asked with a
  // too small buffer, level 1 reports the size it needs.
  NTSTATUS QueryBusInformation(ULONG level, void* buffer, ULONG& length) const;
  NTSTATUS QueryBusTime(ULONG& currentFrame) const;
};
struct USB_BUS_INFORMATION_LEVEL_0 {
  ULONG TotalBandwidth;
  ULONG ConsumedBandwidth;
};
// Level 1: ULONG name length in bytes, then the name.

class KUsbLowerDevice {
 public:
  KUsbLowerDevice() = default;
  ~KUsbLowerDevice();
  KUsbLowerDevice(const KUsbLowerDevice&) = delete;
  KUsbLowerDevice& operator=(const KUsbLowerDevice&) = delete;

  // Attaches `owner` over the physical device object.
  void Initialize(KPnpDevice* owner, KPhysicalDeviceObject* pdo);
  AC_STATUS ActivateConfiguration(UCHAR configurationValue, ULONG maxConfigurationSize = 4096);
  NTSTATUS DeActivateConfiguration();
  // Frees the configuration information and the registrations of the
  // interface and pipe objects.
  void ReleaseResources();
  // Sends the URB down (internal device control IOCTL_INTERNAL_USB_SUBMIT_URB)
  // and waits; without completion routine and with a time-out, the request is
  // cancelled after `timeoutMs` and STATUS_TIMEOUT returned.
  NTSTATUS SubmitUrb(PURB urb, PIO_COMPLETION_ROUTINE completion = nullptr,
                     void* context = nullptr, ULONG timeoutMs = 0);
  // Passes a request to the device below; returns its status.
  NTSTATUS PnpCall(KIrp& irp);
  NTSTATUS PnpPowerCall(KIrp& irp);
  NTSTATUS CallDriver(KIrp& irp);
  // Asks the bus driver below for its USB bus interface.
  NTSTATUS QueryBusInterface(USB_BUS_INTERFACE_USBDI_V1* busInterface);

  KPnpDevice* Owner() const { return m_owner; }
  KPhysicalDeviceObject* PhysicalDevice() const { return m_pdo; }
  ULONG PoolTag() const;

  // Kit internals: registration of interface and pipe objects.
  void Register(KUsbInterface* iface);
  void Register(KUsbPipe* pipe);
  void Unregister(KUsbInterface* iface);
  void Unregister(KUsbPipe* pipe);
  bool IsConfigured() const { return m_configured; }

 private:
  KPnpDevice* m_owner = nullptr;
  KPhysicalDeviceObject* m_pdo = nullptr;
  std::vector<KUsbInterface*> m_interfaces;
  std::vector<KUsbPipe*> m_pipes;
  std::unique_ptr<KUsbConfigInfo> m_config;
  bool m_configured = false;
};

class KUsbInterface {
 public:
  KUsbInterface() = default;
  ~KUsbInterface();
  KUsbInterface(const KUsbInterface&) = delete;
  KUsbInterface& operator=(const KUsbInterface&) = delete;
  void Initialize(KUsbLowerDevice& lower, UCHAR interfaceNumber = 0, UCHAR configurationValue = 1,
                  UCHAR alternateSetting = 0);
  UCHAR InterfaceNumber() const { return m_number; }
  UCHAR ConfigurationValue() const { return m_configuration; }
  UCHAR AlternateSetting() const { return m_alternate; }
  ULONG NumberOfPipes() const { return m_numberOfPipes; }

 private:
  friend class KUsbLowerDevice;
  KUsbLowerDevice* m_registeredWith = nullptr;
  UCHAR m_number = 0;
  UCHAR m_configuration = 1;
  UCHAR m_alternate = 0;
  ULONG m_numberOfPipes = 0;
};

// The pipe handle that the active configuration gives a matched pipe.
struct KUsbPipeHandle {
  UCHAR endpoint;
  USHORT maxPacket;
};

class KUsbPipe {
 public:
  KUsbPipe() = default;
  ~KUsbPipe();
  KUsbPipe(const KUsbPipe&) = delete;
  KUsbPipe& operator=(const KUsbPipe&) = delete;
  void Initialize(KUsbLowerDevice& lower, UCHAR endpointAddress, ULONG maximumTransferSize);
  UCHAR EndpointAddress() const { return m_address; }
  ULONG MaximumTransferSize() const { return m_maxTransfer; }
  // The handle from the active configuration; null when not matched.
  USBD_PIPE_HANDLE Handle() const { return m_handle.get(); }
  bool IsOpen() const { return m_handle != nullptr; }
  // One bulk transfer for `length` bytes of the descriptor's buffer, in a
  // block from non-paged pool with the driver's tag; null when it cannot be
  // allocated. The caller frees it with ExFreePool.
  PURB BuildBulkTransfer(KMdl* mdl, ULONG length, BOOLEAN in, PURB link = nullptr,
                         BOOLEAN shortOk = 0);

 private:
  friend class KUsbLowerDevice;
  KUsbLowerDevice* m_lower = nullptr;
  KUsbLowerDevice* m_registeredWith = nullptr;
  UCHAR m_address = 0;
  ULONG m_maxTransfer = 0;
  std::unique_ptr<KUsbPipeHandle> m_handle;
};
