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
