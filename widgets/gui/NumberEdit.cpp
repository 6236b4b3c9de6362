/*
 * Filters typed characters in a text control by passing on the allowed ones and dropping the rest.
 */
#include "widgets/gui/NumberEdit.h"

#include "widgets/WidgetRules.h"

CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {
  Bind(wxEVT_CHAR, &CNumberEdit::OnChar, this);
}

void CNumberEdit::OnChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || event.ControlDown() || event.AltDown() || ch == WXK_TAB ||
      ch == WXK_RETURN || ch == WXK_DELETE || IsNumberEditChar(static_cast<int>(ch))) {
    // Skip hands the key to the text control; without it the key has no effect.
    event.Skip();
  }
}
