#include "app/gui/WindowShell.h"

#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ZubApp.h"
#include "app/base/MessageService.h"
#include "app/gui/DlgRunMode.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ZubDoc.h"
#include "pages/gui/ReplayWindow.h"

namespace {

// A file dropped on the main window opens as the document (the first one
// when several are dropped). The open runs after the drop has ended: it may
// ask whether to save the experiment before.
class CDocumentDropTarget : public wxFileDropTarget {
 public:
  explicit CDocumentDropTarget(CMainFrame* frame) : m_pFrame(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    if (files.empty()) return false;
    const std::string path = PathFromWx(files[0]);
    CMainFrame* frame = m_pFrame;
    frame->CallAfter([frame, path] {
      if (CZubDoc* doc = frame->GetDocument()) doc->OpenDocumentFile(path);
    });
    return true;
  }

 private:
  CMainFrame* m_pFrame;
};

bool FirstPaintRequested() {
  const char* value = std::getenv("VANTREL_FIRST_PAINT");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// After the first paint: a modal dialog open over the frame (the
// new-experiment dialog) is cancelled, then, once the main loop runs, the
// frame closes the way a user closes it. Checked every few milliseconds
// until done.
class CFirstPaintCloser : public wxTimer {
 public:
  explicit CFirstPaintCloser(wxWindow* frame) : m_pFrame(frame) { Start(5); }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog != nullptr && dialog->IsModal()) {
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    }
    if (!wxTheApp->IsMainLoopRunning() || wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop()) return;
    Stop();
    m_pFrame->Close();
  }

 private:
  wxWindow* m_pFrame;
};

// Watches the first paint of the frame or of any window in it.
void WatchFirstPaint(wxWindow* frame) {
  auto* fired = new bool(false);
  auto handler = [frame, fired](wxPaintEvent& event) {
    event.Skip();
    if (*fired) return;
    *fired = true;
    std::printf("first paint %ld\n", MillisecondsSinceProcessStart());
    std::fflush(stdout);
    // The closer goes with the frame.
    auto* closer = new CFirstPaintCloser(frame);
    frame->Bind(wxEVT_DESTROY, [frame, closer](wxWindowDestroyEvent& destroyed) {
      destroyed.Skip();
      if (destroyed.GetEventObject() == frame) delete closer;
    });
  };
  std::function<void(wxWindow*)> bindAll = [&](wxWindow* window) {
    window->Bind(wxEVT_PAINT, handler);
    for (wxWindow* child : window->GetChildren()) bindAll(child);
  };
  bindAll(frame);
  frame->Bind(wxEVT_DESTROY, [frame, fired](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == frame) delete fired;
  });
}

}  // namespace

long MillisecondsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Field 22 of the record, the 20th after the name.
  for (int i = 0; i < 20 && (fields >> field); ++i) {
  }
  const double startSec = std::strtod(field.c_str(), nullptr) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowSec = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  return static_cast<long>((nowSec - startSec) * 1000.0 + 0.5);
}

CWindowShell::~CWindowShell() { DestroyShell(); }

int CWindowShell::RunModeDialog() {
  CDlgRunMode dialog(nullptr);
  return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

BOOL CWindowShell::StartTexts(bool english, std::string* why) {
  return StartGuiText(english, why) ? TRUE : FALSE;
}

BOOL CWindowShell::CreateShell() {
  if (m_pFrame != nullptr) return TRUE;
  auto* frame = new CMainFrame;
  if (!frame->Create()) {
    delete frame;
    return FALSE;
  }
  m_pFrame = frame;
  frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == frame && m_pFrame == frame) m_pFrame = nullptr;
  });
  wxTheApp->SetTopWindow(frame);
  return TRUE;
}

BOOL CWindowShell::OpenDocumentFile(const std::string& path) {
  if (m_pFrame == nullptr || m_pFrame->GetDocument() == nullptr) return FALSE;
  return m_pFrame->GetDocument()->OpenDocumentFile(path);
}

void CWindowShell::ShowMainWindow(BOOL maximized) {
  if (m_pFrame == nullptr) return;
  if (maximized) m_pFrame->Maximize();
  m_pFrame->SetDropTarget(new CDocumentDropTarget(m_pFrame));
  if (FirstPaintRequested()) WatchFirstPaint(m_pFrame);
  m_pFrame->Show();
  m_pFrame->Update();
}

void CWindowShell::DestroyReplayWindow() { ::DestroyReplayWindow(); }

// The frame goes now, also when it was only marked for deletion (the
// document's close destroys it that way): no event loop may run any more
// to delete it later.
void CWindowShell::DestroyShell() {
  if (m_pFrame == nullptr) return;
  CMainFrame* frame = m_pFrame;
  m_pFrame = nullptr;
  wxPendingDelete.DeleteObject(frame);
  delete frame;
}
