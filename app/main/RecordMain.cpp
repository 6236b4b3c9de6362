// vantrel_record: records a few seconds from the simulated collector
// without windows and prints the rows, for trying the acquisition road
// without hardware. VANTREL_SIMULATE chooses the sensors (unset: "1", a
// voltage and a temperature sensor); --rate and --seconds the rate (one of
// the sampling-rate table, so that a high-speed rate can be tried) and the
// span. The program starts its window-free foundation the way the window
// program does (locale, classes, log, sensor-type table, acquisition
// controller).
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/main/SimulateRun.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "platform/afx/TextCodec.h"

namespace {

// The longest span asked for: the sampling table's longest time.
constexpr double kMaxSeconds = 7200.0;

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--rate <points per second>] [--seconds <seconds>]\n"
               "  records from the simulated collector and prints the rows: three seconds\n"
               "  at the rate the automatic setup chooses for the sensors, unless told;\n"
               "  --rate takes a rate of the sampling-rate table (for example 12500 or\n"
               "  25000: above 12600 points per second over all channels the recording\n"
               "  is collected in the collector's buffer);\n"
               "  VANTREL_SIMULATE=<sensor type codes, CH1 first> chooses the sensors\n",
               program);
  return 2;
}

// The whole text is a finite number above 0.
bool ParsePositive(const char* text, double* value) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v <= 0.0) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  double rate = 0.0;
  double seconds = 3.0;
  for (int i = 1; i < argc; ++i) {
    const bool isRate = std::strcmp(argv[i], "--rate") == 0;
    const bool isSeconds = std::strcmp(argv[i], "--seconds") == 0;
    if ((!isRate && !isSeconds) || i + 1 >= argc) return Usage(argv[0]);
    const char* text = argv[++i];
    double v = 0.0;
    if (!ParsePositive(text, &v) || (isRate && FindRateRow(v) < 0) ||
        (isSeconds && v > kMaxSeconds)) {
      std::fprintf(stderr, "%s: \"%s\" is not %s\n", argv[i - 1], text,
                   isRate ? "a rate of the sampling-rate table"
                          : "a span of seconds above 0 and up to 7200");
      return 2;
    }
    (isRate ? rate : seconds) = v;
  }
  RegisterSerialClasses();
  theSyslog.Open();
  // A text that the Chinese code page cannot hold is written as "?"; the
  // log keeps what was lost.
  SetTextLossHandler([](const std::string& text) {
    theSyslog.WriteLog(1, TRUE, "%s\n", ("文本含有无法保存的字符: " + text).c_str());
  });

  std::printf("Vantrel 4.1.0.2\n");
  std::printf("log file: %s\n", theSyslog.GetPath().c_str());
  if (!theSensorInfoTable.Load()) {
    std::fprintf(stderr, "%s\n", theSensorInfoTable.GetLoadFailureText().c_str());
    return 1;
  }
  std::printf("sensor types loaded: %d\n", theSensorInfoTable.GetSize());
  std::fflush(stdout);
  // The controller's start-up: the fixed-frequency mode and its handler.
  theCollectManager.Initialize();
  const char* simulate = std::getenv("VANTREL_SIMULATE");
  return RunSimulation(simulate != nullptr && simulate[0] != '\0' ? simulate : "1", seconds,
                       stdout, stderr, rate);
}
