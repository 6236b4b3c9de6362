/*
 * Shows a text in a floating tool window that is made on demand, while the text, caption and font
 * live on in CMiniWnd. The window reads them through its owner pointer when it paints. Each side
 * points to the other, so both pointers must be cleared when either goes: Detach clears the
 * window's, and WindowDestroyed clears both and then reports to the subclass.
 */
#include "base/StringIds.h"
#include "widgets/gui/MiniWnd.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "widgets/WidgetRules.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"

class CMiniWndWindow : public wxDialog {
 public:
  CMiniWndWindow(CMiniWnd* owner, wxWindow* parent)
      : wxDialog(parent, CMiniWnd::IDD, ToWx(owner->m_strCaption), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
        m_owner(owner) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // painting covers the whole client area
    Bind(wxEVT_PAINT, &CMiniWndWindow::OnPaint, this);
    // The event isn't skipped: the owner hides and destroys the window itself.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { if (m_owner) m_owner->Close(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { if (m_owner) m_owner->Close(); }, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE && m_owner) {
        m_owner->Close();
      } else {
        e.Skip();
      }
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
      wxMenu menu;
      menu.Append(CMiniWnd::ID_COPY, WxStr(IDS_MENU_COPY));
      PopupMenu(&menu);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (m_owner) m_owner->CopyText(); }, CMiniWnd::ID_COPY);
  }
  ~CMiniWndWindow() override {
    // Still has an owner when the window dies without Close, for instance along with its parent.
    if (m_owner != nullptr) m_owner->WindowDestroyed();
  }
  void Detach() { m_owner = nullptr; }

 private:
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_owner == nullptr) return;
    wxRect rect(GetClientSize());
    rect.Deflate(10);
    dc.SetFont(m_owner->m_font);
    dc.SetTextForeground(*wxBLACK);
    dc.SetClippingRegion(rect);
    // Lines break only where the text has line ends.
    dc.DrawText(ToWx(m_owner->m_strText), rect.GetTopLeft());
  }

  CMiniWnd* m_owner;
};

CMiniWnd::CMiniWnd(wxWindow* parent)
    : m_parent(parent), m_font(MakeFont(12, 400, "MS Shell Dlg")) {}

CMiniWnd::~CMiniWnd() {
  if (m_wnd != nullptr) {
    // Detached first, so the window's destructor can't call back into an object that is going
    // away; OnMiniWndDestroy isn't called on this path.
    m_wnd->Detach();
    m_wnd->Destroy();
    m_wnd = nullptr;
  }
}

wxWindow* CMiniWnd::GetWindow() const { return m_wnd; }

void CMiniWnd::SetText(const char* text) {
  m_strText = text != nullptr ? text : "";
  if (m_wnd != nullptr) Resize();
}

void CMiniWnd::Resize() {
  wxScreenDC dc;
  dc.SetFont(m_font);
  wxCoord w = 0, h = 0;
  dc.GetMultiLineTextExtent(ToWx(m_strText), &w, &h);
  const int width = MiniWndClientWidth(m_nWidest, w);
  // An empty text counts as height 0, not as one line. The 20 added below is OnPaint's 10-pixel
  // margin on both sides.
  const int height = MiniWndTextHeight(m_strText.empty() ? 0 : h);
  m_wnd->SetClientSize(width + 20, height + 20);
  // Grown while shown, it stays inside the screen (a window manager keeps
  // a window inside the screen when it maps it, not when it grows).
  if (m_wnd->IsShown()) MoveInsideScreen(m_wnd->GetPosition());
  m_wnd->Refresh(false);
}

// Takes the screen under the point, else the parent's, else the first one; with no display the
// area keeps its initial values.
void CMiniWnd::MoveInsideScreen(const wxPoint& wanted) {
  int display = wxDisplay::GetFromPoint(wanted);
  if (display == wxNOT_FOUND && m_parent != nullptr) display = wxDisplay::GetFromWindow(m_parent);
  TScreenArea area;
  if (display != wxNOT_FOUND || wxDisplay::GetCount() > 0) {
    const wxRect work = wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
    area = {work.x, work.y, work.width, work.height};
  }
  // The size with the manager's frame once the toolkit knows it.
  const wxSize size = m_wnd->GetSize();
  const TScreenPlace place = PlaceInsideArea(wanted.x, wanted.y, size.x, size.y, area);
  if (!m_wnd->IsShown() || wxPoint(place.x, place.y) != m_wnd->GetPosition()) m_wnd->Move(place.x, place.y);
}

void CMiniWnd::SetTitle(const char* title) {
  m_strCaption = title != nullptr ? title : "";
  if (m_wnd != nullptr) m_wnd->SetTitle(ToWx(m_strCaption));
}

int CMiniWnd::ShowAt(const wxPoint& point, const char* text) {
  if (m_wnd == nullptr) m_wnd = new CMiniWndWindow(this, m_parent);
  // A copy, since SetText assigns to the very string that a null text stands for.
  const std::string current = m_strText;
  SetText(text != nullptr ? text : current.c_str());
  m_wnd->SetTitle(ToWx(m_strCaption));
  // Must follow SetText, because the fit depends on the window's new size.
  MoveInsideScreen(point);
  m_wnd->Show();
  return 0;
}

bool CMiniWnd::Close() {
  if (m_wnd == nullptr) return false;
  CMiniWndWindow* wnd = m_wnd;
  wnd->Hide();
  wnd->Destroy();  // the window's destruction reports back through WindowDestroyed
  // Destroy may only queue the deletion, and then the report is made here. If the destructor has
  // already run, m_wnd is null and the report isn't repeated.
  if (m_wnd == wnd) WindowDestroyed();
  return true;
}

void CMiniWnd::WindowDestroyed() {
  if (m_wnd == nullptr) return;
  m_wnd->Detach();
  // Cleared before the callback, so an override already sees GetWindow return null.
  m_wnd = nullptr;
  OnMiniWndDestroy();
}

void CMiniWnd::CopyText() {
  if (!wxTheClipboard->Open()) return;  // nothing when it cannot be opened
  // The clipboard takes ownership of the data object, so it isn't deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(ToWx(m_strText)));
  wxTheClipboard->Close();
}
