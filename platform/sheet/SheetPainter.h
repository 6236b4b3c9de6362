// Drawing shared by the control's header labels, printing and the preview:
// fonts and colours of the model as wxWidgets objects, a cell text placed by
// its style, and one printed page drawn into a rectangle of any context.
#pragma once
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <string>

#include "platform/sheet/SheetPageLayout.h"

class wxDC;

wxColour SheetColour(COLORREF c);
// The font at its point size, or, when `pixelsPerSheetPixel` > 0, at the
// pixel height it has on the sheet times that scale (for printing and the
// preview, whose devices have other resolutions).
wxFont MakeSheetFont(const TSheetFont& font, double pixelsPerSheetPixel = 0);
// Draws `text` into `rect` as the cell style places it: centred or from the
// left, several lines at "\n" for multi-line cells, clipped to the rectangle.
void DrawSheetText(wxDC& dc, const std::string& text, const wxRect& rect, DWORD style);

struct TSheetPaintLook {
  double scale = 1;      // device units per sheet pixel
  BOOL color = TRUE;     // row colours (else black on white)
  BOOL shadows = TRUE;   // shaded header cells (else white)
};
// Draws the cells of `page` with the header rows above and the row-header
// column to the left, from the top-left corner of `rect`, clipped to it.
void PaintSheetPage(wxDC& dc, const CSheetModel& model, const TSheetPage& page, const wxRect& rect,
                    const TSheetPaintLook& look);
