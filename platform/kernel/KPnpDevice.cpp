/*
 * Routes each request for a device to its virtual handler after checking the device's state.
 * Dispatch refuses or forwards by major function, while DispatchPnp and DispatchPower change the
 * state that those checks read: started, removing, remove pending and power. Create, close and
 * Plug and Play requests run under the device mutex; reads, writes, device controls and power
 * requests do not, and rely on atomic fields. Handlers that start or power up the device run after
 * the lower driver has succeeded, and those that stop, remove or put it to sleep run before the
 * lower driver is called.
 */
#include "platform/kernel/KPnpDevice.h"

#include "platform/kernel/IoManager.h"
#include "platform/kernel/KUsb.h"

namespace {

// Ends the kit's count of requests in progress when the dispatch returns.
class InProgress {
 public:
  explicit InProgress(std::atomic<int>& count) : m_count(count) { ++m_count; }
  ~InProgress() { --m_count; }

 private:
  std::atomic<int>& m_count;
};
std::atomic<int> g_requestsInProgress{0};
std::atomic<NTSTATUS> g_failNextConstruction{STATUS_SUCCESS};

}  // namespace

void KPnpDeviceFailNextConstruction(NTSTATUS status) { g_failNextConstruction = status; }

KPnpDevice::KPnpDevice(KPhysicalDeviceObject* pdo, const GUID* interfaceClass) : m_pdo(pdo) {
  // The exchange takes the status and resets it in one step, so an injected failure hits exactly
  // one construction even when devices are built on several threads.
  const NTSTATUS injected = g_failNextConstruction.exchange(STATUS_SUCCESS);
  if (!NT_SUCCESS(injected)) {
    m_ConstructorStatus = injected;
    return;
  }
  if (interfaceClass &&
      !NT_SUCCESS(IoRegisterDeviceInterface(pdo, *interfaceClass, nullptr, m_interfaceLink))) {
    // An empty link marks that there is no interface, which later turns SetInterfaceState into a
    // no-op.
    m_interfaceLink.clear();
    m_ConstructorStatus = STATUS_INSUFFICIENT_RESOURCES;
  }
}

KPnpDevice::~KPnpDevice() = default;

ULONG KPnpDevice::PoolTag() const {
  // The tag is 0 until AttachTo has set the device object, so it cannot be used from a constructor
  // that runs before that.
  return m_deviceObject && m_deviceObject->Driver() ? m_deviceObject->Driver()->PoolTag() : 0;
}

// Sets the status and the completed mark together; handlers end with its return value so that the
// caller and the request report the same result.
NTSTATUS KPnpDevice::PnpComplete(KIrp& I, NTSTATUS status) {
  I.Status() = status;
  I.SetCompleted();
  return status;
}

// Defaults of the kit for handlers a driver does not provide.
NTSTATUS KPnpDevice::Create(KIrp& I) { return PnpComplete(I, STATUS_SUCCESS); }
NTSTATUS KPnpDevice::Close(KIrp& I) { return PnpComplete(I, STATUS_SUCCESS); }
NTSTATUS KPnpDevice::Read(KIrp& I) { return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST); }
NTSTATUS KPnpDevice::Write(KIrp& I) { return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST); }
NTSTATUS KPnpDevice::DeviceControl(KIrp& I) {
  return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST);
}
NTSTATUS KPnpDevice::CleanUp(KIrp& I) { return PnpComplete(I, STATUS_SUCCESS); }
NTSTATUS KPnpDevice::SystemControl(KIrp& I) {
  // Passes the request on with no parameters copied for the next driver; without a lower driver it
  // is completed here as not supported.
  I.SkipParameters();
  return m_lowerDevice ? m_lowerDevice->PnpCall(I) : PnpComplete(I, STATUS_NOT_SUPPORTED);
}
NTSTATUS KPnpDevice::OnStartDevice(KIrp& I) { return STATUS_SUCCESS; }
NTSTATUS KPnpDevice::OnStopDevice(KIrp& I) { return STATUS_SUCCESS; }
NTSTATUS KPnpDevice::OnRemoveDevice(KIrp& I) { return STATUS_SUCCESS; }
NTSTATUS KPnpDevice::OnQueryCapabilities(KIrp& I) { return DefaultPnp(I); }
NTSTATUS KPnpDevice::DefaultPnp(KIrp& I) {
  I.SkipParameters();
  return m_lowerDevice ? m_lowerDevice->PnpCall(I) : PnpComplete(I, STATUS_NOT_SUPPORTED);
}
NTSTATUS KPnpDevice::DefaultPower(KIrp& I) {
  PoStartNextPowerIrp(I);
  I.CopyParametersDown();
  return m_lowerDevice ? m_lowerDevice->PnpPowerCall(I) : PnpComplete(I, STATUS_SUCCESS);
}
NTSTATUS KPnpDevice::OnDevicePowerUp(KIrp& I) { return STATUS_SUCCESS; }
NTSTATUS KPnpDevice::OnDeviceSleep(KIrp& I) { return STATUS_SUCCESS; }

void KPnpDevice::SetInterfaceState(bool enabled) {
  if (!m_interfaceLink.empty()) IoSetDeviceInterfaceState(m_interfaceLink, enabled);
}

NTSTATUS KPnpDevice::Dispatch(KIrp& I) {
  // Makes this the thread's current request until Dispatch returns, whichever path it takes.
  KCurrentRequestScope scope(&I);
  InProgress counting(g_requestsInProgress);
  switch (I.MajorFunction()) {
    case IRP_MJ_CREATE: {
      // The mutex is recursive, so a handler may dispatch another create, close or PnP request to
      // this device on the same thread. Holding it also keeps an open from slipping in between a
      // query-remove's handle check and its setting of m_removePending.
      std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
      if (m_removing || m_removePending) return PnpComplete(I, STATUS_DELETE_PENDING);
      if (!m_started) return PnpComplete(I, STATUS_DEVICE_NOT_READY);
      const NTSTATUS status = Create(I);
      // Only a successful create counts as a handle, so a refused open cannot block a later stop
      // or removal query.
      if (NT_SUCCESS(status)) ++m_openHandles;
      return status;
    }
    case IRP_MJ_CLOSE: {
      std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
      const NTSTATUS status = Close(I);
      if (m_openHandles > 0) --m_openHandles;
      return status;
    }
    case IRP_MJ_CLEANUP:
      return CleanUp(I);
    case IRP_MJ_READ:
    case IRP_MJ_WRITE:
    case IRP_MJ_DEVICE_CONTROL:
      // No device mutex is taken here: a read may wait for a long time, and holding the mutex
      // would make close and removal wait with it.
      if (m_removing) return PnpComplete(I, STATUS_DELETE_PENDING);
      // A started device is still refused until its power is D0. m_power begins as
      // PowerDeviceUnspecified and a start does not change it, so SetPowerState or a set-power
      // request must do so.
      if (!m_started || m_power != PowerDeviceD0) return PnpComplete(I, STATUS_DEVICE_NOT_READY);
      if (I.MajorFunction() == IRP_MJ_READ) return Read(I);
      if (I.MajorFunction() == IRP_MJ_WRITE) return Write(I);
      return DeviceControl(I);
    case IRP_MJ_SYSTEM_CONTROL:
      return SystemControl(I);
    case IRP_MJ_PNP:
      return DispatchPnp(I);
    case IRP_MJ_POWER:
      return DispatchPower(I);
    default:
      return PnpComplete(I, STATUS_INVALID_DEVICE_REQUEST);
  }
}

NTSTATUS KPnpDevice::DispatchPnp(KIrp& I) {
  std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
  switch (I.MinorFunction()) {
    case IRP_MN_START_DEVICE: {
      // The lower drivers start the device first.
      NTSTATUS status = m_lowerDevice ? m_lowerDevice->PnpCall(I) : STATUS_SUCCESS;
      if (NT_SUCCESS(status)) status = OnStartDevice(I);
      if (NT_SUCCESS(status)) {
        // The device counts as started before its interface is enabled, so whoever reacts to the
        // interface does not meet the not-started refusal.
        m_started = true;
        m_stopPending = false;
        SetInterfaceState(true);
      }
      return PnpComplete(I, status);
    }
    case IRP_MN_QUERY_STOP_DEVICE:
      if (m_openHandles > 0) return PnpComplete(I, STATUS_DEVICE_BUSY);
      m_stopPending = true;
      return PnpComplete(I, STATUS_SUCCESS);
    case IRP_MN_CANCEL_STOP_DEVICE:
      m_stopPending = false;
      return PnpComplete(I, STATUS_SUCCESS);
    case IRP_MN_STOP_DEVICE: {
      // The interface goes first, so that it is no longer offered while the driver's stop handler
      // runs.
      SetInterfaceState(false);
      const NTSTATUS status = OnStopDevice(I);
      m_started = false;
      m_stopPending = false;
      if (m_lowerDevice) m_lowerDevice->PnpCall(I);
      return PnpComplete(I, status);
    }
    case IRP_MN_QUERY_REMOVE_DEVICE:
      if (m_openHandles > 0) return PnpComplete(I, STATUS_DEVICE_BUSY);
      m_removePending = true;
      return PnpComplete(I, STATUS_SUCCESS);
    case IRP_MN_CANCEL_REMOVE_DEVICE:
      m_removePending = false;
      return PnpComplete(I, STATUS_SUCCESS);
    case IRP_MN_SURPRISE_REMOVAL:
      // Nothing here sets m_removing back to false, so from now on creates, reads, writes and
      // device controls end with STATUS_DELETE_PENDING. Close and cleanup still get through,
      // letting open handles drain.
      m_removing = true;
      SetInterfaceState(false);
      if (m_lowerDevice) m_lowerDevice->PnpCall(I);
      return PnpComplete(I, STATUS_SUCCESS);
    case IRP_MN_REMOVE_DEVICE: {
      m_removing = true;
      SetInterfaceState(false);
      // The driver's own clean-up runs while the lower driver has not yet seen the removal; the
      // request goes down only afterwards.
      const NTSTATUS status = OnRemoveDevice(I);
      m_started = false;
      if (m_lowerDevice) m_lowerDevice->PnpCall(I);
      return PnpComplete(I, status);
    }
    case IRP_MN_QUERY_CAPABILITIES:
      return OnQueryCapabilities(I);
    default:
      return DefaultPnp(I);
  }
}

NTSTATUS KPnpDevice::DispatchPower(KIrp& I) {
  // Only a set-power request for a device state is handled here; queries, wait-wake and system
  // power states go to DefaultPower.
  if (I.MinorFunction() != IRP_MN_SET_POWER || I.IsSystemPower()) return DefaultPower(I);
  NTSTATUS status;
  if (I.PowerState() == PowerDeviceD0) {
    // Going to D0 the lower driver powers up first, so OnDevicePowerUp can use it; for other
    // states the order is reversed, and a failed OnDeviceSleep keeps the request from going down.
    status = m_lowerDevice ? m_lowerDevice->PnpPowerCall(I) : STATUS_SUCCESS;
    if (NT_SUCCESS(status)) status = OnDevicePowerUp(I);
  } else {
    status = OnDeviceSleep(I);
    if (NT_SUCCESS(status) && m_lowerDevice) status = m_lowerDevice->PnpPowerCall(I);
  }
  // A failure leaves the old state in place. For example, a failed move from D0 to D3 keeps
  // m_power at D0, and reads are still accepted.
  if (NT_SUCCESS(status)) m_power = I.PowerState();
  return PnpComplete(I, status);
}
