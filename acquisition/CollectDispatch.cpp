#include "acquisition/CollectDispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "drivers/common/CollectorGuid.h"
#include "platform/afx/Clock.h"
#include "platform/win/DeviceInterfaces.h"

LRESULT DispatchCollectNotify(WPARAM wParam, LPARAM lParam) {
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
      // Posted by a handler that reached its end; by the time it arrives the
      // recording may already have stopped (and another may run, which the
      // stale notice must not stop).
      if (theCollectManager.IsRunning()) theCollectManager.StopCollect(static_cast<int>(lParam));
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
      // The special page's receiver comes with the pages.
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

BOOL CCollectorRescan::Poll() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bPending || ClockNowUs() < m_nDueUs) return FALSE;
    m_bPending = false;
  }
  RescanCollectors();
  return TRUE;
}

BOOL CCollectorRescan::IsPending() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bPending;
}
