// A picture of a window: the toolkit draws the window's widget tree, native
// controls included, into an off-screen image. Nothing is read back from
// the screen, so windows above it or outside the display do not matter.
// The page snapshot and the screens program take their pictures so.
#pragma once
#include <wx/image.h>

class wxWindow;

// The window at its allocated size over the dialog face colour (a
// top-level window draws no background of its own outside its children);
// an invalid image while the window has no size yet or the toolkit
// refuses to draw it (a layout still pending).
wxImage DrawWidget(wxWindow* win);
