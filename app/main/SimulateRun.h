// The program's simulation run until the main window exists: with
// VANTREL_SIMULATE set, a simulated collector is plugged in, opened and its
// sensors identified through the application services (theApp builds the
// live group's columns), `seconds` are recorded at the default rate by the
// real handler and the live group's rows are printed.
#pragma once
#include <cstdio>
#include <string>

// Prints to `out`; returns the program's exit code (0 when rows were
// recorded).
int RunSimulation(const std::string& value, double seconds, std::FILE* out = stdout);
