/*
 * Shows a read-only list of named colours, each item drawn as a swatch with its name beside it.
 * The items come from a colour table, and each one carries its colour inside its client data
 * pointer. Drawing, selecting by colour and the dialog data exchange all get the colour back
 * through GetItemColor.
 */
#include "widgets/gui/ColorComboBox.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

#include "widgets/gui/GuiText.h"
#include "widgets/gui/MemoryDC.h"

namespace {

COLORREF ToColorref(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// Pixels between the swatch and the name.
constexpr int kSwatchTextGap = 5;

}  // namespace

// The table is kept by pointer, not copied, so it must stay valid for as long as FillColors may
// run; null selects g_colorNames.
CColorComboBox::CColorComboBox(wxWindow* parent, wxWindowID id, const TColorName* table,
                               const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY),
      m_pTable(table != nullptr ? table : g_colorNames) {
  FillColors();
  if (GetCount() > 0) SetSelection(0);
}

void CColorComboBox::FillColors() {
  Clear();
  // Only the end row stops the walk, so a table must have one.
  for (const TColorName* row = m_pTable; !IsColorListEnd(*row); ++row) {
    const int n = Append(ToWx(row->name));
    // The pointer is the colour value itself, not an address: it must not be dereferenced or
    // freed.
    SetClientData(n, reinterpret_cast<void*>(static_cast<uintptr_t>(row->color)));
  }
}

COLORREF CColorComboBox::GetItemColor(int n) const {
  // A bad index gives 0, which is also black, so the result alone cannot tell the two apart.
  if (n < 0 || n >= static_cast<int>(GetCount())) return 0;
  return static_cast<COLORREF>(reinterpret_cast<uintptr_t>(GetClientData(n)));
}

void CColorComboBox::SelectColor(COLORREF color) {
  // The loop runs on after a match, so the last of several equal colours ends up selected. A
  // colour not in the list leaves the selection as it was.
  for (int i = 0; i < static_cast<int>(GetCount()); ++i) {
    if (GetItemColor(i) == color) SetSelection(i);
  }
}

wxCoord CColorComboBox::OnMeasureItem(size_t) const { return FromDIP(20); }

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const COLORREF text = ToColorref(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
  // Selected text is the inverse of the normal colour, black becoming white; the mask clears the
  // top byte, which is no part of the colour.
  wxColour fore = selected ? ToColour(~text & 0xFFFFFF) : ToColour(text);
  const wxColour back = selected ? highlight : window;
  dc.SetBrush(wxBrush(back));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  COLORREF swatchColor = GetItemColor(item);
  // A disabled box loses its colours: name and swatch both turn gray.
  if (!IsEnabled()) {
    const wxColour gray = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT);
    fore = gray;
    swatchColor = ToColorref(gray);
  }
  // The swatch: the item less 2 pixels on every side, its right edge at 24.
  const wxRect swatch(rect.x + 2, rect.y + 2, 24 - (rect.x + 2), rect.height - 4);
  dc.SetBrush(wxBrush(ToColour(swatchColor)));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(swatch);
  // The name beside the swatch, centred on one line.
  dc.SetTextForeground(fore);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  wxRect textRect = rect;
  textRect.x = swatch.GetRight() + 1 + kSwatchTextGap;
  // The text starts at 24 + 5 = 29 and stops 2 pixels before the item's right edge; the limit of 0
  // keeps a narrow item from getting a negative width.
  textRect.width = std::max(0, rect.GetRight() + 1 - textRect.x - 2);
  dc.DrawLabel(GetString(item), textRect, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
}

// Saving goes from the box to the variable, with 0 for no selection; otherwise the variable picks
// the item, and an unlisted colour changes nothing.
void DDX_ColorCombo(bool bSave, CColorComboBox& combo, COLORREF& value) {
  if (bSave) {
    const int n = combo.GetSelection();
    value = n == wxNOT_FOUND ? 0 : combo.GetItemColor(n);
  } else {
    combo.SelectColor(value);
  }
}
