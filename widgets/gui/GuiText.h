// Text on the window side: the C locale settings the program runs with, the
// interface language's string table, and UTF-8 texts into wxWidgets.
#pragma once
#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

#include "platform/afx/WinTypes.h"

// LC_CTYPE as UTF-8 and LC_NUMERIC "C". The toolkit's start sets the
// locale from the environment, so this runs after it.
void SetGuiLocale();

// Chooses the interface language: for English the English tables of every
// area are loaded over the Chinese ones (from the program folder's
// resources/strings, else the source tree's) and the interface language is
// set (base/StringTable.h).
// FALSE with the reason when the English tables cannot be read.
bool StartGuiText(bool english, std::string* why = nullptr);

// UTF-8 text into a window, and back.
inline wxString ToWx(const std::string& utf8) { return wxString::FromUTF8(utf8.c_str(), utf8.size()); }
inline wxString ToWx(const char* utf8) { return wxString::FromUTF8(utf8 != nullptr ? utf8 : ""); }
inline std::string FromWx(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}
// A path's bytes (a name need not be UTF-8) into the toolkit and back, as
// its file dialogs and drops convert them: every byte comes back.
inline wxString PathToWx(const std::string& path) { return wxString(path.c_str(), wxConvFile); }
inline std::string PathFromWx(const wxString& path) {
  const wxScopedCharBuffer bytes = path.fn_str();
  return std::string(bytes.data() != nullptr ? bytes.data() : "", bytes.length());
}
// The text of string `id` in the interface language.
wxString WxStr(UINT id);
