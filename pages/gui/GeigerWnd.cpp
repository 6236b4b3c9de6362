/*
 * Counts pulses by the minute and paints the result as a bar chart with a totals line, a warning
 * picture and a switchable beep. Sensor data go from OnRecvSpecData into the timeline together
 * with the current clock time; the timeline's answer decides whether the totals change, a beep
 * sounds and the chart is invalidated. Painting keeps no chart data of its own: DrawChart lays the
 * chart out from the timeline each time, for the screen as well as for DrawContent. Create starts
 * the timeline, and CountAgain starts it anew.
 */
#include "pages/gui/GeigerWnd.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "platform/afx/Clock.h"
#include "platform/afx/Format.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/MemoryDC.h"

namespace {

constexpr int kBeepOnBitmap = 384;
constexpr int kBeepOffBitmap = 383;
constexpr int kWarningBitmap = 382;

// The beep picture: a click switches the beep (a static picture gets no
// clicks on this toolkit).
class CBeepToggle : public wxWindow {
 public:
  CBeepToggle(CDlgSpecGMJSQ* owner, const wxRect& rect)
      : wxWindow(owner, CDlgSpecGMJSQ::IDC_BEEP, rect.GetPosition(), rect.GetSize(), wxNO_BORDER),
        m_pOwner(owner) {
    // The paint handler fills the whole picture itself, so the toolkit need not erase the
    // background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0);
    });
    // The click goes to the owner, which flips its state and hands the matching bitmap back
    // through SetBitmap. The picture itself does not know whether the beep is on.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { m_pOwner->ToggleBeep(); });
  }
  void SetBitmap(const wxBitmap& bitmap) {
    m_bitmap = bitmap;
    Refresh();
  }
  const wxBitmap& GetBitmap() const { return m_bitmap; }

 private:
  // Not owned. The owner is also the parent window, so it outlives this child.
  CDlgSpecGMJSQ* m_pOwner;
  wxBitmap m_bitmap;
};

}  // namespace

BOOL CDlgSpecGMJSQ::Create(wxWindow* parent) {
  if (!CreateBase(parent, wxSize(660, 410))) return FALSE;
  // Where the template's chart frame and warning picture stand; both are
  // only areas, drawn by the window itself.
  m_rcChart = wxRect(10, 10, 640, 340);
  m_rcWarning = wxRect(356, 358, 40, 40);
  m_pTotals = new wxStaticText(this, IDC_TOTALS, WxStr(IDS_GEIGER_TOTALS_EMPTY), wxPoint(10, 370));
  m_pBeep = new CBeepToggle(this, wxRect(410, 362, 32, 32));
  auto* again = new wxButton(this, IDC_COUNT_AGAIN, WxStr(IDS_GEIGER_COUNT_AGAIN), wxPoint(452, 364),
                             wxSize(96, 30));
  auto* save = new wxButton(this, IDC_SAVE_PICTURE, WxStr(IDS_SPEC_SAVE_PICTURE), wxPoint(554, 364),
                            wxSize(96, 30));
  again->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CountAgain(); });
  save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SavePicture(IDS_GEIGER_PICTURE_NAME); });
  WhitenChildren();
  UpdateBeepPicture();
  // Scaled to its area once, not at every paint (the counter repaints at
  // every notice).
  const wxBitmap warning = LoadResourceBitmap(kWarningBitmap);
  // When the resource cannot be loaded, m_warning stays invalid and DrawChart leaves the picture
  // out.
  if (warning.IsOk()) {
    m_warning = wxBitmap(warning.ConvertToImage().Scale(m_rcWarning.width, m_rcWarning.height));
  }
  m_boldFont = GetFont().Bold();
  // The first minute starts when the window is created, not with the first data.
  m_timeline.Restart(ClockNowMs());
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Bound last, when the areas, the font and the timeline that painting uses are ready.
  Bind(wxEVT_PAINT, &CDlgSpecGMJSQ::OnPaint, this);
  return TRUE;
}

wxString CDlgSpecGMJSQ::GetTotalsText() const {
  return m_pTotals != nullptr ? m_pTotals->GetLabel() : wxString();
}

void CDlgSpecGMJSQ::UpdateBeepPicture() {
  // The member is declared as a plain window because the picture's class is local to this file.
  // The cast also covers the time before Create, when the pointer is null and nothing happens.
  if (auto* toggle = dynamic_cast<CBeepToggle*>(m_pBeep))
    toggle->SetBitmap(LoadResourceBitmap(m_bBeep ? kBeepOnBitmap : kBeepOffBitmap));
}

void CDlgSpecGMJSQ::ToggleBeep() {
  m_bBeep = !m_bBeep;
  UpdateBeepPicture();
}

// Data the timeline does not use change nothing and cause no repaint. The totals label is set only
// when a minute changes, while the chart is invalidated at each used notice because the bar in
// progress may have grown.
void CDlgSpecGMJSQ::OnRecvSpecData(int nLen, const BYTE* pData) {
  const CGeigerTimeline::TResult r = m_timeline.OnData(nLen, pData, ClockNowMs());
  if (!r.bUsed) return;
  if (r.bMinuteChanged && m_pTotals != nullptr) m_pTotals->SetLabel(ToWx(GeigerTotalsText(m_timeline)));
  if (m_bBeep && r.bBeep) {
    // An installed beeper takes the place of the system bell.
    if (ISpecBeeper* beeper = GetSpecBeeper())
      beeper->Beep();
    else
      wxBell();
  }
  InvalidateChart();
}

// Drops the counted minutes and puts the totals line back to its empty text at once, since
// otherwise it would show the old totals until the next minute change.
void CDlgSpecGMJSQ::CountAgain() {
  m_timeline.Restart(ClockNowMs());
  if (m_pTotals != nullptr) m_pTotals->SetLabel(WxStr(IDS_GEIGER_TOTALS_EMPTY));
  InvalidateChart();
}

// Both areas are painted by the window, so both must be invalidated; the totals line and the
// buttons are left untouched. The background is not erased, as the paint handler covers it.
void CDlgSpecGMJSQ::InvalidateChart() {
  ++m_nRedraws;
  RefreshRect(m_rcChart, false);
  RefreshRect(m_rcWarning, false);
}

// Paints in layers: yellow over the whole area, red from the top, green from the bottom, then the
// bars with their numbers. The context must use window coordinates, because the areas are added to
// each position.
void CDlgSpecGMJSQ::DrawChart(wxDC& dc) const {
  const wxRect& a = m_rcChart;
  const TGeigerChart chart = LayoutGeigerChart(m_timeline, a.width, a.height);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
  dc.DrawRectangle(a);
  dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
  dc.DrawRectangle(a.x, a.y, a.width, chart.redHeight);
  dc.SetBrush(wxBrush(wxColour(0, 255, 0)));
  dc.DrawRectangle(a.x, a.GetBottom() + 1 - chart.greenHeight, a.width, chart.greenHeight);
  dc.SetFont(m_boldFont.IsOk() ? m_boldFont : GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  for (const TGeigerBar& bar : chart.bars) {
    // GetBottom is the last row inside the area, so one is added to get the edge the bars stand
    // on. With the area from 10 and 340 high the edge is 350; a bar 50 high starts at 300 and its
    // number at 282.
    const int top = a.GetBottom() + 1 - bar.height;
    // The minute still being counted is white, complete ones are blue.
    dc.SetBrush(bar.bInProgress ? *wxWHITE_BRUSH : wxBrush(wxColour(0, 0, 255)));
    dc.DrawRectangle(a.x + bar.x, top, bar.width, bar.height);
    dc.DrawText(wxString::Format("%d", bar.value), a.x + bar.x, top - 18);
  }
  if (chart.bWarning && m_warning.IsOk())
    dc.DrawBitmap(m_warning, m_rcWarning.x, m_rcWarning.y);
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

void CDlgSpecGMJSQ::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The chart and the warning picture beside the totals line, in one back
  // buffer over the client area (the controls are windows of their own).
  CMemoryDC mem(&dc, wxRect(GetClientSize()), RGB(255, 255, 255));
  DrawChart(mem);
}

void CDlgSpecGMJSQ::DrawContent(wxDC& dc) {
  DrawChildren(dc);
  if (auto* toggle = dynamic_cast<CBeepToggle*>(m_pBeep)) {
    // The picture paints itself in its own handler, so it is drawn here by hand at its place in
    // the window.
    if (toggle->GetBitmap().IsOk()) dc.DrawBitmap(toggle->GetBitmap(), m_pBeep->GetPosition());
  }
  DrawChart(dc);
}
