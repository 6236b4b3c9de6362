// Constants and small records of the spreadsheet control: coordinates,
// notification numbers and their records, cell types, fonts, option numbers.
// Window-free.
#pragma once
#include <cstddef>
#include <string>

#include "platform/afx/WinTypes.h"

// Coordinates: cells are (column, row) from 1. The first header row (and
// the row-header column) is -32767, the second header row -32766; -1 means
// all (every column, or every data row).
constexpr LONG SS_HEADER = -32767;
constexpr LONG SS_HEADER2 = -32766;
constexpr LONG SS_ALL = -1;

// A block of cells, corners included. Whole columns have both rows -1,
// whole rows both columns -1, the whole sheet all four -1.
struct TSheetBlock {
  LONG col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  bool operator==(const TSheetBlock&) const = default;
};

// Notifications to the owner (the message numbers of the control). Unless
// noted, lParam points to a TSheetCellNotify.
enum : UINT {
  SSM_DBLCLK = 0x501,        // double click on a cell or a header cell
  SSM_LEAVECELL = 0x502,     // TSheetLeaveCell: the active cell is about to
                             // move; a non-zero answer keeps it
  SSM_EDITCOMMIT = 0x503,    // a typed edit was stored; a non-zero answer
                             // refuses it and the cell gets its old text
  SSM_PASTECOMMIT = 0x508,   // a pasted cell was stored; non-zero refuses it
  SSM_ACTIVECELL = 0x50A,    // the active cell changed (the new cell)
  SSM_CLICK = 0x50D,         // left click on a cell or a header cell
  SSM_CHANGED = 0x50F,       // cell texts were changed by the user
  SSM_KEYDOWN = 0x516,       // lParam is the key code (Windows key codes); non-zero takes the key
  SSM_COLWIDTH = 0x521,      // the user dragged a column's width (row -1)
  SSM_EDITSTART = 0x528,     // TSheetEditStart: an edit is about to start
};
// Command notification code: the visible cells changed (scrolling or a new
// window size). The owner's OnSheetCommand receives it.
constexpr WORD SSN_VISIBLECHANGED = 61;

struct TSheetCellNotify {
  LONG col;
  LONG row;
};

struct TSheetLeaveCell {
  LONG col, row;        // the active cell
  LONG newCol, newRow;  // where it moves
};

// Byte layout kept as the callers read it: how at byte 8, cancel at byte 12.
struct TSheetEditStart {
  LONG col;
  LONG row;
  short how;        // SS_EDIT_BY_KEY: a typed character; SS_EDIT_BY_COMMAND:
                    // Enter, a double click, F2 or the program
  short reserved;
  LONG cancel;      // set non-zero to keep the edit from starting
};
static_assert(offsetof(TSheetEditStart, how) == 8 && offsetof(TSheetEditStart, cancel) == 12);
enum : short { SS_EDIT_BY_KEY = 0, SS_EDIT_BY_COMMAND = 1 };

// Key codes in notifications (Windows virtual-key codes).
enum : LONG {
  SS_VK_BACK = 8, SS_VK_TAB = 9, SS_VK_RETURN = 13, SS_VK_ESCAPE = 27,
  SS_VK_PRIOR = 33, SS_VK_NEXT = 34, SS_VK_END = 35, SS_VK_HOME = 36,
  SS_VK_LEFT = 37, SS_VK_UP = 38, SS_VK_RIGHT = 39, SS_VK_DOWN = 40,
  SS_VK_INSERT = 45, SS_VK_DELETE = 46, SS_VK_F2 = 113,
};

// Boolean options by number (the others are kept and have no effect).
enum : int {
  SS_OPT_GRID_LINES = 18,        // lines between cells
  SS_OPT_ENTER_MOVES_DOWN = 21,  // Enter that ends an edit moves one row down
  SS_OPT_COL_RESIZE = 22,        // the user may drag column widths
  SS_OPT_TYPE_TO_EDIT = 23,      // a typed character starts an edit
  SS_OPT_TAB_MOVES = 25,         // Tab moves the active cell to the next column
  SS_OPT_SHOW_SELECTION = 33,    // the selected block is drawn highlighted
  SS_OPT_THICK_CURSOR = 1299,    // the active cell gets a thick frame
};

// Cell type style bits (others are kept and have no effect).
enum : DWORD {
  SS_STYLE_MULTILINE = 0x04,   // text broken into lines at "\n" and to fit
  SS_STYLE_VCENTER = 0x40,     // several lines centred vertically (one line
                               // always is)
  SS_STYLE_HCENTER = 0x80,     // centred horizontally; else left
};
// Character sets of edit cells and their case rule.
enum : short { SS_CHARS_ANY = 0, SS_CHARS_LETTERS = 1, SS_CHARS_ALNUM = 2, SS_CHARS_NUMERIC = 3 };
enum : short { SS_CASE_LOWER = 0, SS_CASE_AS_TYPED = 1, SS_CASE_UPPER = 2 };

struct TSheetCellType {
  BOOL edit = TRUE;       // FALSE: static text, never edited
  DWORD style = SS_STYLE_HCENTER;
  LONG maxLength = 0;     // characters; 0 for no limit (edit cells)
  short charSet = SS_CHARS_ANY;
  short textCase = SS_CASE_AS_TYPED;
  bool operator==(const TSheetCellType&) const = default;
};
// 3200 and 3203: the two kinds of cell type.
TSheetCellType MakeEditCellType(DWORD style, LONG maxLength, short charSet, short textCase);
TSheetCellType MakeStaticCellType(DWORD style);
// The text an edit cell of `type` keeps of a typed `text`: characters outside
// its set dropped, its case rule applied, cut to its maximum length (counted
// in characters, UTF-8 aware). *cut, when given, tells whether characters
// the set allows were cut at the maximum length.
std::string ApplyCellTypeToText(const TSheetCellType& type, const std::string& text, BOOL* cut = nullptr);

// Font families.
enum : BYTE { SS_FF_DONTCARE = 0, SS_FF_ROMAN = 1, SS_FF_SWISS = 2, SS_FF_MODERN = 3 };

// A font as the control owns it. `height` is the size in points.
struct TSheetFont {
  std::string face = "Sans";
  LONG height = 9;
  LONG weight = 400;  // 400 normal, 700 bold
  BOOL italic = FALSE;
  BYTE family = SS_FF_SWISS;
  bool operator==(const TSheetFont&) const = default;
};

// Position codes of ScrollCellIntoView: vertical in bits 0 and 1, horizontal
// in bits 2 and 3.
enum : int {
  SS_SHOW_NEAREST = 0,
  SS_SHOW_TOP = 1, SS_SHOW_BOTTOM = 2, SS_SHOW_VCENTER = 3,
  SS_SHOW_RIGHT = 4, SS_SHOW_LEFT = 8, SS_SHOW_HCENTER = 12,
};

// What the row header shows (the row display setting).
enum : int { SS_ROWHEADER_NUMBERS = 0, SS_ROWHEADER_BLANK = 1 };
