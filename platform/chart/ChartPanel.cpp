/*
 * Shows a chart model in a window through an off-screen bitmap. The model reports its changes to
 * the panel as a listener: a general change measures the automatic margins again and invalidates
 * the window, while appended points go straight into the bitmap when it is current. The paint
 * handler redraws the bitmap if needed, copies the damaged part to the screen and then lets the
 * owner draw on top. Printing, the clipboard and saved pictures bypass that bitmap and draw the
 * model afresh through a geometry of their own.
 */
#include "platform/chart/ChartPanel.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/imagpng.h>
#include <wx/log.h>

#include <cmath>

#include "platform/chart/ChartGeometry.h"
#include "platform/chart/ChartRenderer.h"

CChartPanel::CChartPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
  // Every pixel comes from the back buffer: no background erase (no flicker).
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Set before the first layout, so that the redraw it asks for already reaches FitMargins().
  m_model.SetListener(this);
  const wxSize client = GetClientSize();
  m_model.Layout(client.x, client.y);
  Bind(wxEVT_PAINT, &CChartPanel::OnPaint, this);
  Bind(wxEVT_SIZE, &CChartPanel::OnSize, this);
  for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                        wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                        wxEVT_MIDDLE_DCLICK, wxEVT_MOTION})
    Bind(t, &CChartPanel::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CChartPanel::OnCaptureLost, this);
}

// The body runs before the members are destroyed, so the model has no listener left to call while
// it goes down.
CChartPanel::~CChartPanel() { m_model.SetListener(nullptr); }

BOOL CChartPanel::LoadSettings(const std::string& path, std::string* error) {
  return m_model.LoadSettings(path, error);
}

bool CChartPanel::BufferFits() const {
  const wxSize client = GetClientSize();
  return m_buffer.IsOk() && m_buffer.GetSize() == client;
}

void CChartPanel::DrawFull() {
  const wxSize client = GetClientSize();
  // Returns before MarkDrawn(), so a pending redraw stays pending until the window has an area.
  if (client.x <= 0 || client.y <= 0) return;
  if (!BufferFits()) m_buffer.Create(client, 24);
  wxMemoryDC dc(m_buffer);
  CChartRenderer::Draw(dc, m_model, CChartGeometry::ForControl(m_model), nullptr, &m_textSizes);
  m_model.MarkDrawn();
  ++m_fullDraws;
}

void CChartPanel::OnPaint(wxPaintEvent&) {
  // Created ahead of every return: wxWidgets wants a wxPaintDC in each paint handler, even one
  // that draws nothing.
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  if (client.x <= 0 || client.y <= 0) return;
  // While drawing is suspended the last picture stays, unless there is
  // none of the window's size.
  if (!BufferFits() || (m_model.NeedsFullRedraw() && !m_model.IsDrawingSuspended())) DrawFull();
  {
    // The block deselects m_buffer before the owner's handler runs. A bitmap can be selected into
    // one memory context at a time, and a handler that appends points would select it again.
    wxMemoryDC src(m_buffer);
    const wxRect box = GetUpdateRegion().GetBox().Intersect(wxRect(client));
    if (!box.IsEmpty())
      dc.Blit(box.x, box.y, box.width, box.height, &src, box.x, box.y);
  }
  if (m_events.afterDraw) m_events.afterDraw(dc, TChartRect{0, 0, client.x, client.y});
}

void CChartPanel::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  // The model is laid out first, so the owner's layout handler can adjust an area that already has
  // the new size.
  m_model.Layout(client.x, client.y);
  if (m_events.layout) m_events.layout(client.x, client.y);
  Refresh(false);
  event.Skip();
}

void CChartPanel::OnMouse(wxMouseEvent& event) {
  short shift = 0;
  if (event.ShiftDown()) shift |= CHART_SHIFT;
  if (event.ControlDown()) shift |= CHART_CONTROL;
  if (event.AltDown()) shift |= CHART_ALT;
  auto button = [](int b) -> short {
    switch (b) {
      case wxMOUSE_BTN_LEFT: return CHART_BUTTON_LEFT;
      case wxMOUSE_BTN_RIGHT: return CHART_BUTTON_RIGHT;
      case wxMOUSE_BTN_MIDDLE: return CHART_BUTTON_MIDDLE;
      default: return 0;
    }
  };
  const LONG x = event.GetX(), y = event.GetY();
  if (event.ButtonDown() || event.ButtonDClick()) {
    // GTK reports the second press of a double click twice (down, then
    // double click); owners see one down per up, as they capture the mouse
    // on a down and release it on the up.
    const short b = button(event.GetButton());
    // On GTK the second press sets the button's bit and the double click that follows finds it
    // set, so it is dropped. Where the double click replaces the second press, the first release
    // has cleared the bit and it is reported as a down.
    const bool repeated = event.ButtonDClick() && (m_buttonsDown & b) != 0;
    m_buttonsDown |= b;
    if (!repeated && m_events.mouseDown) m_events.mouseDown(b, shift, x, y);
  } else if (event.ButtonUp()) {
    const short b = button(event.GetButton());
    m_buttonsDown &= static_cast<short>(~b);
    if (m_events.mouseUp) m_events.mouseUp(b, shift, x, y);
  } else if (event.GetEventType() == wxEVT_MOTION) {
    // Taken from the event rather than m_buttonsDown, which knows only the presses that reached
    // this window.
    short held = 0;
    if (event.LeftIsDown()) held |= CHART_BUTTON_LEFT;
    if (event.RightIsDown()) held |= CHART_BUTTON_RIGHT;
    if (event.MiddleIsDown()) held |= CHART_BUTTON_MIDDLE;
    if (m_events.mouseMove) m_events.mouseMove(held, shift, x, y);
  }
  event.Skip();
}

// An owner that captured the mouse on this window loses it to another
// program's window: the toolkit needs the notice handled; the owner sees
// no button release.
void CChartPanel::OnCaptureLost(wxMouseCaptureLostEvent&) {}

void CChartPanel::FitMargins() {
  // The flag stops a nested call, should writing the measured margins make the model ask for a
  // redraw.
  if (m_fitting || !m_model.Plot().Margins().AnyAuto()) return;
  if (m_model.GetWidth() <= 0 || m_model.GetHeight() <= 0) return;
  m_fitting = true;
  // Text is measured as the back buffer draws it: a memory context.
  wxBitmap probe(1, 1, 24);
  wxMemoryDC dc(probe);
  const TChartMarginValues m =
      CChartRenderer::FitMargins(dc, m_model, CChartGeometry::ForControl(m_model), &m_textSizes);
  m_model.Plot().Margins().SetMeasured(m.top, m.bottom, m.left, m.right);
  m_fitting = false;
}

void CChartPanel::OnChartRedraw() {
  // Done at once, not at the next paint, so a caller that changed the model can read the final
  // plot rectangle straight away.
  FitMargins();
  Refresh(false);
}

void CChartPanel::OnChartAppend(int group) {
  // The coming full drawing includes the new points, so they are not marked as drawn here.
  if (!BufferFits() || m_model.NeedsFullRedraw()) {
    Refresh(false);
    return;
  }
  const CChartGeometry g = CChartGeometry::ForControl(m_model);
  const TChartRect r = g.AppendBounds(m_model, group);
  if (r.HasPixels()) {
    wxMemoryDC dc(m_buffer);
    CChartRenderer::Draw(dc, m_model, g, &r, &m_textSizes);
  }
  // Marked even when the rectangle has no pixels: the points then leave nothing to draw.
  m_model.MarkAppendDrawn(group);
  ++m_appendDraws;
  // The right and bottom edges are inclusive: left 10 and right 14 cover five columns, hence the +
  // 1.
  if (r.HasPixels()) RefreshRect(wxRect(r.left, r.top, r.Width() + 1, r.Height() + 1), false);
}

void CChartPanel::OnChartAxesChanged(const TChartAxesChange& change) {
  if (m_events.axesChanged) m_events.axesChanged(change);
}

void CChartPanel::RedrawNow() {
  // The whole window is invalidated because painting is clipped to the update region, and an
  // overlay may have to vanish anywhere. Update() then paints before returning.
  Refresh(false);
  Update();
}

wxBitmap CChartPanel::RenderBitmap() const {
  wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) size = wxSize(640, 480);
  wxBitmap bitmap(size, 24);
  wxMemoryDC dc(bitmap);
  CChartGeometry g = CChartGeometry::ForTarget(m_model, TChartRect{0, 0, size.x, size.y}, 1.0);
  if (m_model.Plot().Margins().AnyAuto())
    g = g.WithAutoMargins(m_model, CChartRenderer::FitMargins(dc, m_model, g));
  CChartRenderer::Draw(dc, m_model, g);
  // Deselected before the return, as a bitmap still held by a memory context must not be used
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

BOOL CChartPanel::Print(wxDC& dc, LONG x, LONG y, LONG cx, LONG cy, double scale) {
  if (cx <= 0 || cy <= 0 || !dc.IsOk()) return FALSE;
  // Written as a negation so that NaN is replaced too. A 300 dpi device against a 96 dpi screen
  // gives 3.125; an unknown resolution gives 1.
  if (!(scale > 0)) {
    const wxSize screen = wxGetDisplayPPI();
    const wxSize device = dc.GetPPI();
    scale = screen.y > 0 && device.y > 0 ? static_cast<double>(device.y) / screen.y : 1.0;
  }
  // Labels are measured at the print's scale, with its fonts.
  CChartGeometry g = CChartGeometry::ForTarget(m_model, TChartRect{x, y, x + cx, y + cy}, scale);
  if (m_model.Plot().Margins().AnyAuto())
    g = g.WithAutoMargins(m_model, CChartRenderer::FitMargins(dc, m_model, g));
  CChartRenderer::Draw(dc, m_model, g);
  return TRUE;
}

BOOL CChartPanel::CopyToClipboard() {
  wxBitmap bitmap = RenderBitmap();
  // The toolkit hands bitmaps to other programs as PNG.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxTheClipboard->Open()) return FALSE;
  // The clipboard takes ownership of the data object, so it is not deleted here.
  const bool ok = wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
  wxTheClipboard->Close();
  return ok ? TRUE : FALSE;
}

BOOL CChartPanel::SavePicture(const std::string& path) {
  // Drawn from the model, so overlays painted by the afterDraw handler are not in the file.
  wxBitmap bitmap = RenderBitmap();
  // The caller reports a failure; the toolkit's own error box stays away.
  wxLogNull quiet;
  return bitmap.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP) ? TRUE : FALSE;
}
