// The sensor choice dialog, the sampling pages and the zeroing and
// calibration dialogs, over the program's own sensor-type file with
// sensors matched as a collector would report them.
#include <wx/frame.h>

#include <string>
#include <vector>

#include "ScreenCase.h"
#include "acquisition/Calibration.h"
#include "acquisition/CollectManager.h"
#include "acquisition/Sensor.h"
#include "acquisition/SensorInfoTable.h"
#include "acquisition/gui/CalibrationDialogs.h"
#include "acquisition/gui/SamplingSheet.h"
#include "app/SensorImageList.h"
#include "app/gui/DlgSensors.h"
#include "base/StringIds.h"
#include "data/DataItem.h"
#include "vantrel_source_dir.h"

namespace {

// The table once, the file of the running language as the program reads
// it; the controller holds `types` on CH1 onwards.
void UseSensors(const std::vector<int>& types) {
  static bool loaded = false;
  if (!loaded) {
    theSensorInfoTable.LoadFrom(VANTREL_SOURCE_DIR);
    theSensorInfoTable.LoadBitmapsFrom(VANTREL_SOURCE_DIR);
    theCollectManager.Initialize();
    loaded = true;
  }
  theCollectManager.Reset();
  theCollectManager.SetGDMTimingMode(0);
  for (int ch = 0; ch < 4; ++ch)
    theCollectManager.GetCollector().GetState().slots[ch].nType =
        static_cast<BYTE>(ch < static_cast<int>(types.size()) ? types[ch] : 0);
  for (int type : types) theCollectManager.AddSensor(type);
}

// The controller is emptied again when the pictured window goes, so that
// the cases of other areas see no sensors of these.
wxWindow* ResetAfter(wxWindow* window) {
  window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == window) theCollectManager.Reset();
    event.Skip();
  });
  return window;
}

CSamplingSheet* Sheet(wxFrame* frame, int page) {
  auto* sheet = new CSamplingSheet(frame);
  wxWindow* book = sheet->GetPageParent();
  CCollectManager& m = theCollectManager;
  sheet->AddPage(new CDlgTimerPage(book, m.m_timerSetting), IDS_TIMER_PAGE);
  if (m.GetSensorCount() > 0) sheet->AddPage(new CDlgTriggerPage(book, m.m_triggerSetting), IDS_TRIGGER_PAGE);
  sheet->AddPage(new CDlgRecPage(book, m.m_manualColumns), IDS_REC_PAGE);
  sheet->AddPage(new CDlgGDMPage(book, m.m_gdmSetting), IDS_GDM_PAGE);
  sheet->Finish(page);
  ResetAfter(sheet);
  return sheet;
}

const CScreenCaseRegistrar g_sensors("sensors", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({2, 2, 4});
  auto* dlg = new CDlgSensors(frame);
  dlg->GetFilter()->SetSelection(1);
  dlg->OnFilter();
  return ResetAfter(dlg);
});

const CScreenCaseRegistrar g_timerPage("timerpage", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({4});
  return Sheet(frame, 0);
});

const CScreenCaseRegistrar g_triggerPage("triggerpage", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({4, 1});
  return Sheet(frame, 1);
});

const CScreenCaseRegistrar g_recPage("recpage", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({4});
  return Sheet(frame, 2);
});

const CScreenCaseRegistrar g_gdmPage("gdmpage", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({2, 2});
  return Sheet(frame, 3);
});

const CScreenCaseRegistrar g_zeroChannels("zerochannels", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({4, 1, 18});
  auto* dlg = new CChannelSelDlg(frame);
  dlg->GetList()->SetSelection(0);
  return ResetAfter(dlg);
});

const CScreenCaseRegistrar g_adjust1("adjust1", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({7});
  return ResetAfter(new CDlgAdjust(theCollectManager.GetSensorAt(0), frame));
});

const CScreenCaseRegistrar g_adjust2("adjust2", wxSize(300, 200), [](wxFrame* frame) -> wxWindow* {
  UseSensors({4});
  return ResetAfter(new CDlgAdjustTwopt(theCollectManager.GetSensorAt(0), frame));
});

}  // namespace
