// The in-process I/O manager and Plug and Play manager: device objects with
// their names and symbolic links, the device-interface registry by GUID,
// file objects (create with sharing, read, write, device control, clean-up
// and close, cancellation of the request in progress), and the arrival,
// start, stop, removal and surprise removal of the devices a USB backend
// announces. Device and file objects are reference-counted, so a request in
// progress never outlives the objects it uses.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/afx/Guid.h"
#include "platform/kernel/KDriver.h"
#include "platform/kernel/KIrp.h"
#include "platform/kernel/KUsbBus.h"

class KPnpDevice;

// The USB device interface class every plugged-in USB device is announced
// under (the main frame listens for it).
inline const GUID GUID_DEVINTERFACE_USB_DEVICE = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

class KDeviceObject {
 public:
  ~KDeviceObject();
  const std::string& Name() const { return m_name; }      // "\Device\..." or empty
  const std::string& Link() const { return m_link; }      // "\??\..." or empty
  ULONG DeviceType() const { return m_type; }
  ULONG Characteristics() const { return m_characteristics; }
  ULONG Flags() const { return m_flags; }
  void* Extension() const { return m_extension; }
  KDriver* Driver() const { return m_driver; }
  KPhysicalDeviceObject* PhysicalDevice() const { return m_pdo; }
  KPnpDevice* Device() const { return m_device; }
  // Kit internal: the device class constructed in the extension.
  void SetDevice(KPnpDevice* device);

  // The rest is the I/O manager's own (kit internal).
  KDeviceObject() = default;
  std::string m_name, m_link;
  ULONG m_type = 0, m_characteristics = 0, m_flags = 0;
  KDriver* m_driver = nullptr;
  ULONG m_tag = 0;
  KPhysicalDeviceObject* m_pdo = nullptr;
  void* m_extension = nullptr;
  KPnpDevice* m_device = nullptr;
  bool m_deleted = false;
  // Dispatches in progress; the deletion waits for them (a create may have
  // found the device just before its removal).
  std::mutex m_activeLock;
  std::condition_variable m_activeDone;
  int m_active = 0;
  // The I/O manager's books of the files open on this device.
  int m_openFiles = 0;
  int m_readers = 0, m_writers = 0, m_sharedRead = 0, m_sharedWrite = 0;
};

// The bus driver's device object of one plugged-in USB device.
class KPhysicalDeviceObject {
 public:
  const std::string& InstanceId() const { return m_instance; }
  const std::string& Service() const { return m_service; }
  const std::shared_ptr<KUsbPhysicalDevice>& Usb() const { return m_usb; }
  // The function device attached over it (null when none or removed).
  std::shared_ptr<KDeviceObject> FunctionDevice() const;
  const DEVICE_CAPABILITIES& Capabilities() const { return m_caps; }
  bool IsRemoved() const { return m_removed; }
  // The bus driver's handling of a request passed down to it.
  NTSTATUS Dispatch(KIrp& irp);

  // The rest is the Plug and Play manager's own (kit internal).
  std::string m_instance;
  std::string m_service;
  std::shared_ptr<KUsbPhysicalDevice> m_usb;
  std::shared_ptr<KDeviceObject> m_fdo;
  std::string m_usbLink;
  DEVICE_CAPABILITIES m_caps;
  // Read by transfers on the collector's worker thread without the Plug
  // and Play lock, written by an unplug on another thread.
  std::atomic<bool> m_surpriseRemoved{false};
  bool m_removalDeferred = false;
  std::atomic<bool> m_removed{false};
};

class KFileObject;

// Access and sharing bits of a create.
constexpr ULONG FILE_READ_DATA_ACCESS = 1;
constexpr ULONG FILE_WRITE_DATA_ACCESS = 2;
constexpr ULONG FILE_SHARE_READ_ACCESS = 1;
constexpr ULONG FILE_SHARE_WRITE_ACCESS = 2;

// Opens the device that `path` names: "\\.\name" (a symbolic link under
// "\??\") or a device interface path "\\?\...". A second open of an
// exclusive device is refused here, before any driver handler runs, with
// STATUS_SHARING_VIOLATION.
NTSTATUS IoCreateFile(const std::string& path, ULONG access, ULONG shareAccess,
                      std::shared_ptr<KFileObject>& file);
// Synchronous requests on a file: one at a time per file. An empty buffer
// gets no memory descriptor.
NTSTATUS IoReadFile(const std::shared_ptr<KFileObject>& file, void* buffer, ULONG length,
                    ULONG& transferred);
NTSTATUS IoWriteFile(const std::shared_ptr<KFileObject>& file, const void* buffer, ULONG length,
                     ULONG& transferred);
NTSTATUS IoDeviceControl(const std::shared_ptr<KFileObject>& file, ULONG code, const void* in,
                         ULONG inLength, void* out, ULONG outLength, ULONG& returned);
// Cancels the request in progress on the file (from any thread); FALSE when
// none was in progress.
bool IoCancelFileIo(const std::shared_ptr<KFileObject>& file);
// The last handle closed: cancels a request in progress, waits for it to
// end, then sends clean-up and close.
void IoCloseFile(const std::shared_ptr<KFileObject>& file);

// Device interfaces.
NTSTATUS IoRegisterDeviceInterface(KPhysicalDeviceObject* pdo, const GUID& interfaceClass,
                                   const char* referenceString, std::string& link);
NTSTATUS IoSetDeviceInterfaceState(const std::string& link, bool enable);
// The enabled interfaces of a class, as device paths ("\\?\..."), in the
// order they were registered.
std::vector<std::string> IoGetDeviceInterfaces(const GUID& interfaceClass);
using KInterfaceNotice = std::function<void(const GUID& interfaceClass, const std::string& path,
                                            bool arrived)>;
int IoRegisterInterfaceNotification(KInterfaceNotice notice);
void IoUnregisterInterfaceNotification(int id);
// Test hook: the registration after the next `skip` ones fails.
void IoFailNextInterfaceRegistration(int skip = 0);

// Plug and Play manager. The backend names the driver service that binds the
// device; the driver is loaded on its first device and unloaded with its last.
std::shared_ptr<KPhysicalDeviceObject> PnpDeviceArrived(std::shared_ptr<KUsbPhysicalDevice> usb,
                                                        const std::string& service);
// Start (again) a device that is stopped; the start status.
NTSTATUS PnpStartDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
// Query-stop, then stop (resource rebalancing); the query's refusal status.
NTSTATUS PnpStopDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
// Query-remove, then removal; the query's refusal status.
NTSTATUS PnpRemoveDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
// The device vanished: surprise removal now, removal once its last file is
// closed.
void PnpSurpriseRemoval(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
// Sends a Plug and Play, power or system-control request to the top of the
// device's stack.
NTSTATUS PnpSendRequest(const std::shared_ptr<KPhysicalDeviceObject>& pdo, KIrp& irp);
bool PnpIsDriverLoaded(const std::string& service);
int PnpDeviceObjectCount(const std::string& service);
// The physical devices present, in arrival order.
std::vector<std::shared_ptr<KPhysicalDeviceObject>> PnpDevices();
