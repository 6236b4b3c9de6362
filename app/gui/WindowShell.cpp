#include "app/gui/WindowShell.h"

#include <time.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ZubApp.h"
#include "app/gui/DlgRunMode.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ManagerNotices.h"
#include "app/gui/ZubDoc.h"
#include "base/MessageService.h"
#include "pages/gui/ReplayWindow.h"
#include "widgets/gui/GuiText.h"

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
    std::printf("resident %ld kB\n", ResidentKilobytes());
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

// Under a window manager the toolkit maps a new top window only once the
// manager has told it the size of its frame, in a later turn of the event
// loop. A modal dialog shown before that (the new-experiment dialog at
// start-up) reached the screen first, and the manager then stacked the
// main window over its own dialog. The window's own events (the manager's
// answer, its mapping, its size, its state) are handled until `done`, or
// for kWindowWaitMs at most; input and timers wait.
constexpr int kWindowWaitMs = 2000;

void HandleWindowEventsUntil(const std::function<bool()>& done) {
  wxEventLoopGuarantor loop;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowWaitMs);
  while (!done() && std::chrono::steady_clock::now() < end) {
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
    if (!done()) wxMilliSleep(1);
  }
}

gboolean NoteMapped(GtkWidget*, GdkEvent*, gpointer mapped) {
  *static_cast<bool*>(mapped) = true;
  return FALSE;
}

void WaitUntilMapped(wxWindow* window) {
  GtkWidget* widget = window->GetHandle();
  if (widget == nullptr) return;
  bool mapped = false;
  const gulong handler = g_signal_connect(widget, "map-event", G_CALLBACK(NoteMapped), &mapped);
  HandleWindowEventsUntil([&mapped] { return mapped; });
  g_signal_handler_disconnect(widget, handler);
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

long ResidentKilobytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = -1;
  if (!(in >> pages >> resident)) return -1;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

CWindowShell::~CWindowShell() { DestroyShell(); }

int CWindowShell::RunModeDialog() {
  InstallManagerNoticeFilter();
  CDlgRunMode dialog(nullptr);
  return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

BOOL CWindowShell::StartTexts(bool english, std::string* why) {
  return StartGuiText(english, why) ? TRUE : FALSE;
}

BOOL CWindowShell::CreateShell() {
  if (m_pFrame != nullptr) return TRUE;
  InstallManagerNoticeFilter();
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
  m_pFrame->SetDropTarget(new CDocumentDropTarget(m_pFrame));
  if (FirstPaintRequested()) WatchFirstPaint(m_pFrame);
  const bool wasShown = m_pFrame->IsShown();
  m_pFrame->Show();
  if (!wasShown) WaitUntilMapped(m_pFrame);
  // Maximised once it is on the screen at its normal size: maximised
  // before, the manager took the size the toolkit maps it with (the menu
  // bar alone) for its normal size, and un-maximising left that strip.
  // The start goes on once the manager has maximised it and the toolkit
  // has laid the window out at its new size (openbox tells the state
  // first): the dialog shown next was centred over the window's normal
  // size, off to one side.
  if (maximized) {
    GtkWidget* widget = m_pFrame->GetHandle();
    const int normalWidth = gtk_widget_get_allocated_width(widget);
    const int normalHeight = gtk_widget_get_allocated_height(widget);
    m_pFrame->Maximize();
    CMainFrame* frame = m_pFrame;
    if (CanManagerMaximize()) {
      HandleWindowEventsUntil([=] {
        return frame->IsMaximized() && (gtk_widget_get_allocated_width(widget) != normalWidth ||
                                        gtk_widget_get_allocated_height(widget) != normalHeight);
      });
    }
  }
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
