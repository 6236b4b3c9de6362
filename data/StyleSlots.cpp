/*
 * Two flag arrays record which colour rows and point styles are taken. The allocators scan them
 * from the low end, so a freed slot is handed out again before any higher free one.
 */
#include "data/StyleSlots.h"

#include "base/ColorNames.h"

namespace {
BOOL g_colorSlotUsed[COLOR_NAME_COUNT] = {};
BOOL g_markerSlotUsed[POINT_STYLE_COUNT] = {};  // element k: point style k + 1
}  // namespace

void ResetStyleSlots() {
  for (BOOL& used : g_colorSlotUsed) used = FALSE;
  for (BOOL& used : g_markerSlotUsed) used = FALSE;
}

COLORREF AllocColorSlot() {
  for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
    if (!g_colorSlotUsed[i]) {
      g_colorSlotUsed[i] = TRUE;
      return g_colorNames[i].color;
    }
  }
  return g_colorNames[0].color;
}

int AllocMarkerSlot() {
  // Style 1 is not handed out here, though SetMarkerSlotUsed accepts it; the scan starts at style
  // 2, which is element 1.
  for (int style = 2; style <= POINT_STYLE_COUNT; ++style) {
    if (!g_markerSlotUsed[style - 1]) {
      g_markerSlotUsed[style - 1] = TRUE;
      return style;
    }
  }
  return 2;
}

void SetColorSlotUsed(COLORREF color, BOOL bUsed) {
  // Rows 0, 13 and 14 all hold black; the first of them takes the flag.
  for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
    if (g_colorNames[i].color == color) {
      g_colorSlotUsed[i] = bUsed;
      return;
    }
  }
}

void SetMarkerSlotUsed(int style, BOOL bUsed) {
  if (style >= 1 && style <= POINT_STYLE_COUNT) g_markerSlotUsed[style - 1] = bUsed;
}
