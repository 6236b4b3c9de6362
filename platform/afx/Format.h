// One printf-style formatting function over UTF-8, and numbers written as
// the Windows C runtime wrote them: three-digit exponents for %e, %E, %g, %G
// ("5.10000E-003"), and fixed notation rounding exact ties away from zero
// (0.25 with "%.1f" is "0.3"). Every number text of the system goes through
// this module. Widths count bytes. Texts from files or the formula engine are
// only ever arguments, never the format.
#pragma once
#include <cstdarg>
#include <string>

std::string FormatString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);

// One number with one conversion ("%.3f", "%1.5E", "%g", "%8.2e"...).
std::string FormatDouble(const char* spec, double value);

// A double as a standard output stream writes it by default: "%g" with six
// significant digits and the runtime's three-digit exponent ("1e-005").
std::string FormatStreamDefault(double value);

// The arguments a format takes, one letter each in order: "i" an int (also
// a "*" width or precision and %c), "l" a 64-bit integer, "d" a double, "D"
// a long double, "s" a text, "w" a wide text, "p" a pointer (%p, %n), and
// "W" before it for a field wider or more precise than 64 (no text is made,
// so such a field costs nothing here). Two formats with the same letters
// take the same arguments; a text from a file
// is used as a format only when its letters are those of the text it
// stands for.
std::string FormatArguments(const char* format);
