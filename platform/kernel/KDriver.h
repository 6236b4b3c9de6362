// The driver object of the kit: one per loaded driver, allocated from
// non-paged pool with the driver's tag, constructed before DriverEntry and
// deleted after Unload, when the driver's last device object has gone.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/kernel/KPool.h"

class KDeviceObject;
class KPhysicalDeviceObject;
class KPnpDevice;
class KIrp;

constexpr ULONG FILE_DEVICE_UNKNOWN = 0x22;
constexpr ULONG DO_EXCLUSIVE = 0x00000008;
constexpr ULONG DO_DIRECT_IO = 0x00000010;
constexpr ULONG DO_POWER_PAGABLE = 0x00002000;

class KDriver {
 public:
  explicit KDriver(ULONG poolTag);
  virtual ~KDriver();
  virtual NTSTATUS DriverEntry(const char* registryPath) = 0;
  virtual void Unload();
  virtual NTSTATUS AddDevice(KPhysicalDeviceObject* pdo) = 0;
  // The kit's filter in front of every request's dispatch.
  virtual NTSTATUS DispatchFilter(KPnpDevice* device, KIrp& irp);

  ULONG PoolTag() const { return m_poolTag; }

  // A device object named `name` under "\Device\" with a symbolic link
  // `link` under "\??\" (either may be null), its extension sized to hold
  // the device class; null when it cannot be allocated.
  KDeviceObject* CreateDeviceObject(KPhysicalDeviceObject* pdo, const char* name, ULONG type,
                                    const char* link, ULONG characteristics, ULONG flags,
                                    std::size_t extensionSize);
  // Destroys the device class in the object's extension (when one was
  // attached) and deletes the object.
  void DeleteDeviceObject(KDeviceObject* object);

  static void* operator new(std::size_t bytes, POOL_TYPE pool, ULONG tag);
  static void operator delete(void* block);
  static void operator delete(void* block, POOL_TYPE, ULONG);

 private:
  ULONG m_poolTag;
};

// A driver the Plug and Play manager can load: its service name and how the
// kit builds its driver object (with operator new above).
struct KDriverService {
  std::string name;
  std::function<KDriver*()> create;
};
void KRegisterDriverService(const KDriverService& service);
