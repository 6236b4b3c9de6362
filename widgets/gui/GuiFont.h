// Fonts and dialog units on the window side.
//
// The Windows faces the program names ("MS Shell Dlg", "MS Sans Serif",
// "宋体", "Arial") do not exist here: a font is made with the installed CJK
// sans face instead, so Chinese and Latin text look alike in every window.
// Only the font that is made changes; a face name stored in a document is
// kept and written back as it was read.
//
// Dialog units are converted as the Windows dialog manager did: from the
// dialog font's average character width (of "A".."Z" and "a".."z") and its
// height, x = units × width / 4 and y = units × height / 8, so the sizes
// given in dialog units keep their proportions with the font.
#pragma once
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <string>

class wxWindow;

// The face a font is made with for `face`: the CJK sans face for the
// Windows faces above, `face` itself otherwise.
std::string MapFaceName(const std::string& face);
// The installed CJK sans face.
const char* CjkSansFace();

// A font as the Windows font records give it: height in pixels (the
// character height), weight (400 normal, 700 bold), face.
wxFont MakeFont(int heightPixels, int weight, const std::string& face, bool italic = false);
// The dialogs' font ("MS Shell Dlg", 9 points).
wxFont DialogFont();

// The dialog base units of `window`'s font (width, height in pixels).
wxSize DialogBaseUnits(const wxWindow* window);
// Dialog units to pixels with `window`'s font.
wxSize DluToPixels(const wxWindow* window, int x, int y);
// A width in pixels given for the Windows dialog font (whose average
// character was 6 pixels wide) at `window`'s font, so that the same text
// fits.
int ScaleWindowsPixels(const wxWindow* window, int pixels);
// Pure arithmetic of the conversion (rounded as MulDiv rounds).
int DluXToPixels(int units, int baseWidth);
int DluYToPixels(int units, int baseHeight);
