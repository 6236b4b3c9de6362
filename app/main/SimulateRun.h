// The recording program's run (vantrel_record): a simulated collector is
// plugged in, opened and its sensors identified through the application services (theApp builds the
// live group's columns), `seconds` are recorded by the real handler at the
// rate the automatic setup chose, or at `rate` (a rate of the sampling-rate
// table) when it is above 0, and the live group's rows are printed.
#pragma once
#include <cstdio>
#include <string>

// `value` is VANTREL_SIMULATE's list of sensor type codes. Prints the rows
// to `out` and what went wrong to `err`; returns the program's exit code
// (0 when rows were recorded, 2 for a bad list, 1 else).
int RunSimulation(const std::string& value, double seconds, std::FILE* out = stdout,
                  std::FILE* err = stderr, double rate = 0.0);
