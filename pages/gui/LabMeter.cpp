/*
 * Keeps the latest value of one observed data column as text and number and paints it as fitted
 * text or as a needle over a cached dial picture. The timer and the column's change notices lead
 * to UpdateCaption and UpdateValue, which fill the fields and ask for a repaint; painting reads
 * those fields and the column. Observe and Forget are the pair that ties the meter to its column,
 * so a change of column must go through both. What the dial's picture shows of the column is drawn
 * once, so a change of unit, range or size has to drop the picture.
 */
#include "pages/gui/LabMeter.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/settings.h>


#include "base/StringTable.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/TimerBeat.h"
#include "data/BoundSensor.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "pages/gui/MeterDlg.h"
#include "widgets/gui/MemoryDC.h"
#include "platform/afx/Archive.h"

namespace {

wxPoint ToWxPoint(const TMeterPoint& p) { return wxPoint(p.x, p.y); }

// Draws `text` with its baseline at `baseline`, its left edge, centre or
// right edge (align -1, 0, 1) at x.
void DrawAtBaseline(wxDC& dc, const wxString& text, int x, int baseline, int align) {
  // DrawText wants the top edge, which lies the ascent above the baseline, and the ascent is the
  // height less the descent. With h 20, descent 4 and baseline 100 the text is drawn at 84.
  wxCoord w = 0, h = 0, descent = 0;
  dc.GetTextExtent(text, &w, &h, &descent);
  const int left = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
  dc.DrawText(text, left, baseline - (h - descent));
}

// The result is above zero in every case, which lets the caller keep 0 as its mark for a
// resolution not asked yet.
int ScreenDpiY(const wxWindow* window) {
  const int dpi = window->GetDPI().y;
  return dpi > 0 ? dpi : 96;
}

}  // namespace

VANTREL_IMPLEMENT_SERIAL(CLabMeter, CLabWnd, 1)

CLabMeter::CLabMeter(int nAttr) : CLabWnd(nAttr) { m_nMenuId = IDR_MENU_METER; }

// The column keeps a pointer to this observer, so the meter has to sign off before it is gone.
// After an earlier ReleaseColumns or Remove there is no column left and the call does nothing.
CLabMeter::~CLabMeter() {
  m_timer.Stop();
  ReleaseColumns();
}

// The early return keeps a meter without a column from marking the document modified, and makes a
// second call harmless.
void CLabMeter::ReleaseColumns() {
  if (m_pItem == nullptr) return;
  Forget();
  SetModifiedFlag(TRUE);
}

BOOL CLabMeter::Create(const wxRect& rect, wxWindow* pParentWnd, UINT nID) {
  if (!CLabWnd::Create(rect, pParentWnd, nID)) return FALSE;
  SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint handler covers the whole client area
  Bind(wxEVT_SIZE, &CLabMeter::OnSizeEvent, this);
  Bind(wxEVT_TIMER, &CLabMeter::OnTimer, this, TIMER_REFRESH);
  // Zero makes the next digital painting ask for the resolution again. Skip passes the event on to
  // the other handlers.
  Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
    m_nDpiY = 0;
    event.Skip();
  });
  // A meter that already holds a column, as one read from an archive can, keeps it.
  if (m_pItem == nullptr && theDataManager.GetGroupCount() > 0) {
    if (CDataGroup* live = theDataManager.GetLiveGroup()) SetDataItem(live->GetDefaultYItem());
  }
  m_timer.SetOwner(this, TIMER_REFRESH);
  // On the beat the other meters and the frame's refresh tick share: one
  // wake-up and one repaint for all of them.
  StartOnBeat(m_timer, REFRESH_MS);
  return TRUE;
}

// The former column is not signed off here: callers run Forget first, or the meter would stay in
// the old column's list.
void CLabMeter::Observe(CDataItem* item) {
  m_pItem = item;
  if (item != nullptr) item->AddObserver(this);
}

void CLabMeter::Forget() {
  if (m_pItem != nullptr) m_pItem->RemoveObserver(this);
  m_pItem = nullptr;
}

// Signed off before the base class removes the window, since no member may be touched after that.
void CLabMeter::Remove() {
  Forget();
  CLabWnd::Remove();
}

// The early return spares a repaint and the modified mark when nothing changes. Caption and value
// are both renewed before the one repaint, so the new column's name is not painted beside the old
// column's reading.
BOOL CLabMeter::SetDataItem(CDataItem* item) {
  if (item == m_pItem) return TRUE;
  SetModifiedFlag(TRUE);
  Forget();
  Observe(item);
  // The face shows the column's unit and range: another column needs it
  // drawn again.
  DropFaceCache();
  UpdateCaption(FALSE);
  UpdateValue(TRUE);
  return TRUE;
}

// Before Create there is no window to refresh, and a hidden one is painted when it is shown. The
// background is not erased, as painting covers it.
void CLabMeter::RedrawIfVisible(BOOL bRedraw) {
  if (bRedraw && GetHandle() != nullptr && IsShown()) Refresh(false);
}

// A column without a sensor passes -1 as its channel to MeterCaption. The text colour is kept here
// for the digital face; the dial asks the column for it while painting.
void CLabMeter::UpdateCaption(BOOL bRedraw) {
  if (m_pItem != nullptr) {
    const IBoundSensor* sensor = m_pItem->GetSensor();
    m_strCaption = MeterCaption(m_pItem->GetSymbol(), sensor != nullptr ? sensor->GetChannelIndex() : -1);
    m_strUnit = m_pItem->GetUnit();
    m_crText = m_pItem->GetColor();
  } else {
    m_strCaption = "  ";
    m_strUnit.clear();
    m_crText = 0;
  }
  RedrawIfVisible(bRedraw);
}

// The data type, when the column has one, determines the current value; otherwise the column's own
// reading is taken. Without a column m_dValue keeps its old number, which is not painted because
// Draw stops before both faces.
void CLabMeter::UpdateValue(BOOL bRedraw) {
  if (m_pItem != nullptr) {
    CDataType* type = m_pItem->GetDataType();
    m_dValue = type != nullptr ? type->GetCurrentValue(m_pItem) : m_pItem->ReadCurrentValue();
    m_pItem->FormatValue(m_dValue, m_strValue);
  } else {
    m_strValue = " ";
  }
  RedrawIfVisible(bRedraw);
}

void CLabMeter::ShowProperties() {
  CLabMeterDlg dlg(this, wxGetTopLevelParent(this));
  if (dlg.ShowModal() == wxID_OK) SetModifiedFlag(TRUE);
}

void CLabMeter::OnReplayGroup(CDataGroup* pGroup) {
  if (pGroup != nullptr || !m_bReplaying)
    m_bReplaying = m_pItem != nullptr && m_pItem->GetGroup() == pGroup;
  m_strValue = " ";
  if (GetHandle() != nullptr) Refresh(false);
}

// The row index is the last point reached by the step; an index below 0 leaves the text as it is.
void CLabMeter::OnReplayStep(CDataGroup* pGroup, long lOldLastPoint, long lNewLastPoint) {
  if (!m_bReplaying || lNewLastPoint < 0 || m_pItem == nullptr) return;
  m_pItem->GetText(static_cast<int>(lNewLastPoint), m_strValue);
  RedrawIfVisible(TRUE);
}

// Notices from other subjects are dropped, and so are those with a null source, such as the page's
// notice of a new current row.
void CLabMeter::OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) {
  if (m_pItem == nullptr || source != static_cast<CDataSubject*>(m_pItem)) return;
  switch (code) {
    case DC_ATTRIBUTES:
    case DC_VALUES:
    case DC_REMOVED:
      // Unit, minimum and maximum are part of the cached face, so a repaint alone would go on
      // showing the old ones.
      if (m_nStyle == STYLE_DIAL) DropFaceCache();
      UpdateCaption(FALSE);
      UpdateValue(TRUE);
      break;
    case DC_ITEMREMOVED:
      SetModifiedFlag(TRUE);
      // The column is going away: it is let go before anything is read again, so that
      // UpdateCaption and UpdateValue take their branches without a column.
      Forget();
      UpdateCaption(FALSE);
      UpdateValue(TRUE);
      Remove();  // this meter is gone afterwards
      return;
    default:
      break;  // the live value arrives by the timer
  }
}

// The column is stored as an identity, not as data, and looked up again on reading. Both
// directions pass through one TMeterRecord, so a new stored field has to be copied in both halves
// here.
void CLabMeter::Serialize(CArchive& ar) {
  CLabWnd::Serialize(ar);
  TMeterRecord record;
  if (ar.IsStoring()) {
    record.nStyle = m_nStyle;
    record.strFace = m_strFace;
    record.bBold = m_bBold;
    record.bItalic = m_bItalic;
    record.crBack = m_crBack;
    record.bHasItem = m_pItem != nullptr;
    if (m_pItem != nullptr) record.id = ColumnIdBytes(m_pItem);
    record.Serialize(ar);
    return;
  }
  record.Serialize(ar);
  m_nStyle = record.nStyle;
  m_strFace = MeterFaceOnRead(record.strFace, GetInterfaceLanguage());
  m_bBold = record.bBold;
  m_bItalic = record.bItalic;
  m_crBack = record.crBack;
  // An object that is read into while it shows a column must leave that column's list before it
  // takes another.
  Forget();
  if (record.bHasItem) {
    // An identity that no column has leaves the meter without one. Reading
    // does not mark the document modified.
    Observe(FindColumnByIdBytes(record.id));
  }
  DropFaceCache();
  UpdateCaption(FALSE);
  UpdateValue(FALSE);
}

// ---- painting ----------------------------------------------------------------

void CLabMeter::PaintContent(wxPaintDC& pdc) {
  // The buffer starts out white under a dial and in the meter's own colour otherwise, by the same
  // test that Draw uses for its background.
  const wxSize size = GetClientSize();
  CMemoryDC dc(&pdc, wxRect(0, 0, size.x, size.y),
               m_pItem != nullptr && m_nStyle == STYLE_DIAL ? 0xFFFFFF : m_crBack);
  Draw(dc);
}

void CLabMeter::OnTimer(wxTimerEvent&) {
  // The timer is started anew at each tick, as in Create, which keeps it on the shared beat.
  StartOnBeat(m_timer, REFRESH_MS);
  UpdateValue(TRUE);
}

void CLabMeter::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  m_nDpiY = 0;
  // The dial's geometry follows the client size, so its picture has to be made again.
  if (m_nStyle == STYLE_DIAL) {
    DropFaceCache();
    Refresh(false);
  }
}

// The two records of the last painting are cleared first, so a painting that stops early reports
// no needle and font height 0. A dial with a column gets no background here because its picture
// covers the client area.
void CLabMeter::Draw(wxDC& dc) {
  const wxSize size = GetClientSize();
  const wxRect client(0, 0, size.x, size.y);
  m_bLastNeedle = FALSE;
  m_nLastFontHeight = 0;
  if (m_pItem == nullptr || m_nStyle != STYLE_DIAL) {
    dc.SetBrush(wxBrush(ToColour(m_crBack)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(client);
  }
  if (m_pItem == nullptr || client.IsEmpty()) return;
  if (m_nStyle == STYLE_DIAL)
    DrawDial(dc, client);
  else
    DrawDigital(dc, client);
}

// The reference points into m_fonts and holds only until the next call, which may erase or add an
// entry; callers pass it straight to SetFont. The sign of the height is part of the key: -24 and
// 24 are two entries. A fifth combination pushes out the one made first, even if it was used a
// moment ago.
const wxFont& CLabMeter::Font(int height, int weight, const std::string& face, bool italic) {
  for (const TFontEntry& e : m_fonts)
    if (e.height == height && e.weight == weight && e.italic == italic && e.face == face) return e.font;
  // A few sizes take turns (the digital face's fitted height, the dial's
  // value): the oldest goes.
  constexpr std::size_t kKept = 4;
  if (m_fonts.size() >= kKept) m_fonts.erase(m_fonts.begin());
  m_fonts.push_back(TFontEntry{height, weight, face, italic, MakeFont(height, weight, face, italic)});
  return m_fonts.back().font;
}

// The text is measured at the height the rectangle suggests, then MeterFitText may choose another
// height, for which the font is set again. A height of 0 from either step draws no text, and
// m_nLastFontHeight stays 0.
void CLabMeter::DrawDigital(wxDC& dc, const wxRect& client) {
  const TMeterRect rect = MeterTextRect(client.width, client.height);
  // Asking a window for its screen's resolution is a round trip to the
  // display server: asked once, again after the resolution changed or the
  // window was resized.
  if (m_nDpiY == 0) m_nDpiY = ScreenDpiY(this);
  const int height = MeterFontHeight(rect.Height(), m_nDpiY);
  if (rect.Width() <= 0 || rect.Height() <= 0 || height == 0) return;
  const wxString text = ToWx(m_strCaption + "\n" + MeterReadingText(m_strValue, m_strUnit));
  const int weight = m_bBold ? 700 : 400;
  dc.SetFont(Font(-height, weight, m_strFace, m_bItalic != FALSE));
  dc.SetTextForeground(ToColour(m_crText));
  dc.SetTextBackground(ToColour(m_crBack));
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  wxCoord measuredW = 0, measuredH = 0;
  dc.GetMultiLineTextExtent(text, &measuredW, &measuredH);
  const TMeterTextFit fit = MeterFitText(rect, measuredW, measuredH, height);
  if (fit.nHeight == 0) return;
  if (fit.nHeight != height) dc.SetFont(Font(-fit.nHeight, weight, m_strFace, m_bItalic != FALSE));
  m_nLastFontHeight = fit.nHeight;
  // At least as high as the text measured at the first size; with top alignment any surplus lies
  // below the text.
  const wxRect target(fit.rect.left, fit.rect.top, fit.rect.Width(),
                      std::max(fit.rect.Height(), measuredH));
  dc.DrawLabel(text, target, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// Draws what stays the same between readings, into the cached bitmap. The value and the needle
// must stay out of it, or they would freeze until the cache is dropped.
void CLabMeter::DrawDialFace(wxDC& dc, const wxRect& client, const TDialGeometry& dial) {
  const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(client);
  // The sector's border one pixel outside it (the outer arc higher, the
  // inner arc lower), then the sector filled white.
  std::vector<wxPoint> border, ring;
  for (std::size_t i = 0; i < dial.ring.size(); ++i) {
    ring.push_back(ToWxPoint(dial.ring[i]));
    // Indexes 0 to 12 belong to the outer arc, those from 13 on to the inner one. As y grows
    // downwards, a point at y 40 moves to 39 or to 41.
    border.push_back(wxPoint(dial.ring[i].x, dial.ring[i].y + (i < 13 ? -1 : 1)));
  }
  dc.SetPen(wxPen(ink, 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawPolygon(static_cast<int>(border.size()), border.data());
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawPolygon(static_cast<int>(ring.size()), ring.data(), 0, 0, wxODDEVEN_RULE);
  dc.SetPen(wxPen(ink, 1));
  for (const auto& tick : dial.ticks) dc.DrawLine(ToWxPoint(tick.first), ToWxPoint(tick.second));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(dial.box.left, dial.box.top, dial.box.Width(), dial.box.Height());
  // Without a usable font height the dial keeps its arcs, ticks and box but has no lettering.
  if (dial.nValueFontHeight <= 0) return;
  dc.SetFont(Font(dial.nValueFontHeight, 400, "Arial", false));
  const int t = dc.GetCharHeight();
  const int centre = (dial.box.left + dial.box.right) / 2;
  dc.SetTextForeground(ink);
  dc.SetTextBackground(*wxWHITE);
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  DrawAtBaseline(dc, ToWx(m_pItem->GetUnit()), centre, dial.box.top - t / 4, 0);
  std::string minText, maxText;
  m_pItem->FormatValue(m_pItem->GetMin(), minText);
  m_pItem->FormatValue(m_pItem->GetMax(), maxText);
  // A quarter of the character height above the top of the arc, in whole pixels: with t 18 the
  // baseline lies 4 pixels higher.
  const int labels = dial.nArcTopY - t * 25 / 100;
  DrawAtBaseline(dc, ToWx(minText), dial.nMinLabelX, labels, -1);
  DrawAtBaseline(dc, ToWx(maxText), dial.nMaxLabelX, labels, 1);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// GetRight and GetBottom name the last pixel inside, while the geometry takes the edges past it: a
// client 200 wide at x 0 gives 199 + 1 = 200.
void CLabMeter::DrawDial(wxDC& dc, const wxRect& client) {
  const TDialGeometry dial =
      MeterDialGeometry({client.x, client.y, client.GetRight() + 1, client.GetBottom() + 1});
  if (!m_faceCache.IsOk() || m_faceCache.GetWidth() != client.width ||
      m_faceCache.GetHeight() != client.height) {
    m_faceCache = wxBitmap(client.width, client.height, 24);
    // The memory DC ends with this block, which frees the bitmap from it before DrawBitmap uses
    // it.
    wxMemoryDC face(m_faceCache);
    DrawDialFace(face, client, dial);
  }
  dc.DrawBitmap(m_faceCache, client.x, client.y);
  double degrees = 0;
  // When no angle results, the dial is painted without a needle and m_bLastNeedle stays FALSE from
  // Draw.
  if (MeterNeedleAngle(m_dValue, m_pItem->GetMin(), m_pItem->GetMax(), degrees)) {
    std::vector<wxPoint> ring;
    for (const TMeterPoint& p : dial.ring) ring.push_back(ToWxPoint(p));
    TMeterPoint tri[3];
    MeterNeedleTriangle(dial, client.height, degrees, tri);
    const wxPoint needle[3] = {ToWxPoint(tri[0]), ToWxPoint(tri[1]), ToWxPoint(tri[2])};
    // Only the part of the needle between the arcs shows.
    dc.SetDeviceClippingRegion(
        wxRegion(ring.size(), ring.data(), wxODDEVEN_RULE));
    dc.SetPen(wxPen(ToColour(m_crNeedle), 1));
    dc.SetBrush(wxBrush(ToColour(m_crNeedle)));
    dc.DrawPolygon(3, needle);
    // With the clipping left on, the value text below would show only where it crosses the ring.
    dc.DestroyClippingRegion();
    m_bLastNeedle = TRUE;
    m_dLastNeedle = degrees;
  }
  if (dial.nValueFontHeight <= 0) return;
  std::string text;
  m_pItem->FormatValue(m_dValue, text);
  dc.SetFont(Font(dial.nValueFontHeight, 400, "Arial", false));
  const int t = dc.GetCharHeight();
  dc.SetTextForeground(ToColour(m_pItem->GetColor()));
  dc.SetTextBackground(ToColour(m_crBack));
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  // The baseline stands a quarter of the character height above the bottom of the box: bottom 120
  // and t 16 give 116.
  DrawAtBaseline(dc, ToWx(text), (dial.box.left + dial.box.right) / 2, dial.box.bottom - t / 4, 0);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}
