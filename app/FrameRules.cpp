/*
 * Composes the main window's title, supplies the toolbars' fixed command lists and tests window
 * rectangles against screens. The title grows along one path: the document name loses its ending,
 * an empty result gets the default name, then the page, application and offline parts follow. The
 * other functions are independent lookups and arithmetic, with no changeable state.
 */
#include "app/FrameRules.h"

#include <algorithm>
#include <cctype>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Format.h"

std::string StripKavoExtension(const std::string& title) {
  static const char kExt[] = ".kavo";
  // sizeof counts the terminating zero, so n is 5: "Lab.KAVO" is compared from index 3 and gives
  // "Lab".
  constexpr std::size_t n = sizeof(kExt) - 1;
  if (title.size() < n) return title;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(title[title.size() - n + i])) != kExt[i])
      return title;
  return title.substr(0, title.size() - n);
}

std::string BuildFrameTitle(const TFrameTitleInput& input) {
  std::string title = StripKavoExtension(input.strDocTitle);
  // Tested after the stripping, because a title of just ".kavo" also ends up empty.
  if (title.empty()) title = LoadStr(IDS_UNTITLED_TITLE);
  // The page part is written whole or not at all: an opening bracket
  // without a view would never be closed.
  if (input.bHasActiveView)
    title += FormatString("(%d:%s)", input.nPageIndex + 1, input.strPageName.c_str());
  title += " - ";
  title += LoadStr(IDS_APP_TITLE);
  if (input.bOffline) title += LoadStr(IDS_TITLE_OFFLINE);
  return title;
}

const TToolbarDesc& GetStandardToolbar() {
  static const TToolbarDesc kBar{IDS_TOOLBAR_STANDARD, {57600, 57601, 57603}};
  return kBar;
}

const TToolbarDesc& GetExperimentToolbar() {
  static const TToolbarDesc kBar{
      IDS_TOOLBAR_EXPERIMENT, {32775, 32776, 32921, 0, 32773, 0, 32846, 32845, 32848, 0, 32839, 32844, 32850}};
  return kBar;
}

BOOL ShowsToolbarCaption(UINT id) {
  static const UINT kCaptioned[] = {32773, 32775, 32776, 32839, 32842, 32844,
                                    32848, 32850, 32921, 33117, 33119};
  return std::find(std::begin(kCaptioned), std::end(kCaptioned), id) != std::end(kCaptioned);
}

BOOL IsUsableFramePlacement(const TPlacementRect& rect, int minWidth, int minHeight,
                            const std::vector<TPlacementRect>& screens) {
  if (rect.width < minWidth || rect.height < minHeight) return FALSE;
  for (const TPlacementRect& screen : screens) {
    // In 64 bits: a stored value may be anything an int holds.
    const long long left = std::max<long long>(rect.x, screen.x);
    const long long top = std::max<long long>(rect.y, screen.y);
    const long long right = std::min<long long>(static_cast<long long>(rect.x) + rect.width,
                                                static_cast<long long>(screen.x) + screen.width);
    const long long bottom = std::min<long long>(static_cast<long long>(rect.y) + rect.height,
                                                 static_cast<long long>(screen.y) + screen.height);
    // Rectangles that do not meet give a negative difference and fail too. Each screen is judged
    // alone, so 40 pixels on each of two neighbours do not add up; x = -700 with width 800 leaves
    // 100 on a screen starting at 0, wide enough.
    if (right - left >= kFrameVisiblePart && bottom - top >= kFrameVisiblePart) return TRUE;
  }
  return FALSE;
}
