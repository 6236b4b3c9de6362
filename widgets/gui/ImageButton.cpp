/*
 * Paints a push button by hand and turns mouse and key input into a wxEVT_BUTTON command. The
 * event handlers keep the hover and pressed flags and ask for repaints; Draw reads those flags,
 * the focus and the enabled state to choose fill, border, icon and text. The mouse is captured
 * from press to release, so the release is seen even outside the button, and a mouse click counts
 * only when both happen inside.
 */
#include "widgets/gui/ImageButton.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "widgets/gui/GuiResources.h"

namespace {

COLORREF Sys(wxSystemColour c) {
  const wxColour col = wxSystemSettings::GetColour(c);
  return RGB(col.Red(), col.Green(), col.Blue());
}
wxColour Col(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

CImageButton::CImageButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, bool isDefault)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS),
      m_colors(Sys(wxSYS_COLOUR_BTNFACE), Sys(wxSYS_COLOUR_BTNTEXT)),
      m_bDefault(isDefault) {
  SetLabel(label);
  // wxAutoBufferedPaintDC needs this style; Draw fills the whole client area itself, so no
  // background is erased first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CImageButton::OnPaint, this);
  for (auto t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_ENTER_WINDOW,
                 wxEVT_LEAVE_WINDOW})
    Bind(t, &CImageButton::OnMouse, this);
  // The capture can be taken away without a release event; clearing the pressed flag keeps a later
  // release from counting as a click.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_bPressed = false;
    SetHover(false);
  });
  // The fill colour depends on the focus, so both focus events repaint; Skip lets the toolkit's
  // own focus handling run.
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    SetHover(false);
    Refresh(false);
    e.Skip();
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh(false);
    e.Skip();
  });
  Bind(wxEVT_KEY_DOWN, &CImageButton::OnKey, this);
  // Done here because a virtual call in the base constructor can't reach this class's
  // DoGetBestSize.
  if (size == wxDefaultSize) SetInitialSize(size);
}

int CImageButton::SetColor(int index, COLORREF color, bool repaint) {
  const int result = m_colors.SetColor(index, color);
  if (result == 0 && repaint) Refresh(false);
  return result;
}

void CImageButton::SetIcon(int id, int id2) {
  SetIcons(LoadResourceIcon(id), id2 != 0 ? LoadResourceIcon(id2) : wxBitmap());
}

void CImageButton::SetIcons(const wxBitmap& icon, const wxBitmap& icon2) {
  m_icon = icon;
  m_icon2 = icon2;
  // Drops the cached best size, which includes the icon; the button itself isn't resized here.
  InvalidateBestSize();
  Refresh(false);
}

void CImageButton::SetHover(bool hover) {
  if (m_bHover == hover) return;
  m_bHover = hover;
  Refresh(false);
}

bool CImageButton::Enable(bool enable) {
  if (!enable) {
    SetHover(false);
    // The focus moves on to the next control rather than stay on a dead one.
    if (HasFocus()) Navigate();
  }
  return wxControl::Enable(enable);
}

// Leaves 8 pixels at each side and 5 above and below: a 16×16 icon with 40×13 text gives 72×26.
wxSize CImageButton::DoGetBestSize() const {
  const wxSize text = GetLabel().empty() ? wxSize(0, 0) : GetTextExtent(GetLabel());
  const wxSize icon = m_icon.IsOk() ? m_icon.GetSize() : wxSize(0, 0);
  return wxSize(icon.x + text.x + 16, std::max(icon.y, text.y) + 10);
}

void CImageButton::OnMouse(wxMouseEvent& event) {
  const wxEventType t = event.GetEventType();
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) {  // a double click is a second press
    SetFocus();
    m_bPressed = true;
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  } else if (t == wxEVT_LEFT_UP) {
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    // Kept in a local because the flag is cleared and the capture released before Click runs the
    // command's handlers.
    const bool wasPressed = m_bPressed;
    m_bPressed = false;
    if (HasCapture()) ReleaseMouse();
    Refresh(false);
    if (wasPressed && inside) Click();
  } else if (t == wxEVT_LEAVE_WINDOW) {
    // While the mouse is captured, the motion events settle the hover state instead.
    if (!HasCapture()) SetHover(false);
  } else {
    // Captured motion also arrives from outside the client area, so hover goes off when a held
    // press is dragged away and on again when it returns.
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    // Nothing changes while the button is held down elsewhere.
    if (!(event.LeftIsDown() && !m_bHover && !m_bPressed)) SetHover(inside);
  }
  event.Skip();
}

void CImageButton::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_RETURN) {
    Click();
  } else {
    event.Skip();
  }
}

// Handlers run before this returns; a command not handled here travels up to the parent.
void CImageButton::Click() {
  wxCommandEvent command(wxEVT_BUTTON, GetId());
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

void CImageButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void CImageButton::Draw(wxDC& dc) {
  const wxRect rect(GetClientSize());
  const bool pressed = m_bPressed;
  const bool hover = m_bHover;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(Col(m_colors.Fill(hover, pressed, HasFocus()))));
  dc.DrawRectangle(rect);
  const EButtonBorder border = m_bDrawBorder ? ImageButtonBorder(hover, pressed) : EButtonBorder::kNone;
  if (border != EButtonBorder::kNone) {
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour& topLeft = border == EButtonBorder::kSunken ? dark : light;
    const wxColour& bottomRight = border == EButtonBorder::kSunken ? light : dark;
    // With the transparent pen each edge is a filled rectangle one pixel thick; the bottom and
    // right edges come last and own the shared corners.
    dc.SetBrush(wxBrush(topLeft));
    dc.DrawRectangle(0, 0, rect.width, 1);
    dc.DrawRectangle(0, 0, 1, rect.height);
    dc.SetBrush(wxBrush(bottomRight));
    dc.DrawRectangle(0, rect.height - 1, rect.width, 1);
    dc.DrawRectangle(rect.width - 1, 0, 1, rect.height);
  }
  const bool hasText = !GetLabel().empty();
  int textLeft = 0;
  // Without a valid second icon the first serves the idle state too.
  const wxBitmap& icon = (!pressed && !hover && m_icon2.IsOk()) ? m_icon2 : m_icon;
  if (icon.IsOk()) {
    const TIconPlace at =
        ImageButtonIconPlace(rect.width, rect.height, icon.GetWidth(), icon.GetHeight(), hasText, pressed);
    dc.DrawBitmap(IsEnabled() ? icon : icon.ConvertToDisabled(), at.x, at.y, true);
    // With a 16-pixel icon in an 80-pixel button, the text is centred in the 61 pixels from x =
    // 19.
    if (hasText) textLeft = 3 + icon.GetWidth();
  }
  if (hasText) {
    wxRect textRect(textLeft, 0, rect.width - textLeft, rect.height);
    if (pressed) textRect.Offset(1, 1);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (IsEnabled()) {
      dc.SetTextForeground(Col(m_colors.Text(hover, pressed)));
      dc.DrawLabel(GetLabel(), textRect, wxALIGN_CENTRE);
    } else {  // embossed
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
      // The light copy goes first, one pixel down and right, so that the dark text lies on top of
      // it.
      wxRect raised = textRect;
      raised.Offset(1, 1);
      dc.DrawLabel(GetLabel(), raised, wxALIGN_CENTRE);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
      dc.DrawLabel(GetLabel(), textRect, wxALIGN_CENTRE);
    }
  }
}
