/*
 * Carries numbered messages through the toolkit's event queue rather than calling the handler
 * directly.
 */
#include "widgets/gui/WindowMessage.h"

wxDEFINE_EVENT(EVT_WINDOW_MESSAGE, CWindowMessageEvent);

CWindowMessageEvent::CWindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : wxEvent(0, EVT_WINDOW_MESSAGE), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

void PostWindowMessage(wxWindow* target, UINT message, WPARAM wParam, LPARAM lParam) {
  if (target == nullptr) return;
  // The queue takes ownership of the event, so it isn't deleted here.
  wxQueueEvent(target->GetEventHandler(), new CWindowMessageEvent(message, wParam, lParam));
}
