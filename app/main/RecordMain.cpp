// vantrel_record: records a few seconds from the simulated collector
// without windows and prints the rows, for trying the acquisition road
// without hardware. VANTREL_SIMULATE chooses the sensors (unset: "1", a
// voltage and a temperature sensor). The program starts its window-free
// foundation the way the window program does (locale, classes, log,
// sensor-type table, acquisition controller).
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/main/SimulateRun.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "platform/afx/TextCodec.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr,
                 "usage: %s\n"
                 "  records three seconds from the simulated collector and prints the rows;\n"
                 "  VANTREL_SIMULATE=<sensor type codes, CH1 first> chooses the sensors\n",
                 argv[0]);
    return 2;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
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
  return RunSimulation(simulate != nullptr && simulate[0] != '\0' ? simulate : "1", 3.0);
}
