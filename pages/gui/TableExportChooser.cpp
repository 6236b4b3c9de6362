/*
 * Asks for the file a table export writes and repeats the save dialog until the answer is usable
 * or the user cancels. ChooseTableExportPath takes each chosen path through TableExportPath,
 * refuses an empty result, and confirms a replacement the dialog could not have asked about. The
 * folder and name carry over from one round to the next.
 */
#include "pages/gui/TableExportChooser.h"

#include <sys/stat.h>
#include <wx/filedlg.h>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "pages/TableExport.h"
#include "platform/afx/Format.h"
#include "widgets/gui/GuiText.h"

namespace {

// Holds the replacement dialog; while it is empty, RunExportDialog shows the toolkit's.
TableExportDialogFn& ExportDialog() {
  static TableExportDialogFn fn;
  return fn;
}

std::string RunExportDialog(wxWindow* parent, const std::string& folder, const std::string& name) {
  if (ExportDialog()) return ExportDialog()(folder, name);
  wxFileDialog dialog(parent, ToWx(LoadStr(IDS_TABLE_EXPORT_TITLE)), ToWx(folder), ToWx(name),
                      ToWx(LoadStr(IDS_TABLE_EXPORT_FILTER)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::string();
  return FromWx(dialog.GetPath());
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // A file directly under the root keeps the slash: "/a.xls" gives "/", "/tmp/a.xls" gives "/tmp",
  // and "a.xls" gives the empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetTableExportDialog(TableExportDialogFn fn) { ExportDialog() = std::move(fn); }

std::string ChooseTableExportPath(wxWindow* parent, const std::string& documentTitle) {
  std::string folder;
  std::string name = TableExportFileName(documentTitle);
  for (;;) {
    const std::string chosen = RunExportDialog(parent, folder, name);
    if (chosen.empty()) return std::string();
    // Kept for the next round, so a refused name reopens the dialog where the user had gone.
    folder = FolderOf(chosen);
    const std::string path = TableExportPath(chosen);
    if (path.empty()) {
      ShowMessageText(FormatString(LoadStr(IDS_TABLE_EXPORT_PATTERN).c_str(), NameOf(chosen).c_str()),
                      MB_OK | MB_ICONWARNING);
      continue;
    }
    // The dialog asked about the name as typed; the added extension may
    // name another file, which is not replaced unasked.
    struct stat st {};
    if (path != chosen && ::stat(path.c_str(), &st) == 0 &&
        ShowMessageText(FormatString(LoadStr(IDS_TABLE_EXPORT_REPLACE).c_str(), NameOf(path).c_str()),
                        MB_YESNO | MB_ICONWARNING) != IDYES) {
      // The next dialog proposes the name with its extension, the one that was refused.
      name = NameOf(path);
      continue;
    }
    return path;
  }
}
