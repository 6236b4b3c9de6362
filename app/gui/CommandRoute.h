// The main window's command route: a command from the menu bar, a toolbar
// or a key of accelerator table 128, and each update request of the menus
// and toolbars, walk the active view, the document, the frame and the
// application object, the first target that claims the command deciding.
// A command no target claims is disabled. A command runs only when its
// enable rule, asked again at that moment, allows it: an accelerator or a
// toolbar click can arrive while the shown state is stale.
//
// The keys are ours: the menu texts show them ("\tCtrl+N"), but the
// toolkit's own binding of those texts is taken off the frame (see
// FrameBars), and the route reads the keys of accelerator table 128 before
// any window of the frame sees them. A focused text field keeps its own
// copy, cut, paste and undo keys.
#pragma once
#include <wx/event.h>

#include <array>
#include <functional>
#include <vector>

#include "app/MenuTable.h"
#include "app/ZubApp.h"
#include "platform/afx/WinTypes.h"

class wxFrame;
class wxKeyEvent;
class wxMenu;

// One target of the route.
class ICommandTarget {
 public:
  virtual ~ICommandTarget() = default;
  // Runs the command; FALSE when it is not this target's.
  virtual BOOL OnCommand(UINT id) = 0;
  // Its update request into *state; FALSE when the command is not this
  // target's (the next target is asked).
  virtual BOOL OnUpdateCommand(UINT id, TCommandState* state) = 0;
};

// The application object as the route's last target.
class CAppCommandTarget : public ICommandTarget {
 public:
  BOOL OnCommand(UINT id) override { return theApp.OnCommand(id); }
  BOOL OnUpdateCommand(UINT id, TCommandState* state) override {
    return theApp.OnUpdateCommand(id, state);
  }
};

// Route order.
enum ECommandLevel { CMD_LEVEL_VIEW, CMD_LEVEL_DOCUMENT, CMD_LEVEL_FRAME, CMD_LEVEL_APP, CMD_LEVEL_COUNT };

// The commands whose menu item and toolbar button carry a check mark.
BOOL IsCheckCommand(UINT id);
// The edit commands a focused text field keeps for itself.
BOOL IsTextEditCommand(UINT id);
// The key of a key event as accelerator table 128 writes it; FALSE for a
// key the table cannot hold.
BOOL KeyEventToAccelerator(const wxKeyEvent& event, TAccelerator* out);

class CCommandRoute : public wxEvtHandler {
 public:
  // Each level asks its function for its target at every walk (the active
  // view changes); a null function or target is passed over.
  using TargetSource = std::function<ICommandTarget*()>;

  CCommandRoute();
  ~CCommandRoute() override;
  CCommandRoute(const CCommandRoute&) = delete;
  CCommandRoute& operator=(const CCommandRoute&) = delete;

  void SetTarget(ECommandLevel level, TargetSource source);
  // A fixed target (the frame's own, the application object).
  void SetTarget(ECommandLevel level, ICommandTarget* target);

  // The update request walked: TRUE and *state from the first target that
  // claims the command; FALSE with *state disabled when none does.
  BOOL Update(UINT id, TCommandState* state) const;
  // Asks the enable rule again and runs the command on the first target
  // that claims it when it is enabled. TRUE when it ran.
  BOOL Execute(UINT id);
  // The key of accelerator table 128 as a command: TRUE when it ran. A
  // disabled or unclaimed command leaves the key to the focused window, and
  // so does an edit key while a text field has the focus.
  BOOL ExecuteKey(const wxKeyEvent& event);

  // Walks the route for the frame's menu and toolbar commands and update
  // requests, over the whole command id range, and reads its keys. Detach
  // (or the route's destruction) takes it off again.
  void Attach(wxFrame* frame);
  void Detach();
  // A popup of the frame's own (the new button's drop-down) whose items
  // the route enables while it shows; popups of other windows (a chart's
  // context menu) keep their own rules.
  void AddRoutedPopup(const wxMenu* menu) { m_popups.push_back(menu); }
  void RemoveRoutedPopup(const wxMenu* menu);

  // Counts the commands run since the start (tests).
  int GetExecutedCount() const { return m_nExecuted; }

  // The command id range the route walks.
  static constexpr int kFirstId = 1;
  static constexpr int kLastId = 0xFFFF;

 private:
  void OnMenuEvent(wxCommandEvent& event);
  void OnUpdateUIEvent(wxUpdateUIEvent& event);
  void OnCharHook(wxKeyEvent& event);

  std::array<TargetSource, CMD_LEVEL_COUNT> m_targets;
  BOOL IsRoutedMenu(const wxMenu* menu) const;

  std::vector<TAccelerator> m_accelerators;
  std::vector<const wxMenu*> m_popups;
  wxFrame* m_pFrame = nullptr;
  int m_nExecuted = 0;
};
