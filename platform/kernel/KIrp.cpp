/*
 * Carries a request's cancellation, its completion on the way back up, its printable name, and the
 * per-thread record of the request being handled. A KIrp creates its own KCancel, held by shared
 * pointer, so a waiter can keep the cancellation alive beyond the request. The thread's current
 * request is set and restored by KCurrentRequestScope and read through KCurrentRequest.
 */
#include "platform/kernel/KIrp.h"

#include <cstdio>
#include <string>

void KCancel::Set() {
  std::vector<std::function<void()>> wakes;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The first call wins: a later one finds the flag already set and returns, so a registered
    // wake is not run twice.
    if (m_set.exchange(true)) return;
    for (auto& [id, w] : m_wakes) wakes.push_back(w);
  }
  // The wakes run from a copy after the lock is released, because m_lock is not recursive and a
  // wake that called OnSet or Remove here would deadlock.
  for (auto& w : wakes) w();
}

int KCancel::OnSet(std::function<void()> wake) {
  std::unique_lock<std::mutex> lock(m_lock);
  const int id = ++m_next;
  m_wakes.emplace_back(id, wake);
  // The flag is read under the same lock that added the entry. If Set came first, its copy lacks
  // this wake and it is run below; if Set comes later, it finds the entry. Either way no
  // cancellation is missed.
  const bool already = m_set.load();
  lock.unlock();
  if (already) wake();
  return id;
}

void KCancel::Remove(int id) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_wakes.begin(); it != m_wakes.end(); ++it) {
    if (it->first == id) {
      m_wakes.erase(it);
      return;
    }
  }
}

KIrp::KIrp(UCHAR major, UCHAR minor)
    : m_major(major), m_minor(minor), m_cancel(std::make_shared<KCancel>()) {}

void KIrp::SetCompletionRoutine(PIO_COMPLETION_ROUTINE routine, void* context, bool onSuccess,
                                bool onError, bool onCancel) {
  m_routine = routine;
  m_context = context;
  m_onSuccess = onSuccess;
  m_onError = onError;
  m_onCancel = onCancel;
}

NTSTATUS KIrp::CompleteFromBelow(KDeviceObject* device, NTSTATUS status) {
  m_status = status;
  m_pendingReturned = m_pending;
  PIO_COMPLETION_ROUTINE routine = m_routine;
  // The routine is cleared before it runs, so one registration serves one completion and the
  // routine may register another for a further pass down.
  m_routine = nullptr;
  if (routine) {
    // Cancellation is tested first because STATUS_CANCELLED is itself an error status and would
    // otherwise fall under m_onError.
    const bool run = status == STATUS_CANCELLED ? m_onCancel
                     : NT_SUCCESS(status)       ? m_onSuccess
                                                : m_onError;
    // The routine's return value replaces the lower driver's status as the result.
    if (run) return routine(device, this, m_context);
  }
  return m_status;
}

namespace {

const char* MajorName(UCHAR major) {
  switch (major) {
    case IRP_MJ_CREATE: return "IRP_MJ_CREATE";
    case IRP_MJ_CLOSE: return "IRP_MJ_CLOSE";
    case IRP_MJ_READ: return "IRP_MJ_READ";
    case IRP_MJ_WRITE: return "IRP_MJ_WRITE";
    case IRP_MJ_DEVICE_CONTROL: return "IRP_MJ_DEVICE_CONTROL";
    case IRP_MJ_INTERNAL_DEVICE_CONTROL: return "IRP_MJ_INTERNAL_DEVICE_CONTROL";
    case IRP_MJ_CLEANUP: return "IRP_MJ_CLEANUP";
    case IRP_MJ_POWER: return "IRP_MJ_POWER";
    case IRP_MJ_SYSTEM_CONTROL: return "IRP_MJ_SYSTEM_CONTROL";
    case IRP_MJ_PNP: return "IRP_MJ_PNP";
    default: return nullptr;
  }
}

const char* PnpMinorName(UCHAR minor) {
  switch (minor) {
    case IRP_MN_START_DEVICE: return "IRP_MN_START_DEVICE";
    case IRP_MN_QUERY_REMOVE_DEVICE: return "IRP_MN_QUERY_REMOVE_DEVICE";
    case IRP_MN_REMOVE_DEVICE: return "IRP_MN_REMOVE_DEVICE";
    case IRP_MN_CANCEL_REMOVE_DEVICE: return "IRP_MN_CANCEL_REMOVE_DEVICE";
    case IRP_MN_STOP_DEVICE: return "IRP_MN_STOP_DEVICE";
    case IRP_MN_QUERY_STOP_DEVICE: return "IRP_MN_QUERY_STOP_DEVICE";
    case IRP_MN_CANCEL_STOP_DEVICE: return "IRP_MN_CANCEL_STOP_DEVICE";
    case IRP_MN_QUERY_DEVICE_RELATIONS: return "IRP_MN_QUERY_DEVICE_RELATIONS";
    case IRP_MN_QUERY_INTERFACE: return "IRP_MN_QUERY_INTERFACE";
    case IRP_MN_QUERY_CAPABILITIES: return "IRP_MN_QUERY_CAPABILITIES";
    case IRP_MN_QUERY_ID: return "IRP_MN_QUERY_ID";
    case IRP_MN_SURPRISE_REMOVAL: return "IRP_MN_SURPRISE_REMOVAL";
    default: return nullptr;
  }
}

const char* PowerMinorName(UCHAR minor) {
  switch (minor) {
    case IRP_MN_WAIT_WAKE: return "IRP_MN_WAIT_WAKE";
    case IRP_MN_POWER_SEQUENCE: return "IRP_MN_POWER_SEQUENCE";
    case IRP_MN_SET_POWER: return "IRP_MN_SET_POWER";
    case IRP_MN_QUERY_POWER: return "IRP_MN_QUERY_POWER";
    default: return nullptr;
  }
}

thread_local KIrp* t_current = nullptr;

}  // namespace

std::string KIrp::Describe() const {
  char text[96];
  const char* major = MajorName(m_major);
  // Minor codes overlap, so the major function picks the table: minor 0x02 is IRP_MN_REMOVE_DEVICE
  // under PnP but IRP_MN_SET_POWER under power.
  const char* minor = m_major == IRP_MJ_PNP     ? PnpMinorName(m_minor)
                      : m_major == IRP_MJ_POWER ? PowerMinorName(m_minor)
                                                : nullptr;
  std::string m = major ? major : "IRP_MJ_0x" + std::to_string(m_major);
  if (m_major == IRP_MJ_PNP || m_major == IRP_MJ_POWER) {
    if (minor) {
      std::snprintf(text, sizeof text, "%s %s\n", m.c_str(), minor);
    } else {
      std::snprintf(text, sizeof text, "%s minor 0x%02X\n", m.c_str(), m_minor);
    }
  } else {
    std::snprintf(text, sizeof text, "%s\n", m.c_str());
  }
  return text;
}

KIrp* KCurrentRequest() { return t_current; }
KCurrentRequestScope::KCurrentRequestScope(KIrp* irp) : m_previous(t_current) { t_current = irp; }
// Restoring the previous pointer rather than null lets scopes nest when handling one request
// dispatches another on the same thread.
KCurrentRequestScope::~KCurrentRequestScope() { t_current = m_previous; }
