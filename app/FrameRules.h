// The main frame's window-free rules: its title, and the command lists of
// its two toolbars. The frame window shows them; tests drive them directly.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// What the title shows.
struct TFrameTitleInput {
  std::string strDocTitle;  // the document's title (its file name)
  BOOL bHasActiveView = FALSE;
  int nPageIndex = 0;       // the current page's index, from 0
  std::string strPageName;
  BOOL bOffline = FALSE;
};
// The document title without a ".kavo" ending (any case), string 156 when
// that leaves nothing; "(n:name)" for the active view's page, or no page
// part at all without one; " - " and the application title; string 613
// when working without hardware.
std::string BuildFrameTitle(const TFrameTitleInput& input);
// The document title without its ".kavo" ending (any case).
std::string StripKavoExtension(const std::string& title);

// One toolbar: its title's string number, and its commands in order, 0 for
// a separator.
struct TToolbarDesc {
  UINT nTitleId = 0;
  std::vector<UINT> commands;
};
// "标准" (new, open, save) and "实验", the second docked right of the first.
const TToolbarDesc& GetStandardToolbar();
const TToolbarDesc& GetExperimentToolbar();
// The commands whose button shows its caption beside the icon.
BOOL ShowsToolbarCaption(UINT id);
// The new button's drop-down menu (57600).
constexpr UINT kNewDropDownMenu = 57600;

// A rectangle on the screens in pixels (a window's, a monitor's).
struct TPlacementRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// How much of the main window must lie on a screen for it to be found,
// grabbed and moved.
constexpr int kFrameVisiblePart = 64;
// Whether a placement of the main window (the one the profile keeps, or
// one the window reports) can be a window that shows the experiment: at
// least `minWidth` by `minHeight` (the bars and a strip of the page), and
// sharing kFrameVisiblePart by kFrameVisiblePart pixels or more with one of
// the screens. A window the toolkit has not laid out yet, or a placement
// noted from one (a strip of the menu bar), is none.
BOOL IsUsableFramePlacement(const TPlacementRect& rect, int minWidth, int minHeight,
                            const std::vector<TPlacementRect>& screens);
