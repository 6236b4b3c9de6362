/*
 * Closes dialogs and builds their button row, so that one OK handler serves a dialog whether it
 * runs modally or not.
 */
#include "app/gui/DialogButtons.h"

#include "app/base/StringIds.h"
#include "app/gui/GuiText.h"

void CloseWith(wxDialog* dialog, int code) {
  if (dialog->IsModal()) {
    dialog->EndModal(code);
  } else {
    // EndModal is valid only during ShowModal; otherwise the dialog is hidden, not destroyed.
    dialog->SetReturnCode(code);
    dialog->Hide();
  }
}

wxBoxSizer* OkCancelButtons(wxWindow* parent, wxButton** ok) {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  auto* button = new wxButton(parent, wxID_OK, WxStr(IDS_BUTTON_OK));
  button->SetDefault();
  buttons->Add(button, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(parent, wxID_CANCEL, WxStr(IDS_BUTTON_CANCEL)));
  if (ok != nullptr) *ok = button;
  return buttons;
}
