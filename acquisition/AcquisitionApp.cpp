/*
 * Keeps the installed application in one atomic pointer, which SetAcquisitionApp replaces and
 * GetAcquisitionApp reads, falling back to a shared do-nothing object while it is null.
 */
#include "acquisition/AcquisitionApp.h"

#include <atomic>

namespace {

class CNoApplication : public IAcquisitionApp {
 public:
  CDataGroup* GetLiveGroup() override { return nullptr; }
  BOOL OnCollectStarted() override { return TRUE; }
  void OnCollectStopped(int) override {}
  // FALSE would make AddSensor drop the new sensor and return -1.
  BOOL OnSensorAdded(int) override { return TRUE; }
  BOOL OnSensorRemoved(int) override { return TRUE; }
  void OnModeChanged(int, int) override {}
  void OnRecordData(WPARAM, TManualRecordData*) override {}
  void OnSetupChanged() override {}
  CDataItem* CreateColumn(const TColumnDesc&) override { return nullptr; }
  void RemoveColumn(CDataItem*) override {}
  BOOL HasMainWindow() override { return FALSE; }
  BOOL IsOffline() override { return FALSE; }
};

CNoApplication g_none;
std::atomic<IAcquisitionApp*> g_app{nullptr};

}  // namespace

IAcquisitionApp& GetAcquisitionApp() {
  // Loaded once, so the null test and the dereference use the same pointer.
  IAcquisitionApp* app = g_app.load();
  return app != nullptr ? *app : g_none;
}

void SetAcquisitionApp(IAcquisitionApp* app) { g_app = app; }
