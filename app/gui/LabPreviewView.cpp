/*
 * Puts a preview panel over another window and later brings that window back, and draws a one-page
 * printout in such a panel. One map, keyed by the preview, holds the covered window and its
 * callback; closing, destruction and forgetting each remove the entry, so the callback runs at
 * most once. In the panel, commands change the zoom state, ApplyZoom turns it into a percentage
 * for the toolkit's preview, and UpdateCommands brings the button row in line. A resize takes the
 * same zoom path, so a whole-page view keeps fitting.
 */
#include "app/gui/LabPreviewView.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>

#include "app/ViewRules.h"
#include "pages/gui/SpreadPreview.h"

namespace {

struct TPreviewPlace {
  wxWindow* covered = nullptr;
  std::function<void()> onClosed;
};

std::map<wxWindow*, TPreviewPlace>& Places() {
  static std::map<wxWindow*, TPreviewPlace> places;
  return places;
}

// The canvas's room around the page (the toolkit's margins and a scroll bar).
constexpr int kCanvasSlack = 40;

}  // namespace

void ShowPreviewInPlace(wxWindow* preview, wxWindow* covered, std::function<void()> onClosed) {
  preview->SetSize(covered->GetRect());
  covered->Hide();
  preview->Show();
  preview->Raise();
  // The entry marks the preview as standing in for a window: without it LabPreviewCloseProc does
  // nothing and the destroy handler below stays silent.
  Places()[preview] = TPreviewPlace{covered, std::move(onClosed)};
  // Destroyed with its parent before it was closed: the covered window's
  // owner must not keep it.
  preview->Bind(wxEVT_DESTROY, [preview](wxWindowDestroyEvent& event) {
    event.Skip();
    // Destroy events of child windows travel up to their parents, so a button or the canvas going
    // must not count as the preview going.
    if (event.GetWindow() != preview) return;
    auto it = Places().find(preview);
    if (it == Places().end()) return;
    // Moved out and erased before the call, so a callback that asks for this preview finds no
    // entry.
    std::function<void()> onClosed = std::move(it->second.onClosed);
    Places().erase(it);
    if (onClosed) onClosed();
  });
}

// Erases the entry first, so the destroy event that follows later finds none and does not run
// onClosed again. A second close before the deferred destruction returns at once for the same
// reason.
int LabPreviewCloseProc(wxWindow* preview) {
  auto it = Places().find(preview);
  if (it == Places().end()) return 0;
  TPreviewPlace place = std::move(it->second);
  Places().erase(it);
  preview->Hide();
  place.covered->Show();
  place.covered->SetFocus();
  if (place.onClosed) place.onClosed();
  // The close may come from the preview's own button: it goes once that
  // event is done.
  wxWeakRef<wxWindow> ref(preview);
  // The weak reference turns null if the parent destroys the preview before this call is reached,
  // which prevents a second Destroy.
  wxTheApp->CallAfter([ref] {
    if (ref) ref->Destroy();
  });
  return 0;
}

// After this neither a close nor the destruction touches the covered window or runs onClosed.
void ForgetPreviewPlace(wxWindow* preview) { Places().erase(preview); }

wxWindow* GetPreviewCovered(wxWindow* preview) {
  auto it = Places().find(preview);
  return it == Places().end() ? nullptr : it->second.covered;
}

CLabPreviewView::~CLabPreviewView() {
  // The canvas draws from the preview: it goes first.
  if (m_canvas != nullptr) m_canvas->Destroy();
  m_canvas = nullptr;
  delete m_preview;  // and the printout with it
}

BOOL CLabPreviewView::Create(wxWindow* parent, wxPrintout* printout, CommandProc onCommand) {
  // The preview owns the printout from here, so deleting it on the failure paths below deletes the
  // printout too, and the caller must not use it after FALSE. No second printout is given for
  // printing; the print command goes through m_onCommand instead.
  auto* preview = new wxPrintPreview(printout);
  if (!preview->IsOk()) {
    delete preview;
    return FALSE;
  }
  if (!wxPanel::Create(parent, wxID_ANY)) {
    delete preview;
    return FALSE;
  }
  m_preview = preview;
  m_onCommand = std::move(onCommand);
  wxSizer* buttons = PreviewCommandRow(this, m_buttons, [this](UINT id) { ExecuteCommand(id); });
  m_canvas = new wxPreviewCanvas(m_preview, this);
  m_preview->SetCanvas(m_canvas);
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  top->Add(buttons, 0, wxEXPAND);
  top->Add(m_canvas, 1, wxEXPAND);
  SetSizer(top);
  Bind(wxEVT_SIZE, &CLabPreviewView::OnSizeEvent, this);
  m_state.nZoom = 0;
  m_state.nPages = 1;
  m_state.nCurrent = 1;
  m_state.nPageCount = 1;
  m_preview->SetCurrentPage(1);
  UpdateCommands();
  return TRUE;
}

wxButton* CLabPreviewView::GetButton(UINT nCommand) const {
  auto it = m_buttons.find(nCommand);
  return it == m_buttons.end() ? nullptr : it->second;
}

void CLabPreviewView::UpdateCommands() {
  UpdatePreviewCommandRow(m_buttons, m_state);
  Layout();
}

// Scales the page to its on-screen size at 100 %, then takes the tighter of the two directions. A
// page of 4960 x 7016 pixels at 600 ppi on a 96 ppi screen is about 794 x 1123; a canvas of 640 x
// 602 leaves room for 600 x 562, so the height decides and the result is 50. It never enlarges
// beyond 100, and missing measurements also give 100.
int CLabPreviewView::WholePageZoom() const {
  wxPrintout* printout = m_preview != nullptr ? m_preview->GetPrintout() : nullptr;
  if (printout == nullptr || m_canvas == nullptr) return 100;
  int pageW = 0, pageH = 0, printerX = 0, printerY = 0, screenX = 0, screenY = 0;
  printout->GetPageSizePixels(&pageW, &pageH);
  printout->GetPPIPrinter(&printerX, &printerY);
  printout->GetPPIScreen(&screenX, &screenY);
  if (pageW <= 0 || pageH <= 0 || printerX <= 0 || printerY <= 0 || screenX <= 0 || screenY <= 0) return 100;
  // The page at 100 % is as large as on paper.
  const double shownW = static_cast<double>(pageW) * screenX / printerX;
  const double shownH = static_cast<double>(pageH) * screenY / printerY;
  const wxSize room = m_canvas->GetClientSize() - wxSize(kCanvasSlack, kCanvasSlack);
  if (room.x <= 0 || room.y <= 0) return 10;
  const double zoom = 100.0 * std::min(room.x / shownW, room.y / shownH);
  return std::clamp(static_cast<int>(zoom), 10, 100);
}

void CLabPreviewView::ApplyZoom() {
  if (m_preview == nullptr) return;
  // Zoom state 2 is full size; any other value fits the whole page.
  m_preview->SetZoom(m_state.nZoom == 2 ? 100 : WholePageZoom());
}

void CLabPreviewView::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  // Layout comes first because WholePageZoom reads the canvas's client size, which must already be
  // the new one.
  Layout();
  ApplyZoom();
}

BOOL CLabPreviewView::ExecuteCommand(UINT nCommand) {
  switch (nCommand) {
    case ID_PREVIEW_CLOSE:
      LabPreviewCloseProc(this);
      return TRUE;
    case ID_PREVIEW_PRINT: {
      // This panel goes with the close; the command is kept apart first.
      CommandProc run = m_onCommand;
      LabPreviewCloseProc(this);
      if (run) run(ID_FILE_PRINT);
      return TRUE;
    }
    case ID_PREVIEW_ZOOMIN:
      m_state.nZoom = 2;
      ApplyZoom();
      UpdateCommands();
      return TRUE;
    case ID_PREVIEW_ZOOMOUT:
      m_state.nZoom = 0;
      ApplyZoom();
      UpdateCommands();
      return TRUE;
    case ID_PREVIEW_NEXT:
    case ID_PREVIEW_PREV:
    case ID_PREVIEW_NUMPAGE:
      // One page only: nothing to turn to.
      UpdateCommands();
      return TRUE;
    default:
      return FALSE;
  }
}
