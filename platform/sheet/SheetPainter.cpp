/*
 * Draws one laid-out page of a sheet onto a wxDC at a given scale, with its header rows,
 * row-header column, grid and texts. PaintSheetPage first turns model sizes into device edges,
 * then paints the header rows and after them each data row from left to right, every box before
 * its text. Fonts and text drawing go through MakeSheetFont and DrawSheetText, which depend on no
 * page state.
 */
#include "platform/sheet/SheetPainter.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxColour SheetColour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

wxFont MakeSheetFont(const TSheetFont& font, double pixelsPerSheetPixel) {
  wxFontFamily family = wxFONTFAMILY_SWISS;
  if (font.family == SS_FF_ROMAN) family = wxFONTFAMILY_ROMAN;
  if (font.family == SS_FF_MODERN) family = wxFONTFAMILY_MODERN;
  const LONG height = std::max<LONG>(1, font.height);
  // The height counts as points. With a positive scale it becomes device pixels through 96 sheet
  // pixels to 72 points, so 10 at scale 1 gives 13; otherwise it is passed on as a point size.
  wxFontInfo info = pixelsPerSheetPixel > 0
                        ? wxFontInfo(wxSize(0, std::max(1, static_cast<int>(std::lround(
                                                   height * kSheetPixelsPerInch / 72.0 * pixelsPerSheetPixel)))))
                        : wxFontInfo(static_cast<int>(height));
  info.Family(family).FaceName(wxString::FromUTF8(font.face)).Italic(font.italic != FALSE);
  // Only two weights come out: 400 draws as normal, 600 and 700 as bold.
  info.Weight(font.weight >= 600 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  return wxFont(info);
}

void DrawSheetText(wxDC& dc, const std::string& text, const wxRect& rect, DWORD style) {
  if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
  wxDCClipper clip(dc, rect);
  const wxString all = wxString::FromUTF8(text);
  const int hAlign = (style & SS_STYLE_HCENTER) ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT;
  // The side margin follows the cell's height and so the scale: 1 up to a height of 23, 2 from 24.
  const int pad = std::max(1, rect.height / 12);
  const wxRect inner = wxRect(rect).Deflate(pad, 0);
  if (style & SS_STYLE_MULTILINE) {
    const int vAlign = (style & SS_STYLE_VCENTER) ? wxALIGN_CENTRE_VERTICAL : wxALIGN_TOP;
    dc.DrawLabel(all, inner, hAlign | vAlign);
  } else {
    // One line: the first line of the text, centred vertically.
    dc.DrawLabel(all.BeforeFirst('\n'), inner, hAlign | wxALIGN_CENTRE_VERTICAL);
  }
}

namespace {

int Px(double v, double scale) { return static_cast<int>(std::lround(v * scale)); }

}  // namespace

void PaintSheetPage(wxDC& dc, const CSheetModel& m, const TSheetPage& page, const wxRect& rect,
                    const TSheetPaintLook& look) {
  const TSheetSettings& s = m.GetSettings();
  const double k = look.scale;
  wxDCClipper clip(dc, rect);
  // Column edges and row edges in device units, from the rectangle's corner:
  // each edge the running total of the sizes before it, rounded once, so
  // the rounding of each size does not add up (in a preview's page a page of
  // rows ran past the page's bottom and its last row was cut off).
  double x = SheetRowHeaderWidth(m);
  // Holds one edge more than the page has columns: xs[i] is the left and xs[i + 1] the right edge
  // of column col1 + i. The first entry exists even on a page without columns and also ends the
  // row-header column. Three widths of 10.4 at scale 1, with no row header, give 0, 10, 21, 31.
  std::vector<int> xs{rect.x + Px(x, k)};
  for (LONG c = page.col1; c <= page.col2; ++c) {
    x += m.GetColWidth(c);
    xs.push_back(rect.x + Px(x, k));
  }
  double headerY = 0;
  struct THeaderRow {
    LONG code;
    int top, bottom;
  };
  std::vector<THeaderRow> headerRows;
  for (LONG code : {SS_HEADER, SS_HEADER2}) {
    if (m.GetColHeaderRows() < (code == SS_HEADER ? 1 : 2)) break;
    const int top = rect.y + Px(headerY, k);
    // These are the heights SheetHeaderHeight adds up for the layout, so the data rows start right
    // below the room reserved there.
    headerY += m.GetRowHeight(code);
    headerRows.push_back({code, top, rect.y + Px(headerY, k)});
  }
  double y = headerY;
  std::vector<int> ys{rect.y + Px(y, k)};
  for (LONG r = page.row1; r <= page.row2; ++r) {
    y += m.GetRowHeight(r);
    ys.push_back(rect.y + Px(y, k));
  }
  // The grid grows with the scale but never vanishes: 3.125 gives 3, 0.3 rounds to 0 and is raised
  // to 1.
  const int lineWidth = std::max(1, Px(1, k));
  const wxPen gridPen(SheetColour(look.color ? s.grid : RGB(0, 0, 0)), lineWidth);
  const wxColour headerBack = SheetColour(look.shadows ? s.headerBackground : RGB(255, 255, 255));
  dc.SetBackgroundMode(wxTRANSPARENT);

  auto box = [&](const wxRect& r, const wxColour& back) {
    dc.SetBrush(wxBrush(back));
    dc.SetPen(gridPen);
    // The extra line width puts the right and bottom border onto the next cell's first line, so
    // neighbours share one grid line instead of showing two.
    dc.DrawRectangle(r.x, r.y, r.width + lineWidth, r.height + lineWidth);
  };
  // Header rows, merged spans cut to the page's columns.
  for (const auto& [code, top, bottom] : headerRows) {
    const int height = bottom - top;
    dc.SetFont(MakeSheetFont(m.GetFont(page.col1, code), k));
    dc.SetTextForeground(SheetColour(s.headerText));
    for (LONG c = page.col1; c <= page.col2;) {
      LONG first, last;
      m.GetHeaderSpan(c, code, first, last);
      // A merged span may begin before this page or end after it. Drawing starts at c rather than
      // first, so the index into xs stays on the page and the text is shown again on each page the
      // span reaches. For a span 3-6 on a page of columns 4-5, the box covers 4-5 and the loop
      // ends at c = 6.
      last = std::min(last, page.col2);
      const wxRect cell(xs[c - page.col1], top, xs[last - page.col1 + 1] - xs[c - page.col1], height);
      box(cell, headerBack);
      dc.SetFont(MakeSheetFont(m.GetFont(c, code), k));
      DrawSheetText(dc, m.GetText(c, code), wxRect(cell).Deflate(lineWidth), m.GetCellType(c, code).style);
      c = last + 1;
    }
    if (m.GetRowHeaderCols() > 0)
      box(wxRect(rect.x, top, xs[0] - rect.x, height), headerBack);
  }
  // Row headers and cells.
  for (LONG r = page.row1; r <= page.row2; ++r) {
    const int top = ys[r - page.row1], height = ys[r - page.row1 + 1] - top;
    if (m.GetRowHeaderCols() > 0) {
      const wxRect cell(rect.x, top, xs[0] - rect.x, height);
      box(cell, headerBack);
      dc.SetFont(MakeSheetFont(m.GetFont(SS_HEADER, r), k));
      dc.SetTextForeground(SheetColour(s.headerText));
      DrawSheetText(dc, m.GetText(SS_HEADER, r), wxRect(cell).Deflate(lineWidth), m.GetCellType(SS_HEADER, r).style);
    }
    // Colours belong to the whole row, so they are settled once before its cells; without
    // look.color the row is black on white whatever the model holds.
    COLORREF back = s.background, text = s.text;
    if (look.color)
      m.GetRowColor(r, back, text);
    else
      back = RGB(255, 255, 255), text = RGB(0, 0, 0);
    for (LONG c = page.col1; c <= page.col2; ++c) {
      const wxRect cell(xs[c - page.col1], top, xs[c - page.col1 + 1] - xs[c - page.col1], height);
      box(cell, SheetColour(back));
      const std::string& t = m.CellText(c, r);
      // The box is already drawn, so an empty cell keeps its background and grid and only the font
      // work is saved.
      if (t.empty()) continue;
      dc.SetFont(MakeSheetFont(m.GetFont(c, r), k));
      dc.SetTextForeground(SheetColour(text));
      DrawSheetText(dc, t, wxRect(cell).Deflate(lineWidth), m.GetCellType(c, r).style);
    }
  }
}
