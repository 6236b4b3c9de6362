// The program's profile: its per-user settings, kept in an INI file
// (UTF-8) at $XDG_CONFIG_HOME/vantrel/vantrel.ini. Sections and keys are the
// program's registry values: "UI", "MainWnd", "Log", "Chart", "CreateData",
// "Recent File List", "Settings". Section and key names compare without
// regard to ASCII case, as registry names do.
//
// The file is read once and kept in memory: values come from there, and it
// is read again only when another writer (a second copy of the program)
// has replaced or changed it since. A file larger than 1 MB or with a line
// longer than 64 KB is no profile: it is not read and the defaults serve.
// Every write rewrites the whole file atomically (a temporary file in the
// same folder, flushed to disk, then renamed over the old one), so a crash
// never leaves half a profile. Values keep every byte: a backslash,
// control characters and blanks at either end are written as escapes
// (\\, \n, \r, \t, \s), a byte that is part of no UTF-8 character (a
// file name in another code page) as \xHH, and all read back as they were.
#pragma once
#include <string>

#include "platform/afx/WinTypes.h"

// The value of `key` in `section`, or `defaultValue` when the file, the
// section or the key is missing.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue = std::string());
// The value read as a decimal int (optional sign); `defaultValue` when it is
// missing, not a number or out of the int range.
int GetProfileInt(const std::string& section, const std::string& key, int defaultValue);

// Sets the value, creating the file, its folder and the section as needed.
// FALSE when the name is not valid in an INI file (empty, '=' or a line end
// in a key, ']' in a section) or the file cannot be written.
BOOL WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value);
BOOL WriteProfileInt(const std::string& section, const std::string& key, int value);

// The refusal of the last profile that was not read because it was larger,
// or had a line longer, than a profile holds (the file named; the defaults
// served), emptied by the call; empty when there was none.
std::string TakeProfileRefusal();
// How many times the profile's file was read (tests).
int ProfileFileReads();

// Points the profile at another file (tests); the empty path goes back to
// the default file.
void SetProfilePath(const std::string& path);
std::string GetProfilePath();
// $XDG_CONFIG_HOME/vantrel/vantrel.ini (or ~/.config/... without it).
std::string GetDefaultProfilePath();
