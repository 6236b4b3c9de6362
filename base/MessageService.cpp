/*
 * Sends a message to the installed service or, without one, to the log with a computed answer;
 * ShowMessage only loads the string and joins the same path.
 */
#include "base/MessageService.h"

#include <atomic>

#include "base/StringTable.h"
#include "base/Syslog.h"

namespace {

std::atomic<IMessageService*> g_service{nullptr};

}  // namespace

void SetMessageService(IMessageService* service) { g_service.store(service); }

IMessageService* GetMessageService() { return g_service.load(); }

int DefaultAnswer(UINT type) {
  // The low nibble picks the button set, leaving out icon and default-button bits: 0x124 gives 4,
  // MB_YESNO, and its 0x100 bit then selects IDNO.
  switch (type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return (type & MB_DEFBUTTON2) != 0 ? IDNO : IDYES;
    case MB_RETRYCANCEL:
      return (type & MB_DEFBUTTON2) != 0 ? IDCANCEL : IDRETRY;
    case MB_OKCANCEL:
      return (type & MB_DEFBUTTON2) != 0 ? IDCANCEL : IDOK;
    default:
      return IDOK;
  }
}

int ShowMessageText(const std::string& text, UINT type) {
  // Loaded once, so the null test and the call use the same pointer even if the service is
  // replaced meanwhile.
  IMessageService* service = GetMessageService();
  if (service != nullptr) return service->Show(text, type);
  // The text is an argument, never the format: it may come from a file.
  theSyslog.WriteLog(1, TRUE, "%s\n", text.c_str());
  return DefaultAnswer(type);
}

int ShowMessage(UINT stringId, UINT type) { return ShowMessageText(LoadStr(stringId), type); }

int CScriptedMessages::Show(const std::string& text, UINT type) {
  // Recorded first, so a message answered by default is kept too.
  m_shown.push_back({text, type});
  if (m_answers.empty()) return DefaultAnswer(type);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}
