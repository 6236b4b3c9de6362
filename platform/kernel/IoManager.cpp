/*
 * Routes file and Plug and Play requests to drivers in user space and keeps the books they depend
 * on. An arrival creates a physical device object, loads its driver if needed, lets AddDevice
 * create the function device, then starts it. An open resolves a path to a device object and books
 * its sharing, and later requests reach the driver as IRPs through KIoInternals::Call. All shared
 * state sits in the KIoInternals singleton: `pnp` serialises Plug and Play operations and is taken
 * before `lock`, which guards the maps and lists. `lock` is not recursive, so it is released
 * before driver code or interface notices run, since both may call back in here.
 */
#include "platform/kernel/IoManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/kernel/KPnpDevice.h"
#include "platform/kernel/KUsb.h"

// One open of a device. It holds the device object by shared pointer, so a file that outlives the
// removal still has a valid object to ask and gets STATUS_NO_SUCH_DEVICE from Call.
class KFileObject {
 public:
  std::shared_ptr<KDeviceObject> m_device;
  // Access and sharing are kept as given at create, because the close must take back exactly what
  // the create booked.
  ULONG m_access = 0;
  ULONG m_share = 0;
  std::mutex m_ioLock;     // one request at a time
  std::mutex m_stateLock;  // guards the two below
  // Points at an IRP on the requesting thread's stack, so it may be used only while m_stateLock is
  // held.
  KIrp* m_current = nullptr;
  // Set once by IoCloseFile and never cleared; requests that come later are refused.
  bool m_closed = false;
};

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string GuidText(const GUID& g) { return Lower(g.ToString()); }

// One registered device interface. `pdo` is a raw pointer, so the entries of a device must go
// before the device does; DoRemove sees to that.
struct Interface {
  GUID cls;
  // Lookups compare this form, while `path` keeps the case of the reference string for display.
  std::string key;   // lower case, after "\??\"
  std::string path;  // "\\?\..." as listed
  KPhysicalDeviceObject* pdo;
  bool enabled = false;
};

struct LoadedDriver {
  KDriver* driver = nullptr;
  // Device objects created and not yet deleted; UnloadIfIdle unloads the driver only at zero.
  int devices = 0;
};

}  // namespace

struct KIoInternals {
  std::mutex lock;  // the namespace and books below
  std::recursive_mutex pnp;  // one Plug and Play operation at a time
  std::map<std::string, std::shared_ptr<KDeviceObject>> named;  // lower-case name
  std::map<std::string, std::string> links;                    // lower-case link -> name
  // Owns the device objects: drivers only get raw pointers from CreateDeviceObject, and the entry
  // stays until DeleteDeviceObject.
  std::vector<std::shared_ptr<KDeviceObject>> objects;          // every live device object
  std::vector<Interface> interfaces;
  std::map<int, KInterfaceNotice> notices;
  int nextNotice = 0;
  // Registrations left before the forced failure; -1 means none is planned.
  int failInterfaceAfter = -1;
  std::map<std::string, KDriverService> services;
  // Owns the driver instances by service name; UnloadIfIdle deletes them.
  std::map<std::string, LoadedDriver> loaded;
  std::vector<std::shared_ptr<KPhysicalDeviceObject>> pdos;

  static KIoInternals& Get() {
    static KIoInternals* io = new KIoInternals;  // alive until exit
    return *io;
  }

  // Calls a copy of the notices with the lock released, so a notice may itself register,
  // unregister or list interfaces. A notice unregistered during the round can therefore still be
  // called once more.
  static void Notify(const GUID& cls, const std::string& path, bool arrived) {
    KIoInternals& io = Get();
    std::vector<KInterfaceNotice> notices;
    {
      std::lock_guard<std::mutex> l(io.lock);
      for (auto& [id, n] : io.notices) notices.push_back(n);
    }
    for (auto& n : notices) n(cls, path, arrived);
  }

  static std::shared_ptr<KDeviceObject> Resolve(const std::string& path);
  static void RemoveInterfacesOf(KPhysicalDeviceObject* pdo);
  static void DoRemove(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
  static void FileClosed(KDeviceObject* device);
  // The gate every request to a driver passes. It counts the dispatch in m_active under the same
  // lock that DeleteDeviceObject uses to mark the object deleted, so a request either is refused
  // here or is waited for there. The driver is not touched for a deleted object, which matters
  // because it may be unloaded by then.
  static NTSTATUS Call(const std::shared_ptr<KDeviceObject>& device, KIrp& irp) {
    KPnpDevice* d;
    {
      std::lock_guard<std::mutex> l(device->m_activeLock);
      d = device->m_device;
      if (!d || device->m_deleted) return STATUS_NO_SUCH_DEVICE;
      ++device->m_active;
    }
    const NTSTATUS status = device->m_driver->DispatchFilter(d, irp);
    {
      std::lock_guard<std::mutex> l(device->m_activeLock);
      --device->m_active;
    }
    // Notifying after the unlock is fine because the caller's shared pointer keeps the condition
    // variable alive.
    device->m_activeDone.notify_all();
    return status;
  }
};

// ---------------------------------------------------------------------------
// Driver services and device objects

void KRegisterDriverService(const KDriverService& service) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  io.services[service.name] = service;
}

// Frees only the raw memory. The device class inside it was destroyed earlier, by
// DeleteDeviceObject, while files could still hold this object.
KDeviceObject::~KDeviceObject() {
  if (m_extension) ExFreePoolWithTag(m_extension, m_tag);
}

// Until this runs m_device is null and Call refuses requests, so an object that can already be
// found by name cannot reach a half-built device.
void KDeviceObject::SetDevice(KPnpDevice* device) {
  m_device = device;
  if (device) device->AttachTo(this);
}

// Returns null, with nothing registered, when the extension cannot be allocated. The caller does
// not own the returned pointer and must give it back through DeleteDeviceObject.
KDeviceObject* KDriver::CreateDeviceObject(KPhysicalDeviceObject* pdo, const char* name,
                                           ULONG type, const char* link, ULONG characteristics,
                                           ULONG flags, std::size_t extensionSize) {
  KIoInternals& io = KIoInternals::Get();
  void* extension = ExAllocatePoolWithTag(NonPagedPool, extensionSize, m_poolTag);
  if (!extension) return nullptr;
  std::shared_ptr<KDeviceObject> object(new KDeviceObject);
  object->m_extension = extension;
  object->m_tag = m_poolTag;
  object->m_type = type;
  object->m_characteristics = characteristics;
  object->m_flags = flags;
  object->m_driver = this;
  object->m_pdo = pdo;
  std::lock_guard<std::mutex> l(io.lock);
  if (name) {
    object->m_name = std::string("\\Device\\") + name;
    io.named[Lower(object->m_name)] = object;
  }
  if (link) {
    object->m_link = std::string("\\??\\") + link;
    io.links[Lower(object->m_link)] = object->m_name;
  }
  io.objects.push_back(object);
  // Counts only for a driver already in `loaded`, which is why PnpDeviceArrived enters it there
  // before it calls AddDevice.
  for (auto& [svc, ld] : io.loaded)
    if (ld.driver == this) ++ld.devices;
  return object.get();
}

// Takes the object out of use, waits for running dispatches, destroys the device and then clears
// the books. Calling it from a dispatch on the same object would wait for itself forever.
void KDriver::DeleteDeviceObject(KDeviceObject* object) {
  if (!object) return;
  KIoInternals& io = KIoInternals::Get();
  KPnpDevice* device;
  {
    std::unique_lock<std::mutex> l(object->m_activeLock);
    device = object->m_device;
    // Clearing the pointer and setting the flag before the wait keeps new dispatches out, so
    // m_active can only fall.
    object->m_device = nullptr;
    object->m_deleted = true;
    object->m_activeDone.wait(l, [object] { return object->m_active == 0; });
  }
  // The device was constructed inside the extension, so its destructor is called directly; the
  // memory goes with the last reference to the object.
  if (device) device->~KPnpDevice();
  // Declared before the lock guard so that it is destroyed after it: if this is the last
  // reference, the object is freed with the lock released.
  std::shared_ptr<KDeviceObject> keep;
  std::lock_guard<std::mutex> l(io.lock);
  if (!object->m_name.empty()) io.named.erase(Lower(object->m_name));
  if (!object->m_link.empty()) io.links.erase(Lower(object->m_link));
  for (auto it = io.objects.begin(); it != io.objects.end(); ++it) {
    if (it->get() == object) {
      keep = *it;  // released after the lock
      io.objects.erase(it);
      break;
    }
  }
  for (auto& [svc, ld] : io.loaded)
    if (ld.driver == this && ld.devices > 0) --ld.devices;
}

// ---------------------------------------------------------------------------
// The bus driver's side

std::shared_ptr<KDeviceObject> KPhysicalDeviceObject::FunctionDevice() const {
  std::lock_guard<std::mutex> l(KIoInternals::Get().lock);
  return m_fdo;
}

// The bottom of the device stack: every path completes the IRP here, either with a definite status
// or with the one it arrived with.
NTSTATUS KPhysicalDeviceObject::Dispatch(KIrp& irp) {
  switch (irp.MajorFunction()) {
    case IRP_MJ_PNP:
      switch (irp.MinorFunction()) {
        case IRP_MN_QUERY_CAPABILITIES:
          if (irp.DeviceCapabilities()) {
            irp.DeviceCapabilities()->Removable = true;
          }
          return irp.CompleteFromBelow(nullptr, STATUS_SUCCESS);
        case IRP_MN_QUERY_INTERFACE: {
          auto* bus = static_cast<USB_BUS_INTERFACE_USBDI_V1*>(irp.Argument());
          // Without a bus interface the status is left as it came, so the caller can tell "not
          // offered" from success.
          if (!bus || !m_usb || !m_usb->BusData().available)
            return irp.CompleteFromBelow(nullptr, irp.Status());
          bus->Version = static_cast<USHORT>(m_usb->BusData().busInterfaceVersion);
          bus->m_device = m_usb;
          return irp.CompleteFromBelow(nullptr, STATUS_SUCCESS);
        }
        case IRP_MN_START_DEVICE:
          // A device that was unplugged cannot be started again, even though its function device
          // may still exist while files are open.
          return irp.CompleteFromBelow(nullptr, m_surpriseRemoved ? STATUS_NO_SUCH_DEVICE
                                                                  : STATUS_SUCCESS);
        case IRP_MN_STOP_DEVICE:
        case IRP_MN_REMOVE_DEVICE:
        case IRP_MN_SURPRISE_REMOVAL:
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
          return irp.CompleteFromBelow(nullptr, STATUS_SUCCESS);
        default:
          // Unknown requests keep the status they came with.
          return irp.CompleteFromBelow(nullptr, irp.Status());
      }
    case IRP_MJ_POWER:
      return irp.CompleteFromBelow(nullptr, STATUS_SUCCESS);
    case IRP_MJ_SYSTEM_CONTROL:
      return irp.CompleteFromBelow(nullptr, irp.Status());
    case IRP_MJ_INTERNAL_DEVICE_CONTROL: {
      if (irp.IoctlCode() != IOCTL_INTERNAL_USB_SUBMIT_URB || !irp.Argument())
        return irp.CompleteFromBelow(nullptr, STATUS_INVALID_DEVICE_REQUEST);
      // TransferBufferLength works both ways: it brings in the size wanted and takes back the
      // bytes moved, so the paths that refuse the transfer set it to zero.
      URB* urb = static_cast<URB*>(irp.Argument());
      auto* handle = static_cast<KUsbPipeHandle*>(urb->PipeHandle);
      if (urb->UrbHeader.Function != URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER || !handle) {
        urb->TransferBufferLength = 0;
        return irp.CompleteFromBelow(nullptr, STATUS_INVALID_PARAMETER);
      }
      // Checked without the Plug and Play lock, as transfers run beside an unplug; the flag is
      // atomic for that reason.
      if (m_surpriseRemoved || !m_usb) {
        urb->TransferBufferLength = 0;
        return irp.CompleteFromBelow(nullptr, STATUS_DEVICE_NOT_CONNECTED);
      }
      // A memory descriptor takes precedence over the plain buffer pointer.
      BYTE* buffer = urb->TransferBufferMDL ? urb->TransferBufferMDL->m_address
                                            : static_cast<BYTE*>(urb->TransferBuffer);
      ULONG moved = 0;
      const NTSTATUS status = m_usb->BulkTransfer(handle->endpoint, buffer,
                                                  urb->TransferBufferLength, urb->TransferFlags,
                                                  moved, irp.m_deadlineUs, *irp.Cancel());
      // The count is stored whatever the status, so a transfer that fails part-way still reports
      // what it moved.
      urb->TransferBufferLength = moved;
      urb->UrbHeader.Status = NT_SUCCESS(status) ? 0 : status;
      return irp.CompleteFromBelow(nullptr, status);
    }
    default:
      return irp.CompleteFromBelow(nullptr, STATUS_INVALID_DEVICE_REQUEST);
  }
}

// ---------------------------------------------------------------------------
// Device interfaces

NTSTATUS IoRegisterDeviceInterface(KPhysicalDeviceObject* pdo, const GUID& interfaceClass,
                                   const char* referenceString, std::string& link) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  // With a skip of 2, two calls count 2 and 1 down and succeed, the third finds 0 and fails, and
  // the counter ends at -1, switched off.
  if (io.failInterfaceAfter >= 0 && io.failInterfaceAfter-- == 0)
    return STATUS_INSUFFICIENT_RESOURCES;
  if (!pdo) return STATUS_INVALID_PARAMETER;
  char ids[32];
  USHORT vid = pdo->Usb() ? pdo->Usb()->VendorId() : 0;
  USHORT pid = pdo->Usb() ? pdo->Usb()->ProductId() : 0;
  std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", vid, pid);
  std::string rest = std::string("usb#") + ids + "#" + Lower(pdo->InstanceId()) + "#" +
                     GuidText(interfaceClass);
  if (referenceString) rest += std::string("\\") + referenceString;
  link = "\\??\\" + rest;
  // Registering the same interface twice succeeds with the same link and leaves its enabled state
  // alone.
  for (const Interface& i : io.interfaces)
    if (i.key == Lower(rest)) return STATUS_SUCCESS;
  io.interfaces.push_back(Interface{interfaceClass, Lower(rest), "\\\\?\\" + rest, pdo, false});
  return STATUS_SUCCESS;
}

// Expects the link that IoRegisterDeviceInterface gave out, in any letter case. Setting the state
// it already has succeeds without a notice, so listeners see real changes only.
NTSTATUS IoSetDeviceInterfaceState(const std::string& link, bool enable) {
  KIoInternals& io = KIoInternals::Get();
  std::string key = Lower(link);
  if (key.rfind("\\??\\", 0) == 0) key = key.substr(4);
  GUID cls;
  std::string path;
  {
    std::lock_guard<std::mutex> l(io.lock);
    auto it = std::find_if(io.interfaces.begin(), io.interfaces.end(),
                           [&](const Interface& i) { return i.key == key; });
    if (it == io.interfaces.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
    if (it->enabled == enable) return STATUS_SUCCESS;
    it->enabled = enable;
    cls = it->cls;
    path = it->path;
  }
  // Class and path were copied out because the entry may be erased as soon as the lock is
  // released.
  KIoInternals::Notify(cls, path, enable);
  return STATUS_SUCCESS;
}

std::vector<std::string> IoGetDeviceInterfaces(const GUID& interfaceClass) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  std::vector<std::string> paths;
  for (const Interface& i : io.interfaces)
    if (i.enabled && i.cls == interfaceClass) paths.push_back(i.path);
  return paths;
}

int IoRegisterInterfaceNotification(KInterfaceNotice notice) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  // Ids start at 1 and are not reused, so zero can stand for "not registered" in a caller.
  io.notices[++io.nextNotice] = std::move(notice);
  return io.nextNotice;
}

void IoUnregisterInterfaceNotification(int id) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  io.notices.erase(id);
}

void IoFailNextInterfaceRegistration(int skip) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  io.failInterfaceAfter = skip;
}

// Erases all interfaces of the device but announces only those still enabled, so one that was
// disabled earlier is not reported gone twice.
void KIoInternals::RemoveInterfacesOf(KPhysicalDeviceObject* pdo) {
  KIoInternals& io = Get();
  std::vector<std::pair<GUID, std::string>> gone;
  {
    std::lock_guard<std::mutex> l(io.lock);
    for (auto it = io.interfaces.begin(); it != io.interfaces.end();) {
      if (it->pdo == pdo) {
        if (it->enabled) gone.emplace_back(it->cls, it->path);
        it = io.interfaces.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [cls, path] : gone) Notify(cls, path, false);
}

// ---------------------------------------------------------------------------
// Files

std::shared_ptr<KDeviceObject> KIoInternals::Resolve(const std::string& path) {
  KIoInternals& io = Get();
  std::string p = Lower(path);
  if (p.rfind("\\\\.\\", 0) == 0 || p.rfind("\\\\?\\", 0) == 0) p = "\\??\\" + p.substr(4);
  if (p.rfind("\\??\\", 0) == 0) {
    const std::string rest = p.substr(4);
    for (const Interface& i : io.interfaces) {
      if (i.key == rest) {
        // A disabled interface ends the search: it is refused like an unknown name.
        if (!i.enabled || !i.pdo) return nullptr;
        return i.pdo->m_fdo;
      }
    }
    auto link = io.links.find(p);
    if (link == io.links.end()) return nullptr;
    p = Lower(link->second);
  }
  auto named = io.named.find(p);
  return named == io.named.end() ? nullptr : named->second;
}

NTSTATUS IoCreateFile(const std::string& path, ULONG access, ULONG shareAccess,
                      std::shared_ptr<KFileObject>& file) {
  file.reset();
  KIoInternals& io = KIoInternals::Get();
  std::shared_ptr<KDeviceObject> device;
  const bool wantRead = access & FILE_READ_DATA_ACCESS;
  const bool wantWrite = access & FILE_WRITE_DATA_ACCESS;
  const bool shareRead = shareAccess & FILE_SHARE_READ_ACCESS;
  const bool shareWrite = shareAccess & FILE_SHARE_WRITE_ACCESS;
  {
    std::lock_guard<std::mutex> l(io.lock);
    device = KIoInternals::Resolve(path);
    if (!device) return STATUS_OBJECT_NAME_NOT_FOUND;
    KDeviceObject& d = *device;
    // An exclusive device takes one file at a time; the driver never sees
    // the second create.
    if ((d.m_flags & DO_EXCLUSIVE) && d.m_openFiles > 0) return STATUS_SHARING_VIOLATION;
    // A shared count below the open count means some open file does not share that access. Say one
    // file reads and writes but shares reading only: open 1, writers 1, sharedRead 1, sharedWrite
    // 0. A second reader that shares both passes (1 < 1 is false), a second writer fails (0 < 1),
    // and so does a reader that does not share writing.
    if ((wantRead && d.m_sharedRead < d.m_openFiles) ||
        (wantWrite && d.m_sharedWrite < d.m_openFiles) || (!shareRead && d.m_readers > 0) ||
        (!shareWrite && d.m_writers > 0))
      return STATUS_SHARING_VIOLATION;
    // Booked before the driver runs, so two creates cannot both pass.
    ++d.m_openFiles;
    d.m_readers += wantRead;
    d.m_writers += wantWrite;
    d.m_sharedRead += shareRead;
    d.m_sharedWrite += shareWrite;
  }
  auto f = std::make_shared<KFileObject>();
  f->m_device = device;
  f->m_access = access;
  f->m_share = shareAccess;
  KIrp irp(IRP_MJ_CREATE);
  const NTSTATUS status = KIoInternals::Call(device, irp);
  // The driver refused the create, so the booking is undone and the caller's file stays null; no
  // clean-up or close is sent.
  if (!NT_SUCCESS(status)) {
    std::lock_guard<std::mutex> l(io.lock);
    KDeviceObject& d = *device;
    --d.m_openFiles;
    d.m_readers -= wantRead;
    d.m_writers -= wantWrite;
    d.m_sharedRead -= shareRead;
    d.m_sharedWrite -= shareWrite;
    return status;
  }
  file = f;
  return status;
}

namespace {

// Runs `irp` on the file's device as the file's request in progress, where a
// cancellation finds it; one request at a time per file. On a file closed
// meanwhile the device sees nothing: STATUS_INVALID_HANDLE, the request's
// information left as it was.
NTSTATUS CallAsFileRequest(KFileObject& file, KIrp& irp) {
  // Held for the whole request. It is always taken before m_stateLock, which is held only briefly
  // so that a cancel can get in while the driver works.
  std::lock_guard<std::mutex> one(file.m_ioLock);
  {
    std::lock_guard<std::mutex> l(file.m_stateLock);
    if (file.m_closed) return STATUS_INVALID_HANDLE;
    file.m_current = &irp;
  }
  const NTSTATUS status = KIoInternals::Call(file.m_device, irp);
  std::lock_guard<std::mutex> l(file.m_stateLock);
  // Cleared under the lock before the IRP goes out of scope, so a cancel cannot reach a request
  // that has ended.
  file.m_current = nullptr;
  return status;
}

// Shared by read and write. Access is checked against the create before the driver sees anything,
// and `transferred` is zero on every early return.
NTSTATUS Transfer(const std::shared_ptr<KFileObject>& file, UCHAR major, BYTE* buffer,
                  ULONG length, ULONG& transferred) {
  transferred = 0;
  if (!file) return STATUS_INVALID_HANDLE;
  const ULONG needed = major == IRP_MJ_READ ? FILE_READ_DATA_ACCESS : FILE_WRITE_DATA_ACCESS;
  if (!(file->m_access & needed)) return STATUS_ACCESS_DENIED;
  KIrp irp(major);
  KMdl mdl{buffer, length};
  irp.m_mdl = length ? &mdl : nullptr;
  irp.m_length = length;
  const NTSTATUS status = CallAsFileRequest(*file, irp);
  // Capped at the buffer length, so the caller can rely on the count whatever the driver reported.
  transferred = static_cast<ULONG>(std::min<ULONG_PTR>(irp.Information(), length));
  return status;
}

}  // namespace

NTSTATUS IoReadFile(const std::shared_ptr<KFileObject>& file, void* buffer, ULONG length,
                    ULONG& transferred) {
  return Transfer(file, IRP_MJ_READ, static_cast<BYTE*>(buffer), length, transferred);
}

NTSTATUS IoWriteFile(const std::shared_ptr<KFileObject>& file, const void* buffer, ULONG length,
                     ULONG& transferred) {
  return Transfer(file, IRP_MJ_WRITE, static_cast<BYTE*>(const_cast<void*>(buffer)), length,
                  transferred);
}

NTSTATUS IoDeviceControl(const std::shared_ptr<KFileObject>& file, ULONG code, const void* in,
                         ULONG inLength, void* out, ULONG outLength, ULONG& returned) {
  returned = 0;
  if (!file) return STATUS_INVALID_HANDLE;
  KIrp irp(IRP_MJ_DEVICE_CONTROL);
  irp.m_ioctl = code;
  irp.m_argument = const_cast<void*>(in);
  irp.m_length = outLength;
  // A value the handler must leave alone when it refuses the request.
  irp.m_information = 0;
  const NTSTATUS status = CallAsFileRequest(*file, irp);
  returned = static_cast<ULONG>(std::min<ULONG_PTR>(irp.Information(), outLength));
  return status;
}

bool IoCancelFileIo(const std::shared_ptr<KFileObject>& file) {
  if (!file) return false;
  std::lock_guard<std::mutex> l(file->m_stateLock);
  if (!file->m_current) return false;
  // Set while the state lock is held, which keeps the IRP alive. This only asks: the request ends
  // when its handler notices.
  file->m_current->Cancel()->Set();
  return true;
}

// Closing twice does nothing the second time. Marking the file closed before waiting matters: a
// request queued on m_ioLock then finds the flag and is refused instead of running after the
// close.
void IoCloseFile(const std::shared_ptr<KFileObject>& file) {
  if (!file) return;
  {
    std::lock_guard<std::mutex> l(file->m_stateLock);
    if (file->m_closed) return;
    file->m_closed = true;
    if (file->m_current) file->m_current->Cancel()->Set();
  }
  // Waits for the cancelled request to end.
  std::lock_guard<std::mutex> one(file->m_ioLock);
  const std::shared_ptr<KDeviceObject>& device = file->m_device;
  // The results are ignored, since a device already removed refuses both and the books must be
  // released anyway.
  KIrp cleanup(IRP_MJ_CLEANUP);
  KIoInternals::Call(device, cleanup);
  KIrp close(IRP_MJ_CLOSE);
  KIoInternals::Call(device, close);
  KIoInternals& io = KIoInternals::Get();
  {
    std::lock_guard<std::mutex> l(io.lock);
    KDeviceObject& d = *device;
    --d.m_openFiles;
    d.m_readers -= (file->m_access & FILE_READ_DATA_ACCESS) != 0;
    d.m_writers -= (file->m_access & FILE_WRITE_DATA_ACCESS) != 0;
    d.m_sharedRead -= (file->m_share & FILE_SHARE_READ_ACCESS) != 0;
    d.m_sharedWrite -= (file->m_share & FILE_SHARE_WRITE_ACCESS) != 0;
  }
  // Must follow the count above, because a deferred removal goes ahead only at zero open files,
  // and must run without the lock, which it takes itself.
  KIoInternals::FileClosed(device.get());
}

// ---------------------------------------------------------------------------
// Plug and Play manager

namespace {

// The status starts as "not supported", so a minor function that no one handles comes back as that
// rather than as success.
NTSTATUS SendPnp(const std::shared_ptr<KDeviceObject>& fdo, UCHAR minor) {
  KIrp irp(IRP_MJ_PNP, minor);
  irp.m_status = STATUS_NOT_SUPPORTED;
  return KIoInternals::Call(fdo, irp);
}

// Called with the Plug and Play lock held, so no arrival can pick up the driver between the check
// and the delete. The entry leaves the books first; Unload then runs with the lock released.
void UnloadIfIdle(KDriver* driver) {
  KIoInternals& io = KIoInternals::Get();
  std::string name;
  {
    std::lock_guard<std::mutex> l(io.lock);
    for (auto& [svc, ld] : io.loaded) {
      if (ld.driver == driver && ld.devices == 0) name = svc;
    }
    if (name.empty()) return;
    io.loaded.erase(name);
  }
  driver->Unload();
  delete driver;
}

}  // namespace

// Always returns the physical device, even when no driver binds to it: it then stays listed
// without a function device. The start status is not returned.
std::shared_ptr<KPhysicalDeviceObject> PnpDeviceArrived(std::shared_ptr<KUsbPhysicalDevice> usb,
                                                        const std::string& service) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  auto pdo = std::make_shared<KPhysicalDeviceObject>();
  // Read before `usb` is moved from below.
  pdo->m_instance = usb->InstanceId();
  pdo->m_service = service;
  pdo->m_usb = std::move(usb);
  {
    std::lock_guard<std::mutex> l(io.lock);
    io.pdos.push_back(pdo);
  }
  // Every USB device is announced under the USB device class.
  if (NT_SUCCESS(IoRegisterDeviceInterface(pdo.get(), GUID_DEVINTERFACE_USB_DEVICE, nullptr,
                                           pdo->m_usbLink)))
    IoSetDeviceInterfaceState(pdo->m_usbLink, true);

  KDriver* driver = nullptr;
  KDriverService svc;
  {
    std::lock_guard<std::mutex> l(io.lock);
    auto found = io.loaded.find(service);
    if (found != io.loaded.end()) {
      driver = found->second.driver;
    } else {
      auto s = io.services.find(service);
      if (s == io.services.end()) return pdo;  // no driver for it
      svc = s->second;
    }
  }
  if (!driver) {
    try {
      driver = svc.create();
    } catch (const std::bad_alloc&) {
      return pdo;
    }
    const std::string path = "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + service;
    // A driver whose entry fails was never put in the books, so it is deleted without Unload.
    if (!NT_SUCCESS(driver->DriverEntry(path.c_str()))) {
      delete driver;
      return pdo;
    }
    std::lock_guard<std::mutex> l(io.lock);
    io.loaded[service] = LoadedDriver{driver, 0};
  }
  const NTSTATUS added = driver->AddDevice(pdo.get());
  if (NT_SUCCESS(added)) {
    std::lock_guard<std::mutex> l(io.lock);
    // AddDevice returns no object, so the function device is found by its physical device; if
    // there are several, the last one created wins.
    for (auto& o : io.objects)
      if (o->m_pdo == pdo.get() && o->m_device && !o->m_deleted) pdo->m_fdo = o;
  }
  if (!pdo->m_fdo) {
    // Drops a driver loaded just for this device; one that still serves others stays.
    UnloadIfIdle(driver);
    return pdo;
  }
  KIrp caps(IRP_MJ_PNP, IRP_MN_QUERY_CAPABILITIES);
  caps.m_argument = &pdo->m_caps;
  caps.m_status = STATUS_NOT_SUPPORTED;
  KIoInternals::Call(pdo->m_fdo, caps);
  // Takes the Plug and Play lock again on the same thread, which is why that mutex is recursive.
  PnpStartDevice(pdo);
  return pdo;
}

NTSTATUS PnpStartDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  auto fdo = pdo->FunctionDevice();
  if (!fdo) return STATUS_NO_SUCH_DEVICE;
  return SendPnp(fdo, IRP_MN_START_DEVICE);
}

NTSTATUS PnpStopDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  auto fdo = pdo->FunctionDevice();
  if (!fdo) return STATUS_NO_SUCH_DEVICE;
  const NTSTATUS query = SendPnp(fdo, IRP_MN_QUERY_STOP_DEVICE);
  // A refused query is followed by a cancel, so that a driver which already prepared to stop can
  // resume.
  if (!NT_SUCCESS(query)) {
    SendPnp(fdo, IRP_MN_CANCEL_STOP_DEVICE);
    return query;
  }
  return SendPnp(fdo, IRP_MN_STOP_DEVICE);
}

// Needs the Plug and Play lock. The order counts: the device leaves the books and its interfaces
// go, the driver handles the removal while its device still exists, then the device is deleted and
// the driver unloaded if idle. The local `fdo` keeps the object alive throughout.
void KIoInternals::DoRemove(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  KIoInternals& io = Get();
  std::shared_ptr<KDeviceObject> fdo;
  {
    std::lock_guard<std::mutex> l(io.lock);
    fdo = pdo->m_fdo;
    pdo->m_fdo.reset();
    pdo->m_removed = true;
    pdo->m_removalDeferred = false;
    io.pdos.erase(std::remove(io.pdos.begin(), io.pdos.end(), pdo), io.pdos.end());
  }
  RemoveInterfacesOf(pdo.get());
  if (fdo) {
    SendPnp(fdo, IRP_MN_REMOVE_DEVICE);
    KDriver* driver = fdo->m_driver;
    driver->DeleteDeviceObject(fdo.get());
    UnloadIfIdle(driver);
  }
}

// Open files do not block this by themselves; only the stack's answer to the query does. Files
// left open get STATUS_NO_SUCH_DEVICE afterwards. Without a function device there is no one to
// ask.
NTSTATUS PnpRemoveDevice(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  if (pdo->m_removed) return STATUS_NO_SUCH_DEVICE;
  if (auto fdo = pdo->FunctionDevice()) {
    const NTSTATUS query = SendPnp(fdo, IRP_MN_QUERY_REMOVE_DEVICE);
    if (!NT_SUCCESS(query)) {
      SendPnp(fdo, IRP_MN_CANCEL_REMOVE_DEVICE);
      return query;
    }
  }
  KIoInternals::DoRemove(pdo);
  return STATUS_SUCCESS;
}

void PnpSurpriseRemoval(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  if (pdo->m_removed || pdo->m_surpriseRemoved) return;
  // Set first, so new transfers fail while the notices and the driver are still being told.
  pdo->m_surpriseRemoved = true;
  // The link is empty when its registration failed at arrival.
  if (!pdo->m_usbLink.empty()) IoSetDeviceInterfaceState(pdo->m_usbLink, false);
  auto fdo = pdo->FunctionDevice();
  if (!fdo) {
    KIoInternals::DoRemove(pdo);
    return;
  }
  SendPnp(fdo, IRP_MN_SURPRISE_REMOVAL);
  bool open;
  {
    std::lock_guard<std::mutex> l(io.lock);
    // Read and recorded under one lock. A close that counted down before this leaves the removal
    // to this call, and its FileClosed then finds the device gone from the list. A later one sees
    // the deferral and removes the device itself.
    open = fdo->m_openFiles > 0;
    pdo->m_removalDeferred = open;
  }
  // The removal itself waits for the last file to close.
  if (!open) KIoInternals::DoRemove(pdo);
}

// Completes a surprise removal that waited for open files; for any other close it finds nothing to
// do. DoRemove is called after the loop because it takes the lock and changes the list.
void KIoInternals::FileClosed(KDeviceObject* device) {
  KIoInternals& io = Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  std::shared_ptr<KPhysicalDeviceObject> due;
  {
    std::lock_guard<std::mutex> l(io.lock);
    for (auto& pdo : io.pdos) {
      if (pdo->m_fdo.get() == device && pdo->m_removalDeferred && device->m_openFiles == 0)
        due = pdo;
    }
  }
  if (due) DoRemove(due);
}

// Holds the Plug and Play lock during the dispatch, so the device cannot be started, stopped or
// removed meanwhile.
NTSTATUS PnpSendRequest(const std::shared_ptr<KPhysicalDeviceObject>& pdo, KIrp& irp) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::recursive_mutex> pnp(io.pnp);
  auto fdo = pdo->FunctionDevice();
  if (!fdo) return STATUS_NO_SUCH_DEVICE;
  return KIoInternals::Call(fdo, irp);
}

bool PnpIsDriverLoaded(const std::string& service) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  return io.loaded.count(service) != 0;
}

// Zero means either that the driver is not loaded or that it has no device objects;
// PnpIsDriverLoaded tells the two apart.
int PnpDeviceObjectCount(const std::string& service) {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  auto it = io.loaded.find(service);
  return it == io.loaded.end() ? 0 : it->second.devices;
}

std::vector<std::shared_ptr<KPhysicalDeviceObject>> PnpDevices() {
  KIoInternals& io = KIoInternals::Get();
  std::lock_guard<std::mutex> l(io.lock);
  // A copy, so the caller can walk it while devices come and go; the shared pointers keep removed
  // ones valid.
  return io.pdos;
}
