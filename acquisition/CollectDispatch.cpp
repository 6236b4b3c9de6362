#include "acquisition/CollectDispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/win/DeviceInterfaces.h"

LRESULT DispatchCollectNotify(WPARAM wParam, LPARAM lParam, ISpecDataReceiver* special) {
  int code = 0;
  WORD sub = 0;
  if (!DecodeCollectNotify(wParam, &code, &sub)) return 0;
  IAcquisitionApp& app = GetAcquisitionApp();
  switch (code) {
    case CN_SENSOR_PLUGGED:
    case CN_SENSOR_REMOVED:
      theCollectManager.OnSensorChanged();
      break;
    case CN_DEVICE_OPENED:
      theCollectManager.OnDeviceOpened();
      break;
    case CN_DEVICE_CLOSED:
      theCollectManager.OnDeviceClosed();
      break;
    case CN_PARAM_APPLIED:
      break;
    case CN_COLLECT_DONE:
      // Posted by a handler that reached its end, with its recording's
      // serial: by the time it arrives that recording may have stopped and
      // another started, which a stale or repeated notice must not stop.
      theCollectManager.OnCollectDone(sub, static_cast<int>(lParam));
      break;
    case CN_RECORD_ROW: {
      auto* record = reinterpret_cast<TManualRecordData*>(lParam);
      if (record != nullptr) {
        app.OnRecordData(wParam, record);
        FreeManualRecord(record);
      }
      break;
    }
    case CN_SETUP_CHANGED:
      app.OnSetupChanged();
      break;
    case CN_SPEC_DATA:
      if (special != nullptr && lParam != 0)
        special->OnRecvSpecData(sub, reinterpret_cast<const BYTE*>(lParam));
      break;
    default:
      break;
  }
  return 0;
}

BOOL RescanCollectors() {
  CCollectKavo& kavo = theCollectManager.GetCollector();
  kavo.JoinStoppedWorkers();
  std::vector<std::string> paths;
  EnumCollectorPaths(&paths, nullptr);
  if (kavo.IsOpen()) {
    if (std::find(paths.begin(), paths.end(), kavo.GetPath()) == paths.end())
      kavo.OnCollectorRemoved();
  } else if (!paths.empty()) {
    kavo.OnCollectorArrived(paths.front().c_str());
  }
  return kavo.IsOpen();
}

void CCollectorRescan::Listen(std::function<void()> wake) {
  StopListening();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_wake = std::move(wake);
  }
  // The USB device class announces every device; the collector class is
  // listened to as well in case a backend announces only that one.
  const GUID* classes[2] = {&GUID_DEVINTERFACE_USB_DEVICE_CLASS, &GUID_DEVINTERFACE_COLLECTOR};
  for (int i = 0; i < 2; ++i)
    m_nNotice[i] = RegisterDeviceInterfaceNotice(
        *classes[i], [this](const GUID&, const std::string&, BOOL) { OnDeviceChange(); });
}

void CCollectorRescan::StopListening() {
  for (int& id : m_nNotice) {
    if (id != 0) UnregisterDeviceInterfaceNotice(id);
    id = 0;
  }
}

void CCollectorRescan::OnDeviceChange() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bPending = true;
    m_nDueUs = ClockNowUs() + kRescanDelayMs * 1000ULL;
    wake = m_wake;
  }
  if (wake) wake();
}

BOOL CCollectorRescan::Poll(DWORD* retryMs) {
  if (retryMs) *retryMs = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bPending) return FALSE;
    const ULONGLONG now = ClockNowUs();
    if (now < m_nDueUs) {
      // Rounded up, so the next tick is never early.
      if (retryMs) *retryMs = static_cast<DWORD>((m_nDueUs - now + 999) / 1000);
      return FALSE;
    }
    m_bPending = false;
  }
  RescanCollectors();
  return TRUE;
}

BOOL CCollectorRescan::IsPending() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bPending;
}
