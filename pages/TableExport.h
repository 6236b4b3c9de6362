// The table's export: its shown columns as tab-separated text in the
// Chinese code page with CR LF line ends (a file with the extension ".xls"
// that spreadsheet programs open), and the test for a program that opens
// such files. Window-free.
#pragma once
#include <string>
#include <vector>

#include "platform/afx/WinTypes.h"

class CDataItem;

// The file's text (UTF-8): string 182 "序号" and the group names; a blank and
// the captions; a blank and the descriptions (a blank for an empty one);
// then one line per value index up to the longest column, its number from
// 1 and each column's display text (nothing for a missing value or past a
// shorter column's end). A TAB, CR or LF inside a field becomes a blank, so
// no field breaks the file's rows or columns. Every line ends with CR LF.
std::string TableExportText(const std::vector<CDataItem*>& columns);
// The same in the Chinese code page, as the file holds it.
std::string TableExportBytes(const std::vector<CDataItem*>& columns);
// Writes the file: to a temporary name beside it, then renamed over the
// chosen name, so a failed export never leaves a half file there. On
// failure shows string 174 and returns FALSE; the chosen file is untouched.
BOOL WriteTableExport(const std::string& path, const std::vector<CDataItem*>& columns);

// The name the export's file dialog starts with: the experiment's title
// without its extension, and ".xls" (string 561, the untitled experiment's
// name, without a title). A "*" or "?" of the title becomes "_": the
// dialog's name field takes a pattern for a name.
std::string TableExportFileName(const std::string& title);
// What the export writes for the path the file dialog gave: the path, with
// ".xls" added when its name has no extension; empty when its name holds
// "*" or "?" (a pattern such as "*.xls" names no file to write).
std::string TableExportPath(const std::string& chosen);

// The desktop's MIME database: the first program registered for ".xls"
// files (application/vnd.ms-excel), as its desktop entry name; empty when
// none is. The user's own choices come first, then the system's lists.
std::string FindSpreadsheetProgram();
// The same over the given mimeapps.list and mimeinfo.cache files in order.
std::string FindSpreadsheetProgramIn(const std::vector<std::string>& files);
