// The program's simulation run until the main window exists: with
// VANTREL_SIMULATE set, a simulated collector is plugged in, opened and its
// sensors identified, a few seconds are recorded at the default rate and the
// recorded rows are printed.
#pragma once
#include <string>

// Returns the program's exit code.
int RunSimulation(const std::string& value, double seconds);
