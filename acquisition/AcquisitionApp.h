// What the acquisition controller and the notice dispatcher call of the
// application, window-free: the application object implements it, tests
// stand in their own. Without an installed application the controller sees
// no main window, no live group, agrees to every sensor change and creates
// no column.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;
class CSensor;
struct TManualRecordData;

// A column for the application to create in the live group.
struct TColumnDesc {
  int nType = 0;                  // value type: 0 number, 1 text, 2 expression, 3 time, 4 sensor
  std::string strSymbol;
  std::string strDescription;
  std::string strUnit;
  int nDecimals = -1;             // -1 automatic
  double dMin = 0.0;              // filled by callers; creation does not apply them
  double dMax = 0.0;
  std::string strExpression;      // type 2 only
  CDataItem* pInsertAfter = nullptr;  // null: the default place
};

class IAcquisitionApp {
 public:
  virtual ~IAcquisitionApp() = default;

  // The live group. The application raises CInvalidArgException when the
  // data manager holds none; the stand-in without application answers null.
  virtual CDataGroup* GetLiveGroup() = 0;
  // Before the handler starts; the recording's data is cleared. TRUE.
  virtual BOOL OnCollectStarted() = 0;
  // 0 user or finished, 1 collector lost, 2 sensor plugged or unplugged.
  virtual void OnCollectStopped(int reason) = 0;
  // The sensor at list position `index` was appended: its columns are
  // built. FALSE refuses it (the controller deletes it again): the live
  // data could not be kept as a history group, and nothing was changed.
  virtual BOOL OnSensorAdded(int index) = 0;
  // The sensor at `index` is about to go; FALSE keeps it, its column and
  // the live data (the user cancelled, or asked to keep the data and it
  // could not be kept).
  virtual BOOL OnSensorRemoved(int index) = 0;
  virtual void OnModeChanged(int oldMode, int newMode) = 0;
  // A manual or triggered row (CN_RECORD_ROW); the caller frees the record.
  virtual void OnRecordData(WPARAM wParam, TManualRecordData* record) = 0;
  // CN_SETUP_CHANGED.
  virtual void OnSetupChanged() = 0;
  // A new column in the live group (never null in the program).
  virtual CDataItem* CreateColumn(const TColumnDesc& desc) = 0;
  // Removes the column from the live group with notification.
  virtual void RemoveColumn(CDataItem* item) = 0;
  virtual BOOL HasMainWindow() = 0;
  // The program works without hardware: arriving collectors are not opened.
  virtual BOOL IsOffline() = 0;
};

// The installed application; never null (a stand-in that does nothing when
// none is installed). The caller keeps ownership.
IAcquisitionApp& GetAcquisitionApp();
void SetAcquisitionApp(IAcquisitionApp* app);
