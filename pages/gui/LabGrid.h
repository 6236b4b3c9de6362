// The table among the display windows of a page: data columns side by side
// in the spreadsheet control (platform/sheet), one sheet column per shown
// column, one row per value index, the group name and the caption in two
// header rows. The table owns no data: it observes its columns and pushes
// cell texts into the sheet a window of rows around the visible top at a
// time, marking written rows in their user word; rows the window leaves
// give their texts back, so the sheet holds about the window's texts.
// Printing and copying write the rows they take first. A change of one
// column writes that column again. Edits go back into the columns through
// their value types. During acquisition it follows the announced rows;
// during a replay it shows a recorded group step by step.
#pragma once
#include <string>
#include <vector>

#include "pages/TableRules.h"
#include "pages/gui/LabWnd.h"
#include "platform/sheet/SheetGrid.h"

class CDataItem;

// A display window whose body is a spreadsheet control filling it.
class TSpread : public CLabWnd {
 public:
  enum { IDC_SHEET = 100 };
  explicit TSpread(int nAttr = 0) : CLabWnd(nAttr) {}

  BOOL Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) override;
  CSheetGrid* GetSheet() const { return m_pSheet; }

 protected:
  CSheetGrid* m_pSheet = nullptr;  // a child window, owned by the toolkit
  void PlaceContent() override;

 private:
  void OnSizeEvent(wxSizeEvent& event);
};

class CLabGrid : public TSpread, private ISheetOwner {
  VANTREL_DECLARE_SERIAL(CLabGrid)

 public:
  explicit CLabGrid(int nAttr = 0);
  ~CLabGrid() override;

  // CLabWnd.
  BOOL Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) override;
  // Every column: no longer observed, forgotten, and out of the sheet.
  void ReleaseColumns() override;
  void ShowProperties() override;
  void Copy() override;
  void Paste() override;
  void ExportToExcel() override;
  int GetKind() override { return 1; }
  void OnReplayGroup(CDataGroup* pGroup) override;
  void OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) override;
  void OnStartSampling() override;
  void OnAppendData(long lNewCount, BOOL bSlowMode) override;
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override;
  void Serialize(CArchive& ar) override;

  // Columns.
  const std::vector<CDataItem*>& GetItems() const { return m_arrItems; }
  int IndexOf(const CDataItem* item) const;
  void ShowItem(CDataItem* item, BOOL bShow);
  void AddAllColumns();

  // Rows.
  void FillAllCells();
  void FillVisibleRows();
  void ResetAllRows();
  void InvalidateRows(int index, int first, int count);
  void OnValuesRemoved(int index, int first, int newCount);
  void HighlightRow(int row);
  int GetHighlightRow() const { return m_nHighlightRow; }
  void GoToRow(int row);
  void ApplyColumnAttributes(int index, UINT mask);
  void SyncColumnWidths(BOOL bTake);
  const std::vector<double>& GetWidths() const { return m_arrWidths; }
  // Stores the text of sheet cell (col, row) as the column's value; refused
  // (non-zero) with message 590 during fast acquisition.
  LRESULT CommitCellText(LONG col, LONG row);

  // Commands of the table's menu (Part of the message map; see ExecuteCommand).
  BOOL GetBlock(TTableBlock& block) const;
  void ClearCells();
  void DeleteCells();
  void InsertRow();
  void GenerateData();
  void MoveColumnsLeft();
  void MoveColumnsRight();
  void AddColumn();
  // Statistics of kind TABLE_STAT_*; FALSE (and message 597) when no cell
  // of the block holds a value.
  BOOL GetSelectionStats(int kind, int& count, double& value, TTableBlock& block);
  void ShowSelectionStats(int kind);
  void ShowPendulumPeriod();

  // The export file; FALSE (message 174 shown) when it could not be written.
  BOOL ExportToFile(const char* path);

  // Printing: every row filled, then the sheet prints under "Print Grid"
  // through the printer context (null: the printer of `printData`, or the
  // default printer). The sheet keeps neither afterwards.
  BOOL PrintTable(wxDC* printerDC, const wxPrintData* printData = nullptr);

  static int GetRememberedColumn() { return s_nRememberedCol; }
  static void SetRememberedColumn(int col) { s_nRememberedCol = col; }
  BOOL IsReplayingGroup() const { return m_bReplaying; }
  unsigned long GetCellWrites() const { return m_nCellWrites; }

 protected:
  void AdjustContextMenu(std::vector<TLabMenuItem>& items) override;
  BOOL OnWindowCommand(UINT nCommand) override;

 private:
  // ISheetOwner.
  LRESULT OnSheetNotify(UINT message, LPARAM lParam) override;
  void OnSheetCommand(WORD code) override;

  // Every cell of the block becomes empty (formula columns excepted); by
  // the Delete key also not those of locked columns, and not at all during
  // fast acquisition (message 590).
  void ClearBlockValues(BOOL bByKey);
  void SetupSheet();
  void FitHeaderWidth(int index);
  void WriteCell(int index, int row, BOOL bLock);
  // Rows are value indexes, ranges [first, end).
  void FillRows(int first, int end);
  void HoldRows(int first, int end);
  void MarkRowFilled(int row);
  void ClearRowMarks(int first, int end);
  // The held rows outside [first, end) lose their texts and marks.
  void ReleaseRowsOutside(int first, int end);
  // Column `index` written again in the filled rows of the fill range; its
  // filled rows outside the range lose their mark.
  void RewriteColumn(int index, int first, int end);
  TTableFillRange CurrentFillRange() const;
  int LongestCount() const;
  BOOL IsFastCollecting() const;
  void MarkModified() { SetModifiedFlag(TRUE); }
  void Redraw();
  void OnDestroyWindow();
  void ShowRowsCut();

  std::vector<CDataItem*> m_arrItems;
  std::vector<double> m_arrWidths;
  int m_nHighlightRow = -1;
  CDataGroup* m_pReplayGroup = nullptr;
  int m_nReplayPos = 0;
  BOOL m_bSettingRecord = FALSE;
  BOOL m_bDestroyed = FALSE;
  BOOL m_bDeferFill = FALSE;  // while the columns are set up: one fill after them
  BOOL m_bPasting = FALSE;
  int m_nPasteRowsRefused = 0;  // cells of the current paste past the rows a column holds
  // Outside the rows [m_nHeldFirst, m_nHeldEnd) the sheet holds neither a
  // text the table wrote nor a filled mark.
  int m_nHeldFirst = 0, m_nHeldEnd = 0;
  int m_nFillTop = 0;  // the top row of the last fill
  unsigned long m_nCellWrites = 0;
  std::string m_text;  // one cell's text, kept to spare allocations

  static int s_nRememberedCol;
};
