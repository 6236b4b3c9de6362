// The toolkit for window tests: started once per test program by the first
// window test, ended with the program. Without a display it is not started
// and every window test is skipped with the reason, instead of the toolkit
// crashing the program:
//
//   void SetUp() override { VANTREL_START_WX_OR_SKIP(); ... }
//   void TearDown() override { if (!wxtest::IsWxStarted()) return; ... }
#pragma once
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

namespace wxtest {

struct TWxState {
  bool started = false;
  std::string failure;  // why the toolkit cannot start; empty before the first try
};

inline TWxState& WxState() {
  static TWxState state;
  return state;
}

inline bool IsWxStarted() { return WxState().started; }

// The toolkit's application object the first start makes: a plain wxApp
// unless a test program that runs the real program sets its own first.
using AppFactory = wxApp* (*)();
inline AppFactory& TestAppFactory() {
  static AppFactory factory = nullptr;
  return factory;
}

class CWxTestEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    if (WxState().started) wxEntryCleanup();
    WxState().started = false;
  }
};

inline testing::Environment* const g_wxTestEnvironment =
    testing::AddGlobalTestEnvironment(new CWxTestEnvironment);

inline const char* EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// TRUE when the toolkit runs; otherwise FALSE with the reason in *reason.
// A failed start is not tried again.
inline bool StartWx(std::string* reason = nullptr) {
  TWxState& state = WxState();
  if (state.started) return true;
  if (state.failure.empty()) {
    static const char kHow[] = "run the window tests under xvfb-run -a -s \"-screen 0 1280x1024x24\"";
    const std::string display = EnvText("DISPLAY");
    if (display.empty() && *EnvText("WAYLAND_DISPLAY") == '\0') {
      state.failure = std::string("no display (DISPLAY is not set): ") + kHow;
    } else {
      static int argc = 1;
      static char arg0[] = "vantrel_window_test";
      static char* argv[] = {arg0, nullptr};
      wxApp::SetInstance(TestAppFactory() != nullptr ? TestAppFactory()() : new wxApp);
      // On failure wxEntryStart deletes the application object itself.
      state.started = wxEntryStart(argc, argv);
      if (!state.started)
        state.failure = "the display \"" + display + "\" cannot be opened: " + kHow;
    }
  }
  if (!state.started && reason != nullptr) *reason = state.failure;
  return state.started;
}

}  // namespace wxtest

// In a window test's SetUp (or body): skips the test, with the reason, when
// the toolkit cannot start.
#define VANTREL_START_WX_OR_SKIP()                         \
  do {                                                     \
    std::string wxtest_reason_;                            \
    if (!::wxtest::StartWx(&wxtest_reason_)) {             \
      GTEST_SKIP() << wxtest_reason_;                      \
    }                                                      \
  } while (0)
