// The file the table export writes, chosen in the save dialog "导出表格数据到
// Excel中" (string 593, its filters string 9502): it starts with the
// experiment's name, and a name that is a pattern ("*.xls", which the
// dialog's name field takes as a name) or one the added ".xls" turns into an
// existing file is asked again rather than written.
#pragma once
#include <functional>
#include <string>

class wxWindow;

// The dialog: it starts in `folder` (empty: the toolkit's choice) with
// `name` and gives the chosen path, empty when cancelled. The program's is
// the toolkit's save dialog (it asks before replacing the file it names);
// tests put their own (null gives the program's back).
using TableExportDialogFn = std::function<std::string(const std::string& folder, const std::string& name)>;
void SetTableExportDialog(TableExportDialogFn fn);

// The path to write for the experiment titled `documentTitle`; empty when
// the user cancelled.
std::string ChooseTableExportPath(wxWindow* parent, const std::string& documentTitle);
