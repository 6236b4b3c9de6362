// The global single objects, defined in one file so that their construction
// order is fixed (and destruction runs in reverse): a lock is built before
// what it guards and destroyed after it. No constructor here makes a
// window, opens a file or writes to the log; the window side's objects
// (the sensor pictures, the window class names) are filled on first use.
#include "app/GlobalObjects.h"

#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/ChannelState.h"
#include "data/DataLock.h"
#include "acquisition/SensorInfoTable.h"
#include "base/MemPool.h"
#include "base/ModifiedNotifier.h"
#include "widgets/SelectedFlag.h"
#include "app/SensorImageList.h"
#include "base/Syslog.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataID.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DocumentSide.h"
#include "data/TimeSettings.h"
#include "pages/PageSide.h"
#include "pages/ReplayDlg.h"
#include "pages/WindowClassNames.h"
#include "fit/FitModel.h"
#include "platform/afx/Object.h"

CCollectManager theCollectManager;    // 1
// The time column reads the controller's decimals and span.
static const CTimeSettingsScope g_timeSettingsOfController(&theCollectManager);
TChannelState g_channelStates[kChannelCount];  // 2
CCriticalSection theDataLock;         // 3
CDataManager theDataManager(TRUE);    // 4
CZubApp theApp;                       // 5
// The data model and the pages' rules ask the application through it.
static const CDocumentSideScope g_documentSideOfApp(&theApp);
// The pages' windows ask the rest through this one.
static const CPageSideScope g_pageSideOfApp(&theApp);
namespace {
// Persistent objects mark the application's active document as changed.
class CActiveDocumentModified final : public IModifiedTarget {
 public:
  void SetDocumentModified(BOOL bModified) override {
    if (IDocumentState* doc = theApp.GetActiveDocument()) doc->SetModifiedFlag(bModified);
  }
  BOOL IsDocumentModified() const override {
    IDocumentState* doc = theApp.GetActiveDocument();
    return doc != nullptr && doc->IsModified();
  }
};
CActiveDocumentModified g_activeDocumentModified;
const bool g_activeDocumentModifiedInstalled = (SetModifiedTarget(&g_activeDocumentModified), true);
}  // namespace
CReplayDlg theReplayDlg;               // 6
CSensorImageList g_sensorImageList;   // 7
CFitModelTable g_fitModels;           // 8
std::string g_labWndClassName;        // 9
CSelectedFlag theSelectedFlag;        // 10
std::string g_pageClassName;          // 11
CSensorInfoTable theSensorInfoTable;  // 12
CSyslog theSyslog;                    // 13
CCriticalSection g_poolLock;          // 14
CMemPool theMemPool(g_poolLock);      // 15

void RegisterSerialClasses() {
  // In the program's registration order: CDataGroup, CDataGroupRT, CDataID,
  // CDataItem, CDataManager, CZubView, CLabChart, CLabGrid, CLabMeter,
  // CLabPage, CLabWnd, CPage, CSensor, CSyslog. The window classes are
  // entered by the window side (RegisterWindowClasses).
  RegisterRuntimeClass(RUNTIME_CLASS(CDataGroup));
  RegisterRuntimeClass(RUNTIME_CLASS(CDataGroupRT));
  RegisterRuntimeClass(RUNTIME_CLASS(CDataID));
  RegisterRuntimeClass(RUNTIME_CLASS(CDataItem));
  RegisterRuntimeClass(RUNTIME_CLASS(CDataManager));
  RegisterRuntimeClass(RUNTIME_CLASS(CSensor));
  RegisterRuntimeClass(RUNTIME_CLASS(CSyslog));
}
