// Periodic window timers that share one beat. A toolkit timer started with
// a period re-arms itself from the moment it ran, so each keeps the phase it
// was started at: the meters of a page and the frame's refresh tick, all at
// 100 ms, would each wake the event loop, run an idle pass and repaint the
// window tree under their own window separately. A timer started on the beat
// instead runs once at the next multiple of its period on the monotonic
// clock and is started again from its handler: every timer of one period
// then runs in the same turn of the loop, and their repaints go out as one.
#pragma once
#include <wx/timer.h>

#include <cstdint>

// Milliseconds from `nowMs` to the next multiple of `periodMs` after it:
// 1 to `periodMs` (a period below 1 counts as 1).
int MsToNextBeat(int periodMs, std::int64_t nowMs);

// Starts `timer` once, at the next beat of `periodMs` from now; its handler
// starts it again the same way for as long as it is to run.
void StartOnBeat(wxTimer& timer, int periodMs);
