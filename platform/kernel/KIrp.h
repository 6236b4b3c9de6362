// Requests of the kit: the I/O request with its status block, the memory
// descriptor of a caller's buffer, and the cancellation of a request that
// waits (a read may wait 1000 ms; close and removal must not wait that long).
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/NtStatus.h"

enum : UCHAR {
  IRP_MJ_CREATE = 0x00,
  IRP_MJ_CLOSE = 0x02,
  IRP_MJ_READ = 0x03,
  IRP_MJ_WRITE = 0x04,
  IRP_MJ_DEVICE_CONTROL = 0x0E,
  IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F,
  IRP_MJ_CLEANUP = 0x12,
  IRP_MJ_POWER = 0x16,
  IRP_MJ_SYSTEM_CONTROL = 0x17,
  IRP_MJ_PNP = 0x1B,
};

enum : UCHAR {
  IRP_MN_START_DEVICE = 0x00,
  IRP_MN_QUERY_REMOVE_DEVICE = 0x01,
  IRP_MN_REMOVE_DEVICE = 0x02,
  IRP_MN_CANCEL_REMOVE_DEVICE = 0x03,
  IRP_MN_STOP_DEVICE = 0x04,
  IRP_MN_QUERY_STOP_DEVICE = 0x05,
  IRP_MN_CANCEL_STOP_DEVICE = 0x06,
  IRP_MN_QUERY_DEVICE_RELATIONS = 0x07,
  IRP_MN_QUERY_INTERFACE = 0x08,
  IRP_MN_QUERY_CAPABILITIES = 0x09,
  IRP_MN_QUERY_ID = 0x13,
  IRP_MN_SURPRISE_REMOVAL = 0x17,
};

enum : UCHAR {
  IRP_MN_WAIT_WAKE = 0x00,
  IRP_MN_POWER_SEQUENCE = 0x01,
  IRP_MN_SET_POWER = 0x02,
  IRP_MN_QUERY_POWER = 0x03,
};

constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = 0x220003;

enum DEVICE_POWER_STATE {
  PowerDeviceUnspecified = 0,
  PowerDeviceD0 = 1,
  PowerDeviceD1 = 2,
  PowerDeviceD2 = 3,
  PowerDeviceD3 = 4,
};

struct DEVICE_CAPABILITIES {
  bool Removable = false;
  bool SurpriseRemovalOK = false;
  bool LockSupported = false;
};

// The memory descriptor of a caller's buffer (direct I/O). The I/O manager
// builds none for an empty buffer.
struct KMdl {
  BYTE* m_address = nullptr;
  ULONG m_length = 0;
};

// A request's cancellation, settable from any thread; a waiter registers a
// wake-up so it notices at once.
class KCancel {
 public:
  void Set();
  bool IsSet() const { return m_set.load(); }
  // Runs `wake` when the cancellation is set (at once when it already is);
  // the returned id removes it.
  int OnSet(std::function<void()> wake);
  void Remove(int id);

 private:
  std::atomic<bool> m_set{false};
  std::mutex m_lock;
  int m_next = 0;
  std::vector<std::pair<int, std::function<void()>>> m_wakes;
};

class KDeviceObject;
class KIrp;
using PIO_COMPLETION_ROUTINE = NTSTATUS (*)(KDeviceObject* device, KIrp* irp, void* context);

class KIrp {
 public:
  KIrp(UCHAR major, UCHAR minor = 0);

  UCHAR MajorFunction() const { return m_major; }
  UCHAR MinorFunction() const { return m_minor; }
  NTSTATUS& Status() { return m_status; }
  ULONG_PTR& Information() { return m_information; }
  // Read and write: the caller's buffer (null for an empty one) and length.
  KMdl* Mdl() const { return m_mdl; }
  ULONG ReadSize() const { return m_length; }
  ULONG WriteSize() const { return m_length; }
  ULONG IoctlCode() const { return m_ioctl; }
  // Internal device control: the URB. Capabilities: the capabilities record.
  void* Argument() const { return m_argument; }
  DEVICE_CAPABILITIES* DeviceCapabilities() const {
    return static_cast<DEVICE_CAPABILITIES*>(m_argument);
  }
  DEVICE_POWER_STATE PowerState() const { return m_power; }
  bool IsSystemPower() const { return m_systemPower; }
  const std::shared_ptr<KCancel>& Cancel() const { return m_cancel; }

  // Stack-location handling of a request passed down.
  void CopyParametersDown() { m_copiedDown = true; }
  void SkipParameters() { m_copiedDown = false; }
  void SetCompletionRoutine(PIO_COMPLETION_ROUTINE routine, void* context, bool onSuccess,
                            bool onError, bool onCancel);
  // Runs the completion routine registered for the request passed down
  // (if any), as the lower driver completes it; returns the status.
  NTSTATUS CompleteFromBelow(KDeviceObject* device, NTSTATUS status);
  void MarkPending() { m_pending = true; }
  bool PendingReturned() const { return m_pendingReturned; }
  bool IsCompleted() const { return m_completed; }
  void SetCompleted() { m_completed = true; }

  // One line naming the request (major and minor function).
  std::string Describe() const;

  // Set by whoever builds the request.
  UCHAR m_major;
  UCHAR m_minor;
  NTSTATUS m_status = STATUS_SUCCESS;
  ULONG_PTR m_information = 0;
  KMdl* m_mdl = nullptr;
  ULONG m_length = 0;
  ULONG m_ioctl = 0;
  void* m_argument = nullptr;
  DEVICE_POWER_STATE m_power = PowerDeviceUnspecified;
  bool m_systemPower = false;
  // Internal device control: when the transfer must have ended.
  ULONGLONG m_deadlineUs = ~0ULL;
  std::shared_ptr<KCancel> m_cancel;

 private:
  bool m_copiedDown = false;
  bool m_pending = false;
  bool m_pendingReturned = false;
  bool m_completed = false;
  PIO_COMPLETION_ROUTINE m_routine = nullptr;
  void* m_context = nullptr;
  bool m_onSuccess = false, m_onError = false, m_onCancel = false;
};

// The request the calling thread is handling (its transfers inherit its
// cancellation); set by the kit's dispatch.
KIrp* KCurrentRequest();
class KCurrentRequestScope {
 public:
  explicit KCurrentRequestScope(KIrp* irp);
  ~KCurrentRequestScope();

 private:
  KIrp* m_previous;
};
