// The application object's operations that open or move windows.
#pragma once

class wxWindow;

// Places the window after its last sibling in the z-order without moving or
// sizing it; nothing for a null window or one without a native window (the
// print preview puts its frame behind the others with it).
void MoveWindowToBottom(wxWindow* window);
