// The program's single global objects are defined together in
// GlobalObjects.cpp, in their fixed construction order; this header
// declares the registration pass for the classes creatable by name.
#pragma once

// Enters the window-free serialisable classes into the by-name registry
// (the window side's RegisterWindowClasses, app/gui/DocumentClasses.h,
// adds the windows: fourteen in all). Start-up and tests call it before
// the first document is read; calling it again is harmless.
void RegisterSerialClasses();
