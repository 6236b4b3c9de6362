// The program folder: where the executable lives, and so where its shipped
// files (resources/, templates, the sensor-type file) are found.
#pragma once
#include <string>

// The directory of /proc/self/exe, without a trailing slash; "." when the
// link cannot be read.
std::string GetProgramDir();
