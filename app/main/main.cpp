// Until the main window exists the program starts its window-free
// foundation the way start-up will (locale, classes, log, sensor-type table)
// and says what it can do so far.
#include <clocale>
#include <cstdio>
#include <string>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/base/StringIds.h"
#include "app/base/StringTable.h"
#include "app/base/Syslog.h"
#include "platform/afx/TextCodec.h"

int main(int argc, char** argv) {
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
    std::printf("%s\n", LoadStr(IDS_SENSOR_FILE_MISSING).c_str());
    return 1;
  }
  std::printf("sensor types loaded: %d\n", theSensorInfoTable.GetSize());
  // The controller's start-up: the fixed-frequency mode and its handler.
  theCollectManager.Initialize();
  std::printf(
      "This build holds the window-free foundation: the archive format, data\n"
      "columns, groups and formula columns, curve fits, the sensor-type table\n"
      "with sensors and sampling rules, and the chart control.\n"
      "The main window arrives with the application shell; vantrel_record\n"
      "records from the simulated collector meanwhile.\n");
  return 0;
}
