/*
 * Turns a sheet's column widths and row heights into the list of pages needed to print it. The
 * repeated headers are taken off the paper's printable size first, then columns and rows are cut
 * separately into bands, and each column band is paired with each row band.
 */
#include "platform/sheet/SheetPageLayout.h"

#include <algorithm>

double SheetHeaderHeight(const CSheetModel& model) {
  double h = 0;
  if (model.GetColHeaderRows() >= 1) h += model.GetRowHeight(SS_HEADER);
  if (model.GetColHeaderRows() >= 2) h += model.GetRowHeight(SS_HEADER2);
  return h;
}

double SheetRowHeaderWidth(const CSheetModel& model) {
  return model.GetRowHeaderCols() > 0 ? model.GetColWidth(SS_HEADER) : 0;
}

namespace {

// Bands of consecutive items whose sizes fit into `room`, at least one item each.
template <typename SizeOf>
std::vector<std::pair<LONG, LONG>> Bands(LONG count, double room, SizeOf sizeOf) {
  std::vector<std::pair<LONG, LONG>> bands;
  LONG first = 1;
  double used = 0;
  for (LONG i = 1; i <= count; ++i) {
    const double size = sizeOf(i);
    // The test on first keeps an oversized item from leaving an empty band before it. With room
    // 100 and sizes 60, 50, 120, the bands are 1-1, 2-2 and 3-3.
    if (i > first && used + size > room) {
      bands.push_back({first, i - 1});
      first = i;
      used = 0;
    }
    used += size;
  }
  if (count >= 1) bands.push_back({first, count});
  // Without items one empty band remains, so the product below still yields a page.
  if (bands.empty()) bands.push_back({1, 0});
  return bands;
}

}  // namespace

std::vector<TSheetPage> LayoutSheetPages(const CSheetModel& model, const TSheetPaper& paper) {
  const double width = std::max(1.0, paper.ContentWidth() - SheetRowHeaderWidth(model));
  const double height = std::max(1.0, paper.ContentHeight() - SheetHeaderHeight(model));
  const auto across = Bands(model.GetMaxCols(), width, [&](LONG c) { return model.GetColWidth(c); });
  const auto down = Bands(model.GetMaxRows(), height, [&](LONG r) { return model.GetRowHeight(r); });
  std::vector<TSheetPage> pages;
  pages.reserve(across.size() * down.size());
  for (const auto& [c1, c2] : across)
    for (const auto& [r1, r2] : down) pages.push_back(TSheetPage{c1, c2, r1, r2});
  return pages;
}
