// Text at the disk boundary: UTF-8 in memory, code page 936 in files
// (documents, the sensor-type file, table export), converted with iconv.
#pragma once
#include <functional>
#include <string>

// UTF-8 to CP936. A character CP936 cannot hold becomes "?"; *lossy (when
// given) is set TRUE then, and the loss handler (when set) is told the text.
std::string Utf8ToCp936(const std::string& utf8, bool* lossy = nullptr);
// CP936 to UTF-8. Bytes that do not decode become U+FFFD; never fails.
std::string Cp936ToUtf8(const std::string& bytes);
// UTF-16LE bytes (as the archive's UTF-16 strings hold) to UTF-8; unpaired
// surrogates become U+FFFD.
std::string Utf16LeToUtf8(const std::string& bytes);
std::string Utf8ToUtf16Le(const std::string& utf8);
// Text with invalid UTF-8 sequences replaced by U+FFFD.
std::string SanitizeUtf8(const std::string& text);

// TRUE when every character of the text can be held by CP936 (text entry
// refuses the others with a clear message).
bool IsCp936Representable(const std::string& utf8);
// Number of bytes the text takes in CP936 (byte limits of fixed fields).
std::size_t Cp936Length(const std::string& utf8);

// Called with the original text whenever a writer had to replace characters
// by "?" (the log records it). Not called while a handler runs already.
void SetTextLossHandler(std::function<void(const std::string&)> handler);
