/*
 * Runs print jobs and draws the single page of a chart or snapshot. RunPrintJob passes a job to a
 * replaceable service, whose default hands a printout to the toolkit's printer or shows the print
 * dialog and calls the job's table function. For each page OnPrintPage has PrepareDC set the
 * context's scale, then gives PrintPage the resulting page rectangle in logical units.
 * PrintOnContext drives a printout through the same callbacks on a context the caller supplies,
 * without a dialog.
 */
#include "app/gui/LabPrintout.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/printdlg.h>

#include <cstdlib>
#include <memory>

#include "pages/gui/LabChart.h"
#include "pages/gui/LabPage.h"
#include "widgets/WidgetRules.h"

namespace {

// The toolkit's printer with the print dialog; the choice is kept for the
// next job.
wxPrintDialogData& ProgramPrintData() {
  static wxPrintDialogData data;
  return data;
}

// A printout takes precedence over a table function; a job with neither is refused. FALSE covers
// both a cancelled dialog and a failed print, and in either case the kept print settings stay as
// they were.
BOOL ProgramPrintJob(wxWindow* parent, TPrintJob& job) {
  if (job.printout != nullptr) {
    wxPrinter printer(&ProgramPrintData());
    const bool ok = printer.Print(parent, job.printout, true);
    if (ok) ProgramPrintData() = printer.GetPrintDialogData();
    return ok ? TRUE : FALSE;
  }
  if (!job.printTable) return FALSE;
  // A copy, so this job's page range and a cancelled dialog leave the kept settings alone.
  wxPrintDialogData data(ProgramPrintData());
  data.SetMinPage(job.minPage);
  data.SetMaxPage(job.maxPage);
  data.SetFromPage(job.minPage);
  data.SetToPage(job.maxPage);
  data.SetAllPages(true);
  data.EnableSelection(false);
  data.EnablePrintToFile(false);
  data.EnablePageNumbers(true);
  data.SetCollate(true);
  wxPrintDialog dialog(parent, &data);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  ProgramPrintData() = dialog.GetPrintDialogData();
  wxPrintDialogData& chosen = ProgramPrintData();
  // Both stay 0 when all pages are chosen; only an explicit range passes page numbers.
  int from = 0;
  int to = 0;
  if (!chosen.GetAllPages()) {
    from = chosen.GetFromPage();
    to = chosen.GetToPage();
  }
  // The dialog's context is ours once taken (some ports make none: the
  // sheet then prints on the dialog's printer itself).
  std::unique_ptr<wxDC> dc(dialog.GetPrintDC());
  return job.printTable(from, to, dc.get(), &chosen.GetPrintData());
}

PrintJobFn& PrintService() {
  static PrintJobFn fn = &ProgramPrintJob;
  return fn;
}

}  // namespace

// An empty function restores the default, so RunPrintJob always has something to call.
void SetPrintService(PrintJobFn fn) { PrintService() = fn ? std::move(fn) : PrintJobFn(&ProgramPrintJob); }

BOOL RunPrintJob(wxWindow* parent, TPrintJob& job) { return PrintService()(parent, job); }

// Turns an uncompressed 24 or 32 bit DIB into an image; whatever it does not accept gives an
// invalid image, which callers test with IsOk.
wxImage DibToImage(const std::vector<BYTE>& dib) {
  // 40 bytes is the size of a BITMAPINFOHEADER; less cannot be read as one.
  if (dib.size() < 40) return wxImage();
  const TBitmapInfoHeader h = ReadDibHeader(dib);
  if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0)
    return wxImage();
  const int w = h.biWidth;
  // A positive height means the rows are stored from the bottom up, a negative one from the top
  // down.
  const bool bottomUp = h.biHeight > 0;
  const int rows = bottomUp ? h.biHeight : -h.biHeight;
  const std::size_t stride = DibRowBytes(w, h.biBitCount);
  // Above 8 bits a packed bitmap has no colour table unless it counts one.
  const std::size_t offset = h.biSize + 4 * static_cast<std::size_t>(h.biClrUsed);
  // The offset is tested first because the unsigned subtraction would wrap. Dividing instead of
  // multiplying keeps large sizes from overflowing. With 2 rows of 8 bytes after a 40-byte header,
  // 56 bytes give 16 / 8 = 2 and pass, while 55 give 1 and are refused.
  if (offset > dib.size() || (dib.size() - offset) / stride < static_cast<std::size_t>(rows)) return wxImage();
  // The pixels need no clearing, as the loops write each one.
  wxImage image(w, rows, false);
  unsigned char* rgb = image.GetData();
  const int bytes = h.biBitCount / 8;
  for (int y = 0; y < rows; ++y) {
    // In a bottom-up bitmap of 3 rows, image row 0 is read from stored row 2.
    const BYTE* in = dib.data() + offset + static_cast<std::size_t>(bottomUp ? rows - 1 - y : y) * stride;
    for (int x = 0; x < w; ++x, in += bytes) {
      unsigned char* out = rgb + 3 * (static_cast<std::size_t>(y) * w + x);
      // A DIB stores blue, green, red and the image wants red, green, blue; the fourth byte of a
      // 32 bit pixel is skipped.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return image;
}

// The snapshot is not converted until PrintPage runs, so it and the page must outlive the printing
// or preview.
CLabPrintout::CLabPrintout(CLabPage* page, int printMode, const std::vector<BYTE>* snapshot)
    : wxPrintout("Vantrel"), m_page(page), m_nMode(printMode), m_snapshot(snapshot) {}

void CLabPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

// Sets the scale so that drawing code can work in screen or context pixels, and returns the page
// in those units. For a snapshot on a 4960 x 7016 page at 600 ppi with a 96 ppi screen, the ratio
// is 6.25 and the result 793 x 1122. On the printer the scale is then 6.25; in a preview bitmap
// 496 wide it is 0.625.
TPrintRect CLabPrintout::PrepareDC(wxDC& dc) {
  int pageW = 0, pageH = 0;
  GetPageSizePixels(&pageW, &pageH);
  const wxSize size = dc.GetSize();
  if (pageW <= 0 || pageH <= 0) {
    pageW = size.x;
    pageH = size.y;
  }
  // A preview draws the printer's page into a bitmap of another size.
  const double toDevX = pageW > 0 ? static_cast<double>(size.x) / pageW : 1.0;
  const double toDevY = pageH > 0 ? static_cast<double>(size.y) / pageH : 1.0;
  dc.SetDeviceOrigin(0, 0);
  dc.SetLogicalOrigin(0, 0);
  int printerX = 0, printerY = 0, screenX = 0, screenY = 0;
  GetPPIPrinter(&printerX, &printerY);
  GetPPIScreen(&screenX, &screenY);
  if (m_nMode != PRINT_MODE_PAGE) {
    // The context's own resolution: fonts in points come out at their size
    // on paper also where a preview's bitmap stands for the printer.
    const wxSize own = dc.GetPPI();
    // Without usable resolutions the drawing units are simply the printer's page pixels.
    if (printerX <= 0 || printerY <= 0 || own.x <= 0 || own.y <= 0) {
      dc.SetUserScale(toDevX, toDevY);
      return {0, 0, pageW, pageH};
    }
    const double ratioX = static_cast<double>(printerX) / own.x;
    const double ratioY = static_cast<double>(printerY) / own.y;
    dc.SetUserScale(toDevX * ratioX, toDevY * ratioY);
    return {0, 0, static_cast<int>(pageW / ratioX), static_cast<int>(pageH / ratioY)};
  }
  // All four become 1 together, giving a ratio of 1 and no division by zero.
  if (printerX <= 0 || printerY <= 0 || screenX <= 0 || screenY <= 0) printerX = printerY = screenX = screenY = 1;
  // The snapshot's screen pixels at their size on paper.
  const double ratioX = static_cast<double>(printerX) / screenX;
  const double ratioY = static_cast<double>(printerY) / screenY;
  dc.SetUserScale(toDevX * ratioX, toDevY * ratioY);
  return {0, 0, static_cast<int>(pageW / ratioX), static_cast<int>(pageH / ratioY)};
}

void CLabPrintout::PrintPage(wxDC& dc, const TPrintRect& drawing) {
  if (m_nMode == PRINT_MODE_PAGE) {
    // An absent or unreadable snapshot leaves the page blank; OnPrintPage still reports success.
    if (m_snapshot == nullptr || m_snapshot->empty()) return;
    const wxImage image = DibToImage(*m_snapshot);
    if (!image.IsOk()) return;
    const TPrintRect place = PlaceSnapshot(drawing, image.GetWidth(), image.GetHeight());
    if (place.Width() <= 0 || place.Height() <= 0) return;
    // Stretching samples the pixels: shrunk into a preview's smaller page
    // the snapshot lost its one-pixel strokes (the minus of "-2"). Where it
    // shrinks it is averaged down to the pixels it covers first.
    const int coverW = std::abs(dc.LogicalToDeviceXRel(place.Width()));
    const int coverH = std::abs(dc.LogicalToDeviceYRel(place.Height()));
    const wxImage shown = coverW > 0 && coverH > 0 && (coverW < image.GetWidth() || coverH < image.GetHeight())
                              ? image.Scale(coverW, coverH, wxIMAGE_QUALITY_BOX_AVERAGE)
                              : image;
    const wxBitmap bitmap(shown);
    // Declared after the bitmap, so the context is destroyed first and lets go of it.
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    // The source size is that of the possibly reduced image, not of the original snapshot.
    dc.StretchBlit(place.left, place.top, place.Width(), place.Height(), &source, 0, 0, shown.GetWidth(),
                   shown.GetHeight());
    return;
  }
  if (m_nMode != PRINT_MODE_CHART || m_page == nullptr) return;
  CLabChart* chart = m_page->GetActiveChart(IsPreview() ? FALSE : TRUE);
  if (chart == nullptr || !chart->GetChart().IsCreated()) return;
  const TPrintRect area = ShrinkPrintRect(drawing);
  // Lines and edges scaled from the screen to the context's resolution.
  chart->GetChart().Print(dc, area.left, area.top, area.Width(), area.Height());
}

bool CLabPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  // False tells the toolkit to stop the job, so it is kept for a wrong page number or an unusable
  // context.
  if (page != 1 || dc == nullptr || !dc->IsOk()) return false;
  const TPrintRect drawing = PrepareDC(*dc);
  PrintPage(*dc, drawing);
  return true;
}

// The resolutions and page sizes must be set before OnPreparePrinting, since a printout may
// measure its pages there. A from or to of 0 or less keeps the printout's own range.
BOOL PrintOnContext(wxPrintout& printout, wxDC& dc, wxSize printerPPI, int from, int to) {
  if (!dc.IsOk() || printerPPI.x <= 0 || printerPPI.y <= 0) return FALSE;
  printout.SetDC(&dc);
  printout.SetPPIPrinter(printerPPI.x, printerPPI.y);
  const wxSize screen = wxGetDisplayPPI();
  printout.SetPPIScreen(screen.x > 0 ? screen.x : printerPPI.x, screen.y > 0 ? screen.y : printerPPI.y);
  const wxSize size = dc.GetSize();
  printout.SetPageSizePixels(size.x, size.y);
  printout.SetPaperRectPixels(wxRect(size));
  // Pixels times 25.4 over ppi in whole numbers: 4960 pixels at 600 ppi give 209 mm, the fraction
  // being dropped.
  printout.SetPageSizeMM(size.x * 254 / (10 * printerPPI.x), size.y * 254 / (10 * printerPPI.y));
  printout.OnPreparePrinting();
  int minPage = 0, maxPage = 0, first = 0, last = 0;
  printout.GetPageInfo(&minPage, &maxPage, &first, &last);
  if (from > 0) first = from;
  if (to > 0) last = to;
  printout.OnBeginPrinting();
  bool ok = printout.OnBeginDocument(first, last);
  if (ok) {
    // A failed page ends the loop, but its EndPage and the document's end still run, so each start
    // has its matching end.
    for (int p = first; ok && p <= last && printout.HasPage(p); ++p) {
      dc.StartPage();
      ok = printout.OnPrintPage(p);
      dc.EndPage();
    }
    printout.OnEndDocument();
  }
  printout.OnEndPrinting();
  // The context belongs to the caller and may go before the printout does.
  printout.SetDC(nullptr);
  return ok ? TRUE : FALSE;
}
