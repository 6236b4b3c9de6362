// The registration pass of the display windows and pages creatable by
// name. They live in the window library, so the window side enters them;
// the program's whole pass (app/gui/DocumentClasses.h) runs this one
// between the window-free classes and the page view.
#pragma once

// Enters CLabChart, CLabGrid, CLabMeter, CLabPage, CLabWnd and CPage.
// Calling it again is harmless.
void RegisterDisplayWindowClasses();
