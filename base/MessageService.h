// Message boxes and questions, window-free. Code that must tell the user
// something or ask a question calls ShowMessage with a string number or a
// text and the buttons and icon of the Windows message box (the MB_ values
// below); the answer is the Windows button code (IDOK, IDYES, ...). The
// window program installs a service that shows a dialog; tests install a
// CScriptedMessages that answers from a script and records what was asked.
// Without a service the text goes to the log and the default button is the
// answer.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

// Buttons (low nibble) and icons, with the Windows message box's values.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageService {
 public:
  virtual ~IMessageService() = default;
  // Shows `text` with the buttons and icon of `type` and returns the
  // button chosen.
  virtual int Show(const std::string& text, UINT type) = 0;
};

// The installed service (nullptr: none). The caller keeps ownership.
void SetMessageService(IMessageService* service);
IMessageService* GetMessageService();

// The text of string `stringId` (or `text`) shown through the service.
int ShowMessage(UINT stringId, UINT type = MB_OK | MB_ICONINFORMATION);
int ShowMessageText(const std::string& text, UINT type = MB_OK | MB_ICONINFORMATION);

// The answer a box gives when nobody can be asked: OK, or YES for a
// question (NO when the second button is the default).
int DefaultAnswer(UINT type);

// Tests: answers from a queue (the default answer once it is empty) and
// keeps every text and type shown.
class CScriptedMessages : public IMessageService {
 public:
  struct Shown {
    std::string text;
    UINT type;
  };
  void Answer(int answer) { m_answers.push_back(answer); }
  int Show(const std::string& text, UINT type) override;
  const std::vector<Shown>& GetShown() const { return m_shown; }
  void Clear() {
    m_shown.clear();
    m_answers.clear();
  }

 private:
  std::deque<int> m_answers;
  std::vector<Shown> m_shown;
};

// Installs a service for the lifetime of the scope and restores the one
// before it (tests).
class CMessageServiceScope {
 public:
  explicit CMessageServiceScope(IMessageService* service)
      : m_previous(GetMessageService()) {
    SetMessageService(service);
  }
  ~CMessageServiceScope() { SetMessageService(m_previous); }
  CMessageServiceScope(const CMessageServiceScope&) = delete;
  CMessageServiceScope& operator=(const CMessageServiceScope&) = delete;

 private:
  IMessageService* m_previous;
};
