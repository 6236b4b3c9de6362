// ActivateConfiguration of the kit on simulated devices: which endpoints the
// declared pipes find, and the result codes the drivers act on.
#include <gtest/gtest.h>

#include "platform/kernel/IoManager.h"
#include "platform/kernel/KUsb.h"
#include "platform/kernel/SimUsbBus.h"

namespace {

// Wires a simulated device to the kit's objects for one test. The pipes are declared by endpoint
// address, where bit 0x80 marks the IN direction, before any configuration is active;
// ActivateConfiguration later pairs them with the device's endpoints. pdo and lower are declared
// ahead of the interface and pipes, so they are destroyed after them.
struct Stack {
  std::shared_ptr<CSimUsbDevice> usb;
  KPhysicalDeviceObject pdo;
  KUsbLowerDevice lower;
  KUsbInterface iface;
  KUsbPipe p81, p01, p82, p02;

  explicit Stack(KUsbConfigInfo config) {
    usb = std::make_shared<CSimUsbDevice>("act", 1, 2, std::move(config));
    pdo.m_usb = usb;
    lower.Initialize(nullptr, &pdo);
    iface.Initialize(lower, 0, 1, 0);
    p81.Initialize(lower, 0x81, 16);
    p01.Initialize(lower, 0x01, 16);
    p82.Initialize(lower, 0x82, 64);
    p02.Initialize(lower, 0x02, 64);
  }
};

TEST(ActivateConfiguration, MatchesDeclaredPipesToEndpoints) {
  struct Case {
    std::vector<UCHAR> endpoints;
    AC_STATUS result;
    bool pipe82;
  };
  const Case cases[] = {
      {{0x81, 0x01, 0x82, 0x02}, AC_SUCCESS, true},
      {{0x02, 0x82, 0x01, 0x81}, AC_SUCCESS, true},
      // The counts of matched pipes and of endpoints are compared: a pipe
      // without endpoint shows only when the interface has another endpoint.
      {{0x81, 0x01, 0x02, 0x86}, AC_PIPE_NOT_MATCHED, false},
      {{0x81, 0x01, 0x02}, AC_SUCCESS, false},
      {{0x81, 0x01, 0x82, 0x02, 0x83}, AC_PIPE_NOT_MATCHED, true},  // an endpoint without pipe
  };
  for (const Case& c : cases) {
    Stack s(CSimUsbDevice::Configuration(c.endpoints));
    // Three matched of three endpoints is a success although p82 stays closed; three of four, or
    // four of five, gives AC_PIPE_NOT_MATCHED.
    EXPECT_EQ(s.lower.ActivateConfiguration(1, 1024), c.result);
    EXPECT_EQ(s.p82.IsOpen(), c.pipe82);
    // The device keeps the configuration selected even when the result is AC_PIPE_NOT_MATCHED.
    EXPECT_EQ(s.usb->ActiveConfiguration(), 1);
    // This counts the device's endpoints, not the declared pipes: five in the last case against
    // four declared.
    EXPECT_EQ(s.iface.NumberOfPipes(), c.endpoints.size());
  }
}

TEST(ActivateConfiguration, AfterReleaseNothingIsMatchedAgain) {
  Stack s(CSimUsbDevice::Configuration({0x81, 0x01, 0x82, 0x02}));
  ASSERT_EQ(s.lower.ActivateConfiguration(1, 1024), AC_SUCCESS);
  EXPECT_EQ(s.lower.DeActivateConfiguration(), STATUS_SUCCESS);
  EXPECT_EQ(s.usb->ActiveConfiguration(), 0);
  EXPECT_FALSE(s.p82.IsOpen());
  // From here on the declared pipes no longer take part, so the same device with the same four
  // endpoints fails to match.
  s.lower.ReleaseResources();
  EXPECT_EQ(s.lower.ActivateConfiguration(1, 1024), AC_PIPE_NOT_MATCHED);
  for (KUsbPipe* p : {&s.p81, &s.p01, &s.p82, &s.p02}) EXPECT_FALSE(p->IsOpen());
}

TEST(ActivateConfiguration, TransferBlockOfAMatchedPipe) {
  Stack s(CSimUsbDevice::Configuration({0x81, 0x01, 0x82, 0x02}));
  ASSERT_EQ(s.lower.ActivateConfiguration(1, 1024), AC_SUCCESS);
  KMdl mdl;
  PURB urb = s.p82.BuildBulkTransfer(&mdl, 960, true, nullptr, true);
  ASSERT_NE(urb, nullptr);
  EXPECT_EQ(urb->UrbHeader.Function, 9);
  EXPECT_EQ(urb->UrbHeader.Length, 72);
  // Both flag arguments are true in this call; the OUT call below passes false and gets 0.
  EXPECT_EQ(urb->TransferFlags, 3u);
  EXPECT_EQ(urb->TransferBufferLength, 960u);
  EXPECT_EQ(urb->TransferBufferMDL, &mdl);
  EXPECT_EQ(urb->TransferBuffer, nullptr);
  EXPECT_EQ(urb->UrbLink, nullptr);
  EXPECT_EQ(urb->PipeHandle, s.p82.Handle());
  // The caller owns the built block and has to return it to the pool.
  ExFreePool(urb);
  PURB out = s.p02.BuildBulkTransfer(&mdl, 64, false);
  EXPECT_EQ(out->TransferFlags, 0u);
  ExFreePool(out);
}

}  // namespace
