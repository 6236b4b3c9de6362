/*
 * Closes a dialog by the route its modal state allows, and makes the OK and Cancel pair, which
 * ButtonRow sets at the right because no leading buttons are given.
 */
#include "widgets/gui/DialogButtons.h"

#include "base/StringIds.h"
#include "widgets/gui/DialogLayout.h"
#include "widgets/gui/GuiText.h"

void CloseWith(wxDialog* dialog, int code) {
  if (dialog->IsModal()) {
    dialog->EndModal(code);
  } else {
    dialog->SetReturnCode(code);
    dialog->Hide();
  }
}

wxBoxSizer* OkCancelButtons(wxWindow* parent, wxButton** ok) {
  auto* button = new wxButton(parent, wxID_OK, WxStr(IDS_BUTTON_OK));
  button->SetDefault();
  auto* cancel = new wxButton(parent, wxID_CANCEL, WxStr(IDS_BUTTON_CANCEL));
  if (ok != nullptr) *ok = button;
  return ButtonRow({}, {button, cancel});
}
