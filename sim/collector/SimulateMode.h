// The program's simulation mode: with the environment variable
// VANTREL_SIMULATE set, a simulated collector is plugged into the simulated
// bus in place of real hardware, running in wall-clock time, each sensor
// with a signal of its own kind (sim/collector/SimSensors.h).
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/collector/SimCollector.h"
#include "sim/collector/SimSensors.h"

// The sensor type codes of CH1 to CH4 that a VANTREL_SIMULATE value asks
// for: "1" (or empty) gives the default set, a voltage sensor (1) on CH1 and
// a temperature sensor (19) on CH2; otherwise up to four codes separated by
// commas ("1,0,19" puts nothing on CH2), each optionally followed by a
// colon and one of the shapes its type offers ("2:pendulum", "16:source").
// FALSE for a value that is not such a list, with what is wrong in `error`
// when given.
BOOL ParseSimulateSpec(const std::string& value, TSimulateSpec* spec, std::string* error = nullptr);
BOOL ParseSimulateSpec(const std::string& value, BYTE types[4]);

// Plugs a simulated collector with those sensors, each with its source
// (their clocks start at `startUs` on the settable clock, now when 0);
// null when the value cannot be read.
std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const std::string& value);
std::unique_ptr<CSimCollectorRig> StartSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs = 0);

// The program's simulated collector, pulled out and plugged in again while
// the program runs (from any thread): plugged back it is a new collector
// with the same sensors, whose motions go on where they were.
class CSimulatedCollector {
 public:
  // Plugged in; null (and the reason in `error`) for a value that is not
  // a list of sensors.
  static std::unique_ptr<CSimulatedCollector> Start(const std::string& value, std::string* error);
  ~CSimulatedCollector();

  void Unplug();
  void Plug();
  bool IsPlugged() const;
  // The collector plugged in now (null while pulled out); it stays valid
  // until the next Unplug.
  CSimCollectorRig* Rig();

 private:
  CSimulatedCollector(const TSimulateSpec& spec, ULONGLONG startUs);

  mutable std::mutex m_lock;
  TSimulateSpec m_spec;
  ULONGLONG m_startUs;
  std::unique_ptr<CSimCollectorRig> m_rig;
};

// The hand at the USB socket while the program runs: the signal SIGUSR1
// pulls the simulated collector out, SIGUSR2 plugs it in again. The
// signal handler only writes the request into a pipe; a thread of its own
// reads it and acts, in the order the signals came. One at a time; the
// signals' former handling comes back when it goes.
class CSimulatedHotPlug {
 public:
  explicit CSimulatedHotPlug(CSimulatedCollector& collector);
  ~CSimulatedHotPlug();
  CSimulatedHotPlug(const CSimulatedHotPlug&) = delete;
  CSimulatedHotPlug& operator=(const CSimulatedHotPlug&) = delete;

  // FALSE when the signals could not be taken (another one listens, or no
  // pipe could be made); nothing is done then.
  bool IsListening() const { return m_thread.joinable(); }
  // The requests carried out so far.
  int GetDoneCount() const;

 private:
  void Run();

  CSimulatedCollector& m_collector;
  int m_pipe[2] = {-1, -1};
  std::thread m_thread;
  mutable std::mutex m_lock;
  int m_nDone = 0;
};
