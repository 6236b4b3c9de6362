/*
 * Checks the Nubo330 driver from two sides: what a Win32 caller gets when it opens, reads, writes
 * or controls the numbered device names, and what the driver writes to its trace channel
 * meanwhile. Each test plugs a simulated USB device, some of them prepared to fail at a chosen
 * step, and then drives it by file calls, PnP calls or hand-built IRPs. The trace is one log that
 * keeps growing, so a test that wants only the later part clears it first. Expected traces are
 * compared as literal text, so wording, order and line ends in the driver are all part of what is
 * tested.
 */
#include <regex>

#include "DriverTestRig.h"
#include "platform/kernel/KPnpDevice.h"

namespace {

using Nubo330 = DriverTest;

// Joins the channel's texts with nothing between them: a line end appears only where the driver
// wrote one. Lines of other channels are skipped, so they cannot disturb a comparison.
std::string TraceText() {
  std::string all;
  for (const KTraceLine& line : KTraceLines())
    if (line.channel == "Nubo330") all += line.text;
  return all;
}

// Pointers and the build's date and time vary from run to run.
std::string Masked(std::string text) {
  // "(nil)" is how glibc prints a null pointer. Status codes are traced without "0x", as in
  // "STATUS c00000bb", so they pass through unmasked and stay under test.
  text = std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "<p>");
  // The dot does not match a line end, so the match stays within the one line. The pattern takes
  // the line end too, and the replacement has to put it back.
  text = std::regex_replace(text, std::regex("Compiled at .* on .*\n"), "Compiled at <t> on <d>\n");
  return text;
}

// Tries an open and closes it at once, so the probe does not hold the device, which takes one open
// at a time. On failure nothing runs after CreateFileA, so callers can read its GetLastError
// straight afterwards.
bool Opens(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

TEST_F(Nubo330, UnitNumbersOnlyGrowWhileTheDriverStaysLoaded) {
  PluggedDevice a = Plug("Nubo330", {0x04}, "a");
  PluggedDevice b = Plug("Nubo330", {0x04}, "b");
  EXPECT_TRUE(Opens("\\\\.\\Nubo330Device0"));
  EXPECT_TRUE(Opens("\\\\.\\Nubo330Device1"));
  // Device b keeps the driver loaded here, and with it the driver's count of units: a had 0, b has
  // 1, so the next device gets 2 even though 0 is free again.
  EXPECT_EQ(PnpRemoveDevice(a.pdo), STATUS_SUCCESS);
  EXPECT_FALSE(Opens("\\\\.\\Nubo330Device0"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Re-plugged while the driver stays loaded: the next number, not the old.
  PluggedDevice c = Plug("Nubo330", {0x04}, "a");
  EXPECT_FALSE(Opens("\\\\.\\Nubo330Device0"));
  EXPECT_TRUE(Opens("\\\\.\\Nubo330Device2"));
  EXPECT_EQ(PnpRemoveDevice(b.pdo), STATUS_SUCCESS);
  EXPECT_EQ(PnpRemoveDevice(c.pdo), STATUS_SUCCESS);
  // Both remaining devices must be gone before this holds; the restart of the numbering below
  // depends on the unload.
  EXPECT_FALSE(PnpIsDriverLoaded("Nubo330"));
  // The driver unloaded with its last device: numbering starts again.
  PluggedDevice d = Plug("Nubo330", {0x04}, "d");
  EXPECT_TRUE(Opens("\\\\.\\Nubo330Device0"));
  // No device interface: discovery by class finds nothing.
  EXPECT_TRUE(CollectorPath().empty());
}

TEST_F(Nubo330, SecondOpenIsRefusedBeforeTheDriverSeesIt) {
  Plug("Nubo330", {0x04});
  HANDLE first = Open("\\\\.\\Nubo330Device0");
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // Drops the lines of the plug and of the first open, so the empty trace below speaks of the
  // second open alone.
  KTraceClear();
  EXPECT_EQ(Open("\\\\.\\Nubo330Device0"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // An open that reached the driver would leave its "Create++" line here, as the life trace below
  // shows.
  EXPECT_EQ(TraceText(), "");
  CloseHandle(first);
  // The refusal lasts only as long as the first handle: once it is closed the same name opens
  // again.
  EXPECT_TRUE(Opens("\\\\.\\Nubo330Device0"));
}

TEST_F(Nubo330, ReadsAndWritesMoveNothing) {
  PluggedDevice p = Plug("Nubo330", {0x04});
  HANDLE h = Open("\\\\.\\Nubo330Device0");
  std::vector<BYTE> buffer(960, 0x5A);
  for (DWORD length : {0u, 64u, 960u}) {
    // 99 is a count no call here should return, so a call that leaves n untouched fails the check
    // for 0 instead of passing by luck. It is set again before the write for the same reason.
    DWORD n = 99;
    EXPECT_TRUE(ReadFile(h, buffer.data(), length, &n, nullptr)) << length;
    EXPECT_EQ(n, 0u);
    n = 99;
    EXPECT_TRUE(WriteFile(h, buffer.data(), length, &n, nullptr)) << length;
    EXPECT_EQ(n, 0u);
  }
  // The fill of 0x5A shows that the reads reported success without storing anything; the empty
  // transfer list shows that neither direction reached the USB device.
  EXPECT_EQ(buffer, std::vector<BYTE>(960, 0x5A));
  EXPECT_TRUE(p.device->Transfers().empty());
  DWORD n = 0;
  EXPECT_FALSE(DeviceIoControl(h, 0x222000, nullptr, 0, nullptr, 0, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(h);
}

TEST_F(Nubo330, TraceOfADevicesLife) {
  // The bus values differ from each other so that a swapped field shows in the trace. The two
  // versions are printed in decimal: 0x600 appears as 1536 and 0x200 as 512.
  KUsbBusData bus;
  bus.highSpeed = true;
  bus.usbdiVersion = 0x600;
  bus.supportedUsbVersion = 0x200;
  bus.totalBandwidth = 480000;
  bus.consumedBandwidth = 1200;
  bus.hostControllerName = "HC7";
  bus.currentFrame = 4321;
  auto device = std::make_shared<CSimUsbDevice>("t", 1, 2, CSimUsbDevice::Configuration({0x04}));
  device->SetBusData(bus);
  auto pdo = SimUsbPlug(device, "Nubo330");
  HANDLE h = Open("\\\\.\\Nubo330Device0");
  BYTE buffer[64];
  DWORD n = 0;
  ReadFile(h, buffer, 64, &n, nullptr);
  WriteFile(h, buffer, 64, &n, nullptr);
  DeviceIoControl(h, 1, nullptr, 0, nullptr, 0, &n, nullptr);
  CloseHandle(h);
  KIrp queryId(IRP_MJ_PNP, IRP_MN_QUERY_ID);
  // The status is set beforehand because the driver does not answer this request: the same value,
  // c00000bb, must come back in the "DefaultPnp--" line. The WMI request below works the same way.
  queryId.m_status = STATUS_NOT_SUPPORTED;
  PnpSendRequest(pdo, queryId);
  KIrp sleep(IRP_MJ_POWER, IRP_MN_SET_POWER);
  // The target state picks the handler: D3 is traced as OnDeviceSleep and D0 as OnDevicePowerUp,
  // while the power query that follows falls to DefaultPower.
  sleep.m_power = PowerDeviceD3;
  PnpSendRequest(pdo, sleep);
  KIrp wake(IRP_MJ_POWER, IRP_MN_SET_POWER);
  wake.m_power = PowerDeviceD0;
  PnpSendRequest(pdo, wake);
  KIrp queryPower(IRP_MJ_POWER, IRP_MN_QUERY_POWER);
  PnpSendRequest(pdo, queryPower);
  KIrp wmi(IRP_MJ_SYSTEM_CONTROL);
  wmi.m_status = STATUS_NOT_SUPPORTED;
  PnpSendRequest(pdo, wmi);
  // This is the only device, so removing it also unloads the driver; the trace has to be read
  // after this to end with the Unload lines.
  EXPECT_EQ(PnpRemoveDevice(pdo), STATUS_SUCCESS);

  // Covers everything from DriverEntry on, as nothing clears the trace first. The two
  // OnQueryCapabilitiesComplete texts have no line end, so they run into the text after them. The
  // one CloseHandle gives two requests, CleanUp and then Close.
  EXPECT_EQ(Masked(TraceText()),
            "Nubo330Driver::DriverEntry++. Compiled at <t> on <d>\n"
            "Nubo330Driver::DriverEntry--. STATUS 0\n"
            "Nubo330Driver::AddDevice++.\n"
            "Nubo330Driver::AddDevice--. STATUS 0\n"
            "Nubo330Device::OnQueryCapabilities++.  IRP <p>\n"
            "Nubo330Device::OnQueryCapabilitiesComplete++."
            "Nubo330Device::OnQueryCapabilitiesComplete--."
            "Nubo330Device::OnQueryCapabilities--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::OnStartDevice++.  IRP <p>\n"
            "USB ActivateConfiguration OK\n"
            "USB Bus Interface Version: 1\n"
            "High Speed Device: TRUE\n"
            "USBDI_Version: 1536\n"
            "Supported_USB_Version: 512\n"
            "Total Bandwidth: 480000\n"
            "Consumed Bandwidth: 1200\n"
            "HC Name: HC7\n"
            "Current Frame: 4321\n"
            "Nubo330Device::OnStartDevice--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::Create++.  IRP <p>\n"
            "Nubo330Device::Create--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::Read++.  IRP <p>\n"
            "Nubo330Device::Read--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::Write++.  IRP <p>\n"
            "Nubo330Device::Write--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::DeviceControl++.  IRP <p>\n"
            "Nubo330Device::DeviceControl--.  IRP <p>, STATUS c0000010\n"
            "Nubo330Device::CleanUp++.  IRP <p>\n"
            "Nubo330Device::CleanUp--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::Close++.  IRP <p>\n"
            "Nubo330Device::Close--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::DefaultPnp++.  IRP <p>\n"
            "IRP_MJ_PNP IRP_MN_QUERY_ID\n"
            "Nubo330Device::DefaultPnp--.  IRP <p>, STATUS c00000bb\n"
            "Nubo330Device::OnDeviceSleep++.  IRP <p>\n"
            "Nubo330Device::OnDeviceSleep--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::OnDevicePowerUp++.  IRP <p>\n"
            "Nubo330Device::OnDevicePowerUp--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::DefaultPower++.  IRP <p>\n"
            "IRP_MJ_POWER IRP_MN_QUERY_POWER\n"
            "Nubo330Device::DefaultPower--.  IRP <p>, STATUS 0\n"
            "Nubo330Device::SystemControl++.  IRP <p>\n"
            "IRP_MJ_SYSTEM_CONTROL\n"
            "Nubo330Device::SystemControl--.  IRP <p>, STATUS c00000bb\n"
            "Nubo330Device::OnRemoveDevice++.  IRP <p>\n"
            "Nubo330Device::OnRemoveDevice--.  IRP <p>, STATUS 0\n"
            "Nubo330Driver::Unload++.\n"
            "Nubo330Driver::Unload--.\n");
  for (const KTraceLine& line : KTraceLines()) EXPECT_EQ(line.level, TraceInfo) << line.text;
}

// One way for the activation at start to turn out. The text is the exact trace between the
// "OnStartDevice++" and "OnStartDevice--" lines, line ends included. The prepare member is a plain
// function pointer, so the lambdas given for it cannot capture.
struct ActivationCase {
  const char* name;
  void (*prepare)(CSimUsbDevice&);
  const char* text;
  bool starts;
};

class Nubo330Activation : public DriverTest,
                          public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(Nubo330Activation, TracesTheResultAndStartsOrNot) {
  const ActivationCase& c = GetParam();
  auto device = std::make_shared<CSimUsbDevice>("act", 1, 2, CSimUsbDevice::Configuration({0x04}));
  c.prepare(*device);
  SimUsbPlug(device, "Nubo330");
  const std::string trace = TraceText();
  const std::size_t start = trace.find("Nubo330Device::OnStartDevice++.");
  ASSERT_NE(start, std::string::npos);
  // Steps past the rest of the "++" line with its masked-out pointer, so the text compared begins
  // at the next line and needs no masking.
  const std::size_t body = trace.find('\n', start) + 1;
  const std::size_t end = trace.find("Nubo330Device::OnStartDevice--.", body);
  EXPECT_EQ(trace.substr(body, end - body), c.text);
  EXPECT_NE(trace.find(c.starts ? "STATUS 0\n" : "STATUS c0000001\n", end), std::string::npos);
  EXPECT_EQ(Opens("\\\\.\\Nubo330Device0"), c.starts);
  // A device that failed to start still has its name: the open fails with ERROR_NOT_READY, not
  // with ERROR_FILE_NOT_FOUND as after a removal. Opens must be the last call before this, or the
  // error could be another's.
  if (!c.starts) {
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  }
}

// Failing to open a pipe is only a warning and the device still starts; the results traced as
// errors keep it from starting. The case names become part of the test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Results, Nubo330Activation,
    ::testing::Values(
        ActivationCase{"NoInterface0",
                       [](CSimUsbDevice& d) { d.SetConfiguration(CSimUsbDevice::Configuration({0x04}, 1)); },
                       "ActivateConfiguration Error: Could not locate interface\n", false},
        ActivationCase{"NoConfigurationDescriptor",
                       [](CSimUsbDevice& d) { d.FailConfigurationDescriptor(true); },
                       "ActivateConfiguration Error: Could not get configuration descriptor\n", false},
        ActivationCase{"ConfigurationRefused", [](CSimUsbDevice& d) { d.RefuseConfiguration(true); },
                       "ActivateConfiguration Error: H/W did not accept configuration URB\n", false},
        ActivationCase{"NoAlternateSetting0",
                       [](CSimUsbDevice& d) { d.SetConfiguration(CSimUsbDevice::Configuration({0x04}, 0, 1)); },
                       "ActivateConfiguration Error: Failed to initialize interface object\n", false},
        ActivationCase{"NoDeviceDescriptor", [](CSimUsbDevice& d) { d.FailDeviceDescriptor(true); },
                       "ActivateConfiguration Error: Failed to get device descriptor\n", false},
        ActivationCase{"EndpointWithoutPipe",
                       [](CSimUsbDevice& d) { d.SetConfiguration(CSimUsbDevice::Configuration({0x04, 0x82})); },
                       "ActivateConfiguration Warning: Failed to open pipe object\n", true},
        ActivationCase{"Other", [](CSimUsbDevice& d) { d.SetForcedActivationResult(5); },
                       "ActivateConfiguration Error: Unexpected error activating USB configuration\n",
                       false},
        ActivationCase{"NoBusInterface",
                       [](CSimUsbDevice& d) {
                         // Without the bus interface the start still succeeds, and the trace stops
                         // after the OK line, with none of the bus lines of the life trace.
                         KUsbBusData bus;
                         bus.available = false;
                         d.SetBusData(bus);
                       },
                       "USB ActivateConfiguration OK\n", true}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return info.param.name; });

TEST_F(Nubo330, AddDeviceFailures) {
  struct Case {
    const char* name;
    void (*inject)();
    const char* trace;
  };
  // Both failures happen inside AddDevice but end differently: a failed construction is traced by
  // the device with its unit number and returns the injected c0000001, while a failed allocation
  // adds no line of its own and returns c000009a, insufficient resources.
  const Case cases[] = {
      {"construction", [] { KPnpDeviceFailNextConstruction(STATUS_UNSUCCESSFUL); },
       "Nubo330Driver::AddDevice++.\n"
       "Nubo330Device::Nubo330Device: Failed to create device Nubo330Device unit number 0 "
       "status c0000001\n"
       "Nubo330Driver::AddDevice--. STATUS c0000001\n"},
      {"allocation", [] { KPoolFailAllocations(NUBO330_POOL_TAG, 1, 1); },
       "Nubo330Driver::AddDevice++.\n"
       "Nubo330Driver::AddDevice--. STATUS c000009a\n"},
  };
  for (const Case& c : cases) {
    KTraceClear();
    c.inject();
    PluggedDevice p = Plug("Nubo330", {0x04});
    std::string trace = TraceText();
    const std::size_t from = trace.find("Nubo330Driver::AddDevice++.");
    // With its only device refused the driver unloads at once, so the Unload line marks the end of
    // what AddDevice traced. Each case therefore loads the driver anew, and the failing unit is
    // number 0.
    const std::size_t to = trace.find("Nubo330Driver::Unload++.");
    ASSERT_NE(to, std::string::npos) << c.name << ": the driver unloads with no device";
    EXPECT_EQ(trace.substr(from, to - from), c.trace) << c.name;
    EXPECT_FALSE(Opens("\\\\.\\Nubo330Device0")) << c.name;
    EXPECT_EQ(PnpDeviceObjectCount("Nubo330"), 0);
    EXPECT_EQ(PnpRemoveDevice(p.pdo), STATUS_SUCCESS);
  }
  for (const KTraceLine& line : KTraceLines()) {
    if (line.text.find("Failed to create") != std::string::npos) {
      EXPECT_EQ(line.level, TraceError);
    }
  }
}

// The device refuses to be deselected when it is stopped. The stop must still report success, with
// the failure left only as a warning in the trace.
TEST_F(Nubo330, FailedDeactivationIsTracedAndIgnored) {
  PluggedDevice p = Plug("Nubo330", {0x04}, "dev-1", [](CSimUsbDevice& d) { d.FailDeselect(true); });
  KTraceClear();
  EXPECT_EQ(PnpStopDevice(p.pdo), STATUS_SUCCESS);
  EXPECT_EQ(Masked(TraceText()),
            "Nubo330Device::OnStopDevice++.  IRP <p>\n"
            "Nubo330Device::Invalidate DeActivateConfiguration failed, STATUS c0000001\n"
            "Nubo330Device::OnStopDevice--.  IRP <p>, STATUS 0\n");
  // The level is checked only on the line with exactly this text; the flag makes the test fail if
  // no single trace line carries it.
  bool found = false;
  for (const KTraceLine& line : KTraceLines()) {
    if (line.text == "Nubo330Device::Invalidate DeActivateConfiguration failed, STATUS c0000001\n") {
      found = true;
      EXPECT_EQ(line.level, TraceWarning);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
