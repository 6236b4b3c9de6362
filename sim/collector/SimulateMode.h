// The program's simulation mode: with the environment variable
// VANTREL_SIMULATE set, a simulated collector is plugged into the simulated
// bus in place of real hardware, running in wall-clock time.
#pragma once
#include <memory>
#include <string>

#include "sim/collector/SimCollector.h"

// The sensor type codes of CH1 to CH4 that a VANTREL_SIMULATE value asks
// for: "1" (or empty) gives the default set, a voltage sensor (1) on CH1 and
// a temperature sensor (19) on CH2; otherwise up to four codes separated by
// commas ("1,0,19" puts nothing on CH2). FALSE for a value that is not such
// a list.
BOOL ParseSimulateSpec(const std::string& value, BYTE types[4]);

// Plugs a simulated collector with those sensors (a slow sine on each
// plugged channel); null when the value cannot be read.
std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const std::string& value);
