/*
 * Draws four controls from state they hold themselves. The two combo boxes work through
 * wxOwnerDrawnComboBox callbacks; in the font list, measuring an item also records the widest
 * texts, which drawing and the popup width then use. The label and the symbol grid follow one
 * path: a setter or an input handler changes a field and calls Refresh, and the paint handler
 * passes a buffered DC to Draw. The grid is made in two steps, constructor then Create, and
 * reports hover, choice and release to its owner as window messages.
 */
#include "widgets/gui/DataWidgets.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <algorithm>

#include "base/Syslog.h"
#include "base/StringTable.h"
#include "widgets/gui/GuiFont.h"
#include "widgets/gui/GuiResources.h"
#include "widgets/gui/GuiText.h"
#include "widgets/gui/WindowMessage.h"

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue: 0xFF8040 gives red 0x40, green
// 0x80 and blue 0xFF.
wxColour FromColorRef(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// ---- CFontCombo ----

CFontCombo::CFontCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY) {}

// Rebuilds the list from nothing, so it can be called again. The drop width set at the end uses
// the widths measured up to then; OnMeasureItemWidth works it out anew from the later ones.
void CFontCombo::FillFonts() {
  wxArrayString faces = wxFontEnumerator::GetFacenames();
  faces.Sort();
  Clear();
  for (const wxString& face : faces) {
    if (face.StartsWith("@")) continue;  // vertical faces
    // Every installed face of this desktop is scalable (the TrueType mark).
    const int index = Append(face);
    // The number itself is stored in the pointer, so there is nothing to free. OnDrawItem reads it
    // back and tests bit 4.
    SetClientData(index, reinterpret_cast<void*>(static_cast<intptr_t>(4)));
  }
  // A desktop without usable faces leaves the list empty, and then there is no item 0 to select.
  if (GetCount() > 0) SetSelection(0);
  SetPopupMinWidth(FontComboDropWidth(m_nStyle, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                                      m_nWidestName, m_nWidestSample));
}

// The width 0 in the pixel size lets wxWidgets choose the natural width for the height. A face
// that gives no valid font falls back to the control's own font, so callers can draw without a
// check.
wxFont CFontCombo::FaceFont(const wxString& face) const {
  wxFont font(wxFontInfo(wxSize(0, kFontHeight)).FaceName(face));
  return font.IsOk() ? font : GetFont();
}

// Draws one list row or, with wxODCB_PAINTING_CONTROL, the closed field. From left to right come
// the scalable-face mark, then the name, the sample or both, as m_nStyle says: 0 is the name in
// its own face, 1 the name in the control's font, 2 name then sample, 3 sample then name, and
// other values the sample alone.
void CFontCombo::OnDrawItem(wxDC& dc, const wxRect& rectIn, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  wxRect rect = rectIn;
  const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
  const wxString name = GetString(item);
  // Only the red byte is set, so an unselected sample is dark red. On a selected row it takes the
  // highlight text colour, like the name.
  wxColour sampleColour = FromColorRef(0x3C);
  dc.SetTextForeground(GetForegroundColour());
  if (selected) {
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    sampleColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  }
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const intptr_t type = reinterpret_cast<intptr_t>(GetClientData(item));
  if (type & 4) {
    // The scalable-face mark: two overlapping T's.
    dc.SetPen(wxPen(selected ? dc.GetTextForeground() : wxColour(0x80, 0x80, 0x80)));
    // The mark is 9 pixels high and centred: in a row 21 high it starts 6 below the top. It ends
    // 15 pixels in, which is why the text area then moves right by 15.
    const int x = rect.x + 5, y = rect.y + (rect.height - 9) / 2;
    dc.DrawLine(x, y, x + 7, y);
    dc.DrawLine(x + 3, y, x + 3, y + 9);
    dc.DrawLine(x + 4, y + 3, x + 10, y + 3);
    dc.DrawLine(x + 7, y + 3, x + 7, y + 9);
    rect.x += 15;
    rect.width -= 15;
  }
  const wxFont face = FaceFont(name);
  const wxFont own = GetFont();
  const int left = rect.x + 10;
  // Centres each text by its own height, since name and sample may be in different fonts, and
  // returns the width so that the second text can be placed after the first.
  auto drawAt = [&](const wxString& text, const wxFont& font, int x) {
    dc.SetFont(font);
    const wxSize ext = dc.GetTextExtent(text);
    dc.DrawText(text, x, rect.y + (rect.height - ext.y) / 2);
    return ext.x;
  };
  const bool inField = (flags & wxODCB_PAINTING_CONTROL) != 0;
  switch (m_nStyle) {
    case 0: drawAt(name, face, left); break;
    case 1: drawAt(name, own, left); break;
    case 2: {
      const int w = drawAt(name, own, left);
      dc.SetTextForeground(sampleColour);
      // In the list the sample column starts after the widest name, so samples line up; the field
      // has one row and needs no column. With a name 80 wide and a widest of 120, the sample
      // starts at left + 140 in the list and at left + 100 in the field.
      drawAt(kSample, face, left + 20 + (inField ? w : std::max(w, m_nWidestName)));
      break;
    }
    case 3: {
      // The name's colour is kept aside because the sample, drawn first here, changes the DC's
      // text colour.
      const wxColour text = dc.GetTextForeground();
      dc.SetTextForeground(sampleColour);
      const int w = drawAt(kSample, face, left);
      dc.SetTextForeground(text);
      drawAt(name, own, left + 20 + (inField ? w : std::max(w, m_nWidestSample)));
      break;
    }
    default: dc.SetTextForeground(sampleColour); drawAt(kSample, face, left); break;
  }
}

// Gives the row height and, as a side effect, raises the two mutable maxima that OnDrawItem and
// OnMeasureItemWidth use. They only grow while the style is 2 or 3; measuring in another style
// sets them back to 0, as no second column is drawn there.
wxCoord CFontCombo::OnMeasureItem(size_t item) const {
  const wxFont face = FaceFont(GetString(item));
  wxClientDC dc(const_cast<CFontCombo*>(this));
  if (m_nStyle == 2 || m_nStyle == 3) {
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    m_nWidestName = std::max(m_nWidestName, dc.GetTextExtent(GetString(item)).x);
    dc.SetFont(face);
    m_nWidestSample = std::max(m_nWidestSample, dc.GetTextExtent(kSample).x);
  } else {
    m_nWidestName = m_nWidestSample = 0;
  }
  dc.SetFont(face);
  // kFontHeight is the lower limit: a character height of 12 gives a row of 20, one of 19 gives
  // 23.
  return std::max(dc.GetCharHeight(), kFontHeight) + 4;
}

// The item's own width plays no part: every item gets the width that fits the widest texts
// measured so far.
wxCoord CFontCombo::OnMeasureItemWidth(size_t item) const {
  return FontComboDropWidth(m_nStyle, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), m_nWidestName,
                            m_nWidestSample);
}

// ---- CStyledLabel ----

CStyledLabel::CStyledLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                           const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
  SetLabel(text);
  // wxAutoBufferedPaintDC in OnPaint requires this style. It also stops the separate background
  // erase, so Draw must fill the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CStyledLabel::OnPaint, this);
  Bind(wxEVT_LEFT_UP, &CStyledLabel::OnClick, this);
}

void CStyledLabel::SetTextFont(const std::string& face, int height, COLORREF color, unsigned flags) {
  m_strFace = face;
  m_nHeight = height;
  m_crText = color;
  ApplyStyledLabelFlags(m_style, flags);
  Refresh();
}

void CStyledLabel::SetBackColor(COLORREF color) {
  m_crBack = color;
  m_bBackSet = true;
  Refresh();
}

// Makes the font anew for each paint from the stored face, height and style. The sign of the
// height is dropped, and a height of 0 counts as a failure, which gives the window font without
// underline or strike-out.
wxFont CStyledLabel::GetPaintFont() const {
  wxFont font = MakeFont(std::abs(m_nHeight), m_style.bold ? 900 : 400, m_strFace, m_style.italic);
  if (!font.IsOk() || m_nHeight == 0) {
    // A message box from the paint handler would paint again and ask
    // again; the label uses its window font and says so in the log once.
    if (!m_bFontFailureLogged) {
      m_bFontFailureLogged = true;
      theSyslog.WriteLog(1, TRUE, "%s\n", ("Font could not be created! " + m_strFace).c_str());
    }
    return GetFont();
  }
  font.SetUnderlined(m_style.underline);
  font.SetStrikethrough(m_style.strikeOut);
  return font;
}

void CStyledLabel::Draw(wxDC& dc) {
  const wxSize size = GetClientSize();
  // Until SetBackColor is called the system's button face colour is used. The separate flag is
  // needed because 0 is a valid colour, black.
  const wxColour back =
      m_bBackSet ? FromColorRef(m_crBack) : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  dc.SetBrush(wxBrush(back));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(GetPaintFont());
  dc.SetTextForeground(FromColorRef(m_crText));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  int align = wxALIGN_LEFT;
  if (m_style.align == ELabelAlign::Centre) align = wxALIGN_CENTER_HORIZONTAL;
  if (m_style.align == ELabelAlign::Right) align = wxALIGN_RIGHT;
  // "&" is shown as itself: DrawLabel without a mnemonic index.
  dc.DrawLabel(GetLabel(), wxRect(0, 0, size.x, size.y), align | wxALIGN_TOP);
}

void CStyledLabel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

// The command is queued, not handled here, so the parent's handler runs after this mouse event is
// finished. Skip lets the default handling of the mouse event go on.
void CStyledLabel::OnClick(wxMouseEvent& event) {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  GetParent()->GetEventHandler()->AddPendingEvent(click);
  event.Skip();
}

// ---- CIconCombo ----

CIconCombo::CIconCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY) {}

// Icons are kept in a map by item index, apart from the item texts. A failed load also removes an
// icon set earlier for that index, so HasItemIcon then answers false.
void CIconCombo::SetItemIcon(int index, int iconId) {
  wxBitmap icon = LoadResourceIcon(iconId);
  if (!icon.IsOk()) {
    m_icons.erase(index);
  } else {
    if (icon.GetWidth() != 16 || icon.GetHeight() != 16)
      icon = wxBitmap(icon.ConvertToImage().Scale(16, 16, wxIMAGE_QUALITY_HIGH));
    m_icons[index] = icon;
  }
  Refresh();
}

// The bitmap is stored at its own size, with no scaling to 16 x 16; OnDrawItem centres it by its
// real height.
void CIconCombo::SetItemBitmap(int index, const wxBitmap& bitmap) {
  m_icons[index] = bitmap;
  Refresh();
}

void CIconCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (GetCount() == 0 || item == wxNOT_FOUND) return;
  if (flags & wxODCB_PAINTING_SELECTED)
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  const auto it = m_icons.find(item);
  if (it != m_icons.end())
    dc.DrawBitmap(it->second, rect.x + 1, rect.y + (rect.height - it->second.GetHeight()) / 2, true);
  // The text follows the icon's column (also where an item has none).
  wxRect text = rect;
  // An item 100 wide at x = 0 has its text from 21 with width 77, which leaves 2 pixels free at
  // the right.
  text.x += kIconTextLeft;
  text.width -= kIconTextLeft + 2;
  dc.SetFont(GetFont());
  dc.DrawLabel(GetString(item), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// ---- CSymbolGrid ----

CSymbolGrid::CSymbolGrid(int chosenRow, int chosenColumn, wxWindow* owner)
    : CSymbolGrid(chosenRow, chosenColumn, owner, !IsInterfaceEnglish()) {}

// Makes no window yet. Points in this class hold the column in x and the row in y, hence the
// swapped order for m_chosen.
CSymbolGrid::CSymbolGrid(int chosenRow, int chosenColumn, wxWindow* owner, bool chinese)
    : m_table(chinese), m_owner(owner), m_chosen(chosenColumn, chosenRow) {}

// Makes the window; call it once after the constructor. The owner given here replaces the
// constructor's and is both the parent and the receiver of the messages. The size leaves room for
// whole cells plus the scroll bar and the border.
bool CSymbolGrid::Create(int x, int y, wxWindow* owner, wxWindowID id) {
  m_owner = owner;
  const int border = 1;
  const int width = CSymbolTable::kColumns * kCell + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 2 * border;
  const int height = CSymbolTable::kVisibleRows * kCell + 2 * border;
  if (!wxWindow::Create(owner, id, wxPoint(x, y), wxSize(width, height),
                        wxBORDER_SIMPLE | wxVSCROLL | wxWANTS_CHARS))
    return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxWHITE);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  // With a thumb of 1, the range must be one more than the last top row. If 10 of 50 rows were
  // visible, the range would be 41 and the positions 0 to 40, the same limits as in ScrollToRow.
  SetScrollbar(wxVERTICAL, 0, 1, m_table.GetRowCount() - CSymbolTable::kVisibleRows + 1);
  // A font given through SetCharFont before Create is kept.
  if (!m_font.IsOk()) m_font = MakeFont(20, 400, CjkSansFace());
  Bind(wxEVT_PAINT, &CSymbolGrid::OnPaint, this);
  Bind(wxEVT_MOTION, &CSymbolGrid::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &CSymbolGrid::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CSymbolGrid::OnMouse, this);
  Bind(wxEVT_MOUSEWHEEL, &CSymbolGrid::OnWheel, this);
  Bind(wxEVT_SCROLLWIN_TOP, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_BOTTOM, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CSymbolGrid::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CSymbolGrid::OnScroll, this);
  return true;
}

// May be called before Create: the font is then only stored, as there is no window to update.
void CSymbolGrid::SetCharFont(const wxFont& font) {
  m_font = font;
  if (GetHandle() != nullptr) {
    SetFont(font);
    Refresh();
  }
}

void CSymbolGrid::FillRangeCombo(wxItemContainer& combo) const {
  combo.Clear();
  for (const std::string& name : m_table.GetRangeNames()) combo.Append(ToWx(name));
}

// Puts the hover mark on the cell where the range begins and scrolls to it. The chosen cell stays
// as it was and the owner gets no message. An unknown name changes nothing.
void CSymbolGrid::SelectRange(const std::string& name) {
  int row = 0, column = 0;
  if (!m_table.FindRange(name, row, column)) return;
  m_hover = wxPoint(column, row);
  ScrollToRow(row);
}

// The one place that moves the view, so callers may pass rows out of range. It keeps m_nTop, the
// scroll bar and the picture in step; before Create only m_nTop is set.
void CSymbolGrid::ScrollToRow(int row) {
  // A table shorter than the view would give a negative limit, and std::clamp needs its upper
  // bound not below its lower one.
  const int last = std::max(0, m_table.GetRowCount() - CSymbolTable::kVisibleRows);
  m_nTop = std::clamp(row, 0, last);
  if (GetHandle() != nullptr) {
    SetScrollPos(wxVERTICAL, m_nTop);
    Refresh();
  }
}

// Turns a client point into a table cell: with top row 5, point (80, 40) is column 2, row 6. Use
// row and column only when the result is true, since they are also written for a point inside the
// window that has no cell.
bool CSymbolGrid::HitTest(const wxPoint& pt, int& row, int& column) const {
  const wxSize size = GetClientSize();
  // Negative points must be refused before the division, which rounds towards zero and would put
  // -5 in column 0.
  if (pt.x < 0 || pt.y < 0 || pt.x >= size.x || pt.y >= size.y) return false;
  column = pt.x / kCell;
  row = m_nTop + pt.y / kCell;
  std::uint16_t code = 0;
  return column < CSymbolTable::kColumns && m_table.GetCodeAt(row, column, code);
}

// Packs the cell into one value: row 3, column 2 becomes 0x00020003. Each half keeps 16 bits, so a
// -1 arrives as 0xFFFF.
void CSymbolGrid::Send(UINT message, int row, int column) {
  const LPARAM lParam = static_cast<LPARAM>((row & 0xFFFF) | ((column & 0xFFFF) << 16));
  PostWindowMessage(m_owner, message, 0, lParam);
}

// Repaints and reports only when the cell changes, not for each pixel moved. Off the cells the
// last hover stays marked.
void CSymbolGrid::MouseMoved(const wxPoint& pt) {
  int row = 0, column = 0;
  if (!HitTest(pt, row, column)) return;
  if (m_hover != wxPoint(column, row)) {
    m_hover = wxPoint(column, row);
    Refresh();
    Send(WM_SYMBOL_HOVER, row, column);
  }
}

void CSymbolGrid::MouseDown(const wxPoint& pt) {
  int row = 0, column = 0;
  if (!HitTest(pt, row, column)) return;
  m_selected = m_chosen = wxPoint(column, row);
  Refresh();
  Send(WM_SYMBOL_CHOSEN, row, column);
}

// A release on a cell sends nothing, as MouseDown has already reported the choice. Off the cells
// the message carries the last chosen cell, not the point of release.
void CSymbolGrid::MouseUp(const wxPoint& pt) {
  int row = 0, column = 0;
  if (!HitTest(pt, row, column)) Send(WM_SYMBOL_RELEASED_OUTSIDE, m_chosen.y, m_chosen.x);
}

void CSymbolGrid::OnMouse(wxMouseEvent& event) {
  if (event.Moving() || event.Dragging()) MouseMoved(event.GetPosition());
  if (event.LeftDown()) {
    SetFocus();
    MouseDown(event.GetPosition());
  }
  if (event.LeftUp()) MouseUp(event.GetPosition());
}

// Moves one row for each wheel event, however large the rotation; a negative rotation goes down.
void CSymbolGrid::OnWheel(wxMouseEvent& event) {
  ScrollToRow(m_nTop + (event.GetWheelRotation() < 0 ? 1 : -1));
}

// Works out the wanted top row and leaves the limits to ScrollToRow: the bottom case asks for the
// row count, which is past the end and is clamped to the last full view. The thumb events fall to
// the last branch and carry their own position.
void CSymbolGrid::OnScroll(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  int row = m_nTop;
  if (type == wxEVT_SCROLLWIN_TOP) row = 0;
  else if (type == wxEVT_SCROLLWIN_BOTTOM) row = m_table.GetRowCount();
  else if (type == wxEVT_SCROLLWIN_LINEUP) row -= 1;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN) row += 1;
  else if (type == wxEVT_SCROLLWIN_PAGEUP) row -= CSymbolTable::kVisibleRows;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN) row += CSymbolTable::kVisibleRows;
  else row = event.GetPosition();
  ScrollToRow(row);
}

// Clears the whole area first, so places without a table cell stay white and unframed. Screen row
// r shows table row m_nTop + r, and the chosen and hovered cells are lit alike.
void CSymbolGrid::Draw(wxDC& dc) {
  const wxSize size = GetClientSize();
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(m_font.IsOk() ? m_font : GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  for (int r = 0; r < CSymbolTable::kVisibleRows; ++r) {
    for (int c = 0; c < CSymbolTable::kColumns; ++c) {
      const int row = m_nTop + r;
      std::string text;
      if (!m_table.GetCharAt(row, c, text)) continue;
      const wxRect cell(c * kCell, r * kCell, kCell, kCell);
      const bool lit = wxPoint(c, row) == m_chosen || wxPoint(c, row) == m_hover;
      dc.SetBrush(lit ? wxBrush(highlight) : *wxWHITE_BRUSH);
      dc.SetPen(wxPen(wxColour(0xC0, 0xC0, 0xC0)));
      dc.DrawRectangle(cell);
      dc.SetTextForeground(lit ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : *wxBLACK);
      // A code the code page cannot show stays an empty cell.
      if (!text.empty()) dc.DrawLabel(ToWx(text), cell, wxALIGN_CENTER);
    }
  }
}

void CSymbolGrid::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}
