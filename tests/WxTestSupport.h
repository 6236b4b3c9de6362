// Window tests: the toolkit starts once for the test program (a clear
// failure, not a crash, without a display) and ends with it; helpers to
// let the event loop run.
#pragma once
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

#include "app/gui/GuiText.h"

namespace wxtest {

inline bool& Started() {
  static bool started = false;
  return started;
}

class WxEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    if (Started()) wxEntryCleanup();
    Started() = false;
  }
};

inline testing::Environment* const g_wxEnvironment =
    testing::AddGlobalTestEnvironment(new WxEnvironment);

// Starts the toolkit on first use; FALSE without a display.
inline bool StartWx() {
  static bool tried = false;
  if (tried) return Started();
  tried = true;
  static int argc = 1;
  static char arg0[] = "test_gui";
  static char* argv[] = {arg0, nullptr};
  wxApp::SetInstance(new wxApp);
  Started() = wxEntryStart(argc, argv);
  if (Started()) {
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // A failed toolkit check fails the test instead of opening a dialog
    // that waits for a person.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit check failed: " << file.utf8_str().data() << ":" << line << " "
                    << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
                    << msg.utf8_str().data();
    });
    SetGuiLocale();
  }
  return Started();
}

#define ASSERT_WX_STARTED() \
  ASSERT_TRUE(wxtest::StartWx()) << "window tests need a display: run them under xvfb-run -a"

inline void RunLoop(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

}  // namespace wxtest
