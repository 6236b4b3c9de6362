// Shared fixture of the driver tests: stepped time, both drivers registered,
// simulated devices with a scripted function, and a check that every test
// leaves no device, driver or pool block behind.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/Kavo610/Kavo610Driver.h"
#include "drivers/Nubo330/Nubo330Driver.h"
#include "drivers/common/CollectorDrivers.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/kernel/KTrace.h"
#include "platform/kernel/SimUsbBus.h"
#include "platform/win/DeviceFile.h"
#include "platform/win/DeviceInterfaces.h"

// A device function that answers IN reads from a queue of packets and keeps
// what was written.
class ScriptedFunction : public ISimUsbFunction {
 public:
  // Cuts the bytes into packets of at most 64 by default: 202 bytes become 64, 64, 64 and 10.
  // Calls add to the end of the queue, and an empty vector adds nothing.
  void QueuePackets(const std::vector<BYTE>& bytes, std::size_t packet = 64) {
    std::lock_guard<std::mutex> l(m_lock);
    for (std::size_t at = 0; at < bytes.size(); at += packet)
      m_in.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + packet));
  }
  // Returns a copy made under the lock, so a test can look at it while another thread still
  // writes.
  std::vector<std::vector<BYTE>> Written() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_out;
  }
  bool OnOut(UCHAR, const BYTE* data, ULONG length) override {
    std::lock_guard<std::mutex> l(m_lock);
    m_out.emplace_back(data, data + length);
    return true;
  }
  InResult NextIn(UCHAR, ULONG maxBytes, ULONGLONG, std::vector<BYTE>& packet,
                  ULONGLONG& readyAtUs) override {
    std::lock_guard<std::mutex> l(m_lock);
    // Set before the queue is looked at: with nothing queued the caller gets NotReady and the
    // latest time the type can hold.
    readyAtUs = ~0ULL;
    if (m_in.empty()) return NotReady;
    std::vector<BYTE>& front = m_in.front();
    // A packet longer than the caller's room is handed out in parts. With 64 bytes queued and room
    // for 10, the other 54 stay at the front for the next call.
    const std::size_t n = std::min<std::size_t>(maxBytes, front.size());
    packet.assign(front.begin(), front.begin() + n);
    front.erase(front.begin(), front.begin() + n);
    if (front.empty()) m_in.pop_front();
    return Packet;
  }

 private:
  mutable std::mutex m_lock;
  std::deque<std::vector<BYTE>> m_in;
  std::vector<std::vector<BYTE>> m_out;
};

// Shared ownership keeps the device's transfer list and the written bytes readable after the
// device was removed.
struct PluggedDevice {
  std::shared_ptr<CSimUsbDevice> device;
  std::shared_ptr<ScriptedFunction> function;
  std::shared_ptr<KPhysicalDeviceObject> pdo;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseStepped(1'000'000);
    RegisterCollectorDrivers();
    KTraceClear();
  }
  void TearDown() override {
    for (auto& pdo : PnpDevices()) {
      // The simulated device is disconnected before its removal is reported; a device of another
      // kind is only removed.
      if (auto sim = std::dynamic_pointer_cast<CSimUsbDevice>(pdo->Usb())) sim->Disconnect();
      PnpSurpriseRemoval(pdo);
    }
    // A removal completes only with the last handle, so a device still listed here points to a
    // handle the test did not close.
    EXPECT_TRUE(PnpDevices().empty()) << "a handle was left open";
    EXPECT_FALSE(PnpIsDriverLoaded("Kavo610"));
    EXPECT_FALSE(PnpIsDriverLoaded("Nubo330"));
    // Counted after the removals, because a device that is still present may rightly hold blocks.
    EXPECT_EQ(KPoolLiveBlocks(KAVO610_POOL_TAG), 0u);
    EXPECT_EQ(KPoolLiveBlocks(NUBO330_POOL_TAG), 0u);
    ClockUseWall();
  }

  static PluggedDevice Plug(const std::string& service, std::vector<UCHAR> endpoints,
                            const std::string& instance = "dev-1",
                            void (*prepare)(CSimUsbDevice&) = nullptr) {
    PluggedDevice p;
    p.device = std::make_shared<CSimUsbDevice>(instance, 0x1234, 0x5678,
                                               CSimUsbDevice::Configuration(endpoints));
    p.function = std::make_shared<ScriptedFunction>();
    p.device->SetFunction(p.function);
    // Runs before the plug, which already adds and starts the device; a refused configuration set
    // later would miss the start.
    if (prepare) prepare(*p.device);
    p.pdo = SimUsbPlug(p.device, service);
    return p;
  }

  static std::vector<UCHAR> KavoEndpoints() { return {0x81, 0x01, 0x82, 0x02}; }

  static HANDLE Open(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  // Gives the first collector in arrival order, or an empty string while no collector interface is
  // enabled.
  static std::string CollectorPath() {
    auto paths = EnumDeviceInterfacePaths(GUID_DEVINTERFACE_COLLECTOR);
    return paths.empty() ? std::string() : paths.front();
  }

  // Waits (in real time) until a transfer is in progress on the device.
  static void WaitForTransfer(const CSimUsbDevice& device) {
    // The reading thread starts at its own pace, so this polls up to 5000 times with a sleep of 1
    // ms. Exactly one transfer must then be running.
    for (int i = 0; i < 5000 && device.TransfersInProgress() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(device.TransfersInProgress(), 1);
  }
};
