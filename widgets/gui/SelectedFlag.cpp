// The window side of CSelectedFlag: a small window that paints one of two
// bitmaps and, disabled, never takes clicks.
#include "widgets/SelectedFlag.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include "widgets/gui/GuiResources.h"

struct CSelectedFlag::TParts {
  wxBitmap selected;
  wxBitmap unselected;
  wxWindow* window = nullptr;
  bool showingSelected = false;
};

namespace {

// The marker's window goes with the object (it refers to the bitmaps).
void Release(CSelectedFlag::TParts* parts) {
  if (parts != nullptr && parts->window != nullptr) {
    wxWindow* w = parts->window;
    parts->window = nullptr;
    w->Hide();
    delete w;
  }
  delete parts;
}

}  // namespace

wxWindow* CSelectedFlag::GetWindow() const { return m_pParts != nullptr ? m_pParts->window : nullptr; }

BOOL CSelectedFlag::IsShowingSelected() const {
  return m_pParts != nullptr && m_pParts->showingSelected;
}

BOOL CSelectedFlag::Create(wxWindow* mainWindow) {
  if (mainWindow == nullptr) return FALSE;
  if (m_pParts == nullptr) {
    m_pParts = new TParts;
    m_pfnRelease = &Release;
  }
  TParts* parts = m_pParts;
  if (!parts->selected.IsOk()) parts->selected = LoadResourceBitmap(IDB_SELECTED);
  if (!parts->unselected.IsOk()) parts->unselected = LoadResourceBitmap(IDB_UNSELECTED);
  if (parts->window != nullptr) return TRUE;
  // The toolkit takes no id above 32767: the marker's 0xFFFF becomes "any".
  // Made hidden: it shows only where a display window puts it (ShowIn),
  // never at the corner of the window that happens to make it.
  wxWindow* w = new wxWindow;
  w->Hide();
  w->Create(mainWindow, wxID_ANY, wxPoint(3, 3), wxSize(11, 9), wxBORDER_NONE);
  w->SetName("Ac");
  w->SetBackgroundStyle(wxBG_STYLE_PAINT);
  w->Bind(wxEVT_PAINT, [parts, w](wxPaintEvent&) {
    wxPaintDC dc(w);
    const wxBitmap& b = parts->showingSelected ? parts->selected : parts->unselected;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (b.IsOk()) {
      const wxSize size = w->GetClientSize();
      dc.DrawBitmap(b, (size.x - b.GetWidth()) / 2, (size.y - b.GetHeight()) / 2);
    }
  });
  // The marker goes with the window it stands in: forget it then.
  w->Bind(wxEVT_DESTROY, [parts, w](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == w) parts->window = nullptr;
    e.Skip();
  });
  w->Disable();
  parts->window = w;
  return TRUE;
}

void CSelectedFlag::ShowIn(wxWindow* window, BOOL selected) {
  if (window == nullptr || window->GetHandle() == nullptr) return;
  if (GetWindow() == nullptr && !Create(window)) return;
  TParts* parts = m_pParts;
  parts->showingSelected = selected != FALSE;
  if (parts->window->GetParent() != window) parts->window->Reparent(window);
  parts->window->SetSize(3, 3, 11, 9);
  parts->window->Show();
  parts->window->Raise();
  parts->window->Refresh(false);
}
