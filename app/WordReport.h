// The experiment report: an OpenDocument text made from the report template
// beside the experiment (or in the user's documents folder), filled with the
// experiment's name and with the pictures the display windows export, and
// shown in the desktop's default application for the type.
//
// The office program edits the same file: every change here loads the file
// from disk, changes it and replaces it atomically, so what the user typed
// and saved stays; while the office program holds its lock file beside the
// report (".~lock.<name>#") nothing is written.
#pragma once
#include <string>
#include <vector>

#include "pages/LabWndRules.h"
#include "platform/afx/WinTypes.h"

// What the report needs of the desktop. The window program installs it;
// tests stand in their own.
class IReportDesktop {
 public:
  virtual ~IReportDesktop() = default;
  // The picture on the clipboard encoded as PNG; empty when there is none.
  virtual std::string GetClipboardPicture() = 0;
  // Opens the file in the desktop's default application for its type
  // (started with an argument list, never through a shell).
  virtual BOOL OpenWithDefaultApplication(const std::string& path) = 0;
};
void SetReportDesktop(IReportDesktop* desktop);
IReportDesktop* GetReportDesktop();

// Positive when the desktop names a default application for OpenDocument
// texts (FindWordInstallation at start-up), -1 otherwise.
extern int g_wordVersion;
// TRUE and *version positive when a default application is named for
// "application/vnd.oasis.opendocument.text"; else FALSE and -1. The desktop
// is asked once per run: reading every desktop file takes start-up time.
BOOL FindWordInstallation(int* version);

// The title as the report shows it: less a final ".kavo" (in any case)
// when the title is at least six characters long.
std::string ReportTitle(const std::string& title);
// The report template under the program folder (string 440, its separators
// made "/", the OpenDocument text of the same stem).
std::string ReportTemplatePath(const std::string& programDir);
// The office program's lock file of a report.
std::string ReportLockPath(const std::string& reportPath);
// A folder this process may create files in.
BOOL IsFolderWritable(const std::string& folder);
// The report's path for a title: in the first writable folder, named from
// the title (string 9952, the title cut so that the name stays within 255
// bytes) and ".odt", numbered " (2)", " (3)", ... when the name is taken;
// empty when no folder can be written.
std::string ChooseReportPath(const std::vector<std::string>& folders, const std::string& title);

// Where the report of a document goes.
struct TReportPlace {
  std::string title;         // the document's title
  std::string documentPath;  // the document's file; empty while untitled
  std::string documentsDir;  // the user's documents folder
  std::string templatePath;  // the report template
};

class CWordReport : public ILabReport {
 public:
  CWordReport() = default;

  // A report was made (or opened) and its file is still there.
  BOOL IsOpen() const;
  const std::string& GetPath() const { return m_strPath; }

  // Makes the report at `reportPath` (never replacing a file) from the
  // template. FALSE when already open, when no default application exists
  // (g_wordVersion) or when the template cannot be read or the file written.
  BOOL NewFromTemplate(const std::string& templatePath, const std::string& reportPath);
  // Takes an existing report.
  BOOL Open(const std::string& path);
  // Shows the report in the office program; when none starts, says so and
  // names the file (string 9760).
  void Show();

  // Replaces the first occurrence of `find` within a paragraph by
  // `replacement` (or, with none, only tells whether it is there) and
  // writes the report. TRUE when found.
  BOOL ReplaceText(const std::string& find, const std::string* replacement = nullptr);

  // The clipboard's picture below the first paragraph holding `placeholder`
  // (at the end without one): later pictures stand above earlier ones.
  // Refused with a message while the report is open in the office program,
  // and told when it cannot be written. TRUE always.
  BOOL PasteAtPlaceholder(const std::string& placeholder) override;
  // The same with the picture given; FALSE when nothing was written.
  BOOL PastePicture(const std::string& placeholder, const std::string& png);

  // The report command: with the Chinese interface, shows the report when
  // it is open; else makes it from the template in the document's folder
  // (when it can be written) or the documents folder (string 9761 names
  // it then), writes the title into it and shows it. String 441 when it
  // cannot be made; string 9760 names the file when nothing opens it.
  BOOL RunReportCommand(const TReportPlace& place);
  // The same without showing it (a window's export asks for the report
  // before it pastes; the office program comes up when asked for).
  BOOL EnsureReport(const TReportPlace& place);

 private:
  BOOL IsLocked() const;
  BOOL WriteBack(const class COdtDocument& doc);

  std::string m_strPath;
};
