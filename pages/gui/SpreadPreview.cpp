/*
 * Shows a grid's sheet in a print preview under a row of command buttons. Create builds the row
 * and the preview window, then writes its print settings back to the sheet. A button click arrives
 * at ExecuteCommand, which changes m_state and the control's view type and then calls ShowPage.
 * ShowPage moves the control to the current page, refreshes the buttons from the state and reports
 * the page text to the host. Closing is left to the host's callback, after which the view may no
 * longer exist.
 */
#include "pages/gui/SpreadPreview.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "pages/gui/LabGrid.h"
#include "platform/sheet/SheetPreview.h"
#include "widgets/gui/GuiText.h"

// One value for all previews, written by the one-or-two-page command alone.
int CSpreadPreviewView::s_nPages = 1;

// The caller must put the returned sizer into a layout. Each handler keeps its own copy of `run`,
// so whatever `run` captures has to live as long as the buttons do.
wxSizer* PreviewCommandRow(wxWindow* parent, std::map<UINT, wxButton*>& buttons, std::function<void(UINT)> run) {
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    UINT id;
    UINT text;
  } kButtons[] = {
      {ID_PREVIEW_PRINT, IDS_PREVIEW_PRINT},     {ID_PREVIEW_NEXT, IDS_PREVIEW_NEXT},
      {ID_PREVIEW_PREV, IDS_PREVIEW_PREV},       {ID_PREVIEW_NUMPAGE, IDS_PREVIEW_TWOPAGE},
      {ID_PREVIEW_ZOOMIN, IDS_PREVIEW_ZOOMIN},   {ID_PREVIEW_ZOOMOUT, IDS_PREVIEW_ZOOMOUT},
      {ID_PREVIEW_CLOSE, IDS_PREVIEW_CLOSE},
  };
  for (const auto& b : kButtons) {
    wxButton* button = new wxButton(parent, wxID_ANY, ToWx(LoadStr(b.text)));
    // The id is captured by value because kButtons is gone once this function returns.
    button->Bind(wxEVT_BUTTON, [run, id = b.id](wxCommandEvent&) { run(id); });
    row->Add(button, 0, wxALL, 3);
    buttons[b.id] = button;
  }
  return row;
}

void UpdatePreviewCommandRow(const std::map<UINT, wxButton*>& buttons, const TTablePreviewState& state) {
  for (const auto& [id, button] : buttons) {
    const TTablePreviewCommandUI ui = TablePreviewCommandUI(state, id);
    button->Enable(ui.bEnabled != FALSE);
    // An empty text means the command has no label of its own to set, so the button keeps the one
    // it has.
    if (!ui.text.empty()) button->SetLabel(ToWx(ui.text));
  }
}

BOOL CSpreadPreviewView::Create(wxWindow* parent, CLabGrid* grid, CloseProc onClose,
                                StatusProc onStatus) {
  // Checked before the panel is made, so a refusal leaves no window behind.
  if (grid == nullptr || grid->GetSheet() == nullptr) return FALSE;
  if (!wxPanel::Create(parent, wxID_ANY)) return FALSE;
  m_grid = grid;
  m_onClose = std::move(onClose);
  m_onStatus = std::move(onStatus);
  wxSizer* buttons = PreviewCommandRow(this, m_buttons, [this](UINT id) { ExecuteCommand(id); });
  m_preview = new CSheetPreview(this, IDC_PREVIEW);
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  top->Add(buttons, 0, wxEXPAND);
  top->Add(m_preview, 1, wxEXPAND);
  SetSizer(top);

  m_preview->SetSheet(grid->GetSheet());
  TSheetPrintOptions options;
  // The options are read first so that only the margins, colour and shadows change and the sheet's
  // other print settings survive.
  grid->GetSheet()->GetPrintOptions(options);
  options.marginLeft = options.marginTop = options.marginRight = options.marginBottom = 0.5;
  options.printColor = FALSE;
  options.printShadows = FALSE;
  grid->GetSheet()->SetPrintOptions(options);
  m_preview->SetPageViewType(SPV_VIEW_PAGE);
  m_state.nZoom = 0;
  m_state.nPages = 1;
  m_state.nCurrent = 1;
  m_state.nPageCount = grid->GetSheet()->GetPrintPageCount();
  ShowPage();
  return TRUE;
}

wxButton* CSpreadPreviewView::GetButton(UINT nCommand) const {
  auto it = m_buttons.find(nCommand);
  return it == m_buttons.end() ? nullptr : it->second;
}

void CSpreadPreviewView::ShowPage() {
  // Counted afresh for each display, so the limit used by the next-page command follows the sheet.
  m_state.nPageCount = m_grid->GetSheet()->GetPrintPageCount();
  m_preview->SetPageCurrent(m_state.nCurrent);
  UpdateCommands();
  if (m_onStatus) m_onStatus(GetPageText());
}

void CSpreadPreviewView::UpdateCommands() {
  UpdatePreviewCommandRow(m_buttons, m_state);
  // A changed label can need a different button width, so the row is laid out again.
  Layout();
}

BOOL CSpreadPreviewView::ExecuteCommand(UINT nCommand) {
  switch (nCommand) {
    case ID_PREVIEW_CLOSE:
      if (m_onClose) m_onClose(this);
      return TRUE;
    case ID_PREVIEW_NEXT:
      // Stops when the last visible page is the last page. With two pages shown of five, page 4
      // gives 4 + 2 - 1 = 5, which is not below 5, so 4 and 5 stay.
      if (m_state.nCurrent + m_state.nPages - 1 < m_state.nPageCount) ++m_state.nCurrent;
      ShowPage();
      return TRUE;
    case ID_PREVIEW_PREV:
      if (m_state.nCurrent > 1) --m_state.nCurrent;
      ShowPage();
      return TRUE;
    case ID_PREVIEW_NUMPAGE:
      // Swaps 1 and 2: 3 - 1 = 2 and 3 - 2 = 1.
      m_state.nPages = 3 - m_state.nPages;
      s_nPages = m_state.nPages;
      if (m_state.nPages == 2) {
        m_preview->SetPageMultiCntH(2);
        m_preview->SetPageMultiCntV(1);
        m_preview->SetPageViewType(SPV_VIEW_MULTIPLE);
      } else {
        m_preview->SetPageViewType(SPV_VIEW_PAGE);
      }
      m_state.nZoom = 0;
      ShowPage();
      return TRUE;
    case ID_PREVIEW_ZOOMIN:
      m_preview->SetPageViewPercentage(100);
      m_preview->SetPageViewType(SPV_VIEW_PERCENT);
      m_state.nPages = 1;
      m_state.nZoom = 2;
      ShowPage();
      return TRUE;
    case ID_PREVIEW_ZOOMOUT:
      m_preview->SetPageViewType(SPV_VIEW_PAGE);
      m_state.nPages = 1;
      m_state.nZoom = 0;
      ShowPage();
      return TRUE;
    case ID_PREVIEW_PRINT: {
      // Copied to a local because m_grid cannot be read once the close callback has destroyed the
      // view.
      CLabGrid* grid = m_grid;
      if (m_onClose) m_onClose(this);  // this view may be gone afterwards
      if (grid->GetOwnerPage() != nullptr) grid->GetOwnerPage()->SendFrameCommand(ID_FRAME_PRINTGRID);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
