// Small text helpers shared by several subsystems.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

// The next candidate for a unique name: the name without blanks at either
// end, followed by "_1"; when it already ends in "_" and digits after a
// non-empty stem, those digits counted up, keeping at least their width
// (X gives X_1, X_1 gives X_2, X_09 gives X_10, X_99 gives X_100).
std::string IncrementNameSuffix(const std::string& name);

// The decimal number at the start of the text (leading white space skipped,
// optional sign, digits with an optional fraction and exponent); the rest is
// ignored. 0 when the text does not begin with such a number. Hexadecimal,
// "inf" and "nan" are not numbers here ("0x10" gives 0). A number beyond
// the double range gives the largest double of its sign.
double StringToDouble(const std::string& text);

// A version word as four dotted numbers from the lowest byte up
// (0x02000104 gives "4.1.0.2").
std::string FormatVersion(DWORD version);

// White space as the C library's isspace in the "C" locale.
inline constexpr const char* kBlankChars = " \t\r\n\v\f";

// The text without the characters of `set` at its start, its end, or both.
std::string TrimLeftText(const std::string& text, const char* set = kBlankChars);
std::string TrimRightText(const std::string& text, const char* set = kBlankChars);
std::string TrimText(const std::string& text, const char* set = kBlankChars);

// Replaces every occurrence of `what` (not empty) by `with`, left to right;
// replaced text is not searched again.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with);
