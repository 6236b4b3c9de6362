// Every shipped template as a teacher uses it: the simulated collector
// plugged in with the template's sensors, moving as the lesson has them
// move, opened as the program opens it at start-up (its sensors found);
// the template opened from its root (both languages') as the program opens
// it; a recording started as the lesson starts it and run for a few seconds
// of collector time (stepped time). What it must have recorded comes from
// the lesson's physics and the simulated apparatus's numbers
// (sim/collector/SimSensors.h): rows in the template's own columns, or the
// special window's readings (the Geiger counter's minute, the double slit's
// scan, the spirometer's vital capacity), computed here as those windows
// compute them from the notices they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/AppStandIns.h"
#include "acquisition/CollectDispatch.h"
#include "acquisition/CollectManager.h"
#include "acquisition/NotifyPumpThread.h"
#include "acquisition/SampleTables.h"
#include "acquisition/Sensor.h"
#include "acquisition/handlers/Handler.h"
#include "app/DocumentFile.h"
#include "app/NewExperimentRules.h"
#include "app/ZubApp.h"
#include "base/MessageService.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataLock.h"
#include "data/DataManager.h"
#include "data/SensorCodes.h"
#include "drivers/common/CollectorDrivers.h"
#include "pages/special/SpecialRules.h"
#include "platform/afx/Clock.h"
#include "sim/collector/SimSensors.h"
#include "sim/collector/SimulateMode.h"
#include "tools/templates/TemplateBuilder.h"
#include "vantrel_shipped_dir.h"
#include "vantrel_source_dir.h"

namespace fs = std::filesystem;

namespace lessons {

constexpr double kPi = 3.14159265358979323846;

// What a lesson's recording left: the live group's time column and each
// sensor's column (list order) as the run ended, and what the special
// windows showed.
struct TRecorded {
  std::vector<double> times;
  std::vector<std::vector<double>> columns;
  double dAsked = 0;  // the recording's seconds the teacher waited for
  bool bEndedItself = false;
  // The collector's sampling of a channel at the recording's rate: its
  // period and the readings averaged into one value.
  double dSamplePeriod = 0;
  int nWindow = 1;
  // The special windows' readings.
  CGeigerTimeline geiger;
  int nScans = 0;
  std::array<BYTE, kScanSamples> scan{};
  std::string strCapacity;
};

// What a lesson needs: the collector's sensors (a VANTREL_SIMULATE value:
// the shapes that fit the lesson), how much of it the teacher records (the
// recording's seconds, a shorter span ends it first; for the Geiger
// counter the counter's seconds, for the double slit its scans) and what
// the recording must show.
struct TLesson {
  const char* key;
  const char* sensors;
  double dSeconds;
  std::function<void(const TRecorded&)> check;
};

// The rows lie on the apparatus's curve `want` (a period `period` long):
// at some moment s of it each row's value is, within `noise`, the mean of
// the readings averaged into it at s + its time. Where in the apparatus's
// cycle the recording began is not known (the stepped clock runs on while
// the test waits), so every moment of the cycle is tried, 0.02 s apart.
void ExpectOnCurve(const TRecorded& r, const std::vector<double>& column, const std::function<double(double)>& want,
                   double period, double noise) {
  ASSERT_EQ(column.size(), r.times.size());
  ASSERT_FALSE(column.empty());
  auto averaged = [&](double at) {
    double sum = 0;
    for (int k = 0; k < r.nWindow; ++k) sum += want(at - k * r.dSamplePeriod);
    return sum / r.nWindow;
  };
  double best = 1e300, bestAt = 0;
  for (double s = 0; s < period; s += 0.02) {
    double worst = 0;
    for (std::size_t i = 0; i < column.size() && worst < best; ++i)
      worst = std::max(worst, std::abs(column[i] - averaged(s + r.times[i])));
    if (worst < best) best = worst, bestAt = s;
  }
  EXPECT_LE(best, noise) << "closest at " << bestAt << " s of the apparatus's cycle";
}

// Rows a fixed rate apart from time zero: the span's rows when the span
// ended the recording, else at least those of the seconds waited for.
void ExpectFixedRateRows(const TRecorded& r, double rate, double span) {
  ASSERT_FALSE(r.times.empty());
  for (std::size_t i = 0; i < r.times.size(); ++i) EXPECT_NEAR(r.times[i], i / rate, 1e-6) << i;
  if (r.bEndedItself) {
    EXPECT_EQ(static_cast<int>(r.times.size()), static_cast<int>(std::lround(span * rate)) + 1);
  } else {
    EXPECT_GE(static_cast<int>(r.times.size()), static_cast<int>(std::floor(r.dAsked * rate)) + 1);
  }
}

// The dry cell with its rheostat (the EMF lesson's circuit): every row on
// the line U = E − I·r, the current from E/(R_max + r) to E/(R_min + r).
void ExpectCellRows(const TRecorded& r, double rate, double span) {
  ExpectFixedRateRows(r, rate, span);
  const TSimCell& c = kSimCell;
  const std::vector<double>& u = r.columns[0];
  const std::vector<double>& i = r.columns[1];
  ASSERT_EQ(u.size(), r.times.size());
  ASSERT_EQ(i.size(), r.times.size());
  for (std::size_t k = 0; k < u.size(); ++k) {
    EXPECT_NEAR(u[k] + i[k] * c.dInternal, c.dEmf, 0.03) << k;
    EXPECT_GE(i[k], c.dEmf / (c.dRMax + c.dInternal) - 0.01) << k;
    EXPECT_LE(i[k], c.dEmf / (c.dRMin + c.dInternal) + 0.01) << k;
  }
}

// The glider's time from its launch to `s` metres: s = v·t + a·t²/2.
double CartTime(double s) {
  const TSimCart& c = kSimCart;
  return (-c.dSpeed + std::sqrt(c.dSpeed * c.dSpeed + 2 * c.dAccel * s)) / c.dAccel;
}

// pH of the beaker while base drips into the acid: the acid left over
// (negative: base in excess) c(Va − Vb)/(Va + Vb), with water's own ions
// h − Kw/h = excess; each titration begun afresh.
double BeakerPh(double seconds) {
  const TSimTitration& t = kSimTitration;
  const double vb = t.dDrip * std::fmod(seconds, t.dPeriod);
  const double excess = t.dConcentration * (t.dAcidVolume - vb) / (t.dAcidVolume + vb);
  return -std::log10(excess / 2 + std::sqrt(excess * excess / 4 + 1e-14));
}

// The flask's pressure: p0 + Δp(1 − e^(−t/τ)) within each reaction.
double FlaskPressure(double seconds) {
  const TSimReaction& k = kSimReaction;
  return k.dStart + k.dRise * (1 - std::exp(-std::fmod(seconds, k.dPeriod) / k.dTime));
}

// The water's temperature: ambient until the solid goes in, then warmer by
// up to Δθ (rising with one time constant, cooling with another).
double WaterTemperature(double seconds) {
  const TSimDissolution& d = kSimDissolution;
  const double t = std::fmod(seconds, d.dPeriod) - d.dStart;
  if (t <= 0) return d.dAmbient;
  return d.dAmbient + d.dRise * (1 - std::exp(-t / d.dRiseTime)) * std::exp(-t / d.dCoolTime);
}

const std::vector<TLesson>& Lessons() {
  static const std::vector<TLesson> lessons = {
      // A cart pushed up the incline and rolling back: the position over
      // time a parabola of the track's deceleration between pushes.
      {"motion", "3", 6,
       [](const TRecorded& r) {
         ASSERT_FALSE(r.times.empty());
         // A row at each echo: the pings' period apart, give or take how
         // much longer the echo's path grew.
         const TSimEchoCart& k = kSimEchoCart;
         const double xMax = k.dStart + k.dSpeed * k.dSpeed / (2 * k.dDecel);
         // (Event times are whole microseconds.)
         const double echoSpread = 2 * (xMax - k.dStart) / 342.0 + 2e-6;
         for (std::size_t i = 0; i < r.times.size(); ++i)
           EXPECT_NEAR(r.times[i], i * k.dPingPeriod, echoSpread) << i;
         EXPECT_TRUE(r.bEndedItself);
         EXPECT_GE(r.times.back(), 5.0);
         EXPECT_LT(r.times.back(), 5.0 + k.dPingPeriod + echoSpread);
         const std::vector<double>& x = r.columns[0];
         ASSERT_EQ(x.size(), r.times.size());
         for (double v : x) {
           EXPECT_GE(v, k.dStart - 0.005);
           EXPECT_LE(v, xMax + 0.005);
         }
         // The longest stretch between two pushes (where the cart turns at
         // the bottom), fitted with x = a + b·t + c·t²: 2c is the
         // acceleration.
         std::vector<std::size_t> pushes{0};
         for (std::size_t i = 1; i + 1 < x.size(); ++i)
           if (x[i] < k.dStart + 0.01 && x[i] <= x[i - 1] && x[i] <= x[i + 1]) pushes.push_back(i);
         pushes.push_back(x.size() - 1);
         std::size_t from = 0, to = 0;
         for (std::size_t p = 1; p < pushes.size(); ++p)
           if (pushes[p] - pushes[p - 1] > to - from) from = pushes[p - 1], to = pushes[p];
         ASSERT_GE(to - from, 30u);
         double s[5] = {}, sy[3] = {};
         for (std::size_t i = from + 1; i < to; ++i) {
           const double t = r.times[i] - r.times[from];
           double tp = 1;
           for (int e = 0; e < 5; ++e, tp *= t) s[e] += tp;
           sy[0] += x[i], sy[1] += x[i] * t, sy[2] += x[i] * t * t;
         }
         // The normal equations by Cramer's rule.
         auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
           return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
         };
         const double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
         const double c2 = det(s[0], s[1], sy[0], s[1], s[2], sy[1], s[2], s[3], sy[2]) / d;
         EXPECT_NEAR(2 * c2, -k.dDecel, 0.02);
       }},
      // Two force sensors pulling on each other: equal and opposite in
      // every row, the hand's pull up to 4 N.
      {"action_reaction", "4,4", 4,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 50, 10);
         const std::vector<double>& f1 = r.columns[0];
         const std::vector<double>& f2 = r.columns[1];
         ASSERT_EQ(f1.size(), r.times.size());
         ASSERT_EQ(f2.size(), r.times.size());
         for (std::size_t i = 0; i < f1.size(); ++i) {
           EXPECT_NEAR(f1[i] + f2[i], 0.0, 0.06) << i;
           EXPECT_GE(f1[i], -0.05) << i;
           EXPECT_LE(f1[i], 4.05) << i;
         }
         // The pull 4 sin²(πt/3) N: within any 3 s it reaches its top.
         EXPECT_GT(*std::max_element(f1.begin(), f1.end()), 3.9);
       }},
      {"emf", "1,5", 4, [](const TRecorded& r) { ExpectCellRows(r, 10, 30); }},
      // The simulated collector has no capacitor circuit: the voltage and
      // current columns fill with the cell's readings.
      {"capacitor", "1,5", 3, [](const TRecorded& r) { ExpectCellRows(r, 50, 20); }},
      // The glider's 1.00 cm flag through the gate once a launch: a row a
      // pass, its blocking time the flag's width over the speed, the rows a
      // launch apart.
      {"photogate_speed", "2:cart", 4,
       [](const TRecorded& r) {
         const TSimCart& c = kSimCart;
         const double blocked = CartTime(c.dFirstGate + c.dFlagWidth) - CartTime(c.dFirstGate);
         ASSERT_GE(r.times.size(), 3u);
         const std::vector<double>& dt = r.columns[0];
         ASSERT_EQ(dt.size(), r.times.size());
         for (std::size_t i = 0; i < dt.size(); ++i) {
           EXPECT_NEAR(dt[i], blocked, 2e-4) << i;
           EXPECT_NEAR(r.times[i], i * c.dPeriod, 1e-4) << i;
           // v = d/Δt: the glider's mean speed across the flag.
           const double v = c.dFlagWidth / dt[i];
           EXPECT_GT(v, c.dSpeed + c.dAccel * CartTime(c.dFirstGate) - 0.001) << i;
           EXPECT_LT(v, c.dSpeed + c.dAccel * CartTime(c.dFirstGate + c.dFlagWidth) + 0.001) << i;
         }
       }},
      // A 256 Hz tuning fork for the template's one second: the waveform's
      // amplitude and 256 periods.
      {"sound", "9", 2,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 5000, 1);
         EXPECT_TRUE(r.bEndedItself);
         const std::vector<double>& w = r.columns[0];
         ASSERT_EQ(w.size(), r.times.size());
         EXPECT_NEAR(*std::max_element(w.begin(), w.end()), 1.0, 0.02);
         EXPECT_NEAR(*std::min_element(w.begin(), w.end()), -1.0, 0.02);
         int rises = 0;
         for (std::size_t i = 1; i < w.size(); ++i) rises += w[i - 1] < 0 && w[i] >= 0;
         EXPECT_NEAR(rises, 256, 1);
       }},
      // The laser's fringes in a scan: the central bright one in the middle
      // of the 512 samples, the first dark ones λL/2d either side of it,
      // the next bright ones λL/d out, lower under the single slit's
      // envelope; each level 8 plus 230 times the intensity.
      {"double_slit", "10", 3,
       [](const TRecorded& r) {
         const TSimDoubleSlit& k = kSimDoubleSlit;
         ASSERT_GE(r.nScans, 3);
         const double fringe = k.dWavelength * k.dScreen / k.dSlitSpacing;  // mm
         auto level = [&](double x) {
           const double beta = kPi * k.dSlitSpacing * x / (k.dWavelength * k.dScreen);
           const double alpha = kPi * k.dSlitWidth * x / (k.dWavelength * k.dScreen);
           const double single = alpha == 0 ? 1.0 : std::pow(std::sin(alpha) / alpha, 2);
           return k.nBackground + k.nPeak * std::pow(std::cos(beta), 2) * single;
         };
         auto sample = [](double x) { return static_cast<int>(std::lround((x + 3.2) / 0.0125)); };
         for (double x : {0.0, fringe / 2, -fringe / 2, fringe, -fringe})
           EXPECT_NEAR(r.scan[sample(x)], level(x), k.nNoise + 1) << x << " mm";
         const auto top = std::max_element(r.scan.begin(), r.scan.end()) - r.scan.begin();
         EXPECT_NEAR(static_cast<double>(top), sample(0.0), 3);
       }},
      // A school source near the counter: 480 pulses a minute on average;
      // the minute's bar holds a Poisson count of that mean.
      {"radioactivity", "16:source", 61.5,
       [](const TRecorded& r) {
         ASSERT_GE(r.geiger.GetMinutes(), 1);
         const double mean = kSimGeiger.dSourcePerMinute;
         EXPECT_NEAR(r.geiger.GetHistory()[8], mean, 5 * std::sqrt(mean));
         EXPECT_EQ(r.geiger.GetTotal(), r.geiger.GetHistory()[8]);
       }},
      {"titration", "6", 5,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 1, 300);
         ExpectOnCurve(r, r.columns[0], BeakerPh, kSimTitration.dPeriod, 0.02);
       }},
      {"dissolution_heat", "19", 5,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 1, 180);
         ExpectOnCurve(r, r.columns[0], WaterTemperature, kSimDissolution.dPeriod, 0.1);
       }},
      {"reaction_pressure", "7", 5,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 2, 120);
         ExpectOnCurve(r, r.columns[0], FlaskPressure, kSimReaction.dPeriod, 0.15);
       }},
      // Salt water's conductivity, steady at 150 μS/cm.
      {"conductivity", "18", 5,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 1, 120);
         for (double ec : r.columns[0]) EXPECT_NEAR(ec, 150, 3);
       }},
      // The plant in the lit box: the carbon dioxide falls from the level
      // the sensor shows once it has found its zero (450 ppm), never by
      // more than the box's 120 ppm, the oxygen rises from 20.9 % by at most
      // 1 %.
      {"photosynthesis", "21,17", 5,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 1, 600);
         for (double co2 : r.columns[0]) {
           EXPECT_LE(co2, 451);
           EXPECT_GE(co2, 450 - kSimPlant.dCo2Fall - 1);
         }
         for (double o2 : r.columns[1]) {
           EXPECT_GE(o2, kSimPlant.dO2Start - 0.1);
           EXPECT_LE(o2, kSimPlant.dO2Start + kSimPlant.dO2Rise + 0.1);
         }
       }},
      // A heart at 75 beats a minute: once two beats have been seen, a
      // rate of 60 s over the mean interval, each interval to within a
      // reading; the first may start anywhere in a beat's rest, so it is
      // shorter and the rate higher, never above what the handler takes.
      {"heart_rate", "25", 8,
       [](const TRecorded& r) {
         ExpectFixedRateRows(r, 1, 300);
         const std::vector<double>& hr = r.columns[0];
         const double beat = 60 / kSimHeart.dRatePerMinute;
         const double lowest = std::floor(60 / (beat + r.dSamplePeriod));
         int rated = 0;
         for (std::size_t i = 0; i < hr.size(); ++i) {
           if (hr[i] == 0.0) {
             EXPECT_EQ(rated, 0) << i;
             continue;
           }
           ++rated;
           EXPECT_GE(hr[i], lowest) << i;
           EXPECT_LE(hr[i], 150) << i;
         }
         EXPECT_GE(rated, static_cast<int>(hr.size()) - 3);
       }},
      // One breath blown out: its volume peak·rise/2 + peak·(length −
      // rise)/3, less what passed before the recording began (ten readings
      // over the threshold while the flow rises evenly: peak/rise·t²/2).
      {"lung_capacity", "56", 16,
       [](const TRecorded& r) {
         EXPECT_TRUE(r.bEndedItself);
         ASSERT_GE(r.times.size(), 2u);
         const TSimBreath& b = kSimBreath;
         const double before = b.dPeak / b.dRise * std::pow(10 * r.dSamplePeriod, 2) / 2;
         const double volume = b.dPeak * b.dRise / 2 + b.dPeak * (b.dLength - b.dRise) / 3;
         EXPECT_NEAR(std::atof(r.strCapacity.c_str()), volume - before, 0.03) << r.strCapacity;
         EXPECT_NEAR(*std::max_element(r.columns[0].begin(), r.columns[0].end()), b.dPeak, 0.05);
       }},
  };
  return lessons;
}

const TLesson* LessonOf(const std::string& key) {
  for (const TLesson& l : Lessons())
    if (key == l.key) return &l;
  return nullptr;
}

CCollectKavo& K() { return theCollectManager.GetCollector(); }

// The GUI thread's notices, and the special page's window as it takes the
// bytes: the Geiger counter's timeline, the double slit's scan. The
// timeline's clock is the counter's own, a report every 0.1 s: the
// window's clock (the host's) is the same in the classroom, but the
// stepped clock runs ahead of the stream.
class CLessonReceiver : public CCollectNotifyReceiver, public ISpecDataReceiver {
 public:
  LRESULT OnCollectNotify(WPARAM wParam, LPARAM lParam) override {
    return DispatchCollectNotify(wParam, lParam, this);
  }
  void OnRecvSpecData(int count, const BYTE* bytes) override {
    std::lock_guard<std::mutex> guard(lock);
    if (type == SENSOR_GEIGER) {
      ++reports;
      geiger.OnData(count, bytes, ReportMs());
    }
    if (type == SENSOR_LIGHT_DISTRIBUTION && StoreScanPacket(count, bytes) == SCAN_COMPLETE) {
      ++scans;
      std::copy(GetDoubleSlitState().scan, GetDoubleSlitState().scan + kScanSamples, scan.begin());
    }
  }
  // The special window of the experiment's sensor opened now.
  void OpenWindow(int sensorType) {
    std::lock_guard<std::mutex> guard(lock);
    type = sensorType;
    reports = 0;
    geiger.Restart(0);
    scans = 0;
  }
  ULONGLONG ReportMs() const {
    return static_cast<ULONGLONG>(std::llround(reports * kSimGeiger.dReportPeriod * 1000));
  }

  std::mutex lock;
  int type = 0;
  int reports = 0;
  CGeigerTimeline geiger;
  int scans = 0;
  std::array<BYTE, kScanSamples> scan{};
};

// The document as the program's takes a recording's start: the rows of
// the last one go (in manual mode the program asks; no template has it).
class CLessonDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
  void OnStartCollect() override {
    if (theCollectManager.GetMode() != SAMPLING_MANUAL) theDataManager.GetLiveGroup()->ClearRecordedData();
  }
};

struct TLessonCase {
  std::string key;
  bool english;
};

class ShippedTemplateLessons : public testing::TestWithParam<TLessonCase> {
 protected:
  static void SetUpTestSuite() { RegisterTemplateWindowClasses(); }
  void SetUp() override {
    const bool english = GetParam().english;
    ClockUseStepped(1'000'000);
    RegisterCollectorDrivers();
    std::string error;
    ASSERT_TRUE(StartTemplateModel(SensorFile(english), &error)) << error;
    ASSERT_TRUE(UseTemplateStrings(english, std::string(VANTREL_SOURCE_DIR) + "/resources/strings", &error))
        << error;
    SetInterfaceEnglish(english);
    // The program's main window and document.
    theApp.SetActiveDocument(&m_document);
    theApp.SetMainFrame(&m_frame);
    // As the program starts: an empty experiment, in which the collector's
    // sensors are identified.
    CDocumentFile::NewContents();
    theCollectManager.m_bAutoIdentify = TRUE;
    m_pump = std::make_unique<CNotifyPumpThread>(GetCollectNotifyBridge(), &m_receiver);
  }
  void TearDown() override {
    if (m_pump) {
      Gui([this] {
        if (K().IsOpen()) K().Close();
        CDocumentFile::EmptyContents(m_pages);
      });
    }
    K().JoinStoppedWorkers(TRUE);
    m_pump.reset();
    if (m_rig) m_rig->Unplug();
    m_rig.reset();
    theApp.SetMainFrame(nullptr);
    theApp.SetActiveDocument(nullptr);
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    StopTemplateModel();
    ClockUseWall();
  }

  static std::string SensorFile(bool english) {
    return std::string(VANTREL_SOURCE_DIR) + (english ? "/resource/settings/sensors_en.kcfg"
                                                      : "/resource/settings/sensors.kcfg");
  }
  static fs::path TemplatePath(const TExperimentTemplate& spec, bool english) {
    const fs::path root = TemplateRootPath(VANTREL_SHIPPED_DIR, english ? TRUE : FALSE);
    const std::vector<std::string> labTypes = ReadLabTypeTabs((root / kLabTypeListFile).string(), "").names;
    return root / labTypes.at(static_cast<std::size_t>(spec.nLabType)) / (TemplateFileStem(spec, english) + ".kavo");
  }

  void Gui(const std::function<void()>& fn) { m_pump->RunOnThread(fn); }
  // Waits in real time, the stepped clock running on, until `pred` holds
  // on the GUI thread.
  bool WaitFor(const std::function<bool()>& pred, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto holds = [&] {
      bool r = false;
      Gui([&] { r = pred(); });
      return r;
    };
    while (std::chrono::steady_clock::now() < end) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return holds();
  }
  // Every listed sensor on its channel, the worker streaming with nothing
  // left to configure.
  static bool Ready(std::size_t sensors) {
    if (theCollectManager.GetSensorCount() != static_cast<int>(sensors)) return false;
    for (CSensor* s : theCollectManager.GetSensors())
      if (s->GetChannel() > 3) return false;
    return K().GetWorkerState() == CCollectKavo::WS_COLLECTING && K().GetPendingMask() == 0;
  }

  CLessonDocument m_document;
  standin::CMainFrame m_frame;
  CScriptedMessages m_messages;
  CMessageServiceScope m_messageScope{&m_messages};
  CLessonReceiver m_receiver;
  std::unique_ptr<CNotifyPumpThread> m_pump;
  std::unique_ptr<CSimCollectorRig> m_rig;
  CDocumentFile m_file;
  CTemplatePages m_pages;
};

const TExperimentTemplate* TemplateOf(const std::string& key) {
  for (const TExperimentTemplate& spec : TemplateCatalog())
    if (key == spec.key) return &spec;
  return nullptr;
}

TEST(ShippedTemplateLessonList, EveryTemplateHasItsLessonWithItsSensors) {
  for (const TExperimentTemplate& spec : TemplateCatalog()) {
    SCOPED_TRACE(spec.key);
    const TLesson* lesson = LessonOf(spec.key);
    ASSERT_NE(lesson, nullptr);
    TSimulateSpec sim;
    ASSERT_TRUE(ParseSimulateSpec(lesson->sensors, &sim));
    for (std::size_t ch = 0; ch < 4; ++ch)
      EXPECT_EQ(sim.types[ch], ch < spec.sensors.size() ? spec.sensors[ch] : 0) << ch;
  }
}

TEST_P(ShippedTemplateLessons, RecordsWhatTheLessonNeeds) {
  const bool english = GetParam().english;
  const TExperimentTemplate* spec = TemplateOf(GetParam().key);
  const TLesson* lesson = LessonOf(GetParam().key);
  ASSERT_NE(spec, nullptr);
  ASSERT_NE(lesson, nullptr);

  // The collector plugged in with the lesson's apparatus and opened; its
  // sensors found as at the program's start.
  TSimulateSpec sim;
  ASSERT_TRUE(ParseSimulateSpec(lesson->sensors, &sim));
  // The apparatus's times count from here (the breath's cycle, say).
  const ULONGLONG pluggedUs = ClockNowUs();
  m_rig = StartSimulatedCollector(sim, pluggedUs);
  ASSERT_TRUE(m_rig);
  BOOL opened = FALSE;
  Gui([&] { opened = K().FindAndOpen(); });
  ASSERT_TRUE(opened);
  ASSERT_TRUE(WaitFor([&] { return Ready(spec->sensors.size()); })) << theCollectManager.GetSensorCount();

  // The template opened as the program opens it (its root, its language).
  const fs::path path = TemplatePath(*spec, english);
  TDocFileResult result;
  Gui([&] { result = m_file.OpenFile(path.string(), m_pages); });
  ASSERT_TRUE(result.bOk) << path << ": " << result.GetMessage();
  ASSERT_TRUE(WaitFor([&] { return Ready(spec->sensors.size()); }));
  for (std::size_t i = 0; i < spec->sensors.size(); ++i)
    ASSERT_EQ(theCollectManager.GetSensorAt(static_cast<int>(i))->GetType(), spec->sensors[i]) << i;
  const int type = spec->sensors[0];
  if (spec->mode == ETemplateMode::kSpecial) m_receiver.OpenWindow(type);

  TRecorded r;
  r.dAsked = lesson->dSeconds;
  {
    const int row = FindRateRow(theCollectManager.GetCollectParam().dRate);
    ASSERT_GE(row, 0);
    r.dSamplePeriod = 1.0 / GetRateRow(row).nBaseRate;
    r.nWindow = std::max(GetRateRow(row).nWindow, 1);
  }
  // What the test waits for is the recording's own time (the stream the
  // handler has seen), never the stepped clock, which runs ahead of the
  // stream while the worker catches up; the clock only ends a wait for a
  // recording that never comes.
  const ULONGLONG giveUpUs = ClockNowUs() + 600'000'000ULL;
  const bool recording = type != SENSOR_GEIGER && type != SENSOR_LIGHT_DISTRIBUTION;
  if (recording) {
    // The teacher starts once the meters show every sensor: those that
    // report in packets (a packet a second) show nothing until the first
    // comes after the template opened.
    ASSERT_TRUE(WaitFor([&] {
      for (CSensor* s : theCollectManager.GetSensors())
        if (s->GetInterfaceClass() == SENSOR_CLASS_EXTENDED && s->GetDataItem()->ReadCurrentValue() == MISSING_VALUE)
          return false;
      return true;
    }));
    BOOL started = FALSE;
    Gui([&] {
      started = theCollectManager.StartCollect();
      // The spirometer's start button identifies the sensors again.
      if (type == SENSOR_SPIROMETER) theCollectManager.SetAutoIdentify(TRUE);
    });
    ASSERT_TRUE(started);
    if (type == SENSOR_SPIROMETER) {
      // Whatever breath came first (the recording may have begun in the
      // middle of one), and the test again once that one has ended, as a
      // student starts again when the window says the test is done and
      // blows once the test has started: the start comes while the
      // apparatus rests between two breaths, so the next breath is a whole
      // one. The stepped clock runs on while the test waits (as fast as
      // the worker reads), so "at once" may be anywhere in the breath's
      // cycle: the clock is held while the test looks where the breath is
      // and starts, and the start is given only with a second of rest
      // either side, far more than the worker's next read (at most 0.1 s
      // of collector time on) takes to apply it.
      const TSimBreath& b = kSimBreath;
      constexpr double kRestMargin = 1.0;  // s
      auto resting = [&] {
        const double seconds = static_cast<double>(ClockNowUs() - pluggedUs) * 1e-6;
        const double sinceBreath = std::fmod(seconds - b.dStart + b.dPeriod, b.dPeriod);
        return sinceBreath >= b.dLength + kRestMargin && sinceBreath <= b.dPeriod - kRestMargin;
      };
      ASSERT_TRUE(WaitFor([&] {
        if (theCollectManager.IsRunning()) return false;
        ClockSetAutoAdvance(false);
        const bool rest = resting();
        if (rest) started = theCollectManager.StartCollect();
        ClockSetAutoAdvance(true);
        return rest;
      }));
      ASSERT_TRUE(started);
    }
    auto recorded = [&] {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
      const int rows = time != nullptr ? time->GetCount() : 0;
      return rows > 0 ? time->GetValue(rows - 1) : -1.0;
    };
    ASSERT_TRUE(WaitFor([&] {
      return !theCollectManager.IsRunning() || recorded() >= lesson->dSeconds || ClockNowUs() >= giveUpUs;
    }));
    Gui([&] {
      r.bEndedItself = !theCollectManager.IsRunning();
      if (!r.bEndedItself) theCollectManager.StopCollect(0);
    });
    // The rows handed to the GUI thread are all in.
    CHandler* handler = theCollectManager.GetHandler();
    ASSERT_NE(handler, nullptr);
    WaitFor([&] {
      std::lock_guard<CCriticalSection> lock(theDataLock);
      CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
      return time != nullptr && time->GetCount() >= handler->GetRowCount();
    }, 10);
  } else {
    // The window's readings: the Geiger counter's seconds (a report every
    // 0.1 s), the double slit's scans.
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> guard(m_receiver.lock);
      const double seen = type == SENSOR_GEIGER ? m_receiver.ReportMs() * 1e-3 : m_receiver.scans;
      return seen >= lesson->dSeconds || ClockNowUs() >= giveUpUs;
    }, 120));
  }

  Gui([&] {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
    ASSERT_NE(time, nullptr);
    for (int i = 0; i < time->GetCount(); ++i) r.times.push_back(time->GetValue(i));
    for (CSensor* s : theCollectManager.GetSensors()) {
      std::vector<double> values;
      CDataItem* column = s->GetDataItem();
      for (int i = 0; column != nullptr && i < column->GetCount(); ++i) values.push_back(column->GetValue(i));
      r.columns.push_back(values);
    }
    if (type == SENSOR_SPIROMETER)
      r.strCapacity = SpirometerCapacityText(time, FindSpirometerColumn(theDataManager.GetLiveGroup()),
                                             time->GetCount());
  });
  {
    std::lock_guard<std::mutex> guard(m_receiver.lock);
    r.geiger = m_receiver.geiger;
    r.nScans = m_receiver.scans;
    r.scan = m_receiver.scan;
  }
  // Nothing went wrong that the teacher was told of.
  for (const CScriptedMessages::Shown& shown : m_messages.GetShown()) ADD_FAILURE() << "shown: " << shown.text;

  std::string rows;
  for (std::size_t i = 0; i < r.times.size() && i < 8; ++i) {
    rows += std::to_string(r.times[i]);
    for (const std::vector<double>& c : r.columns) rows += " " + (i < c.size() ? std::to_string(c[i]) : "-");
    rows += "; ";
  }
  SCOPED_TRACE(std::to_string(r.times.size()) + " rows: " + rows);
  if (recording) {
    // Rows in the template's own columns, each as long as the time column.
    ASSERT_GT(r.times.size(), 0u);
    for (std::size_t i = 0; i < r.columns.size(); ++i) EXPECT_EQ(r.columns[i].size(), r.times.size()) << i;
  }
  lesson->check(r);
}

std::vector<TLessonCase> AllCases() {
  std::vector<TLessonCase> cases;
  for (bool english : {false, true})
    for (const TExperimentTemplate& spec : TemplateCatalog()) cases.push_back({spec.key, english});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Templates, ShippedTemplateLessons, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<TLessonCase>& info) {
                           return info.param.key + (info.param.english ? "_en" : "_zh");
                         });

}  // namespace lessons
