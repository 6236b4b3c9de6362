// How a sheet is cut into printed pages. Window-free.
//
// Sizes are in the sheet's screen pixels, 96 to the inch. Every page repeats
// the header rows and the row-header column; the cells are cut into bands of
// whole columns across and whole rows down (a column or row wider than a
// page gets a page of its own and is cut at its edge). Pages are numbered
// down the first band of columns, then down the next.
#pragma once
#include <vector>

#include "platform/sheet/SheetModel.h"

constexpr double kSheetPixelsPerInch = 96.0;

struct TSheetPage {
  LONG col1 = 1, col2 = 0;  // col2 < col1: no columns
  LONG row1 = 1, row2 = 0;  // row2 < row1: no rows
  bool operator==(const TSheetPage&) const = default;
};

// The paper and its margins, in inches (A4 portrait by default).
struct TSheetPaper {
  double width = 8.27, height = 11.69;
  double marginLeft = 0.5, marginTop = 0.5, marginRight = 0.5, marginBottom = 0.5;
  // The printable part in sheet pixels.
  double ContentWidth() const { return (width - marginLeft - marginRight) * kSheetPixelsPerInch; }
  double ContentHeight() const { return (height - marginTop - marginBottom) * kSheetPixelsPerInch; }
};

// Sizes of the parts that every page repeats.
double SheetHeaderHeight(const CSheetModel& model);    // the column-header rows
double SheetRowHeaderWidth(const CSheetModel& model);  // 0 without a row-header column

// The pages of `model` on `paper`; always at least one.
std::vector<TSheetPage> LayoutSheetPages(const CSheetModel& model, const TSheetPaper& paper);
