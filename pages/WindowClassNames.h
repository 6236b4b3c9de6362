// The window class names of the display windows and of the pages, each set
// by the first Create of its class. Global objects, defined with the others
// in app/GlobalObjects.cpp so their place in the construction order is
// fixed.
#pragma once
#include <string>

// The display window class name, set by the first CLabWnd::Create.
extern std::string g_labWndClassName;
// The page window class name, set by the first CPage::Create.
extern std::string g_pageClassName;
