// The message service of the window program: message boxes and questions
// as wxMessageDialog, with the buttons and icon the caller names.
#pragma once
#include <functional>

#include "base/MessageService.h"

class wxMessageDialog;
class wxWindow;

// The dialog style for a message box type (buttons, icon, default button).
long MessageDialogStyle(UINT type);
// The Windows answer for a dialog's return code.
int MessageDialogAnswer(int wxResult);
// The buttons of a message box type with the texts of the interface
// language ("确定", "是", "否", "取消", "重试").
void SetMessageDialogButtons(wxMessageDialog& dialog, UINT type);
// The window a message box opens over: the program's shown window that is
// highest in the window manager's stacking order (a floating fit result, an
// open dialog, the main window), so the box, stacked above its owner, is
// above every window of the program. Without a manager's order, the
// application's top window.
wxWindow* MessageBoxOwner();

class CMessageDialogService : public IMessageService {
 public:
  // Only on the GUI thread; elsewhere the text goes to the log and the
  // default answer is given (a worker thread never opens a window).
  int Show(const std::string& text, UINT type) override;
  // Tests: called with the dialog once it is open (answer it from here).
  std::function<void(wxMessageDialog&)> onShown;
};
