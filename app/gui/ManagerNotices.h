// Notices of a window manager about a top window that is not on the screen,
// kept from the toolkit (X11 only; elsewhere nothing is done). The
// toolkit (wxGTK 3.2 over GTK 3) takes both kinds for the state of a window
// on the screen, and openbox sends them:
// - the geometry notice it sends while it measures the frame of a window
//   not shown yet (the toolkit asks before the first window of a frame
//   style is shown): GTK then dropped the position the window was given and
//   mapped it at the size of its menu bar, at the screen's corner;
// - the frame extents of nought it writes when it lets go of a window that
//   was hidden (the guide window closed): the toolkit took them as the
//   frame of every window of that style, and from then on reported the main
//   window's position without its frame, so the stored placement moved
//   down by the title bar at each start.
#pragma once

// Installs the filter once for the program's display (again: nothing).
void InstallManagerNoticeFilter();

// Whether a window manager runs that maximises windows (on X11: one that
// names the maximised state among what it supports); a maximise asked for
// without one never happens.
bool CanManagerMaximize();
