/*
 * Runs the Kavo610 driver against a simulated USB device and compares what the caller of the file
 * functions sees with the transfers the device recorded. A typical test plugs a device, opens the
 * collector's path, sends requests and checks the result, the last error and the byte count. For a
 * read that must still be running, the clock's automatic advance is turned off, a second thread
 * reads, and the test acts once the transfer shows on the device. Other tests go through stop,
 * restart, removal, registry values and failures set up in advance. Handles must be closed by the
 * end of a test, because the fixture's teardown expects no device, driver or pool block to remain.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include "DriverTestRig.h"
#include "drivers/Kavo610/Kavo610Device.h"
#include "platform/kernel/KRegistryKey.h"

namespace {

// The values count up and wrap at 256: with first = 1, index 254 holds 255, index 255 holds 0 and
// index 256 holds 1 again. Neighbouring 64-byte packets therefore differ, and a lost or swapped
// one shows in a comparison.
std::vector<BYTE> Bytes(std::size_t n, BYTE first = 1) {
  std::vector<BYTE> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(first + i);
  return b;
}

// Needs a device whose add succeeded, as the function device is null otherwise. The cast is
// unchecked and holds only for devices plugged for the Kavo610 service.
Kavo610Device* DeviceOf(const PluggedDevice& p) {
  return static_cast<Kavo610Device*>(p.pdo->FunctionDevice()->Device());
}

using Kavo610 = DriverTest;

// A read of 960 bytes on a thread of its own; Finish waits for its end.
class CReadInProgress {
 public:
  explicit CReadInProgress(HANDLE h)
      : m_thread([this, h] {
          std::vector<BYTE> buffer(960);
          DWORD n = 0;
          m_ok = ReadFile(h, buffer.data(), 960, &n, nullptr);
          // The last error is kept per thread, so it is fetched on the reading thread, right after
          // the read. It has a meaning only when the read failed.
          m_error = GetLastError();
        }) {}
  // Joins when a test left early without Finish; destroying a thread that is still joinable would
  // end the process.
  ~CReadInProgress() {
    if (m_thread.joinable()) m_thread.join();
  }
  // To be called once, and before Ok and Error are read: until the read has ended they may still
  // show the initial TRUE and 0.
  void Finish() { m_thread.join(); }
  BOOL Ok() const { return m_ok; }
  DWORD Error() const { return m_error; }

 private:
  std::atomic<BOOL> m_ok{TRUE};
  std::atomic<DWORD> m_error{0};
  // Declared last, because members are initialised in this order: the thread writes both results
  // and may run as soon as it is constructed.
  std::thread m_thread;
};

TEST_F(Kavo610, OneHandleAtATime) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  const std::string path = CollectorPath();
  ASSERT_FALSE(path.empty());
  HANDLE first = Open(path);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // Both opens share reading and writing, so it is not the share mode that refuses the second one
  // but the rule of one handle per device.
  EXPECT_EQ(Open(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Removal and stop are refused while the handle is open.
  EXPECT_EQ(PnpRemoveDevice(p.pdo), STATUS_DEVICE_BUSY);
  EXPECT_EQ(PnpStopDevice(p.pdo), STATUS_DEVICE_BUSY);
  EXPECT_TRUE(CloseHandle(first));
  HANDLE again = Open(path);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(again));
  // A closed handle is no longer known, so closing it again fails and does not disturb the device.
  EXPECT_FALSE(CloseHandle(again));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The removal refused above now goes through, and the driver is unloaded with its last device.
  EXPECT_EQ(PnpRemoveDevice(p.pdo), STATUS_SUCCESS);
  EXPECT_FALSE(PnpIsDriverLoaded("Kavo610"));
}

TEST_F(Kavo610, SharingAndAccessOfTheOpen) {
  Plug("Kavo610", KavoEndpoints());
  const std::string path = CollectorPath();
  HANDLE readOnly = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  BYTE b[64] = {};
  DWORD n = 0;
  // The refusal comes from the access the handle was opened with: it has GENERIC_READ only.
  EXPECT_FALSE(WriteFile(readOnly, b, 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(readOnly);
  EXPECT_EQ(CreateFileA("\\\\.\\NoSuchDevice", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The path exists here, but a device can only be opened, not created, so the disposition itself
  // is refused.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, 1 /* CREATE_NEW */, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Kavo610, ZeroLengthRequestsHaveNoDescriptor) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  BYTE buffer[4] = {};
  // Starts at 99 so that the check for 0 proves that the failed read wrote the count.
  DWORD n = 99;
  EXPECT_FALSE(ReadFile(h, buffer, 0, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(WriteFile(h, buffer, 0, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Both requests were refused before a transfer was made.
  EXPECT_TRUE(p.device->Transfers().empty());
  CloseHandle(h);
}

TEST_F(Kavo610, SilentDeviceReadEndsAfterTheTimeOutWithNothing) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  // The fill pattern shows afterwards that a read without data leaves the caller's buffer
  // untouched.
  std::vector<BYTE> buffer(960, 0xAA);
  DWORD n = 99;
  const ULONGLONG before = ClockNowUs();
  // A time-out counts as success with 0 bytes, so a caller has to look at the count to tell
  // silence from data.
  EXPECT_TRUE(ReadFile(h, buffer.data(), 960, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // Exactly 1000 ms of stepped time; the clock advances by itself here, so the test does not wait
  // that long.
  EXPECT_EQ(ClockNowUs() - before, 1'000'000u);
  EXPECT_EQ(buffer, std::vector<BYTE>(960, 0xAA));
  auto t = p.device->Transfers();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].status, STATUS_TIMEOUT);
  CloseHandle(h);
}

TEST_F(Kavo610, OneTransferPerReadAndWrite) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  const std::vector<BYTE> frame = Bytes(960);
  // 960 bytes are queued as 15 packets of 64, yet the read below must show up as a single
  // transfer.
  p.function->QueuePackets(frame);
  std::vector<BYTE> buffer(960);
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, buffer.data(), 960, &n, nullptr));
  EXPECT_EQ(n, 960u);
  EXPECT_EQ(buffer, frame);

  const std::vector<BYTE> command = Bytes(64, 7);
  ASSERT_TRUE(WriteFile(h, command.data(), 64, &n, nullptr));
  EXPECT_EQ(n, 64u);
  ASSERT_EQ(p.function->Written().size(), 1u);
  EXPECT_EQ(p.function->Written()[0], command);

  // The list keeps the order of the requests: the read on 0x82 comes first, the write on 0x02
  // second.
  auto t = p.device->Transfers();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].endpoint, 0x82);
  EXPECT_EQ(t[0].length, 960u);
  EXPECT_EQ(t[0].flags, 3u);
  EXPECT_EQ(t[0].moved, 960u);
  EXPECT_EQ(t[1].endpoint, 0x02);
  EXPECT_EQ(t[1].length, 64u);
  EXPECT_EQ(t[1].flags, 0u);
  CloseHandle(h);
}

TEST_F(Kavo610, ShortPacketOrTimeOutEndsAReadWithTheBytesMoved) {
  struct Case {
    std::size_t sent;
    std::size_t lastPacket;
    NTSTATUS status;
  };
  // 202 bytes are three full packets and one of 10, and the short packet ends the transfer with
  // success. 192 bytes are exactly three full packets, so the transfer waits for more until the
  // time-out. ReadFile succeeds with the bytes moved in both cases.
  for (const Case& c : {Case{202, 10, STATUS_SUCCESS}, Case{192, 64, STATUS_TIMEOUT}}) {
    PluggedDevice p = Plug("Kavo610", KavoEndpoints());
    HANDLE h = Open(CollectorPath());
    p.function->QueuePackets(Bytes(c.sent));
    std::vector<BYTE> buffer(960);
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, buffer.data(), 960, &n, nullptr));
    EXPECT_EQ(n, c.sent);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + c.sent), Bytes(c.sent));
    ASSERT_EQ(p.device->Transfers().size(), 1u);
    EXPECT_EQ(p.device->Transfers()[0].status, c.status);
    CloseHandle(h);
    // Each round plugs the same instance again, so the old device has to go first for
    // CollectorPath to find the new one.
    EXPECT_EQ(PnpRemoveDevice(p.pdo), STATUS_SUCCESS);
  }
}

TEST_F(Kavo610, MissingEndpointStartsButItsReadsNeverReachTheBus) {
  // 0x86 in place of 0x82: activation result 8, and the start succeeds.
  PluggedDevice p = Plug("Kavo610", {0x81, 0x01, 0x02, 0x86});
  HANDLE h = Open(CollectorPath());
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "the start must succeed (result 8)";
  std::vector<BYTE> buffer(960);
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(h, buffer.data(), 960, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
  EXPECT_TRUE(p.device->Transfers().empty());
  // The pipes are matched one by one: the write pipe on 0x02 works although the read pipe is
  // missing.
  EXPECT_TRUE(WriteFile(h, buffer.data(), 64, &n, nullptr));
  EXPECT_EQ(n, 64u);
  ASSERT_EQ(p.device->Transfers().size(), 1u);
  EXPECT_EQ(p.device->Transfers()[0].endpoint, 0x02);
  CloseHandle(h);
}

TEST_F(Kavo610, ThreeEndpointsWithout0x82AlsoRefuseReads) {
  // Three matched pipes for three endpoints count as result 0; the read
  // pipe is still unmatched.
  PluggedDevice p = Plug("Kavo610", {0x81, 0x01, 0x02});
  HANDLE h = Open(CollectorPath());
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BYTE buffer[64];
  DWORD n = 0;
  // Fails like the case with 0x86, so neither a good start nor a good open tells whether reads are
  // possible.
  EXPECT_FALSE(ReadFile(h, buffer, 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
  EXPECT_TRUE(p.device->Transfers().empty());
  CloseHandle(h);
}

TEST_F(Kavo610, AfterStopAndRestartNoPipeIsMatchedAndNothingReachesTheBus) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  ASSERT_EQ(PnpStopDevice(p.pdo), STATUS_SUCCESS);
  EXPECT_TRUE(CollectorPath().empty()) << "the interface is disabled at stop";
  ASSERT_EQ(PnpStartDevice(p.pdo), STATUS_SUCCESS);
  // The restart enables the interface again and the open succeeds; only the requests show that the
  // pipes are gone.
  HANDLE h = Open(CollectorPath());
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<BYTE> buffer(960);
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(h, buffer.data(), 960, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
  EXPECT_FALSE(WriteFile(h, buffer.data(), 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
  EXPECT_TRUE(p.device->Transfers().empty());
  CloseHandle(h);
}

TEST_F(Kavo610, DeviceControlIsRefusedAndLeavesTheCount) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  for (DWORD code : {0u, 0x220003u, 0x80002000u}) {
    DWORD n = 5;
    EXPECT_FALSE(DeviceIoControl(h, code, nullptr, 0, nullptr, 0, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  }
  // Sent straight to the driver's dispatch, past the file functions, to see the request's own
  // fields. The 77 must survive, which shows that the refusal does not set the byte count.
  KIrp irp(IRP_MJ_DEVICE_CONTROL);
  irp.m_information = 77;
  EXPECT_EQ(DeviceOf(p)->Dispatch(irp), STATUS_INVALID_DEVICE_REQUEST);
  EXPECT_EQ(irp.Information(), 77u);
  CloseHandle(h);
}

TEST_F(Kavo610, StallFailsTheTransfer) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  p.device->StallEndpoint(0x82, true);
  std::vector<BYTE> buffer(64);
  DWORD n = 0;
  // Unlike a time-out, which ends as a success with the bytes moved, a stalled endpoint makes the
  // read itself fail.
  EXPECT_FALSE(ReadFile(h, buffer.data(), 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  CloseHandle(h);
}

TEST_F(Kavo610, TransferBlockThatCannotBeAllocated) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  HANDLE h = Open(CollectorPath());
  // Set after the open, so that the one failing allocation is the read's and not one made while
  // the device starts or opens.
  KPoolFailAllocations(KAVO610_POOL_TAG, 1);
  std::vector<BYTE> buffer(64);
  DWORD n = 9;
  EXPECT_FALSE(ReadFile(h, buffer.data(), 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), 1450u);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(p.device->Transfers().empty());
  CloseHandle(h);
}

TEST_F(Kavo610, SurpriseRemovalDuringAReadEndsIt) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  // With the clock standing still the read cannot time out, so only the removal can end it.
  ClockSetAutoAdvance(false);
  HANDLE h = Open(CollectorPath());
  CReadInProgress read(h);
  WaitForTransfer(*p.device);
  SimUsbUnplug(p.pdo);
  read.Finish();
  EXPECT_FALSE(read.Ok());
  EXPECT_EQ(read.Error(), ERROR_DEVICE_NOT_CONNECTED);
  // The path disappears at once, although the open handle still keeps the driver loaded.
  EXPECT_TRUE(CollectorPath().empty());
  // The handle's later requests fail while the device is being removed.
  BYTE b[64];
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(h, b, 64, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(PnpIsDriverLoaded("Kavo610"));
  CloseHandle(h);  // the removal completes with the last handle
  EXPECT_FALSE(PnpIsDriverLoaded("Kavo610"));
}

TEST_F(Kavo610, CloseDuringAReadCancelsIt) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  ClockSetAutoAdvance(false);
  HANDLE h = Open(CollectorPath());
  CReadInProgress read(h);
  WaitForTransfer(*p.device);
  const ULONGLONG before = ClockNowUs();
  EXPECT_TRUE(CloseHandle(h));
  // The clock stood still: the close did not wait for the 1000 ms time-out.
  EXPECT_LT(ClockNowUs() - before, 500'000u);
  // Must follow the close: with the clock standing still, nothing else would end the read and the
  // join would hang.
  read.Finish();
  EXPECT_FALSE(read.Ok());
  EXPECT_EQ(read.Error(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(p.device->Transfers()[0].status, STATUS_CANCELLED);
  // The cancelled read leaves nothing behind that blocks the single handle: the device can be
  // opened again at once.
  HANDLE again = Open(CollectorPath());
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST_F(Kavo610, CancelIoExEndsTheReadInProgressOnly) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints());
  ClockSetAutoAdvance(false);
  HANDLE h = Open(CollectorPath());
  // With no request running there is nothing to cancel, which is reported as an error and not as
  // success.
  EXPECT_FALSE(CancelIoEx(h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
  CReadInProgress read(h);
  WaitForTransfer(*p.device);
  EXPECT_TRUE(CancelIoEx(h, nullptr));
  read.Finish();
  EXPECT_EQ(read.Error(), ERROR_OPERATION_ABORTED);
  // The handle stays usable.
  ClockSetAutoAdvance(true);
  // Queued only now, since the first read would have taken a packet queued earlier and would not
  // have stayed in progress as needed.
  p.function->QueuePackets(Bytes(64));
  std::vector<BYTE> buffer(64);
  DWORD n = 0;
  EXPECT_TRUE(ReadFile(h, buffer.data(), 64, &n, nullptr));
  EXPECT_EQ(n, 64u);
  CloseHandle(h);
}

TEST_F(Kavo610, RegistryValueIsFreedOnceAcrossStopAndRemoval) {
  const std::string text = "lab 3";
  // Stored before the plug, under the instance name the device will have, so that the value is
  // there when the driver looks for it. The bytes carry no closing zero, yet KeyValue must give a
  // terminated string.
  KSetDriverKeyValue("dev-key", "Key_KAVODR610", REG_SZ,
                     std::vector<BYTE>(text.begin(), text.end()));
  PluggedDevice p = Plug("Kavo610", KavoEndpoints(), "dev-key");
  ASSERT_NE(DeviceOf(p)->KeyValue(), nullptr);
  EXPECT_STREQ(DeviceOf(p)->KeyValue(), "lab 3");
  // The value's copy is the only paged block the driver holds, so the count follows its life: 1
  // after the start, 0 after the stop.
  EXPECT_EQ(KPoolLiveBlocks(KAVO610_POOL_TAG, PagedPool), 1u);
  ASSERT_EQ(PnpStopDevice(p.pdo), STATUS_SUCCESS);
  EXPECT_EQ(DeviceOf(p)->KeyValue(), nullptr);
  EXPECT_EQ(KPoolLiveBlocks(KAVO610_POOL_TAG, PagedPool), 0u);
  // The removal runs the same invalidation again; the pool would stop the
  // process on a second free.
  EXPECT_EQ(PnpRemoveDevice(p.pdo), STATUS_SUCCESS);
  // The key is set apart from the device and is cleared here, so that a later device of the same
  // name does not find it.
  KClearDriverKey("dev-key");
}

TEST_F(Kavo610, RegistryValueOfAnotherTypeIsIgnored) {
  KSetDriverKeyValue("dev-dword", "Key_KAVODR610", REG_DWORD, {1, 0, 0, 0});
  PluggedDevice p = Plug("Kavo610", KavoEndpoints(), "dev-dword");
  // The value has the right name but is a REG_DWORD; only the type makes the driver pass over it,
  // and the start goes on without it.
  EXPECT_EQ(DeviceOf(p)->KeyValue(), nullptr);
  HANDLE h = Open(CollectorPath());
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the device works all the same";
  CloseHandle(h);
  KClearDriverKey("dev-dword");
}

TEST_F(Kavo610, FailedInterfaceRegistrationFailsTheAdd) {
  // The bus's USB device interface registers first; the driver's fails.
  IoFailNextInterfaceRegistration(1);
  auto device = std::make_shared<CSimUsbDevice>("dev-x", 1, 2,
                                                CSimUsbDevice::Configuration(KavoEndpoints()));
  auto pdo = SimUsbPlug(device, "Kavo610");
  // The device on the bus stays, but without a function device, so DeviceOf must not be used on
  // it.
  EXPECT_EQ(pdo->FunctionDevice(), nullptr);
  EXPECT_EQ(PnpDeviceObjectCount("Kavo610"), 0);
  EXPECT_FALSE(PnpIsDriverLoaded("Kavo610"));
  EXPECT_TRUE(CollectorPath().empty());
  // The interface registered by the bus is independent of the driver's and stays listed.
  EXPECT_EQ(EnumDeviceInterfacePaths(GUID_DEVINTERFACE_USB_DEVICE_CLASS).size(), 1u);
}

TEST_F(Kavo610, FailedStartLeavesTheDeviceUnopenable) {
  PluggedDevice p = Plug("Kavo610", KavoEndpoints(), "dev-1",
                         [](CSimUsbDevice& d) { d.RefuseConfiguration(true); });
  EXPECT_TRUE(CollectorPath().empty());
  // Unlike a failed add, a failed start keeps the function device attached; it is only the missing
  // interface path that prevents an open.
  EXPECT_NE(p.pdo->FunctionDevice(), nullptr);
}

TEST_F(Kavo610, ArrivalAndRemovalNotices) {
  std::vector<std::pair<std::string, BOOL>> usb, collector;
  const int a = RegisterDeviceInterfaceNotice(
      GUID_DEVINTERFACE_USB_DEVICE_CLASS,
      [&](const GUID&, const std::string& path, BOOL arrived) { usb.emplace_back(path, arrived); });
  const int b = RegisterDeviceInterfaceNotice(
      GUID_DEVINTERFACE_COLLECTOR, [&](const GUID&, const std::string& path, BOOL arrived) {
        collector.emplace_back(path, arrived);
      });
  PluggedDevice p = Plug("Kavo610", KavoEndpoints(), "Port-7");
  ASSERT_EQ(collector.size(), 1u);
  // The path is built from the ids given in Plug, the instance name in lower case ("Port-7"
  // becomes "port-7") and the GUID of the collector interface.
  EXPECT_EQ(collector[0].first,
            "\\\\?\\usb#vid_1234&pid_5678#port-7#{5ef97154-c8aa-4e6e-b94d-1697ce0cd232}");
  EXPECT_TRUE(collector[0].second);
  ASSERT_EQ(usb.size(), 1u);
  EXPECT_TRUE(p.pdo->Capabilities().SurpriseRemovalOK);
  // No handle is open, so the removal completes here, and each interface sends one more notice,
  // now with FALSE.
  SimUsbUnplug(p.pdo);
  ASSERT_EQ(collector.size(), 2u);
  EXPECT_FALSE(collector[1].second);
  ASSERT_EQ(usb.size(), 2u);
  EXPECT_FALSE(usb[1].second);
  // The callbacks hold references to the two local vectors, so they must be unregistered before
  // the test returns.
  UnregisterDeviceInterfaceNotice(a);
  UnregisterDeviceInterfaceNotice(b);
}

TEST_F(Kavo610, TwoCollectorsAreListedInArrivalOrder) {
  Plug("Kavo610", KavoEndpoints(), "a");
  Plug("Kavo610", KavoEndpoints(), "b");
  auto paths = EnumDeviceInterfacePaths(GUID_DEVINTERFACE_COLLECTOR);
  ASSERT_EQ(paths.size(), 2u);
  // The instance name stands between two # signs, which keeps the search for a single letter from
  // matching elsewhere in the path.
  EXPECT_NE(paths[0].find("#a#"), std::string::npos);
  EXPECT_NE(paths[1].find("#b#"), std::string::npos);
  // Both devices share one loaded driver, each with its own device object; the fixture's teardown
  // removes them.
  EXPECT_EQ(PnpDeviceObjectCount("Kavo610"), 2);
}

}  // namespace
