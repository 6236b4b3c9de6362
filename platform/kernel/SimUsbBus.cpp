/*
 * Plays a USB device in memory: a function object supplies the answers of the endpoints, and each
 * bulk transfer is logged from its start to its final status. m_lock guards the log, the
 * configuration and the connection state, but the function is called with the lock released.
 * Notify and Disconnect raise m_generation and signal m_wake, which makes a waiting IN transfer
 * look at everything again. Plugging and unplugging hand the device on to the Plug and Play
 * manager.
 */
#include "platform/kernel/SimUsbBus.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/Clock.h"

namespace {
constexpr ULONG kPacket = 64;
}

CSimUsbDevice::CSimUsbDevice(std::string instance, USHORT vendor, USHORT product,
                             KUsbConfigInfo config)
    : m_instance(std::move(instance)), m_vendor(vendor), m_product(product),
      m_config(std::move(config)) {
  m_busData.hostControllerName = "Simulated USB host controller";
}

// The value is fixed at 1, and SelectConfiguration accepts only 0 or the value of the held
// configuration, so a device built from this must be activated with 1.
KUsbConfigInfo CSimUsbDevice::Configuration(std::vector<UCHAR> endpoints, UCHAR interfaceNumber,
                                            UCHAR alternate) {
  KUsbConfigInfo config;
  config.value = 1;
  KUsbInterfaceInfo iface;
  iface.number = interfaceNumber;
  iface.alternate = alternate;
  for (UCHAR ep : endpoints) iface.endpoints.push_back(KUsbEndpointInfo{ep, 2, 64});
  config.interfaces.push_back(iface);
  return config;
}

// A transfer takes its own shared pointer to the function when it starts, so one in progress
// finishes with the old function, which stays alive until then.
void CSimUsbDevice::SetFunction(std::shared_ptr<ISimUsbFunction> function) {
  std::lock_guard<std::mutex> l(m_lock);
  m_function = std::move(function);
}

void CSimUsbDevice::Notify() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    // Raised under the lock so that a transfer which is just asking its function, without the
    // lock, finds the number changed before it sleeps and does not miss the wake-up.
    ++m_generation;
  }
  m_wake.notify_all();
}

void CSimUsbDevice::SetConfiguration(KUsbConfigInfo config) {
  std::lock_guard<std::mutex> l(m_lock);
  m_config = std::move(config);
}

// The set is looked at only when a transfer starts; one that is already waiting for data goes on.
void CSimUsbDevice::StallEndpoint(UCHAR endpoint, bool on) {
  std::lock_guard<std::mutex> l(m_lock);
  if (on) {
    m_stalled.insert(endpoint);
  } else {
    m_stalled.erase(endpoint);
  }
}

void CSimUsbDevice::SetBusData(const KUsbBusData& data) {
  std::lock_guard<std::mutex> l(m_lock);
  m_busData = data;
}

KUsbBusData CSimUsbDevice::BusData() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_busData;
}

void CSimUsbDevice::Disconnect() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    // Nothing sets this back, so plugging in again takes a new device object.
    m_gone = true;
    ++m_generation;
  }
  m_wake.notify_all();
}

bool CSimUsbDevice::IsDisconnected() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_gone;
}

UCHAR CSimUsbDevice::ActiveConfiguration() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_active;
}

std::vector<SimUsbTransfer> CSimUsbDevice::Transfers() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_transfers;
}

void CSimUsbDevice::ClearTransfers() {
  std::lock_guard<std::mutex> l(m_lock);
  m_transfers.clear();
}

int CSimUsbDevice::TransfersInProgress() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_inProgress;
}

bool CSimUsbDevice::ReadDeviceDescriptor() {
  std::lock_guard<std::mutex> l(m_lock);
  return !m_gone && !m_failDevice;
}

bool CSimUsbDevice::ReadConfiguration(UCHAR value, ULONG maxBytes, KUsbConfigInfo& out) {
  std::lock_guard<std::mutex> l(m_lock);
  if (m_gone || m_failConfig || value != m_config.value) return false;
  out = m_config;
  return true;
}

NTSTATUS CSimUsbDevice::SelectConfiguration(UCHAR value) {
  std::shared_ptr<ISimUsbFunction> function;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_gone) return STATUS_DEVICE_NOT_CONNECTED;
    if (value == 0 && m_failDeselect) return STATUS_UNSUCCESSFUL;
    // Value 0 deselects and passes this test; any other value must be the one of the held
    // configuration.
    if (value != 0 && (m_refuseConfig || value != m_config.value)) return STATUS_UNSUCCESSFUL;
    m_active = value;
    function = m_function;
  }
  // Called after the lock is released, because the function may call back into methods such as
  // Notify, which take the same non-recursive lock.
  if (function) function->OnConfiguration(value);
  return STATUS_SUCCESS;
}

// Needs m_lock held and must run once per transfer, or the count of transfers in progress drifts.
NTSTATUS CSimUsbDevice::Finish(std::size_t index, NTSTATUS status, ULONG moved) {
  m_transfers[index].status = status;
  m_transfers[index].moved = moved;
  --m_inProgress;
  return status;
}

NTSTATUS CSimUsbDevice::BulkTransfer(UCHAR endpoint, BYTE* buffer, ULONG length, ULONG flags,
                                     ULONG& moved, ULONGLONG deadlineUs, KCancel& cancel) {
  moved = 0;
  std::unique_lock<std::mutex> lock(m_lock);
  const std::size_t index = m_transfers.size();
  // Logged as pending before anything can fail, so refused transfers appear in the log too.
  m_transfers.push_back(SimUsbTransfer{endpoint, length, flags, 0, STATUS_PENDING});
  ++m_inProgress;
  lock.unlock();
  m_wake.notify_all();
  // Setting the cancel object runs Notify, which ends the wait below early. Unhook removes the
  // hook on every return, so it cannot run later for a transfer that is over.
  const int wake = cancel.OnSet([this] { Notify(); });
  struct Unhook {
    KCancel& c;
    int id;
    ~Unhook() { c.Remove(id); }
  } unhook{cancel, wake};
  lock.lock();
  if (m_gone) return Finish(index, STATUS_DEVICE_NOT_CONNECTED, 0);
  if (m_stalled.count(endpoint) || !m_active) return Finish(index, STATUS_UNSUCCESSFUL, 0);
  std::shared_ptr<ISimUsbFunction> function = m_function;
  const bool in = (endpoint & 0x80) != 0;
  if (!in) {
    lock.unlock();
    const bool taken = function && function->OnOut(endpoint, buffer, length);
    lock.lock();
    // An unplug during OnOut wins over the function's answer, and `moved` stays 0.
    if (m_gone) return Finish(index, STATUS_DEVICE_NOT_CONNECTED, 0);
    if (!taken) return Finish(index, STATUS_UNSUCCESSFUL, 0);
    moved = length;
    return Finish(index, STATUS_SUCCESS, moved);
  }
  std::vector<BYTE> packet;
  // Unplugging, cancelling and the deadline are checked before each packet, so a function that
  // always has data cannot hold the transfer past its deadline. The bytes received so far are
  // reported in `moved` whatever ends it.
  for (;;) {
    if (m_gone) return Finish(index, STATUS_DEVICE_NOT_CONNECTED, moved);
    if (cancel.IsSet()) return Finish(index, STATUS_CANCELLED, moved);
    if (ClockNowUs() >= deadlineUs) return Finish(index, STATUS_TIMEOUT, moved);
    // Read before the lock is released: a Notify while NextIn runs makes the wait condition true
    // at once, and the function is asked again.
    const ULONGLONG generation = m_generation;
    ULONGLONG readyAt = ~0ULL;
    packet.clear();
    ISimUsbFunction::InResult r = ISimUsbFunction::NotReady;
    if (function) {
      lock.unlock();
      r = function->NextIn(endpoint, std::min(kPacket, length - moved), ClockNowUs(), packet,
                           readyAt);
      lock.lock();
    }
    if (r == ISimUsbFunction::Stall) return Finish(index, STATUS_UNSUCCESSFUL, moved);
    if (r == ISimUsbFunction::Packet) {
      // Capped so that a packet longer than asked for cannot overrun the buffer. With length 128
      // and packets of 64 and 10 bytes, the transfer ends successfully with `moved` 74.
      const ULONG n = std::min<ULONG>(static_cast<ULONG>(packet.size()), length - moved);
      if (n) std::memcpy(buffer + moved, packet.data(), n);
      moved += n;
      m_transfers[index].moved = moved;
      // A short packet ends the transfer.
      if (moved == length || n < kPacket) return Finish(index, STATUS_SUCCESS, moved);
      continue;
    }
    // With no packet planned, readyAt is still ~0 and the deadline is the smaller of the two.
    const ULONGLONG until = std::min(deadlineUs, readyAt);
    ClockWaitUntil(m_wake, lock, until, [&] {
      return m_generation != generation || m_gone || cancel.IsSet();
    });
  }
}

std::shared_ptr<KPhysicalDeviceObject> SimUsbPlug(const std::shared_ptr<CSimUsbDevice>& device,
                                                  const std::string& service) {
  return PnpDeviceArrived(device, service);
}

void SimUsbUnplug(const std::shared_ptr<KPhysicalDeviceObject>& pdo) {
  // Disconnect comes first, so that a blocked transfer is already woken when the removal is
  // announced. A device of another kind only gets the removal.
  if (auto sim = std::dynamic_pointer_cast<CSimUsbDevice>(pdo->Usb())) sim->Disconnect();
  PnpSurpriseRemoval(pdo);
}
