// The kit's Plug and Play device: the base of a driver's device class, living
// in the device object's extension. Its standard policies: create and close
// under the device mutex, the count of open handles, query-stop and
// query-remove refused while a handle is open, requests refused while the
// device is being removed or is not started and powered, the device
// interface enabled after a good start and disabled at stop and removal.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "platform/afx/Guid.h"
#include "platform/kernel/KIrp.h"

class KDeviceObject;
class KPhysicalDeviceObject;
class KUsbLowerDevice;

class KPnpDevice {
 public:
  // With an interface class the kit registers a device interface of it for
  // the physical device (no reference string); a failure makes the
  // construction status STATUS_INSUFFICIENT_RESOURCES.
  KPnpDevice(KPhysicalDeviceObject* pdo, const GUID* interfaceClass);
  virtual ~KPnpDevice();
  KPnpDevice(const KPnpDevice&) = delete;
  KPnpDevice& operator=(const KPnpDevice&) = delete;

  NTSTATUS ConstructorStatus() const { return m_ConstructorStatus; }

  // Request handlers, in the kit's slot order.
  virtual NTSTATUS Create(KIrp& I);
  virtual NTSTATUS Close(KIrp& I);
  virtual NTSTATUS Read(KIrp& I);
  virtual NTSTATUS Write(KIrp& I);
  virtual NTSTATUS DeviceControl(KIrp& I);
  virtual NTSTATUS CleanUp(KIrp& I);
  virtual NTSTATUS SystemControl(KIrp& I);
  virtual NTSTATUS OnStartDevice(KIrp& I);
  virtual NTSTATUS OnStopDevice(KIrp& I);
  virtual NTSTATUS OnRemoveDevice(KIrp& I);
  virtual NTSTATUS OnQueryCapabilities(KIrp& I);
  virtual NTSTATUS DefaultPnp(KIrp& I);
  virtual NTSTATUS DefaultPower(KIrp& I);
  virtual NTSTATUS OnDevicePowerUp(KIrp& I);
  virtual NTSTATUS OnDeviceSleep(KIrp& I);

  // Completes the request with `status`.
  NTSTATUS PnpComplete(KIrp& I, NTSTATUS status);
  // Starts the next power request (the power manager's bookkeeping).
  void PoStartNextPowerIrp(KIrp& I) {}

  void SetLowerDevice(KUsbLowerDevice* lower) { m_lowerDevice = lower; }
  void SetPnpPolicy() { m_pnpPolicy = true; }
  void SetPowerPolicy(bool supportWaitWake = false) { m_powerPolicy = true; }
  void SetPowerState(DEVICE_POWER_STATE state) { m_power = state; }
  DEVICE_POWER_STATE PowerState() const { return m_power; }
  ULONG OpenHandleCount() const { return m_openHandles.load(); }
  bool IsStarted() const { return m_started.load(); }
  bool IsRemoving() const { return m_removing.load(); }

  KPhysicalDeviceObject* PhysicalDevice() const { return m_pdo; }
  KDeviceObject* DeviceObject() const { return m_deviceObject; }
  ULONG PoolTag() const;
  const std::string& InterfaceLink() const { return m_interfaceLink; }

  // The kit's dispatch of one request (called by the I/O manager).
  NTSTATUS Dispatch(KIrp& I);
  // Kit internal: the object this device lives in.
  void AttachTo(KDeviceObject* object) { m_deviceObject = object; }

 protected:
  NTSTATUS m_ConstructorStatus = STATUS_SUCCESS;

 private:
  NTSTATUS DispatchPnp(KIrp& I);
  NTSTATUS DispatchPower(KIrp& I);
  void SetInterfaceState(bool enabled);

  KPhysicalDeviceObject* m_pdo;
  KDeviceObject* m_deviceObject = nullptr;
  KUsbLowerDevice* m_lowerDevice = nullptr;
  std::string m_interfaceLink;
  std::recursive_mutex m_deviceMutex;
  std::atomic<ULONG> m_openHandles{0};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_removing{false};
  bool m_removePending = false;
  bool m_stopPending = false;
  bool m_pnpPolicy = false;
  bool m_powerPolicy = false;
  std::atomic<DEVICE_POWER_STATE> m_power{PowerDeviceUnspecified};
};

// Test hook: the next device construction fails with `status`.
void KPnpDeviceFailNextConstruction(NTSTATUS status);
