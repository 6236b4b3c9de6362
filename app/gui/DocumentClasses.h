// The program's registration pass of the classes a document can name,
// window classes included: fourteen in all.
#pragma once

// Runs RegisterSerialClasses (app/GlobalObjects.h), then enters the
// display windows and the pages (RegisterDisplayWindowClasses) and the
// page view CZubView. Start-up and tests call it before the first document
// is read; calling it again is harmless.
void RegisterWindowClasses();
