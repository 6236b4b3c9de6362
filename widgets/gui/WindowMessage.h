// A posted window message (WM_USER + n with its two parameters) as a
// toolkit event, for the windows that tell their parent something by number.
#pragma once
#include <wx/event.h>
#include <wx/window.h>

#include "platform/afx/WinTypes.h"

class CWindowMessageEvent : public wxEvent {
 public:
  CWindowMessageEvent(UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0);
  wxEvent* Clone() const override { return new CWindowMessageEvent(*this); }
  UINT GetMessage() const { return m_message; }
  WPARAM GetWParam() const { return m_wParam; }
  LPARAM GetLParam() const { return m_lParam; }

 private:
  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
};

wxDECLARE_EVENT(EVT_WINDOW_MESSAGE, CWindowMessageEvent);

constexpr UINT WM_USER = 0x0400;

// Queued to `target`'s handler (like PostMessage); nothing for null.
void PostWindowMessage(wxWindow* target, UINT message, WPARAM wParam, LPARAM lParam);
