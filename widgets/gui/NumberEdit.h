// An edit control that takes only the characters of numbers as typed: "0"
// to "9", backspace, "-" and "."; every other character is swallowed.
// Pasted text is not filtered. Keys that are no characters (arrows, Delete,
// Home, Tab) and Ctrl shortcuts (copy, paste, select all) work as usual.
#pragma once
#include <wx/textctrl.h>

class CNumberEdit : public wxTextCtrl {
 public:
  CNumberEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0);
  // The character handler (tests feed it events).
  void OnChar(wxKeyEvent& event);
};
