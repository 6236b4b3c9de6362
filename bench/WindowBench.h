// The set-up the window benchmarks share: the toolkit started without a
// main window (a program without a display ends with a note to use
// xvfb-run), the chart control's paint loop run until it has drawn, and a
// recording in the live group (a time column and sensor columns of sines)
// under time settings of the benchmark's own.
#pragma once

#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "platform/chart/ChartPanel.h"

namespace bench {

// Starts the toolkit for the benchmark program `name`, once.
inline void StartWx(const char* name) {
  static std::string program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "%s needs a display: run it under xvfb-run\n", name);
    std::exit(2);
  }
}

// Draws what is due in the chart control, including the full redraws it
// asks for on the way, then lets the window show it.
inline void PumpChart(CChartPanel* panel) {
  panel->Update();
  while (panel->Model().NeedsFullRedraw()) {
    wxTheApp->Yield(true);
    panel->Update();
  }
  wxTheApp->Yield(true);
}

class CBenchTimeSettings : public ITimeSettings {
 public:
  CBenchTimeSettings(int decimals, double span) : m_nDecimals(decimals), m_dSpan(span) {}
  int GetTimeDecimals() const override { return m_nDecimals; }
  double GetTimeSpan() const override { return m_dSpan; }

 private:
  int m_nDecimals;
  double m_dSpan;
};

// The data model ready (serial classes, fresh style slots) and its live
// group, made when there is none.
inline CDataGroup* LiveGroup() {
  RegisterSerialClasses();
  ResetStyleSlots();
  if (theDataManager.GetGroupCount() == 0) theDataManager.CreateLiveGroup();
  return theDataManager.GetLiveGroup();
}

struct TRecordingColumns {
  CDataItem* time = nullptr;
  std::vector<CDataItem*> sensors;
};

// A time column "t" and a sensor column for each symbol, added to `group`.
inline TRecordingColumns AddRecordingColumns(CDataGroup* group,
                                             std::initializer_list<const char*> sensorSymbols) {
  auto add = [group](int type, const char* symbol) {
    CDataItem* item = new CDataItem(group, type);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    item->SetSymbol(symbol, TRUE);
    return item;
  };
  TRecordingColumns c;
  c.time = add(DT_TIME, "t");
  for (const char* s : sensorSymbols) c.sensors.push_back(add(DT_SENSOR, s));
  return c;
}

// `rows` rows appended under the data lock as the acquisition does, `dt`
// seconds apart; sensor i follows sin(t (0.3 + 0.2 i)) (1 + 0.1 i).
inline void Record(const TRecordingColumns& c, int rows, double dt) {
  theDataLock.Lock();
  for (int r = 0; r < rows; ++r) {
    const double t = r * dt;
    c.time->AppendValue(t);
    for (std::size_t i = 0; i < c.sensors.size(); ++i)
      c.sensors[i]->AppendValue(std::sin(t * (0.3 + 0.2 * i)) * (1 + 0.1 * i));
  }
  theDataLock.Unlock();
}

}  // namespace bench
