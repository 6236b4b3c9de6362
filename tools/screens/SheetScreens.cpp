// The spreadsheet control laid out as the table window lays it out: two
// header rows (group names merged, captions on up to three lines), numbered
// rows, a text column, a highlighted current row and a selected block.
#include <cstdio>
#include <string>

#include "ScreenCase.h"
#include "platform/sheet/SheetGrid.h"
#include "vantrel_source_dir.h"

namespace {

wxWindow* MakeSheet(wxFrame* frame) {
  auto* grid = new CSheetGrid(frame);
  CSheetModel& m = grid->Model();
  m.LoadSettings(std::string(VANTREL_SOURCE_DIR) + "/resource/settings/table.kcfg");
  m.SetMaxCols(5);
  m.SetMaxRows(60);
  m.SetColHeaderRows(2);
  m.SetRowHeaderCols(1);
  m.SetRowMerge(SS_HEADER, TRUE);
  m.SetHeaderSize(48);
  m.SetBool(SS_OPT_THICK_CURSOR, TRUE);
  TSheetFont bold = m.GetFont(1, SS_HEADER);
  bold.weight = 700;
  m.SetFont(SS_ALL, SS_HEADER, bold);
  m.SetFont(SS_ALL, SS_HEADER2, bold);
  const double h = m.GetRowHeight(SS_HEADER);
  m.SetRowHeight(SS_ALL, static_cast<int>(h * 1.2));
  m.SetRowHeight(SS_HEADER2, 3 * h);
  const char* groups[] = {"当前", "当前", "当前", "实验1", "实验1"};
  const char* captions[] = {"t(s) ", "F(N) \n拉力\n(CH1)", "备注", "t(s) ", "F(N) \n拉力\n(CH1)"};
  for (LONG c = 1; c <= 5; ++c) {
    m.SetText(c, SS_HEADER, groups[c - 1]);
    m.SetText(c, SS_HEADER2, captions[c - 1]);
    m.SetCellType(c, SS_HEADER2, MakeStaticCellType(0xC4));
    m.SetCellType(c, SS_ALL, c == 3 ? MakeEditCellType(0x920080, 50, SS_CHARS_ANY, SS_CASE_AS_TYPED)
                                    : MakeEditCellType(0x420080, 50, SS_CHARS_NUMERIC, SS_CASE_LOWER));
  }
  m.SetColumnLock(1, TRUE);
  for (LONG r = 1; r <= 24; ++r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", (r - 1) * 0.1);
    m.SetText(1, r, text);
    m.SetText(4, r, text);
    std::snprintf(text, sizeof text, "%.3f", 2.0 + 0.15 * r - 0.004 * r * r);
    m.SetText(2, r, text);
    std::snprintf(text, sizeof text, "%.3f", 1.9 + 0.12 * r - 0.003 * r * r);
    m.SetText(5, r, text);
  }
  m.SetText(3, 1, "静止");
  m.SetText(3, 6, "开始拉动");
  m.SetRowColor(4, RGB(0, 0, 255), RGB(255, 255, 255));  // the current row
  m.SetSelection(TSheetBlock{2, 8, 2, 11});
  m.SetActiveCell(2, 8);
  return grid;
}

const CScreenCaseRegistrar g_sheet("sheet-grid", wxSize(560, 420), &MakeSheet);

}  // namespace
