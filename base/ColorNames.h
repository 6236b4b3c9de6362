// Two process-wide tables pairing a colour with a name. g_colorNames feeds
// the column colour rotation (its names are never shown); g_colorNamesEx is
// the meter dialog's colour list, whose names become English ones for the
// English interface. A row whose name begins with "-" ends a list.
#pragma once
#include "platform/afx/WinTypes.h"

struct TColorName {
  COLORREF color;
  // At most 15 bytes of text, NUL-terminated, the rest zero.
  char name[16];
};

constexpr int COLOR_NAME_COUNT = 15;     // 13 colours, the end marker, an empty row
constexpr int COLOR_NAME_EX_COUNT = 17;  // 16 colours and the end marker

extern TColorName g_colorNames[COLOR_NAME_COUNT];
extern TColorName g_colorNamesEx[COLOR_NAME_EX_COUNT];

// With the English interface, puts the English names into the colour rows
// of g_colorNamesEx; otherwise nothing. Called once at start-up.
void TranslateColorNames();
// TRUE for the end-of-list row.
inline BOOL IsColorListEnd(const TColorName& row) { return row.name[0] == '-'; }
