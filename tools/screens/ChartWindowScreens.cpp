// The chart window in a plain frame standing in for its page, following a
// simulated recording of 4 sensors (live, 6 s into a 10 s run, scrolling)
// and after the recording (all 10 s shown).
#include <cmath>
#include <memory>
#include <vector>

#include "ScreenCase.h"
#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "pages/gui/LabChart.h"

namespace {

class CScreenTimeSettings : public ITimeSettings {
 public:
  int GetTimeDecimals() const override { return 2; }
  double GetTimeSpan() const override { return 10.0; }
};

constexpr double kRate = 50.0;
constexpr int kTickRows = 5;

// A chart over a new group of a time column and four sensor columns,
// recorded for `seconds` through the refresh ticks as a handler feeds them.
CLabChart* MakeRecordingChart(wxFrame* frame, double seconds, BOOL showAll) {
  static CScreenTimeSettings settings;
  static CTimeSettingsScope scope(&settings);
  RegisterSerialClasses();
  ResetStyleSlots();
  CDataGroup* group = NewScreenGroup();
  auto add = [group](int type, const char* symbol, const char* unit, double lo, double hi) {
    CDataItem* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    if (*unit) item->SetUnit(unit);
    item->SetValueRange(lo, hi);
    return item;
  };
  CDataItem* time = add(DT_TIME, "t", "s", 0, 4);
  std::vector<CDataItem*> sensors{add(DT_SENSOR, "F", "N", -3, 3), add(DT_SENSOR, "v", "m/s", -3, 3),
                                  add(DT_SENSOR, "a", "m/s²", -3, 3), add(DT_SENSOR, "T", "°C", -3, 3)};
  CLabChart* chart = new CLabChart(0);
  const wxSize size = frame->GetClientSize();
  chart->Create(wxRect(0, 0, size.x, size.y), frame, 1000);
  chart->RemoveAllItems();
  chart->SetXItem(time);
  for (CDataItem* s : sensors) chart->ShowYItem(s, TRUE);
  chart->Show();
  const int savedState = theApp.GetRunState();
  theApp.SetRunState(RUN_RECORDING);
  chart->OnStartSampling();
  int rows = 0;
  const int total = static_cast<int>(seconds * kRate);
  while (rows < total) {
    theDataLock.Lock();
    for (int k = 0; k < kTickRows; ++k, ++rows) {
      const double t = rows / kRate;
      time->AppendValue(t);
      sensors[0]->AppendValue(2.5 * std::sin(t * 1.3));
      sensors[1]->AppendValue(1.8 * std::cos(t * 0.9));
      sensors[2]->AppendValue(0.4 * t - 2.0);
      sensors[3]->AppendValue(std::sin(t * 3.1) * std::exp(-0.1 * t) - 0.5);
    }
    theDataLock.Unlock();
    chart->OnAppendData(rows, FALSE);
  }
  theApp.SetRunState(savedState);
  if (showAll) chart->SetXRange(0, seconds);
  return chart;
}

const CScreenCaseRegistrar g_live("chart-window-live", wxSize(720, 480), [](wxFrame* frame) -> wxWindow* {
  return MakeRecordingChart(frame, 6.0, FALSE);
});

const CScreenCaseRegistrar g_recorded("chart-window-recorded", wxSize(720, 480),
                                      [](wxFrame* frame) -> wxWindow* {
                                        return MakeRecordingChart(frame, 10.0, TRUE);
                                      });

}  // namespace
