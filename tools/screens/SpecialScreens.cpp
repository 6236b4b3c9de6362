// The three special-experiment windows in a frame standing in for the
// special page: the Geiger counter after a few minutes of counts, the
// spirometer over a recorded breath, the double slit with a fringe scan and
// the cursors 0.5 mm apart.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ScreenCase.h"
#include "app/GlobalObjects.h"
#include "data/BoundSensor.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "data/StyleSlots.h"
#include "pages/gui/DoubleSlitWnd.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/SpecialWnd.h"
#include "pages/gui/SpirometerWnd.h"
#include "platform/afx/Clock.h"

namespace {

class CSilentBeeper : public ISpecBeeper {
 public:
  void Beep() override {}
};

class CScreenSpirometer : public IBoundSensor {
 public:
  int GetType() const override { return SENSOR_SPIROMETER; }
  int GetRange() const override { return 0; }
  int GetDecimals() const override { return 2; }
  double GetRangeMin() const override { return 0; }
  double GetRangeMax() const override { return 5; }
  std::string GetUnit() const override { return "kPa"; }
  std::string GetSymbol() const override { return "P"; }
  std::string GetDescription() const override { return "P"; }
  std::string GetDefaultSymbol() const override { return "P"; }
  std::string GetDefaultDescription() const override { return "P"; }
  std::string GetTypeName() const override { return "P"; }
  int GetChannelIndex() const override { return 0; }
};

CDlgSpecBase* Host(wxFrame* frame, int type) {
  static CSilentBeeper beeper;
  SetSpecBeeper(&beeper);
  return CreateSpecDlg(frame, type);
}

CScreenCaseRegistrar g_geiger("special-geiger", wxSize(680, 430), [](wxFrame* frame) -> wxWindow* {
  // Stepped time, so the minutes pass at once; back to the wall clock after.
  ClockUseStepped(1'000'000'000, false);
  auto* dlg = dynamic_cast<CDlgSpecGMJSQ*>(Host(frame, SENSOR_GEIGER));
  unsigned counter = 1200;
  auto feed = [&](unsigned add) {
    counter += add;
    const BYTE b[2] = {static_cast<BYTE>(counter), static_cast<BYTE>(counter >> 8)};
    dlg->OnRecvSpecData(2, b);
  };
  feed(0);  // primes
  for (unsigned minute : {22u, 31u, 27u, 45u, 38u, 92u}) {
    feed(minute);
    ClockAdvanceUs(60'500'000);
  }
  feed(17);  // the minute in progress
  ClockUseWall();
  return frame;
});

CScreenCaseRegistrar g_spiro("special-spirometer", wxSize(660, 420), [](wxFrame* frame) -> wxWindow* {
  static CScreenSpirometer sensor;
  RegisterSerialClasses();
  ResetStyleSlots();
  // A live group of its own: the columns earlier cases left in it would
  // rename this case's time column ("t_1").
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  CDataGroup* live = theDataManager.GetLiveGroup();
  auto add = [live](int type, const char* symbol, const char* unit) {
    auto owned = std::make_unique<CDataItem>(live, type);
    CDataItem* item = owned.get();
    item->SetSymbol(symbol, TRUE);
    item->SetUnit(unit);
    live->AddItem(std::move(owned));
    return item;
  };
  CDataItem* time = add(DT_TIME, "t", "s");
  CDataItem* p = add(DT_SENSOR, "P", "kPa");
  p->BindSensor(&sensor);
  const int rows = 150;
  time->SetCount(rows);
  p->SetCount(rows);
  for (int i = 0; i < rows; ++i) {
    const double t = i * 0.02;
    time->SetValue(i, t);
    p->SetValue(i, 3.2 * t / 0.4 * std::exp(1 - t / 0.4));
  }
  time->SetValueRange(0, 3);
  p->SetValueRange(0, 4);
  p->SetCurrentValue(0.42);
  auto* dlg = dynamic_cast<CDlgSpecFHLJ*>(Host(frame, SENSOR_SPIROMETER));
  if (dlg != nullptr) dlg->OnTimerTick();
  return frame;
});

CScreenCaseRegistrar g_slit("special-double-slit", wxSize(720, 500), [](wxFrame* frame) -> wxWindow* {
  GetDoubleSlitState().nZoom = 1;
  auto* dlg = dynamic_cast<CDlgSpecLss*>(Host(frame, SENSOR_LIGHT_DISTRIBUTION));
  // Fringes 0.5 mm apart under a single-slit envelope.
  std::vector<BYTE> scan(kScanSamples);
  for (int i = 0; i < kScanSamples; ++i) {
    const double x = ScanPointX(i);
    const double u = 3.14159265 * x / 1.6;
    const double envelope = std::fabs(u) < 1e-9 ? 1.0 : std::pow(std::sin(u) / u, 2);
    scan[i] = static_cast<BYTE>(245 * envelope * std::pow(std::cos(3.14159265 * x / 0.5), 2) + 5);
  }
  for (int s = 0; s < 8; ++s) {
    std::vector<BYTE> packet(scan.begin() + 64 * s, scan.begin() + 64 * s + 64);
    packet.push_back(static_cast<BYTE>(s));
    dlg->OnRecvSpecData(kScanPacketBytes, packet.data());
  }
  dlg->GetGraph().MoveCursors(-0.25, 0.25);
  return frame;
}, [](wxWindow*) {});

}  // namespace
