#include "sim/collector/SimulateMode.h"

#include <cctype>

#include "platform/afx/Clock.h"

namespace {

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string ShapeList(const std::vector<std::string>& shapes) {
  std::string list;
  for (const std::string& s : shapes) list += (list.empty() ? "" : ", ") + s;
  return list;
}

}  // namespace

BOOL ParseSimulateSpec(const std::string& value, TSimulateSpec* spec, std::string* error) {
  TSimulateSpec parsed;
  const std::string text = WithoutBlanks(value);
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return FALSE;
  };
  const std::string noList = "\"" + value + "\" is not a list of sensor type codes";
  if (text.empty() || text == "1") {
    parsed.types = {1, 19, 0, 0};
  } else {
    std::size_t at = 0;
    for (int channel = 0;; ++channel) {
      const std::size_t comma = text.find(',', at);
      const std::string entry = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (channel >= 4 || entry.empty()) return fail(noList);
      const std::size_t colon = entry.find(':');
      const std::string code = entry.substr(0, colon);
      if (code.empty() || code.size() > 3) return fail(noList);
      for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return fail(noList);
      const int type = std::stoi(code);
      if (type > 255) return fail(noList);
      parsed.types[channel] = static_cast<BYTE>(type);
      if (colon != std::string::npos) {
        const std::string shape = entry.substr(colon + 1);
        const std::vector<std::string> shapes = SimShapesOf(static_cast<BYTE>(type));
        bool known = false;
        for (const std::string& s : shapes) known = known || s == shape;
        if (!known) {
          if (shapes.empty()) return fail("\"" + entry + "\": sensor type " + code + " has no shapes to choose");
          return fail("\"" + entry + "\": sensor type " + code + " has no shape \"" + shape + "\" (" +
                      ShapeList(shapes) + ")");
        }
        parsed.shapes[channel] = shape;
      }
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  if (spec != nullptr) *spec = parsed;
  return TRUE;
}

BOOL ParseSimulateSpec(const std::string& value, BYTE types[4]) {
  TSimulateSpec spec;
  for (int i = 0; i < 4; ++i) types[i] = 0;
  if (!ParseSimulateSpec(value, &spec)) return FALSE;
  for (int i = 0; i < 4; ++i) types[i] = spec.types[i];
  return TRUE;
}

std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs) {
  if (startUs == 0) startUs = ClockNowUs();
  const std::array<std::shared_ptr<CSimSource>, 4> sources = MakeSimSources(spec);
  auto rig = std::make_unique<CSimCollectorRig>(CSimCollectorRig::Plug("simulated-collector"));
  for (int ch = 0; ch < 4; ++ch) {
    rig->collector->PlugSensor(ch, spec.types[ch]);
    if (sources[ch]) rig->collector->SetSource(ch, sources[ch], startUs);
  }
  return rig;
}

std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const std::string& value) {
  TSimulateSpec spec;
  if (!ParseSimulateSpec(value, &spec)) return nullptr;
  return StartSimulatedCollector(spec);
}

CSimulatedCollector::CSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs)
    : m_spec(spec), m_startUs(startUs) {}

CSimulatedCollector::~CSimulatedCollector() { Unplug(); }

std::unique_ptr<CSimulatedCollector> CSimulatedCollector::Start(const std::string& value, std::string* error) {
  TSimulateSpec spec;
  if (!ParseSimulateSpec(value, &spec, error)) return nullptr;
  std::unique_ptr<CSimulatedCollector> simulated(new CSimulatedCollector(spec, ClockNowUs()));
  simulated->Plug();
  return simulated;
}

void CSimulatedCollector::Unplug() {
  std::unique_ptr<CSimCollectorRig> rig;
  {
    std::lock_guard<std::mutex> l(m_lock);
    rig = std::move(m_rig);
  }
  if (rig) rig->Unplug();
}

void CSimulatedCollector::Plug() {
  std::lock_guard<std::mutex> l(m_lock);
  if (!m_rig) m_rig = StartSimulatedCollector(m_spec, m_startUs);
}

bool CSimulatedCollector::IsPlugged() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_rig != nullptr;
}
