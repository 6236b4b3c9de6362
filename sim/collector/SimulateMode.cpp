#include "sim/collector/SimulateMode.h"

#include <cctype>

BOOL ParseSimulateSpec(const std::string& value, BYTE types[4]) {
  for (int i = 0; i < 4; ++i) types[i] = 0;
  if (value.empty() || value == "1") {
    types[0] = 1;
    types[1] = 19;
    return TRUE;
  }
  int channel = 0;
  int code = -1;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const char c = i < value.size() ? value[i] : ',';
    if (c == ' ') continue;
    if (c == ',') {
      if (code < 0 || channel >= 4) return FALSE;
      types[channel++] = static_cast<BYTE>(code);
      code = -1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      code = (code < 0 ? 0 : code) * 10 + (c - '0');
      if (code > 255) return FALSE;
    } else {
      return FALSE;
    }
  }
  return TRUE;
}

std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const std::string& value) {
  BYTE types[4];
  if (!ParseSimulateSpec(value, types)) return nullptr;
  auto rig = std::make_unique<CSimCollectorRig>(CSimCollectorRig::Plug("simulated-collector"));
  for (int ch = 0; ch < 4; ++ch) {
    rig->collector->PlugSensor(ch, types[ch]);
    if (types[ch]) rig->collector->SetSignal(ch, CSimSignal::MakeSine(2048, 1200 - 200 * ch, 0.5));
  }
  return rig;
}
