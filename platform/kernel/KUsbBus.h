// What a USB backend (the simulated bus, libusb) offers the kit for one
// plugged-in device: its descriptors, configuration selection, bulk
// transfers with a deadline and a cancellation, and the bus data the
// drivers' diagnostics read.
#pragma once
#include <string>
#include <vector>

#include "platform/kernel/KIrp.h"

struct KUsbEndpointInfo {
  UCHAR address = 0;        // bit 7: IN
  UCHAR attributes = 2;     // 2 bulk, 3 interrupt
  USHORT maxPacketSize = 64;
};

struct KUsbInterfaceInfo {
  UCHAR number = 0;
  UCHAR alternate = 0;
  std::vector<KUsbEndpointInfo> endpoints;
};

struct KUsbConfigInfo {
  UCHAR value = 1;
  std::vector<KUsbInterfaceInfo> interfaces;
};

// The bus data of the diagnostics dump.
struct KUsbBusData {
  bool available = true;  // the bus-interface query succeeds
  ULONG busInterfaceVersion = 1;
  bool highSpeed = false;
  ULONG usbdiVersion = 0x500;
  ULONG supportedUsbVersion = 0x200;
  bool bandwidthKnown = true;
  ULONG totalBandwidth = 12000;
  ULONG consumedBandwidth = 0;
  std::string hostControllerName;  // empty: level-1 information fails
  ULONG currentFrame = 0;
};

// Transfer flags of a bulk-or-interrupt transfer.
constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 1;
constexpr ULONG USBD_SHORT_TRANSFER_OK = 2;

class KUsbPhysicalDevice {
 public:
  virtual ~KUsbPhysicalDevice() = default;
  // A name unique on the bus, part of the device paths.
  virtual std::string InstanceId() const = 0;
  virtual USHORT VendorId() const = 0;
  virtual USHORT ProductId() const = 0;
  // FALSE when the descriptor cannot be read.
  virtual bool ReadDeviceDescriptor() = 0;
  // FALSE when the configuration descriptor cannot be read.
  virtual bool ReadConfiguration(UCHAR value, ULONG maxBytes, KUsbConfigInfo& out) = 0;
  // Selects a configuration (0: none). A failure means the device did not
  // accept the request.
  virtual NTSTATUS SelectConfiguration(UCHAR value) = 0;
  // A forced result of the configuration activation (tests); -1 for none.
  virtual int ForcedActivationResult() const { return -1; }
  // One bulk transfer on `endpoint`: ends when `length` bytes have moved, on
  // a short packet (IN), on an error, when `cancel` is set (STATUS_CANCELLED)
  // or when the clock reaches `deadlineUs` (the transfer is cancelled and
  // STATUS_TIMEOUT returned). `moved` is the count that moved in any case.
  virtual NTSTATUS BulkTransfer(UCHAR endpoint, BYTE* buffer, ULONG length, ULONG flags,
                                ULONG& moved, ULONGLONG deadlineUs, KCancel& cancel) = 0;
  virtual KUsbBusData BusData() const = 0;
};
