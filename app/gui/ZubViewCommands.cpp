// The page view's commands, printing and preview (the rules are window-free
// in app/ViewRules.h).
#include <wx/frame.h>
#include <wx/print.h>

#include <algorithm>

#include "app/ViewRules.h"
#include "app/ZubApp.h"
#include "app/gui/LabPreviewView.h"
#include "app/gui/LabPrintout.h"
#include "app/gui/ZubView.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/Syslog.h"
#include "pages/PageLayout.h"
#include "pages/gui/ChartCommands.h"
#include "pages/gui/LabChart.h"
#include "pages/gui/LabGrid.h"
#include "pages/gui/SpreadPreview.h"
#include "platform/sheet/SheetGrid.h"
#include "widgets/gui/GuiText.h"

namespace {

// The main window's message pane (its status bar's first); nothing without
// one.
void SetMessagePane(wxWindow* window, const std::string& text) {
  auto* frame = wxDynamicCast(wxGetTopLevelParent(window), wxFrame);
  if (frame != nullptr && frame->GetStatusBar() != nullptr) frame->SetStatusText(ToWx(text), 0);
}

}  // namespace

TViewState CZubView::GetViewState(UINT id) {
  TViewState s = ViewStateOfApp();
  if (!HasPageWindow()) return s;
  CLabChart* chart = m_page.GetActiveChart(TRUE);
  s.hasChart = chart != nullptr;
  s.hasTable = m_page.GetActiveGrid(TRUE) != nullptr;
  if (chart != nullptr) {
    s.chartAutoMode = chart->GetAutoMode();
    BOOL bEnable = TRUE;
    BOOL bCheck = FALSE;
    if (UpdateChartCommand(chart, id, bEnable, bCheck)) {
      s.chartEnabled = bEnable != FALSE;
      s.chartChecked = bCheck != FALSE;
    }
  }
  s.meterCount = m_page.GetCount(PAGE_KIND_METER);
  s.tableCount = m_page.GetCount(PAGE_KIND_GRID);
  s.chartCount = m_page.GetCount(PAGE_KIND_CHART);
  return s;
}

BOOL CZubView::OnUpdateCommand(UINT id, TCommandState* state) {
  if (m_pPreview != nullptr) {
    // The preview covers the page: nothing of the view is reachable.
    if (!ViewCommandUpdate(id, TViewState{}).handled) return FALSE;
    state->bEnabled = FALSE;
    state->bChecked = FALSE;
    return TRUE;
  }
  const TViewCommandUpdate u = ViewCommandUpdate(id, GetViewState(id));
  if (!u.handled) return FALSE;
  state->bEnabled = u.enabled ? TRUE : FALSE;
  state->bChecked = u.checked ? TRUE : FALSE;
  return TRUE;
}

BOOL CZubView::OnCommand(UINT id) {
  if (m_pPreview != nullptr) return ViewCommandUpdate(id, TViewState{}).handled ? TRUE : FALSE;
  const TViewCommandStep step = ViewCommandStep(id, GetViewState(id));
  if (!step.handled) return FALSE;
  if (!step.logLine.empty()) theSyslog.WriteLog(1, TRUE, "%s\n", step.logLine.c_str());
  const int mode = PrintModeOfCommand(id);
  switch (step.action) {
    case EViewAction::None:
      break;
    case EViewAction::AddTable:
    case EViewAction::AddChart:
    case EViewAction::AddMeter:
    case EViewAction::TooMany:
      // The limit's information box is the add's own.
      AddPageWindow(id == ID_ADD_TABLE ? PAGE_KIND_GRID : id == ID_ADD_CHART ? PAGE_KIND_CHART : PAGE_KIND_METER);
      break;
    case EViewAction::Chart:
      RouteChartCommand(m_page.GetActiveChart(TRUE), id);
      break;
    case EViewAction::SetAutoMode:
      if (CLabChart* chart = m_page.GetActiveChart(TRUE)) chart->SetAutoMode(step.autoMode);
      break;
    case EViewAction::TableCopy:
      if (CLabGrid* grid = m_page.GetActiveGrid(TRUE)) grid->Copy();
      break;
    case EViewAction::TablePaste:
      if (CLabGrid* grid = m_page.GetActiveGrid(TRUE)) grid->Paste();
      break;
    case EViewAction::TableExport:
      if (CLabGrid* grid = m_page.GetActiveGrid(TRUE)) grid->ExportToExcel();
      break;
    case EViewAction::PreviewChart:
    case EViewAction::PreviewTable:
    case EViewAction::PreviewPage:
      m_nPrintMode = mode;
      m_bPreview = TRUE;
      if (step.action == EViewAction::PreviewTable) {
        if (CLabGrid* grid = m_page.GetActiveGrid(FALSE)) grid->FillAllCells();
      } else if (step.action == EViewAction::PreviewPage) {
        CaptureSnapshot();
      }
      StartPreview();
      break;
    case EViewAction::PrintChart:
      m_nPrintMode = mode;
      m_bPreview = FALSE;
      PrintInMode();
      break;
    case EViewAction::PrintTable:
      m_nPrintMode = mode;
      m_bPreview = FALSE;
      PrintTable();
      break;
    case EViewAction::Print:
      m_bPreview = FALSE;
      PrintInMode();
      break;
  }
  return TRUE;
}

BOOL CZubView::StartPreview() {
  wxWindow* parent = GetParent();
  wxWindow* preview = nullptr;
  if (parent != nullptr && m_pPreview == nullptr) {
    if (m_nPrintMode == PRINT_MODE_TABLE) {
      auto* table = new CSpreadPreviewView;
      // The pages it shows ("第 1 页", "第 1-2 页") are told in the main
      // window's message pane.
      if (table->Create(parent, m_page.GetActiveGrid(FALSE), [](CSpreadPreviewView* p) { LabPreviewCloseProc(p); },
                        [this](const std::string& text) { SetMessagePane(this, text); }))
        preview = table;
      else
        delete table;  // no window was made
    } else {
      auto* printout = new CLabPrintout(&m_page, m_nPrintMode, &m_snapshot);
      auto* view = new CLabPreviewView;
      // The preview's print button ends in this view's print command, the
      // way the windows' print commands come.
      if (view->Create(parent, printout, [this](UINT nCommand) { m_page.SendFrameCommand(nCommand); }))
        preview = view;
      else
        delete view;  // the printout went with the failed preview
    }
  }
  // The print job's preview flag is taken; the next job prints.
  m_bPreview = FALSE;
  if (preview == nullptr) {
    ShowMessage(IDS_COMMAND_FAILED, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_pPreview = preview;
  const bool tellsPages = m_nPrintMode == PRINT_MODE_TABLE;
  ShowPreviewInPlace(preview, this, [this, tellsPages] {
    m_pPreview = nullptr;
    if (tellsPages) SetMessagePane(this, std::string());
  });
  return TRUE;
}

BOOL CZubView::PrintInMode() {
  // A table prints through its sheet, with its own page range.
  if (m_nPrintMode == PRINT_MODE_TABLE) return PrintTable();
  CLabPrintout printout(&m_page, m_nPrintMode, &m_snapshot);
  TPrintJob job;
  job.printout = &printout;
  return RunPrintJob(this, job);
}

BOOL CZubView::PrintTable() {
  CLabGrid* grid = m_page.GetActiveGrid(TRUE);
  if (grid == nullptr || grid->GetSheet() == nullptr) return FALSE;
  grid->FillAllCells();
  CSheetGrid* sheet = grid->GetSheet();
  TPrintJob job;
  job.minPage = 1;
  job.maxPage = std::max<int>(1, static_cast<int>(sheet->GetPrintPageCount()));
  job.printTable = [grid, sheet](int from, int to, wxDC* printerDC, const wxPrintData* printData) {
    TSheetPrintOptions options;
    sheet->GetPrintOptions(options);
    options.pageFrom = from;
    options.pageTo = to;
    sheet->SetPrintOptions(options);
    const BOOL ok = grid->PrintTable(printerDC, printData);
    // The range is this job's: the sheet's next print is of all pages.
    sheet->GetPrintOptions(options);
    options.pageFrom = 0;
    options.pageTo = 0;
    sheet->SetPrintOptions(options);
    return ok;
  };
  return RunPrintJob(this, job);
}
