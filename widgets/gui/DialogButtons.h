// What the dialogs share: closing with a result code, and the OK and
// Cancel row at the foot of a dialog.
#pragma once
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

// Ends `dialog` with `code`: EndModal when it runs modally; otherwise the
// code is kept as its return code and the dialog hidden (a dialog shown
// modeless, as the window tests and the screens program show them, would
// assert in EndModal).
void CloseWith(wxDialog* dialog, int code);

// A row of a stretch, OK (strings 9003, the default button) and Cancel
// (9004) 8 pixels apart, with the ids wxID_OK and wxID_CANCEL. The buttons
// are made now, so they follow the controls made before in the tab order.
// `ok`, when given, receives the OK button.
wxBoxSizer* OkCancelButtons(wxWindow* parent, wxButton** ok = nullptr);
