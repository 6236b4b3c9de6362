/*
 * Finds supported USB collectors through libusb and presents each one to the kit as a physical
 * device. A model file maps service names to vendor and product numbers. After Start, the hotplug
 * callback just queues devices; the pnp thread takes them off the queue, opens and announces the
 * matching ones, and later removes them. A second thread runs libusb's event handling, on which
 * BulkTransfer depends for its completions, so no transfer may be waited for on that thread. Stop
 * undoes Start and may be called repeatedly.
 */
#include "platform/kernel/LibUsbBackend.h"

#include <libusb.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/afx/Clock.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TextFileReader.h"
#include "platform/kernel/IoManager.h"
#include "platform/kernel/KUsbBus.h"

namespace {

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Accepts one to four hexadecimal digits, with or without 0x, so the value fits 16 bits. "0x1f"
// loses its prefix and gives 1 * 16 + 15 = 31; a bare "0x" is too short to lose it and fails at
// the x. out is written only on success.
bool ParseHex16(const std::string& text, USHORT& out) {
  std::string t = text;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  if (t.empty() || t.size() > 4) return false;
  unsigned v = 0;
  for (char c : t) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                           ? c - '0'
                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  out = static_cast<USHORT>(v);
  return true;
}

}  // namespace

// Collects the whole file into sections first and converts afterwards, so vendor and product may
// come in either order. models is empty after any failure: it is cleared at the start and again if
// a section fails to convert.
BOOL LoadUsbCollectorModels(const std::string& path, std::vector<UsbCollectorModel>& models,
                            std::string* error) {
  models.clear();
  std::string text, refusal;
  int openError = 0;
  if (!ReadBoundedTextFile(path, kSettingsFileLimits, text, refusal, &openError)) {
    if (error) *error = openError != 0 ? "cannot read " + path + ": " + DescribeFileError(openError) : refusal;
    return FALSE;
  }
  std::istringstream in(text);
  struct Pending {
    std::string vendor, product;
  };
  std::vector<std::pair<std::string, Pending>> sections;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      sections.emplace_back(Trim(t.substr(1, t.size() - 2)), Pending{});
      continue;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos || sections.empty()) {
      if (error) *error = path + ":" + std::to_string(number) + ": not a \"key = value\" line";
      return FALSE;
    }
    const std::string key = Trim(t.substr(0, eq));
    const std::string value = Trim(t.substr(eq + 1));
    if (key == "vendor") {
      sections.back().second.vendor = value;
    } else if (key == "product") {
      sections.back().second.product = value;
    } else {
      if (error) *error = path + ":" + std::to_string(number) + ": unknown key \"" + key + "\"";
      return FALSE;
    }
  }
  for (const auto& [service, p] : sections) {
    if (p.vendor.empty() && p.product.empty()) continue;  // left empty on purpose
    UsbCollectorModel m;
    m.service = service;
    if (!ParseHex16(p.vendor, m.vendor) || !ParseHex16(p.product, m.product)) {
      if (error) *error = path + ": [" + service + "] needs a vendor and a product in hexadecimal";
      models.clear();
      return FALSE;
    }
    models.push_back(m);
  }
  return TRUE;
}

// Returns an empty string for an unsupported device, which Arrive takes as the reason to ignore
// it. When two sections name the same numbers, the first wins.
std::string MatchUsbCollector(const std::vector<UsbCollectorModel>& models, USHORT vendor,
                              USHORT product) {
  for (const UsbCollectorModel& m : models)
    if (m.vendor == vendor && m.product == product) return m.service;
  return std::string();
}

namespace {

// One opened USB device.
class CLibUsbDevice : public KUsbPhysicalDevice {
 public:
  CLibUsbDevice(libusb_device* device, libusb_device_handle* handle, std::string instance,
                USHORT vendor, USHORT product)
      : m_device(libusb_ref_device(device)), m_handle(handle), m_instance(std::move(instance)),
        m_vendor(vendor), m_product(product) {}
  ~CLibUsbDevice() override {
    if (m_claimed) libusb_release_interface(m_handle, 0);
    libusb_close(m_handle);
    libusb_unref_device(m_device);
  }

  // Marks the device as unplugged for good. A transfer waiting in BulkTransfer wakes, is cancelled
  // and ends with STATUS_DEVICE_NOT_CONNECTED, unless its own cancellation was set as well.
  void SetGone() {
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_gone = true;
    }
    m_wake.notify_all();
  }

  std::string InstanceId() const override { return m_instance; }
  USHORT VendorId() const override { return m_vendor; }
  USHORT ProductId() const override { return m_product; }

  bool ReadDeviceDescriptor() override {
    libusb_device_descriptor d;
    return libusb_get_device_descriptor(m_device, &d) == 0;
  }

  // Flattens libusb's tree: each alternate setting becomes an entry of its own, so an interface
  // with two settings gives two entries with the same number. The size limit is not used, as
  // libusb reads the whole descriptor itself.
  bool ReadConfiguration(UCHAR value, ULONG, KUsbConfigInfo& out) override {
    libusb_config_descriptor* cfg = nullptr;
    if (libusb_get_config_descriptor_by_value(m_device, value, &cfg) != 0) return false;
    out.value = value;
    out.interfaces.clear();
    for (int i = 0; i < cfg->bNumInterfaces; ++i) {
      const libusb_interface& iface = cfg->interface[i];
      for (int a = 0; a < iface.num_altsetting; ++a) {
        const libusb_interface_descriptor& alt = iface.altsetting[a];
        KUsbInterfaceInfo info;
        info.number = alt.bInterfaceNumber;
        info.alternate = alt.bAlternateSetting;
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
          const libusb_endpoint_descriptor& ep = alt.endpoint[e];
          info.endpoints.push_back(
              KUsbEndpointInfo{ep.bEndpointAddress, static_cast<UCHAR>(ep.bmAttributes & 3),
                               ep.wMaxPacketSize});
        }
        out.interfaces.push_back(info);
      }
    }
    libusb_free_config_descriptor(cfg);
    return true;
  }

  NTSTATUS SelectConfiguration(UCHAR value) override {
    // Zero just gives up the claim; no configuration request goes to the device, which keeps its
    // configuration.
    if (value == 0) {
      if (m_claimed) libusb_release_interface(m_handle, 0);
      m_claimed = false;
      return STATUS_SUCCESS;
    }
    int current = -1;
    if (libusb_get_configuration(m_handle, &current) != 0) return STATUS_UNSUCCESSFUL;
    // Setting the configuration that is already active would make libusb do a lightweight reset of
    // the device, so it is skipped.
    if (current != value && libusb_set_configuration(m_handle, value) != 0)
      return STATUS_UNSUCCESSFUL;
    libusb_set_auto_detach_kernel_driver(m_handle, 1);
    if (!m_claimed && libusb_claim_interface(m_handle, 0) != 0) return STATUS_UNSUCCESSFUL;
    m_claimed = true;
    return STATUS_SUCCESS;
  }

  // Runs one asynchronous transfer and blocks until it ends, the device goes, cancel is set or the
  // deadline passes. The flags are not used: libusb takes the direction from bit 7 of the endpoint
  // address and, by default, counts a short packet as a completed transfer, so success can come
  // with moved below length.
  NTSTATUS BulkTransfer(UCHAR endpoint, BYTE* buffer, ULONG length, ULONG, ULONG& moved,
                        ULONGLONG deadlineUs, KCancel& cancel) override {
    moved = 0;
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t) return STATUS_INSUFFICIENT_RESOURCES;
    struct Done {
      CLibUsbDevice* self;
      bool finished = false;
    } done{this};
    // The zero at the end turns libusb's own timer off; the deadline is kept by ClockWaitUntil
    // below.
    libusb_fill_bulk_transfer(
        t, m_handle, endpoint, buffer, static_cast<int>(length),
        [](libusb_transfer* tr) {
          auto* d = static_cast<Done*>(tr->user_data);
          {
            std::lock_guard<std::mutex> l(d->self->m_lock);
            d->finished = true;
          }
          d->self->m_wake.notify_all();
        },
        &done, 0);
    if (libusb_submit_transfer(t) != 0) {
      libusb_free_transfer(t);
      return IsGone() ? STATUS_DEVICE_NOT_CONNECTED : STATUS_UNSUCCESSFUL;
    }
    const int wake = cancel.OnSet([this] { m_wake.notify_all(); });
    std::unique_lock<std::mutex> l(m_lock);
    ClockWaitUntil(m_wake, l, deadlineUs,
                   [&] { return done.finished || m_gone || cancel.IsSet(); });
    NTSTATUS ended = STATUS_SUCCESS;
    if (!done.finished) {
      // A time-out or a cancellation: cancel and wait for libusb to hand the
      // transfer back before its memory goes.
      ended = cancel.IsSet() ? STATUS_CANCELLED : m_gone ? STATUS_DEVICE_NOT_CONNECTED : STATUS_TIMEOUT;
      l.unlock();
      libusb_cancel_transfer(t);
      l.lock();
      m_wake.wait(l, [&] { return done.finished; });
    }
    l.unlock();
    cancel.Remove(wake);
    // Read after a cancellation too, so partial progress is kept: 512 of 4096 bytes before a
    // time-out gives moved = 512 with STATUS_TIMEOUT.
    moved = static_cast<ULONG>(t->actual_length);
    NTSTATUS status = ended;
    if (ended == STATUS_SUCCESS) {
      switch (t->status) {
        case LIBUSB_TRANSFER_COMPLETED: status = STATUS_SUCCESS; break;
        case LIBUSB_TRANSFER_NO_DEVICE: status = STATUS_DEVICE_NOT_CONNECTED; break;
        case LIBUSB_TRANSFER_TIMED_OUT: status = STATUS_TIMEOUT; break;
        case LIBUSB_TRANSFER_CANCELLED: status = STATUS_CANCELLED; break;
        default: status = STATUS_UNSUCCESSFUL; break;  // stall, overflow, error
      }
    }
    libusb_free_transfer(t);
    return status;
  }

  KUsbBusData BusData() const override {
    KUsbBusData d;
    d.highSpeed = libusb_get_device_speed(m_device) >= LIBUSB_SPEED_HIGH;
    d.bandwidthKnown = false;
    d.hostControllerName = "libusb";
    return d;
  }

  libusb_device* Device() const { return m_device; }

 private:
  bool IsGone() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_gone;
  }

  libusb_device* m_device;
  libusb_device_handle* m_handle;
  std::string m_instance;
  USHORT m_vendor, m_product;
  std::mutex m_lock;
  std::condition_variable_any m_wake;
  bool m_gone = false;
  bool m_claimed = false;
};

// Names the device by its place on the bus: bus 2, ports 1 and 4 give "bus2-1-4", so another
// device in the same place gets the same name. A negative count from libusb skips the loop and
// leaves the bus part alone.
std::string InstanceOf(libusb_device* device) {
  uint8_t ports[8];
  const int n = libusb_get_port_numbers(device, ports, 8);
  std::string id = "bus" + std::to_string(libusb_get_bus_number(device));
  for (int i = 0; i < n; ++i) id += "-" + std::to_string(ports[i]);
  return id;
}

}  // namespace

// lock guards queue. present needs no lock, since the pnp thread alone uses it until Stop has
// joined that thread.
struct CLibUsbBackend::State {
  libusb_context* context = nullptr;
  libusb_hotplug_callback_handle hotplug = 0;
  std::vector<UsbCollectorModel> models;
  std::atomic<bool> stop{false};
  std::thread events;  // libusb's event handling
  std::thread pnp;     // arrivals and removals, away from libusb's callbacks
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<libusb_device*, bool>> queue;  // device (referenced), arrived
  std::map<libusb_device*, std::pair<std::shared_ptr<CLibUsbDevice>,
                                     std::shared_ptr<KPhysicalDeviceObject>>> present;

  void Arrive(libusb_device* device) {
    libusb_device_descriptor d;
    if (libusb_get_device_descriptor(device, &d) != 0) return;
    const std::string service = MatchUsbCollector(models, d.idVendor, d.idProduct);
    if (service.empty() || present.count(device)) return;
    libusb_device_handle* handle = nullptr;
    if (libusb_open(device, &handle) != 0) return;
    // From here the device object owns the handle. Its reference also keeps the libusb_device
    // pointer, the key in present, from being freed and reused while the entry exists.
    auto usb = std::make_shared<CLibUsbDevice>(device, handle, InstanceOf(device), d.idVendor,
                                               d.idProduct);
    auto pdo = PnpDeviceArrived(usb, service);
    present[device] = {usb, pdo};
  }

  void Leave(libusb_device* device) {
    auto it = present.find(device);
    if (it == present.end()) return;
    // Set before the removal is announced, so that transfers still waiting are woken first.
    it->second.first->SetGone();
    PnpSurpriseRemoval(it->second.second);
    present.erase(it);
  }

  void RunPnp() {
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
      changed.wait(l, [&] { return stop.load() || !queue.empty(); });
      // Stopping does not discard queued work: the loop ends only when the queue is empty too.
      if (queue.empty() && stop) break;
      auto [device, arrived] = queue.front();
      queue.pop_front();
      // The lock is open while a device is handled, so the hotplug callback can go on queueing. A
      // single consumer keeps arrivals and departures in order.
      l.unlock();
      if (arrived) {
        Arrive(device);
      } else {
        Leave(device);
      }
      libusb_unref_device(device);
      l.lock();
    }
  }
};

CLibUsbBackend::CLibUsbBackend() : m_state(std::make_unique<State>()) {}
CLibUsbBackend::~CLibUsbBackend() { Stop(); }

std::string CLibUsbBackend::FormatError(const char* call, int code) {
  return std::string(call) + ": " + libusb_strerror(code) + " (" + libusb_error_name(code) + ")";
}

BOOL CLibUsbBackend::Start(const std::vector<UsbCollectorModel>& models, std::string* error) {
  State& s = *m_state;
  if (error) error->clear();
  // A non-null context marks the backend as running: a second Start returns TRUE and ignores the
  // models it was given.
  if (s.context) return TRUE;
  const int init = libusb_init(&s.context);
  if (init != 0) {
    s.context = nullptr;
    if (error) *error = FormatError("libusb_init", init);
    return FALSE;
  }
  if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
    libusb_exit(s.context);
    s.context = nullptr;
    if (error) *error = FormatError("libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)", LIBUSB_ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  s.models = models;
  s.stop = false;
  s.pnp = std::thread([&s] { s.RunPnp(); });
  // LIBUSB_HOTPLUG_ENUMERATE reports the devices already plugged in through the same callback, so
  // they take the same path as later arrivals.
  const int rc = libusb_hotplug_register_callback(
      s.context,
      static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                        LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
      LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
      LIBUSB_HOTPLUG_MATCH_ANY,
      [](libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user) -> int {
        auto* st = static_cast<State*>(user);
        {
          std::lock_guard<std::mutex> l(st->lock);
          st->queue.emplace_back(libusb_ref_device(device),
                                 event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        }
        st->changed.notify_all();
        return 0;
      },
      &s, &s.hotplug);
  if (rc != 0) {
    Stop();
    if (error) *error = FormatError("libusb_hotplug_register_callback", rc);
    return FALSE;
  }
  s.events = std::thread([&s] {
    // The limit of 100000 microseconds, 100 ms, lets the loop look at stop even when no event
    // comes.
    while (!s.stop) {
      timeval tv{0, 100000};
      libusb_handle_events_timeout_completed(s.context, &tv, nullptr);
    }
  });
  return TRUE;
}

void CLibUsbBackend::Stop() {
  State& s = *m_state;
  if (!s.context) return;
  if (s.hotplug) libusb_hotplug_deregister_callback(s.context, s.hotplug);
  s.hotplug = 0;
  {
    // stop is atomic, yet it is set under the lock so that RunPnp cannot test it and then sleep
    // through the notification.
    std::lock_guard<std::mutex> l(s.lock);
    s.stop = true;
  }
  s.changed.notify_all();
  if (s.pnp.joinable()) s.pnp.join();
  for (auto& [device, entry] : s.present) {
    entry.first->SetGone();
    PnpSurpriseRemoval(entry.second);
  }
  s.present.clear();
  if (s.events.joinable()) s.events.join();
  // Entries left in the queue still hold the callback's device reference, which must go before the
  // context does.
  for (auto& [device, arrived] : s.queue) libusb_unref_device(device);
  s.queue.clear();
  libusb_exit(s.context);
  s.context = nullptr;
}
