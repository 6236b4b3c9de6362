// The simulated USB bus: devices with descriptors and a function (the
// collector's firmware, or a script in tests) behind their endpoints. Bulk
// IN transfers move 64-byte packets and end on a short packet; every wait
// runs on the settable clock, so a 1000 ms time-out passes at once in
// stepped time. Stalls, refused configurations, unplugging during a
// transfer and the bus data of the diagnostics dump are all settable.
#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/IoManager.h"
#include "platform/kernel/KUsbBus.h"

// What a simulated device's firmware does with its endpoints.
class ISimUsbFunction {
 public:
  enum InResult { Packet, NotReady, Stall };
  virtual ~ISimUsbFunction() = default;
  // One OUT transfer; FALSE stalls the endpoint for this transfer.
  virtual bool OnOut(UCHAR endpoint, const BYTE* data, ULONG length) = 0;
  // The next IN packet of at most `maxBytes` bytes when one is ready at
  // `nowUs`; otherwise NotReady with `readyAtUs` the time the next one will
  // be (~0 when none is planned).
  virtual InResult NextIn(UCHAR endpoint, ULONG maxBytes, ULONGLONG nowUs,
                          std::vector<BYTE>& packet, ULONGLONG& readyAtUs) = 0;
  virtual void OnConfiguration(UCHAR value) {}
};

struct SimUsbTransfer {
  UCHAR endpoint = 0;
  ULONG length = 0;
  ULONG flags = 0;
  ULONG moved = 0;
  NTSTATUS status = STATUS_PENDING;
};

class CSimUsbDevice : public KUsbPhysicalDevice {
 public:
  CSimUsbDevice(std::string instance, USHORT vendor, USHORT product, KUsbConfigInfo config);

  // Configuration 1, interface 0 with the endpoints given (bulk, 64 bytes).
  static KUsbConfigInfo Configuration(std::vector<UCHAR> endpoints, UCHAR interfaceNumber = 0,
                                      UCHAR alternate = 0);

  void SetFunction(std::shared_ptr<ISimUsbFunction> function);
  // The function has something new: wakes a waiting transfer.
  void Notify();

  // Faults of the configuration activation.
  void FailDeviceDescriptor(bool on) { m_failDevice = on; }
  void FailConfigurationDescriptor(bool on) { m_failConfig = on; }
  void RefuseConfiguration(bool on) { m_refuseConfig = on; }
  void FailDeselect(bool on) { m_failDeselect = on; }
  void SetForcedActivationResult(int result) { m_forced = result; }
  void SetConfiguration(KUsbConfigInfo config);
  // Transfers on the endpoint fail as stalled while set.
  void StallEndpoint(UCHAR endpoint, bool on);
  void SetBusData(const KUsbBusData& data);
  // Pulled out: transfers in progress end with STATUS_DEVICE_NOT_CONNECTED.
  void Disconnect();
  bool IsDisconnected() const;

  UCHAR ActiveConfiguration() const;
  std::vector<SimUsbTransfer> Transfers() const;
  void ClearTransfers();
  int TransfersInProgress() const;

  // KUsbPhysicalDevice
  std::string InstanceId() const override { return m_instance; }
  USHORT VendorId() const override { return m_vendor; }
  USHORT ProductId() const override { return m_product; }
  bool ReadDeviceDescriptor() override;
  bool ReadConfiguration(UCHAR value, ULONG maxBytes, KUsbConfigInfo& out) override;
  NTSTATUS SelectConfiguration(UCHAR value) override;
  int ForcedActivationResult() const override { return m_forced; }
  NTSTATUS BulkTransfer(UCHAR endpoint, BYTE* buffer, ULONG length, ULONG flags, ULONG& moved,
                        ULONGLONG deadlineUs, KCancel& cancel) override;
  KUsbBusData BusData() const override;

 private:
  NTSTATUS Finish(std::size_t index, NTSTATUS status, ULONG moved);

  std::string m_instance;
  USHORT m_vendor, m_product;
  mutable std::mutex m_lock;
  std::condition_variable_any m_wake;
  ULONGLONG m_generation = 0;
  KUsbConfigInfo m_config;
  std::shared_ptr<ISimUsbFunction> m_function;
  KUsbBusData m_busData;
  std::set<UCHAR> m_stalled;
  std::vector<SimUsbTransfer> m_transfers;
  int m_inProgress = 0;
  UCHAR m_active = 0;
  bool m_gone = false;
  bool m_failDevice = false, m_failConfig = false, m_refuseConfig = false,
       m_failDeselect = false;
  int m_forced = -1;
};

// Plugs a simulated device into the bus: the Plug and Play manager binds the
// driver `service` to it and starts it.
std::shared_ptr<KPhysicalDeviceObject> SimUsbPlug(const std::shared_ptr<CSimUsbDevice>& device,
                                                  const std::string& service);
// Pulls it out: its transfers end, then surprise removal.
void SimUsbUnplug(const std::shared_ptr<KPhysicalDeviceObject>& pdo);
