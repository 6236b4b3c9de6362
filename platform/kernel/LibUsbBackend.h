// The USB backend for real collectors, over libusb: devices that the
// settings file names are announced to the Plug and Play manager with the
// driver that binds them (configuration 1, interface 0), bulk transfers go
// through libusb's asynchronous interface so that a time-out or a close can
// cancel them, and arrival and removal come from libusb's hot-plug
// callbacks. Only the device matching is tested without hardware.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/NtStatus.h"

// One collector model of the settings file: the driver service and the USB
// vendor and product numbers that select it.
struct UsbCollectorModel {
  std::string service;
  USHORT vendor = 0;
  USHORT product = 0;
};

// Reads the settings file (sections named after the driver services, keys
// "vendor" and "product" in hexadecimal). Models left empty are skipped; a
// line that cannot be read is an error (FALSE, with its text in `error`), as
// is a file larger or with a line longer than a settings file holds.
BOOL LoadUsbCollectorModels(const std::string& path, std::vector<UsbCollectorModel>& models,
                            std::string* error = nullptr);
// The driver service of a device, or "" when no model matches.
std::string MatchUsbCollector(const std::vector<UsbCollectorModel>& models, USHORT vendor,
                              USHORT product);

class CLibUsbBackend {
 public:
  CLibUsbBackend();
  ~CLibUsbBackend();
  CLibUsbBackend(const CLibUsbBackend&) = delete;
  CLibUsbBackend& operator=(const CLibUsbBackend&) = delete;

  // Starts watching the bus: present matching devices arrive at once.
  // FALSE when libusb cannot start, has no hot-plug support or refuses the
  // hot-plug callback; `error` then names the failing call with libusb's
  // text of its error (shown to the user, who may fix the permissions).
  BOOL Start(const std::vector<UsbCollectorModel>& models, std::string* error = nullptr);
  // Stops watching; devices still present are removed.
  void Stop();

  // The text of a failed call: "call: libusb's text (error name)".
  static std::string FormatError(const char* call, int code);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
