/*
 * Carries commands, update requests and keys from the frame to the first target that claims them.
 * The three event handlers translate wx events into Update, Execute or ExecuteKey, and both walks
 * go through m_targets in level order. Execute always passes through Update first, so menu,
 * toolbar and key obey the same enable rule. Events the route does not take are skipped, which
 * leaves them to other handlers. Attach must be called before any event arrives, and Detach while
 * the frame still exists.
 */
#include "app/gui/CommandRoute.h"

#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textentry.h>

#include <algorithm>

BOOL IsCheckCommand(UINT id) {
  switch (id) {
    case 33123:  // auto-identify
    case 32839:  // examine
    case 32844:  // tangent
    case 32850:  // select region
    case 33169:  // auto scroll
    case 33173:  // auto fit
    case 33174:  // Chinese
    case 33175:  // English
      return TRUE;
    default:
      // The page list, its eleventh page's item included.
      return id >= 33034 && id <= 33044;
  }
}

BOOL IsTextEditCommand(UINT id) {
  switch (id) {
    case 57634:  // copy
    case 57635:  // cut
    case 57637:  // paste
    case 57643:  // undo
    case 32956:  // the tables' copy
    case 32960:  // the tables' paste
      return TRUE;
    default:
      return FALSE;
  }
}

// Letters are folded to capitals, so 'c' with Ctrl gives 'C' with ACC_CTRL, and the numeric pad's
// Insert and Delete count as the main ones. On FALSE *out is left untouched.
BOOL KeyEventToAccelerator(const wxKeyEvent& event, TAccelerator* out) {
  TAccelerator acc;
  if (event.ControlDown()) acc.nFlags |= ACC_CTRL;
  if (event.ShiftDown()) acc.nFlags |= ACC_SHIFT;
  if (event.AltDown()) acc.nFlags |= ACC_ALT;
  const int code = event.GetKeyCode();
  if (code >= 'A' && code <= 'Z') {
    acc.nKey = code;
  } else if (code >= 'a' && code <= 'z') {
    acc.nKey = code - 'a' + 'A';
  } else if (code == WXK_INSERT || code == WXK_NUMPAD_INSERT) {
    acc.nKey = KEY_INSERT;
  } else if (code == WXK_DELETE || code == WXK_NUMPAD_DELETE) {
    acc.nKey = KEY_DELETE;
  } else if (code == WXK_BACK) {
    acc.nKey = KEY_BACK;
  } else if (code >= WXK_F1 && code <= WXK_F12) {
    // Function keys map by offset: F5 gives KEY_F1 + 4.
    acc.nKey = KEY_F1 + (code - WXK_F1);
  } else {
    return FALSE;
  }
  *out = acc;
  return TRUE;
}

CCommandRoute::CCommandRoute() : m_accelerators(BuildAcceleratorTable()) {}

CCommandRoute::~CCommandRoute() { Detach(); }

void CCommandRoute::SetTarget(ECommandLevel level, TargetSource source) {
  m_targets[level] = std::move(source);
}

void CCommandRoute::SetTarget(ECommandLevel level, ICommandTarget* target) {
  if (target == nullptr) {
    // An empty function is what the walks test for and pass over.
    m_targets[level] = nullptr;
  } else {
    // Only the pointer is captured, so the target must outlive its place in the route.
    m_targets[level] = [target] { return target; };
  }
}

BOOL CCommandRoute::Update(UINT id, TCommandState* state) const {
  for (const TargetSource& source : m_targets) {
    ICommandTarget* target = source ? source() : nullptr;
    if (target == nullptr) continue;
    // Each target gets a fresh state, so whatever a target that declines has written cannot reach
    // the caller.
    TCommandState s;
    if (target->OnUpdateCommand(id, &s)) {
      *state = s;
      return TRUE;
    }
  }
  *state = TCommandState{};
  state->bEnabled = FALSE;
  return FALSE;
}

BOOL CCommandRoute::Execute(UINT id) {
  TCommandState state;
  // This only decides whether the command may run. The loop below asks OnCommand from the first
  // level again, so a target that answers the update but declines the command lets a later level
  // run it.
  if (!Update(id, &state) || !state.bEnabled) return FALSE;
  for (const TargetSource& source : m_targets) {
    ICommandTarget* target = source ? source() : nullptr;
    if (target != nullptr && target->OnCommand(id)) {
      ++m_nExecuted;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CCommandRoute::ExecuteKey(const wxKeyEvent& event) {
  TAccelerator key;
  if (!KeyEventToAccelerator(event, &key)) return FALSE;
  for (const TAccelerator& acc : m_accelerators) {
    if (acc.nFlags != key.nFlags || acc.nKey != key.nKey) continue;
    // FALSE makes OnCharHook skip the event, and the text field then handles the key itself.
    if (IsTextEditCommand(acc.nId) && dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) != nullptr)
      return FALSE;
    // The first matching entry decides, even when its command is disabled; later entries with the
    // same key are not tried.
    return Execute(acc.nId);
  }
  return FALSE;
}

void CCommandRoute::Attach(wxFrame* frame) {
  // Releases an earlier frame, and keeps a second Attach to the same frame from binding each
  // handler twice.
  Detach();
  m_pFrame = frame;
  frame->Bind(wxEVT_MENU, &CCommandRoute::OnMenuEvent, this, kFirstId, kLastId);
  frame->Bind(wxEVT_UPDATE_UI, &CCommandRoute::OnUpdateUIEvent, this, kFirstId, kLastId);
  frame->Bind(wxEVT_CHAR_HOOK, &CCommandRoute::OnCharHook, this);
}

void CCommandRoute::Detach() {
  if (m_pFrame == nullptr) return;
  m_pFrame->Unbind(wxEVT_MENU, &CCommandRoute::OnMenuEvent, this, kFirstId, kLastId);
  m_pFrame->Unbind(wxEVT_UPDATE_UI, &CCommandRoute::OnUpdateUIEvent, this, kFirstId, kLastId);
  m_pFrame->Unbind(wxEVT_CHAR_HOOK, &CCommandRoute::OnCharHook, this);
  m_pFrame = nullptr;
}

void CCommandRoute::RemoveRoutedPopup(const wxMenu* menu) {
  m_popups.erase(std::remove(m_popups.begin(), m_popups.end(), menu), m_popups.end());
}

// Climbs from a submenu to its outermost menu, because only outermost popups are registered. The
// menu must not be null.
BOOL CCommandRoute::IsRoutedMenu(const wxMenu* menu) const {
  while (menu->GetParent() != nullptr) menu = menu->GetParent();
  if (std::find(m_popups.begin(), m_popups.end(), menu) != m_popups.end()) return TRUE;
  // Without the null test, a popup outside any menu bar would match a frame that has no menu bar.
  return m_pFrame != nullptr && menu->GetMenuBar() != nullptr &&
         menu->GetMenuBar() == m_pFrame->GetMenuBar();
}

void CCommandRoute::OnMenuEvent(wxCommandEvent& event) {
  const UINT id = static_cast<UINT>(event.GetId());
  TCommandState state;
  if (!Update(id, &state)) {
    // Nobody on the route has it: another handler of the frame may.
    event.Skip();
    return;
  }
  // A command that is claimed but disabled ends here without running, and the event is not passed
  // on.
  Execute(id);
}

void CCommandRoute::OnUpdateUIEvent(wxUpdateUIEvent& event) {
  // Only the frame's menus and toolbars: every window of the frame gets an
  // update request too, and a window is no command.
  wxObject* source = event.GetEventObject();
  auto* menu = dynamic_cast<wxMenu*>(source);
  const bool routed = (menu != nullptr && IsRoutedMenu(menu)) || dynamic_cast<wxAuiToolBar*>(source) != nullptr;
  if (!routed) {
    event.Skip();
    return;
  }
  const UINT id = static_cast<UINT>(event.GetId());
  TCommandState state;
  // The result can be ignored: an unclaimed command comes back disabled, which is what has to be
  // shown.
  Update(id, &state);
  event.Enable(state.bEnabled != FALSE);
  // Calling Check at all makes wx apply a check state to the item, so plain commands must not get
  // one.
  if (IsCheckCommand(id)) event.Check(state.bChecked != FALSE);
  if (state.bHasText && menu != nullptr) {
    // The shown keys stay with the text.
    wxMenuItem* item = menu->FindItem(static_cast<int>(id));
    wxString text = wxString::FromUTF8(state.strText.c_str());
    if (item != nullptr && text.Find('\t') == wxNOT_FOUND) {
      const wxString old = item->GetItemLabel();
      const int tab = old.Find('\t');
      // A label "Undo\tCtrl+Z" given the text "Undo Move" becomes "Undo Move\tCtrl+Z"; a text that
      // brings its own tab is kept as it is.
      if (tab != wxNOT_FOUND) text += old.Mid(static_cast<size_t>(tab));
    }
    event.SetText(text);
  }
}

void CCommandRoute::OnCharHook(wxKeyEvent& event) {
  // Without Skip the key would never reach the focused window.
  if (!ExecuteKey(event)) event.Skip();
}
