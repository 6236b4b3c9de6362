/*
 * Turns the table's columns into a code page 936 text file and searches the desktop's MIME lists
 * for a program that opens it. WriteTableExport drives the writing: it takes its bytes from
 * TableExportBytes, which encodes the UTF-8 text of TableExportText, and brings them into place
 * through a temporary file. The two name functions work on strings alone and touch no file.
 * FindSpreadsheetProgram builds the ordered list of files, and FindSpreadsheetProgramIn reads
 * them.
 */
#include "pages/TableExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "platform/afx/RegularFile.h"
#include "platform/afx/TemporaryName.h"
#include "platform/afx/TextCodec.h"

namespace {

// A field never carries the file's separators.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

const char kSpreadsheetMime[] = "application/vnd.ms-excel";

// A variable set to an empty string counts as unset and also gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

std::string TableExportFileName(const std::string& title) {
  std::string name = title;
  const std::size_t dot = name.rfind('.');
  // A dot in first place stays, since cutting there would leave no name: "run.dat" gives
  // "run.xls", but ".dat" gives ".dat.xls".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.empty()) name = LoadStr(IDS_UNTITLED_EXPERIMENT);
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; }, '_');
  return name + ".xls";
}

std::string TableExportPath(const std::string& chosen) {
  const std::size_t slash = chosen.find_last_of('/');
  const std::string name = chosen.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::string();
  // Only the last path component is searched for a dot, so "/data.v1/run" still becomes
  // "/data.v1/run.xls".
  return name.find('.') == std::string::npos ? chosen + ".xls" : chosen;
}

std::string TableExportText(const std::vector<CDataItem*>& columns) {
  std::string out;
  std::string line = Field(LoadStr(IDS_TABLE_SERIAL));
  int longest = 0;
  for (CDataItem* c : columns) {
    line += '\t';
    if (c->GetGroup() != nullptr) line += Field(c->GetGroup()->GetName());
    longest = std::max(longest, c->GetCount());
  }
  out += line + "\r\n";
  line = " ";
  for (CDataItem* c : columns) line += "\t" + Field(c->GetCaption());
  out += line + "\r\n";
  line = " ";
  for (CDataItem* c : columns)
    line += "\t" + (c->GetDescription().empty() ? std::string(" ") : Field(c->GetDescription()));
  out += line + "\r\n";
  std::string text;
  for (int i = 0; i < longest; ++i) {
    line = std::to_string(i + 1);
    for (CDataItem* c : columns) {
      line += '\t';
      // The TAB is already written, so a column that has ended leaves an empty field and the
      // columns after it stay aligned.
      if (i >= c->GetCount()) continue;
      text.clear();
      c->GetText(i, text);
      line += Field(text);
    }
    out += line + "\r\n";
  }
  return out;
}

std::string TableExportBytes(const std::vector<CDataItem*>& columns) {
  return Utf8ToCp936(TableExportText(columns));
}

BOOL WriteTableExport(const std::string& path, const std::vector<CDataItem*>& columns) {
  const std::string bytes = TableExportBytes(columns);
  // A fresh temporary beside the chosen file (made exclusively, so nothing
  // that already lies there is written through), renamed over it at the end.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // mkstemp replaces the six X in place, so afterwards temp holds the real name for the rename or
  // the removal.
  std::string temp = folder + "/" + TemporaryNamePrefix(folder, name, 6) + "XXXXXX";
  const int fd = mkstemp(temp.data());
  bool ok = fd >= 0;
  if (ok) {
    // The mask can only be read by setting it, so it is put back at once. mkstemp makes the file
    // for its owner alone; with a mask of 022 the export gets the usual 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      // A write may take fewer bytes than offered; done moves on by what was taken and the loop
      // offers the rest.
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) ok = false; else done += static_cast<std::size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;  // on the disk before it replaces the old file
    // The descriptor is closed after a failure too, and an error reported only at closing still
    // prevents the rename.
    if (close(fd) != 0) ok = false;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
  }
  if (!ok) {
    ShowMessage(IDS_TABLE_EXPORT_FAILED, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

std::string FindSpreadsheetProgramIn(const std::vector<std::string>& files) {
  const std::string key = std::string(kSpreadsheetMime) + "=";
  for (const std::string& name : files) {
    CRegularFile file(name);
    if (!file) continue;
    std::string line;
    // Starts anew for each file, so a section left open at one file's end does not reach into the
    // next.
    bool removed = false;  // inside [Removed Associations]
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        removed = line == "[Removed Associations]";
        continue;
      }
      if (removed || line.compare(0, key.size(), key) != 0) continue;
      // The value is a list separated by semicolons, whose first non-empty entry wins:
      // "=;a.desktop;b.desktop" gives "a.desktop".
      std::istringstream apps(line.substr(key.size()));
      std::string app;
      while (std::getline(apps, app, ';'))
        if (!app.empty()) return app;
    }
  }
  return std::string();
}

std::string FindSpreadsheetProgram() {
  const std::string home = EnvOr("HOME", std::string());
  std::vector<std::string> files;
  files.push_back(EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/mimeapps.list");
  const std::string dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  files.push_back(dataHome + "/applications/mimeapps.list");
  files.push_back(dataHome + "/applications/mimeinfo.cache");
  std::istringstream dirs(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
  std::string dir;
  // The directories keep their order from the variable, because the search stops at the first file
  // that names a program.
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    files.push_back(dir + "/applications/mimeapps.list");
    files.push_back(dir + "/applications/mimeinfo.cache");
  }
  return FindSpreadsheetProgramIn(files);
}
