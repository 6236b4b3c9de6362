// The simulated collector's sensors in the real program, each in the
// lesson its signal is made for (sim/collector/SimSensors.h): every
// photogate sub-mode and timing mode, the Geiger counter, the double slit,
// the spirometer, the heart rate, and the collector pulled out in the
// middle of a recording and plugged in again through the signals the
// program listens to. What each recording must show is worked out here
// from the simulated motions' parameters, never read back from the program.
// Each suite is a program of its own, started with its sensors.
#include <gtest/gtest.h>
#include <signal.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "acquisition/gui/SamplingSheet.h"
#include "pages/gui/DoubleSlitWnd.h"
#include "pages/gui/GeigerWnd.h"
#include "pages/gui/SpecialPage.h"
#include "pages/gui/SpirometerWnd.h"
#include "pages/special/SpecialRules.h"
#include "app/DocCommandRules.h"
#include "app/ZubApp.h"
#include "app/gui/DlgNew.h"
#include "app/gui/DlgSensors.h"
#include "app/gui/FrameShell.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "app/gui/ZubView.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "platform/afx/Clock.h"
#include "scenario/WalkSteps.h"
#include "scenario/Walkthrough.h"
#include "sim/collector/SimSensors.h"
#include "sim/collector/SimulateMode.h"
#include "support/WxTestEnv.h"
#include "WxTestSupport.h"

// A namespace of its own: the walk's other file shares the unit.
namespace simwalk {

using walk::Program;
using walk::RunFor;
using walk::WaitUntil;

constexpr double kPi = 3.14159265358979323846;
constexpr int kVoltage = 1;  // the sensor types without a name of their own in data/SensorCodes.h
constexpr int kCurrent = 5;

// ---------------------------------------------------------------- the walk's helpers

bool SensorsReady(int count) {
  CCollectKavo& collector = theCollectManager.GetCollector();
  return collector.IsOpen() && theCollectManager.GetSensorCount() == count &&
         collector.GetWorkerState() == CCollectKavo::WS_COLLECTING && collector.GetPendingMask() == 0;
}

wxAuiToolBar* Bar() { return Program().Frame()->GetShell().GetBars().GetExperimentBar(); }

CSensor* SensorOfType(int type, int nth = 0) {
  for (CSensor* s : theCollectManager.GetSensors())
    if (s->GetType() == type && nth-- == 0) return s;
  return nullptr;
}

std::vector<double> ValuesOf(CDataItem* item) {
  std::vector<double> v;
  if (item == nullptr) return v;
  for (int i = 0; i < item->GetCount(); ++i) v.push_back(item->GetValue(i));
  return v;
}

CDataItem* LiveTime() {
  CDataGroup* live = theDataManager.GetLiveGroup();
  return live != nullptr ? live->GetTimeItem() : nullptr;
}

// The live group's column of `symbol` ("t2", "t12").
CDataItem* LiveColumn(const std::string& symbol) {
  CDataGroup* live = theDataManager.GetLiveGroup();
  for (int i = 0; live != nullptr && i < live->GetItemCount(); ++i)
    if (live->GetItem(i)->GetSymbol() == symbol) return live->GetItem(i);
  return nullptr;
}

std::string Joined(const std::vector<double>& values, std::size_t most = 12) {
  std::string text;
  for (std::size_t i = 0; i < values.size() && i < most; ++i) text += std::to_string(values[i]) + " ";
  return text;
}

// The cart's time from its launch to `s` metres: s = v·t + a·t²/2.
double CartTime(double s) {
  const TSimCart& c = kSimCart;
  return (-c.dSpeed + std::sqrt(c.dSpeed * c.dSpeed + 2 * c.dAccel * s)) / c.dAccel;
}
// The flag's time in gate `n` (0 first).
double CartBlocked(int n) {
  const double s = kSimCart.dFirstGate + n * kSimCart.dGateSpacing;
  return CartTime(s + kSimCart.dFlagWidth) - CartTime(s);
}
double PendulumPeriod() { return 2 * kPi * std::sqrt(kSimPendulum.dLength / kSimGravity); }
double PendulumBlocked() {
  const double theta = kSimPendulum.dAmplitudeDeg * kPi / 180;
  return kSimPendulum.dBobDiameter / std::sqrt(2 * kSimGravity * kSimPendulum.dLength * (1 - std::cos(theta)));
}
// The fence's band `j` edge `edge` (0 leading, 1 trailing) passes after
// falling its height: √(2h/g).
double FenceTime(int j, int edge) {
  const TSimFence& f = kSimFence;
  return std::sqrt(2 * (f.dDrop + j * f.dPitch + edge * f.dBandWidth) / kSimGravity);
}

// Event times are whole microseconds at both ends.
constexpr double kTimeTolerance = 2.5e-6;
// The period at which the collector really samples a channel (the rate
// row's base rate) while recording at `rate`.
double SamplePeriod(double rate) {
  const int row = FindRateRow(rate);
  return row >= 0 ? 1.0 / GetRateRow(row).nBaseRate : 0.0;
}

class SimulatedWalk : public walk::WalkTest {
 protected:
  // The program is made by the first step, which starts it with the
  // suite's sensors (StartWithSensors).
  static void SetUpTestSuite() {
    if (!walk::StartToolkit()) return;
    walk::FailOnToolkitChecks();
  }
  static void TearDownTestSuite() {
    if (!wxtest::IsWxStarted()) return;
    // The controller outlives the program in this process (the suites
    // run one after another in tools/screens.sh): the photogate's timing
    // goes back, through the sensor dialog, to what a program starts with.
    if (Program().IsRunning() && theCollectManager.GetGDMTimingMode() != GDM_TIMING_GATE &&
        SensorOfType(SENSOR_PHOTOGATE) != nullptr)
      ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_GATE);
    walk::EndProgram();
  }

  // The program started with a collector of `sensors` (a VANTREL_SIMULATE
  // value) as a teacher starts it without a lesson of its own: the
  // new-experiment dialog cancelled, so the experiment is empty, its page
  // a chart and a table, and the collector's sensors identified.
  static void StartWithSensors(const std::string& sensors, int count) {
    walk::CProgram& p = Program();
    p.ChangeCollector(sensors);
    p.ExpectDialog({"new experiment", [](wxDialog* d) { return dynamic_cast<CDlgNew*>(d) != nullptr; },
                    [](wxDialog* d, int) {
                      walk::PressButton(d, wxID_CANCEL);
                      return true;
                    }});
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(WaitUntil([count] { return SensorsReady(count); }, 30000)) << theCollectManager.GetSensorCount();
    p.User().TakeShown();
  }

  // A recording started from the toolbar, stopped from the menu after
  // `ms` (or ended by itself before), the page given time to follow.
  static void Record(int ms) {
    walk::CProgram& p = Program();
    ASSERT_TRUE(p.ClickTool(Bar(), ID_ACQ_START));
    ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
    WaitUntil([] { return !theCollectManager.IsRunning(); }, ms);
    if (theCollectManager.IsRunning()) {
      ASSERT_TRUE(p.Menu(ID_ACQ_STOP));
    }
    ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 5000));
    RunFor(400);
  }

  // The photogate sub-mode chosen on the sampling sheet's photogate page
  // (its radio clicked), with the photogate of list position `gate` when
  // not negative; OK.
  static void ChoosePhotogateSubMode(int subMode, int gate = -1) {
    walk::CProgram& p = Program();
    bool found = false;
    // Chosen at the first look, OK at the next.
    p.ExpectDialog(walk::SamplingPage<CDlgGDMPage>("sampling", [&, subMode, gate](CDlgGDMPage* page, int look) {
      if (look > 0) return true;
      if (gate >= 0) {
        wxChoice* choice = page->GetSensorChoice();
        for (unsigned i = 0; i < choice->GetCount(); ++i)
          if (page->GetModel().GetEntries()[i].nData == gate) choice->SetSelection(static_cast<int>(i));
        wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
        chosen.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(chosen);
      }
      auto* radio = dynamic_cast<wxRadioButton*>(page->FindWindow(CDlgGDMPage::kRadioIds[subMode]));
      if (radio != nullptr && radio->IsEnabled()) {
        radio->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, radio->GetId());
        click.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(click);
        found = true;
      }
      return false;
    }));
    ASSERT_TRUE(p.Menu(ID_ACQ_SAMPLING));
    RunFor(200);
    EXPECT_TRUE(found) << "sub-mode " << subMode;
    for (const std::string& text : p.User().TakeShown()) ADD_FAILURE() << "shown: " << text;
    EXPECT_EQ(theCollectManager.GetMode(), SAMPLING_PHOTOGATE);
    EXPECT_EQ(theCollectManager.GetCollectParam().nGDMSubMode, subMode);
  }

  // In the sensor dialog: the photogate picked in the chosen list, entry
  // `entry` of its combo (the timing mode; the range for other sensors),
  // the time-difference box as `timeDiff` says (-1 leaves it); OK. The
  // dialog takes changes only with auto-identify off.
  static void ChooseInSensorDialog(int type, int entry, int timeDiff = -1) {
    walk::CProgram& p = Program();
    if (theCollectManager.GetAutoIdentify()) {
      ASSERT_TRUE(p.Menu(ID_AUTO_IDENTIFY));
    }
    ASSERT_FALSE(theCollectManager.GetAutoIdentify());
    bool chose = false;
    p.ExpectDialog({"sensors", [](wxDialog* d) { return dynamic_cast<CDlgSensors*>(d) != nullptr; },
                    [&, type, entry, timeDiff](wxDialog* d, int look) {
                      auto* dlg = static_cast<CDlgSensors*>(d);
                      if (look == 0) {
                        CSensorListBox* chosen = dlg->GetChosen();
                        for (int i = 0; i < chosen->GetCount(); ++i) {
                          auto* sensor = reinterpret_cast<CSensor*>(chosen->GetEntry(i).data);
                          if (sensor == nullptr || sensor->GetType() != type) continue;
                          chosen->SetSelection(i);
                          wxCommandEvent picked(wxEVT_LISTBOX, chosen->GetId());
                          picked.SetEventObject(chosen);
                          picked.SetInt(i);
                          chosen->GetEventHandler()->ProcessEvent(picked);
                          break;
                        }
                        return false;
                      }
                      if (look == 1) {
                        wxChoice* combo = dlg->GetCombo();
                        if (entry < static_cast<int>(combo->GetCount()) && combo->IsEnabled()) {
                          combo->SetSelection(entry);
                          wxCommandEvent changed(wxEVT_CHOICE, combo->GetId());
                          changed.SetEventObject(combo);
                          changed.SetInt(entry);
                          combo->GetEventHandler()->ProcessEvent(changed);
                          chose = true;
                        }
                        return false;
                      }
                      if (look == 2 && timeDiff >= 0) {
                        wxCheckBox* box = dlg->GetTimeDiff();
                        if (box->IsEnabled() && box->GetValue() != (timeDiff != 0)) {
                          box->SetValue(timeDiff != 0);
                          wxCommandEvent clicked(wxEVT_CHECKBOX, box->GetId());
                          clicked.SetEventObject(box);
                          clicked.SetInt(timeDiff);
                          box->GetEventHandler()->ProcessEvent(clicked);
                        }
                        return false;
                      }
                      walk::PressButton(d, wxID_OK);
                      return true;
                    }});
    ASSERT_TRUE(p.Menu(ID_CHOOSE_SENSORS));
    RunFor(300);
    EXPECT_TRUE(chose) << "entry " << entry;
    for (const std::string& text : p.User().TakeShown()) ADD_FAILURE() << "shown: " << text;
  }
};

// ---------------------------------------------------------------- photogates

class SimulatedPhotogates : public SimulatedWalk {};

// The photogate alone, as the program sets it up: a row for each pass of
// the cart's 1.00 cm flag, its time in the gate w/v (with the speed the
// cart gains across the flag), the rows a launch period apart.
TEST_F(SimulatedPhotogates, Step01_ACartThroughOneGate) {
  StartWithSensors("2", 1);
  walk::CProgram& p = Program();
  EXPECT_EQ(theCollectManager.GetMode(), SAMPLING_PHOTOGATE);
  EXPECT_EQ(theCollectManager.GetCollectParam().nGDMSubMode, GDM_SUB_SIGNAL);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_GATE);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  Record(5 * 1000 + 500);
  const std::vector<double> blocked = ValuesOf(gate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(blocked));
  ASSERT_GE(blocked.size(), 2u);
  ASSERT_EQ(times.size(), blocked.size());
  for (std::size_t i = 0; i < blocked.size(); ++i) {
    EXPECT_NEAR(blocked[i], CartBlocked(0), kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * kSimCart.dPeriod, kTimeTolerance) << i;
  }
  p.Picture("photogate-cart-zh");
  std::fprintf(stderr, "cart through one gate: %zu rows of %.4f s (w/v = %.4f s)\n", blocked.size(), blocked[0],
               kSimCart.dFlagWidth /
                   std::sqrt(kSimCart.dSpeed * kSimCart.dSpeed + 2 * kSimCart.dAccel * kSimCart.dFirstGate));
}

// Motion timing: the time from one leading edge to the next, a launch
// period (every second pass ends a pair and gives a row).
TEST_F(SimulatedPhotogates, Step02_MotionTimingGivesTheTimeBetweenTwoPasses) {
  ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_MOTION);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_MOTION);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  Record(10 * 1000 + 500);
  const std::vector<double> between = ValuesOf(gate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(between));
  ASSERT_GE(between.size(), 2u);
  ASSERT_EQ(times.size(), between.size());
  for (std::size_t i = 0; i < between.size(); ++i) {
    EXPECT_NEAR(between[i], kSimCart.dPeriod, kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * 2 * kSimCart.dPeriod, kTimeTolerance) << i;
  }
  std::fprintf(stderr, "motion timing: %zu rows of %.4f s\n", between.size(), between[0]);
}

// Counting: the sampling sheet turns to fixed frequency with the photogate
// alone, which reads at each pass: a row at every pass of the cart, a
// launch period apart, the count one more each time from 1.
TEST_F(SimulatedPhotogates, Step03_CountingTimingCountsThePasses) {
  ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_COUNTING);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_COUNTING);
  EXPECT_EQ(theCollectManager.GetMode(), SAMPLING_FIXED_RATE);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  Record(7 * 1000 + 500);
  const std::vector<double> counts = ValuesOf(gate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(counts));
  ASSERT_GE(counts.size(), 3u);
  ASSERT_EQ(times.size(), counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i], static_cast<double>(i + 1)) << i;
    EXPECT_NEAR(times[i], i * kSimCart.dPeriod, kTimeTolerance) << i;
  }
  Program().Picture("photogate-counting-zh");
  std::fprintf(stderr, "counting: %zu rows, counts 1 to %g, %.1f s apart\n", counts.size(), counts.back(),
               times[1] - times[0]);
}

// The pendulum's bob: in gate timing its diameter over its speed at the
// bottom, a pass every half period; in pendulum timing the period
// 2π√(L/g) from every third pass.
class SimulatedPendulum : public SimulatedWalk {};

TEST_F(SimulatedPendulum, Step01_TheBobsTimeInTheGate) {
  StartWithSensors("2:pendulum", 1);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_GATE);
  Record(3 * 1000);
  const std::vector<double> blocked = ValuesOf(gate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(blocked));
  ASSERT_GE(blocked.size(), 3u);
  ASSERT_EQ(times.size(), blocked.size());
  for (std::size_t i = 0; i < blocked.size(); ++i) {
    EXPECT_NEAR(blocked[i], PendulumBlocked(), kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * PendulumPeriod() / 2, kTimeTolerance) << i;
  }
  std::fprintf(stderr, "pendulum, gate timing: %zu rows of %.4f s\n", blocked.size(), blocked[0]);
}

TEST_F(SimulatedPendulum, Step02_PendulumTimingGivesThePeriod) {
  ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_PENDULUM);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_PENDULUM);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  Record(5 * 1000 + 500);
  const std::vector<double> periods = ValuesOf(gate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(periods));
  ASSERT_GE(periods.size(), 2u);
  ASSERT_EQ(times.size(), periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    EXPECT_NEAR(periods[i], PendulumPeriod(), kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * PendulumPeriod(), kTimeTolerance) << i;
  }
  Program().Picture("photogate-pendulum-zh");
  std::fprintf(stderr, "pendulum timing: %zu rows of %.4f s (2π√(L/g) = %.4f s)\n", periods.size(), periods[0],
               PendulumPeriod());
}

// A picket fence dropped through the gate in grating timing: for each
// band after the first a row of the band before's time in the beam (t1),
// this band's (t2) and the time between their leading edges (t12),
// all from the fall √(2h/g).
class SimulatedPicketFence : public SimulatedWalk {};

TEST_F(SimulatedPicketFence, Step01_GratingTimingTimesEveryBand) {
  StartWithSensors("2:fence", 1);
  ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_GRATING);
  EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_GRATING);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  ASSERT_NE(gate, nullptr);
  Record(4 * 1000 + 500);
  const std::vector<double> t1 = ValuesOf(gate->GetDataItem());
  const std::vector<double> t2 = ValuesOf(LiveColumn("t2"));
  const std::vector<double> t12 = ValuesOf(LiveColumn("t12"));
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(t2));
  const int bands = kSimFence.nBands;
  ASSERT_GE(t1.size(), static_cast<std::size_t>(bands));  // a drop at least, after the band that armed it
  ASSERT_EQ(t2.size(), t1.size());
  ASSERT_EQ(t12.size(), t1.size());
  ASSERT_EQ(times.size(), t1.size());
  auto blocked = [](int j) { return FenceTime(j, 1) - FenceTime(j, 0); };
  auto middle = [&](int j) { return (FenceTime(j, 0) + FenceTime(j, 1)) / 2; };
  int band = -1;  // the band of the first row's t2
  for (int j = 0; j < bands; ++j)
    if (std::abs(t2[0] - blocked(j)) < kTimeTolerance) band = j;
  ASSERT_GE(band, 0);
  int drop = 0;
  const int first = band - 1 < 0 ? bands - 1 : band - 1;  // the band that armed the recording
  const double start = middle(first) - (band == 0 ? kSimFence.dPeriod : 0.0);
  for (std::size_t i = 0; i < t1.size(); ++i) {
    const int before = band == 0 ? bands - 1 : band - 1;
    EXPECT_NEAR(t1[i], blocked(before), kTimeTolerance) << i;
    EXPECT_NEAR(t2[i], blocked(band), kTimeTolerance) << i;
    const double lead = band == 0 ? kSimFence.dPeriod + FenceTime(0, 0) - FenceTime(bands - 1, 0)
                                  : FenceTime(band, 0) - FenceTime(before, 0);
    EXPECT_NEAR(t12[i], lead, kTimeTolerance) << i;
    EXPECT_NEAR(times[i], drop * kSimFence.dPeriod + middle(band) - start, kTimeTolerance) << i;
    if (++band == bands) {
      band = 0;
      ++drop;
    }
  }
  Program().Picture("photogate-fence-zh");
  std::fprintf(stderr, "grating timing: %zu rows, t12 of the bands %.4f %.4f ... s\n", t12.size(), t12[0], t12[1]);
}

// Two gates 0.30 m apart on the track, the time difference asked for in
// the sensor dialog and the second gate chosen on the photogate page: each
// row has the flag's time in the second gate and the time from clearing
// the first to clearing the second.
class SimulatedTwoGates : public SimulatedWalk {};

TEST_F(SimulatedTwoGates, Step01_TheTimeBetweenTheGates) {
  StartWithSensors("2,2", 2);
  ChooseInSensorDialog(SENSOR_PHOTOGATE, GDM_TIMING_GATE, 1);
  EXPECT_TRUE(theCollectManager.GetTimeDiff());
  ChoosePhotogateSubMode(GDM_SUB_SIGNAL, 1);
  CSensor* first = SensorOfType(SENSOR_PHOTOGATE, 0);
  CSensor* second = SensorOfType(SENSOR_PHOTOGATE, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(theCollectManager.GetCollectParam().pPrimarySensor, second);
  Record(5 * 1000 + 500);
  const std::vector<double> blocked1 = ValuesOf(first->GetDataItem());
  const std::vector<double> blocked2 = ValuesOf(second->GetDataItem());
  const std::vector<double> t12 = ValuesOf(LiveColumn("t12"));
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(t12));
  ASSERT_GE(blocked2.size(), 2u);
  ASSERT_EQ(t12.size(), blocked2.size());
  ASSERT_EQ(times.size(), blocked2.size());
  const double s1 = kSimCart.dFirstGate + kSimCart.dFlagWidth;
  const double s2 = s1 + kSimCart.dGateSpacing;
  for (std::size_t i = 0; i < blocked2.size(); ++i) {
    EXPECT_NEAR(blocked2[i], CartBlocked(1), kTimeTolerance) << i;
    if (i > 0 || blocked1[i] != 0.0) EXPECT_NEAR(blocked1[i], CartBlocked(0), kTimeTolerance) << i;
    if (i > 0) EXPECT_NEAR(t12[i], CartTime(s2) - CartTime(s1), kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * kSimCart.dPeriod, kTimeTolerance) << i;
  }
  Program().Picture("photogate-two-gates-zh");
  std::fprintf(stderr, "two gates: %zu rows, t12 %.4f s, Δt2 %.4f s\n", t12.size(), t12.back(), blocked2.back());
}

// The other sub-modes, with a voltage sensor recorded: "a rising edge
// starts and stops" records it at the sampling rate from one pass of the
// bob to the next, half a period (from the first reading after the bob
// left the beam to the first row due after it left it again); "blocking
// the gate records rows" of every reading the collector takes while the
// bob is in the beam.
class SimulatedGateSubModes : public SimulatedWalk {};

TEST_F(SimulatedGateSubModes, Step01_FromOnePassToTheNext) {
  StartWithSensors("2:pendulum,1", 2);
  ChoosePhotogateSubMode(GDM_SUB_EDGE);
  const double rate = theCollectManager.GetCollectParam().dRate;
  const double period = SamplePeriod(rate);
  ASSERT_GT(period, 0.0);
  CSensor* voltage = SensorOfType(kVoltage);
  ASSERT_NE(voltage, nullptr);
  Record(5 * 1000);
  EXPECT_FALSE(theCollectManager.IsRunning());
  const std::vector<double> times = ValuesOf(LiveTime());
  const std::vector<double> volts = ValuesOf(voltage->GetDataItem());
  SCOPED_TRACE(Joined(times));
  const double half = PendulumPeriod() / 2;
  ASSERT_GE(times.size(), 3u);
  ASSERT_EQ(volts.size(), times.size());
  EXPECT_GE(times.back(), half - period - 1e-6);
  EXPECT_LE(times.back(), half + 1.0 / rate + period + 1e-6);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1.0 / rate, 1e-3) << i;
  for (double u : volts) {
    EXPECT_GE(u, kSimCell.dEmf * kSimCell.dRMin / (kSimCell.dRMin + kSimCell.dInternal) - 0.05);
    EXPECT_LE(u, kSimCell.dEmf);
  }
  std::fprintf(stderr, "edge sub-mode: %zu rows at %g/s over %.4f s (T/2 = %.4f s)\n", times.size(), rate, times.back(),
               half);
}

TEST_F(SimulatedGateSubModes, Step02_WhileTheBobBlocksTheBeam) {
  ChoosePhotogateSubMode(GDM_SUB_BLOCKING);
  CSensor* voltage = SensorOfType(kVoltage);
  ASSERT_NE(voltage, nullptr);
  EXPECT_EQ(theCollectManager.GetCollectParam().pPrimarySensor, voltage);
  const double period = SamplePeriod(theCollectManager.GetCollectParam().dRate);
  ASSERT_GT(period, 0.0);
  Record(3 * 1000);
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(times, 40));
  ASSERT_GE(times.size(), 2u);
  // Rows in runs, one run a pass: within a run the collector's sample
  // period apart, the runs half a period apart, each as long as the bob's
  // time in the beam.
  std::vector<std::vector<double>> runs{{times[0]}};
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (times[i] - times[i - 1] > 1.5 * period) {
      runs.emplace_back();
    } else {
      EXPECT_NEAR(times[i] - times[i - 1], period, 1e-6) << i;
    }
    runs.back().push_back(times[i]);
  }
  const double half = PendulumPeriod() / 2;
  ASSERT_GE(runs.size(), 3u);
  EXPECT_LE(runs.size(), static_cast<std::size_t>(3.0 / half) + 1);
  // The Start and the Stop may each fall while the bob is in the beam: the
  // first and the last run may be short, never long.
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (r == 0 || r + 1 == runs.size())
      EXPECT_LE(static_cast<double>(runs[r].size()), PendulumBlocked() / period + 1.0) << r;
    else
      EXPECT_NEAR(static_cast<double>(runs[r].size()), PendulumBlocked() / period, 1.0) << r;
    if (r > 0) EXPECT_NEAR(runs[r].front() - runs[r - 1].front(), half, period + 1e-6) << r;
  }
  std::fprintf(stderr, "blocking sub-mode: %zu passes of %zu rows %.3f s apart (d/v = %.4f s)\n", runs.size(),
               runs[1].size(), period, PendulumBlocked());
}

// A ball rolling off a table's edge through the gate onto the contact
// plate: its time in the beam, diameter over speed, and its flight, the
// fall √(2h/g) with the plate's closed time (its reading comes as it opens).
class SimulatedProjectile : public SimulatedWalk {};

TEST_F(SimulatedProjectile, Step01_TheFlightFromTheGateToThePlate) {
  StartWithSensors("2,49", 2);
  ChoosePhotogateSubMode(GDM_SUB_PROJECTILE);
  CSensor* gate = SensorOfType(SENSOR_PHOTOGATE);
  CSensor* plate = SensorOfType(SENSOR_CONTACT_PLATE);
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(plate, nullptr);
  Record(4 * 1000 + 500);
  const std::vector<double> passes = ValuesOf(gate->GetDataItem());
  const std::vector<double> flights = ValuesOf(plate->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  SCOPED_TRACE(Joined(flights));
  ASSERT_GE(flights.size(), 2u);
  ASSERT_EQ(passes.size(), flights.size());
  const double fall = std::sqrt(2 * kSimProjectile.dHeight / kSimGravity);
  for (std::size_t i = 0; i < flights.size(); ++i) {
    EXPECT_NEAR(passes[i], kSimProjectile.dBallDiameter / kSimProjectile.dSpeed, kTimeTolerance) << i;
    EXPECT_NEAR(flights[i], fall + kSimProjectile.dContact, kTimeTolerance) << i;
    EXPECT_NEAR(times[i], i * kSimProjectile.dPeriod, kTimeTolerance) << i;
  }
  std::fprintf(stderr, "projectile: %zu rows, Δt %.4f s, flight %.4f s (√(2h/g) = %.4f s)\n", flights.size(),
               passes[0], flights[0], fall);
}

// ---------------------------------------------------------------- special windows

template <class Window>
Window* SpecialWindow() {
  CPageSpec* page = Program().View()->GetSpecialPage();
  return page != nullptr ? dynamic_cast<Window*>(page->GetSpecDlg()) : nullptr;
}

// The Geiger counter with a source near: its pulses at random times,
// 480 a minute on average; the window's minute bar holds a Poisson count
// of that mean, within five standard deviations.
class SimulatedGeiger : public SimulatedWalk {};

TEST_F(SimulatedGeiger, Step01_CountsAMinuteWithASourceNear) {
  StartWithSensors("16:source", 1);
  EXPECT_EQ(theCollectManager.GetMode(), SAMPLING_SPECIAL);
  ASSERT_TRUE(WaitUntil([] { return SpecialWindow<CDlgSpecGMJSQ>() != nullptr; }, 10000));
  CDlgSpecGMJSQ* geiger = SpecialWindow<CDlgSpecGMJSQ>();
  ASSERT_TRUE(WaitUntil([geiger] { return geiger->GetTimeline().IsPrimed(); }, 10000));
  // Every count since priming, the minute in progress included (the
  // entries move one to the left at each minute).
  auto counted = [geiger] {
    int sum = 0;
    for (int n : geiger->GetTimeline().GetHistory()) sum += n;
    return sum;
  };
  const int before = counted();
  const ULONGLONG from = ClockNowUs();
  RunFor(10 * 1000);
  const int tenSeconds = counted() - before;
  const double seconds = (ClockNowUs() - from) * 1e-6;
  const double mean = kSimGeiger.dSourcePerMinute / 60 * seconds;
  EXPECT_NEAR(tenSeconds, mean, 5 * std::sqrt(mean)) << seconds << " s";
  ASSERT_TRUE(WaitUntil([geiger] { return geiger->GetTimeline().GetMinutes() >= 1; }, 70 * 1000));
  RunFor(1500);
  const int minute = geiger->GetTimeline().GetHistory()[8];
  const double perMinute = kSimGeiger.dSourcePerMinute;
  EXPECT_NEAR(minute, perMinute, 5 * std::sqrt(perMinute));
  EXPECT_EQ(geiger->GetTimeline().GetTotal(), minute);
  Program().Picture("geiger-source-zh");
  std::fprintf(stderr,
               "Geiger, source near: %d counts in %.1f s (mean %.0f), %d in the first minute (mean %.0f ± %.0f)\n",
               tenSeconds, seconds, mean, minute, perMinute, std::sqrt(perMinute));
}

// The bright fringes of a scan of 512 levels: each above half the top, at
// the centroid of the levels over the background a quarter fringe each
// side of it.
std::vector<double> Fringes(const std::function<double(int)>& level, double fringe) {
  const int quarter = static_cast<int>(fringe / 4 / 0.0125);
  double top = 0;
  for (int i = 0; i < kScanSamples; ++i) top = std::max(top, level(i));
  std::vector<double> peaks;
  for (int i = quarter; i + quarter < kScanSamples; ++i) {
    if (level(i) < top / 2) continue;
    bool highest = true;
    for (int j = i - quarter; j <= i + quarter && highest; ++j)
      if (level(j) > level(i) || (level(j) == level(i) && j < i)) highest = false;
    if (!highest) continue;
    // The window centred again on the centroid until it stays (its edge
    // samples weighed by how far they lie inside), so that where the
    // highest level fell does not move it.
    double centre = i;
    for (int pass = 0; pass < 30; ++pass) {
      double weight = 0, sum = 0;
      for (int j = std::max(0, i - 2 * quarter); j <= std::min(kScanSamples - 1, i + 2 * quarter); ++j) {
        const double inside = std::clamp(quarter + 0.5 - std::abs(j - centre), 0.0, 1.0);
        const double w = inside * std::max(0.0, level(j) - kSimDoubleSlit.nBackground);
        weight += w;
        sum += w * j;
      }
      centre = sum / weight;
    }
    const double x = ScanPointX(0) + centre * 0.0125;
    peaks.push_back(x);
  }
  return peaks;
}

// The double slit: the scan's bright fringes about λL/d apart (0.65 mm
// for 650 nm, slits 0.20 mm apart, 200 mm to the sensor), each where the
// two slits' cos²(πdx/λL) under one slit's sinc²(πax/λL) puts it; the
// cursors on two neighbouring fringes and the slits' numbers typed in
// give the wavelength back.
class SimulatedDoubleSlit : public SimulatedWalk {};

TEST_F(SimulatedDoubleSlit, Step01_TheFringesGiveTheWavelength) {
  StartWithSensors("10", 1);
  ASSERT_TRUE(WaitUntil([] { return SpecialWindow<CDlgSpecLss>() != nullptr; }, 10000));
  CDlgSpecLss* slit = SpecialWindow<CDlgSpecLss>();
  ASSERT_TRUE(WaitUntil([slit] { return slit->GetShownScans() >= 3; }, 10000));
  const TSimDoubleSlit& k = kSimDoubleSlit;
  const double fringe = k.dWavelength * k.dScreen / k.dSlitSpacing;  // mm
  auto pattern = [](int i) {
    const TSimDoubleSlit& k = kSimDoubleSlit;
    const double x = ScanPointX(i);
    const double beta = kPi * k.dSlitSpacing * x / (k.dWavelength * k.dScreen);
    const double alpha = kPi * k.dSlitWidth * x / (k.dWavelength * k.dScreen);
    const double single = alpha == 0 ? 1.0 : std::pow(std::sin(alpha) / alpha, 2);
    return k.nBackground + k.nPeak * std::pow(std::cos(beta), 2) * single;
  };
  const std::vector<double> want = Fringes(pattern, fringe);
  ASSERT_EQ(want.size(), 5u);
  const BYTE* scan = GetDoubleSlitState().scan;
  int top = 0;
  for (int i = 0; i < kScanSamples; ++i) top = std::max<int>(top, scan[i]);
  EXPECT_NEAR(top, k.nBackground + k.nPeak, 2 * k.nNoise);
  const std::vector<double> peaks = Fringes([scan](int i) { return static_cast<double>(scan[i]); }, fringe);
  SCOPED_TRACE(Joined(peaks) + "| " + Joined(want));
  ASSERT_EQ(peaks.size(), want.size());
  // Within half a sample of where they must be.
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    EXPECT_NEAR(peaks[i], want[i], 0.0125 / 2) << i;
    if (i > 0) EXPECT_NEAR(want[i] - want[i - 1], fringe, 0.03 * fringe) << i;
  }
  // The slits' numbers typed in, the cursors on the central fringe and the next.
  auto type = [slit](int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(slit->FindWindow(id));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(text);
  };
  type(CDlgSpecLss::IDC_SPACING, "0.20");
  type(CDlgSpecLss::IDC_DISTANCE, "200");
  slit->GetGraph().MoveCursors(peaks[2], peaks[3]);
  RunFor(300);
  // The window keeps the cursors' distance in thousandths of a millimetre.
  EXPECT_NEAR(slit->GetFringeWidth(), want[3] - want[2], 0.0125 + 0.001);
  const std::string text = slit->GetWavelengthText().utf8_string();
  const std::size_t digit = text.find_first_of("0123456789");
  ASSERT_NE(digit, std::string::npos) << text;
  const double wavelength = std::atof(text.c_str() + digit);
  const double scale = k.dSlitSpacing / k.dScreen;
  EXPECT_NEAR(wavelength, (want[3] - want[2]) * scale, (0.0125 + 0.001) * scale) << text;
  Program().Picture("double-slit-zh");
  std::fprintf(stderr, "double slit: fringes at %s mm (the pattern's: %s; λL/d = %.4f mm); %s\n",
               Joined(peaks).c_str(), Joined(want).c_str(), fringe, text.c_str());
}

// The spirometer: a breath of peak·rise/2 + peak·(length − rise)/3 litres
// blown out; the window's vital capacity is that, less what passed before
// the recording's start (ten readings over the threshold, the flow rising
// evenly: peak/rise·t²/2).
class SimulatedSpirometer : public SimulatedWalk {};

TEST_F(SimulatedSpirometer, Step01_ABreathsVitalCapacity) {
  StartWithSensors("56", 1);
  ASSERT_TRUE(WaitUntil([] { return SpecialWindow<CDlgSpecFHLJ>() != nullptr; }, 10000));
  CDlgSpecFHLJ* spiro = SpecialWindow<CDlgSpecFHLJ>();
  CSensor* sensor = SensorOfType(SENSOR_SPIROMETER);
  ASSERT_NE(sensor, nullptr);
  ASSERT_NE(sensor->GetDataItem(), nullptr);
  // Started between breaths: the flow at rest for a while.
  ULONGLONG restSince = ClockNowUs();
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (sensor->GetDataItem()->ReadCurrentValue() > 0.0) restSince = ClockNowUs();
        return ClockNowUs() - restSince > 300'000;
      },
      20000));
  walk::PressButton(spiro, CDlgSpecFHLJ::IDC_START);
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  ASSERT_TRUE(WaitUntil([spiro] { return spiro->IsStartEnabled() && !theCollectManager.IsRunning(); },
                        (kSimBreath.dPeriod + kSimBreath.dLength + 5) * 1000));
  RunFor(300);
  const TSimBreath& b = kSimBreath;
  const double period = SamplePeriod(theCollectManager.GetCollectParam().dRate);
  ASSERT_GT(period, 0.0);
  const double before = b.dPeak / b.dRise * std::pow(10 * period, 2) / 2;
  const double volume = b.dPeak * b.dRise / 2 + b.dPeak * (b.dLength - b.dRise) / 3;
  const std::string text = spiro->GetCapacityText().utf8_string();
  EXPECT_NEAR(std::atof(text.c_str()), volume - before, 0.03) << text;
  const std::vector<double> flow = ValuesOf(sensor->GetDataItem());
  ASSERT_FALSE(flow.empty());
  EXPECT_NEAR(*std::max_element(flow.begin(), flow.end()), b.dPeak, 0.05);
  EXPECT_NEAR(ValuesOf(LiveTime()).back(), b.dLength - 10 * period, 2 * period + 0.05);
  Program().Picture("spirometer-zh");
  std::fprintf(stderr, "spirometer: %zu rows, peak %.2f L/s, vital capacity %s L (%.3f − %.4f L)\n", flow.size(),
               *std::max_element(flow.begin(), flow.end()), text.c_str(), volume, before);
}

// ---------------------------------------------------------------- heart rate

// The heart-rate sensor: its beats at 75 a minute give a row a second of
// 60 s over the mean of the last ten intervals between beats, truncated,
// each interval found to within a reading. The first interval starts
// wherever the recording found the beat, so it is shorter and the rate
// comes down to 75 (or 74) once it has left the ten. Its pulse wave rises
// through the middle once a beat, 60/75 s apart, between the baseline's
// dip and its peak.
class SimulatedHeartRate : public SimulatedWalk {};

TEST_F(SimulatedHeartRate, Step01_BeatsAMinute) {
  StartWithSensors("25", 1);
  CSensor* heart = SensorOfType(SENSOR_HEART_RATE);
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->GetRange(), HEART_RATE_RANGE_BEATS);
  const double rate = theCollectManager.GetCollectParam().dRate;
  const double period = SamplePeriod(rate);
  ASSERT_GT(period, 0.0);
  Record(14 * 1000);
  const std::vector<double> beats = ValuesOf(heart->GetDataItem());
  SCOPED_TRACE(Joined(beats, 20));
  const double beat = 60 / kSimHeart.dRatePerMinute;
  std::size_t first = 0;  // rows before the second beat have no rate yet
  while (first < beats.size() && beats[first] == 0.0) ++first;
  EXPECT_LE(first, static_cast<std::size_t>(2 * beat * rate) + 1);
  // The rows once the first interval has left the ten.
  const std::size_t settled = first + static_cast<std::size_t>(std::ceil(11 * beat * rate));
  ASSERT_LT(settled + 1, beats.size());
  const double lowest = std::floor(60 / (beat + period)), highest = std::floor(60 / (beat - period));
  for (std::size_t i = first; i < beats.size(); ++i) {
    EXPECT_GE(beats[i], lowest) << i;
    if (i > first) EXPECT_LE(beats[i], beats[i - 1] + 1) << i;
    if (i >= settled) EXPECT_LE(beats[i], highest) << i;
  }
  Program().Picture("heart-rate-zh");
  std::fprintf(stderr, "heart rate: %zu rows, %g/min from row %zu on, %g/min at the end\n", beats.size(),
               beats[first], first, beats.back());
}

TEST_F(SimulatedHeartRate, Step02_ThePulseWave) {
  ChooseInSensorDialog(SENSOR_HEART_RATE, 1);
  CSensor* heart = SensorOfType(SENSOR_HEART_RATE);
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->GetRange(), 1);
  const double rate = theCollectManager.GetCollectParam().dRate;
  ASSERT_GE(rate, 50.0);
  Record(4 * 1000);
  const std::vector<double> wave = ValuesOf(heart->GetDataItem());
  const std::vector<double> times = ValuesOf(LiveTime());
  ASSERT_EQ(times.size(), wave.size());
  ASSERT_GE(wave.size(), static_cast<std::size_t>(3 * rate));
  // The range's line: 0 to 100 % over readings 0 to 4096.
  const TSimHeart& h = kSimHeart;
  const double peak = (2048.0 + h.nHigh) / 4096 * 100, dip = (2048.0 - h.nLow) / 4096 * 100;
  const double middle = (2048.0 + h.nHigh / 2.0) / 4096 * 100;
  const double noise = 8.0 / 4096 * 100;
  EXPECT_NEAR(*std::max_element(wave.begin(), wave.end()), peak, noise);
  EXPECT_NEAR(*std::min_element(wave.begin(), wave.end()), dip, noise);
  std::vector<double> rises;
  for (std::size_t i = 1; i < wave.size(); ++i)
    if (wave[i - 1] < middle && wave[i] >= middle) rises.push_back(times[i]);
  SCOPED_TRACE(Joined(rises));
  ASSERT_GE(rises.size(), 4u);
  for (std::size_t i = 1; i < rises.size(); ++i)
    EXPECT_NEAR(rises[i] - rises[i - 1], 60 / h.dRatePerMinute, 1.0 / rate + 1e-6) << i;
  std::fprintf(stderr, "pulse wave: %zu rows at %g/s, %.1f to %.1f %%, a beat every %.3f s\n", wave.size(), rate,
               *std::min_element(wave.begin(), wave.end()), *std::max_element(wave.begin(), wave.end()),
               (rises.back() - rises.front()) / (rises.size() - 1));
}

// ---------------------------------------------------------------- hot-plug

// The collector pulled out in the middle of a recording and plugged in
// again by the signals the program listens to in simulation mode
// (SIGUSR1, SIGUSR2): the rows recorded before stay, the program says
// that the connection was lost, and a new recording runs once it is back.
// The cell's voltage and current agree in every row: U + I·r = E.
class SimulatedHotPlug : public SimulatedWalk {};

TEST_F(SimulatedHotPlug, Step01_PulledOutWhileRecordingAndPluggedInAgain) {
  StartWithSensors("1,5", 2);
  walk::CProgram& p = Program();
  CSimulatedHotPlug hand(p.Simulated());
  ASSERT_TRUE(hand.IsListening());
  CSensor* voltage = SensorOfType(kVoltage);
  CSensor* current = SensorOfType(kCurrent);
  ASSERT_NE(voltage, nullptr);
  ASSERT_NE(current, nullptr);
  auto rows = [] { return LiveTime() != nullptr ? LiveTime()->GetCount() : 0; };
  auto consistent = [&](const char* when) {
    const std::vector<double> u = ValuesOf(voltage->GetDataItem());
    const std::vector<double> i = ValuesOf(current->GetDataItem());
    ASSERT_EQ(u.size(), i.size()) << when;
    for (std::size_t r = 0; r < u.size(); ++r)
      EXPECT_NEAR(u[r] + i[r] * kSimCell.dInternal, kSimCell.dEmf, 0.03) << when << " row " << r;
  };

  ASSERT_TRUE(p.ClickTool(Bar(), ID_ACQ_START));
  ASSERT_TRUE(WaitUntil([] { return theCollectManager.IsRunning(); }, 5000));
  ASSERT_TRUE(WaitUntil([&] { return rows() >= 20; }, 20000));
  raise(SIGUSR1);
  ASSERT_TRUE(WaitUntil([&] { return hand.GetDoneCount() == 1; }, 5000));
  EXPECT_FALSE(p.Simulated().IsPlugged());
  ASSERT_TRUE(WaitUntil([] { return !theCollectManager.IsRunning(); }, 20000));
  // Every row the collector sent before it went: none comes after.
  const int kept = rows();
  RunFor(800);
  EXPECT_EQ(rows(), kept);
  EXPECT_GE(kept, 20);
  EXPECT_EQ(voltage->GetDataItem()->GetCount(), kept);
  EXPECT_EQ(current->GetDataItem()->GetCount(), kept);
  consistent("before");
  const std::vector<double> times = ValuesOf(LiveTime());
  for (std::size_t r = 1; r < times.size(); ++r)
    EXPECT_NEAR(times[r] - times[r - 1], 1.0 / theCollectManager.GetCollectParam().dRate, 1e-6) << r;
  EXPECT_FALSE(theCollectManager.GetCollector().IsOpen());
  EXPECT_FALSE(p.ToolEnabled(Bar(), ID_ACQ_START));
  const std::vector<std::string> told = p.User().TakeShown();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "与采集器失去链接，已停止采集！");
  p.Picture("unplugged-zh");

  raise(SIGUSR2);
  ASSERT_TRUE(WaitUntil([&] { return hand.GetDoneCount() == 2; }, 5000));
  EXPECT_TRUE(p.Simulated().IsPlugged());
  ASSERT_TRUE(WaitUntil([] { return SensorsReady(2); }, 30000));
  EXPECT_TRUE(p.ToolEnabled(Bar(), ID_ACQ_START));
  Record(2000);
  EXPECT_GE(rows(), 10);
  consistent("after");
  EXPECT_TRUE(p.User().TakeShown().empty());
  std::fprintf(stderr, "hot-plug: %d rows kept at the unplug, %d in the recording after the plug\n", kept, rows());
}

}  // namespace simwalk
