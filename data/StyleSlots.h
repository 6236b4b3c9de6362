// The column colour and point-style slots: each new data column takes the
// first colour of g_colorNames and the first point style that no column
// uses, and gives them back when it goes. Process-wide, GUI thread only.
#pragma once
#include "platform/afx/WinTypes.h"

constexpr int POINT_STYLE_COUNT = 16;  // point styles 1 to 16

// Clears every colour and point-style flag (a new or closed document).
void ResetStyleSlots();
// The colour of the first of the 15 rows not in use, now marked used; with
// all in use the colour of row 0, nothing marked.
COLORREF AllocColorSlot();
// The first point style from 2 to 16 not in use, now marked used; with all
// in use style 2.
int AllocMarkerSlot();
// Marks the first row holding the colour; a colour not in the table
// changes nothing.
void SetColorSlotUsed(COLORREF color, BOOL bUsed);
// Marks point style 1 to 16; another value changes nothing.
void SetMarkerSlotUsed(int style, BOOL bUsed);
