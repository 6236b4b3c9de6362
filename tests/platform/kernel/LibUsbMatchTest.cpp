/*
 * Checks how USB collectors are recognised from a settings file and how the libusb backend reports
 * a start. Each section of the file names a model and gives its vendor and product numbers;
 * LoadUsbCollectorModels turns the sections into a list, and MatchUsbCollector looks up a device's
 * pair in it and returns the section name. An empty name means no model fits. The tests write
 * their own settings files, apart from the one that loads the shipped file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/kernel/LibUsbBackend.h"
#include "support/FifoWriter.h"
#include "vantrel_source_dir.h"

namespace {

// A file named after the running test and process: the tests run as
// parallel processes, and a shared name let one test read another's file.
std::string WriteSettings(const std::string& text) {
  const std::string path = ::testing::TempDir() + "usb-test-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                           std::to_string(::getpid()) + ".kcfg";
  std::ofstream(path) << text;
  return path;
}

TEST(LibUsbMatch, ShippedSettingsAreEmptyAndMatchNothing) {
  std::vector<UsbCollectorModel> models;
  std::string error;
  ASSERT_TRUE(LoadUsbCollectorModels(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/usb.kcfg",
                                     models, &error))
      << error;
  EXPECT_TRUE(models.empty());
  EXPECT_EQ(MatchUsbCollector(models, 0x1234, 0x5678), "");
}

TEST(LibUsbMatch, DevicesMatchTheirModel) {
  std::vector<UsbCollectorModel> models;
  // Numbers are hexadecimal with or without 0x and in either letter case. A leading zero does not
  // mean octal: 0330 is read as 0x0330.
  ASSERT_TRUE(LoadUsbCollectorModels(WriteSettings("# comment\n[Kavo610]\nvendor = 1a2B\n"
                                                   "product = 0x0c3d\n\n[Nubo330]\n"
                                                   "vendor = 1a2b\nproduct = 0330\n"),
                                     models));
  ASSERT_EQ(models.size(), 2u);
  struct Case {
    USHORT vendor, product;
    const char* service;
  };
  // Both numbers have to fit exactly: a product one higher finds nothing, and neither does the
  // first pair with vendor and product swapped.
  for (const Case& c : {Case{0x1A2B, 0x0C3D, "Kavo610"}, Case{0x1A2B, 0x0330, "Nubo330"},
                        Case{0x1A2B, 0x0331, ""}, Case{0x0C3D, 0x1A2B, ""}})
    EXPECT_EQ(MatchUsbCollector(models, c.vendor, c.product), c.service)
        << std::hex << c.vendor << ":" << c.product;
}

TEST(LibUsbMatch, BadSettingsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // 12345 has more digits than a 16-bit number can hold, and 12g4 is not hexadecimal; both get the
  // same message as a section with no product at all. The last two cases fail on a single line, so
  // their errors carry its number.
  const Case cases[] = {
      {"[Kavo610]\nvendor = 12345\nproduct = 1\n", "needs a vendor and a product"},
      {"[Kavo610]\nvendor = 12g4\nproduct = 1\n", "needs a vendor and a product"},
      {"[Kavo610]\nvendor = 1234\n", "needs a vendor and a product"},
      {"[Kavo610]\nspeed = 12\n", ":2: unknown key \"speed\""},
      {"vendor = 1\n", ":1: not a \"key = value\" line"},
  };
  for (const Case& c : cases) {
    std::vector<UsbCollectorModel> models;
    std::string error;
    EXPECT_FALSE(LoadUsbCollectorModels(WriteSettings(c.text), models, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(models.empty());
  }
  std::vector<UsbCollectorModel> models;
  EXPECT_FALSE(LoadUsbCollectorModels("/nonexistent/usb.kcfg", models));

  // A FIFO in the file's place is refused, not waited on.
  const std::string fifoPath = WriteSettings("") + ".fifo";
  testfifo::CFifoWriter fifo(fifoPath, "[Kavo610]\nvendor = 1a2b\nproduct = 0c3d\n");
  ASSERT_TRUE(fifo.IsMade());
  std::string error;
  EXPECT_FALSE(LoadUsbCollectorModels(fifoPath, models, &error));
  EXPECT_EQ(error, "cannot read " + fifoPath + ": not a regular file");
  EXPECT_TRUE(models.empty());
  // Opening a FIFO to read normally blocks until a writer comes, so the loader has to find out the
  // file's type before it opens the path.
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

// A refused start names the failing call with libusb's text; this machine may
// have a USB stack or not, so either outcome is checked for its form.
TEST(LibUsbBackend, StartGivesTheFailingCallsText) {
  EXPECT_EQ(CLibUsbBackend::FormatError("libusb_init", -3),
            "libusb_init: Access denied (insufficient permissions) (LIBUSB_ERROR_ACCESS)");
  CLibUsbBackend backend;
  // A successful start has to clear this old text, not just leave the error alone.
  std::string error = "stale";
  if (backend.Start({}, &error)) {
    EXPECT_EQ(error, "");
    EXPECT_TRUE(backend.Start({}, &error));  // started once
    EXPECT_EQ(error, "");
    backend.Stop();
  } else {
    // Searching backwards from position 0 can match only there, so this tests that the text starts
    // with the name of a libusb call.
    EXPECT_EQ(error.rfind("libusb_", 0), 0u) << error;
    EXPECT_NE(error.find(": "), std::string::npos) << error;
  }
}

}  // namespace
