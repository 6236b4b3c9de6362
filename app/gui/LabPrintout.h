// Printing of the page view: its printout (the selected chart, or the page's
// snapshot, on one page) and the print service, the print dialog and the
// printer behind one hook that tests replace to print into a bitmap.
#pragma once
#include <wx/print.h>

#include <functional>
#include <vector>

#include "app/ViewRules.h"
#include "platform/afx/WinTypes.h"

class CLabPage;
class wxDC;
class wxWindow;

// One page: in print mode 0 the page's selected or first chart (visible or
// not while previewing, the visible one while printing), in mode 2 the
// snapshot; mode 1 draws nothing (tables print through their sheet).
class CLabPrintout : public wxPrintout {
 public:
  // `page` and `snapshot` stay alive while the printout does.
  CLabPrintout(CLabPage* page, int printMode, const std::vector<BYTE>* snapshot);

  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool OnPrintPage(int page) override;

  // The page's mapping before drawing, whatever size the context has (a
  // preview draws into a smaller bitmap): in mode 2 logical units are screen
  // pixels (user scale of the printer's pixels per inch over the screen's),
  // else pixels at the context's own resolution. Returns the drawing
  // rectangle in logical units.
  TPrintRect PrepareDC(wxDC& dc);
  // Draws the page into `dc` prepared by PrepareDC over `drawing`.
  void PrintPage(wxDC& dc, const TPrintRect& drawing);

  int GetPrintMode() const { return m_nMode; }

 private:
  CLabPage* m_page;
  int m_nMode;
  const std::vector<BYTE>* m_snapshot;
};

// The packed bitmap (24 or 32 bits, uncompressed, bottom-up) as an image;
// invalid for anything else.
wxImage DibToImage(const std::vector<BYTE>& dib);

// A print job: a printout printed page by page on the printer the user
// chooses, or the table, whose sheet prints itself: the dialog offers pages
// `minPage` … `maxPage` (range preset to all, no selection, no print to
// file, with collation), then `printTable` runs with the chosen range (0, 0
// for all) and the printer's context (null: the printer of `printData`).
struct TPrintJob {
  wxPrintout* printout = nullptr;
  int minPage = 1;
  int maxPage = 1;
  std::function<BOOL(int from, int to, wxDC* printerDC, const wxPrintData* printData)> printTable;
};

// The print dialog and the printer: TRUE when the job was printed, FALSE
// when the dialog was cancelled or printing failed. The program's shows the
// toolkit's print dialog (remembering the choice between jobs); tests put
// their own (null gives the program's back).
using PrintJobFn = std::function<BOOL(wxWindow* parent, TPrintJob& job)>;
void SetPrintService(PrintJobFn fn);
BOOL RunPrintJob(wxWindow* parent, TPrintJob& job);

// Runs `printout` on `dc` as the toolkit's printer does (pages from … to
// of its page information, 0 for its own range), `printerPPI` being the
// context's resolution; for tests and pictures printed into bitmaps.
BOOL PrintOnContext(wxPrintout& printout, wxDC& dc, wxSize printerPPI, int from = 0, int to = 0);
