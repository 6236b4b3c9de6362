// Start-up and shut-down of the application object, in their fixed order.
// Steps that are the toolkit's own (common controls, the class library's
// start-up, OLE and control hosting, print preview) have nothing to do
// here; the spreadsheet control is linked in, so there is no library to
// load at start nor to free at the end. The window side is reached through
// IShellFactory only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/CollectManager.h"
#include "acquisition/SensorInfoTable.h"
#include "app/GlobalObjects.h"
#include "app/ShellFactory.h"
#include "app/StartupRules.h"
#include "app/WordReport.h"
#include "app/ZubApp.h"
#include "base/ColorNames.h"
#include "base/MessageService.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "fit/FitModel.h"
#include "platform/win/Profile.h"

BOOL CZubApp::EndStart(int exitCode) {
  m_nExitCode = exitCode;
  return FALSE;
}

BOOL CZubApp::InitInstance() {
  m_nExitCode = kExitNoDisplay;
  SetAcquisitionApp(this);
  // What start-up has to log before the log is open (step 8).
  std::vector<std::string> deferredLog;
  if (m_pShell == nullptr) {
    std::fputs("start-up: no window side installed\n", stderr);
    return EndStart(kExitNoDisplay);
  }
  // Every class a document can name is known before the command line can
  // name a document.
  RegisterSerialClasses();

  // 4: the single-instance lock, never waited for. A lock file that cannot
  // be made says nothing about another instance: start-up goes on with the
  // hardware (the collector's one open handle still keeps a second
  // program off it).
  m_bOffline = FALSE;
  switch (m_instanceLock.TryClaim()) {
    case EClaim::kClaimed:
      break;
    case EClaim::kHeld:
      if (m_pShell->RunModeDialog() != IDOK) return EndStart(kExitNoDisplay);
      m_bOffline = TRUE;
      break;
    case EClaim::kUnavailable:
      deferredLog.push_back("instance lock " + m_instanceLock.GetPath() + " cannot be made: " +
                            std::strerror(m_instanceLock.GetClaimError()));
      break;
  }

  // 6, 7: the language first, then the texts in it. An English table that
  // cannot be read keeps the Chinese texts; the fit-model and colour names
  // still follow the language chosen.
  const int language = ReadProfileLanguage();
  const std::string profileRefusal = TakeProfileRefusal();
  if (!profileRefusal.empty())
    deferredLog.push_back("the profile cannot be used, the defaults serve: " + profileRefusal);
  std::string why;
  if (!m_pShell->StartTexts(language == LANG_ENGLISH, &why))
    deferredLog.push_back("the English texts cannot be used, the Chinese ones stay: " + why);
  for (std::string& note : TakeStringTableNotes()) deferredLog.push_back(std::move(note));
  SetLanguage(language);
  if (language == LANG_ENGLISH) {
    LoadFitModelNames();
    TranslateColorNames();
  }

  // 8, 9: the log, then the report's word processor.
  theSyslog.Open();
  for (const std::string& line : deferredLog) theSyslog.WriteLog(1, TRUE, "%s\n", line.c_str());
  FindWordInstallation(&g_wordVersion);

  // 15: the sensor-type table and the sensor pictures; then the
  // controller's start-up, which needs both the log and the table.
  theSensorInfoTable.RemoveAll();
  if (!theSensorInfoTable.LoadFrom(GetModuleDir())) {
    // A damaged file ends the start as a missing one does: a type read
    // under a wrong code would record under the wrong sensor.
    ShowMessageText(theSensorInfoTable.GetLoadFailureText(), MB_OK | MB_ICONWARNING);
    return EndStart(kExitNoDisplay);
  }
  if (!theSensorInfoTable.LoadBitmapsFrom(GetModuleDir())) return EndStart(kExitNoDisplay);
  theCollectManager.Initialize();

  // 16: the command line. Only "new" and "open" start the program.
  switch (m_commandLine.kind) {
    case ECommandLine::kNew:
    case ECommandLine::kOpen:
      break;
    case ECommandLine::kHelp:
    case ECommandLine::kVersion:
      // The program's main answers these before the toolkit starts.
      std::fputs(((m_commandLine.kind == ECommandLine::kHelp ? HelpText() : VersionText()) + "\n").c_str(),
                 stdout);
      return EndStart(kExitOk);
    case ECommandLine::kBad: {
      const std::string text = UsageErrorText(m_commandLine);
      std::fputs((text + "\n").c_str(), stderr);
      ShowMessageText(text, MB_OK | MB_ICONERROR);
      return EndStart(kExitUsage);
    }
  }
  // 12, 13 and the new-file command: the document (it reads the recent
  // files), the main frame, the first view, and the empty experiment in it.
  if (!m_pShell->CreateShell() || !OnFileNew()) return EndStart(kExitNoDisplay);
  if (m_commandLine.kind == ECommandLine::kOpen) {
    if (!m_pShell->OpenDocumentFile(m_commandLine.strPath)) return EndStart(kExitNoDisplay);
  }

  // 17: the main window.
  m_pShell->ShowMainWindow(GetProfileInt("MainWnd", "Maximized", 0) != 0 ? TRUE : FALSE);

  // 18: the first collector found; without one the program runs and the
  // frame's rescan opens one plugged in later.
  if (!m_bOffline) theCollectManager.GetCollector().FindAndOpen();

  // 20: no file named: the new-experiment dialog over the empty experiment.
  m_nExitCode = kExitOk;
  if (m_commandLine.kind == ECommandLine::kNew) OnFileTemplate();
  return TRUE;
}

int CZubApp::ExitInstance() {
  // A start that ended early leaves its windows to go first (the main
  // window of a normal run is gone already).
  if (m_pShell != nullptr) m_pShell->DestroyShell();
  // 1: the collector, and every worker thread with it.
  CCollectKavo& collector = theCollectManager.GetCollector();
  const BOOL wasOpen = collector.IsOpen();
  if (wasOpen) collector.Close();
  collector.StopWorkers();
  // The closing notice has no receiver once the main window is gone: the
  // controller is told here, or it kept the handler of the closed
  // collector and a later start in this process recorded nothing.
  if (wasOpen) theCollectManager.OnDeviceClosed();
  // 2: the replay window.
  if (m_pShell != nullptr) m_pShell->DestroyReplayWindow();
  // 4: the shared value-type objects, once no column uses them. Columns
  // retired under a worker are released with the workers gone.
  theCollectManager.DeleteRetiredColumns();
  if (theDataManager.GetGroupCount() == 0 && theCollectManager.GetRetiredColumnCount() == 0)
    FreeDataTypeInstances();
  // 5: the lock, unless working without hardware (another instance holds
  // it then).
  if (!m_bOffline) m_instanceLock.Release();
  // 6: the sensor pictures. (7: the document wrote the recent files as
  // they changed.)
  theSensorInfoTable.FreeBitmaps();
  if (&GetAcquisitionApp() == this) SetAcquisitionApp(nullptr);
  return m_nExitCode;
}
