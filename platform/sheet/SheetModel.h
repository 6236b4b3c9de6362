// The spreadsheet's state without a window: cell texts, the row user words,
// column and row counts, column widths, row heights, locks, row colours,
// fonts, cell types, the two header rows and the row-header column with
// merging of equal neighbours, the active cell, the selected block, edit
// mode, the boolean options and the top-left visible cell. Window-free.
//
// Coordinates follow SheetTypes.h: cells from 1, SS_HEADER (-32767) for the
// first header row and the row-header column, SS_HEADER2 (-32766) for the
// second header row, SS_ALL (-1) for all. Setting a look (font, cell type,
// lock) for a column, a row or the sheet replaces what single cells of it
// had; a cell's own setting comes first, then its column's, its row's and
// the sheet's.
//
// The numbers in the comments are the library's import ordinals, for readers
// matching the callers written against it. Every change is reported to the
// listener (the window) so that it can show it.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sheet/SheetSettings.h"
#include "platform/sheet/SheetTypes.h"

// What changed, for the listener.
enum : DWORD {
  SHEET_CHANGED_CELLS = 0x01,      // texts or looks of the block `where`
  SHEET_CHANGED_SHAPE = 0x02,      // column or row count, header layout
  SHEET_CHANGED_SIZES = 0x04,      // column widths, row heights
  SHEET_CHANGED_HEADERS = 0x08,    // header texts or looks
  SHEET_CHANGED_SELECTION = 0x10,  // the selected block
  SHEET_CHANGED_ACTIVE = 0x20,     // the active cell
  SHEET_CHANGED_EDITMODE = 0x40,
  SHEET_CHANGED_TOPLEFT = 0x80,    // the caller asked for another top-left cell
  SHEET_CHANGED_LOOK = 0x100,      // settings, options, colours: draw all again
};

class ISheetModelListener {
 public:
  virtual ~ISheetModelListener() = default;
  virtual void OnSheetChanged(DWORD what, const TSheetBlock& where) = 0;
};

class CSheetModel {
 public:
  CSheetModel();
  void SetListener(ISheetModelListener* listener) { m_listener = listener; }

  // Settings: 3302 loads the settings file (FALSE and nothing changed when it
  // cannot be read or has an error, the reason in `error`). The file's
  // sizes, fonts and colours become the sheet's defaults.
  BOOL LoadSettings(const std::string& path, std::string* error = nullptr);
  void ApplySettings(const TSheetSettings& settings);
  const TSheetSettings& GetSettings() const { return m_settings; }

  // Counts (3118/3119 columns, 3120/3121 rows). Shrinking drops the texts,
  // looks and user words beyond the new count.
  void SetMaxCols(LONG count);
  LONG GetMaxCols() const { return static_cast<LONG>(m_columns.size()); }
  void SetMaxRows(LONG count);
  LONG GetMaxRows() const { return m_rowCount; }

  // Header layout: 0 to 2 column-header rows, 0 or 1 row-header column;
  // merging of equal neighbouring texts in a header row (SS_HEADER or
  // SS_HEADER2; FALSE for any other row).
  void SetColHeaderRows(LONG count);  // SSSetColHeaderRows
  LONG GetColHeaderRows() const { return m_headerRows; }
  void SetRowHeaderCols(LONG count);  // SSSetRowHeaderCols
  LONG GetRowHeaderCols() const { return m_rowHeaderCols; }
  BOOL SetRowMerge(LONG headerRow, BOOL merge);  // SSSetRowMerge
  BOOL GetRowMerge(LONG headerRow) const;
  // The columns [first, last] whose header cell in `headerRow` is shown as
  // one with the cell of `col` (first == last == col when not merged).
  void GetHeaderSpan(LONG col, LONG headerRow, LONG& first, LONG& last) const;

  // Texts (3001, 3003). Data cells, header cells (col, SS_HEADER[2]), row
  // header cells (SS_HEADER, row) and the corner (SS_HEADER, SS_HEADER).
  // FALSE for a cell outside the sheet.
  BOOL SetText(LONG col, LONG row, const std::string& text);
  // The cell's text, empty outside the sheet. A row-header cell without a
  // text of its own shows its row number (unless the row display is blank).
  std::string GetText(LONG col, LONG row) const;
  // Copies the text into `buffer` of `size` bytes, cut at a whole character
  // so that it fits with its terminating zero; returns the bytes copied
  // (0 and nothing written when size < 1).
  int GetText(LONG col, LONG row, char* buffer, int size) const;
  // The stored data text without any copy, for drawing.
  const std::string& CellText(LONG col, LONG row) const;
  BOOL ClearColumn(LONG col);                // 3810: data cells of a column
  BOOL ClearBlock(const TSheetBlock& block);  // 3811

  // Locks (2724 a column or any other form, 3942 a cell's lock).
  BOOL SetLock(LONG col, LONG row, BOOL lock);
  BOOL SetColumnLock(LONG col, BOOL lock) { return SetLock(col, SS_ALL, lock); }
  BOOL IsCellLocked(LONG col, LONG row) const;

  // Background and text colour of a row (2721; row -1 for all rows).
  BOOL SetRowColor(LONG row, COLORREF background, COLORREF text);
  void GetRowColor(LONG row, COLORREF& background, COLORREF& text) const;
  BOOL HasRowColor(LONG row) const { return m_rowColors.count(row) != 0; }

  // Fonts: the sheet keeps its own copy (2715 one form, 2716 a block; 2717
  // a cell's font).
  BOOL SetFont(LONG col, LONG row, const TSheetFont& font);
  BOOL SetFontRange(const TSheetBlock& block, const TSheetFont& font);
  TSheetFont GetFont(LONG col, LONG row) const;

  // Cell types (3200 and 3203 build them, SheetTypes.h; 2718 applies one).
  BOOL SetCellType(LONG col, LONG row, const TSheetCellType& type);
  BOOL SetCellTypeRange(const TSheetBlock& block, const TSheetCellType& type);
  TSheetCellType GetCellType(LONG col, LONG row) const;

  // A row's 32-bit user word (3887/3888), kept untouched by everything but
  // SetMaxRows (shrinking drops it, growing adds 0).
  BOOL SetRowUserData(LONG row, DWORD value);
  DWORD GetRowUserData(LONG row) const;

  // Columns: delete (2904) and insert (2905) `count` columns at `col`
  // (inserting at GetMaxCols() + 1 appends); move the block of columns
  // [first, last] so that it starts at `target` (moving left) or ends at
  // `target` (moving right), the columns passed taking the room it left
  // (3895). Texts, looks and widths travel with their columns.
  BOOL DeleteColumns(LONG col, LONG count = 1);
  BOOL InsertColumns(LONG col, LONG count = 1);
  BOOL MoveColumns(LONG first, LONG last, LONG target);

  // Column widths in screen pixels as doubles (2900/2901; -1 for all
  // columns, SS_HEADER for the row-header column).
  BOOL SetColWidth(LONG col, double width);
  double GetColWidth(LONG col) const;
  // Row heights in screen pixels (3945/3946; -1 sets every data row's
  // height, one shared default; SS_HEADER and SS_HEADER2 the header rows).
  BOOL SetRowHeight(LONG row, double height);
  double GetRowHeight(LONG row) const;
  double GetDefaultRowHeight() const { return m_defaultRowHeight; }
  const std::map<LONG, double>& RowHeightOverrides() const { return m_rowHeights; }
  // 3943, the header-size setting: the row-header column's width in pixels.
  void SetHeaderSize(LONG size) { SetColWidth(SS_HEADER, size); }
  // 3899, the row display setting: SS_ROWHEADER_NUMBERS or _BLANK.
  void SetRowHeaderDisplay(int display);
  int GetRowHeaderDisplay() const { return m_rowHeaderDisplay; }

  // The top-left visible cell (3509). The window keeps it up to date while
  // scrolling; a caller's change asks the window to scroll there.
  void SetTopLeft(LONG col, LONG row);
  void GetTopLeft(LONG& col, LONG& row) const {
    col = m_topCol;
    row = m_topRow;
  }
  LONG GetTopRow() const { return m_topRow; }

  // Selection and editing: the active cell (3116 get; FALSE when there is
  // none), the selected block (3126 get, FALSE when there is none; 3127
  // set), edit mode (3114/3115), boolean options by number (3511).
  BOOL SetActiveCell(LONG col, LONG row);
  BOOL GetActiveCell(LONG& col, LONG& row) const;
  BOOL SetSelection(const TSheetBlock& block);
  BOOL GetSelection(TSheetBlock& block) const;
  void ClearSelection();
  void SetEditMode(BOOL edit);
  BOOL GetEditMode() const { return m_editMode; }
  void SetBool(int option, BOOL value);
  BOOL GetBool(int option) const;

  // The block a copy or a paste works on: the selection, else the active
  // cell; FALSE when there is neither.
  BOOL GetWorkBlock(TSheetBlock& block) const;
  // A block in cell numbers, -1 forms spelled out and clipped to the sheet;
  // FALSE when nothing of it lies in the sheet.
  BOOL ResolveBlock(const TSheetBlock& block, LONG& col1, LONG& row1, LONG& col2,
                    LONG& row2) const;
  // The block's texts as tab-separated lines, each ended by LF. Tabs and
  // line breaks inside a text become spaces (they would split the cell).
  std::string GetBlockText(const TSheetBlock& block) const;
  // Puts tab-separated text (LF or CR LF line ends, a final line end or not)
  // into the cells from the work block's upper-left cell: rows are added when
  // the text has more lines than the sheet, fields beyond the last column
  // are dropped, locked cells are left alone. Each cell gets the text its
  // cell type keeps, then `commit` is asked; when it refuses the cell takes
  // its old text back. Returns the number of cells committed, -1 when there
  // is no work block; *cutCells, when given, the committed cells whose text
  // was cut at the cell type's maximum length.
  int PasteText(const std::string& text, const std::function<BOOL(LONG col, LONG row)>& commit,
                int* cutCells = nullptr);

  // The data cells the sheet keeps room for, over all columns: the whole
  // pages of rows in which a column holds a text. Empty cells cost nothing,
  // so a sheet of many rows of which its owner fills a few keeps a few.
  std::size_t GetCellSlotCount() const;

 private:
  // The data texts of one column by row (from 0), kept in pages of
  // kPageRows rows: a page is made with its first text and goes with its
  // last, so what a column keeps follows its texts, not its rows.
  class CColumnTexts {
   public:
    static constexpr LONG kPageRows = 64;
    CColumnTexts() = default;
    CColumnTexts(const CColumnTexts& other);
    CColumnTexts& operator=(const CColumnTexts& other);
    CColumnTexts(CColumnTexts&&) noexcept = default;
    CColumnTexts& operator=(CColumnTexts&&) noexcept = default;

    const std::string& Get(LONG row) const;
    // false when the cell held that text already.
    bool Set(LONG row, const std::string& text);
    // Empties the rows [first, end).
    void Clear(LONG first, LONG end);
    std::size_t PageCount() const { return m_pages.size(); }

   private:
    struct TPage {
      LONG used = 0;  // its cells with a text
      std::array<std::string, kPageRows> texts;
    };
    struct TEntry {
      LONG first;  // the page's first row
      std::unique_ptr<TPage> page;
    };
    // The index of the page starting at `first`, or where it would go, in
    // first-row order. Rows are mostly written and drawn in runs: the page
    // found last and the one after it are tried first.
    std::size_t Find(LONG first) const;

    std::vector<TEntry> m_pages;
    mutable std::size_t m_hint = 0;
  };
  struct TAttr {
    int font = -1;        // index into m_fonts
    int type = -1;        // index into m_types
    signed char lock = -1;
  };
  struct TColumn {
    CColumnTexts cells;
    std::string header[2];
    TAttr headerAttr[2];
    TAttr attr;
    std::map<LONG, TAttr> cellAttrs;
    double width = 80;
  };
  enum class Field { Font, Type, Lock };

  bool IsColumn(LONG col) const { return col >= 1 && col <= GetMaxCols(); }
  bool IsRow(LONG row) const { return row >= 1 && row <= m_rowCount; }
  bool IsHeaderRow(LONG row) const { return row == SS_HEADER || row == SS_HEADER2; }
  int FontIndex(const TSheetFont& font);
  int TypeIndex(const TSheetCellType& type);
  static void Put(TAttr& a, Field f, int value);
  static int Get(const TAttr& a, Field f);
  BOOL SetAttr(LONG col, LONG row, Field f, int value);
  int ResolveAttr(LONG col, LONG row, Field f) const;
  TColumn NewColumn() const;
  void Notify(DWORD what, const TSheetBlock& where = TSheetBlock{SS_ALL, SS_ALL, SS_ALL, SS_ALL});
  void ClipSelection();

  ISheetModelListener* m_listener = nullptr;
  TSheetSettings m_settings;
  std::vector<TColumn> m_columns;
  LONG m_rowCount = 0;
  std::vector<DWORD> m_userWords;
  std::map<LONG, std::pair<COLORREF, COLORREF>> m_rowColors;
  std::map<LONG, double> m_rowHeights;
  std::map<LONG, TAttr> m_rowAttrs;
  std::map<LONG, std::string> m_rowHeaderTexts;
  TAttr m_rowHeaderAttr;
  TAttr m_sheetAttr;
  std::string m_cornerText;
  std::vector<TSheetFont> m_fonts;
  std::vector<TSheetCellType> m_types;
  double m_defaultRowHeight = 20;
  double m_headerHeights[2] = {20, 20};
  double m_rowHeaderWidth = 48;
  LONG m_headerRows = 1;
  LONG m_rowHeaderCols = 1;
  BOOL m_merge[2] = {FALSE, FALSE};
  int m_rowHeaderDisplay = SS_ROWHEADER_NUMBERS;
  LONG m_topCol = 1, m_topRow = 1;
  LONG m_activeCol = 0, m_activeRow = 0;  // 0: none
  bool m_hasSelection = false;
  TSheetBlock m_selection;
  BOOL m_editMode = FALSE;
  std::map<int, BOOL> m_options;
};
