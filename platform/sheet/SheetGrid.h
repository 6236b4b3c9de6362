// The spreadsheet control as a window: a wxGrid over the sheet model through
// a virtual table (no per-cell objects, however many rows), with both header
// rows drawn in the grid's one column-label row by our own label drawing
// (equal neighbours merged where the model merges them). Row colours, fonts,
// cell types and locks reach the grid through its attribute provider.
//
// The owner hears what the user does through ISheetOwner: the messages of
// SheetTypes.h with their records, and the visible-cells change (command
// code 61) whenever scrolling or a new size changes which cells are visible;
// the notice comes before the newly visible cells are drawn, so texts the
// owner puts into them show at once.
//
// Keys: 0x516 tells the owner of every key-down before the grid acts on it;
// a non-zero answer takes the key. A typed character (a key, or what an
// input method commits) starts the active cell's edit with itself.
//
// Typed edits: an edit starts with the notice 0x528 (which may cancel it);
// the text the cell type keeps is stored, then 0x503 asks the owner, whose
// non-zero answer refuses it (the cell gets its old text back); 0x50F
// follows an accepted change. Paste does the same cell by cell with 0x508.
#pragma once
#include <wx/grid.h>

#include <memory>
#include <string>

#include "platform/sheet/SheetModel.h"
#include "platform/sheet/SheetPageLayout.h"

class wxDC;

class ISheetOwner {
 public:
  virtual ~ISheetOwner() = default;
  // A message of SheetTypes.h; lParam points to its record, or is the key
  // code for SSM_KEYDOWN.
  virtual LRESULT OnSheetNotify(UINT message, LPARAM lParam) = 0;
  // A command notification (SSN_VISIBLECHANGED).
  virtual void OnSheetCommand(WORD code) = 0;
};

class wxPrintData;

// The print options the callers read, change and give back.
struct TSheetPrintOptions {
  LONG pageFrom = 0;  // 0: from the first page
  LONG pageTo = 0;    // 0: to the last page
  // The printer's context (from the printer dialog); null prints to the
  // default printer. Its page size and resolution set the paper.
  wxDC* printerDC = nullptr;
  // Without a context: the printer and paper the print dialog chose (null:
  // the toolkit's default printer).
  const wxPrintData* printData = nullptr;
  // Paper in inches when there is no printer context; margins in inches.
  double paperWidth = 8.27, paperHeight = 11.69;
  double marginLeft = 1.0, marginTop = 1.0, marginRight = 1.0, marginBottom = 1.0;
  // The two further fields: row colours printed (else black on white), and
  // header cells shaded (else white with lines only).
  BOOL printColor = TRUE;
  BOOL printShadows = TRUE;
};

class CSheetGrid : public wxGrid, private ISheetModelListener {
 public:
  CSheetGrid(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~CSheetGrid() override;

  CSheetModel& Model() { return m_model; }
  const CSheetModel& Model() const { return m_model; }
  void SetOwner(ISheetOwner* owner) { m_owner = owner; }

  // 3302: the settings file; FALSE and nothing changed when it cannot be
  // read or has an error (the reason, with its line, in `error`).
  BOOL LoadSettings(const std::string& path, std::string* error = nullptr);
  // 2710: scrolls cell (col, row) into view; position is SS_SHOW_* (9 puts
  // it at the top left).
  BOOL ScrollCellIntoView(LONG col, LONG row, int position);
  // The cells now visible, whole or in part; FALSE when none is.
  BOOL GetVisibleCells(TSheetBlock& block) const;
  // 3872 and 3874: copy and paste of the work block (the selection, else the
  // active cell) as tab-separated text through the clipboard. Paste returns
  // the cells the owner accepted, -1 when there is no work block or no text;
  // GetPasteCutCells the accepted cells of the last paste whose text was cut
  // at their cell type's length.
  BOOL Copy();
  int Paste();
  int GetPasteCutCells() const { return m_nPasteCut; }

  // Printing.
  void GetPrintOptions(TSheetPrintOptions& options) const { options = m_print; }
  void SetPrintOptions(const TSheetPrintOptions& options) { m_print = options; }
  TSheetPaper GetPaper() const;  // the options' paper and margins
  std::vector<TSheetPage> GetPrintPages() const { return LayoutSheetPages(m_model, GetPaper()); }
  LONG GetPrintPageCount() const { return static_cast<LONG>(GetPrintPages().size()); }
  // 3850: prints the option's page range under the job name, through the
  // printer context when the options have one, else to the default printer.
  BOOL Print(const std::string& jobName);
  // Draws page `page` (from 1) so that its printable part (inside the
  // margins) fills `rect` of `dc`, in the device's units. FALSE for a page
  // that does not exist or an empty rectangle.
  BOOL PrintPage(wxDC& dc, LONG page, const wxRect& rect) const;

  // For tests and measurements.
  unsigned long GetVisibleNoticeCount() const { return m_visibleNotices; }
  // Makes the visible-cells check now (it runs before every paint).
  void CheckVisibleCells();

 protected:
  void DrawColLabel(wxDC& dc, int col) override;
  void DrawRowLabel(wxDC& dc, int row) override;
  void DrawCornerLabel(wxDC& dc) override;
  // The grid lines' pen: square ends and corners. Lines with round ends
  // are curves to the graphics layer, which the display then fills edge
  // by edge; square ones on whole pixels are plain rectangles.
  wxPen GetDefaultGridLinePen() override;

 private:
  class CTable;
  class CAttrProvider;
  friend class CTable;

  void OnSheetChanged(DWORD what, const TSheetBlock& where) override;
  LRESULT Notify(UINT message, LPARAM lParam);
  LRESULT NotifyCell(UINT message, LONG col, LONG row);
  void CommitTyped(LONG col, LONG row, const std::string& text);
  void SyncShape();
  void SyncSizes();
  void SyncLook();
  void SyncSelection();
  void SyncActive();
  void SyncEditMode();
  void SyncTopLeft();
  void RefreshCells(const TSheetBlock& where);
  void ScrollToPixels(int x, int y);

  void OnGridPaint(wxPaintEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnSelectCell(wxGridEvent& event);
  void OnRangeSelected(wxGridRangeSelectEvent& event);
  void OnCellClick(wxGridEvent& event);
  void OnLabelClick(wxGridEvent& event);
  void OnEditorShown(wxGridEvent& event);
  void OnEditorHidden(wxGridEvent& event);
  void OnColSize(wxGridSizeEvent& event);
  LONG HeaderRowAt(int y) const;

  CSheetModel m_model;
  int m_nPasteCut = 0;
  ISheetOwner* m_owner = nullptr;
  CTable* m_table = nullptr;  // owned by the grid
  int m_syncing = 0;          // > 0 while the grid's own changes reach the model
  LONG m_knownRows = 0, m_knownCols = 0;
  bool m_editAsked = false;     // the edit about to start was already asked for
  bool m_programEdit = false;   // the program switched edit mode on
  std::string m_editOld;        // the cell's text when its edit started
  TSheetBlock m_visible{0, 0, -1, -1};
  bool m_visibleKnown = false;
  unsigned long m_visibleNotices = 0;
  TSheetPrintOptions m_print;
  TSheetFont m_labelFontOf;  // the row headers' font, made once
  wxFont m_labelFont;
};
