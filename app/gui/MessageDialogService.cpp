/*
 * Turns Windows message box types into toolkit dialogs and their results back into Windows
 * answers. Show picks the owner window, builds the style, replaces the button texts, runs the
 * dialog modally and translates the result. Style and button texts are chosen by the same low four
 * bits of the type, so a new button set needs a case in both switches.
 */
#include "app/gui/MessageDialogService.h"
#include "base/StringIds.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include "base/Syslog.h"
#include "widgets/gui/GuiText.h"

long MessageDialogStyle(UINT type) {
  long style = wxCENTRE;
  // The type is read in parts: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, where 4 gives
  // the buttons, 0x20 the icon and 0x100 makes No the default.
  const bool second = (type & MB_DEFBUTTON2) != 0;
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      style |= wxOK | wxCANCEL | (second ? wxCANCEL_DEFAULT : wxOK_DEFAULT);
      break;
    case MB_YESNO:
      style |= wxYES_NO | (second ? wxNO_DEFAULT : wxYES_DEFAULT);
      break;
    case MB_YESNOCANCEL:
      style |= wxYES_NO | wxCANCEL | (second ? wxNO_DEFAULT : wxYES_DEFAULT);
      break;
    case MB_RETRYCANCEL:  // Retry takes the place of OK
      style |= wxOK | wxCANCEL | (second ? wxCANCEL_DEFAULT : wxOK_DEFAULT);
      break;
    default:
      style |= wxOK;
      break;
  }
  switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: style |= wxICON_NONE; break;
  }
  return style;
}

int MessageDialogAnswer(int wxResult) {
  switch (wxResult) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

void SetMessageDialogButtons(wxMessageDialog& dialog, UINT type) {
  // The toolkit's own texts follow the system's language, not the
  // program's: every button gets the program's text.
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      dialog.SetOKCancelLabels(WxStr(IDS_BUTTON_OK), WxStr(IDS_BUTTON_CANCEL));
      break;
    case MB_RETRYCANCEL:
      dialog.SetOKCancelLabels(WxStr(IDS_BUTTON_RETRY), WxStr(IDS_BUTTON_CANCEL));
      break;
    case MB_YESNO:
      dialog.SetYesNoLabels(WxStr(IDS_BUTTON_YES), WxStr(IDS_BUTTON_NO));
      break;
    case MB_YESNOCANCEL:
      dialog.SetYesNoCancelLabels(WxStr(IDS_BUTTON_YES), WxStr(IDS_BUTTON_NO), WxStr(IDS_BUTTON_CANCEL));
      break;
    default:
      dialog.SetOKLabel(WxStr(IDS_BUTTON_OK));
      break;
  }
}

wxWindow* MessageBoxOwner() {
  wxWindow* owner = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  // The manager's stacking order, bottom first (its list of client
  // windows; none without a manager).
  GList* stack = gdk_screen_get_window_stack(gdk_screen_get_default());
  // g_list_index gives -1 for a window not in the list, which never beats this start value; with
  // an empty list the application's top window stays the owner.
  int highest = -1;
  for (wxWindow* window : wxTopLevelWindows) {
    if (!window->IsShown() || window->IsBeingDeleted()) continue;
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (gdk == nullptr) continue;
    const int place = g_list_index(stack, gdk);
    if (place > highest) {
      highest = place;
      owner = window;
    }
  }
  // The caller owns both the list and a reference to each window in it.
  g_list_free_full(stack, g_object_unref);
  return owner;
}

int CMessageDialogService::Show(const std::string& text, UINT type) {
  if (!wxIsMainThread() || wxTheApp == nullptr) {
    theSyslog.WriteLog(1, TRUE, "%s\n", text.c_str());
    return DefaultAnswer(type);
  }
  // Over the main window only, a box opened beneath the fit results that
  // float over it, its text hidden behind them.
  wxWindow* parent = MessageBoxOwner();
  wxMessageDialog dialog(parent, ToWx(text), wxTheApp->GetAppDisplayName(), MessageDialogStyle(type));
  SetMessageDialogButtons(dialog, type);
  if (onShown) {
    // Queued before ShowModal blocks and run by its event loop, while the local dialog still
    // exists.
    wxTheApp->CallAfter([this, &dialog] { onShown(dialog); });
  }
  int answer = MessageDialogAnswer(dialog.ShowModal());
  // MessageDialogAnswer sees only the return code and gives IDOK for the button labelled Retry, so
  // the type decides here.
  if ((type & 0x0F) == MB_RETRYCANCEL && answer == IDOK) answer = IDRETRY;
  return answer;
}
