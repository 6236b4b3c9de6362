// Window tests of the program's windows: the toolkit through
// support/WxTestEnv.h (skipped with the reason without a display), set up
// as the program sets up its window side (locale, picture loaders), with a
// failed toolkit check failing the test instead of opening a dialog that
// waits for a person; helpers to let the event loop run.
#pragma once
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

#include "support/WxTestEnv.h"
#include "widgets/gui/GuiText.h"

namespace wxtest {

inline void PrepareWindowSide() {
  static bool done = false;
  if (done) return;
  done = true;
  wxInitAllImageHandlers();
  SetGuiLocale();
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "toolkit check failed: " << file.utf8_str().data() << ":" << line << " "
                  << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
                  << msg.utf8_str().data();
  });
}

inline void RunLoop(int ms) {
  if (wxTheApp == nullptr) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  if (wxTheApp == nullptr) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

}  // namespace wxtest

// In a window test's SetUp (or body): skips without a display, else starts
// the toolkit and the window side.
#define START_WINDOW_SIDE_OR_SKIP()            \
  do {                                 \
    VANTREL_START_WX_OR_SKIP();        \
    ::wxtest::PrepareWindowSide();     \
  } while (0)
