/*
 * Makes a report file from a template, edits it on disk and has the desktop show it. The report
 * object keeps only the path; each edit loads the document afresh and saves it through WriteBack.
 * RunReportCommand leads through EnsureReport, which chooses a free path, copies the template
 * there and fills in the title, and then to Show. Before that g_wordVersion must be positive, or
 * no report is made or opened, and a desktop must be installed for showing files and reading the
 * clipboard.
 */
#include "app/WordReport.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "platform/afx/Format.h"
#include "platform/report/OdtDocument.h"

// Starts as "none found", so NewFromTemplate and Open refuse until it is set. FindWordInstallation
// writes only through its pointer.
int g_wordVersion = -1;

namespace {

// Not owned: whoever installs the desktop keeps it alive while it is set. With null, Show does
// nothing and pasting finds no picture.
IReportDesktop* g_pReportDesktop = nullptr;

// The longest file name the usual file systems take, in bytes.
constexpr std::size_t kReportNameMax = 255;

BOOL Exists(const std::string& path) {
  struct stat st{};
  // lstat does not follow links, so a link whose target is gone still counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0 ? TRUE : FALSE;
}

std::string Folder(const std::string& path) {
  // "/home/x/a.odt" gives "/home/x", "/a.odt" gives "/" and a bare "a.odt" gives ".", so the
  // result is never empty.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetReportDesktop(IReportDesktop* desktop) { g_pReportDesktop = desktop; }
IReportDesktop* GetReportDesktop() { return g_pReportDesktop; }

BOOL FindWordInstallation(int* version) {
  static std::once_flag once;
  static bool found = false;
  std::call_once(once, [] {
    // FALSE accepts an application that cannot take URIs. The returned object belongs to the
    // caller, hence the unref.
    GAppInfo* info = g_app_info_get_default_for_type("application/vnd.oasis.opendocument.text", FALSE);
    found = info != nullptr;
    if (info != nullptr) g_object_unref(info);
  });
  *version = found ? 1 : -1;
  return found ? TRUE : FALSE;
}

std::string ReportTitle(const std::string& title) {
  static const char kExt[] = ".kavo";
  // Six characters leave at least one before the ending, so a title of just ".kavo" stays whole.
  // "Run1.KAVO" becomes "Run1".
  if (title.size() >= 6) {
    std::string tail = title.substr(title.size() - 5);
    for (char& c : tail)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (tail == kExt) return title.substr(0, title.size() - 5);
  }
  return title;
}

std::string ReportTemplatePath(const std::string& programDir) {
  std::string relative = LoadStr(IDS_REPORT_TEMPLATE);
  for (char& c : relative)
    if (c == '\\') c = '/';
  // The comparison is case-sensitive, and a string that is nothing but ".doc" keeps its ending.
  if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".doc") == 0)
    relative.replace(relative.size() - 4, 4, ".odt");
  // Without its leading slash the string joins the program folder with a single one: "\Doc\a.doc"
  // ends as "Doc/a.odt" below that folder.
  if (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return programDir + "/" + relative;
}

std::string ReportLockPath(const std::string& reportPath) {
  const std::size_t slash = reportPath.rfind('/');
  const std::string name = slash == std::string::npos ? reportPath : reportPath.substr(slash + 1);
  // "/home/x/Run.odt" gives "/home/x/.~lock.Run.odt#". The name must match the office program's
  // own exactly, or IsLocked would miss an open report.
  return Folder(reportPath) + "/.~lock." + name + "#";
}

BOOL IsFolderWritable(const std::string& folder) {
  struct stat st{};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;
  // Creating a file in a folder takes search permission as well as write permission.
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? TRUE : FALSE;
}

// Only proposes a path and creates nothing, so another process may still take the name before the
// file is written; EnsureReport deals with that.
std::string ChooseReportPath(const std::vector<std::string>& folders, const std::string& title) {
  // The title is a file name the user chose; a separator in it (from a
  // document not named by us) must not lead into another folder.
  std::string shown = ReportTitle(title);
  std::string stem;
  for (;;) {
    stem = FormatString(LoadStr(IDS_REPORT_FILE_NAME).c_str(), shown.c_str());
    // The name with " (9999)" and ".odt" fits where the experiment's own
    // name did: the title is cut, at a character's start, until it does.
    if (stem.size() + 11 <= kReportNameMax || shown.empty()) break;
    // The 11 bytes are " (9999)" and ".odt". A stem of 260 bytes is 260 + 11 - 255 = 16 too long,
    // so the title loses 16 bytes, and more if the cut falls inside a UTF-8 character. Each pass
    // shortens the title, so the loop ends.
    std::size_t keep = shown.size() - std::min(shown.size(), stem.size() + 11 - kReportNameMax);
    while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;
    shown.resize(keep);
  }
  for (char& c : stem)
    if (c == '/' || c == '\0') c = '_';
  // A leading dot would hide the file, and an empty stem would leave just ".odt".
  if (stem.empty() || stem[0] == '.') stem.insert(0, "_");
  for (const std::string& folder : folders) {
    if (!IsFolderWritable(folder)) continue;
    // Number 1 is the plain name, then come " (2)" to " (9999)", the longest suffix the cut above
    // made room for. If all are taken, the next folder is tried.
    for (int number = 1; number < 10000; ++number) {
      const std::string name = number == 1 ? stem : stem + " (" + std::to_string(number) + ")";
      const std::string path = folder + "/" + name + ".odt";
      // A lock file without its report also blocks the name: a new report there would count as
      // locked and not get its title.
      if (!Exists(path) && !Exists(ReportLockPath(path))) return path;
    }
  }
  return std::string();
}

// The disk is asked on each call, so a deleted report turns closed by itself while m_strPath still
// holds the old path.
BOOL CWordReport::IsOpen() const { return !m_strPath.empty() && Exists(m_strPath) ? TRUE : FALSE; }

// Only the presence of the lock file counts, so one left behind by a crash also blocks writing.
BOOL CWordReport::IsLocked() const { return Exists(ReportLockPath(m_strPath)); }

BOOL CWordReport::NewFromTemplate(const std::string& templatePath, const std::string& reportPath) {
  if (IsOpen() || g_wordVersion <= 0) return FALSE;
  COdtDocument doc;
  if (!doc.Load(templatePath)) {
    theSyslog.WriteLog(1, TRUE, "Report template %s cannot be read\n", templatePath.c_str());
    return FALSE;
  }
  if (!doc.Save(reportPath, TRUE)) {
    theSyslog.WriteLog(1, TRUE, "Report %s cannot be made: %s\n", reportPath.c_str(), std::strerror(errno));
    return FALSE;
  }
  // Set only after the save worked, so a failed try leaves the object without the new path.
  m_strPath = reportPath;
  return TRUE;
}

BOOL CWordReport::Open(const std::string& path) {
  if (IsOpen() || g_wordVersion <= 0) return FALSE;
  COdtDocument doc;
  // Loaded only to prove the file readable; the document is dropped, and later edits load it
  // again.
  if (!doc.Load(path)) return FALSE;
  m_strPath = path;
  return TRUE;
}

void CWordReport::Show() {
  if (!IsOpen() || g_pReportDesktop == nullptr) return;
  if (g_pReportDesktop->OpenWithDefaultApplication(m_strPath)) return;
  // Written but not shown: the user must learn where it is.
  theSyslog.WriteLog(1, TRUE, "Report %s could not be shown\n", m_strPath.c_str());
  ShowMessageText(FormatString(LoadStr(IDS_REPORT_NOT_OPENED).c_str(), m_strPath.c_str()), MB_OK | MB_ICONWARNING);
}

BOOL CWordReport::WriteBack(const COdtDocument& doc) {
  // Failure is logged and shown to the user here, so callers need no message of their own.
  if (doc.Save(m_strPath)) return TRUE;
  theSyslog.WriteLog(1, TRUE, "Report %s cannot be written: %s\n", m_strPath.c_str(), std::strerror(errno));
  ShowMessageText(FormatString(LoadStr(IDS_REPORT_WRITE_FAILED).c_str(), m_strPath.c_str()), MB_OK | MB_ICONWARNING);
  return FALSE;
}

BOOL CWordReport::ReplaceText(const std::string& find, const std::string* replacement) {
  if (!IsOpen()) return FALSE;
  COdtDocument doc;
  if (!doc.Load(m_strPath)) return FALSE;
  // Without a replacement the text is replaced by itself in memory, which serves as a pure search;
  // that copy is not saved.
  const BOOL found = doc.ReplaceText(find, replacement != nullptr ? *replacement : find);
  if (!found || replacement == nullptr) return found;
  // Tested after the search, so asking whether a text is there works on a locked report too. The
  // result tells that the text was found, not that it was written.
  if (IsLocked()) {
    theSyslog.WriteLog(1, TRUE, "Report %s is open in the office program; the text is not written\n", m_strPath.c_str());
    return found;
  }
  WriteBack(doc);
  return found;
}

BOOL CWordReport::PastePicture(const std::string& placeholder, const std::string& png) {
  if (!IsOpen()) return FALSE;
  if (IsLocked()) {
    // The office program would write its copy over ours when the user
    // saves, and the picture would be lost without a word.
    ShowMessage(IDS_REPORT_LOCKED, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  COdtDocument doc;
  if (!doc.Load(m_strPath)) {
    theSyslog.WriteLog(1, TRUE, "Report %s cannot be read\n", m_strPath.c_str());
    ShowMessageText(FormatString(LoadStr(IDS_REPORT_WRITE_FAILED).c_str(), m_strPath.c_str()), MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Unlike a failed load or save, this failure is only logged.
  if (!doc.InsertPicture(placeholder, png)) {
    theSyslog.WriteLog(1, TRUE, "Report %s: the picture could not be inserted\n", m_strPath.c_str());
    return FALSE;
  }
  return WriteBack(doc);
}

BOOL CWordReport::PasteAtPlaceholder(const std::string& placeholder) {
  if (!IsOpen()) return TRUE;
  // Checked before the clipboard is read, so the user hears of the lock even when there is no
  // picture. PastePicture checks again for its other callers.
  if (IsLocked()) {
    ShowMessage(IDS_REPORT_LOCKED, MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  const std::string png = g_pReportDesktop != nullptr ? g_pReportDesktop->GetClipboardPicture() : std::string();
  if (png.empty()) {
    theSyslog.WriteLog(1, TRUE, "Report: the clipboard holds no picture\n");
    return TRUE;
  }
  PastePicture(placeholder, png);
  return TRUE;
}

BOOL CWordReport::EnsureReport(const TReportPlace& place) {
  if (IsInterfaceEnglish()) return FALSE;
  if (IsOpen()) return TRUE;
  m_strPath.clear();  // a report the user deleted is made anew
  std::vector<std::string> folders;
  // The order is the preference: beside the document first, then the documents folder. An untitled
  // document has only the second.
  if (!place.documentPath.empty()) folders.push_back(Folder(place.documentPath));
  folders.push_back(place.documentsDir);
  // A name taken between the choice and the write is chosen again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Cleared so that an EEXIST from earlier work is not taken for a name lost in this attempt.
    errno = 0;
    const std::string path = ChooseReportPath(folders, place.title);
    if (path.empty()) break;
    if (NewFromTemplate(place.templatePath, path)) {
      const std::string title = ReportTitle(place.title);
      // Possible only now, as ReplaceText needs the path that NewFromTemplate has just set. Its
      // result is not used: a template without the placeholder still makes a report.
      ReplaceText(LoadStr(IDS_REPORT_TITLE_PLACEHOLDER), &title);
      // Not beside the experiment, where the user looks for it.
      if (!place.documentPath.empty() && Folder(path) != Folder(place.documentPath))
        ShowMessageText(FormatString(LoadStr(IDS_REPORT_ELSEWHERE).c_str(), path.c_str()),
                        MB_OK | MB_ICONINFORMATION);
      return TRUE;
    }
    // Only a name that was taken meanwhile is worth another choice; other errors go straight to
    // the message.
    if (errno != EEXIST) break;
  }
  ShowMessage(IDS_REPORT_OPEN_FAILED, MB_OK | MB_ICONERROR);
  return FALSE;
}

BOOL CWordReport::RunReportCommand(const TReportPlace& place) {
  if (IsInterfaceEnglish()) return FALSE;
  // A report that is open already is shown again (nothing happened here
  // before, and the user could not find the report).
  if (!EnsureReport(place)) return FALSE;
  // Show tells the user itself when nothing opens the file, so the command still counts as done.
  Show();
  return TRUE;
}
