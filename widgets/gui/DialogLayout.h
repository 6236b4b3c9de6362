// Layout builders for dialogs: a label with its control, a row of buttons
// and a titled group box, with the spacing the dialogs share. They build
// sizers only; the caller makes the windows and places the sizer.
#pragma once
#include <initializer_list>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/window.h>

// Pixels between a label and its control, and between buttons of a row.
constexpr int kLabelGap = 6;
constexpr int kButtonGap = 8;

// `label` and `control` on one line, both centred vertically, kLabelGap
// apart. A hidden label keeps its place (the control does not move when
// it is hidden); a hidden control gives up its place, so controls that take
// turns can follow it in the returned sizer (Add with wxALIGN_CENTER_VERTICAL).
wxBoxSizer* LabelAndControl(wxWindow* label, wxWindow* control);

// A row of buttons kButtonGap apart: `leading` from the left edge, a
// stretch, then `trailing` ending at the right edge. Each button keeps its
// place while hidden, so a row whose buttons come and go does not shift.
// Add the row with wxEXPAND so the stretch has room.
wxBoxSizer* ButtonRow(std::initializer_list<wxWindow*> leading,
                      std::initializer_list<wxWindow*> trailing);

// A titled frame around controls laid out in `orient`. The controls inside
// are made with the box as their parent (GetStaticBox() of the result) and
// added to the result.
wxStaticBoxSizer* GroupBox(wxWindow* parent, const wxString& title, int orient = wxVERTICAL);
