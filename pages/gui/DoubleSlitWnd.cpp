/*
 * Builds the interference window and turns complete sensor scans and cursor moves into a curve, a
 * grey bar and two text lines. Packets enter through OnRecvSpecData, collect in the scan buffer
 * shared by the process, and reach the graph and the bar once a scan is complete and refreshing is
 * on. The spacing edit, the distance edit and the cursor message each store one number and then
 * call UpdateWavelength, which builds the text anew from all three. The zoom also lives in the
 * shared state, and ApplyZoom carries it to both the axis and the bar. Create must have succeeded
 * before data or cursor messages arrive, since the handlers use the controls it makes.
 */
#include "pages/gui/DoubleSlitWnd.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <cstring>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Utilities.h"
#include "pages/DrawingRules.h"
#include "pages/gui/CtrlGrayBar.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/NumberEdit.h"
#include "widgets/gui/WindowMessage.h"

namespace {

// An edit's number as the program reads numbers everywhere (whatever the
// locale's decimal mark; 0 when the text is no number).
double ParseEdit(const wxString& text) { return StringToDouble(FromWx(text)); }

// The axis look of the graph: ticks, a dashed grey grid, a 2-pixel line.
void StyleAxis(CChartAxis* axis, BOOL tickStep) {
  if (axis == nullptr) return;
  axis->SetTicksVisible(TRUE);
  axis->SetGridVisible(TRUE);
  axis->SetGridColor(RGB(100, 100, 100));
  axis->SetGridStyle(CHART_GRID_DASHED);
  // One unit between the intensity ticks; the distance axis keeps its own
  // steps, which follow the zoom.
  if (tickStep) axis->SetTickStep(1.0);
  axis->SetLineWidth(2);
}

}  // namespace

// The buffer outlives the window, so samples left by an earlier window would otherwise mix with
// the first packets of this one. The zoom in the same state is left alone, and Create picks it up
// again.
CDlgSpecLss::CDlgSpecLss() { std::memset(GetDoubleSlitState().scan, 0, kScanSamples); }

BOOL CDlgSpecLss::Create(wxWindow* parent) {
  if (!CreateBase(parent, wxSize(700, 480))) return FALSE;
  // The controls flow left to right in rows, each at its own width, so the
  // texts of either language fit.
  int x = 10;
  // Puts a control at the running x and moves x past it. The argument y is the top of a row 28
  // pixels high, and the control is centred in it by its best height: one 20 pixels high in the
  // row at 8 lands at y = 12.
  auto place = [&x](wxWindow* w, int y, int gap = 8) {
    w->SetPosition(wxPoint(x, y + (28 - w->GetBestSize().y) / 2));
    x += w->GetSize().x + gap;
  };
  // Row 1: zoom and the two buttons.
  place(new wxStaticText(this, wxID_ANY, WxStr(IDS_SLIT_ZOOM)), 8);
  const char* radioText[3] = {"1X", "4X", "8X"};
  for (int i = 0; i < 3; ++i) {
    // The first radio alone opens a group, so the three exclude each other. Their ids run on from
    // IDC_ZOOM_1, so i must keep the order of the enum.
    m_pZoom[i] = new wxRadioButton(this, IDC_ZOOM_1 + i, radioText[i], wxDefaultPosition, wxDefaultSize,
                                   i == 0 ? wxRB_GROUP : 0);
    place(m_pZoom[i], 8);
    m_pZoom[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnZoomRadio(i); });
  }
  auto* save = new wxButton(this, IDC_SAVE_PICTURE, WxStr(IDS_SPEC_SAVE_PICTURE), wxDefaultPosition,
                            wxSize(110, 28));
  m_pRefresh = new wxButton(this, IDC_REFRESH, WxStr(IDS_SLIT_PAUSE), wxDefaultPosition, wxSize(130, 28));
  // The two buttons are set from the right edge, 690, and not through the running x: this one
  // starts at 560, the save button 8 pixels before it at 442.
  m_pRefresh->SetPosition(wxPoint(690 - 130, 8));
  save->SetPosition(wxPoint(690 - 130 - 8 - 110, 8));
  save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SavePicture(IDS_SLIT_PICTURE_NAME); });
  m_pRefresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToggleRefresh(); });

  // The graph and the grey bar under it.
  m_rcGraph = wxRect(10, 44, 680, 300);
  m_pGrayBar = new CCtrlGrayBar(this, IDC_GRAYBAR, wxPoint(10, 350), wxSize(680, 28));

  // Row 3: slit spacing, distance, fringe selection.
  x = 10;
  const int row3 = 388;
  place(new wxStaticText(this, wxID_ANY, WxStr(IDS_SLIT_SPACING)), row3, 2);
  // The edits are created empty and without handlers; their numbers are filled in near the end,
  // once the texts that depend on them exist.
  m_pSpacing = new CNumberEdit(this, IDC_SPACING, wxString(), wxDefaultPosition, wxSize(70, 28));
  place(m_pSpacing, row3, 2);
  place(new wxStaticText(this, wxID_ANY, "mm"), row3, 24);
  place(new wxStaticText(this, wxID_ANY, WxStr(IDS_SLIT_DISTANCE)), row3, 2);
  m_pDistance = new CNumberEdit(this, IDC_DISTANCE, wxString(), wxDefaultPosition, wxSize(70, 28));
  place(m_pDistance, row3, 2);
  place(new wxStaticText(this, wxID_ANY, "mm"), row3, 24);
  m_pSelect = new wxCheckBox(this, IDC_SELECT, WxStr(IDS_SLIT_SELECT));
  place(m_pSelect, row3);
  m_pSelect->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnSelectFringes(e.IsChecked()); });

  // Row 4: the fringe width and the wavelength.
  m_pFringe = new wxStaticText(this, IDC_FRINGE, WxStr(IDS_SLIT_FRINGE_LABEL), wxPoint(10, 430),
                               wxSize(240, -1), wxST_NO_AUTORESIZE);
  // Ends at 690 like the graph. The fixed size keeps the line from changing width each time a new
  // text is set.
  m_pWavelength = new wxStaticText(this, IDC_WAVELENGTH, wxString(), wxPoint(260, 430), wxSize(430, -1),
                                   wxST_NO_AUTORESIZE);
  WhitenChildren();

  // 1. The graph in the frame's area.
  if (!m_graph.Create("graph", 0, m_rcGraph, this, IDC_GRAPH_AREA)) return FALSE;
  m_graph.GetControl()->SetBackgroundColour(*wxWHITE);
  // 2. Axes, titles and the curve's look.
  m_graph.SetYRange(0, 5.1);
  m_graph.GetAxisX()->SetTitle(LoadStr(IDS_SLIT_AXIS_X));
  m_graph.GetAxisY()->SetTitle(LoadStr(IDS_SLIT_AXIS_Y));
  StyleAxis(m_graph.GetAxisX(), FALSE);
  StyleAxis(m_graph.GetAxisY(), TRUE);
  m_graph.SetSeriesStyle(2, CHART_MARK_NONE);
  // 3. The zoom the process keeps.
  m_pZoom[RadioOfZoom(GetDoubleSlitState().nZoom)]->SetValue(true);
  // Setting a radio by code sends no event, so the axis and the bar have to be brought to the kept
  // zoom here.
  ApplyZoom();
  // 4. The distances.
  m_dDistance = 0.01;
  // ChangeValue sends no text event, and the handlers are bound further down, so filling the edits
  // does not run the edit handlers. The members are therefore set beside the texts.
  m_pDistance->ChangeValue(wxString::Format("%.2f", m_dDistance));
  m_dSlitSpacing = 3.0;
  m_pSpacing->ChangeValue(wxString::Format("%.2f", m_dSlitSpacing));
  m_pSpacing->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSpacingEdited(ParseEdit(m_pSpacing->GetValue())); });
  m_pDistance->Bind(wxEVT_TEXT,
                    [this](wxCommandEvent&) { OnDistanceEdited(ParseEdit(m_pDistance->GetValue())); });
  // 5. The refresh button, the wavelength line and the cursors.
  m_pRefresh->SetLabel(WxStr(m_bRefresh ? IDS_SLIT_PAUSE : IDS_SLIT_RESUME));
  UpdateWavelength();
  m_pSelect->SetValue(true);
  // Checking the box by code sends no event either, so the cursors are switched on by hand to
  // agree with it.
  m_graph.EnableCursors(TRUE);
  Bind(EVT_WINDOW_MESSAGE, &CDlgSpecLss::OnWindowMessage, this);
  return TRUE;
}

// The graph reports a cursor move as a window message. The event is not skipped, so other messages
// that arrive this way end here without effect.
void CDlgSpecLss::OnWindowMessage(CWindowMessageEvent& event) {
  if (event.GetMessage() == WM_CURSOR_DISTANCE) OnCursorDistance(event.GetWParam());
}

// Sets the axis range first and only then asks for pixels, because the pixel positions must belong
// to the new range. Two half widths are in use: ZoomAxisHalf for the axis, ZoomHalfWidth for the
// samples whose edges the bar is aligned with.
void CDlgSpecLss::ApplyZoom() {
  const int zoom = GetDoubleSlitState().nZoom;
  const double h = ZoomHalfWidth(zoom);
  m_graph.SetXRange(-ZoomAxisHalf(zoom), ZoomAxisHalf(zoom));
  CChartSeriesGroup* group = m_graph.GetSeriesGroup(1);
  LONG left = 0, right = 0, py = 0;
  if (group != nullptr) {
    group->DataToPixel(-h, 0, left, py);
    group->DataToPixel(h, 0, right, py);
  }
  // The bar shows, under the plot, exactly the samples the axis shows.
  if (m_pGrayBar != nullptr) {
    const wxRect bar = m_pGrayBar->GetRect();
    // Without a series group both edges stay 0 and the bar keeps its place. Otherwise it reaches
    // one pixel beyond each edge: with the graph at x = 10, left = 50 and right = 630, the bar
    // starts at 59 and is 582 wide.
    if (right > left)
      m_pGrayBar->SetSize(m_rcGraph.x + left - 1, bar.y, right - left + 2, bar.height);
    m_pGrayBar->SetZoom(zoom);
  }
}

// The argument indexes m_pZoom, so it must be 0 to 2. A call from code also moves the radio mark,
// and an unchanged zoom returns before anything is laid out again.
void CDlgSpecLss::OnZoomRadio(int radio) {
  const int zoom = ZoomOfRadio(radio);
  if (m_pZoom[radio] != nullptr && !m_pZoom[radio]->GetValue()) m_pZoom[radio]->SetValue(true);
  if (zoom == GetDoubleSlitState().nZoom) return;
  GetDoubleSlitState().nZoom = zoom;
  ApplyZoom();
}

int CDlgSpecLss::GetZoomRadio() const {
  for (int i = 0; i < 3; ++i)
    if (m_pZoom[i] != nullptr && m_pZoom[i]->GetValue()) return i;
  // No radio is set, or Create has not made them yet.
  return -1;
}

void CDlgSpecLss::OnRecvSpecData(int nLen, const BYTE* pData) {
  // The order of the two tests matters: a packet is stored even while refreshing is off, so the
  // buffer stays in step with the sensor and the first scan completed after resuming can be shown
  // at once.
  if (StoreScanPacket(nLen, pData) != SCAN_COMPLETE || !m_bRefresh) return;
  const BYTE* scan = GetDoubleSlitState().scan;
  CChartSeriesGroup* group = m_graph.GetSeriesGroup(1);
  if (group != nullptr) {
    CChartData& data = group->Data();
    // Drawing is held until all samples are in, so the curve is not redrawn for each single value
    // or seen half old and half new.
    m_graph.SetDrawingSuspended(TRUE);
    if (data.GetPointCount(1) != kScanSamples) {  // the positions are set once
      data.SetCapacity(1, kScanSamples);
      data.SetPointCount(1, kScanSamples);
      for (int i = 0; i < kScanSamples; ++i) data.SetXValue(1, i + 1, ScanPointX(i));
    }
    // Samples count from 0 and chart points from 1: scan[0] becomes point 1 and the last sample
    // becomes point kScanSamples.
    for (int i = 0; i < kScanSamples; ++i) data.SetYValue(1, i + 1, ScanPointY(scan[i]));
    m_graph.SetDrawingSuspended(FALSE);
  }
  if (m_pGrayBar != nullptr) m_pGrayBar->SetData(scan);
  // Counts scans that were shown; those completed while refreshing was off are not included.
  ++m_nShownScans;
}

void CDlgSpecLss::OnCursorDistance(WPARAM wParam) {
  m_dFringeWidth = FringeWidthOfParam(wParam);
  m_pFringe->SetLabel(ToWx(FringeWidthText(m_dFringeWidth)));
  UpdateWavelength();
}

// The wavelength is worked out from the three stored numbers at every call, so the order in which
// they change does not matter. Before the first cursor message the fringe width is 0.
void CDlgSpecLss::UpdateWavelength() {
  if (m_pWavelength != nullptr)
    m_pWavelength->SetLabel(ToWx(WavelengthText(m_dSlitSpacing, m_dDistance, m_dFringeWidth)));
}

// The value comes straight from the typed text, without a range check here. A text that is no
// number arrives as 0 and goes on to WavelengthText like any other value.
void CDlgSpecLss::OnSpacingEdited(double value) {
  m_dSlitSpacing = value;
  UpdateWavelength();
}

void CDlgSpecLss::OnDistanceEdited(double value) {
  m_dDistance = value;
  UpdateWavelength();
}

void CDlgSpecLss::OnSelectFringes(BOOL checked) { m_graph.EnableCursors(checked); }

void CDlgSpecLss::OnToggleRefresh() {
  // The graph and the bar keep the last shown scan while refreshing is off; switching it on again
  // draws nothing by itself, the next complete scan does.
  m_bRefresh = !m_bRefresh;
  m_pRefresh->SetLabel(WxStr(m_bRefresh ? IDS_SLIT_PAUSE : IDS_SLIT_RESUME));
}

wxString CDlgSpecLss::GetFringeText() const { return m_pFringe->GetLabel(); }
wxString CDlgSpecLss::GetWavelengthText() const { return m_pWavelength->GetLabel(); }
wxString CDlgSpecLss::GetRefreshText() const { return m_pRefresh->GetLabel(); }

// Draws the window's content into a given context, back to front: the child controls first, then
// the graph at its window position, then the bar.
void CDlgSpecLss::DrawContent(wxDC& dc) {
  DrawChildren(dc);
  if (m_graph.IsCreated()) m_graph.Print(dc, m_rcGraph.x, m_rcGraph.y, m_rcGraph.width, m_rcGraph.height);
  if (m_pGrayBar != nullptr) {
    // The bar draws from its own left edge: through a bitmap of its size.
    const wxRect r = m_pGrayBar->GetRect();
    wxBitmap bar(r.width, r.height, 24);
    {
      // The inner block ends the memory context before the bitmap is drawn, since a bitmap should
      // not be used elsewhere while it is still selected into a context.
      wxMemoryDC mem(bar);
      m_pGrayBar->Draw(mem, wxRect(0, 0, r.width, r.height));
    }
    dc.DrawBitmap(bar, r.x, r.y);
  }
}
