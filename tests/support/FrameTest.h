// A real frame for window tests: made and shown, with the event loop run
// until it has painted, and destroyed again with its children at the end.
//
//   class WidgetsTest : public wxtest::FrameTest {
//    protected:
//     WidgetsTest() : FrameTest(wxSize(600, 400)) {}
//   };
#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "WxTestSupport.h"

namespace wxtest {

// `frame` shown and painted; returns it.
inline wxFrame* ShowFrame(wxFrame* frame, int settleMs = 30) {
  frame->Show();
  RunLoop(settleMs);
  return frame;
}

// A new frame titled `title`, of `clientSize` when that is given, shown and
// painted.
inline wxFrame* ShowFrame(const char* title, wxSize clientSize = wxDefaultSize, int settleMs = 30) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, title);
  if (clientSize.IsFullySpecified()) frame->SetClientSize(clientSize);
  return ShowFrame(frame, settleMs);
}

// Destroys the frame (if any) and lets the toolkit finish with it.
inline void DestroyFrame(wxFrame*& frame) {
  if (frame != nullptr) frame->Destroy();
  frame = nullptr;
  RunLoop(20);
}

// A test in a frame of `clientSize`: skipped without a display.
class FrameTest : public testing::Test {
 protected:
  explicit FrameTest(wxSize clientSize) : m_clientSize(clientSize) {}
  void SetUp() override {
    START_WINDOW_SIDE_OR_SKIP();
    m_frame = ShowFrame("frame", m_clientSize);
  }
  void TearDown() override { DestroyFrame(m_frame); }

  wxFrame* m_frame = nullptr;

 private:
  wxSize m_clientSize;
};

}  // namespace wxtest
