// The program's main window (menu bar, the two toolbars side by side with
// their captions, the page, the status bar) with a new experiment and after
// a recording; the toolbars' customise dialog.
#include <wx/frame.h>

#include <cmath>
#include <memory>

#include "ScreenCase.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/SensorCodes.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "acquisition/AcquisitionApp.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "app/ZubApp.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubView.h"
#include "data/DataManager.h"
#include "app/gui/DocumentClasses.h"
#include "vantrel_source_dir.h"

namespace {

// The program's main window, as its start makes it, with a new empty
// experiment.
CMainFrame* NewMainFrame(wxFrame* parent, wxSize size) {
  RegisterWindowClasses();
  auto* main = new CMainFrame;
  if (!main->Create(parent)) return nullptr;
  main->SetClientSize(size);
  theApp.OnFileNew();
  return main;
}

const CScreenCaseRegistrar g_mainFrame("main-frame", wxSize(1000, 640), [](wxFrame* frame) -> wxWindow* {
  return NewMainFrame(frame, wxSize(1000, 640));
});

// The page after a recording of 8 s with a force sensor on CH1: the
// application built the time and force columns when the sensor came, the
// rows are the recording's, the table and the chart show them.
const CScreenCaseRegistrar g_mainFrameRecorded("main-frame-recorded", wxSize(1000, 640),
                                               [](wxFrame* frame) -> wxWindow* {
  if (theSensorInfoTable.GetSize() == 0) {
    theSensorInfoTable.LoadFile(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/sensors.kcfg");
    theSensorInfoTable.LoadBitmapsFrom(VANTREL_SOURCE_DIR);
  }
  SetAcquisitionApp(&theApp);
  theCollectManager.Initialize();
  CMainFrame* main = NewMainFrame(frame, wxSize(1000, 640));
  if (main == nullptr) return nullptr;
  theCollectManager.GetCollector().GetState().slots[0].nType = SENSOR_FORCE;
  theCollectManager.AddSensor(SENSOR_FORCE);
  CDataGroup* live = theDataManager.GetLiveGroup();
  CDataItem* time = live->GetTimeItem();
  CDataItem* force = theCollectManager.GetSensorCount() > 0 ? theCollectManager.GetSensorAt(0)->GetDataItem() : nullptr;
  if (time == nullptr || force == nullptr) return nullptr;
  // The page follows the rows as during a recording.
  CLabPage& page = main->GetActiveView()->GetPage();
  theApp.SetRunState(RUN_RECORDING);
  page.OnStartSampling();
  constexpr int kRows = 401;
  for (int r = 0; r < kRows; ++r) {
    const double t = r / 50.0;
    time->AppendValue(t);
    force->AppendValue(2.0 * std::sin(t * 1.2) * std::exp(-t / 8.0));
  }
  page.OnAppendData(kRows, FALSE);
  theApp.SetRunState(RUN_IDLE);
  return main;
});

const CScreenCaseRegistrar g_customize("toolbar-customize", wxDefaultSize, [](wxFrame* frame) -> wxWindow* {
  return new CToolbarCustomizeDlg(frame, {32846, 32845});
});

}  // namespace
