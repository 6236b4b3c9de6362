/*
 * Turns a path into a file URI and has GIO start the default application for it; callers get this
 * object from GetDesktopLauncher whenever no other launcher is installed.
 */
#include "base/DesktopLauncher.h"

#include <gio/gio.h>

#include "base/Syslog.h"

namespace {

class CGioLauncher : public IDesktopLauncher {
 public:
  BOOL OpenFile(const std::string& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    if (!started)
      theSyslog.WriteLog(1, TRUE, "%s: no application could be started for it (%s)\n", path.c_str(),
                         error != nullptr ? error->message : "no reason given");
    // Freed only after the log line has read error->message; the test is needed because
    // g_error_free does not accept null.
    if (error != nullptr) g_error_free(error);
    g_free(uri);
    g_object_unref(file);
    return started ? TRUE : FALSE;
  }
};

CGioLauncher g_gioLauncher;
IDesktopLauncher* g_pLauncher = nullptr;

}  // namespace

IDesktopLauncher& GetDesktopLauncher() { return g_pLauncher != nullptr ? *g_pLauncher : g_gioLauncher; }

void SetDesktopLauncher(IDesktopLauncher* launcher) { g_pLauncher = launcher; }
