// The registration pass of the window classes creatable by name. The
// window-free classes are entered by RegisterSerialClasses; the display
// windows live in the window library, so the window side enters them here.
#pragma once

// Runs RegisterSerialClasses, then enters the display windows (CLabChart,
// CLabGrid, CLabMeter, CLabWnd, the pages and the page view CZubView).
// Calling it again is harmless.
void RegisterWindowClasses();
