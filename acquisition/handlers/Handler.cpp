#include "acquisition/handlers/Handler.h"

#include <atomic>

#include "acquisition/Sensor.h"
#include "data/SensorCodes.h"

namespace {

std::atomic<HandlerFactory> g_factory{nullptr};

}  // namespace

const char* GetHandlerModeName(int kind) {
  switch (kind) {
    case HANDLER_MODE_NONE: return "HANDLER_MODE_NONE";
    case HANDLER_MODE_SPECIALVIEW: return "HANDLER_MODE_SPECIALVIEW";
    case HANDLER_MODE_GDMTRIGGER: return "HANDLER_MODE_GDMTRIGGER";
    case HANDLER_MODE_GDMCONTROL: return "HANDLER_MODE_GDMCONTROL";
    case HANDLER_MODE_GDMMANUAL: return "HANDLER_MODE_GDMMANUAL";
    case HANDLER_MODE_BASEWY: return "HANDLER_MODE_BASEWY";
    case HANDLER_MODE_NORMALSPEED: return "HANDLER_MODE_NORMALSPEED";
    case HANDLER_MODE_HIGHSPEED: return "HANDLER_MODE_HIGHSPEED";
    default: return "HANDLER_MODE_UNKNOW";
  }
}

int ChooseHandlerKind(int mode, int subMode, const CSensorList& sensors, double rate) {
  switch (mode) {
    case 0:
      if (CountSensorsOfClass(sensors, SENSOR_CLASS_ECHO) > 0) return HANDLER_MODE_BASEWY;
      // Above the 12500 of one analog channel at the fastest real-time row:
      // anything faster or wider is collected into the collector's buffer.
      return CountSensorsOfClass(sensors, SENSOR_CLASS_ANALOG) * rate > 12600.0
                 ? HANDLER_MODE_HIGHSPEED
                 : HANDLER_MODE_NORMALSPEED;
    case 1:
    case 2:
      return CountSensorsOfClass(sensors, SENSOR_CLASS_ECHO) > 0 ? HANDLER_MODE_BASEWY
                                                                  : HANDLER_MODE_NORMALSPEED;
    case 3:
      switch (subMode) {
        case 0:
        case 3: return HANDLER_MODE_GDMTRIGGER;
        case 1: return HANDLER_MODE_GDMCONTROL;
        case 2: return HANDLER_MODE_GDMMANUAL;
        default: return HANDLER_MODE_NORMALSPEED;
      }
    case 4: return HANDLER_MODE_SPECIALVIEW;
    default: return HANDLER_MODE_NORMALSPEED;
  }
}

CHandler* CreateHandler(int kind) {
  if (kind == HANDLER_MODE_NONE) return nullptr;
  if (HandlerFactory f = g_factory.load()) return f(kind);
  return nullptr;
}

HandlerFactory SetHandlerFactory(HandlerFactory factory) { return g_factory.exchange(factory); }
