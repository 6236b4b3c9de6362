/*
 * Prints a sheet page by page as a wxPrintout. Without a context Run hands this object to
 * wxPrinter, which calls the overrides; with one, Run makes the calls itself. OnPreparePrinting
 * has to come first either way, because HasPage and GetPageInfo rely on the page count it stores.
 */
#include "platform/sheet/SheetPrintout.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

#include "platform/sheet/SheetGrid.h"

CSheetPrintout::CSheetPrintout(const CSheetGrid* sheet, const std::string& jobName)
    : wxPrintout(wxString::FromUTF8(jobName)), m_sheet(sheet) {}

void CSheetPrintout::OnPreparePrinting() { m_pages = static_cast<int>(m_sheet->GetPrintPageCount()); }

bool CSheetPrintout::HasPage(int page) { return page >= 1 && page <= m_pages; }

// A bound below 1 counts as not set and gives the first or last page; larger ones are cut to the
// page count, so 2 to 9 of a 5-page sheet becomes 2 to 5.
void CSheetPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  TSheetPrintOptions o;
  m_sheet->GetPrintOptions(o);
  *minPage = 1;
  *maxPage = m_pages;
  *pageFrom = o.pageFrom >= 1 ? std::min<int>(o.pageFrom, m_pages) : 1;
  *pageTo = o.pageTo >= 1 ? std::min<int>(o.pageTo, m_pages) : m_pages;
}

bool CSheetPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || !dc->IsOk()) return false;
  int ppiX = 0, ppiY = 0, w = 0, h = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  GetPageSizePixels(&w, &h);
  if (ppiX <= 0 || ppiY <= 0) ppiX = ppiY = 72;
  TSheetPrintOptions o;
  m_sheet->GetPrintOptions(o);
  // The page's pixels may be scaled by the printing framework: draw in the
  // context's own device units.
  dc->SetUserScale(1, 1);
  dc->SetDeviceOrigin(0, 0);
  // Margins are in inches: 0.5 at 600 pixels per inch is 300 pixels.
  const int left = static_cast<int>(std::lround(o.marginLeft * ppiX));
  const int top = static_cast<int>(std::lround(o.marginTop * ppiY));
  const int right = static_cast<int>(std::lround(o.marginRight * ppiX));
  const int bottom = static_cast<int>(std::lround(o.marginBottom * ppiY));
  const wxRect rect(left, top, w - left - right, h - top - bottom);
  return m_sheet->PrintPage(*dc, page, rect) != FALSE;
}

bool CSheetPrintout::Run(wxDC* printerDC, const wxPrintData* printData) {
  if (!printerDC) {
    wxPrintDialogData data;
    if (printData != nullptr) data.SetPrintData(*printData);
    wxPrinter printer(&data);
    // The last argument turns the print dialog off.
    return printer.Print(nullptr, this, false);
  }
  if (!printerDC->IsOk()) return false;
  // The printer dialog's context: the same steps as the toolkit's printer.
  SetDC(printerDC);
  const wxSize ppi = printerDC->GetPPI();
  SetPPIPrinter(ppi.x, ppi.y);
  SetPPIScreen(ppi.x, ppi.y);
  const wxSize size = printerDC->GetSize();
  SetPageSizePixels(size.x, size.y);
  SetPaperRectPixels(wxRect(size));
  OnPreparePrinting();
  int minPage, maxPage, from, to;
  GetPageInfo(&minPage, &maxPage, &from, &to);
  // The document begins and ends (StartDoc, EndDoc) in the base's handlers.
  OnBeginPrinting();
  bool ok = OnBeginDocument(from, to);
  if (ok) {
    // A failed page ends the loop, but its EndPage and then OnEndDocument still run, so the
    // started job is closed.
    for (int p = from; ok && p <= to && HasPage(p); ++p) {
      printerDC->StartPage();
      ok = OnPrintPage(p);
      printerDC->EndPage();
    }
    OnEndDocument();
  }
  OnEndPrinting();
  // The context stays the caller's; this object must not keep a pointer to it after Run.
  SetDC(nullptr);
  return ok;
}
