// The window program. What the command line asks for is decided before the
// toolkit starts: --help and --version print and end, an argument the
// program does not take is refused with exit code 2 (as a message box too
// once the toolkit runs), and without a display the program says what is
// missing and ends with 1 instead of letting the toolkit fail. With
// VANTREL_SIMULATE set a simulated collector stands in for the hardware
// (its value names the sensors, see vantrel_record; a value that names
// none is refused with exit code 2), and the signals SIGUSR1 and SIGUSR2
// pull it out and plug it in again while the program runs; without it the
// main window watches the USB bus through libusb for the collectors that
// resource/settings/usb.kcfg names.
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/StartupRules.h"
#include "app/ZubApp.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WindowShell.h"
#include "app/gui/ZubWxApp.h"
#include "base/Syslog.h"
#include "drivers/common/CollectorDrivers.h"
#include "platform/afx/TextCodec.h"
#include "platform/kernel/LibUsbBackend.h"
#include "sim/collector/SimulateMode.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  const TCommandLine line = ClassifyCommandLine(argc, argv);
  const TEarlyExit early = DecideBeforeToolkit(line, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (early.nExitCode >= 0) {
    std::fputs(early.strOut.c_str(), stdout);
    std::fputs(early.strErr.c_str(), stderr);
    return early.nExitCode;
  }
  // A text that the Chinese code page cannot hold is written as "?"; the
  // log keeps what was lost.
  SetTextLossHandler([](const std::string& text) {
    theSyslog.WriteLog(1, TRUE, "%s\n", ("文本含有无法保存的字符: " + text).c_str());
  });
  RegisterCollectorDrivers();
  std::unique_ptr<CSimulatedCollector> simulated;
  std::unique_ptr<CSimulatedHotPlug> hotPlug;
  if (const char* simulate = std::getenv("VANTREL_SIMULATE"); simulate != nullptr && simulate[0] != '\0') {
    std::string error;
    simulated = CSimulatedCollector::Start(simulate, &error);
    if (!simulated) {
      std::fprintf(stderr, "VANTREL_SIMULATE: %s\n", error.c_str());
      return kExitUsage;
    }
    hotPlug = std::make_unique<CSimulatedHotPlug>(*simulated);
  }
  // The real bus, started by the main window (which tells the user why
  // when it cannot start) and stopped after the toolkit has ended.
  CLibUsbBackend usb;
  if (!simulated) {
    CMainFrame::SetDeviceNoticeStarter([&usb](std::string* error) -> BOOL {
      std::vector<UsbCollectorModel> models;
      if (!LoadUsbCollectorModels(theApp.GetModuleDir() + "/resource/settings/usb.kcfg", models, error))
        return FALSE;
      return usb.Start(models, error);
    });
  }

  // A failed toolkit check is logged and the program goes on: a dialog about
  // the toolkit's internals would only stop a teacher at work.
  wxSetAssertHandler([](const wxString& file, int lineNo, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    const std::string text = "toolkit check failed: " + file.utf8_string() + ":" + std::to_string(lineNo) +
                             " " + func.utf8_string() + ": " + cond.utf8_string() + " " + msg.utf8_string();
    std::fprintf(stderr, "%s\n", text.c_str());
    theSyslog.WriteLog(1, TRUE, "%s\n", text.c_str());
  });
  auto* app = new CZubWxApp;
  app->SetShell(std::make_unique<CWindowShell>());
  app->SetCommandLine(line);
  wxApp::SetInstance(app);
  // The toolkit sees only the program's name: every argument was ours.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr, "%s\n",
                 DisplayNotOpenedText(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")).c_str());
    return kExitNoDisplay;
  }
  int code;
  if (!wxTheApp->CallOnInit()) {
    code = app->GetExitCode();
  } else {
    wxTheApp->OnRun();
    code = wxTheApp->OnExit();
  }
  wxEntryCleanup();
  CMainFrame::SetDeviceNoticeStarter({});
  usb.Stop();
  hotPlug.reset();
  simulated.reset();
  return code;
}
