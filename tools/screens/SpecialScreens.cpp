// The three special-experiment windows in a frame standing in for the
// special page, fed what the simulated collector's sensors send
// (sim/collector/SimSensors.h): the Geiger counter after three minutes of
// background and three with a source near, the spirometer over a breath
// blown out, the double slit with a scan of its fringes and the cursors on
// the central fringe and the next.
#include <wx/stattext.h>
#include <wx/textctrl.h>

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
#include "pages/special/SpecialRules.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimSensors.h"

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
  double GetRangeMax() const override { return 10; }
  std::string GetUnit() const override { return "L/s"; }
  std::string GetSymbol() const override { return "Q"; }
  std::string GetDescription() const override { return "Q"; }
  std::string GetDefaultSymbol() const override { return "Q"; }
  std::string GetDefaultDescription() const override { return "Q"; }
  std::string GetTypeName() const override { return "Q"; }
  int GetChannelIndex() const override { return 0; }
};

CDlgSpecBase* Host(wxFrame* frame, int type) {
  static CSilentBeeper beeper;
  SetSpecBeeper(&beeper);
  return CreateSpecDlg(frame, type);
}

// The source of one simulated sensor on CH1.
std::shared_ptr<CSimSource> SimSensor(BYTE type, const char* shape = "") {
  TSimulateSpec spec;
  spec.types[0] = type;
  spec.shapes[0] = shape;
  return MakeSimSources(spec)[0];
}

// The running counter of the packets a Geiger counter sent up to `timeUs`
// (its last one), 0 before the first.
unsigned GeigerCounter(CSimSource& source, ULONGLONG timeUs, unsigned counter) {
  std::vector<TSimPacket> packets;
  source.TakePackets(timeUs, packets);
  for (const TSimPacket& p : packets)
    if (p.bytes.size() >= 2) counter = p.bytes[0] | (p.bytes[1] << 8);
  return counter;
}

CScreenCaseRegistrar g_geiger("special-geiger", wxSize(680, 430), [](wxFrame* frame) -> wxWindow* {
  // Stepped time, so the minutes pass at once; back to the wall clock after.
  ClockUseStepped(1'000'000'000, false);
  auto* dlg = dynamic_cast<CDlgSpecGMJSQ*>(Host(frame, SENSOR_GEIGER));
  // The background for three minutes, then a source brought near: the
  // counter the window reads adds up both counters' increments.
  std::shared_ptr<CSimSource> background = SimSensor(SENSOR_GEIGER, "background");
  std::shared_ptr<CSimSource> source = SimSensor(SENSOR_GEIGER, "source");
  const auto report = static_cast<ULONGLONG>(kSimGeiger.dReportPeriod * 1e6);
  const ULONGLONG near = 3 * 60'000'000ULL + 500'000;
  unsigned fromBackground = 0, fromSource = 0, sourceAtNear = 0;
  for (ULONGLONG t = report; t <= 6 * 60'000'000ULL + 20'000'000; t += report) {
    fromBackground = GeigerCounter(*background, t, fromBackground);
    fromSource = GeigerCounter(*source, t, fromSource);
    if (t <= near) sourceAtNear = fromSource;
    const unsigned counter = fromBackground + (fromSource - sourceAtNear);
    const BYTE b[2] = {static_cast<BYTE>(counter), static_cast<BYTE>(counter >> 8)};
    dlg->OnRecvSpecData(2, b);
    ClockAdvanceUs(report);
  }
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
  // A breath blown out, its flow read every 5 ms from its start.
  const int rows = 400;
  time->SetCount(rows);
  p->SetCount(rows);
  for (int i = 0; i < rows; ++i) {
    const double t = i * 0.005;
    time->SetValue(i, t);
    p->SetValue(i, SimBreathFlow(kSimBreath.dStart + t));
  }
  time->SetValueRange(0, 3);
  p->SetValueRange(0, 10);
  p->SetCurrentValue(0.0);
  auto* dlg = dynamic_cast<CDlgSpecFHLJ*>(Host(frame, SENSOR_SPIROMETER));
  if (dlg != nullptr) {
    dlg->OnTimerTick();
    // The vital capacity the window shows when the breath's test ends.
    if (auto* capacity = dynamic_cast<wxStaticText*>(dlg->FindWindow(CDlgSpecFHLJ::IDC_CAPACITY)))
      capacity->SetLabel(SpirometerCapacityText(time, p, rows));
  }
  return frame;
});

CScreenCaseRegistrar g_slit("special-double-slit", wxSize(720, 500), [](wxFrame* frame) -> wxWindow* {
  GetDoubleSlitState().nZoom = 1;
  auto* dlg = dynamic_cast<CDlgSpecLss*>(Host(frame, SENSOR_LIGHT_DISTRIBUTION));
  // One scan of the simulated sensor: fringes λL/d = 0.65 mm apart
  // under a single slit's envelope, with its noise.
  std::shared_ptr<CSimSource> sensor = SimSensor(SENSOR_LIGHT_DISTRIBUTION);
  std::vector<TSimPacket> packets;
  sensor->TakePackets(static_cast<ULONGLONG>(kSimDoubleSlit.dScanPeriod * 1e6), packets);
  for (TSimPacket& packet : packets) {
    packet.bytes.push_back(packet.sequence);
    dlg->OnRecvSpecData(static_cast<int>(packet.bytes.size()), packet.bytes.data());
  }
  // The slits' numbers, and the cursors on the central fringe and the next.
  const TSimDoubleSlit& k = kSimDoubleSlit;
  if (auto* spacing = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgSpecLss::IDC_SPACING)))
    spacing->SetValue(wxString::Format("%.2f", k.dSlitSpacing));
  if (auto* distance = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgSpecLss::IDC_DISTANCE)))
    distance->SetValue(wxString::Format("%.0f", k.dScreen));
  dlg->GetGraph().MoveCursors(0, k.dWavelength * k.dScreen / k.dSlitSpacing);
  return frame;
}, [](wxWindow*) {});

}  // namespace
